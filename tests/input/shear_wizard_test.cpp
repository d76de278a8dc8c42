/*
 * Plays the shear wizard page by page and checks the proposals, the results in the grid and what
 * is stored or put back. The fixture writes a beam into the document and builds the section model
 * from it; a test then sets the member kind, queues the pages and calls InputVTAG, which returns 1
 * after Finish and 0 after Cancel. Kind 1 has a page for the strut angle, kinds 2 and 3 go
 * straight from the geometry to the actions. The wizard's data is spread over packets and the
 * document settings, so both are looked at.
 */
#include "input/shear_wizard.h"
#include "resources/string_ids.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run/run_driver.h"
#include "engine/shear.h"
#include "input/mask_callbacks.h"
#include "run/section_reader.h"
#include "store/action_records.h"
#include "store/box.h"
#include "store/document_settings.h"
#include "store/material_record.h"
#include "tests/input/mask_fixture.h"
#include "tests/support/shear_record.h"

namespace ek::test {
namespace {

// Values are stored in SI base units, so these factors turn the figures of a hand calculation into
// pascals and newtons. kN also serves for moments, where 200 * kN means 200 kNm.
constexpr double MPa = 1e6;
constexpr double kN = 1e3;

::testing::AssertionResult Near(double actual, double expected, double relative) {
  // The tolerance is relative: 0.005 on 303.79 kN allows about 1.52 kN either way. An expected
  // value of 0 would demand an exact match.
  if (std::fabs(actual - expected) <= std::fabs(expected) * relative) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not within " << relative * 100 << " % of " << expected;
}

// Fixture that writes the packets directly, without passing through the section masks, and offers
// readers for the packets the wizard changes.
class ShearWizardTest : public MaskTest {
 protected:
  // The 250 × 600 mm rectangle (shape 1003) centred on the origin, 4 Ø20 at
  // (±80, ±255) mm, concrete C25/30 (fck 0.83·30 = 24.9 MPa, Ecm 31447 MPa,
  // γc 1.5), bars B450C (γs 1.15); optionally one tendon at the bottom.
  void PutBeam(bool tendon = false) {
    auto g = std::make_unique<GeometryElement>();
    // Clears the whole record first, so the name, the origin and the unused vertices are zero and
    // just the fields below need values.
    std::memset(g.get(), 0, sizeof *g);
    g->head.type = 1003;
    g->head.rows = 4;
    g->head.items = 4;
    g->params[2] = 0.25;
    g->params[3] = 0.6;
    const Vertex corners[4] = {{0.125, 0.3}, {-0.125, 0.3}, {-0.125, -0.3}, {0.125, -0.3}};
    for (int32_t i = 0; i < 4; ++i) g->vertices[i] = corners[i];
    BoxPacketPut(g.get(), sizeof *g, 1, 1002, 1);
    auto b = std::make_unique<BarElement>();
    std::memset(b.get(), 0, sizeof *b);
    b->head.type = kBarLayoutList;
    b->head.items = 4;
    // The constant is the area of two Ø20 bars, so half of it is the area of one.
    const double a = kTwoBars20 / 2;
    const BarRow bars[4] = {{0.08, 0.255, a}, {-0.08, 0.255, a}, {-0.08, -0.255, a}, {0.08, -0.255, a}};
    for (int32_t i = 0; i < 4; ++i) b->bars[i] = bars[i];
    BoxPacketPut(b.get(), sizeof *b, 1, 1004, 1);
    MaterialRecord concrete{}, steel{};
    // The design values the wizard proposes come from these: fcd = 0.85 · 24.9 / 1.5 = 14.11 MPa
    // and, from the steel below, fyd = 450 / 1.15 = 391.30 MPa.
    const double c[10] = {30 * MPa, 24.9 * MPa, 31447 * MPa, 1.5, 0, 0, -0.002, -0.0035, -0.00175, -0.0035};
    for (int32_t i = 0; i < 10; ++i) concrete.slu.values[i] = c[i];
    const double s[6] = {450 * MPa, 540 * MPa, 200000 * MPa, 1.15, 0.0675, 0.075};
    for (int32_t i = 0; i < 6; ++i) steel.slu.values[i] = s[i];
    BoxPacketPut(&concrete, sizeof concrete, 1, 5202, 0);
    BoxPacketPut(&steel, sizeof steel, 1, 5204, 0);
    // Writing packets by hand does not mark their group as present, so the flags are set here. The
    // group constants count from 1 and the array from 0.
    GroupPresentFlags()[kGroupConcrete - 1] = 1;
    GroupPresentFlags()[kGroupBars - 1] = 1;
    if (tendon) {
      auto t = std::make_unique<TendonElement>();
      std::memset(t.get(), 0, sizeof *t);
      t->head.type = kTendonLayoutList;
      t->head.items = 1;
      // An area of 1e-4 m² at 1000 MPa is a force of 100 kN, the value the geometry page has to
      // show later.
      t->tendons[0] = TendonRow{0, 0.2, 1e-4, 0, 1000 * MPa};
      BoxPacketPut(t.get(), sizeof *t, 1, 1006, 1);
      GroupPresentFlags()[kGroupTendons - 1] = 1;
    }
    // Built last, when the packets and the presence flags are in place. A failure leaves this
    // helper only, and the test goes on.
    ASSERT_EQ(BuildSectionModel(*model, 0), 0);
  }

