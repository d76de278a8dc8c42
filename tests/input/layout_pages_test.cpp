/*
 * Checks how bar and tendon layouts are generated, edited in their mask pages and validated. Some
 * tests call the row functions directly on small arrays. Others fill the shared working element
 * and take it through the page functions: the builder shapes the mask from the element, the memory
 * function copies the element into the rows (mode 1) and back (mode 2), generating the single bars
 * or tendons of a field layout, and the check function lists the findings. The rest run the whole
 * command with a scripted dialog and read the stored packet. Elements hold metres, while the bar
 * field page shows diameters in whole millimetres.
 */
#include "input/layout_pages.h"
#include "resources/string_ids.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/mask_callbacks.h"
#include "input/section_masks.h"
#include "input/working_elements.h"
#include "store/box.h"
#include "tests/input/mask_fixture.h"

namespace ek::test {
namespace {

// Cells of the first page, the same for bars and tendons. The list radio leads to page 2001 or
// 3001, the fields radio to 2002 or 3002.
constexpr int32_t kRadioList = 4;
constexpr int32_t kRadioFields = 5;

class LayoutPageTest : public MaskTest {
 protected:
  // The second page of the working element built, filled (mode 1) and
  // applied (mode 2) as a closing does.
  template <void (*Builder)(MaskRecord&, int32_t, int32_t), void (*Memory)(MaskRecord&, int32_t)>
  static MaskRecord OpenAndClose(int32_t command) {
    MaskRecord m{};
    // The builder has to run first: it sets the page and row layout that both memory calls work
    // on.
    Builder(m, 1, command);
    MaskRowsGuard rows(m);
    Memory(m, 1);
    Memory(m, 2);
    MaskRecord shown = m;
    // The returned copy is for looking at counts and page data. Its rows are cleared because they
    // belong to the guard, which ends with this function.
    shown.rows = 0;
    return shown;
  }

