// Reals typed into the input form and into the grid of the tabular mask
// dialog: stored as typed, shown by a text that reads back as the stored
// value, unchanged by what the user did not change; a text that is no number
// refused with a message, and a value that the cell check refuses taken out
// again, so that the cell keeps its value until an accepted one is typed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "input/mask_callbacks.h"
#include "resources/string_ids.h"
#include "shell/core/form_model.h"
#include "store/typed_values.h"
#include "store/units.h"
#include "tests/shell/mask_dialog_fixture.h"

namespace ek::test {
namespace {

// Composite unit codes of pure numbers (factor 1): "%.3f", "%.2f", "%.2e".
constexpr int32_t kThreeDecimals = -1300;
constexpr int32_t kTwoDecimals = -1200;
constexpr int32_t kExponent = -2200;

enum class Where { kForm, kGrid };
const char* Name(Where w) { return w == Where::kForm ? "form" : "grid"; }

// One real field of the fixture's record, in the form or in the grid (row 1).
class TypedValuesTest : public MaskDialogTest {
 protected:
  // A record of one row and one 64-bit real field of the unit code, of a
  // form or of a grid.
  void NewRecord(Where where, int32_t unit, int32_t style = 0, int32_t storage = kStorageReal8) {
    form.reset();
    grid.reset();
    core.reset();
    rows.reset();
    mask = MaskRecord{};
    mask.maskId = kMaskDomainActionsMta;
    mask.options = where == Where::kGrid ? kMaskGrid : 0;
    Field(storage, storage == kStorageReal4 ? 4 : 8, unit, style);
    mask.rowCount = 1;
    rows.emplace(mask);
  }
  void OpenIn(Where where) {
    where_ = where;
    if (where == Where::kForm) {
      form = std::make_unique<FormModel>(mask, kShowSingleDialog);
      form->LoadUnits();
    } else {
      host.ended = 0;
      grid.reset();
      core = std::make_unique<MaskDialogCore>(mask, kShowSingleDialog, host, callbacks);
      grid = std::make_unique<GridCore>(*core, view);
      core->AttachGrid(grid.get());
      grid->Created(16, 8);
      grid->SetGridRect({8, 8, 408, 208});
      grid->OnSize();
    }
  }
  // The text typed and taken: true when accepted.
  bool Enter(const std::string& text) {
    if (where_ == Where::kForm) return form->ParseFieldText(0, text).accepted;
    return Type(0, 0, text).answer == 1;
  }
  std::string ShownText() { return where_ == Where::kForm ? form->GetFieldText(0) : Shown(0, 0); }
  // The cell's value as stored, a 32-bit real widened.
  double Stored() {
    const std::byte* cell = MaskCell(mask, 1, 1);
    return mask.storage[0] == kStorageReal4 ? static_cast<double>(ReadBytes<float>(cell)) : ReadBytes<double>(cell);
  }
  // The text typed as a user types it: in the form taken when the field is
  // left; in the grid the first key opens the editor on the cell, the others
  // go into it, Enter takes it. True when accepted.
  bool TypeKeys(const std::string& text) {
    if (where_ == Where::kForm) return Enter(text);
    if (!grid->Editing()) {
      grid->MoveCursor(0, 0);
      EXPECT_TRUE(grid->OnChar(static_cast<unsigned char>(text.at(0))));
      for (size_t i = 1; i < text.size(); ++i) view.TypeIntoEditor(static_cast<unsigned char>(text[i]));
    } else {
      for (const char c : text) view.TypeIntoEditor(static_cast<unsigned char>(c));
    }
    grid->OnGridEdit(GE_ENTER, 0);
    return !grid->Editing();
  }
  // The user goes over the field without changing it: in the form its text
  // taken again, in the grid the editor opened on the cell and Enter.
  void GoOver() {
    if (where_ == Where::kForm) {
      EXPECT_TRUE(form->ParseFieldText(0, form->GetFieldText(0)).accepted);
      return;
    }
    grid->MoveCursor(0, 0);
    grid->OnDoubleClick();
    ASSERT_TRUE(grid->Editing());
    grid->OnGridEdit(GE_ENTER, 0);
    EXPECT_FALSE(grid->Editing());
  }
  // OK: true when the dialog closed.
  bool Ok() {
    if (where_ == Where::kForm) return form->Press(kFormOk).endCode == kDlgOk;
    core->CloseMask(kDlgOk);
    return host.ended == kDlgOk;
  }