  // A document that already holds shear data and two described action rows.
  static void PutShearDocument() {
    StoreShearData(HandShearRecord());
    // The moments have opposite signs, so the two rows use opposite sides of the section.
    ShearActionRow rows[2] = {{0, 10 * kN, 250 * kN, {}}, {0, -10 * kN, 400 * kN, {}}};
    // Ten UTF-16 characters are 20 bytes. The terminating zero is not copied; it comes from the
    // zeroed description.
    std::memcpy(rows[0].description, u"Appoggio A", 20);
    std::memcpy(rows[1].description, u"Appoggio B", 20);
    BoxPacketPut(rows, sizeof rows, 2, kPkShearActions, 0);
    BoxPacketNew(2 * 56, 2, kPkShearResults, 0);
    // These two values live in the document settings and not in the shear packet, so a Cancel has
    // to restore them separately.
    DocSettings().webAngle = 0.1;
    DocSettings().strutCotangent = 2.0;
  }

  // Returns a copy, so a snapshot stays comparable after the wizard has rewritten the packet. A
  // missing packet gives an empty vector, just as a packet without rows does.
  static std::vector<std::byte> PacketBytes(int32_t code) {
    int32_t size = 0, items = 0, state = 0;
    const auto* p = static_cast<const std::byte*>(BoxPacketGet(size, items, code, state));
    return p == nullptr ? std::vector<std::byte>{} : std::vector<std::byte>(p, p + size);
  }
  static ShearActionRow Action(int32_t i) {
    ShearActionRow r{};
    const std::vector<std::byte> b = PacketBytes(kPkShearActions);
    // The index is 0-based, unlike the grid rows. Past the end the zeroed row is returned instead
    // of reading beyond the bytes: row 1 needs at least two full rows.
    if (b.size() >= (i + 1) * sizeof r) std::memcpy(&r, b.data() + i * sizeof r, sizeof r);
    return r;
  }
  static ShearResultRow Result(int32_t i) {
    ShearResultRow r{};
    const std::vector<std::byte> b = PacketBytes(kPkShearResults);
    if (b.size() >= (i + 1) * sizeof r) std::memcpy(&r, b.data() + i * sizeof r, sizeof r);
    return r;
  }
  static uint32_t TextColour(MaskRecord& m, int32_t row, int32_t field) {
    // The colour function returns text and background through its last two arguments; the tests
    // use the text colour alone.
    uint32_t text = 0, background = 0;
    InputCellColor(m, row, field, text, background);
    return text;
  }

