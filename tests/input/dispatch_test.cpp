/*
 * Runs single menu commands through the two dispatchers, Input and Analisi, and checks the state
 * they leave: report bytes, requested views, result bits, the clean flag, message boxes and
 * recorded streams. A test first sets the stored state and scripts the masks, box answers or file
 * dialog that the command will meet, because the dispatcher works through them before it returns.
 * Run then calls the dispatcher with the fixture's output file. Looking at the output takes it
 * away, so a later look sees just what came after the earlier one.
 */
#include "bridge/bridge.h"
#include "input/dispatch.h"
#include "resources/string_ids.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/report_data.h"
#include "output/report_results.h"
#include "store/command_state.h"
#include "store/document_settings.h"
#include "store/language.h"
#include "store/startup.h"
#include "tests/input/command_output.h"
#include "tests/input/mask_fixture.h"
#include "tests/input/section_fixture.h"

namespace ek::test {
namespace {

constexpr int32_t kShowForm = 3;

// The views of a request, slots 1 and 2.
using Views = std::vector<std::string>;

class DispatchTest : public MaskTest {
 protected:
  void SetUp() override {
    MaskTest::SetUp();
    // The banner as the start-up fills it.
    const std::string banner = kReportBannerText;
    // Characters are widened one by one, which holds for plain single-byte text; the loop writes
    // no terminating zero.
    for (size_t i = 0; i < banner.size(); ++i) ReportBanner()[i] = static_cast<char16_t>(banner[i]);
  }
  void TearDown() override {
    // The handler may capture a test's locals by reference, as the recording test does. Those are
    // gone by the time TearDown runs, so it is dropped before the base does its own work.
    shell.fileDialog = nullptr;
    MaskTest::TearDown();
  }

  // Neither a report line nor a view request since the last look.
  void ExpectNothingWritten() {
    // No view request at all gives an empty list. A request for one view gives two entries, the
    // second of them empty.
    EXPECT_EQ(out.TakeReport(), "");
    EXPECT_EQ(out.TakeViews(), Views{});
  }

  // The report bytes of the banner and the chapters (written as a command
  // does), in that order.
  std::string Report(std::initializer_list<std::string> parts) const {
    // The expected bytes come from the same writers the commands use, so a comparison with them
    // proves which parts were written and in what order, not their wording.
    return out.WrittenBy([&parts] {
      for (const std::string& part : parts) {
        if (part == "banner") {
          WriteTitleUnderlined(ReportBanner());
        } else if (part == "data 1") {
          ReportDataChapter(1);
        } else if (part == "results 1") {
          ReportResultsChapterChecked(1);
        } else {
          // An unknown name fails the test instead of quietly giving a shorter expected text.
          ADD_FAILURE() << "no report part " << part;
        }
      }
    });
  }

  CommandResult Run(void (*dispatcher)(MenuItem&, CommandResult&), int32_t id) const {
    MenuItem item;
    item.itemId = id;
    const auto file = static_cast<int32_t>(out.file());
    CommandResult result;
    result.fileHandle = file;
    // The three values are non-zero fillers: where a test expects 0, the dispatcher must have
    // written it. The handle, in contrast, has to come back as it went in.
    result.captionId = 99;
    result.reserved = 98;
    result.drawingsFlag = 97;
    dispatcher(item, result);
    EXPECT_EQ(result.fileHandle, file);
    EXPECT_EQ(result.reserved, 0);
    return result;
  }

