#include "shell/core/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>

#include "shell/core/temp_names.h"
#include "tests/shell/shell_fixture.h"
#include "store/process_state.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scoped_env.h"

namespace ek {
namespace {

class ProfileTest : public test::ShellFixture {
 protected:
  CLVProfileSectionList& store = ProfileStore();
};

const char* const kOldIni =
    "[MKInput]\n"
    "Priority=0\n"
    "\n"
    "[Recent File List]\n"
    "File1=/home/u/a.EK\n"
    "File2=/home/u/b.EK\n";

TEST_F(ProfileTest, ReadsOnceWritesAtTheFlushAndMergesIntoTheFile) {
  WriteIni(kOldIni);
  // The file's value, whatever the case of the names; then the cached one.
  EXPECT_EQ(store.GetProfileIntCached("mkinput", "PRIORITY", 1), 0);
  EXPECT_EQ(store.GetProfileIntCached("MKInput", "Priority", 5), 0) << "a second default is ignored";
  EXPECT_EQ(store.GetProfileIntCached("MKInput#17025", "Width", 480), 480) << "not in the file: the default";
  store.WriteProfileIntCached("MKINPUT#17025", "width", 640);
  EXPECT_EQ(store.GetProfileIntCached("MKInput#17025", "Width", 480), 640);
  EXPECT_EQ(ReadIni(), kOldIni) << "writes stay in memory until the flush";

  // The section and entry keep the names of their first use.
  ASSERT_EQ(store.Sections().size(), 2u);
  EXPECT_EQ(store.Sections()[0].name, "mkinput");
  EXPECT_EQ(store.Sections()[1].name, "MKInput#17025");
  EXPECT_EQ(store.Sections()[1].entries.front().name, "Width");

  ASSERT_TRUE(store.FlushProfile());
  EXPECT_EQ(ReadIni(), std::string(kOldIni) + "\n[MKInput#17025]\nWidth=640\n")
      << "old sections intact, the read entry not written";
  EXPECT_TRUE(test::TempFilesIn(config.File("Lorvane Software")).empty()) << "no new file left beside it";
}

TEST_F(ProfileTest, AWrittenEntryOfAnExistingSectionIsRewrittenInPlace) {
  WriteIni("; settings\n[MKInput]\nPriority=0\nOther=x y\n[DOCPrint]\nMargins=1,2,3,4\n");
  store.WriteProfileIntCached("mkinput", "priority", 1);
  store.WriteProfileStringCached("DOCPrint", "Margins", "0,0,0,0");
  store.WriteProfileIntCached("MKInput", "Extra", -7);
  ASSERT_TRUE(store.FlushProfile());
  EXPECT_EQ(ReadIni(), "; settings\n[MKInput]\npriority=1\nOther=x y\nExtra=-7\n[DOCPrint]\nMargins=0,0,0,0\n");
  EXPECT_EQ(GetProfileString("mkinput", "other", "-"), "x y");
}

TEST_F(ProfileTest, TextsThatAreNoIntegerReadAsTheDefault) {
  WriteIni("[S]\nA=abc\nB=99999999999\nC= -12 \nD=\nE=2147483647\nF=-2147483648\nG=12x\nH= a b \n");
  EXPECT_EQ(store.GetProfileIntCached("S", "A", 7), 7);
  EXPECT_EQ(store.GetProfileIntCached("S", "B", 7), 7);
  EXPECT_EQ(store.GetProfileIntCached("S", "C", 7), -12);
  EXPECT_EQ(store.GetProfileIntCached("S", "D", 7), 7);
  EXPECT_EQ(store.GetProfileIntCached("S", "E", 7), 2147483647);
  EXPECT_EQ(store.GetProfileIntCached("S", "F", 7), -2147483647 - 1);
  EXPECT_EQ(store.GetProfileIntCached("S", "G", 7), 7);
  EXPECT_EQ(store.GetProfileStringCached("S", "H", "z"), "a b");
  EXPECT_EQ(store.GetProfileStringCached("S", "A", "z"), "") << "read as an integer first: the cached entry";
  EXPECT_EQ(store.GetProfileStringCached("S", "missing", "z"), "z");
}

TEST_F(ProfileTest, NothingWrittenNoFileMadeAndNoProfileWithoutAConfigurationFolder) {
  EXPECT_EQ(store.GetProfileIntCached("MainDOC", "wp.left", 3), 3);
  ASSERT_TRUE(store.FlushProfile());
  EXPECT_FALSE(FileExists(IniPath())) << "only read entries: nothing to write";
  store.WriteProfileIntCached("MainDOC", "wp.left", 4);
  ASSERT_TRUE(store.FlushProfile());
  EXPECT_EQ(ReadIni(), "[MainDOC]\nwp.left=4\n") << "the folder and the file are made";

  test::ScopedEnv noConfig("XDG_CONFIG_HOME", "");
  test::ScopedEnv noHome("HOME", "");
  EXPECT_EQ(ProfileFilePath(), "");
  EXPECT_FALSE(store.FlushProfile());
}

TEST_F(ProfileTest, NamesAndValuesThatWouldBreakTheFileAreNotWritten) {
  store.WriteProfileStringCached("S", "A", "line\nbreak");
  store.WriteProfileStringCached("S", "B=C", "x");
  store.WriteProfileStringCached("S]", "B", "x");
  store.WriteProfileStringCached("S", "D", "ok");
  ASSERT_TRUE(store.FlushProfile());
  EXPECT_EQ(ReadIni(), "[S]\nD=ok\n");
}

TEST_F(ProfileTest, AProfileOverItsLimitIsRefusedUnreadAndNeverWrittenOver) {
  // Entries, then comment lines up to the limit exactly: still a profile.
  std::string text = "[MKInput]\nPriority=0\nWidth=5\n";
  const std::string comment = ";" + std::string(62, '-') + "\n";
  while (text.size() + comment.size() <= static_cast<size_t>(kMaxProfileBytes)) text += comment;
  text += std::string(static_cast<size_t>(kMaxProfileBytes) - text.size(), ';');
  ASSERT_EQ(text.size(), static_cast<size_t>(kMaxProfileBytes));
  WriteIni(text);
  EXPECT_EQ(store.GetProfileIntCached("MKInput", "Priority", 1), 0) << "at the limit: read";

  // One byte more: damaged. Every value is its default, the file stays as
  // it is at the exit, and standard error says so once.
  WriteIni(text + ";");
  testing::internal::CaptureStderr();
  EXPECT_EQ(store.GetProfileIntCached("MKInput", "Width", 7), 7);
  EXPECT_EQ(store.GetProfileStringCached("DOCPrint", "Margins", "0,0,0,0"), "0,0,0,0");
  store.WriteProfileIntCached("MKInput", "Priority", 1);
  EXPECT_FALSE(store.FlushProfile());
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadIni(), text + ";") << "not written over";
  EXPECT_NE(said.find(IniPath()), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST_F(ProfileTest, AConfigurationFolderWhoseNameWindows1252CannotHoldIsReadAndWritten) {
  // A home folder named in letters outside Windows-1252 (Polish, Greek,
  // Japanese): the profile is the user's, under that folder all the same.
  const std::string name = "\xc5\x81\xc3\xb3" "d" "\xc5\xba-\xce\xa9-\xe8\xa8\xad\xe5\xae\x9a";
  ASSERT_EQ(::mkdir(config.File(name).c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(config.File(name + "/Lorvane Software").c_str(), 0700), 0);
  const std::string ini = name + "/Lorvane Software/EK.ini";
  config.Write(ini, "[MKInput]\nPriority=0\n");
  test::ScopedEnv env("XDG_CONFIG_HOME", config.File(name));
  EXPECT_EQ(store.GetProfileIntCached("MKInput", "Priority", 1), 0);
  store.WriteProfileIntCached("MKInput", "Width", 640);
  ASSERT_TRUE(store.FlushProfile());
  EXPECT_EQ(config.Read(ini), "[MKInput]\nPriority=0\nWidth=640\n");
}

TEST_F(ProfileTest, AProfileChangedByAnotherProgramIsReadAgain) {
  WriteIni("[S]\nA=1\n");
  EXPECT_EQ(store.GetProfileIntCached("S", "A", 0), 1);
  WriteIni("[S]\nA=1\nB=22\n");
  EXPECT_EQ(store.GetProfileIntCached("S", "B", 0), 22);
}

// A path is written as it stands when that reads back whole, else quoted
// with its five escapes, and comes back byte for byte from the file.
TEST_F(ProfileTest, APathComesBackByteForByteWrittenAsItIsOrQuotedWhereTheReaderWouldCutIt) {
  struct Case {
    const char* path;
    const char* line;  // the entry's line in the file
  };
  const Case cases[] = {
      {"/u/Trave 1.EK", "P=/u/Trave 1.EK"},
      {"/u/Trave 1.EK ", "P=\"/u/Trave 1.EK \""},
      {"/u/Trave 1.EK\t", "P=\"/u/Trave 1.EK\\t\""},
      {" /u.EK", "P=\" /u.EK\""},
      {"/u/a&b=c[d]\\e.EK", "P=/u/a&b=c[d]\\e.EK"},
      {"/u/a\tb.EK", "P=/u/a\tb.EK"},
      {"/u/a\nb.EK", "P=\"/u/a\\nb.EK\""},
      {"/u/a\rb.EK", "P=\"/u/a\\rb.EK\""},
      {"/u/a\\nb \".EK ", "P=\"/u/a\\\\nb \\\".EK \""},
      {"\"/u.EK\"", "P=\"\\\"/u.EK\\\"\""},
      {"/u/\"a\".EK", "P=/u/\"a\".EK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    IniFile file;
    file.Set("S", "P", c.path, true);
    EXPECT_EQ(file.Text(), std::string("[S]\n") + c.line + "\n");
    ASSERT_TRUE(file.Save(IniPath()));
    IniFile again;
    ASSERT_TRUE(again.Load(IniPath()));
    std::string path;
    ASSERT_TRUE(again.Find("S", "P", path, true));
    EXPECT_EQ(path, c.path);
    ResetProcessState();
    EXPECT_EQ(GetProfilePath("S", "P"), c.path);
  }
}

// What a file of earlier runs holds reads as it did: blanks around a value
// removed, a backslash and a quote inside it as they stand, a quoted text
// that the writer would not have written as it stands; a carriage return of
// its own (no writer writes one) is no path.
TEST_F(ProfileTest, APathOfAnOlderFileReadsAsItDid) {
  WriteIni("[S]\nA=/u/b\\c.EK\nB=  /u/x y.EK \t\nC=\"/u/b\\q.EK\"\nD=/u/\"b\".EK\nE=\"/u/a\"b.EK\"\n"
           "F=\"/u/a\\\"\nG=/u/x\ry.EK\nH=\"\n");
  const std::pair<const char*, const char*> cases[] = {
      {"A", "/u/b\\c.EK"},       {"B", "/u/x y.EK"},   {"C", "\"/u/b\\q.EK\""}, {"D", "/u/\"b\".EK"},
      {"E", "\"/u/a\"b.EK\""}, {"F", "\"/u/a\\\""}, {"G", ""},                  {"H", "\""},
  };
  for (const auto& [entry, path] : cases) EXPECT_EQ(GetProfilePath("S", entry), path) << entry;
}

// The profile written at the exit goes into a new file beside the old one:
// a write that fails (the disk full at its first bytes) leaves the old file
// whole and nothing beside it.
TEST_F(ProfileTest, AWriteThatFailsLeavesTheOldFileWholeAndNothingBesideIt) {
  WriteIni(kOldIni);
  store.WriteProfileStringCached("DOCPrint", "Margins", std::string(200, '1'));
  {
    test::FileSizeLimit limit(16);
    EXPECT_FALSE(store.FlushProfile());
  }
  EXPECT_EQ(ReadIni(), kOldIni);
  EXPECT_TRUE(test::TempFilesIn(config.File("Lorvane Software")).empty()) << "no new file left beside it";
  ASSERT_TRUE(store.FlushProfile()) << "with room";
  EXPECT_EQ(ReadIni(), std::string(kOldIni) + "\n[DOCPrint]\nMargins=" + std::string(200, '1') + "\n");
}

class PlacementTest : public ProfileTest {
 protected:
  // Defaults as the main frame gives them: show 5, its rectangle (100,100)-(900,700).
  WindowPlacement Load(bool hide) {
    WindowPlacementStore s;
    s.record.left = 100;
    s.record.top = 100;
    s.record.right = 900;
    s.record.bottom = 700;
    s.LoadPlacement("MainDOC", hide, 1920, 1080);
    return s.record;
  }
  void Save(int32_t show, int32_t l, int32_t t, int32_t r, int32_t b) {
    WindowPlacement wp;
    wp.showCmd = static_cast<uint32_t>(show);
    wp.minX = -1;
    wp.minY = -1;
    wp.maxX = -1;
    wp.maxY = -1;
    wp.left = l;
    wp.top = t;
    wp.right = r;
    wp.bottom = b;
    WindowPlacementStore().SavePlacement("MainDOC", wp);
  }
};

TEST_F(PlacementTest, AnOffScreenPlacementGivesTheDefaultsWhole) {
  Save(kSwShowMaximized, -3000, -3000, -2000, -2000);
  const WindowPlacement wp = Load(false);
  EXPECT_EQ(wp.showCmd, 5u);
  EXPECT_EQ(wp.flags, 0u);
  EXPECT_EQ(wp.minX, -1);
  EXPECT_EQ(wp.maxY, -1);
  EXPECT_EQ(wp.left, 100);
  EXPECT_EQ(wp.top, 100);
  EXPECT_EQ(wp.right, 900);
  EXPECT_EQ(wp.bottom, 700);
  EXPECT_EQ(wp.length, 44u);
}

TEST_F(PlacementTest, ASavedPlacementComesBackHiddenWithTheHideFlag) {
  Save(kSwShowMaximized, 10, 20, 810, 620);
  WindowPlacement wp = Load(false);
  EXPECT_EQ(wp.showCmd, 3u);
  EXPECT_EQ(wp.left, 10);
  EXPECT_EQ(wp.top, 20);
  EXPECT_EQ(wp.right, 810);
  EXPECT_EQ(wp.bottom, 620);
  wp = Load(true);
  EXPECT_EQ(wp.showCmd, 0u) << "the hide flag";
  EXPECT_EQ(wp.left, 10);
  EXPECT_EQ(wp.bottom, 620);
}

TEST_F(PlacementTest, TenEntriesInOrderReachTheFileAtTheFlush) {
  Save(kSwShowNormal, 10, 20, 810, 620);
  ASSERT_TRUE(store.FlushProfile());
  EXPECT_EQ(ReadIni(),
            "[MainDOC]\nwp.showCmd=1\nwp.flags=0\nwp.ptMinPosition.x=-1\nwp.ptMinPosition.y=-1\n"
            "wp.ptMaxPosition.x=-1\nwp.ptMaxPosition.y=-1\nwp.left=10\nwp.right=810\nwp.top=20\nwp.bottom=620\n");
  // A rectangle touching the screen by one pixel is on it; an empty one is not.
  Save(kSwShowNormal, 1919, 1079, 2500, 1500);
  EXPECT_EQ(Load(false).left, 1919);
  Save(kSwShowNormal, 1920, 0, 2500, 500);
  EXPECT_EQ(Load(false).left, 100);
  Save(kSwShowNormal, 500, 500, 500, 900);
  EXPECT_EQ(Load(false).left, 100) << "no area";
}

TEST_F(PlacementTest, ARectangleNoWindowCanHaveGivesTheDefaultsAndALargerOneKeepsItsPartOnTheScreen) {
  struct Case {
    int32_t left, top, right, bottom;     // saved
    int32_t wantLeft, wantTop, wantRight, wantBottom;  // loaded on a screen of 1920 x 1080
  };
  const Case cases[] = {
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 100, 100, 900, 700},
      {-40000, 0, 800, 600, 100, 100, 900, 700},
      {0, 0, 800, 32768, 100, 100, 900, 700},
      {-32767, -32767, 32767, 32767, 0, 0, 1920, 1080},
      {10, 20, 5010, 3020, 10, 20, 1920, 1080},
      {-500, 20, 2000, 700, 0, 20, 1920, 700},
      {10, 20, 1930, 1100, 10, 20, 1930, 1100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << " " << c.top << " " << c.right << " " << c.bottom);
    Save(kSwShowMaximized, c.left, c.top, c.right, c.bottom);
    const WindowPlacement wp = Load(false);
    EXPECT_EQ(wp.left, c.wantLeft);
    EXPECT_EQ(wp.top, c.wantTop);
    EXPECT_EQ(wp.right, c.wantRight);
    EXPECT_EQ(wp.bottom, c.wantBottom);
    EXPECT_EQ(wp.showCmd, c.wantLeft == 100 ? 5u : 3u) << "the defaults are taken whole";
  }
}

}  // namespace
}  // namespace ek
