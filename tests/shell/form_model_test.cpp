/*
 * Drives a form model over a one-row mask record and checks what ends up in the record, what the
 * user is shown and which callbacks ran. The fixture replaces the cell check, closing check, unit
 * conversion and caption lookup with lambdas that read and write its own members, so a test steers
 * the model by setting a member or putting in another lambda. Typed text runs through parsing,
 * unit conversion and storage to the cell check, and buttons through the pending text and their
 * own check. Build comes first in a test that uses the model, and a second Build ends the earlier
 * one. Footer, label and layout tests compare positions worked out by hand.
 */
#include "resources/string_ids.h"
#include "shell/core/form_model.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "input/mask_callbacks.h"
#include "store/typed_values.h"
#include "tests/shell/form_test_support.h"
#include "tests/support/process_guard.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/seams/seam_doubles.h"

namespace ek {
namespace {

constexpr int32_t kUnitCm = 1101;  // a unit code the tests give centimetres

// A one-row form whose callbacks are recorded: the cell check answers
// `answer`, the closing check keeps the form open while keepOpen is set.
class FormModelTest : public ::testing::Test {
 protected:
  // The hooks capture this, so they follow later changes to answer, keepOpen and texts without
  // being installed again. A test that needs more, such as the cell's value at check time, assigns
  // its own lambda over one of them.
  FormModelTest() {
    test::Seams().formCellCheck = [this](MaskRecord&, int32_t row, int32_t field, int32_t& code) {
      checks.emplace_back(row, field);
      code = answer;
    };
    // The closing check reports through keep: nonzero leaves the form open, 0 lets it end. The
    // counter lets a test prove that a button skipped the check altogether.
    test::Seams().formControl = [this](MaskRecord&, int32_t& keep) {
      ++controls;
      keep = keepOpen;
    };
    // Code 0 sets the format alone and leaves factor and symbol as the caller passed them, so a
    // field without a unit depends on the caller's starting values.
    test::Seams().formUnitConversion = [](int32_t code, double& factor, std::string& symbol, std::string& format) {
      if (code == kUnitCm) {
        factor = 0.01;
        symbol = "cm";
        format = "%.2f";
      } else if (code == 1500) {
        // For this code the number is an offset and not a multiplier: a stored 300 is shown as 300
        // - 273.15 = 26.85.
        factor = 273.15;
        // The literal is split because a hex escape takes in every hex digit that follows, and C
        // is one: "\xB0C" would be a single escape.
        symbol = "\xB0" "C";
        format = "%.1f";
      } else if (code == 0) {
        format = "%f";
      }
    };
    // The table is captured by reference, so a test can fill texts after this constructor has run
    // and the captions still come from it.
    test::ServeCaptionTexts(texts);
  }