  std::unique_ptr<SectionModel> model = std::make_unique<SectionModel>();
};

// Kind 1, lever arm 0.9 d: AUTO SET proposes the materials and the geometry,
// the strut angle refuses 2.6, and the grid shows the resistance of each row
// (values worked in the engine's tests: VEd 250 → VRcd 303.79, VRsd 511.70;
// VEd 400 → VRcd 400.0, VRsd 319.81, ratio 0.7995).
TEST_F(ShearWizardTest, ReinforcedMemberFromAutoSetToTheResults) {
  PutBeam();
  DocSettings().shearElementKind = 1;
  // Option 2 takes the lever arm as 0.9 d, option 1 computes it on the cracked section.
  DocSettings().words[kWordLeverArm] = 2;
  const double tol = 0.005;
  dialog.Expect(kMaskShear, kShearPageMaterials, 10, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.headerCount, 3);
        EXPECT_EQ(m.headerIds[0], kStrFirstShearKind);
        EXPECT_EQ(m.headerIds[2], kShearPageMaterials);
        EXPECT_EQ(m.fieldCount, 9);
        EXPECT_EQ(m.rowSize, 72);
        EXPECT_EQ(m.styles[1], kStylePositive);
        // Fields 4 and 5, fctd and cs, play no part for kind 1 and start disabled. For kind 2
        // field 5 is needed and editable.
        EXPECT_EQ(m.styles[3], kStyleDisabledFirst);
        EXPECT_EQ(m.styles[4], kStyleDisabledFirst);
        EXPECT_EQ(m.styles[8], kStyleNonNegative);
      })
      .Click(1, Answer::kRebuilt)
      .Inspect([&](MaskRecord& m) {
        EXPECT_TRUE(Near(RealCell(m, 1, 2), 24.9 * MPa, tol));
        EXPECT_TRUE(Near(RealCell(m, 1, 3), 14.11 * MPa, tol));
        // From the concrete of the beam: 0.7 · 0.30 · 24.9^(2/3) / 1.5 = 1.194 MPa. It is filled
        // in although its field stays disabled for this kind.
        EXPECT_TRUE(Near(RealCell(m, 1, 4), 1.194 * MPa, tol));
        EXPECT_EQ(RealCell(m, 1, 5), 1.5);
        EXPECT_TRUE(Near(RealCell(m, 1, 6), 450 * MPa, tol));
        EXPECT_TRUE(Near(RealCell(m, 1, 7), 391.30 * MPa, tol));
        EXPECT_EQ(RealCell(m, 1, 8), 0.5);
        // AUTO SET turns the proposed fields read-only, which needs a rebuilt mask; fields that
        // were disabled remain so, and field 9 can still be edited.
        for (int32_t f : {2, 3, 6, 7, 8}) EXPECT_EQ(m.styles[f - 1], kStyleReadOnlyZero) << f;
        EXPECT_EQ(m.styles[3], kStyleDisabledFirst);
        EXPECT_EQ(m.styles[8], kStyleNonNegative);
      })
      .Press(kDlgNext);
  dialog.Expect(kMaskShear, kShearPageGeometry, 14, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(IntCell(m, 1, 1), 0) << "AUTO SET is clear on every page that opens";
        EXPECT_EQ(m.fieldCount, 11);
        // One 4-byte tick and ten reals: 4 + 10 · 8 = 84.
        EXPECT_EQ(m.rowSize, 84);
        // With the 0.9 d option the two lever arms are read-only even before AUTO SET, since they
        // follow from the depths.
        EXPECT_EQ(m.styles[6], kStyleReadOnlyZero);
        EXPECT_EQ(m.styles[7], kStyleReadOnlyZero);
        EXPECT_EQ(m.styles[8], kStyleDisabledFirst);
        EXPECT_EQ(m.styles[9], kStyleDisabledFirst);
      })
      .Click(1, Answer::kRebuilt)
      .Inspect([&](MaskRecord& m) {
        // Area 0.25 · 0.6 = 0.15 m². The depth is 0.3 + 0.255 = 0.555 m on both sides because the
        // bars are symmetric, and the lever arm 0.9 · 0.555 = 0.4995 m.
        EXPECT_TRUE(Near(RealCell(m, 1, 2), 0.15, 1e-9));
        EXPECT_TRUE(Near(RealCell(m, 1, 3), 0.6, 1e-9));
        EXPECT_TRUE(Near(RealCell(m, 1, 4), 0.25, 1e-6));
        EXPECT_TRUE(Near(RealCell(m, 1, 5), 0.555, 1e-9));
        EXPECT_TRUE(Near(RealCell(m, 1, 6), 0.555, 1e-9));
        EXPECT_TRUE(Near(RealCell(m, 1, 7), 0.4995, 1e-9));
        EXPECT_TRUE(Near(RealCell(m, 1, 8), 0.4995, 1e-9));
        EXPECT_TRUE(Near(RealCell(m, 1, 9), kTwoBars20, 1e-9));
        EXPECT_TRUE(Near(RealCell(m, 1, 10), kTwoBars20, 1e-9));
        EXPECT_EQ(m.styles[1], kStyleReadOnlyZero);
        // The section holds no stirrups to derive this value from, so AUTO SET leaves it to be
        // typed in the next step.
        EXPECT_EQ(m.styles[10], kStylePositive) << "Ast stays editable";
      })
      .Set(1, 11, 1.0472e-3)
      .Press(kDlgNext);
  // A single box is expected: the cell takes 2.6, and it is the check behind Next that refuses it.
  // The 0 typed afterwards passes and lets the angle be chosen for each row.
  shell.AnswerBoxes({kIdOk});
  dialog.Expect(kMaskShear, kShearPageStrutAngle, 14, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.headerCount, 6);
        EXPECT_EQ(m.headerIds[2], 11312);
      })
      .Set(1, 1, 2.6)
      .PressKeptOpen(kDlgNext)
      .Set(1, 1, 0.0)
      .Press(kDlgNext);
  dialog.Expect(kMaskShear, kShearPageActions, 22, Dialog::kGrid)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.options, 37);
        EXPECT_EQ(m.rowSize, 64);
        // A document without shear actions opens an empty grid; the rows are appended by the
        // script.
        EXPECT_EQ(m.rowCount, 0);
        EXPECT_EQ(m.maxRows, 200);
        EXPECT_EQ(m.headerCount, 1);
      })
      .Append()
      .Set(1, 3, 250 * kN)
      .Append()
      .Set(2, 3, 400 * kN)
      .Inspect([&](MaskRecord& m) {
        // With cot θ 2.5: VRsd = 0.4995 · 1.0472e-3 · 391.3e6 · 2.5 = 511.7 kN and VRcd = 881.0 ·
        // 2.5 / 7.25 = 303.79 kN. The ratio is the smaller of them over VEd, 303.79 / 250 =
        // 1.2152.
        EXPECT_TRUE(Near(RealCell(m, 1, 4), 303.79 * kN, tol));
        EXPECT_TRUE(Near(RealCell(m, 1, 5), 511.70 * kN, tol));
        EXPECT_TRUE(Near(RealCell(m, 1, 6), 1.2152, tol));
        EXPECT_EQ(RealCell(m, 1, 7), 2.5);
        EXPECT_EQ(RealCell(m, 1, 8), 1.0);
        // At cot θ 2.5 the strut would carry just 303.79 kN, so the cotangent drops to 1.5625,
        // where VRcd = 881.0 · 1.5625 / 3.4414 = 400 kN equals VEd. The stirrups fall to 319.81 kN
        // with it and decide the ratio.
        EXPECT_TRUE(Near(RealCell(m, 2, 4), 400.0 * kN, tol));
        EXPECT_TRUE(Near(RealCell(m, 2, 5), 319.81 * kN, tol));
        EXPECT_TRUE(Near(RealCell(m, 2, 6), 0.7995, tol));
        EXPECT_TRUE(Near(RealCell(m, 2, 7), 1.5625, tol));
        // The colour belongs to the single cell and not to the row: the stirrup resistance and the
        // ratio are red, the strut resistance beside them is not.
        EXPECT_EQ(TextColour(m, 2, 5), kColourRed);
        EXPECT_EQ(TextColour(m, 2, 6), kColourRed);
        EXPECT_EQ(TextColour(m, 2, 4), kColourBlue) << "a read-only result within the resistance";
        EXPECT_EQ(TextColour(m, 1, 4), kColourBlue);
      })
      .Press(kDlgFinish);
  int32_t result = -1;
  InputVTAG(*model, result);
  EXPECT_EQ(result, 1);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, Message(14112));
  ShearData d;
  LoadShearData(d);
  EXPECT_EQ(d.ast, 1.0472e-3);
  EXPECT_TRUE(Near(d.zPlus, 0.4995, 1e-9));
  // The 0 is what gets stored, not the cotangent found for a row, so a later run chooses the angle
  // anew.
  EXPECT_EQ(DocSettings().strutCotangent, 0.0);
  EXPECT_EQ(Action(1).ved, 400 * kN);
  EXPECT_TRUE(Near(Result(1).vrsd, 319.81 * kN, tol));
}