  // What the last four values mean depends on the type. A line starts at xo, yo and ends at xo +
  // dx, yo + dy; a rectangle and an ellipse are centred on xo, yo with dx and dy as full sizes; a
  // circle takes dx as its diameter and ignores dy.
  static BarFieldRow Field(int32_t type, int32_t count, double diameter, double xo = 0, double yo = 0, double dx = 0,
                           double dy = 0) {
    return BarFieldRow{type, count, diameter, xo, yo, dx, dy};
  }
  // A tendon field of valid area and stress, one metre long in x, so a test can make just the
  // type, the count or the inclination wrong.
  static TendonFieldRow TendonField(int32_t type, int32_t count, double alfa = 0.0) {
    return TendonFieldRow{type, count, 1e-4, alfa, 1e9, 0.0, 0.0, 1.0, 0.0};
  }
};

// ---- bar field generation --------------------------------------------------------------

TEST_F(LayoutPageTest, RectangleFieldOfEightBars) {
  BarRow rows[8] = {};
  // Eight bars make two per side: a side starts at its corner and stops short of the next one. The
  // half sizes are 0.16 / 2 = 0.08 and 0.51 / 2 = 0.255.
  GenerateBarField(Field(2, 8, 0.016, 0.0, 0.0, 0.16, 0.51), rows);
  // Top from the top right corner, left side down, bottom, right side up.
  const double expected[8][2] = {{0.08, 0.255},   {0.0, 0.255},   {-0.08, 0.255}, {-0.08, 0.0},
                                 {-0.08, -0.255}, {0.0, -0.255}, {0.08, -0.255}, {0.08, 0.0}};
  const double area = std::numbers::pi / 4.0 * 0.016 * 0.016;  // 2.010619e-4 m²
  for (int32_t k = 0; k < 8; ++k) {
    EXPECT_NEAR(rows[k].x, expected[k][0], 1e-12) << k;
    EXPECT_NEAR(rows[k].y, expected[k][1], 1e-12) << k;
    EXPECT_NEAR(rows[k].area, area, 1e-9 * area) << k;
    EXPECT_NEAR(rows[k].area, 2.010619e-4, 5e-7 * area) << k;  // the value to its seven digits
  }
}

TEST_F(LayoutPageTest, LineCircleEllipseAndOtherFields) {
  struct Case {
    const char* name;
    BarFieldRow field;
    std::vector<std::array<double, 2>> bars;
  };
  // The cosine and sine of 45°, for the bars between the axes of the ellipse.
  const double s = std::sqrt(0.5);
  // An expected 9 is the filler of the rows and means that the generator left that coordinate
  // alone. The circle's dy of 9 must have no effect: its radius is 2 / 2 = 1 both ways.
  const std::vector<Case> cases = {
      {"line of one bar", Field(1, 1, 0.02, 0.5, 0.25, 1.0, 2.0), {{0.5, 0.25}}},
      {"line of three bars", Field(1, 3, 0.02, 0.0, 1.0, 2.0, -1.0), {{0.0, 1.0}, {1.0, 0.5}, {2.0, 0.0}}},
      {"circle", Field(3, 4, 0.02, 1.0, 1.0, 2.0, 9.0), {{2.0, 1.0}, {1.0, 2.0}, {0.0, 1.0}, {1.0, 0.0}}},
      {"ellipse", Field(4, 8, 0.02, 0.0, 0.0, 2.0, 4.0),
       {{1, 0}, {s, 2 * s}, {0, 2}, {-s, 2 * s}, {-1, 0}, {-s, -2 * s}, {0, -2}, {s, -2 * s}}},
      // Six bars of type 2: one bar a side, the corners; the last two rows get areas only.
      {"rectangle of six bars", Field(2, 6, 0.02, 0.0, 0.0, 2.0, 4.0),
       {{1, 2}, {-1, 2}, {-1, -2}, {1, -2}, {9, 9}, {9, 9}}},
      {"unknown type", Field(7, 2, 0.02, 0.0, 0.0, 2.0, 4.0), {{9, 9}, {9, 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One row more than the field has bars, with area 0, to catch a write past the end.
    // Coordinates start at 9, so a skipped position differs from one placed at the origin.
    std::vector<BarRow> rows(c.bars.size() + 1, BarRow{9.0, 9.0, 0.0});
    GenerateBarField(c.field, rows.data());
    for (size_t k = 0; k < c.bars.size(); ++k) {
      EXPECT_NEAR(rows[k].x, c.bars[k][0], 1e-12) << k;
      EXPECT_NEAR(rows[k].y, c.bars[k][1], 1e-12) << k;
      EXPECT_DOUBLE_EQ(rows[k].area, std::numbers::pi / 4.0 * 0.0004) << k;
    }
    EXPECT_EQ(rows.back().area, 0.0) << "nothing after the field's bars";
  }
  // A zero or negative count must return before it touches the first row, area included.
  BarRow untouched{9.0, 9.0, 9.0};
  for (int32_t n : {0, -500}) {
    GenerateBarField(Field(1, n, 0.02), &untouched);
    EXPECT_EQ(untouched.area, 9.0);
  }
}

// The bars of a circle or an ellipse a whole number of quarter turns round
// lie on the axes through the centre exactly: 12 bars at 30° steps and 8 at
// 45° steps have their 90°, 180° and 270° bars at Xo or Yo to the last bit,
// not 1e-17 beside them (a coordinate that no one can type, which the
// closing check of a length refuses); the other bars stay where the cosine
// and sine put them.
TEST_F(LayoutPageTest, BarsAtQuarterTurnsLieOnTheAxesExactly) {
  for (const BarFieldRow& field : {Field(3, 12, 0.02, 0.0, 0.0, 0.54, 0.54), Field(4, 8, 0.02, 0.1, -0.2, 0.54, 0.3),
                                   Field(3, 4, 0.02, 0.0, 0.0, 0.54, 0.0)}) {
    SCOPED_TRACE(testing::Message() << "type " << field.type << ", " << field.count << " bars");
    std::vector<BarRow> rows(static_cast<size_t>(field.count));
    GenerateBarField(field, rows.data());
    // A circle takes both radii from dx; the last field has dy = 0 and would collapse to a line
    // otherwise.
    const double a = field.dx / 2, b = field.type == 3 ? field.dx / 2 : field.dy / 2;
    for (int32_t k = 0; k < field.count; ++k) {
      const BarRow& r = rows[static_cast<size_t>(k)];
      double x = 0.0, y = 0.0;
      // Bar k lies on an axis when 4k is a multiple of the count, and 4k / count is then its
      // number of quarter turns. With 12 bars k = 3 gives 12 / 12 = 1, the bar at 90°; k = 1
      // leaves a remainder of 4 and goes to the default.
      switch (4 * k % field.count == 0 ? 4 * k / field.count : -1) {
        case 0: x = field.xo + a, y = field.yo; break;
        case 1: x = field.xo, y = field.yo + b; break;
        case 2: x = field.xo - a, y = field.yo; break;
        case 3: x = field.xo, y = field.yo - b; break;
        default: {
          // The results are compared exactly, so the angle has to be worked out in the same order
          // of operations as in the generator. A regrouped but equal formula could differ in the
          // last bit.
          const double t = k * 2.0 * std::numbers::pi / field.count;
          x = field.xo + a * std::cos(t);
          y = field.yo + b * std::sin(t);
        }
      }
      EXPECT_EQ(r.x, x) << k;
      EXPECT_EQ(r.y, y) << k;
    }
  }
}

TEST_F(LayoutPageTest, MillimetreDiameters) {
  // Halves round away from zero: 0.0025 m is 2.5 mm and becomes 3, its negative -3. Values beyond
  // the 32-bit range stop at its ends, with 2147483.647 m as the last exact one, and a value that
  // is not a number becomes 0.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::pair<double, int32_t>> cases = {
      {0.016, 16}, {0.020, 20}, {0.0025, 3}, {-0.0025, -3}, {0.0, 0}, {2147483.647, INT32_MAX},
      {1e10, INT32_MAX}, {-1e10, INT32_MIN}, {nan, 0}};
  for (auto [metres, mm] : cases) EXPECT_EQ(DiameterMillimetres(metres), mm) << metres;
}

TEST_F(LayoutPageTest, BarRowMirroring) {
  // Mode 3 on 8 rows: the first quarter about y into the second, then the half about x.
  BarRow rows[8] = {{1, 2, 0.1}, {3, 4, 0.2}};
  // The fillers show that all six target rows are overwritten, areas too.
  for (int32_t k = 2; k < 8; ++k) rows[k] = {99, 99, 99};
  TransformBarRows(rows, 8, 3);
  // Copies run backwards, so the bars keep going round the section: row 2 mirrors row 1 and row 3
  // mirrors row 0, then rows 4 to 7 mirror rows 3 to 0.
  const double expected[8][3] = {{1, 2, 0.1},    {3, 4, 0.2},   {-3, 4, 0.2}, {-1, 2, 0.1},
                                 {-1, -2, 0.1}, {-3, -4, 0.2}, {3, -4, 0.2}, {1, -2, 0.1}};
  for (int32_t k = 0; k < 8; ++k) {
    EXPECT_EQ(rows[k].x, expected[k][0]) << k;
    EXPECT_EQ(rows[k].y, expected[k][1]) << k;
    EXPECT_EQ(rows[k].area, expected[k][2]) << k;
  }
  // Mode 2 on 5 rows: rows 4 and 3 from rows 0 and 1, row 2 stays.
  BarRow five[5] = {{1, 2, 0.1}, {3, 4, 0.2}, {5, 6, 0.3}, {0, 0, 0}, {0, 0, 0}};
  // With an odd count the middle row has no partner: 5 rows make two pairs, 0 with 4 and 1 with 3.
  TransformBarRows(five, 5, 2);
  EXPECT_EQ(five[4].x, -1.0);
  EXPECT_EQ(five[4].y, 2.0);
  EXPECT_EQ(five[3].x, -3.0);
  EXPECT_EQ(five[3].area, 0.2);
  EXPECT_EQ(five[2].x, 5.0);
  // Mode 1 negates y; other modes change nothing.
  TransformBarRows(five, 2, 1);
  // With a count of 2 row 1 is the mirror image of row 0, so its y of 4 gives way to -2.
  EXPECT_EQ(five[1].y, -2.0);
  TransformBarRows(five, 5, 4);
  EXPECT_EQ(five[4].x, -1.0);
}

// ---- the bar pages -----------------------------------------------------------------------

TEST_F(LayoutPageTest, BarFieldsPageInMillimetres) {
  // The single answer is for the refused count of 10 further down, the one box this run may open.
  shell.AnswerBoxes({kIdOk});
  dialog.Expect(kMaskBars, 0, kShowFirstPage, Dialog::kForm).Click(kRadioFields).Press(kDlgNext);
  dialog.Expect(kMaskBars, 2002, kShowLastPage, Dialog::kGrid)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.options, 229);
        EXPECT_EQ(m.maxRows, 100);
        EXPECT_EQ(m.rowSize, 48);
        EXPECT_EQ(m.headerCount, 3);
        EXPECT_EQ(m.headerIds[2], kStrBarFieldTypes);
        // The diameter cell holds a 4-byte integer but keeps the 8 bytes of the stored double, so
        // a mask row has the same 48 bytes as a field of the element.
        EXPECT_EQ(m.storage[2], kStorageInt4);
        EXPECT_EQ(m.bytes[2], 8);
      })
      .Append()
      .Set(1, 1, 2)
      .Set(1, 2, 8)
      .Set(1, 3, 16)
      .Set(1, 6, 0.16)
      .Set(1, 7, 0.51)
      .Set(1, 2, 10, Answer::kRefused)
      .Set(1, 2, 8)
      .Press(kDlgFinish);
  // Starting from -1 shows that the command itself reports the outcome, 1 for finished and 0 for
  // cancelled.
  int32_t finished = -1;
  InputSezArmCmd(10004, finished);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(kStrBarCountNotFour)});

  const BarElement b = Stored<BarElement>(1004);
  EXPECT_EQ(b.head.type, 2002);
  EXPECT_EQ(b.head.rows, 1);
  // Closing the page has turned the one field into its eight bars, which are stored beside it.
  ASSERT_EQ(b.head.items, 8);
  EXPECT_EQ(BarFieldRow(b.fields[0]).diameter, 0.016);
  // The first bar is the top right corner and the last one the middle of the right side, as a
  // rectangle field runs.
  const BarRow first = b.bars[0], last = b.bars[7];
  EXPECT_NEAR(first.x, 0.08, 1e-12);
  EXPECT_NEAR(first.y, 0.255, 1e-12);
  EXPECT_NEAR(last.x, 0.08, 1e-12);
  EXPECT_NEAR(last.y, 0.0, 1e-12);

  // Opened again, the diameter shows as 16 millimetres.
  dialog.Expect(kMaskBars, 0, kShowFirstPage, Dialog::kForm)
      .Inspect([](MaskRecord& m) { EXPECT_EQ(IntCell(m, 1, kRadioFields), 1); })
      .Press(kDlgNext);
  dialog.Expect(kMaskBars, 2002, kShowLastPage, Dialog::kGrid)
      .Inspect([](MaskRecord& m) { EXPECT_EQ(IntCell(m, 1, 3), 16); })
      .Press(kDlgCancel);
  InputSezArmCmd(10004, finished);
  EXPECT_EQ(finished, 0);
  const BarElement after = Stored<BarElement>(1004);
  // Filling the page in millimetres and cancelling must leave the stored record the same byte for
  // byte.
  EXPECT_EQ(std::memcmp(&b, &after, sizeof b), 0);
}