  Where where_ = Where::kForm;
  std::unique_ptr<FormModel> form;
};

TEST_F(TypedValuesTest, ARealIsStoredAsTypedShownWholeAndKeptByWhatDoesNotChangeIt) {
  struct Case {
    int32_t unit;
    const char* typed;
    double stored;
    const char* shown;
  };
  const Case cases[] = {
      {kThreeDecimals, "0.0071", 0.0071, "0.0071"},
      {kTwoDecimals, "1.23456", 1.23456, "1.23456"},
      {kExponent, "1.23456e-5", 1.23456e-5, "1.23456e-05"},
      {kThreeDecimals, "0.25", 0.25, "0.250"},  // what the format shows whole is shown as before
  };
  for (const Where where : {Where::kForm, Where::kGrid}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << Name(where) << " " << c.typed);
      NewRecord(where, c.unit);
      OpenIn(where);
      ASSERT_TRUE(Enter(c.typed));
      EXPECT_EQ(Real(0, 0), c.stored);
      EXPECT_EQ(ShownText(), c.shown);
      GoOver();
      EXPECT_TRUE(Ok());
      EXPECT_EQ(Real(0, 0), c.stored);
      // Opened again and closed without an edit.
      OpenIn(where);
      EXPECT_EQ(ShownText(), c.shown);
      GoOver();
      EXPECT_TRUE(Ok());
      EXPECT_EQ(Real(0, 0), c.stored);
    }
  }
}

// A stored value that no shown text gives back (a computed one, or one
// typed in another unit) stays to its last bit while the user only goes
// over it; a text typed over it is stored as typed.
TEST_F(TypedValuesTest, AValueTheTextCannotGiveBackStaysUntilSomethingElseIsTyped) {
  const double stored[] = {0.1 + 0.2, 1.0 / 3.0, 0.0071 / 1.1};
  for (const Where where : {Where::kForm, Where::kGrid}) {
    for (const double v : stored) {
      SCOPED_TRACE(testing::Message() << Name(where) << " " << v);
      NewRecord(where, kThreeDecimals);
      SetReal(0, 0, v);
      OpenIn(where);
      const std::string shown = ShownText();
      GoOver();
      EXPECT_TRUE(Ok());
      EXPECT_EQ(Real(0, 0), v) << shown;
      OpenIn(where);
      ASSERT_TRUE(Enter(" " + shown));
      EXPECT_EQ(Real(0, 0), std::stod(shown)) << "the same number with a blank before it is a text typed";
    }
  }
}

// A value the user cannot type into (a computed one) keeps to its format.
TEST_F(TypedValuesTest, AFieldThatOnlyShowsKeepsToItsFormat) {
  for (const Where where : {Where::kForm, Where::kGrid}) {
    SCOPED_TRACE(Name(where));
    NewRecord(where, kThreeDecimals, kStyleReadOnlyZero);
    SetReal(0, 0, 0.0071);
    OpenIn(where);
    EXPECT_EQ(ShownText(), "0.007");
  }
}

// "nan" names no number: "Immettere un numero."; an infinity and a number
// beyond a double are too large for every field: the range message that
// 1e308 gets. Each keeps the user in the field, and the field keeps the
// value it had.
TEST_F(TypedValuesTest, ATextThatIsNoFiniteNumberIsRefusedWithAMessage) {
  InitUnitRecords();  // lengths in m
  shell.lenientBoxes = true;
  for (const Where where : {Where::kForm, Where::kGrid}) {
    SCOPED_TRACE(Name(where));
    NewRecord(where, 1100);
    OpenIn(where);
    shell.boxes.clear();
    EXPECT_FALSE(Enter("1e308"));
    ASSERT_EQ(shell.boxes.size(), 1u);
    const std::string range = shell.boxes[0].text;
    EXPECT_EQ(range.rfind("Assegnare un valore compreso tra ", 0), 0u) << range;
    for (const char* text : {"inf", "-Infinity", "1e999", "-1E999", "+INF"}) {
      SCOPED_TRACE(text);
      ASSERT_TRUE(Enter("0.5"));
      shell.boxes.clear();
      EXPECT_FALSE(Enter(text));
      ASSERT_EQ(shell.boxes.size(), 1u);
      EXPECT_EQ(shell.boxes[0].text, range);
      EXPECT_EQ(Real(0, 0), 0.5) << "refused, the old value stays";
      EXPECT_EQ(ShownText(), "0.50");
    }
    for (const char* text : {"nan", "-NaN"}) {
      SCOPED_TRACE(text);
      ASSERT_TRUE(Enter("0.5"));
      shell.boxes.clear();
      EXPECT_FALSE(Enter(text));
      ASSERT_EQ(shell.boxes.size(), 1u);
      EXPECT_EQ(shell.boxes[0].text, "Immettere un numero.");
      EXPECT_EQ(Real(0, 0), 0.5) << "nothing stored";
    }
    shell.boxes.clear();
    EXPECT_TRUE(Ok()) << "nothing refused stays behind";
    EXPECT_TRUE(shell.boxes.empty());
  }
}

