#include "resources/string_ids.h"
#include "store/startup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/file.h"
#include "platform/folders.h"
#include "store/box.h"
#include "store/document.h"
#include "store/language.h"
#include "store/process_state.h"
#include "store/units.h"
#include "store/viewer_files.h"
#include "tests/support/held_child.h"
#include "tests/support/process_guard.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/seams/file_faults.h"
#include "tests/support/temp_dir.h"

namespace ek {
namespace {

// The pointer file's text: the folder, then 12 bytes that are not part of it.
std::string PointerText(const std::string& folder) { return folder + "\r\nDrafmont\r\n"; }

// A program tree P/<folder>/EK, P/<folder>/Esempi, P/Drafmont/VexData naming
// P as the viewer's data folder, P/Drafmont and P/CadFiles.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cwd_ = platform::CurrentFolder();
    MakeTree("System");
  }
  void TearDown() override {
    platform::SetCurrentFolder(cwd_);
    CloseDocument();
  }

  void MakeTree(const std::string& folder) {
    platform::MakeDirectory(dir.File(folder));
    platform::MakeDirectory(dir.File(folder + "/Esempi"));
    platform::MakeDirectory(dir.File("Drafmont"));
    platform::MakeDirectory(dir.File("CadFiles"));
    dir.Write(folder + "/EK", "");
    dir.Write("Drafmont/VexData", PointerText(dir.path()));
  }

  std::string ExpectFatal(const std::string& programFile) {
    try {
      ProgramStartup(0, {programFile, ""});
    } catch (const test::FatalErrorException& e) {
      return e.identifier;
    }
    return "none";
  }

  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  test::TempDir dir;
  std::string cwd_;
};

TEST_F(StartupTest, StartupOnTheProgramTree) {
  dir.Write("CadFiles/VexShow", "x");
  dir.Write("CadFiles/EK_001_SEZIONE.TXT", "x");
  dir.Write("CadFiles/note.doc", "x");
  GV().mainWindow = 99;
  ProgramStartup(7, {dir.File("System/EK"), "EK Esempio.EK"});

  const GVBlock& gv = GV();
  EXPECT_EQ(gv.mainWindow, 0u) << "the block was cleared";
  EXPECT_EQ(gv.resourceHandle, 7u);
  EXPECT_EQ(gv.constant8, 8);
  EXPECT_EQ(gv.version, 1320);
  EXPECT_EQ(gv.formatWord1, 100);
  EXPECT_EQ(gv.formatWord2, 100);
  EXPECT_STREQ(gv.programCode, "EK");
  EXPECT_EQ(LanguageSwitch(), 0);
  EXPECT_EQ(platform::CurrentFolder(), dir.File("System/Esempi"));
  EXPECT_STREQ(gv.programParent.text, dir.path().c_str());
  EXPECT_STREQ(gv.programName.text, "System");
  EXPECT_STREQ(gv.viewerDataFolder.text, dir.path().c_str()) << "the pointer text less its last 12 bytes";
  PathRecord table;
  ASSERT_TRUE(LanguageFilePath(kLanguageGerman, table));
  EXPECT_EQ(std::string(table.text), dir.File("System/System/EK-Tedesco.LNG"));

  // Print font and unit records at their defaults.
  EXPECT_EQ(PrintFont().height, 100);
  EXPECT_STREQ(PrintFont().faceName, "Courier New");
  EXPECT_EQ(UnitGroupRecord(1400)->second, 9.81);

  // The banner: its characters, a zero, blanks up to the 128th unit.
  const char16_t* banner = ReportBanner();
  const int n = static_cast<int>(std::strlen(kReportBannerText));
  for (int i = 0; i < n; ++i) EXPECT_EQ(banner[i], static_cast<char16_t>(kReportBannerText[i])) << i;
  EXPECT_EQ(banner[n], 0);
  for (int i = n + 1; i < 128; ++i) EXPECT_EQ(banner[i], u' ') << i;
  EXPECT_EQ(std::u16string(banner, 18), u" EK versione 13.20");
  EXPECT_EQ(n, 49) << "a leading blank, the short name, the version, the maker and the years";

  // The start-up import, and the command line copied.
  EXPECT_EQ(gv.startup.makeFolderCurrent, 0);
  EXPECT_EQ(gv.startup.importFlag, 1);
  EXPECT_EQ(std::string(gv.startupFolder.text), platform::PrivateFolder("EK"));
  EXPECT_NE(std::string(gv.startupFolder.text), platform::TempFolder()) << "never the shared temporary folder";
  EXPECT_STREQ(gv.startupFile.text, "AAAA.fds");
  EXPECT_STREQ(gv.commandLine, "EK Esempio.EK");

  // The drawing counter advanced and the drawing folder emptied.
  EXPECT_EQ(gv.drawingCounter, 1);
  EXPECT_EQ(dir.Read("Drafmont/VexApp"), "EK=  1\r\n");
  EXPECT_FALSE(platform::PathExists(dir.File("CadFiles/VexShow")));
  EXPECT_FALSE(platform::PathExists(dir.File("CadFiles/EK_001_SEZIONE.TXT")));
  EXPECT_TRUE(platform::PathExists(dir.File("CadFiles/note.doc")));
  EXPECT_TRUE(platform::PathExists(dir.File("CadFiles/EK_001.LCK"))) << "the run's lock, held while it runs";
  EXPECT_FALSE(RunHeldElsewhere(1));

  ProgramStartup(7, {dir.File("System/EK"), ""});
  EXPECT_EQ(GV().drawingCounter, 2) << "every start is a new run";
  EXPECT_TRUE(platform::PathExists(dir.File("CadFiles/EK_002.LCK")));
  EXPECT_FALSE(platform::PathExists(dir.File("CadFiles/EK_001.LCK")));
}