  // Makes a fresh mask, row storage and model. The model goes first, then the rows, and only then
  // is the mask overwritten, because both were built on it. The fields are added before the rows
  // guard is made from the mask. The reference returned dies at the next Build, and anything a
  // test set in the mask is cleared by it.
  FormModel& Build(std::initializer_list<MaskField> fields, int32_t flags = kShowSingleDialog) {
    form.reset();
    rows.reset();
    mask = MaskRecord{};
    mask.maskId = kMaskDocumentName;
    mask.rowCount = 1;
    for (const MaskField& f : fields) AddMaskField(mask, f);
    rows = std::make_unique<MaskRowsGuard>(mask);
    form = std::make_unique<FormModel>(mask, flags);
    form->LoadUnits();
    return *form;
  }
  // Tests count fields from 0 like the model, while MaskCell and the check callbacks count rows
  // and fields from 1. Field 0 is therefore cell (1, 1).
  std::byte* Cell(int32_t field) { return MaskCell(mask, 1, field + 1); }

  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  // mask, rows and form are declared in this order so that they are destroyed in reverse, the
  // model before the rows and the rows before the mask, just as Build drops them.
  MaskRecord mask{};
  std::unique_ptr<MaskRowsGuard> rows;
  std::unique_ptr<FormModel> form;
  // Row and field of each cell check in the order they ran, both counted from 1 as the callback
  // receives them.
  std::vector<std::pair<int32_t, int32_t>> checks;
  std::map<int32_t, std::u16string> texts;
  // The code the cell check gives back: 0 accepts the entry, 1 refuses it, 2 does not accept it
  // and asks for the form to be rebuilt.
  int32_t answer = 0;
  int32_t keepOpen = 0;
  int controls = 0;
};

TEST_F(FormModelTest, ARealIsStoredAsTypedInTheUsersUnitAndChecked) {
  FormModel& f = Build({{.width = 8, .storage = kStorageReal8, .bytes = 8, .unit = kUnitCm, .style = 101}});
  EntryOutcome e = f.ParseFieldText(0, " 2.456");
  EXPECT_TRUE(e.accepted);
  // Exact comparison works because the expected value is the same product, 2.456 times 0.01, that
  // the conversion makes.
  EXPECT_EQ(ReadBytes<double>(Cell(0)), 2.456 * 0.01) << "2.456 cm, not the 2.46 the format would show";
  EXPECT_EQ(f.GetFieldText(0), "2.456");
  EXPECT_EQ(checks, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}}));

  // Refused texts: nothing stored, no check, "Immettere un numero." (none
  // when quiet: a field still being typed).
  struct Case {
    const char* text;
    int32_t position;
  };
  // Positions count from 0 and include leading blanks: "1,5" stops at the comma, index 1, and with
  // two blanks in front at index 3. A text with nothing but blanks gives -1. "infinite" has to be
  // refused although strtod would read its start as infinity. In "1e999x" the fault is the x at
  // index 5, not the size of the number.
  for (const Case c : {Case{"1,5", 1}, Case{"  1,5", 3}, Case{"", -1}, Case{" \t", -1}, Case{"abc", 0},
                       Case{"infinite", 0}, Case{"1e", 1}, Case{"2.5 ", 3}, Case{"1e999x", 5}}) {
    shell.boxes.clear();
    // One answer is queued for the one box expected. The quiet call further down gets none, since
    // it must not open a box.
    shell.AnswerBoxes({kIdOk});
    e = f.ParseFieldText(0, c.text);
    EXPECT_FALSE(e.accepted) << c.text;
    EXPECT_EQ(e.errorPosition, c.position) << c.text;
    EXPECT_EQ(e.check, -1) << c.text;
    ASSERT_EQ(shell.boxes.size(), 1u) << c.text;
    EXPECT_EQ(shell.boxes[0].text, "Immettere un numero.") << c.text;
    shell.boxes.clear();
    EXPECT_FALSE(f.ParseFieldText(0, c.text, true).accepted) << c.text;
    EXPECT_TRUE(shell.boxes.empty()) << c.text;
  }
  // Still the single check of the first entry: none of the refused texts, loud or quiet, reached
  // the callback.
  EXPECT_EQ(checks.size(), 1u);
  EXPECT_EQ(ReadBytes<double>(Cell(0)), 2.456 * 0.01);

  // "+", exponents and a point alone before the digits are numbers.
  e = f.ParseFieldText(0, "+1.5e1");
  EXPECT_TRUE(e.accepted);
  EXPECT_NEAR(ReadBytes<double>(Cell(0)), 0.15, 1e-12);
  EXPECT_TRUE(f.ParseFieldText(0, "-.5").accepted);
  // The format's two decimals are the fewest shown: -0.5 becomes "-0.50", while 2.456 above kept
  // its third decimal.
  EXPECT_EQ(f.GetFieldText(0), "-0.50");
}

TEST_F(FormModelTest, AnOffsetUnitIsSubtractedAndAddedBack) {
  FormModel& f = Build({{.width = 8, .storage = kStorageReal8, .bytes = 8, .unit = 1500}});
  WriteBytes(Cell(0), 300.0);
  EXPECT_EQ(f.GetFieldText(0), "26.85") << "the offset's second decimal shows";
  EXPECT_TRUE(f.ParseFieldText(0, "26.9").accepted);
  // The way back adds the offset: 26.9 + 273.15 = 300.05, compared with a tolerance because the
  // sum is rounded.
  EXPECT_NEAR(ReadBytes<double>(Cell(0)), 300.05, 1e-9);
  EXPECT_DOUBLE_EQ(f.ToInternalValue(0, 1.0), 274.15);
}

