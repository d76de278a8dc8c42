// The shear check of a prestressed I beam: the cracked section's depths and
// lever arms with an inclined tendon, and the kind-3 rows that bending
// cracks, which take expression [4.1.23] in place of [4.1.24].
//
// The section, lengths from its top edge (y grows downwards, the side a
// positive moment stretches): top flange 500 × 120, web 150 × 430, bottom
// flange 350 × 150 (H 700 mm); 2 Ø12 at 40 mm and 2 Ø16 at 660 mm; one
// tendon of 834 mm² at 620 mm with σp 1100 MPa; Rck 40 (fck 33.2 MPa,
// Ec = 22000·(41.2/10)^0.3 = 33642.78 MPa, γc 1.5), bars Es 200000 MPa,
// strands Ep 195000 MPa.
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "engine/shear.h"
#include "resources/string_ids.h"
#include "run/section_reader.h"
#include "store/box.h"
#include "tests/engine/engine_fixture.h"

namespace ek {
namespace {

using std::numbers::pi;
constexpr double MPa = 1e6;
constexpr double kN = 1e3;
constexpr double mm = 1e-3;

::testing::AssertionResult Near(double actual, double expected, double relative) {
  if (std::fabs(actual - expected) <= std::fabs(expected) * relative) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not within " << relative * 100 << " % of " << expected;
}

const double kEc = 22000 * MPa * std::pow(4.12, 0.3);
constexpr double kEs = 200000 * MPa;
constexpr double kEp = 195000 * MPa;
constexpr double kBars12 = 2 * pi * 6 * 6 * mm * mm;
constexpr double kBars16 = 2 * pi * 8 * 8 * mm * mm;
constexpr double kTendon = 834 * mm * mm;

class PrestressedIBeamTest : public test::EngineTest {
 protected:
  // The section with its tendon inclined by alfa (radians).
  void PutIBeam(double alfa) {
    PutPolygon(kGroupConcrete, {{-0.25, 0.0},
                                {0.25, 0.0},
                                {0.25, 0.12},
                                {0.075, 0.12},
                                {0.075, 0.55},
                                {0.175, 0.55},
                                {0.175, 0.7},
                                {-0.175, 0.7},
                                {-0.175, 0.55},
                                {-0.075, 0.55},
                                {-0.075, 0.12},
                                {-0.25, 0.12}});
    PutBars(kGroupBars, {{-0.2, 0.04, kBars12 / 2}, {0.2, 0.04, kBars12 / 2}, {-0.1, 0.66, kBars16 / 2},
                         {0.1, 0.66, kBars16 / 2}});
    auto tendons = std::make_unique<TendonElement>();
    std::memset(tendons.get(), 0, sizeof *tendons);
    tendons->head.type = kTendonLayoutList;
    tendons->head.items = 1;
    tendons->tendons[0] = {0.0, 0.62, kTendon, alfa, 1100 * MPa};
    BoxPacketPut(tendons.get(), sizeof *tendons, 1, 1006, 1);
    GroupPresentFlags()[kGroupTendons - 1] = 1;
    PutMaterial(5202, {40 * MPa, kEc, 1, -12 * MPa, 0},
                {40 * MPa, 33.2 * MPa, kEc, 1.5, 0, 0, -0.002, -0.0035, -0.00175, -0.0035});
    PutMaterial(5204, {450 * MPa, kEs, 1, -255 * MPa, 255 * MPa}, {450 * MPa, 540 * MPa, kEs, 1.15, 0.0675, 0.075});
    PutMaterial(5206, {1860 * MPa, kEp, 6.5, -1116 * MPa, 1116 * MPa},
                {1860 * MPa, 1670 * MPa, 1300 * MPa, 1600 * MPa, 1670 * MPa, 1780 * MPa, kEp, 1.15, 0.02, 0.035});
    ASSERT_EQ(BuildSectionModel(*model, 0), 0);
  }

