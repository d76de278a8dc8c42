#include "resources/string_ids.h"
#include "store/viewer_files.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/file_lock.h"
#include "store/gv_block.h"
#include "tests/store/document_fixture.h"
#include "tests/support/seams/file_faults.h"
#include "tests/support/temp_dir.h"

namespace ek {
namespace {

class ViewerFilesTest : public test::DocumentFixture {
 protected:
  void SetUp() override {
    DocumentFixture::SetUp();
    GV().viewerDataFolder.Assign(dir.path().c_str());
    ASSERT_TRUE(platform::MakeDirectory(dir.File("Drafmont")));
    ASSERT_TRUE(platform::MakeDirectory(dir.File("CadFiles")));
  }
  std::string Counter() const { return dir.Read("Drafmont/VexApp"); }

  test::TempDir dir;
};

TEST_F(ViewerFilesTest, RunsAreNumberedInTheCounterFile) {
  int32_t run = -1;
  BumpVexCounter(run);
  EXPECT_EQ(run, 1);
  EXPECT_EQ(Counter(), "EK=  1\r\n");
  BumpVexCounter(run);
  EXPECT_EQ(run, 2);
  EXPECT_EQ(Counter(), "EK=  1\r\nEK=  2\r\n");

  // Other programs' lines are passed over and kept; only lines that begin
  // with the code and "=" count, the last one wins.
  dir.Write("Drafmont/VexApp", "EK= 41\r\nXEK= 99\r\nABC= 77\r\nEK=  7\r\nEKX=500\r\nZZ=  9\r\n");
  BumpVexCounter(run);
  EXPECT_EQ(run, 8);
  EXPECT_EQ(Counter(), "EK= 41\r\nXEK= 99\r\nABC= 77\r\nEK=  7\r\nEKX=500\r\nZZ=  9\r\nEK=  8\r\n");

  // A number cut by the end of the file is read within the file; a field
  // that is not a number leaves the number before it.
  for (const auto& [text, expected] : {std::pair<std::string, int32_t>{"EK= 12", 13}, {"EK=  3\r\nEK=1", 2},
                                       {"EK=  3\r\nEK=abc\r\n", 4}, {"EK=", 1}, {"", 1}}) {
    dir.Write("Drafmont/VexApp", text);
    BumpVexCounter(run);
    EXPECT_EQ(run, expected) << text;
  }
}

TEST_F(ViewerFilesTest, RunNumbersStartAgainAfter999) {
  struct Case {
    const char* counter;
    int32_t run;
    const char* stem;
  };
  const Case cases[] = {
      {"EK=998\r\n", 999, "EK_999_"},
      {"EK=999\r\n", 1, "EK_001_"},
      {"EK=  5\r\nEK=999\r\n", 1, "EK_001_"},
      {"EK= -4\r\n", 1, "EK_001_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counter);
    dir.Write("Drafmont/VexApp", c.counter);
    BumpVexCounter(DrawingCounter());
    EXPECT_EQ(DrawingCounter(), c.run);
    char line[16];
    std::snprintf(line, sizeof line, "EK=%3d\r\n", c.run);
    EXPECT_EQ(Counter(), std::string(c.counter) + line);
    char name[260];
    int32_t length = 0;
    VexFileName(kPageSteelSection, name, sizeof name, length);
    EXPECT_EQ(std::string(name).substr(0, 7), c.stem);
  }
}

TEST_F(ViewerFilesTest, LastLineWithoutItsEndIsEndedBeforeTheNewOne) {
  // Without the line end the new line would stand inside the last one and
  // never be read: every later start would take the same number.
  dir.Write("Drafmont/VexApp", "EK=  4\r\nXY= 17");
  int32_t run = 0;
  BumpVexCounter(run);
  EXPECT_EQ(run, 5);
  EXPECT_EQ(Counter(), "EK=  4\r\nXY= 17\r\nEK=  5\r\n");
  BumpVexCounter(run);
  EXPECT_EQ(run, 6);
}

TEST_F(ViewerFilesTest, NameWithALineEndIsNotNamedInTheRequestFile) {
  VexShowRequest request;
  std::snprintf(request.names[0], 260, "%s", "EK_001_A\r\n 2=EK_001_B.TXT");
  std::snprintf(request.names[1], 260, "%s", "EK_001_C.TXT");
  std::snprintf(request.names[2], 260, "%s", "EK\n.TXT");
  WriteVexShowRequest(request);
  EXPECT_EQ(dir.Read("CadFiles/VexShow"),
            "   0\r\n   1\r\n 1=\r\n 2=EK_001_C.TXT\r\n 3=\r\n 4=\r\n 5=\r\n 6=\r\n 7=\r\n 8=\r\n");
}

TEST_F(ViewerFilesTest, FifosInTheViewerFoldersNeverBlock) {
  // Another user of the viewer's folders leaves FIFOs where files belong.
  ASSERT_EQ(::mkfifo(dir.File("Drafmont/VexApp").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(dir.File("CadFiles/EK_001_A.TXT").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(dir.File("CadFiles/VexShow").c_str(), 0600), 0);
  int32_t run = -1;
  BumpVexCounter(run);
  EXPECT_EQ(run, 0) << "the counter file cannot be opened";
  CreateVexCounterFile();
  CleanDrawingFolder();
  EXPECT_TRUE(platform::PathExists(dir.File("CadFiles/EK_001_A.TXT"))) << "skipped, as a file that cannot be opened";
  WriteVexShowRequest(VexShowRequest{});
}

TEST_F(ViewerFilesTest, MissingCounterFileIsCreatedByTheNewDocument) {
  DrawingCounter() = 5;
  CreateVexCounterFile();
  EXPECT_EQ(DrawingCounter(), 1);
  EXPECT_EQ(Counter(), "EK=  1\r\n");
  CreateVexCounterFile();  // the file exists: nothing changes
  EXPECT_EQ(DrawingCounter(), 1);
  EXPECT_EQ(Counter(), "EK=  1\r\n");
  platform::FileDelete(dir.File("Drafmont/VexApp"));
  FileHandle none = 0;
  CloseDocument();
  NewDocument(none);
  EXPECT_EQ(Counter(), "EK=  1\r\n");
}

TEST_F(ViewerFilesTest, NoDataFolderMeansRunZeroAndNoFiles) {
  GV().viewerDataFolder = PathRecord{};
  int32_t run = -1;
  BumpVexCounter(run);
  EXPECT_EQ(run, 0);
  CreateVexCounterFile();
  CleanDrawingFolder();
  EXPECT_EQ(Counter(), "");
}

TEST_F(ViewerFilesTest, DrawingNamesAndRequestFile) {
  DrawingCounter() = 7;
  char name[260];
  int32_t length = 0;
  VexFileName(kPageSteelSection, name, sizeof name, length);
  EXPECT_EQ(std::string(name), "EK_007_SEZIONE IN ACCIAIO (carpenteria)");
  EXPECT_EQ(length, 39);
  DrawingCounter() = 42;
  VexFileName(kPageSteelSection, name, 10, length);
  EXPECT_EQ(std::string(name), "EK_042_SE");

  VexShowRequest request;
  std::snprintf(request.names[0], 260, "%s", "EK_007_A.TXT");
  WriteVexShowRequest(request);
  EXPECT_EQ(dir.Read("CadFiles/VexShow"),
            "   0\r\n   1\r\n 1=EK_007_A.TXT\r\n 2=\r\n 3=\r\n 4=\r\n 5=\r\n 6=\r\n 7=\r\n 8=\r\n");
}

TEST_F(ViewerFilesTest, RequestFileReadsBackWhatWasWritten) {
  VexShowRequest written;
  std::snprintf(written.names[0], 260, "%s", "EK_007_DOMINIO RESISTENTE N-Mx-My, 2D.TXT");
  std::snprintf(written.names[1], 260, "%s", "EK_007_DOMINIO RESISTENTE N-Mx-My.TXT");
  std::memset(written.names[7], 'A', 259);  // the longest name a slot holds
  written.names[7][259] = '\0';
  WriteVexShowRequest(written);
  VexShowRequest read;
  std::snprintf(read.names[3], 260, "%s", "old");
  int32_t line = -1;
  ASSERT_EQ(ReadVexShowRequest(read, line), VexShowRefusal::kNone);
  EXPECT_EQ(line, 0);
  EXPECT_EQ(read.first, 0);
  EXPECT_EQ(read.second, 1);
  EXPECT_EQ(std::memcmp(&read, &written, sizeof read), 0) << "every slot, the empty ones included";
  EXPECT_EQ(platform::OpenFileCount(), 0u) << "closed at once";
  platform::FileDelete(dir.File("CadFiles/VexShow"));
  EXPECT_EQ(ReadVexShowRequest(read, line), VexShowRefusal::kMissing);
}

TEST_F(ViewerFilesTest, DamagedRequestFilesAreRefusedAndTheEarlierRequestKept) {
  const std::string slots = " 2=\r\n 3=\r\n 4=\r\n 5=\r\n 6=\r\n 7=\r\n 8=\r\n";
  const std::string head = "   0\r\n   1\r\n";
  struct Case {
    std::string bytes;
    VexShowRefusal refusal;
    int32_t line;
  };
  const Case cases[] = {
      {head + " 1=EK_001_A.TXT\r\n 2=\r\n 3=\r\n 4=\r\n 5=\r\n 6=\r\n 7=\r\n", VexShowRefusal::kLines, 10},  // 9 lines
      {head + " 1=EK_001_A.TXT\r\n" + slots + " 9=\r\n", VexShowRefusal::kLines, 11},
      {head + " 1=EK_001_A.TXT\r\n" + slots.substr(0, slots.size() - 2), VexShowRefusal::kLines, 10},
      {head + "x=\r\n" + slots, VexShowRefusal::kSlot, 3},
      {head + " 2=\r\n" + slots, VexShowRefusal::kSlot, 3},
      {head + " 1=../a.TXT\r\n" + slots, VexShowRefusal::kName, 3},
      {head + " 1=/etc/x\r\n" + slots, VexShowRefusal::kName, 3},
      {head + " 1=..\r\n" + slots, VexShowRefusal::kName, 3},
      {head + " 1=a\rb.TXT\r\n" + slots, VexShowRefusal::kName, 3},
      {head + " 1=" + std::string(260, 'A') + "\r\n" + slots, VexShowRefusal::kName, 3},
      {"   1\r\n   1\r\n 1=\r\n" + slots, VexShowRefusal::kNumbers, 1},
      {"   0\r\n 1\r\n 1=\r\n" + slots, VexShowRefusal::kNumbers, 2},
      {"   0\n   1\n 1=\n 2=\n 3=\n 4=\n 5=\n 6=\n 7=\n 8=\n", VexShowRefusal::kLines, 1},
      {"", VexShowRefusal::kLines, 1},
      {std::string(3000, 'A'), VexShowRefusal::kTooLong, 0},
  };
  VexShowRequest earlier;
  std::snprintf(earlier.names[0], 260, "%s", "EK_001_SEZIONE.TXT");
  for (const Case& c : cases) {
    dir.Write("CadFiles/VexShow", c.bytes);
    VexShowRequest request = earlier;
    int32_t line = -1;
    EXPECT_EQ(ReadVexShowRequest(request, line), c.refusal) << c.bytes;
    EXPECT_EQ(line, c.line) << c.bytes;
    EXPECT_EQ(std::memcmp(&request, &earlier, sizeof request), 0) << c.bytes;
  }
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

TEST_F(ViewerFilesTest, RequestFileBeingWrittenIsBusy) {
  WriteVexShowRequest(VexShowRequest{});
  const platform::FileHandle writer =
      platform::FileOpen(dir.File("CadFiles/VexShow"), platform::kOpenExisting, platform::kAccessReadWrite);
  ASSERT_NE(writer, 0u);
  VexShowRequest request;
  int32_t line = -1;
  EXPECT_EQ(ReadVexShowRequest(request, line), VexShowRefusal::kBusy);
  platform::FileClose(writer);
  EXPECT_EQ(ReadVexShowRequest(request, line), VexShowRefusal::kNone);
}

// A request file that opens, so that no one writes it, but whose read fails
// (EIO) is unreadable, not busy: the request stays as it was. A cleaning,
// which then cannot tell what it names, leaves it.
TEST_F(ViewerFilesTest, ARequestWhoseReadFailsIsUnreadableAndACleaningLeavesIt) {
  WriteVexShowRequest(VexShowRequest{});
  VexShowRequest request;
  std::snprintf(request.names[0], 260, "%s", "EK_001_A.TXT");
  const VexShowRequest earlier = request;
  int32_t line = -1;
  platform::InjectFileFault(platform::FileOperation::kRead, 1);
  EXPECT_EQ(ReadVexShowRequest(request, line), VexShowRefusal::kUnreadable);
  EXPECT_TRUE(platform::FileFaultStruck());
  EXPECT_EQ(line, 0);
  EXPECT_EQ(std::memcmp(&request, &earlier, sizeof request), 0);
  platform::InjectFileFault(platform::FileOperation::kRead, 1);
  CleanDrawingFolder();
  EXPECT_TRUE(platform::FileFaultStruck());
  platform::ClearFileFaults();
  EXPECT_TRUE(platform::PathExists(dir.File("CadFiles/VexShow")));
  CleanDrawingFolder();
  EXPECT_FALSE(platform::PathExists(dir.File("CadFiles/VexShow"))) << "read, it names no drawing of another program";
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

TEST_F(ViewerFilesTest, ACounterFileIsReadFromItsEndWhateverItsSize) {
  // 3 GB without a line: no fatal error, the run numbered from 1, the line
  // appended at the very end.
  const std::string path = dir.File("Drafmont/VexApp");
  const off_t huge = off_t{3} << 30;
  dir.Write("Drafmont/VexApp", "");
  ASSERT_EQ(::truncate(path.c_str(), huge), 0);
  int32_t run = -1;
  BumpVexCounter(run);
  EXPECT_EQ(run, 1);
  BumpVexCounter(run);
  EXPECT_EQ(run, 2) << "its own line at the end is read";
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  ASSERT_EQ(st.st_size, huge + 18);
  platform::FileHandle file = platform::FileOpen(path, platform::kOpenExisting, platform::kAccessRead);
  ASSERT_NE(file, 0u);
  char end[18];
  ASSERT_TRUE(platform::FileSeek(file, huge));
  ASSERT_EQ(platform::FileRead(file, end, sizeof end), 18);
  platform::FileClose(file);
  EXPECT_EQ(std::string(end, sizeof end), "\r\nEK=  1\r\nEK=  2\r\n");

  // Only the lines that begin within the last kVexCounterTailBytes bytes
  // count: a line of this program just before them is not read, one that
  // begins right at their start is, and one cut by their start is not taken
  // for one that begins there.
  const auto filler = [](int64_t bytes) {
    std::string lines;
    while (static_cast<int64_t>(lines.size()) + 8 <= bytes) lines += "ZZ=  1\r\n";
    return lines;
  };
  const int64_t tail = kVexCounterTailBytes;
  ASSERT_EQ(tail % 8, 0);
  struct Case {
    std::string text;
    int32_t run;
  };
  const Case cases[] = {
      {"EK=  9\r\n" + filler(tail), 1},
      {"EK=  9\r\nEK=  5\r\n" + filler(tail - 8), 6},
      {std::string(100, 'A') + "EK=  7\r\n" + filler(tail - 8), 1},
      {"EK=  9\r\n" + filler(tail - 16) + "EK=  4\r\nZZ=  2", 5},
  };
  for (const Case& c : cases) {
    dir.Write("Drafmont/VexApp", c.text);
    BumpVexCounter(run);
    EXPECT_EQ(run, c.run) << c.text.substr(0, 120);
  }
}

TEST_F(ViewerFilesTest, ARunHeldByAnotherProgramIsNotShared) {
  // Another program holds run 1: the counter gives this one run 2.
  platform::FileLock other;
  ASSERT_EQ(other.Acquire(dir.File("CadFiles/EK_001.LCK")), platform::LockOutcome::kHeld);
  BumpVexCounter(DrawingCounter());
  ASSERT_EQ(DrawingCounter(), 1);
  ClaimDrawingRun();
  EXPECT_EQ(DrawingCounter(), 2);
  EXPECT_EQ(Counter(), "EK=  1\r\nEK=  2\r\n");
  EXPECT_TRUE(platform::PathExists(dir.File("CadFiles/EK_002.LCK")));
  EXPECT_TRUE(RunHeldElsewhere(1));
  EXPECT_FALSE(RunHeldElsewhere(2)) << "this program's own";
  ReleaseDrawingRun();
  EXPECT_FALSE(platform::PathExists(dir.File("CadFiles/EK_002.LCK"))) << "removed at the end";

  // Without a counter file to give another run, the next number is taken.
  std::remove(dir.File("Drafmont/VexApp").c_str());
  ASSERT_TRUE(platform::MakeDirectory(dir.File("Drafmont/VexApp")));
  ASSERT_EQ(other.Acquire(dir.File("CadFiles/EK_000.LCK")), platform::LockOutcome::kHeld);
  BumpVexCounter(DrawingCounter());
  ASSERT_EQ(DrawingCounter(), 0);
  ClaimDrawingRun();
  EXPECT_EQ(DrawingCounter(), 1);

  // A counter file deleted while the program runs starts again from 1 at
  // the next document, and the lock follows the run: the lock of run 1 is
  // given up, and run 1 is taken by another program meanwhile.
  ASSERT_EQ(::rmdir(dir.File("Drafmont/VexApp").c_str()), 0);
  DrawingCounter() = 7;
  ClaimDrawingRun();
  ASSERT_EQ(other.Acquire(dir.File("CadFiles/EK_001.LCK")), platform::LockOutcome::kHeld);
  CreateVexCounterFile();
  EXPECT_EQ(DrawingCounter(), 2);
  EXPECT_EQ(Counter(), "EK=  1\r\nEK=  2\r\n");
  EXPECT_TRUE(platform::PathExists(dir.File("CadFiles/EK_002.LCK")));
  EXPECT_FALSE(platform::PathExists(dir.File("CadFiles/EK_007.LCK"))) << "given up";
  EXPECT_FALSE(RunHeldElsewhere(2));
}

TEST_F(ViewerFilesTest, CleaningLeavesTheDrawingsOfRunsOtherProgramsHold) {
  BumpVexCounter(DrawingCounter());
  ClaimDrawingRun();
  ASSERT_EQ(DrawingCounter(), 1);
  platform::FileLock other;  // a program of run 2 that runs
  ASSERT_EQ(other.Acquire(dir.File("CadFiles/EK_002.LCK")), platform::LockOutcome::kHeld);
  dir.Write("CadFiles/EK_003.LCK", "");  // a program of run 3 that crashed
  for (const char* name : {"EK_001_SEZIONE.TXT", "EK_002_SEZIONE.TXT", "EK_002_DOMINIO.TXT", "EK_003_SEZIONE.TXT",
                           "EK_SEZIONE.TXT", "EK_0x2_SEZIONE.TXT"}) {
    dir.Write(std::string("CadFiles/") + name, "x");
  }
  const auto request = [](const char* first, const char* second) {
    VexShowRequest r;
    std::snprintf(r.names[0], 260, "%s", first);
    std::snprintf(r.names[1], 260, "%s", second);
    return r;
  };
  WriteVexShowRequest(request("EK_003_SEZIONE.TXT", "EK_002_SEZIONE.TXT"));
  CleanDrawingFolder();
  const auto exists = [this](const char* name) { return platform::PathExists(dir.File(std::string("CadFiles/") + name)); };
  EXPECT_FALSE(exists("EK_001_SEZIONE.TXT")) << "this program's own";
  EXPECT_TRUE(exists("EK_002_SEZIONE.TXT"));
  EXPECT_TRUE(exists("EK_002_DOMINIO.TXT"));
  EXPECT_FALSE(exists("EK_003_SEZIONE.TXT"));
  EXPECT_FALSE(exists("EK_SEZIONE.TXT")) << "no run: nobody's";
  EXPECT_FALSE(exists("EK_0x2_SEZIONE.TXT"));
  EXPECT_TRUE(exists("VexShow")) << "it names a drawing of run 2";
  EXPECT_FALSE(exists("EK_003.LCK")) << "nobody holds it any longer";
  EXPECT_TRUE(exists("EK_002.LCK"));
  EXPECT_TRUE(exists("EK_001.LCK"));

  WriteVexShowRequest(request("EK_001_SEZIONE.TXT", ""));
  CleanDrawingFolder();
  EXPECT_FALSE(exists("VexShow")) << "only this program's drawing";

  other.Release(false);  // the other program ends without removing its lock file
  CleanDrawingFolder();
  EXPECT_FALSE(exists("EK_002_SEZIONE.TXT"));
  EXPECT_FALSE(exists("EK_002.LCK"));
  EXPECT_TRUE(exists("EK_001.LCK"));
}

TEST_F(ViewerFilesTest, TwoProgramsOnOneFolderLeaveEachOthersDrawingsInPlace) {
  // The other program: its start, then a drawing of its run; it runs until
  // it is killed.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    BumpVexCounter(DrawingCounter());
    ClaimDrawingRun();
    CleanDrawingFolder();
    char name[32];
    std::snprintf(name, sizeof name, "CadFiles/EK_%03d_SEZIONE.TXT", DrawingCounter());
    dir.Write(name, "theirs");
    const int32_t run = DrawingCounter();
    if (::write(ready[1], &run, sizeof run) != static_cast<ssize_t>(sizeof run)) ::_exit(2);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  int32_t theirs = -1;
  ASSERT_EQ(::read(ready[0], &theirs, sizeof theirs), static_cast<ssize_t>(sizeof theirs));
  ::close(ready[0]);
  ASSERT_EQ(theirs, 1);

  // This program starts and draws twice (each drawing cleans the folder).
  BumpVexCounter(DrawingCounter());
  ClaimDrawingRun();
  ASSERT_EQ(DrawingCounter(), 2);
  for (int calculation = 0; calculation < 2; ++calculation) {
    CleanDrawingFolder();
    dir.Write("CadFiles/EK_002_SEZIONE.TXT", "mine");
  }
  EXPECT_EQ(dir.Read("CadFiles/EK_001_SEZIONE.TXT"), "theirs");
  EXPECT_EQ(dir.Read("CadFiles/EK_002_SEZIONE.TXT"), "mine");

  // Once the other program is gone (killed: its lock file stays), its
  // drawings go with the next cleaning.
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(platform::PathExists(dir.File("CadFiles/EK_001.LCK")));
  CleanDrawingFolder();
  EXPECT_FALSE(platform::PathExists(dir.File("CadFiles/EK_001_SEZIONE.TXT")));
  EXPECT_FALSE(platform::PathExists(dir.File("CadFiles/EK_001.LCK")));
}

TEST_F(ViewerFilesTest, CleaningRemovesRequestAndDrawings) {
  dir.Write("CadFiles/VexShow", "x");
  dir.Write("CadFiles/EK_001_A.TXT", "x");
  dir.Write("CadFiles/notes.txt", "x");
  dir.Write("CadFiles/keep.dat", "x");
  CleanDrawingFolder();
  EXPECT_FALSE(platform::PathExists(dir.File("CadFiles/VexShow")));
  EXPECT_FALSE(platform::PathExists(dir.File("CadFiles/EK_001_A.TXT")));
  EXPECT_TRUE(platform::PathExists(dir.File("CadFiles/notes.txt")));
  EXPECT_TRUE(platform::PathExists(dir.File("CadFiles/keep.dat")));
}

}  // namespace
}  // namespace ek
