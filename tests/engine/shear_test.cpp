#include "engine/shear.h"
#include "resources/string_ids.h"

#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "run/section_reader.h"
#include "store/box.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/shear_record.h"

namespace ek {
namespace {

using std::numbers::pi;
constexpr double MPa = 1e6;
constexpr double kN = 1e3;
constexpr double kBar20 = pi * 0.01 * 0.01;
using test::kTwoBars20;

// Relative closeness, for the values worked by hand.
::testing::AssertionResult Near(double actual, double expected, double relative) {
  if (std::fabs(actual - expected) <= std::fabs(expected) * relative) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not within " << relative * 100 << " % of " << expected;
}

class ShearTest : public test::EngineTest {
 protected:
  static ShearData HandRecord() { return test::HandShearRecord(); }

  // Packets 2001, 4024 and a zero 6301 of resultRows rows (-1: as many as the actions).
  static void PutShear(const ShearData& d, const std::vector<ShearActionRow>& actions, int32_t resultRows = -1) {
    StoreShearData(d);
    const auto n = static_cast<int32_t>(actions.size());
    BoxPacketPut(actions.data(), n * static_cast<int32_t>(sizeof(ShearActionRow)), n, kPkShearActions, 0);
    const int32_t r = resultRows < 0 ? n : resultRows;
    BoxPacketNew(r * static_cast<int32_t>(sizeof(ShearResultRow)), r, kPkShearResults, 0);
  }

  static ShearResultRow Result(int32_t i) {
    int32_t size = 0, items = 0, state = 0;
    const auto* p = static_cast<const ShearResultRow*>(BoxPacketGet(size, items, kPkShearResults, state));
    EXPECT_NE(p, nullptr);
    EXPECT_GT(size, i * static_cast<int32_t>(sizeof(ShearResultRow)));
    return p == nullptr ? ShearResultRow{} : p[i];
  }

