// The tabular mask dialog's answers, typed texts, metrics, layout and closing.
#include "shell/core/mask_dialog_core.h"

#include <gtest/gtest.h>

#include "input/mask_callbacks.h"
#include "shell/core/profile.h"
#include "shell/core/unit_dialogs.h"
#include "store/ansi_text.h"
#include "store/typed_values.h"
#include "tests/shell/mask_dialog_fixture.h"

namespace ek::test {
namespace {

// Composite unit codes of pure numbers: fixed notation with one and two decimals.
constexpr int32_t kOneDecimal = -1100;
constexpr int32_t kTwoDecimals = -1200;

// The entry of the profile store without creating it; nullptr when none.
const CLVProfileEntry* ProfileEntry(const char* section, const char* entry) {
  for (const CLVProfileSection& s : ProfileStore().Sections()) {
    if (!EqualNoCase(s.name, section)) continue;
    for (const CLVProfileEntry& e : s.entries) {
      if (EqualNoCase(e.name, entry)) return &e;
    }
  }
  return nullptr;
}

TEST_F(MaskDialogTest, TypedTextsAreReadByStorageKindStoredAsTypedAndRefusedWithTheirMark) {
  UseKiloNewtons();
  Field(kStorageReal8, 8, kOneDecimal);  // 0: "%.1f", factor 1
  Field(kStorageInt4, 4);                // 1
  Field(kStorageAnsi, 32);               // 2
  Field(kStorageUtf16, 32);               // 3
  Field(kStorageInt1, 1);                // 4
  Field(kStorageReal8, 8, 1400);         // 5: kN, "%.1f", factor 1000
  Field(kStorageInt2, 2);                // 6
  Field(kStorageLogical1, 1);               // 7
  Open(1);
  SetResult r = Type(0, 0, "2.46");
  EXPECT_EQ(r.answer, 1);
  EXPECT_EQ(Real(0, 0), 2.46) << "as typed, not the 2.5 the format would show";
  EXPECT_EQ(Shown(0, 0), "2.46");
  r = Type(0, 5, "2.46");
  EXPECT_EQ(r.answer, 1);
  EXPECT_EQ(Real(0, 5), 2.46 * 1000.0);  // back in newtons
  EXPECT_EQ(Shown(0, 5), "2.46");
  EXPECT_EQ(Type(0, 0, "2.5").answer, 1);
  EXPECT_EQ(Shown(0, 0), "2.5");
  // Refusals: the first character not taken, or -1 for the whole text; a
  // text that is no number says so, an integer the field cannot hold its bounds.
  struct Case {
    int32_t field;
    const char* text;
    int32_t extra;
    const char* box;
  };
  const char* kNoNumber = "Immettere un numero.";
  for (const Case& c : {Case{0, "1,5", 1, kNoNumber}, Case{1, "12 ", 2, kNoNumber}, Case{0, "", -1, kNoNumber},
                        Case{0, " \t", -1, kNoNumber}, Case{0, "  1,5", 3, kNoNumber}, Case{0, "x", 0, kNoNumber},
                        Case{0, "1e999 ", 5, kNoNumber}, Case{1, "-", 0, kNoNumber},
                        Case{4, "300", -1, "Assegnare un valore compreso tra -128 e 127"},
                        Case{1, "99999999999", -1, "Assegnare un valore compreso tra -2147483648 e 2147483647"},
                        Case{6, "40000", -1, "Assegnare un valore compreso tra -32768 e 32767"},
                        Case{4, "-129", -1, "Assegnare un valore compreso tra -128 e 127"}}) {
    shell.boxes.clear();
    shell.AnswerBoxes({kIdOk});
    r = Type(0, c.field, c.text);
    EXPECT_EQ(r.answer, 0) << c.text;
    EXPECT_EQ(r.extra, c.extra) << c.text;
    ASSERT_EQ(shell.boxes.size(), 1u) << c.text;
    EXPECT_EQ(shell.boxes[0].text, c.box) << c.text;
  }
  EXPECT_DOUBLE_EQ(Real(0, 0), 2.5);  // what was refused changed nothing
  EXPECT_EQ(Type(0, 4, "-128").answer, 1);
  EXPECT_EQ(ReadBytes<int8_t>(MaskCell(mask, 1, 5)), -128);
  EXPECT_EQ(Type(0, 1, " +2147483647").answer, 1);
  EXPECT_EQ(Int(0, 1), 2147483647);
  EXPECT_EQ(Type(0, 7, "5").answer, 1);
  EXPECT_EQ(ReadBytes<int8_t>(MaskCell(mask, 1, 8)), 1);
  EXPECT_EQ(Type(0, 0, "1.").answer, 1);
  EXPECT_EQ(Type(0, 0, "-.5e1").answer, 1);
  EXPECT_DOUBLE_EQ(Real(0, 0), -5.0);
  // Texts: an empty one is stored; ANSI keeps 31 of 32 bytes, UTF-16 15 units.
  SetAnsi(0, 2, "old");
  EXPECT_EQ(Type(0, 2, "").answer, 1);
  EXPECT_EQ(Ansi(0, 2), "");
  const std::string longText(40, 'w');
  EXPECT_EQ(Type(0, 2, longText).answer, 1);
  EXPECT_EQ(Ansi(0, 2), std::string(31, 'w'));
  EXPECT_EQ(Type(0, 3, "\xE0" + longText).answer, 1);
  const auto* wide = reinterpret_cast<const char16_t*>(MaskCell(mask, 1, 4));
  EXPECT_EQ(std::u16string(wide), u"\u00E0" + std::u16string(14, u'w'));
  EXPECT_EQ(Shown(0, 3), "\xE0" + std::string(14, 'w'));
  // A UTF-16 text shows without the blanks at its end, so one of blanks
  // alone shows empty: the editor confirmed on it unchanged keeps the
  // blanks, a text typed over them replaces them.
  EXPECT_EQ(Type(0, 3, "  ").answer, 1);
  EXPECT_EQ(Shown(0, 3), "");
  EXPECT_EQ(Type(0, 3, "").answer, 1);
  EXPECT_EQ(std::u16string(wide), u"  ");
  EXPECT_EQ(Type(0, 3, "x").answer, 1);
  EXPECT_EQ(std::u16string(wide), u"x");
}

TEST_F(MaskDialogTest, ACheckThatRefusesTakesTheValueOutAgainAndMarksBehindTheNumber) {
  Field(kStorageReal8, 8, kOneDecimal, kStylePositive);
  Open(1);
  SetReal(0, 0, 2.5);
  shell.AnswerBoxes({kIdOk});
  const SetResult r = Type(0, 0, "-1.26");
  EXPECT_EQ(r.answer, 0);
  EXPECT_EQ(r.extra, 5);
  EXPECT_EQ(Real(0, 0), 2.5) << "the cell keeps the value it had";
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, "Assegnare un valore maggiore di zero");
}

TEST_F(MaskDialogTest, TheAnswersFollowTheRecordItsOptionsAndItsUnits) {
  UseKiloNewtons();
  texts[90001] = u"Nz[\u00A7N]([\u00A7UdM])";
  texts[90002] = u"Prima riga";
  texts[90003] = u"Seconda riga";
  texts[90010] = u"Aiuto del campo";
  mask.options = kMaskGrid | kMaskRowNumbers;
  mask.maxRows = 100;
  SetMaskHeader(mask, {90002, 90003});
  Field(kStorageReal8, 8, 1400, 0, 90001);
  Field(kStorageInt4, 4, 0, kStyleReadOnlyOne);
  Field(kStorageInt4, 4, 0, kStyleDisabledFirst);
  mask.helpIds[0] = 90010;
  Open(5);
  // The row strip as wide as "0990" (the maximum less one between two zeros).
  EXPECT_EQ(core->RowNumberWidth(), 4 * 6);
  EXPECT_EQ(core->OnGridRequest(GR_ROW_HEADER_WIDTH, 0, nullptr), 24);
  EXPECT_EQ(core->HeaderHeight(), 2 * 13 + 4);
  EXPECT_EQ(core->DescriptionHeight(), 2 * 13 + 4);
  GridCellRequest header;
  header.column = 0;
  EXPECT_EQ(core->OnGridRequest(GR_COLUMN_HEADER, 0, &header), 0);
  EXPECT_EQ(header.text, "Nz\r\n(kN)");
  EXPECT_EQ(header.extra, 0);
  GridCellRequest description;
  core->OnGridRequest(GR_DESCRIPTION, 0, &description);
  EXPECT_EQ(description.text, "Prima riga\r\nSeconda riga\r\n");
  GridCellRequest number;
  number.row = 4;
  core->OnGridRequest(GR_ROW_HEADER, 0, &number);
  EXPECT_EQ(number.text, "5");
  EXPECT_EQ(number.alignment, 1);
  EXPECT_EQ(core->OnGridRequest(GR_COLUMN_WIDTH, 0, nullptr), 9);
  EXPECT_EQ(core->OnGridRequest(GR_LAST_COLUMN, 0, nullptr), 2);
  EXPECT_EQ(core->OnGridRequest(GR_CAN_APPEND, 0, nullptr), 1);
  // Read-only in blue, disabled shown empty, neither editable; numbers right, no limit.
  SetInt(0, 1, 7);
  SetInt(0, 2, 8);
  GridCellRequest cell;
  cell.row = 0;
  cell.column = 1;
  EXPECT_EQ(core->OnGridRequest(GR_GET_TEXT, 0, &cell), 1);
  EXPECT_EQ(cell.text, "7");
  EXPECT_EQ(cell.textColour, 0xFF0000u);
  EXPECT_EQ(cell.alignment, 2);
  EXPECT_EQ(cell.extra, 0);
  EXPECT_EQ(Shown(0, 2), "");
  for (int32_t f : {1, 2}) {
    cell.column = f;
    EXPECT_EQ(core->OnGridRequest(GR_CAN_EDIT_CELL, 0, &cell), 0);
  }
  cell.column = 0;
  EXPECT_EQ(core->OnGridRequest(GR_CAN_EDIT_CELL, 0, &cell), 1);
  cell.row = 5;
  EXPECT_EQ(core->OnGridRequest(GR_CAN_EDIT_CELL, 0, &cell), 0);
  // The status bar shows the field's help when the cursor moves.
  grid->SetCursorCell(2, 0);
  EXPECT_EQ(host.status, "Aiuto del campo");
  // The arrow buttons while the editor is open.
  core->OnGridRequest(GR_EDITOR_SHOWN, 0, nullptr);
  EXPECT_TRUE(host.arrows);
  core->OnGridRequest(GR_EDITOR_HIDDEN, 0, nullptr);
  EXPECT_FALSE(host.arrows);
  EXPECT_EQ(core->OnGridRequest(23, 0, nullptr), 0);
}

TEST_F(MaskDialogTest, AppendIsOfferedBelowTheMaximumAndFixedRowsShowTheMaximumReadingOnlyTheBlock) {
  Field(kStorageReal8, 8, kOneDecimal);
  Field(kStorageReal8, 8, kOneDecimal, kStyleReadOnlyZero);
  mask.maxRows = 5;
  Open(5);
  EXPECT_EQ(core->OnGridRequest(GR_CAN_APPEND, 0, nullptr), 0);
  mask.maxRows = 0;
  EXPECT_EQ(core->OnGridRequest(GR_CAN_APPEND, 0, nullptr), 1);
  // Fixed rows with a maximum of 8 over a block of 5 rows (80 bytes).
  mask.options |= kMaskRowsFixed;
  mask.maxRows = 8;
  ASSERT_EQ(MaskRowCapacity(mask), 5);
  EXPECT_EQ(core->OnGridRequest(GR_CAN_APPEND, 0, nullptr), 0);
  EXPECT_EQ(core->OnGridRequest(GR_ROW_COUNT, 0, nullptr), 8);
  EXPECT_EQ(core->OnGridRequest(GR_LAST_ROW, 0, nullptr), 7);
  SetReal(4, 1, 3.0);
  EXPECT_EQ(Shown(4, 1), "3.0");
  for (int32_t row = 5; row < 8; ++row) {
    EXPECT_EQ(Shown(row, 0), "");
    EXPECT_EQ(Shown(row, 1), "");
    EXPECT_EQ(Type(row, 0, "1").answer, 0);
  }
  // A selection over the rows beyond the count copies them empty, pastes
  // and fills only the rows below it.
  Select(3, 0, 4, 0);
  EXPECT_EQ(core->CopyText(), "0.0\r\n0.0\r\n\r\n\r\n\r\n");
  EXPECT_EQ(core->PasteText("1\r\n2\r\n3\r\n4\r\n5\r\n"), 0);
  EXPECT_DOUBLE_EQ(Real(3, 0), 1.0);
  EXPECT_DOUBLE_EQ(Real(4, 0), 2.0);
  core->FillVertical(true, 1.0);
  EXPECT_DOUBLE_EQ(Real(4, 0), 2.0);
  EXPECT_EQ(mask.rowCount, 5);
}

TEST_F(MaskDialogTest, ACellOfAUnitPerCellIsShownUnconvertedWhenTheApplicationGivesNoGroup) {
  Field(kStorageReal8, 8, 2001);
  Open(1);
  SetReal(0, 0, 1234.5);
  // No group from the application: unconverted, no symbol, as a field without a unit.
  EXPECT_EQ(Shown(0, 0), "1234.500000");
  EXPECT_EQ(Type(0, 0, "0.25").answer, 1);
  EXPECT_DOUBLE_EQ(Real(0, 0), 0.25);
  // A group from the application: its factor, its format, its symbol after a blank.
  UseKiloNewtons();
  UnitRecord& concentrated = *UnitGroupRecord(1401);
  concentrated.choice = 2;
  concentrated.format = 1;
  concentrated.digits = 2;
  callbacks.cellUnit = [](MaskRecord&, int32_t, int32_t, int32_t& group) { group = 1401; };
  MaskDialogCore perCell(mask, kShowSingleDialog, host, callbacks);
  SetReal(0, 0, 1500.0);
  EXPECT_EQ(perCell.GetCellText(0, 0), "1.50 kN");
  GridCellRequest request;
  request.text = "2.5 kN";
  EXPECT_TRUE(perCell.ParseCellText(request));
  EXPECT_DOUBLE_EQ(Real(0, 0), 2500.0);
}

TEST(MaskButtonLayoutTest, EachLayoutSpreadsItsButtonsOverTheFreeWidth) {
  MaskButtonRects b;
  b.arrowDown = {6, 0, 31, 21};
  b.arrowRight = {33, 0, 58, 21};
  b.ok = b.cancel = b.update = {0, 0, 75, 21};
  b.back = b.next = b.finish = b.wizardCancel = {0, 0, 72, 21};
  GridRect gridRect;
  MaskButtonRects plain = b;
  LayoutMaskButtons({0, 0, 400, 300}, MaskLayout::kPlain, 30, 21, plain, gridRect);
  // free = 400 - 2 x 6 - 58 = 330; y = 300 - 21 - 30.
  EXPECT_EQ(plain.arrowDown, (GridRect{6, 249, 31, 270}));
  EXPECT_EQ(plain.ok.left, 330 / 3 - 75 / 2 + 58 + 6);
  EXPECT_EQ(plain.cancel.left, 2 * 330 / 3 - 75 / 2 + 58 + 6);
  EXPECT_EQ(plain.ok.top, 249);
  EXPECT_EQ(gridRect, (GridRect{8, 8, 392, 300 - 21 - 8 - 30}));
  MaskButtonRects update = b;
  LayoutMaskButtons({0, 0, 400, 300}, MaskLayout::kUpdate, 30, 21, update, gridRect);
  EXPECT_EQ(update.ok.left, 27 + 55);
  EXPECT_EQ(update.cancel.left, 27 + 165);
  EXPECT_EQ(update.update.left, 27 + 275);
  MaskButtonRects wizard = b;
  LayoutMaskButtons({0, 0, 400, 300}, MaskLayout::kWizard, 30, 21, wizard, gridRect);
  // step = 330 x 0.125 = 41.25 from 64 - 36.
  EXPECT_EQ(wizard.back.left, 28 + 41);
  EXPECT_EQ(wizard.next.left, 28 + 123);
  EXPECT_EQ(wizard.finish.left, 28 + 206);
  EXPECT_EQ(wizard.wizardCancel.left, 28 + 288);
}

TEST_F(MaskDialogTest, ClosingChecksStoresTheSelectionAndTheEnterDirectionCancelDoesNeither) {
  Field(kStorageReal8, 8, kOneDecimal);
  Field(kStorageReal8, 8, kOneDecimal);
  std::vector<std::vector<int32_t>> selections;
  int32_t keepOpen = 1;
  callbacks.control = [&keepOpen](MaskRecord&, int32_t& keep) {
    keep = keepOpen;
    ControlFault() = {2, 2};  // the cell the check names
  };
  callbacks.selection = [&](MaskRecord&, int32_t r1, int32_t r2, int32_t f1, int32_t f2, int32_t m) {
    selections.push_back({r1, r2, f1, f2, m});
  };
  Open(3);
  EXPECT_EQ(core->EnterDirection(), 1);  // the profile's default
  EXPECT_EQ(core->Layout(), MaskLayout::kPlain);
  // An open edit that is refused keeps the dialog open before any check.
  grid->SetCursorCell(1, 0);
  ASSERT_TRUE(grid->OnChar('x'));
  shell.AnswerBoxes({kIdOk});
  core->CloseMask(kDlgOk);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes.back().text, "Immettere un numero.");
  EXPECT_EQ(host.ended, 0);
  EXPECT_EQ(mask.exitCode, 0);
  view.editorText = "4";
  // The closing check keeps it open, on the cell it found at fault.
  core->CloseMask(kDlgOk);
  EXPECT_EQ(mask.exitCode, 1);
  EXPECT_EQ(host.ended, 0);
  EXPECT_EQ(grid->CursorRow(), 1);
  EXPECT_EQ(grid->CursorColumn(), 1);
  EXPECT_DOUBLE_EQ(Real(1, 0), 4.0);
  EXPECT_EQ(ProfileEntry("MKInput", "Priority") == nullptr || ProfileEntry("MKInput", "Priority")->changed == 0, true);
  keepOpen = 0;
  core->SetEnterDirection(0);
  EXPECT_EQ(grid->Style() & GS_ENTER_RIGHT, 0u);
  Select(1, 0, 1, 1);
  core->CloseMask(kDlgOk);
  EXPECT_EQ(host.ended, kDlgOk);
  ASSERT_EQ(selections.size(), 1u);
  EXPECT_EQ(selections[0], (std::vector<int32_t>{2, 3, 1, 2, 0}));
  ASSERT_NE(ProfileEntry("MKInput", "Priority"), nullptr);
  EXPECT_EQ(ProfileEntry("mkinput", "PRIORITY")->value, 0);
  EXPECT_EQ(ProfileEntry("MKInput", "Priority")->changed, 1);
}

