/*
 * Plays scripted dialogs against the masks that set the calculation method, the section
 * components, the eccentricities, the display options, the document name and the print selection.
 * A test first seeds the document settings, then queues the clicks, typed values and closing
 * button with dialog.Expect, and last calls the Input function that shows the mask. What the
 * function leaves in the settings, the packets and the list of boxes is compared afterwards.
 * Layouts and data checks that need no dialog are tested by calling the _Mask, _Memory and _Check
 * steps directly. The script and the box answers must be queued before the call that uses them.
 */
#include "input/calc_setup_masks.h"
#include "resources/string_ids.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "input/mask_callbacks.h"
#include "store/box.h"
#include "store/document.h"
#include "store/document_settings.h"
#include "store/gv_block.h"
#include "tests/input/mask_fixture.h"

namespace ek::test {
namespace {

// Fields of 10017: 1 heading, 2-4 the methods, 5 heading, 6-12 the analysis
// types 1-7, 13 heading, 14-16 the shear kinds, 17 heading, 18-20 the options.
constexpr int32_t kRadioMta = 3;
constexpr int32_t kRadioSlu = 4;
// Type t sits at kFieldType1 + t - 1, so type 5 is field 10, written below as kFieldType1 + 4.
constexpr int32_t kFieldType1 = 6;
constexpr int32_t kFieldShear1 = 14;
// The option fields change meaning with the method: under MTA the first two are the tension words,
// under SLU they are the choice between unconfined and confined concrete.
constexpr int32_t kFieldOption1 = 18;
constexpr int32_t kFieldOption2 = 19;
constexpr int32_t kShowForm = 3;

// Fields count from 1 and the styles array from 0, hence f - 1: with first = 6, seven styles are
// compared with styles[5] to styles[11].
void ExpectStyles(const MaskRecord& m, int32_t first, std::initializer_list<int32_t> styles) {
  int32_t f = first;
  for (int32_t s : styles) {
    EXPECT_EQ(m.styles[f - 1], s) << "field " << f;
    ++f;
  }
}

class CalcSetupTest : public MaskTest {};

// From MTA, type 5, both tension words on: the SLU radio rebuilds the form
// for the ultimate limit state with "Calcestruzzo non confinato" ticked;
// Cancel after unticking a tension word and choosing the confined section
// puts back the six words as they were (the kept row, read by the method in
// force, would have left the tension word off and the confined mode on).
TEST_F(CalcSetupTest, SwitchingToSluThenCancelKeepsTheSixWords) {
  // The words are method, type, shear kind, the two tension words and the confined mode. Every
  // word but the last is nonzero, so one lost on the way shows up in the final comparison.
  const CalcSetupWords opening{kMethodMta, 5, 2, 1, 1, 0};
  RestoreSetupWords(opening);
  dialog.Expect(kMaskCalcSetup, 0, kShowForm, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.fieldCount, 20);
        // 20 fields less 4 headings leave 16 cells of 4 bytes each, 64 in all.
        EXPECT_EQ(m.rowSize, 64);
        EXPECT_EQ(m.headerCount, 0);
        EXPECT_EQ(IntCell(m, 1, kRadioMta), 1);
        EXPECT_EQ(IntCell(m, 1, kFieldType1 + 4), 1);
        EXPECT_EQ(IntCell(m, 1, kFieldOption1), 1);
        EXPECT_EQ(IntCell(m, 1, kFieldOption2), 1);
        // The shear word holds 2 here, yet its box must stay empty because the method in force has
        // no shear kinds.
        EXPECT_EQ(IntCell(m, 1, kFieldShear1 + 1), 0) << "no shear kind under MTA";
        EXPECT_EQ(m.labelIds[16], 11014);
        // 511 marks the first type that can be chosen and 512 those after it; greyed types carry
        // 502. When SLU greys types 1 to 3 as well, the 511 has to move on to type 4.
        ExpectStyles(m, kFieldType1, {502, 511, 512, 512, 512, 512, 512});
        ExpectStyles(m, kFieldShear1, {502, 502, 502});
        ExpectStyles(m, kFieldOption1, {501, 501, 502});
      })
      .Click(kFieldOption1)
      .Click(kRadioSlu, Answer::kRebuilt)
      .Inspect([](MaskRecord& m) {
        // The settings already change while the form is open, which is why Cancel has to put them
        // back.
        EXPECT_EQ(DocSettings().calcMethod, kMethodSlu);
        // The click on the first option came while MTA was in force, so it counted as a tension
        // word and not as a choice about confinement.
        EXPECT_EQ(DocSettings().concreteTension, 0);
        ExpectStyles(m, kFieldType1, {502, 502, 502, 511, 512, 512, 512});
        ExpectStyles(m, kFieldShear1, {511, 512, 512});
        ExpectStyles(m, kFieldOption1, {511, 512, 512});
        EXPECT_EQ(m.labelIds[16], 11015);
        EXPECT_EQ(m.labelIds[17], 12285);
        EXPECT_EQ(m.helpIds[19], 13482);
        EXPECT_EQ(IntCell(m, 1, kFieldOption1), 1) << "word 14: not confined";
        EXPECT_EQ(IntCell(m, 1, kFieldOption2), 0);
        EXPECT_EQ(IntCell(m, 1, kFieldType1 + 4), 1);
        // The shear kind 2 is not selected again by the rebuild, but Cancel must still bring it
        // back.
        EXPECT_EQ(IntCell(m, 1, kFieldShear1 + 1), 0);
      })
      .Click(kFieldOption2)
      .Inspect([](MaskRecord&) { EXPECT_EQ(DocSettings().confinedMode, 1); })
      .Press(kDlgCancel);
  // Starting from -1 tells a call that wrote no result apart from Cancel, which gives 0, and OK,
  // which gives 1.
  int32_t out = -1;
  InputICALC(out);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(CurrentSetupWords(), opening);
}