TEST_F(FormModelTest, IntegersThatTheFieldCannotHoldAreRefusedWhole) {
  FormModel& f = Build({{.width = 4, .storage = kStorageInt1, .bytes = 1},
                        {.width = 6, .storage = kStorageInt2, .bytes = 2},
                        {.width = 11, .storage = kStorageInt4, .bytes = 4},
                        {.width = 2, .storage = kStorageLogical1, .bytes = 1},
                        {.width = 2, .storage = kStorageLogical4, .bytes = 4},
                        {.width = 4, .storage = 14, .bytes = 4}});
  // Starting at 7 tells a refused entry, which leaves the 7, from one that wrote a zero.
  WriteBytes(Cell(0), int8_t{7});
  WriteBytes(Cell(2), int32_t{7});
  struct Case {
    int32_t field;
    const char* text;
    bool accepted;
    int32_t position;
    int64_t stored;  // what the field holds afterwards
  };
  // The rows run in order on the same cells, so each stored value is also what a later refusal
  // must leave: "-128" is stored and "128" then leaves -128. Position -1 marks a well-formed
  // number outside the field's range, 0 or more the character at fault, such as the x of "0x10" at
  // 1. Logical fields turn a nonzero number into 1, even one too long for 64 bits.
  const Case cases[] = {
      {0, "300", false, -1, 7},   {0, "-128", true, 0, -128}, {0, "128", false, -1, -128},
      {0, "0x10", false, 1, -128}, {1, "32767", true, 0, 32767}, {1, "-32769", false, -1, 32767},
      {2, "12 ", false, 2, 7},    {2, "99999999999", false, -1, 7}, {2, "+2147483647", true, 0, 2147483647},
      {2, "-2147483649", false, -1, 2147483647},
      {3, "5", true, 0, 1},       {3, "0", true, 0, 0},       {4, "99999999999999999999", true, 0, 1},
      {4, "-3", true, 0, 1},      {4, "5", true, 0, 1},       {4, "0", true, 0, 0},
  };
  for (const Case& c : cases) {
    checks.clear();
    shell.boxes.clear();
    if (!c.accepted) shell.AnswerBoxes({kIdOk});
    const EntryOutcome e = f.ParseFieldText(c.field, c.text);
    // Refused, the box says why: no number, or the bounds of the field.
    ASSERT_EQ(shell.boxes.size(), c.accepted ? 0u : 1u) << c.text;
    if (!c.accepted) {
      const char* why = c.position < 0 ? "Assegnare un valore compreso tra " : "Immettere un numero.";
      // rfind with start 0 can only match at the beginning, so this tests that the message starts
      // with the expected words; the bounds that follow are left open.
      EXPECT_EQ(shell.boxes[0].text.rfind(why, 0), 0u) << c.text << ": " << shell.boxes[0].text;
    }
    EXPECT_EQ(e.accepted, c.accepted) << c.text;
    if (!c.accepted) {
      EXPECT_EQ(e.errorPosition, c.position) << c.text;
    }
    EXPECT_EQ(checks.size(), c.accepted ? 1u : 0u) << c.text << ": checked only when stored";
    int64_t held = 0;
    // The cell is read at its own width: a one-byte field read as four bytes would take in bytes
    // that are not its own.
    switch (mask.storage[c.field]) {
      case kStorageInt1:
      case kStorageLogical1: held = ReadBytes<int8_t>(Cell(c.field)); break;
      case kStorageInt2: held = ReadBytes<int16_t>(Cell(c.field)); break;
      default: held = ReadBytes<int32_t>(Cell(c.field)); break;
    }
    EXPECT_EQ(held, c.stored) << c.text;
  }
  // A kind of no number reads the integer, keeps nothing and checks.
  checks.clear();
  EXPECT_TRUE(f.ParseFieldText(5, "42").accepted);
  EXPECT_EQ(ReadBytes<int32_t>(Cell(5)), 0);
  EXPECT_EQ(checks.size(), 1u);
  EXPECT_EQ(f.GetFieldText(5), "") << "other kinds show nothing";
}

TEST_F(FormModelTest, TextsAreCutToTheirFieldAndTheCheckDecidesWhatIsAccepted) {
  FormModel& f = Build({{.width = 10, .storage = kStorageAnsi, .bytes = 8},
                        {.width = 10, .storage = kStorageUtf16, .bytes = 8},
                        {.width = 10, .storage = kStorageReal4, .bytes = 4}});
  // Eight bytes hold seven ANSI characters and the closing zero, so "abcdefghij" is cut after the
  // g.
  EXPECT_TRUE(f.ParseFieldText(0, "abcdefghij").accepted);
  EXPECT_EQ(f.GetFieldText(0), "abcdefg");
  // The literal is split because b to f are hex digits and would run into the escape. The byte E0
  // is stored as the single unit U+00E0.
  EXPECT_TRUE(f.ParseFieldText(1, "\xE0" "bcdef").accepted);
  EXPECT_EQ(f.GetFieldText(1), "\xE0" "bc") << "3 units and the zero";
  EXPECT_EQ(ReadBytes<char16_t>(Cell(1)), u'\u00E0');
  // Byte 6 is the fourth 16-bit unit of the 8-byte field, the place left for the closing zero.
  EXPECT_EQ(ReadBytes<char16_t>(Cell(1) + 6), u'\0');
  EXPECT_TRUE(f.ParseFieldText(0, "").accepted) << "an empty text is a text";
  EXPECT_EQ(f.GetFieldText(0), "");

  // A 4-byte real: "%f" of the plain unit, shown with the seventh digit
  // typed; a number beyond a float's range is stored as the largest float of
  // its sign, for the check to refuse.
  EXPECT_TRUE(f.ParseFieldText(2, "0.1234567").accepted);
  EXPECT_EQ(f.GetFieldText(2), "0.1234567");
  EXPECT_EQ(ReadBytes<float>(Cell(2)), 0.1234567f);
  const size_t checked = checks.size();
  EXPECT_TRUE(f.ParseFieldText(2, "-1e39").accepted) << "this form's check takes anything";
  EXPECT_EQ(ReadBytes<float>(Cell(2)), -FLT_MAX);
  EXPECT_EQ(checks.size(), checked + 1);

  answer = 1;
  EntryOutcome e = f.ParseFieldText(0, "x");
  EXPECT_FALSE(e.accepted);
  EXPECT_EQ(e.check, 1);
  EXPECT_EQ(f.GetFieldText(0), "") << "a refused value is taken out again";
  answer = 2;
  e = f.ParseFieldText(0, "y");
  // Code 2 is no acceptance, but unlike code 1 it makes the outcome ask for a rebuild.
  EXPECT_FALSE(e.accepted) << "accepted only on 0";
  EXPECT_TRUE(e.Rebuild());
}

