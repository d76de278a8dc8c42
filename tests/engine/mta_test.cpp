#include "engine/mta.h"
#include "resources/string_ids.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "run/run_driver.h"
#include "engine/section_props.h"
#include "tests/engine/rc_section_fixture.h"
#include "tests/engine/strip_integration.h"

namespace ek {
namespace {

using test::kBarArea;
using test::kMPa;

// Depth of the neutral axis of a cracked rectangle of width b with bars As'
// at d' and As at d (modular ratio n): b·x²/2 + n·As'·(x − d') = n·As·(d − x).
double CrackedDepth(double b, double top, double as2, double d, double as, double n) {
  const double qa = b / 2, qb = n * (as + as2), qc = -n * (as2 * top + as * d);
  return (-qb + std::sqrt(qb * qb - 4 * qa * qc)) / (2 * qa);
}

class MtaTest : public test::RcSectionTest {
 protected:
  static const MtaGroupResult* Sets(int32_t code) {
    int32_t size = 0, items = 0, state = 0;
    return static_cast<const MtaGroupResult*>(BoxPacketGet(size, items, code, state));
  }
  MtaGroupResult first[6];
  MtaGroupResult last[6];
};

// Tolerance 0.1% on the hand-worked values; the concrete's tensile extreme is
// exactly 0.
TEST_F(MtaTest, HandWorkedBendingInTheYzPlaneFromTheStoredDocument) {
  PutSection(kMethodMta, 2);
  LoadConditionRow row{};
  row.mx = 30e3;  // dropped by the analysis type
  row.my = 100e3;
  BoxPacketPut(&row, sizeof row, 1, kPkLoadConditions, 0);
  int32_t error = 9;
  ComputeLoadConditionStresses(*model, error);
  ASSERT_EQ(error, 0);
  const MtaGroupResult* sets = Sets(kPkMtaResults2);
  ASSERT_NE(sets, nullptr);
  const MtaGroupResult& concrete = sets[1];
  const MtaGroupResult& bars = sets[3];

  EXPECT_EQ(concrete.cx, 0.0);
  EXPECT_EQ(concrete.xIntercept, 1e100);
  const double depth = 0.25 + concrete.yIntercept;  // from the compressed edge y = −0.25
  EXPECT_NEAR(depth, 0.12522, 0.12522e-3);
  EXPECT_NEAR(depth, CrackedDepth(0.3, 0.04, 2 * kBarArea, 0.46, 2 * kBarArea, 15), 1e-6);
  EXPECT_NEAR(concrete.sigmaMin / kMPa, -9.479, 9.479e-3);
  EXPECT_EQ(concrete.yMin, -0.25);
  EXPECT_EQ(concrete.sigmaMax, 0.0);  // cracked, not in tension
  EXPECT_EQ(concrete.yMax, 0.25);
  EXPECT_NEAR(bars.sigmaMax / kMPa, 380.11, 0.38011);
  EXPECT_EQ(bars.yMax, 0.21);
  EXPECT_NEAR(bars.sigmaMin / kMPa, -96.76, 0.09676);
  EXPECT_EQ(bars.yMin, -0.21);
  EXPECT_EQ(bars.ez, concrete.ez);  // one plane for the whole first casting

  // A single phase: the final set is the first-phase set.
  EXPECT_EQ(std::memcmp(Sets(kPkMtaResults1), sets, 528), 0);
  for (int32_t g : {1, 3, 5, 6}) EXPECT_EQ(sets[g - 1].xIntercept, 0.0) << g;
}

// Relative tolerance 1e-6 on the closed-form depth of the cracked section.
TEST_F(MtaTest, TheHeldCurvatureStaysZeroAndItsMomentHasNoEffect) {
  struct Case {
    int32_t type;
    double mx, my;
    int32_t held;  // 1 kx, 2 ky
    double depth;
  };
  const double as = 2 * kBarArea;
  const Case cases[] = {{2, 50e3, 100e3, 1, CrackedDepth(0.3, 0.04, as, 0.46, as, 15)},
                        {1, 100e3, 50e3, 2, CrackedDepth(0.5, 0.04, as, 0.26, as, 15)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    PutSection(kMethodMta, c.type);
    const double actions[3] = {0, c.mx, c.my};
    StrainPlane x{9, 9, 9};
    int32_t error = 9, box = 0;
    SolveStrainPlaneMTA(*model, actions, StrainPlane{0, 0, 0}, x, kMtaPhaseFirst, error, box);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(c.held == 1 ? x.cx : x.cy, 0.0);
    const double k = c.held == 1 ? x.cy : x.cx;
    const double edge = c.held == 1 ? 0.25 : 0.15;
    EXPECT_NEAR((edge - x.ez / k) / c.depth, 1.0, 1e-6);
  }
}

TEST_F(MtaTest, ConcreteAloneInTensionHasNoStiffnessLeft) {
  PutRectangle(kGroupConcrete, 0.3, 0.5);
  PutMaterial(5202, {30 * kMPa, kEc, 1, -9.75 * kMPa, 0}, {});
  DocSettings().calcMethod = kMethodMta;
  DocSettings().analysisType = 3;
  Rebuild();
  std::memset(static_cast<void*>(first), 0x5a, sizeof first);
  std::memset(static_cast<void*>(last), 0x5a, sizeof last);
  const double tension[3] = {1000e3, 0, 0};
  const double none[3] = {0, 0, 0};
  int32_t error = 0, box = 0;
  MtaLoadCondition(*model, tension, none, first, last, error, box);
  EXPECT_EQ(error, 1);
  EXPECT_EQ(box, kMsgSingularSystem);  // "Termine negativo o nullo sulla diagonale ...", for the caller to show
  EXPECT_TRUE(shell.boxes.empty());
  unsigned char untouched[sizeof first];
  std::memset(untouched, 0x5a, sizeof untouched);
  EXPECT_EQ(std::memcmp(first, untouched, sizeof first), 0);  // no row written
  EXPECT_EQ(std::memcmp(last, untouched, sizeof last), 0);

  // The run driver shows it, once.
  LoadConditionRow row{};
  row.n = tension[0];
  BoxPacketPut(&row, sizeof row, 1, kPkLoadConditions, 0);
  shell.AnswerBoxes({kIdOk});
  ComputeLoadConditionStresses(*model, error);
  EXPECT_EQ(error, 1);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_NE(shell.boxes[0].text.find("Termine negativo o nullo sulla diagonale"), std::string::npos);

  // Tension allowed: the whole rectangle works, the plane is N/(E·A).
  DocSettings().concreteTension = 1;
  Rebuild();
  MtaLoadCondition(*model, tension, none, first, last, error, box);
  ASSERT_EQ(error, 0);
  EXPECT_EQ(box, 0);
  EXPECT_NEAR(first[1].ez, 1000e3 / (kEc * 0.15), 1e-12);
  EXPECT_NEAR(first[1].sigmaMax, 1000e3 / 0.15, 1e-6);  // a tensile stress is reported
}

TEST_F(MtaTest, ZeroActionsSettleAtOnceWithZeroStresses) {
  PutSection(kMethodMta, 3);
  const double none[3] = {0, 0, 0};
  int32_t error = 9, box = 0;
  MtaLoadCondition(*model, none, none, first, last, error, box);
  ASSERT_EQ(error, 0);
  for (const MtaGroupResult* set : {first, last}) {
    const MtaGroupResult& concrete = set[1];
    EXPECT_EQ(concrete.xIntercept, 1e100);
    EXPECT_EQ(concrete.yIntercept, 1e100);
    EXPECT_EQ(concrete.sigmaMin, 0.0);
    EXPECT_EQ(concrete.sigmaMax, 0.0);
    // Ties: the first vertex in stored order keeps both places.
    EXPECT_EQ(concrete.xMin, 0.15);
    EXPECT_EQ(concrete.yMax, 0.25);
    EXPECT_EQ(set[3].xMin, 0.11);
    EXPECT_EQ(set[3].yMin, 0.21);
  }
}

// Two castings without imposed strains: a concrete ring (area 0.2 m²) cast
// around the section after phase I. Axial forces only, so every plane is
// uniform: X1 = N1/(Ec·A2 + Es·As), X2 = N2/(Ec·(A2 + A3) + Es·As).
TEST_F(MtaTest, SecondCastingTakesOnlyTheSecondPhase) {
  PutSection(kMethodMta, 3);
  PutPolygon(kGroupSecondCasting, {{0.25, 0},
                                   {0.25, 0.35},
                                   {-0.25, 0.35},
                                   {-0.25, -0.35},
                                   {0.25, -0.35},
                                   {0.25, 0},
                                   {0.15, 0},
                                   {0.15, -0.25},
                                   {-0.15, -0.25},
                                   {-0.15, 0.25},
                                   {0.15, 0.25},
                                   {0.15, 0}});
  PutMaterial(5203, {30 * kMPa, kEc, 1, -9.75 * kMPa, 0}, {});
  Rebuild();
  const double n1 = -1000e3, n2 = -500e3;
  const double f1[3] = {n1, 0, 0}, f2[3] = {n2, 0, 0};
  int32_t error = 9, box = 0;
  MtaLoadCondition(*model, f1, f2, first, last, error, box);
  ASSERT_EQ(error, 0);
  const double as = 4 * kBarArea;
  const double x1 = n1 / (kEc * 0.15 + kEs * as), x2 = n2 / (kEc * 0.35 + kEs * as);
  EXPECT_NEAR(first[1].ez / x1, 1.0, 1e-12);
  EXPECT_NEAR(first[3].ez / x1, 1.0, 1e-12);
  EXPECT_EQ(first[2].ez, 0.0);  // the ring does not work in phase I
  EXPECT_EQ(first[2].sigmaMin, 0.0);
  EXPECT_EQ(first[2].sigmaMax, 0.0);
  EXPECT_NEAR(last[1].ez / (x1 + x2), 1.0, 1e-12);
  EXPECT_NEAR(last[3].ez / (x1 + x2), 1.0, 1e-12);
  EXPECT_NEAR(last[2].ez / x2, 1.0, 1e-12);
  EXPECT_NEAR(last[2].sigmaMin / (kEc * x2), 1.0, 1e-9);
  EXPECT_NEAR(last[3].sigmaMax / (kEs * (x1 + x2)), 1.0, 1e-9);
}

// Tendons (or imposed strains) make the section work as one from the start
// under the first action set alone. A straight tendon at the centre with the
// prestress σp: X = (N − Ap·σp)/ΣEA; the tendon's stress is Ep·X + σp.
TEST_F(MtaTest, TendonsLoadTheWholeSectionAtOnce) {
  PutSection(kMethodMta, 3);
  const double ap = 1e-3, sp = 1000 * kMPa, ep = 195000 * kMPa;
  PutTendons({{0, 0, ap, 0, sp}});
  PutMaterial(5206, {1860 * kMPa, ep, 6.5, -1116 * kMPa, 1116 * kMPa}, {});
  Rebuild();
  const double f1[3] = {-200e3, 0, 0}, f2[3] = {-900e3, 5e3, 7e3};
  int32_t error = 9, box = 0;
  MtaLoadCondition(*model, f1, f2, first, last, error, box);
  ASSERT_EQ(error, 0);
  const double x = (-200e3 - ap * sp) / (kEc * 0.15 + kEs * 4 * kBarArea + ep * ap);
  EXPECT_EQ(first[1].ez, 0.0);  // phase I holds the imposed planes alone
  EXPECT_NEAR(first[5].sigmaMin, sp, 1e-6);
  EXPECT_NEAR(last[1].ez / x, 1.0, 1e-9);
  EXPECT_NEAR(std::fabs(last[1].cx) + std::fabs(last[1].cy), 0.0, 1e-15);
  EXPECT_NEAR(last[5].sigmaMax / (ep * x + sp), 1.0, 1e-9);

  // A shrinkage of the concrete alone does the same: the concrete is pulled
  // back to e + X, the bars follow with X.
  BoxPacketDelete(1006);
  GroupPresentFlags()[kGroupTendons - 1] = 0;
  PutPlane(kGroupConcrete, -3e-4, 0, 0);
  Rebuild();
  const double none[3] = {0, 0, 0};
  MtaLoadCondition(*model, none, f2, first, last, error, box);
  ASSERT_EQ(error, 0);
  const double xs = kEc * 0.15 * 3e-4 / (kEc * 0.15 + kEs * 4 * kBarArea);
  EXPECT_EQ(first[1].ez, -3e-4);
  EXPECT_EQ(first[3].ez, 0.0);
  EXPECT_NEAR(last[3].ez / xs, 1.0, 1e-9);
  EXPECT_NEAR(last[1].ez / (xs - 3e-4), 1.0, 1e-9);
}

// A triangle of concrete without tension with one bar, under a compression
// of 431 kN with moments of −782 and −386 kNm about its barycentre, an
// eccentricity of 2 m: the cracked section cannot balance it, and the
// iteration runs off to ever larger planes, each nearly the last (curvatures
// of 1e11 after 25 steps). The test on the change of the plane alone took
// such a plane as settled; the residual of the actions under it refuses it:
// message 14273, error 1, and the out plane holds the last iterate. The same
// section under a compression of 300 kN at 5 cm from the barycentre settles,
// and its plane carries the actions (strips, 1e-6).
TEST_F(MtaTest, APlaneIsTakenOnlyWhenItCarriesTheActions) {
  DocSettings().calcMethod = kMethodMta;
  DocSettings().analysisType = 3;
  PutPolygon(kGroupConcrete, {{0.27755681385549014, -0.076512935071647692},
                              {0.1165655979312149, 0.11491181939418182},
                              {0.34831811292067838, -0.34753579841729676}});
  PutBars(kGroupBars, {{0.22778505371130567, -0.017351397216371148, 0.0013802384243366864}});
  PutMaterial(5202, {30 * kMPa, kEc, 1, -9.75 * kMPa, 0}, {});
  PutMaterial(5204, {450 * kMPa, kEs, 15, -255 * kMPa, 255 * kMPa}, {});
  Rebuild();
  double xb = 0, yb = 0;
  ASSERT_EQ(ComputeBarycentre(*model, xb, yb, 2), 0);
  TranslateSectionModel(*model, xb, yb, 0.0);

  const double far[3] = {-431131.74522408872, -782406.1157993552, -385865.0251635632};
  StrainPlane x{7, 7, 7};
  int32_t error = 0, box = 0;
  SolveStrainPlaneMTA(*model, far, StrainPlane{0, 0, 0}, x, kMtaPhaseBoth, error, box);
  EXPECT_EQ(error, 1);
  EXPECT_EQ(box, kMsgNoConvergence);  // "Assenza di convergenza nella pressoflessione", for the caller to show
  EXPECT_TRUE(shell.boxes.empty());
  EXPECT_TRUE(std::isfinite(x.ez) && std::isfinite(x.cx) && std::isfinite(x.cy));
  EXPECT_GT(std::fabs(x.cx) + std::fabs(x.cy), 1.0);  // the last iterate, far off

  const double near[3] = {-300e3, 0.05 * -300e3, 0.0};
  SolveStrainPlaneMTA(*model, near, StrainPlane{0, 0, 0}, x, kMtaPhaseBoth, error, box);
  ASSERT_EQ(error, 0);
  EXPECT_EQ(box, 0);
  const test::Actions a = test::IntegrateModelByStrips(*model, x);
  EXPECT_NEAR(a.n, near[0], 1e-6 * 300e3);
  EXPECT_NEAR(a.mx, near[1], 1e-6 * 300e3);
  EXPECT_NEAR(a.my, near[2], 1e-6 * 300e3);
}

// An inclined tendon (α = 0.3) beside a straight one: the tendons' row shows
// each tendon's stress Ep·cos²α·ε + σp under the plane (its least and its
// greatest at their points), and the plane carries the action with the
// prestress forces (strips, 1e-6).
TEST_F(MtaTest, InclinedTendonStressInTheResultRows) {
  PutSection(kMethodMta, 3);
  const double ep = 195000 * kMPa, alfa = 0.3;
  PutTendons({{0.0, -0.15, 5e-4, 0.0, 1000 * kMPa}, {0.05, 0.15, 5e-4, alfa, 900 * kMPa}});
  PutMaterial(5206, {1860 * kMPa, ep, 6.5, -1116 * kMPa, 1116 * kMPa}, {});
  Rebuild();
  const double f1[3] = {-800e3, 20e3, 60e3}, none[3] = {0, 0, 0};
  int32_t error = 9, box = 0;
  MtaLoadCondition(*model, f1, none, first, last, error, box);
  ASSERT_EQ(error, 0);
  const MtaGroupResult& t = last[kGroupTendons - 1];
  const double c = std::cos(alfa) * std::cos(alfa);
  const double s1 = ep * (t.ez + t.cy * -0.15) + 1000 * kMPa;
  const double s2 = ep * c * (t.ez + t.cx * 0.05 + t.cy * 0.15) + 900 * kMPa;
  EXPECT_NEAR(t.sigmaMin, std::min(s1, s2), 1e-6);
  EXPECT_NEAR(t.sigmaMax, std::max(s1, s2), 1e-6);
  EXPECT_EQ(t.yMax, s2 > s1 ? 0.15 : -0.15);
  EXPECT_NE(s1, s2);
  // Each group's stored plane is its whole strain; together they carry F1.
  test::Actions total;
  for (int32_t g : {kGroupConcrete, kGroupBars, kGroupTendons}) {
    auto alone = std::make_unique<SectionModel>(*model);
    for (int32_t o : {kGroupConcrete, kGroupBars, kGroupTendons}) {
      if (o == g) continue;
      if (o == kGroupConcrete) alone->vertexCount[1] = 0;
      if (o == kGroupBars) alone->barCount[0] = 0;
      if (o == kGroupTendons) alone->tendonCount = 0;
    }
    const MtaGroupResult& row = last[g - 1];
    const test::Actions a = test::IntegrateModelByStrips(*alone, StrainPlane{row.ez, row.cx, row.cy});
    total.n += a.n;
    total.mx += a.mx;
    total.my += a.my;
  }
  EXPECT_NEAR(total.n, f1[0], 1e-6 * 800e3);
  EXPECT_NEAR(total.mx, f1[1], 1e-6 * 800e3);
  EXPECT_NEAR(total.my, f1[2], 1e-6 * 800e3);
}

TEST_F(MtaTest, ASolverErrorStopsTheLoadConditions) {
  PutRectangle(kGroupConcrete, 0.3, 0.5);
  PutMaterial(5202, {30 * kMPa, kEc, 1, -9.75 * kMPa, 0}, {});
  DocSettings().calcMethod = kMethodMta;
  DocSettings().analysisType = 3;
  Rebuild();
  std::vector<LoadConditionRow> rows(3);
  rows[0].n = -100e3;
  rows[1].n = 100e3;  // pure tension on concrete without tension
  rows[2].n = -100e3;
  BoxPacketPut(rows.data(), 3 * sizeof(LoadConditionRow), 3, kPkLoadConditions, 0);
  int32_t error = 0;
  shell.AnswerBoxes({kIdOk});
  ComputeLoadConditionStresses(*model, error);
  EXPECT_EQ(error, 1);
  const MtaGroupResult* sets = Sets(kPkMtaResults2);
  ASSERT_NE(sets, nullptr);
  EXPECT_LT(sets[1].ez, 0.0);        // condition 1 solved
  EXPECT_EQ(sets[6 + 1].ez, 0.0);    // 2 and 3 left zero
  EXPECT_EQ(sets[12 + 1].ez, 0.0);
}

}  // namespace
}  // namespace ek