TEST_F(LayoutPageTest, FieldsBeyondTheLimitAreSkipped) {
  struct Case {
    std::vector<int32_t> counts;
    int32_t bars;
    std::vector<std::string> messages;
  };
  // A field that would take the total past 1000 is skipped whole, and later ones are still tried:
  // after 600 the 500 does not fit, but the 300 does and makes 900. The findings agree with the
  // plain sum of the counts: -500 + 600 + 500 = 600 stays within the limit, 600 + 500 + 300 = 1400
  // does not.
  const std::vector<Case> cases = {
      // A negative count writes nothing and leaves the total as it was.
      {{-500, 600, 500}, 600, {Message(kStrRowBarCountNegative, {1})}},
      {{600, 500, 300}, 900, {Message(kStrTooManyBars, {1000})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counts[0]);
    BarElement& e = WorkingBars();
    e = BarElement{};
    e.head.type = kBarLayoutFields;
    e.head.rows = static_cast<int32_t>(c.counts.size());
    for (size_t i = 0; i < c.counts.size(); ++i) {
      e.fields[i] = Field(1, c.counts[i], 0.02, static_cast<double>(i), 0.0, 1.0, 0.0);
    }
    // Bars beyond the generated ones must still hold 42 afterwards.
    for (int32_t i = 0; i < kMaxBars; ++i) e.bars[i] = BarRow{42.0, 42.0, 42.0};
    const BarElement before = e;
    OpenAndClose<&InputSezArm_Mask, &InputSezArm_Memory>(10004);
    EXPECT_EQ(e.head.items, c.bars);
    EXPECT_EQ(e.head.rows, before.head.rows);
    // The diameter of 0.02 m goes to 20 mm and back and has to come out with the same bits for
    // this comparison to hold.
    EXPECT_EQ(std::memcmp(e.fields, before.fields, sizeof e.fields), 0) << "the fields as they were, in metres";
    // An assertion, so that an overrun stops at its first row and does not report hundreds.
    for (int32_t i = c.bars; i < kMaxBars; ++i) ASSERT_EQ(BarRow(e.bars[i]).x, 42.0) << i;
    EXPECT_EQ(Findings(&InputSezArm_Check, e, 1), c.messages);
  }
}

TEST_F(LayoutPageTest, PageRowCountsStayWithinTheRecord) {
  BarElement& bars = WorkingBars();
  bars.head.type = kBarLayoutFields;
  // The counts in the head can be wrong in a loaded document, so the page holds them to what the
  // record has room for: 500 fields become 100, and below, -3 bars become 0 and 17 tendon fields
  // 16.
  bars.head.rows = 500;
  MaskRecord m{};
  InputSezArm_Mask(m, 1, 10004);
  EXPECT_EQ(m.rowCount, 100);
  bars.head.type = kBarLayoutList;
  bars.head.items = -3;
  InputSezArm_Mask(m, 1, 10004);
  EXPECT_EQ(m.rowCount, 0);
  TendonElement& tendons = WorkingTendons();
  tendons.head.type = kTendonLayoutList;
  tendons.head.items = 500;
  InputSezCav_Mask(m, 1, 10006);
  // A tendon list can show up to 120 rows although no more than 80 may be entered, which leaves an
  // excess for the check to report.
  EXPECT_EQ(m.rowCount, 120);
  EXPECT_EQ(m.maxRows, 80);
  tendons.head.type = kTendonLayoutFields;
  tendons.head.rows = 17;
  InputSezCav_Mask(m, 1, 10006);
  EXPECT_EQ(m.rowCount, 16);
  // A field count beyond the record is worked within it.
  bars.head.type = kBarLayoutFields;
  bars.head.rows = 500;
  const MaskRecord shown = OpenAndClose<&InputSezArm_Mask, &InputSezArm_Memory>(10004);
  EXPECT_EQ(shown.rowCount, 100);
  // Closing writes the reduced count back into the element as well.
  EXPECT_EQ(bars.head.rows, 100);
}

TEST_F(LayoutPageTest, MillimetresBeyondTheIntegerRangeSaturate) {
  BarElement& e = WorkingBars();
  e.head.type = kBarLayoutFields;
  e.head.rows = 2;
  e.fields[0] = Field(1, 1, 1e10);
  e.fields[1] = Field(1, 1, -0.016);
  MaskRecord m{};
  InputSezArm_Mask(m, 1, 10004);
  MaskRowsGuard rows(m);
  InputSezArm_Memory(m, 1);
  EXPECT_EQ(IntCell(m, 1, 3), INT32_MAX);
  // A negative diameter keeps its sign in millimetres, so the check can still report it.
  EXPECT_EQ(IntCell(m, 2, 3), -16);
  // Mode 2 turns the capped cell back into metres: 2147483647 mm becomes 2147483.647 m, not the
  // 1e10 m it started from.
  InputSezArm_Memory(m, 2);
  // A diameter of two thousand kilometres is beyond the lengths the engine integrates.
  EXPECT_EQ(Findings(&InputSezArm_Check, e, 1),
            (std::vector<std::string>{Message(kStrValueOutOfRange, {1}), Message(kStrBarDiameterNegative, {2})}));
}

TEST_F(LayoutPageTest, BarListWithSymmetry) {
  dialog.Expect(kMaskBars, 0, kShowFirstPage, Dialog::kForm).Click(kRadioList).Press(kDlgNext);
  dialog.Expect(kMaskBars, 2001, kShowLastPage, Dialog::kGrid)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.options, 237);
        EXPECT_EQ(m.maxRows, 1000);
        EXPECT_EQ(m.headerIds[1], kStrSingleBars);
        EXPECT_EQ(m.units[2], 1102);
        EXPECT_EQ(m.styles[2], kStyleNonNegative);
      })
      .Append()
      .Append()
      .Set(1, 1, 0.1)
      .Set(1, 2, 0.2)
      .Set(1, 3, 1e-4)
      .Set(2, 1, 0.3)
      .Set(2, 2, 0.4)
      .Set(2, 3, 2e-4)
      .Symmetry(1, 2, 1)
      .Press(kDlgFinish);
  int32_t finished = -1;
  // The same functions serve another element under its own id: command 10005 stores packet 1005,
  // as 10004 stores 1004.
  InputSezArmCmd(10005, finished);
  EXPECT_EQ(finished, 1);
  const BarElement b = Stored<BarElement>(1005);
  ASSERT_EQ(b.head.items, 4);
  // Mirroring rows 1 and 2 appends their images in reverse, so the third bar comes from the second
  // and the fourth from the first.
  const BarRow third = b.bars[2], fourth = b.bars[3];
  EXPECT_EQ(third.x, 0.3);
  EXPECT_EQ(third.y, -0.4);
  EXPECT_EQ(third.area, 2e-4);
  EXPECT_EQ(fourth.y, -0.2);
}

