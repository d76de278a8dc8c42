#include "input/dispatch.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/output_hooks.h"
#include "platform/file_dialog.h"
#include "store/document_settings.h"
#include "store/language.h"
#include "store/startup.h"
#include "tests/input/mask_fixture.h"
#include "tests/input/section_fixture.h"

namespace ek::test {
namespace {

constexpr int32_t kShowForm = 3;

// What the output hooks were asked, in order.
struct Calls {
  static inline std::vector<std::string> log;
};

class DispatchTest : public MaskTest {
 protected:
  void SetUp() override {
    MaskTest::SetUp();
    Calls::log.clear();
  }
  void TearDown() override {
    platform::SetFileDialogPort({});
    MaskTest::TearDown();
  }

  // Every hook records its call; the view hook also does what the drawings do
  // to the state and the result.
  static void HookEverything() {
    OutHooks().showResultView = [](CommandResult& r, ViewKind a, ViewKind b) {
      Calls::log.push_back("view " + std::to_string(a) + " " + std::to_string(b) + " lc " +
                           std::to_string(CurrentLoadCondition()));
      LastViewPair() = ViewPair{a, b};
      r.drawingsFlag = 1;
    };
    OutHooks().writeTitleUnderlined = [](const char16_t* title) {
      Calls::log.push_back(title == ReportBanner() ? "banner" : "title");
    };
    OutHooks().reportDataChapter = [](int32_t f) { Calls::log.push_back("data " + std::to_string(f)); };
    OutHooks().reportResultsChapter = [](int32_t f) { Calls::log.push_back("results " + std::to_string(f)); };
  }