// The computed lever arm of the cracked section (option [7] 1) is 0.5171 m.
TEST_F(ShearWizardTest, ComputedLeverArm) {
  PutBeam();
  DocSettings().shearElementKind = 1;
  DocSettings().words[kWordLeverArm] = 1;
  dialog.Expect(kMaskShear, kShearPageMaterials, 10, Dialog::kForm).Click(1, Answer::kRebuilt).Press(kDlgNext);
  // With the computed lever arm the field is open for typing until AUTO SET fills it, unlike under
  // the 0.9 d option.
  dialog.Expect(kMaskShear, kShearPageGeometry, 14, Dialog::kForm)
      .Inspect([](MaskRecord& m) { EXPECT_EQ(m.styles[6], kStylePositive); })
      .Click(1, Answer::kRebuilt)
      .Inspect([](MaskRecord& m) {
        // Slightly longer than 0.9 d = 0.4995 m, so the two options cannot be mistaken for each
        // other at this tolerance.
        EXPECT_TRUE(Near(RealCell(m, 1, 7), 0.5171, 2e-4));
        EXPECT_TRUE(Near(RealCell(m, 1, 8), 0.5171, 2e-4));
        EXPECT_EQ(m.styles[6], kStyleReadOnlyZero);
      })
      .Press(kDlgCancel);
  int32_t result = -1;
  InputVTAG(*model, result);
  EXPECT_EQ(result, 0);
}