  CommandOutput out;
};

TEST_F(DispatchTest, ReportsWithoutResultsShowTheErrorAndNothingElse) {
  // Items 5 and 6 both need results and none are there. The answer is queued anew for each run, as
  // each one opens its own box.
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
  ExpectNothingWritten();
}

TEST_F(DispatchTest, ReportsWriteIntoTheCommandsFile) {
  ResultsFlags() = 4;  // only the shear check
  DocSettings().shearElementKind = 2;  // whose chapter has lines without results
  // If the results chapter wrote nothing here, the comparisons below would pass even with the
  // chapter left out.
  ASSERT_NE(Report({"banner", "results 1"}), Report({"banner"}));
  CommandResult r = Run(&Analisi, 5);
  EXPECT_EQ(GV().openFile.outputFile, out.file());
  EXPECT_EQ(r.captionId, kCaptionResults);
  EXPECT_EQ(out.TakeReport(), Report({"banner", "results 1"}));
  r = Run(&Analisi, 6);
  EXPECT_EQ(r.captionId, kCaptionDataAndResults);
  EXPECT_EQ(out.TakeReport(), Report({"banner", "data 1", "results 1"}));
  // With the result bits gone items 5 and 6 would be refused, while item 4 still writes its
  // report.
  ResultsFlags() = 0;
  r = Run(&Analisi, 4);
  EXPECT_EQ(r.captionId, kCaptionData) << "the data need no results";
  EXPECT_EQ(out.TakeReport(), Report({"banner", "data 1"}));
  EXPECT_EQ(r.drawingsFlag, 0);
  EXPECT_EQ(out.TakeViews(), Views{});
}

// The data report of the example document, as its command writes it: the
// golden text of the data chapter.
TEST_F(DispatchTest, TheDataReportOfTheExampleIsItsGoldenText) {
  std::ifstream example(EK_EXAMPLE_DOCUMENT, std::ios::binary);
  ASSERT_TRUE(example) << EK_EXAMPLE_DOCUMENT;
  // A copy of its own: an open document locks its file.
  dir_.Write("example.EK", std::string(std::istreambuf_iterator<char>(example), {}));
  const std::string path = dir_.File("example.EK");
  FileHandle h = 0;
  OpenFile(h, path.c_str(), kOpenExisting, kRead);
  ASSERT_NE(h, 0u);
  // Both start as failures. A refused document skips LoadDOC and leaves error at 1, so the one
  // assertion after the file is closed covers the refusal and a failed load alike.
  int32_t refuse = 1, error = 1;
  CheckDocFile(h, path.c_str(), 1, refuse);
  FileHandle temp = 0;
  if (refuse == 0) LoadDOC(h, temp, error);
  CloseFile(h, path.c_str(), 0);
  ASSERT_EQ(error, 0);

  const CommandResult r = Run(&Analisi, 4);
  EXPECT_EQ(r.captionId, kCaptionData);
  // Opened in binary mode, so that line ends are compared byte for byte too.
  std::ifstream golden(std::string(EK_FIXTURES_DIR) + "/report-data-example.txt", std::ios::binary);
  ASSERT_TRUE(golden);
  EXPECT_EQ(out.TakeReport(), std::string(std::istreambuf_iterator<char>(golden), {}));
}

TEST_F(DispatchTest, ALoadConditionViewSetsTheConditionUntilTheNextCommand) {
  // The condition is the id less 100100: 100103 gives 3 and, further down, 100160 gives 60, the
  // highest one accepted.
  CommandResult r = Run(&Analisi, 100103);
  EXPECT_EQ(CurrentLoadCondition(), 3);
  EXPECT_EQ(LastViewPair().first, 100103);
  EXPECT_EQ(LastViewPair().second, 0);
  EXPECT_EQ(out.TakeViews(), (Views{"EK_000_SEZIONE, condizione di carico n. 3.TXT", ""}));
  EXPECT_EQ(r.drawingsFlag, 1);
  // A command of the other dispatcher resets the condition as well; it does not take another view
  // to do so.
  Run(&Input, kPageLaws);
  EXPECT_EQ(CurrentLoadCondition(), 0);

  r = Run(&Analisi, 100160);
  EXPECT_EQ(out.TakeViews(), (Views{"EK_000_SEZIONE, condizione di carico n. 60.TXT", ""}));
  EXPECT_EQ(r.drawingsFlag, 1);
  Run(&Analisi, 10);
  EXPECT_EQ(CurrentLoadCondition(), 0);
  EXPECT_EQ(out.TakeViews(), (Views{"EK_000_SEZIONE.TXT", ""}));
  EXPECT_EQ(LastViewPair().first, kViewSection);
  EXPECT_EQ(LastViewPair().second, kViewNone);
}

TEST_F(DispatchTest, UnknownItemsAreFatal) {
  // Ids belong to their dispatcher: 1 is fatal here but is a calculation in Analisi.
  for (int32_t id : {99, kStrStaticQuantities, 10008, 10010, 10019, kPageConfinedQuantities, 1}) {
    EXPECT_EQ(FatalIdentifier([&] { Run(&Input, id); }), "Input") << id;
  }
  // 100100 and 100161 lie just outside the load conditions 1 to 60. Item 0 is fatal here, though
  // Input accepts it and does nothing.
  for (int32_t id : {7, 0, 100100, 100161, 103}) {
    EXPECT_EQ(FatalIdentifier([&] { Run(&Analisi, id); }), "Analisi") << id;
  }
}

TEST_F(DispatchTest, ItemZeroDoesNothingAndTenTwentyEightOnlyRefreshes) {
  // The edited packet gives a refresh something to find: flag 1 turns from 0 to 1 when a refresh
  // runs, which tells the two commands apart.
  EditDescriptor(1002, [](PacketDescriptor& d) { d.state = 1; });
  ResultsFlags() = 3;
  Run(&Input, 0);
  EXPECT_EQ(GroupPresentFlags()[1], 0) << "no refresh";
  Run(&Input, kPageLaws);
  EXPECT_EQ(GroupPresentFlags()[1], 1);
  EXPECT_EQ(ResultsFlags(), 3);
  EXPECT_EQ(CleanFlag(), 1);
  ExpectNothingWritten();
}

TEST_F(DispatchTest, AConfirmedSectionMaskClearsTheResultsAndRedrawsTheSection) {
  ResultsFlags() = 7;
  // Both runs make the same click and differ in the closing button alone, so the changes seen
  // after the second come from the confirmation.
  dialog.Expect(10000, 0, kShowForm, Dialog::kForm).Click(2).Press(kDlgCancel);
  CommandResult r = Run(&Input, 10000);
  EXPECT_EQ(ResultsFlags(), 7) << "cancelled";
  EXPECT_EQ(CleanFlag(), 1);
  ExpectNothingWritten();
  EXPECT_EQ(r.drawingsFlag, 0);

  dialog.Expect(10000, 0, kShowForm, Dialog::kForm).Click(2).Press(kDlgOk);
  r = Run(&Input, 10000);
  // All three bits of 7 are dropped, since they were computed for the section before the mask.
  EXPECT_EQ(ResultsFlags(), 0);
  EXPECT_EQ(CleanFlag(), 0);
  EXPECT_EQ(GroupPresentFlags()[1], 1) << "the refresh after the mask";
  EXPECT_EQ(out.TakeViews(), (Views{"EK_000_SEZIONE.TXT", ""}));
  EXPECT_EQ(out.TakeReport(), "");
  EXPECT_EQ(r.drawingsFlag, 1);
  EXPECT_EQ(r.captionId, 0) << "input commands open no text window";
}

TEST_F(DispatchTest, TheReferenceForceRedrawsTheLastViews) {
  DocSettings().analysisType = 4;
  // The first run has no last view to repeat. The second gets a pair set by hand and must request
  // both of its views again, in the same slots.
  dialog.Expect(kMaskReferenceForce, 0, kShowForm, Dialog::kForm).Press(kDlgOk);
  Run(&Input, kMaskReferenceForce);
  ExpectNothingWritten();  // no view drawn since the new document
  LastViewPair() = ViewPair{101, 105};
  ResultsFlags() = 2;
  dialog.Expect(kMaskReferenceForce, 0, kShowForm, Dialog::kForm).Press(kDlgOk);
  // The 2D domain's drawing finds no domain around the reference force (the
  // test has none) and says so.
  shell.AnswerBoxes({kIdOk});
  Run(&Input, kMaskReferenceForce);
  EXPECT_EQ(out.TakeViews(), (Views{"EK_000_SEZIONE.TXT", "EK_000_DOMINIO RESISTENTE N-Mx.TXT"}));
  EXPECT_EQ(out.TakeReport(), "");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(kMsgReferenceOutside)});
  EXPECT_EQ(ResultsFlags(), 2) << "the results stay";
  EXPECT_EQ(CleanFlag(), 0);
}