  // The 250 × 600 mm rectangle centred on the origin with 4 Ø20 at
  // (±80, ±255) mm, C25/30 (Ecm 31447 MPa) and B450C bars.
  void PutBeam(bool bars = true) {
    PutRectangle(kGroupConcrete, 0.25, 0.6);
    if (bars) {
      PutBars(kGroupBars, {{0.08, 0.255, kBar20}, {-0.08, 0.255, kBar20}, {-0.08, -0.255, kBar20},
                           {0.08, -0.255, kBar20}});
    }
    PutMaterial(5202, {30 * MPa, 31447 * MPa, 1, -9.75 * MPa, 0},
                {30 * MPa, 24.9 * MPa, 31447 * MPa, 1.5, 0, 0, -0.002, -0.0035, -0.00175, -0.0035});
    PutMaterial(5204, {450 * MPa, 200000 * MPa, 1, -255 * MPa, 255 * MPa},
                {450 * MPa, 540 * MPa, 200000 * MPa, 1.15, 0.0675, 0.075});
    ASSERT_EQ(BuildSectionModel(*model, 0), 0);
  }
};

// Kind 1, N = 0, M ≥ 0 (z+), cot θ computed:
//   fcd·ν·bw·z·αc = 14.11e6·0.5·0.25·0.4995 = 881.0 kN
//   VEd 250: X = 3.524, cot θ = (X + √(X² − 4))/2 = 3.213 → 2.5;
//            VRcd = 881.0·2.5/7.25 = 303.79, VRsd = 391.30e6·0.4995·1.0472e-3·2.5 = 511.70,
//            VRd/VEd = 303.79/250 = 1.2152
//   VEd 400: X = 2.2026, cot θ = 1.5625; VRcd = 400.0, VRsd = 319.81, VRd/VEd = 0.7995
TEST_F(ShearTest, StrutAndTieByHand) {
  DocSettings().shearElementKind = 1;
  PutShear(HandRecord(), {{0, 10 * kN, 250 * kN, {}}, {0, 0, -400 * kN, {}}});
  ShearResistanceSLU(*model);
  const double tol = 0.005;
  const ShearResultRow a = Result(0);
  EXPECT_EQ(a.cotTheta, 2.5);
  EXPECT_EQ(a.alphaC, 1.0);
  EXPECT_EQ(a.sigmaCp, 0.0);
  EXPECT_TRUE(Near(a.vrcd, 303.79 * kN, tol));
  EXPECT_TRUE(Near(a.vrsd, 511.70 * kN, tol));
  EXPECT_EQ(a.vrd, a.vrcd);
  EXPECT_TRUE(Near(a.ratio, 1.2152, tol));
  const ShearResultRow b = Result(1);
  EXPECT_TRUE(Near(b.cotTheta, 1.5625, tol));
  EXPECT_TRUE(Near(b.vrcd, 400.0 * kN, tol));
  EXPECT_TRUE(Near(b.vrsd, 319.81 * kN, tol));
  EXPECT_EQ(b.vrd, b.vrsd);
  EXPECT_TRUE(Near(b.ratio, 0.7995, tol));
}

// The cot θ setting is bounded to [1, 2.5]; 0 means computed, and a zero
// shear then takes 2.5 with the ratio 99.99. A mean compression of fcd or
// more leaves no strut (αc 0).
TEST_F(ShearTest, StrutAngleSettingAndCompressionBands) {
  DocSettings().shearElementKind = 1;
  struct Case {
    double setting, n, ved, cot, alphaC, ratio;
  };
  const Case cases[] = {
      {3.0, 0, 250 * kN, 2.5, 1.0, -1},
      {0.5, 0, 250 * kN, 1.0, 1.0, -1},
      {0.0, 0, 0, 2.5, 1.0, 99.99},
      // σcp = 1.0581 MPa, r = 0.075: αc = 1 + r
      {1.0, -0.158715 * MPa, 100 * kN, 1.0, 1.075, -1},
      // r = 0.3: 1.25; r = 0.6: 2.5·0.4 = 1.0; r = 1.2: 0
      {1.0, -0.3 * 14.11 * 0.15 * MPa, 100 * kN, 1.0, 1.25, -1},
      {1.0, -0.6 * 14.11 * 0.15 * MPa, 100 * kN, 1.0, 1.0, -1},
      {1.0, -1.2 * 14.11 * 0.15 * MPa, 100 * kN, 1.0, 0.0, 0.0},
      // tension: r < 0 gives 1
      {1.0, 100 * kN, 100 * kN, 1.0, 1.0, -1},
  };
  for (const Case& c : cases) {
    DocSettings().strutCotangent = c.setting;
    PutShear(HandRecord(), {{c.n, 0, c.ved, {}}});
    ShearResistanceSLU(*model);
    const ShearResultRow r = Result(0);
    EXPECT_TRUE(Near(r.cotTheta, c.cot, 1e-12)) << c.setting;
    EXPECT_TRUE(Near(r.alphaC, c.alphaC, 1e-4)) << c.n;
    if (c.ratio >= 0) {
      EXPECT_EQ(r.ratio, c.ratio) << c.n;
    }
    if (c.alphaC == 0.0) {
      EXPECT_EQ(r.vrcd, 0.0);
    }
  }
}

// Kind 2, d 555 mm, bw 250 mm, Asl = Ali = 6.2832e-4 m² (M ≥ 0), fck 24.9, cs 1.5:
//   k = 1 + √(200/555) = 1.6003, ρl = 6.2832e-4/(0.25·0.555) = 4.528e-3
//   0.18·k·(100·ρl·fck)^(1/3)/cs = 0.4307 MPa ≥ vmin = 0.035·k^1.5·√fck = 0.3536 MPa
//   N 0:      VRd = 0.4307·250·555 = 59.75 kN
//   N −200:   σcp = 200e3/0.15 = 1.3333 MPa < 0.2·fcd; VRd = (0.4307 + 0.2)·138750 = 87.50 kN
// Kind 3, fctd 1.1938 MPa, N 0: VRd = 0.7·0.25·0.555·1.1938e6 = 115.95 kN
TEST_F(ShearTest, MembersWithoutShearReinforcementByHand) {
  const double tol = 0.005;
  DocSettings().shearElementKind = 2;
  PutShear(HandRecord(), {{0, 50 * kN, 50 * kN, {}}, {-200 * kN, 0, 100 * kN, {}}});
  ShearResistanceSLU(*model);
  EXPECT_TRUE(Near(Result(0).vrd, 59.75 * kN, tol));
  EXPECT_TRUE(Near(Result(0).ratio, 59.75 / 50, tol));
  EXPECT_TRUE(Near(Result(1).vrd, 87.50 * kN, tol));
  EXPECT_TRUE(Near(Result(1).sigmaCp, 1.3333 * MPa, tol));

  DocSettings().shearElementKind = 3;
  test::PutHandSection(*model);  // unstressed under N 0, M 0
  PutShear(HandRecord(), {{0, 0, 100 * kN, {}}});
  ShearResistanceSLU(*model);
  EXPECT_TRUE(Near(Result(0).vrd, 115.95 * kN, tol));
  EXPECT_TRUE(Near(Result(0).ratio, 1.1595, tol));
}

// d = 100 mm: k = 1 + √2 = 2.414 is bounded to 2, ρl to 0.02 (Asl 5e-4 on
// 0.25·0.1): 0.18·2·(100·0.02·25)^(1/3)/1.5 = 0.8842 MPa, VRd = 0.8842·250·100 = 22.10 kN.
// Kinds 2 and 3 write VRd, the ratio and σcp only.
TEST_F(ShearTest, ShallowMemberBoundsAndTheFieldsKindsTwoAndThreeWrite) {
  DocSettings().shearElementKind = 2;
  ShearData d = HandRecord();
  d.fck = 25 * MPa;
  d.dPlus = 0.1;
  d.zPlus = 0.09;
  d.ali = 5e-4;
  PutShear(d, {{0, 0, 10 * kN, {}}});
  int32_t size = 0, items = 0, state = 0;
  auto* row = static_cast<ShearResultRow*>(BoxPacketGet(size, items, kPkShearResults, state));
  *row = {7, 7, 7, 7, 7, 7, 7};
  ShearResistanceSLU(*model);
  const ShearResultRow r = Result(0);
  EXPECT_TRUE(Near(r.vrd, 22.10 * kN, 0.005));
  EXPECT_EQ(r.vrcd, 7.0);
  EXPECT_EQ(r.vrsd, 7.0);
  EXPECT_EQ(r.alphaC, 7.0);
  EXPECT_EQ(r.cotTheta, 7.0);
  EXPECT_EQ(r.sigmaCp, 0.0);
}

// A results packet shorter than the actions gets only the rows it holds; a
// record without area, width, depth or arm gives zero results, not infinities;
// a tension beyond the tensile strength leaves kind 3 no resistance.
TEST_F(ShearTest, ShortResultsDegenerateRecordAndTensionGiveFiniteResults) {
  DocSettings().shearElementKind = 1;
  PutShear(HandRecord(), {{0, 0, 250 * kN, {}}, {0, 0, 400 * kN, {}}, {0, 0, 100 * kN, {}}}, 1);
  ShearResistanceSLU(*model);
  int32_t size = 0, items = 0, state = 0;
  BoxPacketGet(size, items, kPkShearResults, state);
  EXPECT_EQ(size, 56);
  EXPECT_TRUE(Near(Result(0).vrcd, 303.79 * kN, 0.005));

  for (int32_t kind = 1; kind <= 3; ++kind) {
    DocSettings().shearElementKind = kind;
    for (double ShearData::*field : {&ShearData::ac, &ShearData::bw, &ShearData::dPlus, &ShearData::zPlus}) {
      ShearData d = HandRecord();
      d.*field = 0.0;
      PutShear(d, {{-100 * kN, 0, 250 * kN, {}}});
      ShearResistanceSLU(*model);
      const ShearResultRow r = Result(0);
      EXPECT_EQ(r.vrd, 0.0) << kind;
      EXPECT_EQ(r.ratio, 0.0) << kind;
      EXPECT_EQ(r.sigmaCp, 0.0) << kind;
      EXPECT_EQ(r.vrcd, 0.0) << kind;
    }
  }

  DocSettings().shearElementKind = 3;
  PutShear(HandRecord(), {{500 * kN, 0, 100 * kN, {}}});  // σcp = −3.33 MPa < −fctd
  ShearResistanceSLU(*model);
  EXPECT_EQ(Result(0).vrd, 0.0);
  EXPECT_EQ(Result(0).ratio, 0.0);

  // No element kind: the rows stay as they are.
  DocSettings().shearElementKind = 0;
  PutShear(HandRecord(), {{0, 0, 100 * kN, {}}});
  ShearResistanceSLU(*model);
  EXPECT_EQ(Result(0).vrd, 0.0);
  EXPECT_EQ(Result(0).ratio, 0.0);
}

TEST_F(ShearTest, WidthAtALevel) {
  const Vertex rectangle[4] = {{0.15, 0.25}, {-0.15, 0.25}, {-0.15, -0.25}, {0.15, -0.25}};
  // A T: flange 0.8 × 0.1 on top (small y), web 0.2 below, 0.5 high in all.
  const Vertex tee[8] = {{0.4, -0.25}, {0.4, -0.15}, {0.1, -0.15}, {0.1, 0.25},
                         {-0.1, 0.25}, {-0.1, -0.15}, {-0.4, -0.15}, {-0.4, -0.25}};
  struct Case {
    const Vertex* polygon;
    int32_t count;
    double y, width;
  };
  const Case cases[] = {
      {rectangle, 4, 0.0, 0.3},   {rectangle, 4, 0.25, 0.3}, {rectangle, 4, -0.25, 0.3},
      {rectangle, 4, 1.0, 0.3},   {tee, 8, -0.2, 0.8},       {tee, 8, 0.0, 0.2},
      {tee, 8, -0.15, 0.2},  // at the step the narrower side counts
      {rectangle, 0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    double width = -1;
    SectionWidthAtLevel(width, c.y, c.polygon, c.count);
    EXPECT_TRUE(Near(width, c.width, 1e-6)) << c.y;
  }
  const Vertex flat[3] = {{0, 0}, {1, 0}, {2, 0}};
  double width = -1;
  SectionWidthAtLevel(width, 0.0, flat, 3);
  EXPECT_EQ(width, 0.0);
}

// The cracked 250 × 600 section with 4 Ø20 (n = 200000/31447): the neutral
// axis settles where the compressed concrete and the bars balance, giving
// d = 0.3 + 0.255 = 0.555 m and z = 0.5171 m for both signs.
TEST_F(ShearTest, CrackedSectionDepthsAndArms) {
  PutBeam();
  double dm = 0, dp = 0, zm = 0, zp = 0;
  int32_t failed = -1;
  CrackedSectionDepthAndArm(*model, dm, dp, zm, zp, failed);
  EXPECT_EQ(failed, 0);
  EXPECT_TRUE(Near(dm, 0.555, 1e-9));
  EXPECT_TRUE(Near(dp, 0.555, 1e-9));
  EXPECT_TRUE(Near(zm, 0.5171, 2e-4));
  EXPECT_TRUE(Near(zp, 0.5171, 2e-4));

  // Without reinforcement there is no cracked section.
  GroupPresentFlags()[kGroupBars - 1] = 0;
  ASSERT_EQ(BuildSectionModel(*model, 0), 0);
  dm = dp = zm = zp = 1;
  CrackedSectionDepthAndArm(*model, dm, dp, zm, zp, failed);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(dm + dp + zm + zp, 0.0);
}

TEST_F(ShearTest, ProposedValuesOfEachPage) {
  PutBeam();
  DocSettings().words[kWordLeverArm] = 2;
  ShearData d{};
  d.ast = 1e-3;
  ShearAutoValues(*model, d, kShearPageMaterials);
  EXPECT_TRUE(Near(d.fck, 24.9 * MPa, 1e-12));
  EXPECT_TRUE(Near(d.fcd, 14.11 * MPa, 1e-12));
  EXPECT_TRUE(Near(d.fskw, 450 * MPa, 1e-12));
  EXPECT_TRUE(Near(d.fsdw, 391.30 * MPa, 1e-4));
  EXPECT_EQ(d.nu, 0.5);
  EXPECT_TRUE(Near(d.fctd, 1.1938 * MPa, 1e-4));
  EXPECT_EQ(d.cs, 1.5);
  EXPECT_EQ(d.ac, 0.0);

  ShearAutoValues(*model, d, kShearPageGeometry);
  EXPECT_TRUE(Near(d.ac, 0.15, 1e-12));
  EXPECT_TRUE(Near(d.h, 0.6, 1e-12));
  EXPECT_TRUE(Near(d.bw, 0.25, 1e-6));
  EXPECT_TRUE(Near(d.dPlus, 0.555, 1e-9));
  EXPECT_TRUE(Near(d.zMinus, 0.4995, 1e-9));
  EXPECT_TRUE(Near(d.zPlus, 0.4995, 1e-9));
  EXPECT_EQ(d.als, 0.0);
  DocSettings().words[kWordLeverArm] = 1;
  ShearAutoValues(*model, d, kShearPageGeometry);
  EXPECT_TRUE(Near(d.zPlus, 0.5171, 2e-4));
  // An unknown lever-arm mode keeps the four.
  DocSettings().words[kWordLeverArm] = 0;
  d.zPlus = 9;
  ShearAutoValues(*model, d, kShearPageGeometry);
  EXPECT_EQ(d.zPlus, 9.0);
  // The web angle narrows the width by its cosine.
  DocSettings().webAngle = 0.5;
  ShearAutoValues(*model, d, kShearPageGeometry);
  EXPECT_TRUE(Near(d.bw, 0.25 * std::cos(0.5), 1e-6));

  ShearAutoValues(*model, d, kShearPageReinforcement);
  EXPECT_TRUE(Near(d.als, kTwoBars20, 1e-12));
  EXPECT_TRUE(Near(d.ali, kTwoBars20, 1e-12));
  EXPECT_EQ(d.aps + d.api + d.fzp, 0.0);
  EXPECT_EQ(d.ast, 1e-3);  // never proposed
}

// Bars at yc ± H/4 exactly belong to neither side; tendons give Aps, Api and
// the prestress resultant ΣA·σp·cos α.
TEST_F(ShearTest, ReinforcementSidesAndPrestress) {
  PutRectangle(kGroupConcrete, 0.25, 0.6);
  PutBars(kGroupBars, {{0, -0.15, 1e-4}, {0, 0.15, 2e-4}, {0, -0.2, 3e-4}, {0, 0.2, 4e-4}});
  auto tendons = std::make_unique<TendonElement>();
  std::memset(tendons.get(), 0, sizeof *tendons);
  tendons->head.type = kTendonLayoutList;
  tendons->head.items = 2;
  tendons->tendons[0] = {0, -0.25, 1e-4, 0.0, 1000 * MPa};
  tendons->tendons[1] = {0, 0.25, 2e-4, 0.1, 1000 * MPa};
  BoxPacketPut(tendons.get(), sizeof *tendons, 1, 1006, 1);
  GroupPresentFlags()[kGroupTendons - 1] = 1;
  ASSERT_EQ(BuildSectionModel(*model, 0), 0);
  ShearData d{};
  ShearAutoValues(*model, d, kShearPageReinforcement);
  EXPECT_TRUE(Near(d.als, 3e-4, 1e-12));
  EXPECT_TRUE(Near(d.ali, 4e-4, 1e-12));
  EXPECT_TRUE(Near(d.aps, 1e-4, 1e-12));
  EXPECT_TRUE(Near(d.api, 2e-4, 1e-12));
  EXPECT_TRUE(Near(d.fzp, 1e-4 * 1000 * MPa + 2e-4 * 1000 * MPa * std::cos(0.1), 1e-12));
}

// A concrete section without bars or tendons: warning 14105 and the depths
// and arms of the farthest reinforcement, none here, so zeros.
TEST_F(ShearTest, NoCrackedSectionWarnsAndFallsBack) {
  PutBeam(false);
  DocSettings().words[kWordLeverArm] = 1;
  shell.AnswerBoxes({kIdOk});
  ShearData d{};
  d.dMinus = d.dPlus = d.zMinus = d.zPlus = 1;
  ShearAutoValues(*model, d, kShearPageGeometry);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, "Altezze utili e bracci coppie interne per sezione fessurata non calcolati");
  EXPECT_EQ(shell.boxes[0].type, kMbIconWarning);
  EXPECT_EQ(d.dMinus + d.dPlus + d.zMinus + d.zPlus, 0.0);
  EXPECT_TRUE(Near(d.ac, 0.15, 1e-12));
}

}  // namespace
}  // namespace ek