// Cancel on the last page after every page was edited puts back the shear
// data, the rows with their descriptions, the web angle and the strut angle,
// and recomputes the results from them.
TEST_F(ShearWizardTest, CancelRestoresEveryPage) {
  PutBeam();
  DocSettings().shearElementKind = 1;
  PutShearDocument();
  // Taken before the wizard runs. Comparing whole packets also covers the descriptions, which a
  // comparison of the numbers would miss.
  const std::vector<std::byte> data = PacketBytes(kPkShearData);
  const std::vector<std::byte> actions = PacketBytes(kPkShearActions);
  dialog.Expect(kMaskShear, kShearPageMaterials, 10, Dialog::kForm)
      .Set(1, 2, 30 * MPa)
      .Set(1, 9, 0.2)
      .Press(kDlgNext);
  dialog.Expect(kMaskShear, kShearPageGeometry, 14, Dialog::kForm).Set(1, 2, 0.2).Press(kDlgNext);
  // The stored 2.0 has to be shown first; only then does changing it to 1.5 prove that Cancel
  // brings it back.
  dialog.Expect(kMaskShear, kShearPageStrutAngle, 14, Dialog::kForm)
      .Inspect([](MaskRecord& m) { EXPECT_EQ(RealCell(m, 1, 1), 2.0); })
      .Set(1, 1, 1.5)
      .Press(kDlgNext);
  dialog.Expect(kMaskShear, kShearPageActions, 22, Dialog::kGrid)
      .Inspect([](MaskRecord& m) { EXPECT_EQ(m.rowCount, 2); })
      .Set(1, 3, 999 * kN)
      .Append()
      .Set(3, 3, 1 * kN)
      .Press(kDlgCancel);
  int32_t result = -1;
  InputVTAG(*model, result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(PacketBytes(kPkShearData), data);
  EXPECT_EQ(PacketBytes(kPkShearActions), actions);
  EXPECT_EQ(DocSettings().webAngle, 0.1);
  EXPECT_EQ(DocSettings().strutCotangent, 2.0);
  // cot θ 2.0: VRcd = 881.0 kN·2/5 = 352.4 kN for the first row.
  EXPECT_EQ(PacketBytes(kPkShearResults).size(), 2 * sizeof(ShearResultRow));
  EXPECT_EQ(Result(0).cotTheta, 2.0);
  EXPECT_TRUE(Near(Result(0).vrcd, 352.4 * kN, 0.005));
}

// Storing the grid keeps the descriptions the rows carry.
TEST_F(ShearWizardTest, DescriptionsSurviveFinish) {
  PutBeam();
  // Kind 2 skips the strut angle page, so the script goes from the geometry to the actions.
  DocSettings().shearElementKind = 2;
  PutShearDocument();
  dialog.Expect(kMaskShear, kShearPageMaterials, 10, Dialog::kForm).Press(kDlgNext);
  dialog.Expect(kMaskShear, kShearPageGeometry, 14, Dialog::kForm).Press(kDlgNext);
  dialog.Expect(kMaskShear, kShearPageActions, 22, Dialog::kGrid)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.options, 229);
        // Five columns of 8 bytes. The descriptions have no cell in the grid and must be carried
        // beside it, which is what could lose them on storing.
        EXPECT_EQ(m.rowSize, 40);
        EXPECT_EQ(m.headerCount, 2);
        EXPECT_EQ(m.labelIds[4], 12355);
        EXPECT_GT(RealCell(m, 1, 4), 0.0) << "the results show as the page opens";
      })
      .Set(1, 3, 300 * kN)
      .Press(kDlgFinish);
  int32_t result = -1;
  InputVTAG(*model, result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Action(0).ved, 300 * kN);
  EXPECT_EQ(std::u16string(Action(0).description), u"Appoggio A");
  EXPECT_EQ(std::u16string(Action(1).description), u"Appoggio B");
}