TEST_F(DispatchTest, ATitleWithTheAccessCodeStartsRecording) {
  std::vector<bool> saveDialogs;
  // The handler notes whether a save was asked for and returns false without giving a path; the
  // switch is expected to turn to -1 all the same.
  shell.fileDialog = [&](const FileDialogRequest& r, std::string&) {
    saveDialogs.push_back(r.save);
    return false;
  };
  // This first title lacks the closing bracket, so it counts as an ordinary title: the document
  // changes but the switch does not.
  dialog.Expect(kMaskDocumentName, 0, kShowForm, Dialog::kForm).Set(1, 1, u"=[QT=abc").Press(kDlgOk);
  Run(&Input, kMaskDocumentName);
  EXPECT_NE(LanguageSwitch(), -1);
  EXPECT_EQ(CleanFlag(), 0);
  dialog.Expect(kMaskDocumentName, 0, kShowForm, Dialog::kForm).Set(1, 1, u"=[QT]=abc").Press(kDlgOk);
  Run(&Input, kMaskDocumentName);
  EXPECT_EQ(LanguageSwitch(), -1);
  // One entry after two titles also shows that the first of them opened no file dialog.
  EXPECT_EQ(saveDialogs, std::vector<bool>{true}) << "the translator file is asked for";
}

TEST_F(DispatchTest, ACancelledActionMaskChangesNothing) {
  DocSettings().calcMethod = kMethodMta;
  DocSettings().analysisType = 1;
  // All bits are set beforehand so that a loss of any of them would show.
  ResultsFlags() = 7;
  dialog.Expect(kMaskLoadConditions, 0, kShowForm, Dialog::kGrid).Press(kDlgCancel);
  Run(&Analisi, 2);
  EXPECT_EQ(ResultsFlags(), 7);
  EXPECT_EQ(CleanFlag(), 1);
  ExpectNothingWritten();
  EXPECT_TRUE(shell.streams.empty()) << "no data check";
}