  // The shear data the wizard proposes (AUTO SET on every page), lever arms
  // from the cracked section; with the tendon straight, the useful depths
  // worked by hand below (the code's within 1e-5).
  ShearData ProposedData() {
    DocSettings().words[kWordLeverArm] = 1;
    ShearData d{};
    for (int32_t page : {kShearPageMaterials, kShearPageGeometry, kShearPageReinforcement}) {
      ShearAutoValues(*model, d, page);
    }
    return d;
  }
  ShearData ProposedDataWithHandDepths() {
    ShearData d = ProposedData();
    EXPECT_TRUE(Near(d.dPlus, 0.633926, 1e-5));
    EXPECT_TRUE(Near(d.dMinus, 0.618564, 1e-5));
    d.dPlus = 0.633926;
    d.dMinus = 0.618564;
    return d;
  }

  // Packets 2001, 4024 and a fresh 6301, then the resistances.
  std::vector<ShearResultRow> Check(const ShearData& d, const std::vector<ShearActionRow>& actions) {
    StoreShearData(d);
    const auto n = static_cast<int32_t>(actions.size());
    BoxPacketPut(actions.data(), n * static_cast<int32_t>(sizeof(ShearActionRow)), n, kPkShearActions, 0);
    BoxPacketNew(n * static_cast<int32_t>(sizeof(ShearResultRow)), n, kPkShearResults, 0);
    ShearResistanceSLU(*model);
    int32_t size = 0, items = 0, state = 0;
    const auto* rows = static_cast<const ShearResultRow*>(BoxPacketGet(size, items, kPkShearResults, state));
    EXPECT_NE(rows, nullptr);
    return rows == nullptr ? std::vector<ShearResultRow>{} : std::vector<ShearResultRow>(rows, rows + n);
  }
};

// The cracked section under a unit moment, apart from the code's iteration:
// the neutral axis where the compressed concrete (a flange's rectangle of
// width b, depth c from its edge) balances the steel, each bar or tendon of
// axial stiffness EA at the distance u from the compressed edge (a tendon
// EpA·cos³α: its strain along its axis is cos²α that of the plane, and the
// section takes cos α of its force),
//   Ec·b·c²/2 = Σ EA·(u − c),  i.e.  (Ec·b/2)·c² + ΣEA·c − ΣEA·u = 0;
// then with the curvature k = 1/(Ec·b·c³/3 + Σ EA·(u − c)²) of M = 1 the
// tension T = k·Σ⁺ EA·(u − c) (the steel beyond c), which equals the
// compression C = k·(Ec·b·c²/2 + Σ⁻ EA·(c − u)), the lever arm z = 1/T and
// the useful depth d = Σ⁺ EA·(u − c)·u / Σ⁺ EA·(u − c).
struct HandCracked {
  double c, d, z, t, compression;
};
HandCracked CrackedByHand(double b, const std::vector<std::pair<double, double>>& steel /* u, EA */) {
  double ea = 0.0, eau = 0.0;
  for (const auto& [u, e] : steel) {
    ea += e;
    eau += e * u;
  }
  const double a = kEc * b / 2;
  const double c = (-ea + std::sqrt(ea * ea + 4 * a * eau)) / (2 * a);
  double stiffness = kEc * b * c * c * c / 3;
  for (const auto& [u, e] : steel) stiffness += e * (u - c) * (u - c);
  const double k = 1.0 / stiffness;
  double t = 0.0, tu = 0.0, compression = k * kEc * b * c * c / 2;
  for (const auto& [u, e] : steel) {
    if (u > c) {
      t += k * e * (u - c);
      tu += k * e * (u - c) * u;
    } else {
      compression += k * e * (c - u);
    }
  }
  return {c, tu / t, 1.0 / t, t, compression};
}

// With the tendon inclined at 15° (cos³ = 0.901221):
//   M > 0, top flange (b 500 mm) compressed: c = 116.452 mm (inside the
//   flange), d+ = 634.879 mm, z+ = 596.027 mm;
//   M < 0, bottom flange (b 350 mm) compressed: c = 67.124 mm, d− = 621.873 mm,
//   z− = 598.159 mm.
// A tendon counted with its whole A·Ep·ε in the tension (no cos³) gives
// T 7 % too large for M > 0 and z+ = 557.64 mm, d+ = 633.9 mm, z− = 593.88 mm.
// Kind 1 under N 0, cot θ set to 2, ν 0.5, bw 150 mm, 2 legs Ø8 every 200 mm
// (Ast = 5.0265e-4 m²/m), fcd = 0.85·33.2/1.5 = 18.8133 MPa, fsdw = 391.304 MPa:
//   Fzp = 834·1100·cos 15° = 886.14 kN, σcp = 886.14e3/177000 = 5.0064 MPa,
//   σcp/fcd = 0.2661: αc = 1.25;
//   VRcd = fcd·ν·bw·z·αc·cot θ/(1 + cot²θ) = 705.50 N/mm·z: 420.50 kN (z+), 422.00 kN (z−);
//   VRsd = fsdw·z·Ast·cot θ = 393.38 N/mm·z: 234.47 kN (z+), 235.30 kN (z−).
TEST_F(PrestressedIBeamTest, InclinedTendonKeepsTheLeverArmOfTheSectionsEquilibrium) {
  const double alfa = 15.0 * pi / 180.0;
  PutIBeam(alfa);
  double dm = 0, dp = 0, zm = 0, zp = 0;
  int32_t failed = -1;
  CrackedSectionDepthAndArm(*model, dm, dp, zm, zp, failed);
  ASSERT_EQ(failed, 0);

  const double c3 = std::pow(std::cos(alfa), 3);
  const double bars12 = kEs * kBars12 / (mm * mm), bars16 = kEs * kBars16 / (mm * mm);
  const double tendon = kEp * kTendon * c3 / (mm * mm);  // EA in N, lengths in mm below
  const HandCracked plus = CrackedByHand(500, {{40, bars12}, {660, bars16}, {620, tendon}});
  const HandCracked minus = CrackedByHand(350, {{660, bars12}, {40, bars16}, {80, tendon}});
  ASSERT_LT(plus.c, 120.0);   // within the top flange
  ASSERT_LT(minus.c, 150.0);  // within the bottom flange
  EXPECT_TRUE(Near(plus.t, plus.compression, 1e-12));
  EXPECT_TRUE(Near(minus.t, minus.compression, 1e-12));
  EXPECT_TRUE(Near(plus.d, 634.879, 2e-6));
  EXPECT_TRUE(Near(plus.z, 596.027, 2e-6));
  EXPECT_TRUE(Near(minus.d, 621.873, 2e-6));
  EXPECT_TRUE(Near(minus.z, 598.159, 2e-6));

  // The plane the code settles on cuts the same compressed concrete.
  EXPECT_TRUE(Near(dp, plus.d * mm, 1e-5));
  EXPECT_TRUE(Near(zp, plus.z * mm, 1e-5));
  EXPECT_TRUE(Near(dm, minus.d * mm, 1e-5));
  EXPECT_TRUE(Near(zm, minus.z * mm, 1e-5));

  DocSettings().shearElementKind = 1;
  DocSettings().strutCotangent = 2.0;
  ShearData d = ProposedData();
  d.ast = 2 * pi * 4 * 4 * mm * mm / 0.2;
  EXPECT_TRUE(Near(d.zPlus, 0.596027, 1e-5));
  EXPECT_TRUE(Near(d.fzp, 886.14 * kN, 1e-5));
  const std::vector<ShearResultRow> r = Check(d, {{0, 100 * kN, 200 * kN, {}}, {0, -100 * kN, 200 * kN, {}}});
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].alphaC, 1.25);
  EXPECT_EQ(r[0].cotTheta, 2.0);
  EXPECT_TRUE(Near(r[0].vrcd, 420.50 * kN, 2e-4));
  EXPECT_TRUE(Near(r[0].vrsd, 234.47 * kN, 2e-4));
  EXPECT_EQ(r[0].vrd, r[0].vrsd);
  EXPECT_TRUE(Near(r[1].vrcd, 422.00 * kN, 2e-4));
  EXPECT_TRUE(Near(r[1].vrsd, 235.30 * kN, 2e-4));
}