// Rows deleted, inserted and edited in the grid: each description goes with
// its row (A: VEd 250 kN, B: VEd 400 kN); a new row has none.
TEST_F(ShearWizardTest, DescriptionsMoveWithTheirRows) {
  // One way of editing the grid, with the shears and descriptions expected in the packet
  // afterwards, in row order.
  struct Case {
    const char* name;
    // Adds its steps to the grid's script; they are played later, inside InputVTAG.
    std::function<void(ScriptedDialog::Script&)> steps;
    std::vector<double> ved;  // kN
    std::vector<std::u16string> descriptions;
  };
  // Insert puts the new row at the given position and moves that row down: Insert(1) leads to new,
  // A, B. An inserted row that is never typed in is still stored, with VEd 0.
  const std::vector<Case> cases = {
      {"A deleted", [](ScriptedDialog::Script& g) { g.Delete(1, 1); }, {400}, {u"Appoggio B"}},
      {"B deleted", [](ScriptedDialog::Script& g) { g.Delete(2, 2); }, {250}, {u"Appoggio A"}},
      {"A deleted, then B edited", [](ScriptedDialog::Script& g) { g.Delete(1, 1).Set(1, 3, 450 * kN); }, {450},
       {u"Appoggio B"}},
      {"a row inserted before A and typed",
       [](ScriptedDialog::Script& g) { g.Insert(1).Set(1, 3, 100 * kN); }, {100, 250, 400},
       {u"", u"Appoggio A", u"Appoggio B"}},
      {"a row inserted between them", [](ScriptedDialog::Script& g) { g.Insert(2); }, {250, 0, 400},
       {u"Appoggio A", u"", u"Appoggio B"}},
  };
  PutBeam();
  DocSettings().shearElementKind = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Finish stores the edited rows, so the two original ones are written again for every case.
    PutShearDocument();
    dialog.Expect(kMaskShear, kShearPageMaterials, 10, Dialog::kForm).Press(kDlgNext);
    dialog.Expect(kMaskShear, kShearPageGeometry, 14, Dialog::kForm).Press(kDlgNext);
    ScriptedDialog::Script& grid = dialog.Expect(kMaskShear, kShearPageActions, 22, Dialog::kGrid);
    c.steps(grid);
    grid.Press(kDlgFinish);
    int32_t result = -1;
    InputVTAG(*model, result);
    EXPECT_EQ(result, 1);
    // Checked before the loop: a row beyond the end would read as zeros and could pass for an
    // untyped row.
    ASSERT_EQ(PacketBytes(kPkShearActions).size(), c.ved.size() * sizeof(ShearActionRow));
    for (size_t i = 0; i < c.ved.size(); ++i) {
      EXPECT_EQ(Action(static_cast<int32_t>(i)).ved, c.ved[i] * kN) << i;
      EXPECT_EQ(std::u16string(Action(static_cast<int32_t>(i)).description), c.descriptions[i]) << i;
    }
  }
}

// Kind 3 reads each row's stresses on the wizard's section: the 250 × 600
// rectangle (I = 0.25·0.6³/12 = 4.5e-3 m⁴) under M ±10 kNm is stretched by
// 10e3·0.3/4.5e-3 = 0.667 MPa at an edge, within fctd = 1.1938 MPa: [4.1.24],
// 0.7·0.25·0.555·1.1938e6 = 115.95 kN for either sign (d = 0.555 m); under
// M 200 kNm by 13.33 MPa: [4.1.23], 59.75 kN (the engine's hand values of
// kind 2 for this web: k 1.6003, ρl 4.528e-3, cs 1.5), short of VEd 400 kN.
TEST_F(ShearWizardTest, PrestressedKindChecksCrackedRowsByExpression4123) {
  PutBeam();
  DocSettings().shearElementKind = 3;
  DocSettings().words[kWordLeverArm] = 1;
  PutShearDocument();
  // Has to follow PutShearDocument, which sets the angle to 0.1; the hand values hold for a
  // vertical web.
  DocSettings().webAngle = 0.0;
  const double tol = 0.005;
  dialog.Expect(kMaskShear, kShearPageMaterials, 10, Dialog::kForm).Click(1, Answer::kRebuilt).Press(kDlgNext);
  dialog.Expect(kMaskShear, kShearPageGeometry, 14, Dialog::kForm).Click(1, Answer::kRebuilt).Press(kDlgNext);
  dialog.Expect(kMaskShear, kShearPageActions, 22, Dialog::kGrid)
      .Inspect([&](MaskRecord& m) {
        // Rows with moments of +10 and -10 kNm are both uncracked and give the same resistance, so
        // the sign of the moment does not decide which expression is used.
        EXPECT_TRUE(Near(RealCell(m, 1, 4), 115.95 * kN, tol));
        EXPECT_TRUE(Near(RealCell(m, 2, 4), 115.95 * kN, tol));
      })
      .Set(2, 2, 200 * kN)
      .Inspect([&](MaskRecord& m) {
        EXPECT_TRUE(Near(RealCell(m, 1, 4), 115.95 * kN, tol));
        EXPECT_TRUE(Near(RealCell(m, 2, 4), 59.75 * kN, tol));
        // The ratio is 59.75 / 400 = 0.149, so both cells of the row turn red.
        EXPECT_TRUE(Near(RealCell(m, 2, 5), 59.75 / 400, tol));
        EXPECT_EQ(TextColour(m, 2, 4), kColourRed);
        EXPECT_EQ(TextColour(m, 2, 5), kColourRed);
      })
      .Press(kDlgFinish);
  int32_t result = -1;
  InputVTAG(*model, result);
  EXPECT_EQ(result, 1);
  // The result row has no column of its own for the expression used; alphaC carries its code for
  // this kind.
  EXPECT_EQ(Result(0).alphaC, kShearExpression4124);
  EXPECT_EQ(Result(1).alphaC, kShearExpression4123);
}