TEST_F(FormModelTest, ARadioClickClearsItsGroupAndChecksTheClickedField) {
  // A group runs from a kStyleRadioFirst field through the kStyleRadioNext fields after it. Here
  // fields 0 to 2 form one group and field 3 starts another, so clicking field 1 clears 0 and 2
  // and leaves 3 on.
  FormModel& f = Build({{.width = 5, .storage = kStorageInt4, .bytes = 4, .style = kStyleRadioFirst},
                        {.width = 5, .storage = kStorageInt4, .bytes = 4, .style = kStyleRadioNext},
                        {.width = 5, .storage = kStorageInt4, .bytes = 4, .style = kStyleRadioNext},
                        {.width = 5, .storage = kStorageInt4, .bytes = 4, .style = kStyleRadioFirst},
                        {.width = 5, .storage = kStorageInt4, .bytes = 4, .style = kStyleThreeState},
                        {.width = 5, .storage = kStorageInt4, .bytes = 4, .style = kStyleCheckBox}});
  WriteBytes(Cell(0), int32_t{1});
  WriteBytes(Cell(3), int32_t{1});
  // The value 5 is neither on nor off, so any write by the later click on this three-state field
  // would show.
  WriteBytes(Cell(4), int32_t{5});
  EXPECT_TRUE(f.ClickButton(1, true).accepted);
  EXPECT_EQ(f.Value32(0), 0);
  EXPECT_EQ(f.Value32(1), 1);
  EXPECT_EQ(f.Value32(2), 0);
  EXPECT_EQ(f.Value32(3), 1) << "the next group is left alone";
  EXPECT_EQ(checks, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}}));

  // The indicator stores nothing; the check runs all the same.
  checks.clear();
  f.ClickButton(4, false);
  EXPECT_EQ(f.Value32(4), 5);
  EXPECT_EQ(checks, (std::vector<std::pair<int32_t, int32_t>>{{1, 5}}));
  f.ClickButton(5, true);
  EXPECT_EQ(f.Value32(5), 1);
  f.ClickButton(5, false);
  EXPECT_EQ(f.Value32(5), 0);
  EXPECT_EQ(f.StartField(), 1) << "the radio that is on comes before the check box";
}

TEST_F(FormModelTest, TheStartFieldIsTheFirstThatCanBeWorked) {
  // Fields 0 and 1 are passed over for their styles, the radio button because it is not on, and
  // field 3 because it has no entry. That leaves field 4.
  FormModel& f = Build({{.width = 5, .storage = kStorageInt4, .bytes = 4, .style = 200},
                        {.width = 5, .storage = kStorageInt4, .bytes = 4, .style = 300},
                        {.width = 5, .storage = kStorageInt4, .bytes = 4, .style = kStyleRadioFirst},
                        {.width = 0, .storage = 0, .bytes = 0},
                        {.width = 5, .storage = kStorageInt4, .bytes = 4, .style = 100}});
  EXPECT_EQ(f.StartField(), 4);
  Build({{.width = 5, .storage = kStorageInt4, .bytes = 4, .style = 200},
         {.width = 5, .storage = kStorageInt4, .bytes = 4, .style = kStyleCheckBox}});
  EXPECT_EQ(form->StartField(), 1);
  Build({{.width = 5, .storage = kStorageInt4, .bytes = 4, .style = 250}});
  EXPECT_EQ(form->StartField(), -1);
  // The count is changed after the model was built, so the result also shows that FieldCount reads
  // the mask at the time of the call.
  mask.fieldCount = 35;  // a count beyond the record's slots reads 20 fields
  EXPECT_EQ(form->FieldCount(), 20);
}