TEST_F(StartupTest, ProgramFolderMustBeNamedSystem) {
  struct Case {
    const char* folder;
    const char* fatal;
  };
  const Case cases[] = {
      {"SYSTEM", "none"},
      {"system", "none"},
      {"Programma", "GetDirectoryInstall_System"},
      {"Systems", "GetDirectoryInstall_System"},
      {"MySystem", "GetDirectoryInstall_System"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    MakeTree(c.folder);
    EXPECT_EQ(ExpectFatal(dir.File(std::string(c.folder) + "/EK")), c.fatal);
  }
  EXPECT_EQ(ExpectFatal(dir.File("System/EK-missing")), "GetDirectoryInstall");
  platform::FileDelete(dir.File("Drafmont/VexData"));
  EXPECT_EQ(ExpectFatal(dir.File("System/EK")), "GetDirectoryInstall") << "no pointer file";
}

TEST_F(StartupTest, PointerFileMustFitItsRecord) {
  struct Case {
    size_t bytes;
    bool accepted;
  };
  const Case cases[] = {{5, false}, {12, false}, {13, true}, {260, true}, {261, false}, {300, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    // A folder of bytes - 12 characters, then the 12 bytes of the trailer.
    std::string text = c.bytes > 12 ? std::string(c.bytes - 12, 'f') : std::string();
    text += std::string("0123456789AB").substr(0, std::min<size_t>(c.bytes, 12));
    ASSERT_EQ(text.size(), c.bytes);
    dir.Write("Drafmont/VexData", text);
    ResetProcessState();
    if (c.accepted) {
      GetDirectoryInstall(dir.File("System/EK"));
      EXPECT_EQ(std::string(GV().viewerDataFolder.text), std::string(c.bytes - 12, 'f'));
    } else {
      try {
        GetDirectoryInstall(dir.File("System/EK"));
        ADD_FAILURE() << "accepted";
      } catch (const test::FatalErrorException& e) {
        EXPECT_EQ(e.identifier, "GetDirectoryInstall");
      }
    }
  }

  // Neither a pointer file of 3 GB (refused before it is read, never a
  // failed size query), nor a FIFO (never waited on) nor a folder in its place.
  const std::string pointer = dir.File("Drafmont/VexData");
  ASSERT_EQ(::truncate(pointer.c_str(), off_t{3} << 30), 0);
  EXPECT_EQ(ExpectFatal(dir.File("System/EK")), "GetDirectoryInstall");
  platform::FileDelete(pointer);
  ASSERT_EQ(::mkfifo(pointer.c_str(), 0600), 0);
  EXPECT_EQ(ExpectFatal(dir.File("System/EK")), "GetDirectoryInstall");
  platform::FileDelete(pointer);
  ASSERT_TRUE(platform::MakeDirectory(pointer));
  EXPECT_EQ(ExpectFatal(dir.File("System/EK")), "GetDirectoryInstall");
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

// Another program holds the pointer file as its writer for longer than a
// read waits for one: the start reads the file all the same, and what it
// holds is checked as at any read.
TEST_F(StartupTest, APointerFileHeldByAWriterIsReadWithoutItsLock) {
  const std::string pointer = dir.File("Drafmont/VexData");
  struct Case {
    const char* name;
    std::string text;
    const char* fatal;  // nullptr: the folder is read
  };
  const Case cases[] = {
      {"a whole pointer", PointerText(dir.path()), nullptr},
      {"a pointer too short", "Drafmont\r\n", "GetDirectoryInstall"},
      {"a pointer too long", std::string(300, 'f'), "GetDirectoryInstall"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("Drafmont/VexData", c.text);
    test::ScopedHeldChild writer([&] {
      const int fd = ::open(pointer.c_str(), O_RDWR);
      return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    });
    ASSERT_GT(writer.Pid(), 0);
    ResetProcessState();
    int waits = 0;
    platform::SetReadLockWaitHook([&](int) { ++waits; });  // the read's wait, without its pauses
    if (c.fatal == nullptr) {
      GetDirectoryInstall(dir.File("System/EK"));
      EXPECT_EQ(std::string(GV().viewerDataFolder.text), dir.path());
    } else {
      EXPECT_EQ(ExpectFatal(dir.File("System/EK")), c.fatal);
    }
    EXPECT_EQ(waits, platform::kReadLockWaitSteps) << "the writer was waited for first";
    EXPECT_EQ(platform::OpenFileCount(), 0u);
    platform::SetReadLockWaitHook({});
    EXPECT_TRUE(writer.Kill());
  }
}

TEST_F(StartupTest, CommandLineCopyStopsAtTheTerminatorAndAt128Bytes) {
  StartupRecord record;
  PathRecord folder;
  PathRecord file;
  char line[400];
  std::memset(line, 'X', sizeof line);
  std::memcpy(line, "EK a.EK", 8);  // with its terminator, then bytes that are not part of it
  StartupFileName(record, folder, file, line);
  EXPECT_EQ(std::string(GV().commandLine, 128), std::string("EK a.EK") + std::string(121, '\0'));
  line[sizeof line - 1] = '\0';
  std::memset(line, 'Y', sizeof line - 1);
  StartupFileName(record, folder, file, line);
  EXPECT_EQ(std::string(GV().commandLine), std::string(127, 'Y'));
  StartupFileName(record, folder, file, nullptr);
  EXPECT_EQ(GV().commandLine[0], '\0');
  EXPECT_EQ(record.importFlag, 1);
  EXPECT_STREQ(file.text, "AAAA.fds");
}

TEST_F(StartupTest, StartupImportFile) {
  ProgramStartup(0, {dir.File("System/EK"), ""});
  FileHandle none = 0;
  NewDocument(none);
  GV().startupFolder.Assign(dir.path().c_str());

  // No file: flag 1, nothing else.
  int32_t flag = 0;
  LoadStartupDocument(flag);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(DocumentBox().count, 0);
  EXPECT_TRUE(shell.boxes.empty());

  // An exchange file is handed to the document load, which refuses it; the
  // file stays.
  const std::string marker = "\xA7\xA7_First_Block__[\xA7 dati";
  dir.Write("AAAA.fds", marker);
  const size_t open = platform::OpenFileCount();
  shell.AnswerBoxes({kIdOk});
  flag = 0;
  LoadStartupDocument(flag);
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_NE(test::Utf8(shell.boxes[0].text).find("(FdS)"), std::string::npos);
  EXPECT_EQ(GV().openFile.fileMode, kFileModeExchange);
  EXPECT_EQ(dir.Read("AAAA.fds"), marker);
  EXPECT_EQ(platform::OpenFileCount(), open) << "the import file is closed";

  // Only a regular file is read: a link to one, a FIFO (which would wait for
  // a writer for ever) and a folder are passed over without a message.
  dir.Write("exchange.fds", marker);
  platform::FileDelete(dir.File("AAAA.fds"));
  ASSERT_EQ(::symlink(dir.File("exchange.fds").c_str(), dir.File("AAAA.fds").c_str()), 0);
  LoadStartupDocument(flag);
  platform::FileDelete(dir.File("AAAA.fds"));
  ASSERT_EQ(::mkfifo(dir.File("AAAA.fds").c_str(), 0600), 0);
  LoadStartupDocument(flag);
  platform::FileDelete(dir.File("AAAA.fds"));
  ASSERT_TRUE(platform::MakeDirectory(dir.File("AAAA.fds")));
  LoadStartupDocument(flag);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(platform::OpenFileCount(), open);
}

}  // namespace
}  // namespace ek