// Leaving the ultimate limit state clears the confined-concrete mode.
TEST_F(CalcSetupTest, LeavingSluClearsTheConfinedMode) {
  RestoreSetupWords({kMethodSlu, 4, 1, 0, 0, 1});
  dialog.Expect(kMaskCalcSetup, 0, kShowForm, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(IntCell(m, 1, kFieldOption2), 1);
        EXPECT_EQ(IntCell(m, 1, kFieldShear1), 1);
      })
      .Click(kRadioMta, Answer::kRebuilt)
      .Press(kDlgOk);
  int32_t out = -1;
  InputICALC(out);
  EXPECT_EQ(out, 1);
  // Type 4 is open under both methods and stays; the shear kind 1 and the confined mode 1 both
  // fall to 0.
  EXPECT_EQ(CurrentSetupWords(), (CalcSetupWords{kMethodMta, 4, 0, 0, 0, 0}));
}

// Type 1 under MTA shows a greyed tick that cannot be changed; OK lists 14024
// and the form stays open.
TEST_F(CalcSetupTest, UnsupportedTypeKeepsTheFormOpen) {
  RestoreSetupWords({kMethodMta, 1, 0, 0, 0, 0});
  // One answer for the one box expected: the first OK is refused, and the second goes through
  // because type 2 has been clicked in between.
  shell.AnswerBoxes({kIdOk});
  dialog.Expect(kMaskCalcSetup, 0, kShowForm, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.styles[kFieldType1 - 1], kStyleThreeState);
        EXPECT_EQ(IntCell(m, 1, kFieldType1), 1);
      })
      .PressKeptOpen(kDlgOk)
      .Click(kFieldType1 + 1)
      .Press(kDlgOk);
  int32_t out = -1;
  InputICALC(out);
  EXPECT_EQ(out, 1);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, Message(14024));
  EXPECT_EQ(DocSettings().analysisType, 2);
}