  static CommandResult Run(void (*dispatcher)(MenuItem&, CommandResult&), int32_t id, int32_t file = 41) {
    MenuItem item;
    item.itemId = id;
    CommandResult result;
    result.fileHandle = file;
    result.captionId = 99;
    result.reserved = 98;
    result.drawingsFlag = 97;
    dispatcher(item, result);
    EXPECT_EQ(result.fileHandle, file);
    EXPECT_EQ(result.reserved, 0);
    return result;
  }
};

TEST_F(DispatchTest, ReportsWithoutResultsShowTheErrorAndNothingElse) {
  HookEverything();
  for (int32_t item : {5, 6}) {
    shell.AnswerBoxes({kIdOk});
    const CommandResult r = Run(&Analisi, item);
    EXPECT_EQ(r.captionId, 0) << item;
    EXPECT_EQ(r.drawingsFlag, 0);
  }
  ASSERT_EQ(shell.boxes.size(), 2u);
  EXPECT_EQ(shell.boxes[0].text, "Risultati non calcolati");
  EXPECT_EQ(shell.boxes[0].caption, "Errore");
  EXPECT_EQ(shell.boxes[0].type, kMbOk | kMbIconError);
  EXPECT_TRUE(Calls::log.empty());
}

TEST_F(DispatchTest, ReportsWriteIntoTheCommandsFile) {
  HookEverything();
  ResultsFlags() = 4;  // only the shear check
  CommandResult r = Run(&Analisi, 5, 77);
  EXPECT_EQ(GV().openFile.outputFile, 77u);
  EXPECT_EQ(r.captionId, 11182);
  EXPECT_EQ(Calls::log, (std::vector<std::string>{"banner", "results 1"}));
  Calls::log.clear();
  r = Run(&Analisi, 6);
  EXPECT_EQ(r.captionId, 11183);
  EXPECT_EQ(Calls::log, (std::vector<std::string>{"banner", "data 1", "results 1"}));
  Calls::log.clear();
  ResultsFlags() = 0;
  r = Run(&Analisi, 4);
  EXPECT_EQ(r.captionId, 11181) << "the data need no results";
  EXPECT_EQ(Calls::log, (std::vector<std::string>{"banner", "data 1"}));
  EXPECT_EQ(r.drawingsFlag, 0);
}

TEST_F(DispatchTest, ALoadConditionViewSetsTheConditionUntilTheNextCommand) {
  CommandResult r = Run(&Analisi, 100103);
  EXPECT_EQ(CurrentLoadCondition(), 3);
  EXPECT_EQ(LastViewPair().first, 100103);
  EXPECT_EQ(LastViewPair().second, 0);
  EXPECT_EQ(r.drawingsFlag, 0) << "no drawings are written without the drawing layer";
  Run(&Input, 10028);
  EXPECT_EQ(CurrentLoadCondition(), 0);

  HookEverything();
  r = Run(&Analisi, 100160);
  EXPECT_EQ(Calls::log, std::vector<std::string>{"view 100160 0 lc 60"});
  EXPECT_EQ(r.drawingsFlag, 1);
  Run(&Analisi, 10);
  EXPECT_EQ(CurrentLoadCondition(), 0);
  EXPECT_EQ(Calls::log.back(), "view 101 0 lc 0");
}

TEST_F(DispatchTest, UnknownItemsAreFatal) {
  for (int32_t id : {99, 10007, 10008, 10010, 10019, 10095, 1}) {
    EXPECT_EQ(FatalIdentifier([&] { Run(&Input, id); }), "Input") << id;
  }
  for (int32_t id : {7, 0, 100100, 100161, 103}) {
    EXPECT_EQ(FatalIdentifier([&] { Run(&Analisi, id); }), "Analisi") << id;
  }
}

TEST_F(DispatchTest, ItemZeroDoesNothingAndTenTwentyEightOnlyRefreshes) {
  HookEverything();
  EditDescriptor(1002, [](PacketDescriptor& d) { d.state = 1; });
  ResultsFlags() = 3;
  Run(&Input, 0);
  EXPECT_EQ(GroupPresentFlags()[1], 0) << "no refresh";
  Run(&Input, 10028);
  EXPECT_EQ(GroupPresentFlags()[1], 1);
  EXPECT_EQ(ResultsFlags(), 3);
  EXPECT_EQ(CleanFlag(), 1);
  EXPECT_TRUE(Calls::log.empty());
}

TEST_F(DispatchTest, AConfirmedSectionMaskClearsTheResultsAndRedrawsTheSection) {
  HookEverything();
  ResultsFlags() = 7;
  dialog.Expect(10000, 0, kShowForm, Dialog::kForm).Click(2).Press(kDlgCancel);
  CommandResult r = Run(&Input, 10000);
  EXPECT_EQ(ResultsFlags(), 7) << "cancelled";
  EXPECT_EQ(CleanFlag(), 1);
  EXPECT_TRUE(Calls::log.empty());
  EXPECT_EQ(r.drawingsFlag, 0);

  dialog.Expect(10000, 0, kShowForm, Dialog::kForm).Click(2).Press(kDlgOk);
  r = Run(&Input, 10000);
  EXPECT_EQ(ResultsFlags(), 0);
  EXPECT_EQ(CleanFlag(), 0);
  EXPECT_EQ(GroupPresentFlags()[1], 1) << "the refresh after the mask";
  EXPECT_EQ(Calls::log, std::vector<std::string>{"view 101 0 lc 0"});
  EXPECT_EQ(r.drawingsFlag, 1);
  EXPECT_EQ(r.captionId, 0) << "input commands open no text window";
}

TEST_F(DispatchTest, TheReferenceForceRedrawsTheLastViews) {
  HookEverything();
  DocSettings().analysisType = 4;
  dialog.Expect(10072, 0, kShowForm, Dialog::kForm).Press(kDlgOk);
  Run(&Input, 10072);
  EXPECT_TRUE(Calls::log.empty()) << "no view drawn since the new document";
  LastViewPair() = ViewPair{101, 105};
  ResultsFlags() = 2;
  dialog.Expect(10072, 0, kShowForm, Dialog::kForm).Press(kDlgOk);
  Run(&Input, 10072);
  EXPECT_EQ(Calls::log, std::vector<std::string>{"view 101 105 lc 0"});
  EXPECT_EQ(ResultsFlags(), 2) << "the results stay";
  EXPECT_EQ(CleanFlag(), 0);
}

TEST_F(DispatchTest, ATitleWithTheAccessCodeStartsRecording) {
  std::vector<bool> saveDialogs;
  platform::SetFileDialogPort([&](const platform::FileDialogRequest& r, std::string&) {
    saveDialogs.push_back(r.save);
    return false;
  });
  dialog.Expect(17511, 0, kShowForm, Dialog::kForm).Set(1, 1, u"=[QT=abc").Press(kDlgOk);
  Run(&Input, 17511);
  EXPECT_NE(LanguageSwitch(), -1);
  EXPECT_EQ(CleanFlag(), 0);
  dialog.Expect(17511, 0, kShowForm, Dialog::kForm).Set(1, 1, u"=[QT]=abc").Press(kDlgOk);
  Run(&Input, 17511);
  EXPECT_EQ(LanguageSwitch(), -1);
  EXPECT_EQ(saveDialogs, std::vector<bool>{true}) << "the translator file is asked for";
}

TEST_F(DispatchTest, ACancelledActionMaskChangesNothing) {
  HookEverything();
  DocSettings().calcMethod = kMethodMta;
  DocSettings().analysisType = 1;
  ResultsFlags() = 7;
  dialog.Expect(10045, 0, kShowForm, Dialog::kGrid).Press(kDlgCancel);
  Run(&Analisi, 2);
  EXPECT_EQ(ResultsFlags(), 7);
  EXPECT_EQ(CleanFlag(), 1);
  EXPECT_TRUE(Calls::log.empty());
  EXPECT_TRUE(shell.streams.empty()) << "no data check";
}

TEST_F(DispatchTest, AnAllowableStressTypeUnderTheLimitStateIsRefusedByTheDataCheck) {
  DocSettings().analysisType = 2;  // the ultimate limit state of a new document
  Run(&Analisi, 2);
  ASSERT_EQ(shell.streams.size(), 1u);
  EXPECT_NE(shell.streams[0].text.find(" \r\n" + Message(10017) + "\r\n" + Message(14023) + "\r\n"),
            std::string::npos);
  EXPECT_EQ(ResultsFlags() & 2, 0);
}

TEST_F(DispatchTest, ARefusedDataCheckEndsTheCalculationWithItsBitClear) {
  HookEverything();
  DocSettings().analysisType = 5;
  ResultsFlags() = 7;
  for (int32_t item : {1, 2, 3}) Run(&Analisi, item);  // no section at all
  EXPECT_EQ(ResultsFlags(), 1) << "bending and shear cleared, static properties kept";
  EXPECT_EQ(CleanFlag(), 0);
  ASSERT_EQ(shell.streams.size(), 3u);
  for (const RecordedStream& s : shell.streams) {
    EXPECT_EQ(s.captionId, 18111);
    EXPECT_EQ(s.text, " \r\n" + Message(10000) + "\r\n" + Message(14011) + "\r\n\r\nRiscontrati 1 errori nei dati\r\n");
  }
  EXPECT_TRUE(Calls::log.empty());
}

}  // namespace
}  // namespace ek::test