// Kind 2 with a tendon: three pages; fctd, fskw, fsdw and ν disabled on the
// first, Ast on the second, which shows the prestressing fields.
TEST_F(ShearWizardTest, MemberWithoutShearReinforcement) {
  // The tendon is what gives the prestressing fields 12 to 14 something to propose.
  PutBeam(true);
  DocSettings().shearElementKind = 2;
  dialog.Expect(kMaskShear, kShearPageMaterials, 10, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.headerIds[0], 12024);
        for (int32_t f : {4, 6, 7, 8}) EXPECT_EQ(m.styles[f - 1], kStyleDisabledFirst) << f;
        EXPECT_EQ(m.styles[4], kStylePositive);
      })
      .Click(1, Answer::kRebuilt)
      .Press(kDlgNext);
  dialog.Expect(kMaskShear, kShearPageGeometry, 14, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.fieldCount, 14);
        // One 4-byte tick and thirteen reals: 4 + 13 · 8 = 108, which is three reals more than the
        // page of 11 fields.
        EXPECT_EQ(m.rowSize, 108);
        EXPECT_EQ(m.styles[10], kStyleDisabledFirst);
        EXPECT_EQ(m.styles[12], kStylePositive);
      })
      .Click(1, Answer::kRebuilt)
      .Inspect([](MaskRecord& m) {
        EXPECT_TRUE(Near(RealCell(m, 1, 13), 1e-4, 1e-12)) << "Api";
        // The tendon's area times its stress: 1e-4 m² · 1000 MPa = 100 kN.
        EXPECT_TRUE(Near(RealCell(m, 1, 14), 100 * kN, 1e-12)) << "Fzp";
        for (int32_t f : {12, 13, 14}) EXPECT_EQ(m.styles[f - 1], kStyleReadOnlyZero) << f;
      })
      .Press(kDlgCancel);
  int32_t result = -1;
  InputVTAG(*model, result);
  EXPECT_EQ(result, 0);
}

TEST_F(ShearWizardTest, ChecksOfThePages) {
  // One invalid change to otherwise valid data, with the message identifiers it must give in their
  // order. The setup is a plain function pointer, so its lambdas capture nothing.
  struct Case {
    int32_t kind, page;
    void (*setup)(ShearData&);
    std::vector<int32_t> ids;
  };
  auto valid = [](ShearData& d) {
    d = ShearData{24.9 * MPa, 14.11 * MPa, 450 * MPa, 391.3 * MPa, 0.5, 1.19 * MPa, 1.5, 0.15, 0.6, 0.25,
                  0.555,      0.555,       0.4995,    0.4995,       1e-3, 1e-4,       1e-4, 0,    0,   0};
  };
  // The member kind decides which fields count: a ν of 0 is an error for kind 1 and ignored for
  // kind 2, a negative Ast or Ali likewise depends on it. With everything at 0 the geometry of
  // kind 1 does not report Ast, so 0 is allowed there and a negative value is not.
  const Case cases[] = {
      {1, kShearPageMaterials, [](ShearData& d) { d = {}; }, {18481, 18482, 18481, 18482, 14111}},
      {3, kShearPageMaterials, [](ShearData& d) { d.fctd = 0; }, {18482}},
      {2, kShearPageMaterials, [](ShearData& d) { d.cs = 0; }, {17257}},
      {1, kShearPageMaterials, [](ShearData& d) { d.nu = 1.1; }, {14111}},
      {2, kShearPageMaterials, [](ShearData& d) { d.nu = 0; }, {}},
      {1, kShearPageGeometry, [](ShearData& d) { d = {}; }, {14100, 14101, 14102, 14103, 14104}},
      // A depth or a lever arm of one side alone is refused as well.
      {1, kShearPageGeometry, [](ShearData& d) { d.dMinus = 0; }, {14103}},
      {1, kShearPageGeometry, [](ShearData& d) { d.dPlus = 0; }, {14103}},
      {1, kShearPageGeometry, [](ShearData& d) { d.zMinus = 0; }, {14104}},
      {1, kShearPageGeometry, [](ShearData& d) { d.zPlus = 0; }, {14104}},
      {2, kShearPageGeometry, [](ShearData& d) { d.zPlus = -0.1; }, {14104}},
      {1, kShearPageGeometry, [](ShearData& d) { d.ast = -1e-4; }, {14106}},
      {2, kShearPageGeometry, [](ShearData& d) { d.ast = -1e-4; }, {}},
      {2, kShearPageGeometry, [](ShearData& d) { d.ali = -1e-4; }, {14107}},
      {1, kShearPageGeometry, [](ShearData& d) { d.ali = -1e-4; }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases << ": kind " << c.kind << " page " << c.page);
    DocSettings().shearElementKind = c.kind;
    ShearData d;
    valid(d);
    c.setup(d);
    // The check reads the stored packet and the document settings, not an argument, so the data
    // and the kind must be in place before the call.
    StoreShearData(d);
    MessageList list;
    MsgListInit(list);
    InputVTAG_Check(list, c.page);
    std::vector<std::string> expected;
    for (int32_t id : c.ids) expected.push_back(Message(id));
    EXPECT_EQ(ListTexts(list), expected);
    // Equal counts mean that each finding of these cases is an error and none a mere warning.
    EXPECT_EQ(list.errors, list.count);
    MsgListFree(list);
  }

  MessageList list;
  MsgListInit(list);
  DocSettings().webAngle = 0.8;
  InputVTAG_Check(list, kShearPageMaterials);
  EXPECT_EQ(ListTexts(list), std::vector<std::string>{Message(14113)});
  // The web angle of 0.8 is reported but not counted as an error, so such a finding does not raise
  // the count that the next assertions build on.
  EXPECT_EQ(list.errors, 0);
  // The list is not cleared in between, so the errors add up: 0.8 and 2.6 are refused, while 0 and
  // the limits 1.0 and 2.5 pass, which makes 2.
  for (double cot : {0.8, 2.6, 0.0, 1.0, 2.5}) {
    DocSettings().strutCotangent = cot;
    InputVTAG_Check(list, kShearPageStrutAngle);
  }
  EXPECT_EQ(list.errors, 2);
  MsgListFree(list);
}