// No method chosen: the types as under MTA, the shear kinds as under SLU, the
// options all plain boxes; static properties grey every type and option.
TEST_F(CalcSetupTest, StylesWithoutAMethodAndForStaticProperties) {
  RestoreSetupWords({0, 3, 0, 0, 0, 0});
  MaskRecord m{};
  InputICALC_Mask(m, 1);
  ExpectStyles(m, kFieldType1, {502, 511, 512, 512, 512, 512, 512});
  ExpectStyles(m, kFieldShear1, {511, 512, 512});
  ExpectStyles(m, kFieldOption1, {501, 501, 501});
  // The method radios stay selectable with no method chosen, otherwise the form could not be
  // completed.
  ExpectStyles(m, 2, {511, 512, 512});

  // The words are nonzero on purpose: the zeros read from the row below then come from the method
  // and not from empty settings.
  RestoreSetupWords({kMethodStaticProperties, 3, 2, 1, 1, 0});
  InputICALC_Mask(m, 1);
  ExpectStyles(m, kFieldType1, {502, 502, 502, 502, 502, 502, 502});
  ExpectStyles(m, kFieldOption1, {502, 502, 502});
  MaskRowsGuard rows(m);
  InputICALC_Memory(m, 1);
  // Word w lies at byte 4 * (w - 1), so the loop covers bytes 4 to 63. Word 1 is the first method
  // radio, the only one set.
  for (int32_t w = 2; w <= 16; ++w) EXPECT_EQ(ReadBytes<int32_t>(MaskRow(m, 1) + 4 * (w - 1)), 0) << w;
  EXPECT_EQ(ReadBytes<int32_t>(MaskRow(m, 1)), 1);

  MessageList list;
  MsgListInit(list);
  // Each case is method, type and expected message, with 0 for none. Static properties accept even
  // type 9 because the type is not looked at; SLU refuses type 2, which its form greys, but
  // accepts 0.
  for (const auto& [method, type, id] : std::initializer_list<std::array<int32_t, 3>>{
           {kMethodStaticProperties, 9, 0}, {kMethodMta, 8, 14022}, {kMethodSlu, 2, 14023}, {kMethodSlu, 0, 0}, {0, 4, 14021}}) {
    DocSettings().calcMethod = method;
    DocSettings().analysisType = type;
    // The list is not emptied between cases, so only the growth since this point belongs to the
    // current one.
    const int32_t before = list.count;
    InputICALC_Check(list);
    EXPECT_EQ(list.count - before, id == 0 ? 0 : 1) << method << " " << type;
    if (id != 0 && list.count > before) {
      EXPECT_EQ(ListTexts(list).back(), Message(id));
    }
  }
  MsgListFree(list);
}

// Types three numbers into the point-count form. A refused form must show one message, stay open
// and, after Cancel, leave the stored count alone.
TEST_F(CalcSetupTest, DomainPointsWithinTheirLimits) {
  struct Case {
    int64_t nm, mm, levels;
    bool refused;
  };
  // 1000 passes and 1001 is refused, which fixes the upper limit of the first number. 99 tries it
  // from below, and the last case lowers the levels to 19.
  const Case cases[] = {{1000, 1000, 100, false}, {99, 500, 50, true}, {1001, 500, 50, true}, {100, 100, 19, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nm);
    // Kept as a reference so that the closing buttons can be added to the same script once the
    // case is known.
    auto& script = dialog.Expect(kMaskDomainPoints, 0, kShowForm, Dialog::kForm)
                       .Set(1, 1, c.nm)
                       .Set(1, 2, c.mm)
                       .Set(1, 3, c.levels);
    if (c.refused) {
      shell.AnswerBoxes({kIdOk});
      script.PressKeptOpen(kDlgOk).Press(kDlgCancel);
    } else {
      script.Press(kDlgOk);
    }
    // Boxes pile up over the loop; without this the count of 1 below would include those of
    // earlier cases.
    shell.boxes.clear();
    // Read in every pass, since the accepted first case leaves 1000 behind for the refused ones to
    // preserve.
    const int32_t before = DocSettings().words[kWordDomainPoints];
    int32_t out = -1;
    InputNpDomi(out);
    EXPECT_EQ(out, c.refused ? 0 : 1);
    if (c.refused) {
      ASSERT_EQ(shell.boxes.size(), 1u);
      EXPECT_EQ(shell.boxes[0].text, Message(kMsgPointCount));
      EXPECT_EQ(DocSettings().words[kWordDomainPoints], before) << "Cancel puts the points back";
    } else {
      EXPECT_EQ(DocSettings().words[kWordDomainPoints], 1000);
      EXPECT_EQ(DocSettings().words[kWordLevels3D], 100);
    }
  }
}