// A typo is no number: in the form and in the grid alike it gets "Immettere
// un numero.", the field keeps its value, and the keys typed next make a
// number of their own, never one of the refused text's remains (the grid
// selects the whole refused text, which they replace).
TEST_F(TypedValuesTest, ATypoGivesTheMessageStoresNothingAndTheNextTextIsStoredAsTyped) {
  for (const Where where : {Where::kForm, Where::kGrid}) {
    for (const char* typo : {"--2500", "1..5", "0,25", "0x1p3", "12a", "-", ""}) {
      SCOPED_TRACE(testing::Message() << Name(where) << " \"" << typo << "\"");
      NewRecord(where, kTwoDecimals);
      SetReal(0, 0, 12.5);
      OpenIn(where);
      shell.boxes.clear();
      shell.AnswerBoxes({kIdOk});
      if (*typo == '\0') {
        EXPECT_FALSE(Enter(typo));  // an editor emptied: no key to open it with
      } else {
        EXPECT_FALSE(TypeKeys(typo));
      }
      ASSERT_EQ(shell.boxes.size(), 1u);
      EXPECT_EQ(shell.boxes[0].text, "Immettere un numero.");
      EXPECT_EQ(Real(0, 0), 12.5) << "nothing stored";
      if (where == Where::kGrid && *typo != '\0') {
        EXPECT_TRUE(grid->Editing()) << "the editor stays on the refused text";
        EXPECT_EQ(view.selectionLength, -1) << "the whole text selected";
      }
      shell.boxes.clear();
      ASSERT_TRUE(TypeKeys("40"));
      EXPECT_TRUE(shell.boxes.empty());
      EXPECT_EQ(Real(0, 0), 40.0) << "the text typed after the refusal, as typed";
      EXPECT_EQ(ShownText(), "40.00");
    }
  }
}

// The keys in a grid row of two reals: "--2500", Enter, "40",
// Enter, "60", Enter store 40 and 60, never 4060.
TEST_F(TypedValuesTest, TheKeysAfterARefusedTypoInTheGridGoToTheirOwnCells) {
  Field(kStorageReal8, 8, kTwoDecimals);
  Field(kStorageReal8, 8, kTwoDecimals);
  Open(1);
  grid->MoveCursor(0, 0);
  shell.AnswerBoxes({kIdOk});
  ASSERT_TRUE(grid->OnChar('-'));
  for (const char c : std::string("-2500")) view.TypeIntoEditor(static_cast<unsigned char>(c));
  grid->OnGridEdit(GE_ENTER, 0);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, "Immettere un numero.");
  ASSERT_TRUE(grid->Editing());
  for (const char* value : {"40", "60"}) {
    for (const char c : std::string(value)) view.TypeIntoEditor(static_cast<unsigned char>(c));
    grid->OnGridEdit(GE_ENTER, 0);
  }
  EXPECT_EQ(Real(0, 0), 40.0);
  EXPECT_EQ(Real(0, 1), 60.0);
  EXPECT_EQ(shell.boxes.size(), 1u);
}

// A value that the cell check refuses is taken out again: after the range
// message the grid's Escape shows the value the cell had, the form shows it
// at once; the value refused never stays in the row, and OK closes with the
// old value.
TEST_F(TypedValuesTest, ARefusedValueLeavesTheOldValueInTheCellAndInSight) {
  InitUnitRecords();  // lengths in m
  for (const Where where : {Where::kForm, Where::kGrid}) {
    for (const char* text : {"1e999", "1e300", "-1e6"}) {
      SCOPED_TRACE(testing::Message() << Name(where) << " " << text);
      NewRecord(where, 1100);
      SetReal(0, 0, 0.35);
      OpenIn(where);
      const std::string old = ShownText();
      shell.boxes.clear();
      shell.AnswerBoxes({kIdOk});
      EXPECT_FALSE(TypeKeys(text));
      ASSERT_EQ(shell.boxes.size(), 1u);
      EXPECT_EQ(shell.boxes[0].text.rfind("Assegnare un valore compreso tra ", 0), 0u) << shell.boxes[0].text;
      EXPECT_EQ(Real(0, 0), 0.35) << "the refused value is out of the row";
      if (where == Where::kGrid) {
        ASSERT_TRUE(grid->Editing());
        grid->OnGridEdit(GE_ESCAPE, 0);
        EXPECT_FALSE(grid->Editing());
      }
      EXPECT_EQ(ShownText(), old);
      shell.boxes.clear();
      EXPECT_TRUE(Ok());
      EXPECT_TRUE(shell.boxes.empty());
      EXPECT_EQ(Real(0, 0), 0.35);
    }
  }
}