TEST_F(LayoutPageTest, SymmetryOnlyOnTheLists) {
  BarElement& e = WorkingBars();
  e.head.type = kBarLayoutFields;
  // Two rows give the mirroring something to work on, so the refusal comes from the kind of page
  // and not from an empty one.
  e.head.rows = 2;
  MaskRecord m{};
  InputSezArm_Mask(m, 1, 10004);
  MaskRowsGuard rows(m);
  shell.AnswerBoxes({kIdOk});
  MirrorMaskRows(m, 1);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(kStrNoSymmetry)});
}

TEST_F(LayoutPageTest, BarChecks) {
  // The negative row counts from 1, like the row numbers in the messages; 0 means that no area is
  // negative.
  auto list = [](int32_t count, int32_t negativeRow) {
    BarElement e{};
    e.head.type = kBarLayoutList;
    e.head.items = count;
    for (int32_t i = 0; i < kMaxBars; ++i) e.bars[i] = BarRow{0, 0, i + 1 == negativeRow ? -1e-4 : 1e-4};
    return e;
  };
  auto fields = [](std::initializer_list<BarFieldRow> rows) {
    BarElement e{};
    e.head.type = kBarLayoutFields;
    // The row count serves as the index too, so it ends as the number of fields.
    for (const BarFieldRow& r : rows) e.fields[e.head.rows++] = r;
    return e;
  };
  struct Case {
    const char* name;
    BarElement element;
    int32_t page;
    std::vector<std::string> messages;
  };
  // The same empty element gives a different message on page 0, where the layout is chosen, than
  // on page 1, where it should be known already. Findings come in row order with the one on the
  // total last, and that one also appears for a negative total, such as the single count of -4.
  const std::vector<Case> cases = {
      {"no layout", BarElement{}, 0, {Message(kStrNoBarLayoutKind)}},
      {"no layout on the second page", BarElement{}, 1, {Message(kStrUnknownBarLayout)}},
      {"a bar of negative area", list(3, 2), 1, {Message(kStrBarAreaNegative, {2})}},
      {"too many bars", list(1001, 0), 1, {Message(kStrTooManyBars, {1000})}},
      {"field type 5", fields({Field(5, 4, 0.02)}), 1, {Message(kStrFieldTypeRefused, {1})}},
      {"type 2 of 10 bars", fields({Field(1, 4, 0.02), Field(2, 10, 0.02)}), 1, {Message(kStrFieldCountNotFour, {2})}},
      {"negative count and diameter", fields({Field(1, -4, -0.02)}), 1,
       {Message(kStrRowBarCountNegative, {1}), Message(kStrBarDiameterNegative, {1}), Message(kStrTooManyBars, {1000})}},
      {"fields", fields({Field(2, 8, 0.016), Field(3, 12, 0.02)}), 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Findings(&InputSezArm_Check, c.element, c.page), c.messages);
  }
}

