#include "shell/core/profile.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/core/text_helpers.h"
#include "tests/shell/shell_fixture.h"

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

}  // namespace
}  // namespace ek