// What a field shows reads back as what it holds: typed, shown, the shown
// text typed again (a blank before it, so that it is read), the same value
// stored. A 32-bit real shows the digits that tell it from its neighbours;
// a value of more digits than the format shows, its digits.
TEST_F(TypedValuesTest, TheShownTextReadsBackAsTheStoredValue) {
  InitUnitRecords();  // lengths in m
  UseKiloNewtons();
  constexpr int32_t kNoDecimals = -1000;  // "%.0f", a pure number
  struct Case {
    int32_t storage;
    int32_t unit;
    const char* typed;
    const char* shown;
  };
  const Case cases[] = {
      {kStorageReal4, kThreeDecimals, "3.5000006", "3.5000007"},  // the float nearest is 3.5 + 3 x 2^-22, not 3.500001
      {kStorageReal4, kThreeDecimals, "0.0071", "0.0071"},
      {kStorageReal4, kTwoDecimals, "0.1", "0.10"},                  // the format's text gives the float back
      {kStorageReal4, 1400, "2.46", "2.46"},                         // kN, stored in N
      {kStorageReal8, kNoDecimals, "0.1234567890123", "0.1234567890123"},  // not "0"
      {kStorageReal8, kNoDecimals, "12345.6789012345", "12345.6789012345"},
      {kStorageReal8, 1100, "1234.56789012345", "1234.56789012345"},
      {kStorageReal8, kExponent, "1.23456789012345e-5", "1.23456789012345e-05"},
      {kStorageReal8, 1400, "-2.4e-5", "-0.000024"},  // kN, stored in N
      {kStorageReal8, 1100, "0.0071", "0.0071"},
  };
  for (const Where where : {Where::kForm, Where::kGrid}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << Name(where) << " " << c.typed);
      NewRecord(where, c.unit, 0, c.storage);
      OpenIn(where);
      ASSERT_TRUE(Enter(c.typed));
      const double stored = Stored();
      const std::string shown = ShownText();
      EXPECT_EQ(shown, c.shown);
      ASSERT_TRUE(Enter(" " + shown));
      EXPECT_EQ(Stored(), stored) << "the shown text read back";
    }
  }
}

// A value below the least magnitude of its quantity is refused in a plain
// field as in the fields of the sign classes, with the bounds of its sign:
// 1e-320 (a subnormal double) and 1e-120 in a length, whose least is a
// micrometre.
TEST_F(TypedValuesTest, AMagnitudeBelowTheLeastOfItsQuantityIsRefusedInAPlainField) {
  InitUnitRecords();  // lengths in m
  for (const Where where : {Where::kForm, Where::kGrid}) {
    for (const char* text : {"1e-320", "1e-120", "-1e-7"}) {
      SCOPED_TRACE(testing::Message() << Name(where) << " " << text);
      NewRecord(where, 1100);
      SetReal(0, 0, 0.35);
      OpenIn(where);
      shell.boxes.clear();
      shell.AnswerBoxes({kIdOk});
      EXPECT_FALSE(Enter(text));
      ASSERT_EQ(shell.boxes.size(), 1u);
      const std::string expected = *text == '-' ? "Assegnare un valore compreso tra -10000.00 m e -1.00E-06 m"
                                                : "Assegnare un valore compreso tra 1.00E-06 m e 10000.00 m";
      EXPECT_EQ(shell.boxes[0].text, expected);
      EXPECT_EQ(Real(0, 0), 0.35);
    }
    ASSERT_TRUE(Enter("1e-6"));
    ASSERT_TRUE(Enter("0"));
    EXPECT_EQ(Real(0, 0), 0.0);
  }
}

}  // namespace
}  // namespace ek::test