// ---- the tendon pages -------------------------------------------------------------------

TEST_F(LayoutPageTest, TendonInclinationAtTheCell) {
  // One box is expected, for the 0.81 typed into the inclination cell. A value of 0.8 is still
  // accepted.
  shell.AnswerBoxes({kIdOk});
  dialog.Expect(kMaskTendons, 0, kShowFirstPage, Dialog::kForm).Click(kRadioList).Press(kDlgNext);
  dialog.Expect(kMaskTendons, 3001, kShowLastPage, Dialog::kGrid)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.maxRows, 80);
        EXPECT_EQ(m.rowSize, 40);
        EXPECT_EQ(m.units[3], -1450);
        EXPECT_EQ(m.units[4], 1410);
      })
      .Append()
      .Set(1, 3, 1e-4)
      .Set(1, 4, 0.81, Answer::kRefused)
      .Set(1, 4, 0.8)
      .Press(kDlgFinish);
  int32_t finished = -1;
  InputSezCavCmd(10006, finished);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Ansi("Valore dell'inclinazione del cavo oltre il limite ammesso")});
  EXPECT_EQ(TendonRow(Stored<TendonElement>(1006).tendons[0]).alfa, 0.8);
}

TEST_F(LayoutPageTest, LoadedTendonTooSteepKeepsThePageOpen) {
  TendonElement stored{};
  stored.head.type = kTendonLayoutList;
  stored.head.items = 1;
  // An inclination of 0.9 that comes from the store never passes the test made on typing, so it
  // has to be caught when the page closes.
  stored.tendons[0] = TendonRow{0.0, 0.0, 1e-4, 0.9, 1e9};
  BoxPacketPut(&stored, sizeof stored, 1, 1006, 1);
  shell.AnswerBoxes({kIdOk});
  dialog.Expect(kMaskTendons, 0, kShowFirstPage, Dialog::kForm).Press(kDlgNext);
  // Finish is refused and the page stays open; the script then needs the cancel to end the dialog,
  // which is why the command reports 0.
  dialog.Expect(kMaskTendons, 3001, kShowLastPage, Dialog::kGrid).PressKeptOpen(kDlgFinish).Press(kDlgCancel);
  int32_t finished = -1;
  InputSezCavCmd(10006, finished);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Ansi("Riga 1: inclinazione cavo troppo grande")});
}