// A section with a structural steel part is refused with the two lines of
// 14284 and no wizard; one with tendons opens it on new packets.
TEST_F(ShearWizardTest, ShearCommandRefusesForeignSections) {
  PutBeam();
  // The flag alone makes the section foreign; no steel geometry is stored. It is cleared again
  // before the second part.
  GroupPresentFlags()[kGroupSteel - 1] = 1;
  shell.AnswerBoxes({kIdOk});
  int32_t notDone = -1;
  PrepareShearCheck(*model, notDone);
  EXPECT_EQ(notDone, 1);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, Message(14284));
  EXPECT_NE(shell.boxes[0].text.find("Verifica a taglio non ammessa, sezione non coerente:"), std::string::npos);
  EXPECT_NE(shell.boxes[0].text.find("non ammesso Sezione in acciaio e Sezione getto integrativo."), std::string::npos);
  EXPECT_EQ(shell.boxes[0].type, kMbOk | kMbIconError);
  // The refusal comes before any shear packet is created.
  EXPECT_TRUE(PacketBytes(kPkShearData).empty());

  GroupPresentFlags()[kGroupSteel - 1] = 0;
  PutBeam(true);
  DocSettings().shearElementKind = 3;
  dialog.Expect(kMaskShear, kShearPageMaterials, 10, Dialog::kForm)
      .Inspect([](MaskRecord& m) { EXPECT_EQ(m.headerIds[0], 12025); })
      .Click(1, Answer::kRebuilt)
      .Press(kDlgNext);
  dialog.Expect(kMaskShear, kShearPageGeometry, 14, Dialog::kForm).Click(1, Answer::kRebuilt).Press(kDlgNext);
  dialog.Expect(kMaskShear, kShearPageActions, 22, Dialog::kGrid).Press(kDlgFinish);
  PrepareShearCheck(*model, notDone);
  EXPECT_EQ(notDone, 0);
  EXPECT_EQ(PacketBytes(kPkShearData).size(), sizeof(ShearData));
  // The descriptor is read because the bytes of a packet without rows look the same as those of a
  // missing one; the code shows that it exists.
  PacketDescriptor d;
  BoxPacketDescriptor(d, kPkShearActions, 1);
  EXPECT_EQ(d.code, kPkShearActions);
  EXPECT_EQ(d.items, 0);

  // Without a concrete outline the command refuses with a box of its own, and no page is queued
  // for it.
  model->vertexCount[kGroupConcrete - 1] = 0;
  shell.AnswerBoxes({kIdOk});
  PrepareShearCheck(*model, notDone);
  EXPECT_EQ(notDone, 1);
  // OK is not among the results the wizard expects from a page. It must stop under its own name
  // instead of storing or going on.
  shell.maskHandler = [](MaskPointer, int32_t, bool) { return kDlgOk; };
  int32_t result = 0;
  EXPECT_EQ(FatalIdentifier([&] { InputVTAG(*model, result); }), "InputVTAG");
}

}  // namespace
}  // namespace ek::test