TEST_F(FormModelTest, TheFlagsChooseTheButtonsAndWhatEachEndsWith) {
  auto ids = [](int32_t flags) {
    std::vector<std::pair<int32_t, bool>> out;
    for (const FormButton& b : FormButtons(flags)) out.emplace_back(b.id, b.enabled);
    return out;
  };
  EXPECT_EQ(ids(3), (std::vector<std::pair<int32_t, bool>>{{1004, true}, {1005, true}}));
  // Button 1008 is listed but disabled under flags 14. Flags 22, used at the end of this test,
  // enable it.
  EXPECT_EQ(ids(14), (std::vector<std::pair<int32_t, bool>>{{1006, true}, {1007, true}, {1008, false}, {1009, true}}));
  EXPECT_EQ(ids(0x23), (std::vector<std::pair<int32_t, bool>>{{1010, true}, {1011, true}, {1012, true}}));
  EXPECT_EQ(ids(0x43), ids(0x23));
  EXPECT_EQ(FormButtonCaption(1012, 0x23), "Stampante...");
  EXPECT_EQ(FormButtonCaption(1012, 0x43), "AGGIORNA");
  EXPECT_EQ(FormButtonCaption(1006, 14), "< &Indietro");

  Build({{.width = 5, .storage = kStorageInt4, .bytes = 4}}, 0x23);
  // Button 1012 depends on the flags: under 0x23 it asks for the printer setup and leaves the form
  // open without the closing check, under 0x43 it runs the check and ends with kDlgFormUpdate.
  FormPress p = form->Press(1012);
  EXPECT_TRUE(p.printSetup);
  EXPECT_EQ(p.endCode, 0) << "stays open";
  EXPECT_EQ(controls, 0);
  EXPECT_EQ(form->Press(1010).endCode, kDlgOk);
  EXPECT_EQ(controls, 1);

  // controls is not reset by Build, so the counts expected in this test run on across its forms.
  Build({{.width = 5, .storage = kStorageInt4, .bytes = 4}}, 0x43);
  EXPECT_EQ(form->Press(1012).endCode, kDlgFormUpdate);
  EXPECT_EQ(controls, 2);
  keepOpen = 1;
  const FormPress kept = form->Press(1012);
  EXPECT_EQ(kept.endCode, 0) << "the closing check keeps it open";
  EXPECT_EQ(kept.focusField, -1) << "a check that names no field";
  EXPECT_EQ(controls, 3);
  EXPECT_EQ(form->Press(1011).endCode, kDlgCancel);
  EXPECT_EQ(controls, 3) << "cancel ends without the check";

  keepOpen = 0;
  Build({{.width = 5, .storage = kStorageInt4, .bytes = 4}}, 14);
  // A button that the flags do not offer, or offer disabled, gives end code 0, the same as a form
  // that stays open.
  EXPECT_EQ(form->Press(1004).endCode, 0) << "no OK on a wizard page";
  EXPECT_EQ(form->Press(1008).endCode, 0) << "finish is disabled";
  EXPECT_EQ(form->Press(1006).endCode, kDlgBack);
  EXPECT_EQ(form->Press(1007).endCode, kDlgNext);
  EXPECT_EQ(form->Press(1009).endCode, kDlgCancel);
  Build({{.width = 5, .storage = kStorageInt4, .bytes = 4}}, 22);
  EXPECT_EQ(form->Press(1008).endCode, kDlgFinish);
  EXPECT_EQ(form->Press(1012).endCode, 0);
}

TEST_F(FormModelTest, TheButtonsAreCentredAlongTheHelpLineOrTheDialog) {
  // Width 400, help line at 6: 400 - 12 + 1 = 389 wide at 100 %.
  FormFooter f = PlaceFooter(14, 400, 120, 5, 6, 26, 100, 75, 21);
  EXPECT_EQ(f.helpX, 6);
  EXPECT_EQ(f.helpY, 125);
  EXPECT_EQ(f.helpWidth, 389);
  EXPECT_EQ(f.helpHeight, 30) << "26 + s(4)";
  ASSERT_EQ(f.buttons.size(), 4u);
  // Four buttons share the help line in quarters, each centred in its own, so the centres fall on
  // odd eighths: 6 + 48.6 = 54.6, then 151.9, 249.1 and 346.4. The tolerance of 1 covers rounding
  // to whole pixels.
  const double eighth = 389.0 / 8;
  for (size_t i = 0; i < 4; ++i) {
    const double centre = f.buttons[i].x + f.buttons[i].width / 2.0;
    EXPECT_NEAR(centre, 6 + (2 * i + 1) * eighth, 1.0) << f.buttons[i].id;
    EXPECT_EQ(f.buttons[i].y, 160);
  }
  EXPECT_FALSE(f.buttons[2].enabled);
  EXPECT_EQ(f.clientHeight, 160 + 21 + 5 + 10 + 4);

  f = PlaceFooter(3, 400, 120, 5, 6, 0, 150, 75, 21);
  // Without help text the height is still one scaled pixel: 1.5 rounds up to 2, and the 4 becomes
  // 6.
  EXPECT_EQ(f.helpHeight, 2 + 6) << "at least s(1), plus s(4), at 150 %";
  // Two buttons are centred on the thirds of the whole dialog width, not of the help line; 37.5 is
  // half a button. The three buttons of 0x23 below go by the help line again, the middle one at 6
  // + 194.5 = 200.5.
  EXPECT_NEAR(f.buttons[0].x + 37.5, 400 / 3, 1.0);
  EXPECT_NEAR(f.buttons[1].x + 37.5, 800 / 3, 1.0);
  f = PlaceFooter(0x23, 400, 120, 5, 6, 0, 100, 75, 21);
  EXPECT_NEAR(f.buttons[1].x + 37.5, 6 + 389 / 2.0, 1.0);
  // 12.5 rounds up.
  EXPECT_EQ(ScaledPixels(10, 125), 13);
}

TEST_F(FormModelTest, LabelsSplitAroundTheirMarkWithTheUnitSymbolInPlace) {
  struct Case {
    const char* label;
    const char* left;
    const char* right;
  };
  // The escapes need no split here because U, V and u are no hex digits. The symbol replaces its
  // mark in either letter case and on either side of the value mark. Without a value mark the text
  // goes to the right, from after a stray closing bracket if there is one. A value mark left open
  // gives the text before it on the left and the whole label on the right.
  for (const Case c : {Case{"ex =[\xA7V] [\xA7UdM]", "ex =", " cm"}, Case{"Titolo", "", "Titolo"},
                       Case{"Passo] staffe", "", " staffe"}, Case{"Aperta [\xA7V", "Aperta ", "Aperta [\xA7V"},
                       Case{"[\xA7udm] ] [\xA7V]", "cm ] ", ""}}) {
    const LabelParts p = SplitFieldLabel(c.label, "cm");
    EXPECT_EQ(p.left, c.left) << c.label;
    EXPECT_EQ(p.right, c.right) << c.label;
  }
}