TEST_F(LayoutPageTest, NewTendonFieldIsALine) {
  dialog.Expect(kMaskTendons, 0, kShowFirstPage, Dialog::kForm).Click(kRadioFields).Press(kDlgNext);
  dialog.Expect(kMaskTendons, 3002, kShowLastPage, Dialog::kGrid)
      .Append()
      .Inspect([](MaskRecord& m) {
        // Appending a row has already set the type to 1, the line, and the cell is read-only.
        EXPECT_EQ(IntCell(m, 1, 1), 1);
        EXPECT_EQ(m.styles[0], kStyleReadOnlyOne);
        EXPECT_EQ(m.headerIds[2], kStrTendonFieldTypes);
      })
      .Set(1, 2, 3)
      .Set(1, 3, 1e-4)
      .Set(1, 5, 1e9)
      .Set(1, 8, 0.2)
      .Press(kDlgFinish);
  int32_t finished = -1;
  InputSezCavCmd(10006, finished);
  EXPECT_EQ(finished, 1);
  const TendonElement t = Stored<TendonElement>(1006);
  ASSERT_EQ(t.head.items, 3);
  // Three tendons over 0.2 m leave two gaps of 0.1 m, so the second one lies at 0.1.
  EXPECT_NEAR(TendonRow(t.tendons[1]).x, 0.1, 1e-12);
  EXPECT_EQ(TendonRow(t.tendons[2]).sigma, 1e9);
}