TEST_F(DispatchTest, AnAllowableStressTypeUnderTheLimitStateIsRefusedByTheDataCheck) {
  DocSettings().analysisType = 2;  // the ultimate limit state of a new document
  Run(&Analisi, 2);
  ASSERT_EQ(shell.streams.size(), 1u);
  // The text is searched, not compared whole, so further findings in the stream do not matter
  // here.
  EXPECT_NE(shell.streams[0].text.find(" \r\n" + Message(10017) + "\r\n" + Message(14023) + "\r\n"),
            std::string::npos);
  EXPECT_EQ(ResultsFlags() & 2, 0);
}

TEST_F(DispatchTest, ARefusedDataCheckEndsTheCalculationWithItsBitClear) {
  DocSettings().analysisType = 5;
  ResultsFlags() = 7;
  for (int32_t item : {1, 2, 3}) Run(&Analisi, item);  // no section at all
  // Over the three refused runs 7 loses 2 and 4 and ends as 1: the static properties' bit outlives
  // even the refusal of item 1.
  EXPECT_EQ(ResultsFlags(), 1) << "bending and shear cleared, static properties kept";
  EXPECT_EQ(CleanFlag(), 0);
  ASSERT_EQ(shell.streams.size(), 3u);
  for (const RecordedStream& s : shell.streams) {
    EXPECT_EQ(s.captionId, kCaptionDataCheck);
    EXPECT_EQ(s.text, " \r\n" + Message(10000) + "\r\n" + Message(14011) + "\r\n\r\nRiscontrati 1 errori nei dati\r\n");
  }
  ExpectNothingWritten();
}

}  // namespace
}  // namespace ek::test
