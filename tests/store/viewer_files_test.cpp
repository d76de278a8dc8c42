#include "store/viewer_files.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "store/gv_block.h"
#include "tests/store/document_fixture.h"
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
    VexFileName(10001, name, sizeof name, length);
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
  VexFileName(10001, name, sizeof name, length);
  EXPECT_EQ(std::string(name), "EK_007_SEZIONE IN ACCIAIO (carpenteria)");
  EXPECT_EQ(length, 39);
  DrawingCounter() = 42;
  VexFileName(10001, name, 10, length);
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