TEST_F(FormModelTest, TheLabelsAndFieldsAreMeasuredAndLaidOutInRows) {
  texts = {{1, u"Lunghezza [\u00A7V] [\u00A7UdM]"}, {2, u"Armature simmetriche"}, {3, u"Titolo [\u00A7V]"},
           {4, u"Nota"}, {5, u"Prima riga"}, {6, u"Tipo A"}, {7, u"Tipo B"}};
  FormModel& f = Build({{.label = 1, .width = 8, .storage = kStorageReal8, .bytes = 8, .unit = kUnitCm, .style = 101},
                        {.label = 2, .width = 1, .storage = kStorageInt4, .bytes = 4, .style = kStyleCheckBox},
                        {.label = 3, .width = 12, .storage = kStorageAnsi, .bytes = 13, .style = 300},
                        {.label = 4, .width = 0, .storage = 0, .bytes = 0},
                        {.label = 6, .width = 1, .storage = kStorageInt4, .bytes = 4, .style = kStyleRadioFirst},
                        {.label = 7, .width = 1, .storage = kStorageInt4, .bytes = 4, .style = kStyleRadioNext}});
  // The header is set after Build, which clears the mask, and before measuring, which reads it.
  mask.headerCount = 1;
  mask.headerIds[0] = 5;
  // "0" is 7 x 13: the labels "Lunghezza " (12 x 7 = 84) and "Titolo " (9 x 7);
  // the rests 8 + " cm" (13 x 7 = 91) and 12 (14 x 7 = 98); the check box
  // (20 + 3) x 7 = 161: width max(84 + 98, 161) + 24.
  const FormMeasure m = MeasureFields(f, 7, 13);
  EXPECT_EQ(m.labelWidth, 84);
  EXPECT_EQ(m.width, 206);
  EXPECT_EQ(m.headerHeight, 17);

  // The metrics are given as plain numbers instead of being measured from a font, so each position
  // below can be checked by adding them up.
  FormMetrics k;
  k.averageCharWidth = 6;
  k.w0 = 7;
  k.h0 = 13;
  k.editHeight = 21;
  k.labelOffset = 3;
  k.labelHeight = 13;
  k.checkHeight = 15;
  k.checkLeft = 18;
  k.rowGap = 5;
  k.radioGap = 4;
  k.headerLeft = 6;
  k.headerTop = 7;
  k.minimumWidth = 350;
  const FormLayout l = LayoutControls(f, k);
  // The measured width of 206 is below the minimum, so the minimum is taken and the texts that
  // reach the right margin grow with it.
  EXPECT_EQ(l.width, 350) << "at least four wizard buttons wide";
  EXPECT_TRUE(l.header);
  EXPECT_EQ(l.headerText, "Prima riga\r\n");
  EXPECT_EQ(l.headerWidth, 350 - 18);
  // Ids are a base plus the field's index: 2000 edits, 2020 check boxes, 2040 radio buttons, 2060
  // left texts, 2080 right texts. The bases are 20 apart, matching the mask's 20 field slots. A
  // null result means the control was not placed.
  auto find = [&](int32_t id) -> const PlacedControl* {
    for (const PlacedControl& c : l.controls) {
      if (c.id == id) return &c;
    }
    return nullptr;
  };
  // Row 1 under the header (7 + 17 = 24): label, edit, unit text.
  const PlacedControl* label = find(2060);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "Lunghezza ");
  EXPECT_TRUE(label->rightAligned);
  EXPECT_EQ(label->x, 12);
  EXPECT_EQ(label->y, 24 + 5 + 3);
  EXPECT_EQ(label->width, 84);
  const PlacedControl* edit = find(2000);
  ASSERT_NE(edit, nullptr);
  // The edit starts where the label ends, 12 + 84 = 96, and is 8 characters of 6 pixels wide. The
  // unit text follows one pixel on, at 96 + 48 + 1 = 145, and runs to the right margin.
  EXPECT_EQ(edit->x, 96);
  EXPECT_EQ(edit->y, 29);
  EXPECT_EQ(edit->width, 48);
  // A numeric edit gets no length limit; only text kinds are limited by their bytes.
  EXPECT_EQ(edit->limit, -1);
  const PlacedControl* unit = find(2080);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->text, " cm");
  EXPECT_EQ(unit->x, 145);
  EXPECT_EQ(unit->width, 350 - 12 - 145);
  // Row 2: the check box at 29 + 21 + 5.
  const PlacedControl* check = find(2021);
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->y, 55);
  EXPECT_EQ(check->x, 18);
  EXPECT_EQ(check->width, 350 - 36);
  EXPECT_EQ(check->text, "Armature simmetriche");
  // Row 3: a disabled text edit of 12 characters (limit 12), no unit text.
  const PlacedControl* text = find(2002);
  ASSERT_NE(text, nullptr);
  // 55 + 15 + 5: the check box row above takes the check box height, not that of an edit.
  EXPECT_EQ(text->y, 75);
  EXPECT_TRUE(text->disabled);
  EXPECT_EQ(text->limit, 12);
  EXPECT_EQ(find(2082), nullptr);
  // Row 4: a label without an entry, left-aligned across; no edit.
  const PlacedControl* note = find(2063);
  ASSERT_NE(note, nullptr);
  EXPECT_FALSE(note->rightAligned);
  EXPECT_EQ(note->width, 350 - 24);
  EXPECT_EQ(note->text, "");
  // The caption has no value mark, so the whole of it is the right text and the left one stays
  // empty.
  EXPECT_EQ(find(2083)->text, "Nota");
  EXPECT_EQ(find(2003), nullptr);
  // The radio group: the row gap above the first, the radio gap above the next.
  EXPECT_EQ(find(2044)->y, 101 + 21 + 5);
  EXPECT_EQ(find(2045)->y, 127 + 15 + 4);
  EXPECT_EQ(find(2045)->kind, PlacedKind::kRadioNext);
  // The layout's y ends at the bottom edge of the last control, with no gap added.
  EXPECT_EQ(l.y, 146 + 15);
}