TEST_F(MaskDialogTest, CancelEndsAtOnceAndTheShowFlagsChooseTheLayout) {
  Field(kStorageReal8, 8, kOneDecimal);
  int32_t checks = 0;
  callbacks.control = [&checks](MaskRecord&, int32_t&) { ++checks; };
  Open(1, 14);
  EXPECT_EQ(core->Layout(), MaskLayout::kWizard);
  EXPECT_TRUE(core->BackEnabled());
  EXPECT_TRUE(core->NextEnabled());
  EXPECT_FALSE(core->FinishEnabled());
  core->Cancel();
  EXPECT_EQ(host.ended, kDlgCancel);
  EXPECT_EQ(checks, 0);
  EXPECT_EQ(mask.exitCode, 0);
  EXPECT_EQ(ProfileEntry("MKInput", "Priority") == nullptr || ProfileEntry("MKInput", "Priority")->changed == 0, true);
  // Next goes through the check and gives 4 in the record.
  core->CloseMask(kDlgNext);
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(mask.exitCode, kDlgNext);
  EXPECT_EQ(MaskDialogCore(mask, 14 | kShowUpdate, host, callbacks).Layout(), MaskLayout::kUpdate);
  EXPECT_EQ(MaskDialogCore(mask, 3, host, callbacks).Layout(), MaskLayout::kPlain);
}

TEST(DialogNumbersTest, TheSmallDialogsTakeWholeNumbersWithBlanksAround) {
  double v = 0;
  EXPECT_TRUE(ParseDialogReal(" 2.5 ", v));
  EXPECT_DOUBLE_EQ(v, 2.5);
  EXPECT_TRUE(ParseDialogReal("1e3", v));
  EXPECT_DOUBLE_EQ(v, 1000.0);
  for (const char* bad : {"", "2,5", "x", "1e999", "nan", "inf", "2.5 x", "0x10"}) {
    EXPECT_FALSE(ParseDialogReal(bad, v)) << bad;
  }
  int32_t n = 0;
  EXPECT_TRUE(ParseDialogInteger(" -12 ", n));
  EXPECT_EQ(n, -12);
  for (const char* bad : {"", "1.5", "3000000000", "7a"}) EXPECT_FALSE(ParseDialogInteger(bad, n)) << bad;
}

}  // namespace
}  // namespace ek::test