// Only the tendons ticked: two errors in the window; Cancel leaves every group
// absent, each element packet now present and empty.
TEST_F(CalcSetupTest, SectionComponentsChecksAndPackets) {
  dialog.Expect(kMaskComponents, 0, kShowForm, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.fieldCount, 7);
        EXPECT_EQ(m.rowSize, 24);
        EXPECT_EQ(m.labelIds[5], 16027);
      })
      .Click(6)
      .PressKeptOpen(kDlgOk)
      .Press(kDlgCancel);
  int32_t out = -1;
  InputESEZ(out);
  EXPECT_EQ(out, 0);
  // Two findings go to a text window, which needs no queued answer. A single finding, as in the
  // second half of this test, comes as a message box and does need one.
  ASSERT_EQ(shell.streams.size(), 1u);
  EXPECT_EQ(shell.streams[0].text,
            Message(14011) + "\r\n" + Message(14012) + "\r\n\r\nRiscontrati 2 errori nei dati\r\n");
  for (int32_t code = 1001; code <= 1006; ++code) {
    PacketDescriptor d;
    BoxPacketDescriptor(d, code, 1);
    EXPECT_EQ(d.code, code);
    EXPECT_EQ(d.state, 0) << code;
  }

  // Steel with the bars of the second casting: 14013 alone; then the second
  // casting too, and OK.
  shell.AnswerBoxes({kIdOk});
  dialog.Expect(kMaskComponents, 0, kShowForm, Dialog::kForm)
      .Click(1)
      .Click(5)
      .PressKeptOpen(kDlgOk)
      .Click(3)
      .Press(kDlgOk);
  InputESEZ(out);
  EXPECT_EQ(out, 1);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, Message(14013));
  // Fields 1, 3 and 5 were ticked, so packets 1001, 1003 and 1005 are present and the even ones
  // absent.
  for (int32_t g = 1; g <= 6; ++g) {
    PacketDescriptor d;
    BoxPacketDescriptor(d, 1000 + g, 1);
    // The comparisons bind tighter than ||, and ?: comes last, so the whole condition picks
    // between 1 and 0.
    EXPECT_EQ(d.state, g == 1 || g == 3 || g == 5 ? 1 : 0) << g;
  }
}

// Type 5: only the ey fields can be typed into; a negative ey is refused as
// typed and lists 14064 on OK. The flag off shows no mask at all.
TEST_F(CalcSetupTest, AdditionalEccentricityByType) {
  // No dialog is queued for this call, and out keeps its -1 because the function returns without
  // writing a result.
  int32_t out = -1;
  InputEccAggVal(out);
  EXPECT_EQ(out, -1);

  DocSettings().words[kWordAddEccentricity] = 1;
  DocSettings().analysisType = 5;
  // Two answers: one for the refusal while typing, one for the finding on OK.
  shell.AnswerBoxes({kIdOk, kIdOk});
  dialog.Expect(kMaskEccentricity, 0, kShowForm, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.fieldCount, 10);
        EXPECT_EQ(m.rowSize, 32);
        // Fields 3 and 4 are ex and ey of the domain, 8 and 9 those of the actions; 300 locks a
        // field and 101 leaves it open.
        ExpectStyles(m, 3, {300, 101});
        ExpectStyles(m, 8, {300, 101});
      })
      .Set(1, 9, -0.01, Answer::kRefused)
      .PressKeptOpen(kDlgOk)
      .Set(1, 9, 0.02)
      .Set(1, 4, 0.01)
      .Press(kDlgOk);
  InputEccAggVal(out);
  EXPECT_EQ(out, 1);
  ASSERT_EQ(shell.boxes.size(), 2u);
  EXPECT_EQ(shell.boxes[0].text, Message(kStrNotNegative));
  // The finding on OK shows that the refused -0.01 was still in the cell when the button was
  // pressed.
  EXPECT_EQ(shell.boxes[1].text, Message(14064));
  // Index 1 is the ey direction: field 4 lands in the domain pair and field 9 in the action pair.
  EXPECT_EQ(DocSettings().domainEccentricity[1], 0.01);
  EXPECT_EQ(DocSettings().actionEccentricity[1], 0.02);

  MaskRecord m{};
  // Each case lists the type, then the styles of domain ex, ey and action ex, ey. Type 4 opens ex
  // alone, types 6 and 7 only the action pair, type 2 all four. The record is reused, so each
  // build must overwrite the styles of the one before.
  for (const auto& [type, dex, dey, aex, aey] : std::initializer_list<std::array<int32_t, 5>>{
           {4, 101, 300, 101, 300}, {6, 300, 300, 101, 101}, {7, 300, 300, 101, 101}, {2, 101, 101, 101, 101}}) {
    DocSettings().analysisType = type;
    InputEccAggVal_Mask(m, 1);
    EXPECT_EQ(m.styles[2], dex) << type;
    EXPECT_EQ(m.styles[3], dey) << type;
    EXPECT_EQ(m.styles[7], aex) << type;
    EXPECT_EQ(m.styles[8], aey) << type;
  }
}