// The tendon straight (α = 0): the gross concrete section, by rectangles
// about the top edge,
//   A  = 500·120 + 150·430 + 350·150 = 60000 + 64500 + 52500 = 177000 mm²
//   S  = 60000·60 + 64500·335 + 52500·625 = 58.02e6 mm³, yg = 327.7966 mm
//   I  = Σ b·h³/12 + A_i·(y_i − yg)² = (72.0 + 993.8 + 98.4)e6
//        + 60000·267.7966² + 64500·7.2034² + 52500·297.2034² = 1.0107841e10 mm⁴
//   the tendon 620 − 327.7966 = 292.2034 mm below the barycentre:
//   P = 834·1100 = 917.4 kN, P/A = 5.1831 MPa, P·e = 268.067 kNm;
// the edge stresses, positive in tension,
//   top    = (N − P)/A + (P·e − M)·327.7966/I = (N − P)/A + (P·e − M)·3.24299e-8 /Nmm
//   bottom = (N − P)/A + (M − P·e)·372.2034/I = (N − P)/A + (M − P·e)·3.68232e-8 /Nmm
// against fctd = 0.7·0.3·33.2^(2/3)/1.5 = 1.44617 MPa. The bottom reaches
// fctd at M = 448.10 kNm, the top at M = 63.65 kNm (the prestress alone
// stretches it by 3.51 MPa).
// The cracked section (α = 0, as above): d+ = 633.926 mm, d− = 618.564 mm.
// σcp = P/A = 5.1831 MPa, taken as 0.2·fcd = 3.7627 MPa (also for N = −1000 kN).
//   [4.1.24] VRd = 0.7·bw·d·√((3.7627 + 1.4462)·1.4462) = 288.18 N/mm²·d:
//            182.687 kN (d+), 178.260 kN (d−)
//   [4.1.23] M ≥ 0: Asl = Ali + Api = 402.124 + 834 = 1236.124 mm²,
//            k = 1 + √(200/633.926) = 1.56169, ρl = 1236.124/(150·633.926) = 0.0130,
//            0.18·k·(100·ρl·33.2)^(1/3)/1.5 + 0.15·3.7627 = 0.65740 + 0.56440 = 1.22175 MPa
//            (above vmin + 0.15σ = 0.39358 + 0.56440): VRd = 1.22175·150·633.926 = 116.175 kN;
//            M < 0: Asl = Als = 226.195 mm², k = 1.56862, ρl = 0.0024378,
//            0.37793 + 0.56440 below vmin + 0.15σ = 0.39620 + 0.56440 = 0.96060 MPa:
//            VRd = 0.96060·150·618.564 = 89.129 kN.
TEST_F(PrestressedIBeamTest, KindThreeRowsCrackedInBendingTakeExpression4123) {
  PutIBeam(0.0);
  DocSettings().shearElementKind = 3;
  const ShearData d = ProposedDataWithHandDepths();
  ASSERT_TRUE(Near(d.fctd, 1.44617 * MPa, 1e-5));
  ASSERT_TRUE(Near(d.fzp, 917.4 * kN, 1e-12));
  ASSERT_TRUE(Near(d.ali + d.api, 1236.124 * mm * mm, 1e-6));
  ASSERT_TRUE(Near(d.als + d.aps, 226.195 * mm * mm, 1e-5));

  const GrossConcreteSection gross = ShearGrossSection(*model);
  EXPECT_TRUE(Near(gross.area, 0.177, 1e-12));
  EXPECT_TRUE(Near(gross.yg - gross.yTop, 0.3277966, 1e-6));
  EXPECT_TRUE(Near(gross.yBottom - gross.yTop, 0.7, 1e-12));
  EXPECT_TRUE(Near(gross.inertia, 1.0107841e-2, 1e-6));
  EXPECT_TRUE(Near(gross.yPrestress - gross.yg, 0.2922034, 1e-6));

  struct Row {
    const char* what;
    double n, m;           // kN, kNm
    double top, bottom;    // MPa, by hand
    double expression, vrd;  // kN
  };
  const Row rows[] = {
      {"M +900: bottom far beyond fctd", 0, 900, -25.6766, 18.0868, kShearExpression4123, 116.175},
      {"M -50: top beyond fctd", 0, -50, 5.1319, -16.8953, kShearExpression4123, 89.129},
      {"bottom just within fctd", 0, 447, -10.9858, 1.4058, kShearExpression4124, 182.687},
      {"bottom just beyond fctd", 0, 449, -11.0507, 1.4795, kShearExpression4123, 116.175},
      // The prestress stretches the top where the moment is small: the
      // cracks are at the top, checked with d− and Als + Aps.
      {"M 0: the top stretched by the prestress", 0, 0, 3.5104, -15.0542, kShearExpression4123, 89.129},
      {"top just beyond fctd", 0, 63, 1.4673, -12.7343, kShearExpression4123, 89.129},
      {"top just within fctd", 0, 64, 1.4348, -12.6975, kShearExpression4124, 182.687},
      // Compressed by N −1000 kN ((N − P)/A = −10.8328 MPa), the top reaches fctd at M −110.6 kNm.
      {"N -1000, M -100: top within fctd", -1000, -100, 1.1036, -24.3862, kShearExpression4124, 178.260},
      {"N -1000, M -120: top beyond fctd", -1000, -120, 1.7522, -25.1227, kShearExpression4123, 89.129},
  };
  std::vector<ShearActionRow> actions;
  for (const Row& row : rows) actions.push_back({row.n * kN, row.m * kN, 100 * kN, {}});
  const std::vector<ShearResultRow> results = Check(d, actions);
  ASSERT_EQ(results.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.what);
    double top = 0, bottom = 0;
    GrossSectionEdgeStresses(gross, d.fzp, row.n * kN, row.m * kN, top, bottom);
    EXPECT_NEAR(top, row.top * MPa, 1e-4 * MPa);
    EXPECT_NEAR(bottom, row.bottom * MPa, 1e-4 * MPa);
    EXPECT_EQ(results[i].alphaC, row.expression);
    EXPECT_TRUE(Near(results[i].vrd, row.vrd * kN, 2e-5));
    EXPECT_TRUE(Near(results[i].ratio, row.vrd / 100, 2e-5));
    EXPECT_TRUE(Near(results[i].sigmaCp, (917.4 - row.n) * kN / 0.177, 1e-12));
  }
}

// A section without area or second moment cannot show a row uncracked:
// [4.1.23] of the weaker side (d−, Als + Aps: 89.129 kN). A row the record
// leaves unusable (no depth) has no expression.
TEST_F(PrestressedIBeamTest, NoGrossSectionMeansExpression4123) {
  PutIBeam(0.0);
  DocSettings().shearElementKind = 3;
  ShearData d = ProposedDataWithHandDepths();
  model->vertexCount[kGroupConcrete - 1] = 0;
  double top = 0, bottom = 0;
  GrossSectionEdgeStresses(ShearGrossSection(*model), d.fzp, 0, 0, top, bottom);
  EXPECT_TRUE(std::isnan(top) && std::isnan(bottom));
  std::vector<ShearResultRow> r = Check(d, {{0, 200 * kN, 100 * kN, {}}});
  EXPECT_EQ(r[0].alphaC, kShearExpression4123);
  EXPECT_TRUE(Near(r[0].vrd, 89.129 * kN, 2e-5));
  d.dPlus = 0;
  r = Check(d, {{0, 200 * kN, 100 * kN, {}}});
  EXPECT_EQ(r[0].alphaC, 0.0);
  EXPECT_EQ(r[0].vrd, 0.0);
}

}  // namespace
}  // namespace ek