TEST_F(FormModelTest, EditLimitsFollowTheTextKinds) {
  FormModel& f = Build({{.width = 8, .storage = kStorageAnsi, .bytes = 8}, {.width = 8, .storage = kStorageUtf16, .bytes = 8}});
  FormMetrics k;
  k.averageCharWidth = 6;
  const FormLayout l = LayoutControls(f, k);
  std::map<int32_t, int32_t> limits;
  for (const PlacedControl& c : l.controls) {
    if (c.kind == PlacedKind::kEdit) limits[c.id] = c.limit;
  }
  // One character is kept for the closing zero: 8 bytes give 7 ANSI characters, or 4 - 1 = 3 units
  // of UTF-16.
  EXPECT_EQ(limits, (std::map<int32_t, int32_t>{{2000, 7}, {2001, 3}}));
}

// A form kept open by its closing check goes back to the field the check
// found at fault (first row only: a form has no other).
TEST_F(FormModelTest, AFormKeptOpenGoesBackToTheFieldAtFault) {
  Build({{.width = 5, .storage = kStorageReal8, .bytes = 8, .unit = kUnitCm},
         {.width = 5, .storage = kStorageReal8, .bytes = 8, .unit = kUnitCm}});
  keepOpen = 1;
  struct Case {
    ControlFaultCell fault;
    int32_t focus;
  };
  // The fault counts from 1 and the focus from 0, so {1, 2} focuses field 1. No fault, a second
  // row and a third field on a form of two all give -1.
  const Case cases[] = {{{1, 2}, 1}, {{1, 1}, 0}, {{0, 0}, -1}, {{2, 1}, -1}, {{1, 3}, -1}};
  for (const Case& c : cases) {
    test::Seams().formControl = [&](MaskRecord&, int32_t& keep) {
      keep = keepOpen;
      // The check names the faulty cell through ControlFault(), state outside the model, which is
      // why each case sets it anew.
      ControlFault() = c.fault;
    };
    const FormPress p = form->Press(kFormOk);
    EXPECT_EQ(p.endCode, 0);
    EXPECT_EQ(p.focusField, c.focus) << c.fault.row << "," << c.fault.field;
  }
}