// The domain display boxes are the negations of the settings words; the
// reference force is stored on Cancel too.
TEST_F(CalcSetupTest, DisplayOptionsAndReferenceForce) {
  dialog.Expect(kMaskDomainDisplay, kMaskDomainDisplay, kShowForm, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        for (int32_t f = 1; f <= 3; ++f) EXPECT_EQ(IntCell(m, 1, f), 1) << f;
      })
      .Click(3)
      .Press(kDlgOk);
  int32_t out = -1;
  InputOPZ(kMaskDomainDisplay, out);
  EXPECT_EQ(out, 1);
  int32_t word276 = 0;
  std::memcpy(&word276, reinterpret_cast<const std::byte*>(&DocSettings()) + 276, 4);
  // Unticking the third box stores 1, the negation. The word is read by its byte offset, so this
  // also fixes its place in the settings record.
  EXPECT_EQ(word276, 1);
  EXPECT_EQ(DocSettings().hideNMDomains, 0);

  dialog.Expect(kMaskBarDisplay, kMaskBarDisplay, kShowForm, Dialog::kForm)
      .Inspect([](MaskRecord& m) { EXPECT_EQ(IntCell(m, 1, 1), 1); })
      .Click(2)
      .Press(kDlgOk);
  InputOPZ(kMaskBarDisplay, out);
  // The radios count from 1 and the word from 0, so the second radio stores 1.
  EXPECT_EQ(DocSettings().barDrawingSize, 1);
  // InputOPZ serves several masks by identifier; one that the mask builder does not know ends in a
  // fatal error.
  EXPECT_EQ(FatalIdentifier([&] { InputOPZ(10000, out); }), "InputOPZ_Mask");

  dialog.Expect(kMaskReferenceForce, 0, kShowForm, Dialog::kForm).Set(1, 1, -250e3).Press(kDlgCancel);
  InputNRIF(out);
  EXPECT_EQ(out, 0);
  PacketDescriptor d;
  BoxPacketDescriptor(d, kPkReferenceAxialForce, 1);
  EXPECT_EQ(d.size, 8);
  EXPECT_EQ(d.items, 1);
  int32_t size = 0, items = 0, state = 0;
  // Cancel leaves a packet of one 8-byte number, but with the opening 0.0 in it and not the -250e3
  // typed.
  EXPECT_EQ(*static_cast<const double*>(BoxPacketGet(size, items, kPkReferenceAxialForce, state)), 0.0);
  dialog.Expect(kMaskReferenceForce, 0, kShowForm, Dialog::kForm).Set(1, 1, -250e3).Press(kDlgOk);
  InputNRIF(out);
  EXPECT_EQ(*static_cast<const double*>(BoxPacketGet(size, items, kPkReferenceAxialForce, state)), -250e3);
}

