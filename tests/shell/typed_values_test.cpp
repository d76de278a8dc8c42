// Reals typed into the input form and into the grid of the tabular mask
// dialog: stored as typed, shown whole, unchanged by what the user did not
// change, and a text that is no finite number refused with a message.
#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <memory>
#include <string>

#include "input/mask_callbacks.h"
#include "shell/core/form_model.h"
#include "shell/core/text_helpers.h"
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
  void NewRecord(Where where, int32_t unit, int32_t style = 0) {
    form.reset();
    grid.reset();
    core.reset();
    rows.reset();
    mask = MaskRecord{};
    mask.maskId = 10014;
    mask.options = where == Where::kGrid ? kMaskGrid : 0;
    Field(kStoreReal8, 8, unit, style);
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
// 1e308 gets. Each keeps the user in the field, and OK does not close.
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
      EXPECT_EQ(std::abs(Real(0, 0)), DBL_MAX) << "refused, it stays stored as 1e308 does";
      shell.boxes.clear();
      EXPECT_FALSE(Ok());
      ASSERT_EQ(shell.boxes.size(), 1u);
      EXPECT_NE(shell.boxes[0].text.find("valore oltre i limiti ammessi"), std::string::npos) << shell.boxes[0].text;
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
  }
}

}  // namespace
}  // namespace ek::test