// A text typed into an edit and not yet taken (the edit still has the
// focus, or lost it without its commit) is taken before a button acts: the
// check of a check box, of a radio button and of the class-list box (a
// check box whose check shows a list and fills the row from it), and the
// closing check of a closing button, each see the value typed. A text
// refused stops the button with its message: the button stores nothing and
// runs no check, and the text stays to be put right.
TEST_F(FormModelTest, ATypedTextIsTakenBeforeAButtonActsOnTheRow) {
  // Returns a pointer because a lambda's deduced return type drops the reference and would ask for
  // a copy of the model.
  const auto build = [this] {
    return &Build({{.width = 8, .storage = kStorageReal8, .bytes = 8, .unit = kUnitCm, .style = 102},
                   {.width = 5, .storage = kStorageInt4, .bytes = 4, .style = kStyleCheckBox},
                   {.width = 5, .storage = kStorageInt4, .bytes = 4, .style = kStyleRadioFirst},
                   {.width = 5, .storage = kStorageInt4, .bytes = 4, .style = kStyleRadioNext},
                   {.width = 5, .storage = kStorageInt4, .bytes = 4, .style = kStyleCheckBox}});
  };
  std::vector<double> seen;  // the first field's value at each check, in cm
  // Takes the place of the fixture's check to note the first field's value at the moment of each
  // check, which shows whether the typed text was stored before the button's check ran.
  test::Seams().formCellCheck = [&](MaskRecord& m, int32_t row, int32_t field, int32_t& code) {
    checks.emplace_back(row, field);
    seen.push_back(ReadBytes<double>(MaskCell(m, 1, 1)) / 0.01);
    code = answer;
  };
  struct Case {
    const char* what;
    int32_t field;  // the button's field; -1 the closing button OK
    int32_t answer;
  };
  const Case cases[] = {{"check box", 1, 0}, {"radio", 3, 0}, {"class list", 4, 2}, {"OK", -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FormModel& f = *build();
    checks.clear();
    seen.clear();
    answer = c.answer;
    int32_t closingSaw = -1;
    test::Seams().formControl = [&](MaskRecord& m, int32_t& keep) {
      closingSaw = static_cast<int32_t>(std::lround(ReadBytes<double>(MaskCell(m, 1, 1)) / 0.01));
      keep = 0;
    };
    // The text is only noted here; it reaches the cell when the button is clicked or pressed.
    f.NoteTyped(0, "40");
    if (c.field >= 0) {
      const EntryOutcome out = f.ClickButton(c.field, true);
      // In the class list case the typed text's own check also answers 2, and that does not stop
      // the click: only a refused text sets refusedField.
      EXPECT_EQ(out.refusedField, -1);
      EXPECT_EQ(out.check, c.answer);
      EXPECT_EQ(f.Value32(c.field), 1);
      // The typed text's check, then the button's, which sees 40 cm.
      EXPECT_EQ(checks, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {1, c.field + 1}}));
      ASSERT_FALSE(seen.empty());
      EXPECT_NEAR(seen.back(), 40.0, 1e-12);
    } else {
      EXPECT_EQ(f.Press(kFormOk).endCode, kDlgOk);
      EXPECT_EQ(closingSaw, 40);
    }
    EXPECT_FALSE(f.HasTyped(0)) << "taken";
    checks.clear();
    if (c.field >= 0) {
      f.ClickButton(c.field, false);
      EXPECT_EQ(checks.size(), 1u) << "nothing pending is taken twice";
    }

    // A text that is no number stops the button.
    FormModel& g = *build();
    checks.clear();
    closingSaw = -1;
    answer = 0;
    // 0.25 is a value that neither the text nor the click would write, so finding it afterwards
    // proves the cell untouched.
    WriteBytes(Cell(0), 0.25);
    g.NoteTyped(0, "4x");
    shell.boxes.clear();
    shell.AnswerBoxes({kIdOk});
    if (c.field >= 0) {
      const EntryOutcome out = g.ClickButton(c.field, true);
      EXPECT_EQ(out.refusedField, 0);
      EXPECT_EQ(out.check, -1);
      EXPECT_EQ(g.Value32(c.field), 0) << "the click stored nothing";
    } else {
      const FormPress p = g.Press(kFormOk);
      EXPECT_EQ(p.endCode, 0);
      // The focus goes back to the edit with the bad text, although the form was stopped by that
      // text and not by a closing check.
      EXPECT_EQ(p.focusField, 0);
      EXPECT_EQ(closingSaw, -1) << "no closing check";
    }
    EXPECT_TRUE(checks.empty());
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].text, "Immettere un numero.");
    EXPECT_EQ(ReadBytes<double>(Cell(0)), 0.25);
    EXPECT_TRUE(g.HasTyped(0)) << "still to be put right";
  }
}

// The check of a typed text that a button takes first may ask for the form
// to be rebuilt (its fields changed): the click's outcome, or the closing
// button's when the form stays open, passes that on, whatever the button's
// own check answers.
TEST_F(FormModelTest, ARebuildAskedByTheCheckOfATypedTextTakenFirstIsPassedOn) {
  const auto build = [this] {
    return &Build({{.width = 8, .storage = kStorageReal8, .bytes = 8, .unit = kUnitCm, .style = 102},
                   {.width = 5, .storage = kStorageInt4, .bytes = 4, .style = kStyleCheckBox}});
  };
  // The edit's check asks for the rebuild, the box's does not.
  test::Seams().formCellCheck = [&](MaskRecord&, int32_t, int32_t field, int32_t& code) { code = field == 1 ? 2 : 0; };
  FormModel& f = *build();
  f.NoteTyped(0, "40");
  const EntryOutcome click = f.ClickButton(1, true);
  // check carries only the button's own answer; the request from the typed text's check travels
  // separately and shows in Rebuild().
  EXPECT_EQ(click.check, 0) << "the box's own check";
  EXPECT_TRUE(click.Rebuild());
  EXPECT_EQ(f.Value32(1), 1) << "the click went on";

  FormModel& g = *build();
  g.NoteTyped(0, "40");
  // The closing check keeps the form open, since a rebuild only matters for a form that stays.
  test::Seams().formControl = [](MaskRecord&, int32_t& keep) { keep = 1; };
  const FormPress press = g.Press(kFormOk);
  EXPECT_EQ(press.endCode, 0);
  EXPECT_TRUE(press.rebuild);

  // Nothing typed: nothing to rebuild.
  FormModel& h = *build();
  EXPECT_FALSE(h.ClickButton(1, true).Rebuild());
  // The closing check set above still holds this form open, so the missing rebuild comes from
  // there being no typed text and not from the form having ended.
  EXPECT_FALSE(h.Press(kFormOk).rebuild);
}

}  // namespace
}  // namespace ek