// The radio forms each write their word on OK and keep it on Cancel.
TEST_F(CalcSetupTest, RadioFormsWriteTheirWords) {
  int32_t out = -1;
  dialog.Expect(kMaskReferenceSystem, 0, kShowForm, Dialog::kForm)
      .Inspect([](MaskRecord& m) { EXPECT_EQ(IntCell(m, 1, 2), 1); })
      .Click(3)
      .Press(kDlgOk);
  InputXYRIF(out);
  // This word holds the number of the radio itself, so the third gives 3.
  EXPECT_EQ(DocSettings().referenceSystem, 3);
  dialog.Expect(kMaskReferenceSystem, 0, kShowForm, Dialog::kForm).Click(1).Press(kDlgCancel);
  InputXYRIF(out);
  EXPECT_EQ(DocSettings().referenceSystem, 3);

  dialog.Expect(kMaskLeverArm, 0, kShowForm, Dialog::kForm)
      .Inspect([](MaskRecord& m) { EXPECT_EQ(IntCell(m, 1, 2), 1); })
      .Click(1)
      .Press(kDlgOk);
  InputNormRIF(out);
  EXPECT_EQ(DocSettings().words[kWordLeverArm], 1);

  dialog.Expect(kMaskMaterialPriority, 0, kShowForm, Dialog::kForm)
      .Inspect([](MaskRecord& m) { EXPECT_EQ(IntCell(m, 1, 2), 1); })
      .Click(1)
      .Press(kDlgOk);
  InputFmtaEorM(out);
  // Here the word is one less than the radio, as for the eccentricity flag below: radio 1 stores 0
  // and radio 2 stores 1.
  EXPECT_EQ(DocSettings().words[kWordHomogenisation], 0);

  dialog.Expect(kMaskEccentricityFlag, 0, kShowForm, Dialog::kForm).Click(2).Press(kDlgOk);
  InputEccAggFlag(out);
  EXPECT_EQ(DocSettings().words[kWordAddEccentricity], 1);

  // Takes the place of the scripted dialog and ends the mask with Finish. These forms know only OK
  // and Cancel, so any other ending is fatal and names the function.
  shell.maskHandler = [](MaskPointer, int32_t, bool) { return kDlgFinish; };
  EXPECT_EQ(FatalIdentifier([&] { InputXYRIF(out); }), "InputXYRIF");
  EXPECT_EQ(FatalIdentifier([&] { InputICALC(out); }), "InputICALC");
}

// The document name keeps at most 127 characters; the print selection shows
// "Risultati" greyed and unticked before any calculation.
TEST_F(CalcSetupTest, DocumentNameAndPrintSelection) {
  // 13 characters too many: the title is cut without a message and OK is still accepted.
  const std::u16string longTitle(140, u'x');
  dialog.Expect(kMaskDocumentName, 0, kShowForm, Dialog::kForm).Set(1, 1, longTitle).Press(kDlgOk);
  int32_t out = -1;
  InputNDOC(out);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(std::u16string(DocumentTitle()), std::u16string(127, u'x'));

  GV().printSelection[0] = 0;
  // Set although there are no results yet, so the empty box below can only come from the missing
  // calculation. OK then writes that 0 over the stored 1.
  GV().printSelection[1] = 1;
  dialog.Expect(kMaskPrintSelection, 0, 0x23, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.styles[1], kStyleThreeState);
        EXPECT_EQ(IntCell(m, 1, 2), 0);
      })
      .Click(1)
      .Press(kDlgOk);
  InputStampa(out);
  EXPECT_EQ(GV().printSelection[0], 1);
  EXPECT_EQ(GV().printSelection[1], 0);

  // With a results bit set the second box becomes an ordinary one. Its word is set again on the
  // next line because the OK above cleared it.
  ResultsFlags() = 2;
  GV().printSelection[1] = 1;
  dialog.Expect(kMaskPrintSelection, 0, 0x23, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.styles[1], kStyleCheckBox);
        EXPECT_EQ(IntCell(m, 1, 2), 1);
      })
      .Click(2)
      .Press(kDlgCancel);
  InputStampa(out);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(GV().printSelection[1], 1);
}

}  // namespace
}  // namespace ek::test