TEST_F(LayoutPageTest, TendonFieldsBeyondTheLimit) {
  TendonElement& e = WorkingTendons();
  e.head.type = kTendonLayoutFields;
  e.head.rows = 2;
  e.fields[0] = TendonField(1, 50);
  e.fields[1] = TendonField(1, 40);
  // After the first 50 tendons the next 40 would make 90, over the limit of 80, so that field is
  // left out whole and 50 remain.
  OpenAndClose<&InputSezCav_Mask, &InputSezCav_Memory>(10006);
  EXPECT_EQ(e.head.items, 50);
  EXPECT_EQ(Findings(&InputSezCav_Check, e, 1), std::vector<std::string>{Message(kStrTooManyTendons, {80})});
}

TEST_F(LayoutPageTest, TendonChecks) {
  auto list = [](int32_t count, TendonRow row) {
    TendonElement e{};
    e.head.type = kTendonLayoutList;
    e.head.items = count;
    // All rows are valid before the first one is replaced, so the findings of a case come from
    // that row or from the count.
    for (int32_t i = 0; i < kMaxTendons; ++i) e.tendons[i] = TendonRow{0, 0, 1e-4, 0.0, 1e9};
    e.tendons[0] = row;
    return e;
  };
  auto fields = [](TendonFieldRow row) {
    TendonElement e{};
    e.head.type = kTendonLayoutFields;
    e.head.rows = 1;
    e.fields[0] = row;
    return e;
  };
  // An inclination that is not a number must fail the steepness test too, beside the range test. A
  // plain "greater than the limit" would let it through, since comparisons with it are false.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    TendonElement element;
    int32_t page;
    std::vector<std::string> messages;
  };
  // The inclination is judged by its size, so -0.9 is as steep as 0.9. Fields of tendons can be
  // lines alone: type 2, a rectangle for bars, is refused here.
  const std::vector<Case> cases = {
      {"no layout", TendonElement{}, 0, {Message(kStrNoTendonLayoutKind)}},
      {"no layout on the second page", TendonElement{}, 1, {Message(kStrUnknownTendonLayout)}},
      {"tendon", list(1, {0, 0, 1e-4, 0.8, 1e9}), 1, {}},
      {"negative area, steep, negative stress", list(1, {0, 0, -1, -0.9, -1}), 1,
       {Message(kStrTendonAreaNegative, {1}), Message(kStrRowTendonTooSteep, {1}),
        Message(kStrTendonStressNegative, {1})}},
      {"inclination not a number", list(1, {0, 0, 1e-4, nan, 1e9}), 1,
       {Message(kStrRowTendonTooSteep, {1}), Message(kStrValueOutOfRange, {1})}},
      {"too many tendons", list(81, {0, 0, 1e-4, 0, 1e9}), 1, {Message(kStrTooManyTendons, {80})}},
      {"field type 2", fields(TendonField(2, 3)), 1, {Message(kStrFieldTypeRefused, {1})}},
      {"field of negative count", fields(TendonField(1, -1, 0.9)), 1,
       {Message(kStrRowTendonCountNegative, {1}), Message(kStrRowTendonTooSteep, {1}),
        Message(kStrTooManyTendons, {80})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Findings(&InputSezCav_Check, c.element, c.page), c.messages);
  }
}

TEST_F(LayoutPageTest, SecondPagesOfAnUnknownLayoutAreFatal) {
  MaskRecord m{};
  EXPECT_EQ(FatalIdentifier([&] { InputSezArm_Mask(m, 1, 10004); }), "InputSezArm_Mask");
  EXPECT_EQ(FatalIdentifier([&] { InputSezCav_Mask(m, 1, 10006); }), "InputSezCav_Mask");
  // Pages 2003 and 3003 come right after the two known ones of their mask; the memory functions
  // must stop there and not copy rows of an unknown shape.
  m.page = 2003;
  m.rowSize = 24;
  EXPECT_EQ(FatalIdentifier([&] { InputSezArm_Memory(m, 1); }), "InputSezArm_Memory");
  m.page = 3003;
  EXPECT_EQ(FatalIdentifier([&] { InputSezCav_Memory(m, 1); }), "InputSezCav_Memory");
}

}  // namespace
}  // namespace ek::test
