#include "engine/strain_region.h"

#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/domain2d.h"
#include "engine/integration.h"
#include "run/run_driver.h"
#include "engine/section_props.h"
#include "tests/engine/rc_section_fixture.h"
#include "tests/engine/region_ranges.h"
#include "tests/engine/strip_integration.h"

namespace ek {
namespace {

using test::AxialStrainRange;
using test::CurvatureRange;

using test::kMPa;

class StrainRegionTest : public test::RcSectionTest {
 protected:
  // Collects the limits of the model into arrays of CountElements pairs.
  void Collect() {
    int32_t n = 0;
    CountElements(*model, n);
    lower.assign(static_cast<size_t>(n), StrainLimit{});
    upper.assign(static_cast<size_t>(n), StrainLimit{});
    list = {0, 0, lower.data(), upper.data()};
    int32_t error = 9;
    CollectStrainLimits(*model, list, error);
    EXPECT_EQ(error, 0);
  }
  static void ExpectPairs(const StrainLimit* pairs, int32_t count, const std::vector<StrainLimit>& expected) {
    ASSERT_EQ(count, static_cast<int32_t>(expected.size()));
    for (int32_t i = 0; i < count; ++i) {
      EXPECT_NEAR(pairs[i].y, expected[i].y, 1e-12) << i;
      EXPECT_NEAR(pairs[i].bound, expected[i].bound, 1e-12) << i;
    }
  }
  // Allowable stresses, N-My: a triangle of concrete (base 0.6 m at y = 0,
  // apex at y = 0.6 m, barycentre at y = 0.2 m) with two straight tendons of
  // 5 cm² at x = 0 and the ordinates given, prestressed to 800 and 1000 MPa
  // (Ep 195000 MPa, σ+ 1116 MPa); the model moved to the barycentre and its
  // limits collected.
  void CollectTriangleWithTendons(double y800, double y1000) {
    DocSettings().calcMethod = kMethodMta;
    DocSettings().analysisType = 5;
    PutPolygon(kGroupConcrete, {{-0.3, 0}, {0.3, 0}, {0, 0.6}});
    PutMaterial(5202, {30 * kMPa, kEc, 1, -9.75 * kMPa, 0}, {});
    PutTendons({{0, y800, 5e-4, 0, 800 * kMPa}, {0, y1000, 5e-4, 0, 1000 * kMPa}});
    PutMaterial(5206, {1860 * kMPa, 195000 * kMPa, 6.5, -1116 * kMPa, 1116 * kMPa}, {});
    Rebuild();
    TranslateSectionModel(*model, 0.0, 0.2, 0.0);
    Collect();
  }
  // The ranges of the curvature and of eps0 of the collected limits; false
  // when either has an error.
  bool Ranges(double& kmin, double& kmax, double& e0min, double& e0max) {
    int32_t error = 9;
    CurvatureRange(list, kmin, kmax, error);
    if (error != 0) return false;
    AxialStrainRange(list, e0min, e0max, kmin, kmax, error);
    return error == 0;
  }
  // The planes at the ends of the ranges of eps0 and of the curvature, on
  // both sides, keep every fibre of the model within its range.
  void ExpectCornersInRange(double e0min, double e0max, double kmin, double kmax) {
    for (const int32_t side : {kRegionLowSide, kRegionHighSide}) {
      for (const double e0 : {e0min, e0max}) {
        double k = 0, pivot = 0;
        BoundaryPlaneAtStrain(list, e0, k, pivot, side);
        EXPECT_LE(test::StrainExcess(*model, StrainPlane{e0, 0, k}, 0.0), 1e-15) << side << " " << e0;
      }
      for (const double k : {kmin, kmax}) {
        double e0 = 0, pivot = 0;
        BoundaryPlaneAtCurvature(list, e0, k, pivot, side);
        EXPECT_LE(test::StrainExcess(*model, StrainPlane{e0, 0, k}, 0.0), 1e-15) << side << " " << k;
      }
    }
  }
  std::vector<StrainLimit> lower, upper;
  StrainLimitList list;
};

// The pivot of the concrete at r·H = 3/7 · 0.5 m from either edge.
constexpr double kPivotY = 0.25 - 0.5 * 3.0 / 7.0;

// Ultimate limit state, worked from the fibre limits: concrete εcu −0.0035 and
// +0.15 at y = ±0.25, its pivot εc2 = −0.002 at ±kPivotY; bars ±λ at ±0.21
// (λ 0.15 under law 401, εud 0.0675 under 402). Tolerance 1e-12 absolute.
TEST_F(StrainRegionTest, UltimateLimitStateRegionWorkedByHand) {
  struct Case {
    int32_t barLaw;
    std::vector<StrainLimit> upper;
    double kmax, eps0max, cornerPivot;
  };
  const double k401 = (0.15 + 0.0035) / 0.5, k402 = (0.0675 + 0.0035) / 0.46;
  const Case cases[] = {
      {kLawBarHorizontal, {{-0.25, 0.15}, {0.25, 0.15}}, k401, 0.15, 0.25},
      {kLawBarInclined, {{-0.25, 0.15}, {-0.21, 0.0675}, {0.21, 0.0675}, {0.25, 0.15}}, k402, 0.0675, 0.21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.barLaw);
    DocSettings().words[kWordBarLaw] = c.barLaw;
    PutSection(kMethodSlu, 5);
    Collect();
    // The bars' −λ lie under the envelope of the concrete and its pivot.
    ExpectPairs(list.lower, list.lowerCount,
                {{-0.25, -0.0035}, {-kPivotY, -0.002}, {kPivotY, -0.002}, {0.25, -0.0035}});
    ExpectPairs(list.upper, list.upperCount, c.upper);

    double kmin = 0, kmax = 0, e0min = 0, e0max = 0;
    int32_t error = 9;
    CurvatureRange(list, kmin, kmax, error);
    ASSERT_EQ(error, 0);
    EXPECT_NEAR(kmax, c.kmax, 1e-12);
    EXPECT_NEAR(kmin, -c.kmax, 1e-12);
    AxialStrainRange(list, e0min, e0max, kmin, kmax, error);
    ASSERT_EQ(error, 0);
    EXPECT_NEAR(e0min, -0.002, 1e-12);  // the uniform plane at the pivot
    EXPECT_NEAR(e0max, c.eps0max, 1e-12);

    // The corners: at kmax the concrete edge at −0.25 is at εcu and the
    // tensile limit is reached at the top; at kmin the mirror image.
    const double corner = -0.0035 + c.kmax * 0.25;
    double e = 0, pivot = 0;
    BoundaryPlaneAtCurvature(list, e, kmax, pivot, kRegionLowSide);
    EXPECT_NEAR(e, corner, 1e-12);
    EXPECT_EQ(pivot, -0.25);
    BoundaryPlaneAtCurvature(list, e, kmax, pivot, kRegionHighSide);
    EXPECT_NEAR(e, corner, 1e-12);
    EXPECT_EQ(pivot, c.cornerPivot);
    BoundaryPlaneAtCurvature(list, e, kmin, pivot, kRegionLowSide);
    EXPECT_NEAR(e, corner, 1e-12);
    EXPECT_EQ(pivot, 0.25);
    // k = 0: the largest lower bound, carried first (in ascending y) by the pivot below the axis.
    BoundaryPlaneAtCurvature(list, e, 0.0, pivot, kRegionLowSide);
    EXPECT_EQ(e, -0.002);
    EXPECT_NEAR(pivot, -kPivotY, 1e-15);

    double k = 0;
    BoundaryPlaneAtStrain(list, 0.0, k, pivot, kRegionLowSide);
    EXPECT_NEAR(k, -0.0035 / 0.25, 1e-12);
    EXPECT_EQ(pivot, 0.25);
    BoundaryPlaneAtStrain(list, 0.0, k, pivot, kRegionHighSide);
    EXPECT_NEAR(k, 0.0035 / 0.25, 1e-12);
    EXPECT_EQ(pivot, -0.25);
    BoundaryPlaneAtStrain(list, -0.002, k, pivot, kRegionHighSide);
    EXPECT_NEAR(k, 0.0, 1e-12);
    EXPECT_NEAR(pivot, -kPivotY, 1e-15);

    // Any other side writes nothing.
    e = k = pivot = 7;
    BoundaryPlaneAtCurvature(list, e, 0.0, pivot, 3);
    BoundaryPlaneAtStrain(list, 0.0, k, pivot, 0);
    EXPECT_EQ(e + k + pivot, 21.0);
  }
}

TEST_F(StrainRegionTest, PivotOnlyWhereTheConcreteHasOne) {
  PutSection(kMethodSlu, 5);
  model->concrete[0].epsCu = model->concrete[0].epsPivot;  // r = 0
  Collect();
  EXPECT_EQ(list.lowerCount, 2);
  EXPECT_EQ(list.lower[0].bound, -0.002);

  // Allowable stresses: the allowable strains, no pivot; the concrete without
  // tension gets 100·|ε−| as its upper bound.
  PutSection(kMethodMta, 2);
  Collect();
  const double ec = -9.75 * kMPa / kEc, es = 255 * kMPa / kEs;
  ExpectPairs(list.lower, list.lowerCount, {{-0.25, ec}, {0.25, ec}});
  ExpectPairs(list.upper, list.upperCount, {{-0.25, -100 * ec}, {-0.21, es}, {0.21, es}, {0.25, -100 * ec}});
}

TEST_F(StrainRegionTest, ImposedStrainsAreTakenOffTheBounds) {
  DocSettings().words[kWordBarLaw] = kLawBarInclined;
  PutSection(kMethodSlu, 5);
  PutPlane(kGroupBars, 1e-3, 0, 0.01);
  Rebuild();
  Collect();
  // The bars' bound at y = 0.21 is εud less their imposed strain there.
  EXPECT_NEAR(list.upper[2].bound, 0.0675 - (1e-3 + 0.01 * 0.21), 1e-15);

  // An imposed plane of the concrete, 2e-4 + 1e-3·x + 4e-3·y (type 7 keeps
  // its x slope): its edges keep the tighter of their two corners' bounds,
  // εcu less the imposed strain at x = −0.15; the pivot's bound is εc2 less
  // the imposed strain at the pivot's ordinate without its x term.
  DocSettings().analysisType = 7;
  PutPlane(kGroupBars, 0, 0, 0);
  PutPlane(kGroupConcrete, 2e-4, 1e-3, 4e-3);
  Rebuild();
  Collect();
  auto imposed = [](double x, double y) { return 2e-4 + 1e-3 * x + 4e-3 * y; };
  ExpectPairs(list.lower, list.lowerCount,
              {{-0.25, -0.0035 - imposed(-0.15, -0.25)},
               {-kPivotY, -0.002 - imposed(0.0, -kPivotY)},
               {kPivotY, -0.002 - imposed(0.0, kPivotY)},
               {0.25, -0.0035 - imposed(-0.15, 0.25)}});

  // An imposed curvature no plane of zero curvature can undo.
  DocSettings().analysisType = 5;
  PutPlane(kGroupConcrete, 0, 0, 1.0);
  Rebuild();
  Collect();
  double kmin = 0, kmax = 0;
  int32_t error = 0;
  shell.AnswerBoxes({kIdOk});
  CurvatureRange(list, kmin, kmax, error);
  EXPECT_EQ(error, 1);
  EXPECT_LT(kmax, 0.0);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_NE(shell.boxes[0].text.find("Stati di deformazione non ammessi"), std::string::npos);
}

// Allowable stresses, a rhombus of concrete with corners at (0, ±0.25) and
// (±0.15, 0), under an imposed plane of an x slope alone, 1e-3·x (type 7
// keeps it): the corners at y = 0 carry imposed strains of ±1.5e-4, so
// their bounds differ from those of the ends although no curvature is
// imposed. By hand, with ea the allowable strain: the lower bound at y = 0 is
// ea + 1.5e-4 (the corner at x = −0.15), the upper one 100·|ea| − 1.5e-4 (at
// x = +0.15), both held at ±tol = ±0.005; the ends keep ea and 100·|ea|. The
// plane of zero curvature at the lower edge is then eps0 = ea + 1.5e-4.
TEST_F(StrainRegionTest, AnXSlopeAloneKeepsTheFibresBetweenTheEnds) {
  DocSettings().calcMethod = kMethodMta;
  DocSettings().analysisType = 7;
  PutPolygon(kGroupConcrete, {{0, -0.25}, {0.15, 0}, {0, 0.25}, {-0.15, 0}});
  PutMaterial(5202, {30 * kMPa, kEc, 1, -9.75 * kMPa, 0}, {});
  PutPlane(kGroupConcrete, 0, 1e-3, 0);
  Rebuild();
  Collect();
  const double ea = -9.75 * kMPa / kEc, ua = -100 * ea, tol = 0.005;
  ExpectPairs(list.lower, list.lowerCount, {{-0.25, ea}, {-tol, ea + 1.5e-4}, {tol, ea + 1.5e-4}, {0.25, ea}});
  ExpectPairs(list.upper, list.upperCount, {{-0.25, ua}, {-tol, ua - 1.5e-4}, {tol, ua - 1.5e-4}, {0.25, ua}});
  double e0 = 0, pivot = 0;
  BoundaryPlaneAtCurvature(list, e0, 0.0, pivot, kRegionLowSide);
  EXPECT_NEAR(e0, ea + 1.5e-4, 1e-15);
  EXPECT_EQ(pivot, -tol);
}

TEST_F(StrainRegionTest, FibresAtOneOrdinateLeaveTheCurvatureUnbounded) {
  DocSettings().calcMethod = kMethodMta;
  PutBars(kGroupBars, {{-0.1, 0.0, 1e-4}, {0.1, 0.0, 2e-4}});
  PutMaterial(5204, {450 * kMPa, kEs, 15, -255 * kMPa, 255 * kMPa}, {});
  Rebuild();
  Collect();
  ASSERT_EQ(list.lowerCount, 1);  // one ordinate, one pair
  EXPECT_EQ(list.lower[0].y, 0.0);
  double kmin = 0, kmax = 0;
  int32_t error = 0;
  shell.AnswerBoxes({kIdOk});
  CurvatureRange(list, kmin, kmax, error);
  EXPECT_EQ(error, 1);
  EXPECT_EQ(kmin, -1e100);
  EXPECT_EQ(kmax, 1e100);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_NE(shell.boxes[0].text.find("troppo grandi"), std::string::npos);

  // An empty list: the same.
  const StrainLimitList empty{0, 0, nullptr, nullptr};
  shell.AnswerBoxes({kIdOk});
  CurvatureRange(empty, kmin, kmax, error);
  EXPECT_EQ(error, 1);
  double e = 0, pivot = 5;
  BoundaryPlaneAtCurvature(empty, e, 0.0, pivot, kRegionLowSide);
  EXPECT_EQ(e, -1e100);
  EXPECT_EQ(pivot, 5.0);
}

// Allowable stresses, a triangle (base 0.6 m at y = 0, apex at y = 0.6 m,
// barycentre at y = 0.2 m) with two straight tendons of 5 cm² just below and
// above the barycentre (y' = −0.002 and +0.003, within tol = 0.6 m/100 of the
// axis): prestress 800 and 1000 MPa, Ep 195000 MPa, σ+ 1116 MPa, so that their
// upper bounds are 316/195000 and 116/195000. Both are held at ±tol with the
// tighter bound, and the envelope is built after that move: the greatest eps0
// is 116/195000 at k = 0, every plane of the region keeps every fibre within
// its range, and the N-My curve's greatest N is that plane's, by hand
// 5 cm²·(116 + 800) MPa + 5 cm²·(116 + 1000) MPa = 1016 kN. Built before the
// move, the envelope gave an eps0 past the tighter tendon's bound.
TEST_F(StrainRegionTest, EnvelopeIsBuiltAfterTheShiftOffTheAxis) {
  CollectTriangleWithTendons(0.198, 0.203);
  const double u2 = 116.0 / 195000, uc = 100 * 9.75 * kMPa / kEc;
  ExpectPairs(list.upper, list.upperCount, {{-0.2, uc}, {-0.006, u2}, {0.006, u2}, {0.4, uc}});
  double kmin = 0, kmax = 0, e0min = 0, e0max = 0;
  ASSERT_TRUE(Ranges(kmin, kmax, e0min, e0max));
  EXPECT_NEAR(e0max, u2, 1e-15);
  ExpectCornersInRange(e0min, e0max, kmin, kmax);
  double matrices[kGroupMatrixReals];
  ElasticGroupMatrices(*model, matrices);
  model->settings.domainPoints = 100;
  int32_t error = 9, box = 9;
  DomainRows curve;
  ComputeDomain2D(*model, matrices, curve, error, box);
  ASSERT_EQ(error, 0);
  const int32_t items = curve.Count();
  const DomainPoint* rows = curve.Data();
  ASSERT_EQ(items, 100);
  EXPECT_NEAR(rows[50].n, 5e-4 * (116 + 800) * kMPa + 5e-4 * (116 + 1000) * kMPa, 1e-6 * 1016e3);
  for (int32_t i = 0; i < items; ++i) {
    EXPECT_LE(test::StrainExcess(*model, StrainPlane{rows[i].ez, 0, rows[i].cy}, 0.0), 1e-12) << i;
  }
}

// The same triangle with the tendon of 800 MPa at y' = +0.002 (within tol =
// 0.006 of the axis) and that of 1000 MPa at y' = +0.05 (outside it): the
// first is moved to ±tol, and its copy at +tol then lies above the line from
// −tol to the second tendon, so it leaves the envelope. Kept, the two copies
// made a corner of zero curvature at eps0 = u1 = 316/195000, past the region.
// By hand the least curvature is that of the tendon at +0.05 at u2 =
// 116/195000 and the apex at +0.4 at its allowable strain −ea (ea = 9.75 MPa
// / Ec): kmin = −(u2 + ea)/0.35, and the greatest eps0 lies on it, u2 −
// 0.05·kmin; every corner keeps every fibre in range.
TEST_F(StrainRegionTest, CopyOffTheAxisLeavesTheEnvelopeWhereItNoLongerSupportsIt) {
  CollectTriangleWithTendons(0.202, 0.25);
  const double u1 = 316.0 / 195000, u2 = 116.0 / 195000, uc = 100 * 9.75 * kMPa / kEc;
  ExpectPairs(list.upper, list.upperCount, {{-0.2, uc}, {-0.006, u1}, {0.05, u2}, {0.4, uc}});
  double kmin = 0, kmax = 0, e0min = 0, e0max = 0;
  ASSERT_TRUE(Ranges(kmin, kmax, e0min, e0max));
  const double ea = 9.75 * kMPa / kEc, kLeast = -(u2 + ea) / 0.35;
  EXPECT_NEAR(kmin, kLeast, 1e-12);
  EXPECT_NEAR(e0max, u2 - 0.05 * kLeast, 1e-12);
  ExpectCornersInRange(e0min, e0max, kmin, kmax);
}

// An inverted-T-like outline under the allowable stresses, N-Mx (the section
// turned by −π/2) with an imposed strain of the concrete that varies along x:
// turned, the vertices of one edge have ordinates that differ by rounding
// alone, with bounds that differ by rounding too. Kept as two pairs, the line
// between them had any slope, and the region's least eps0 came out below its
// true value: the curve's lowest rows strained the concrete 4e-5 past its
// allowable strain. Merged as one ordinate, every row keeps every fibre in
// range (1e-12).
TEST_F(StrainRegionTest, OrdinatesEqualToRoundingAreOne) {
  DocumentSettings& s = DocSettings();
  s.calcMethod = kMethodMta;
  s.analysisType = 4;
  s.referenceSystem = 3;
  s.words[kWordDomainPoints] = 100;
  const double x[4] = {0.067176541084623675, -0.070830367720924922, -0.20918306409939347, -0.34718997290494208};
  const double y[3] = {-0.12572274656445859, 0.18168476108989745, 1.050627588795878};
  PutPolygon(kGroupConcrete, {{x[0], y[0]}, {x[0], y[1]}, {x[1], y[1]}, {x[1], y[2]}, {x[2], y[2]}, {x[2], y[1]},
                              {x[3], y[1]}, {x[3], y[0]}});
  const double bar = 0.00016962529897525673;
  PutBars(kGroupBars, {{-0.12008391093311221, 0.36342514175491991, bar},
                       {-0.13890624866966905, 0.95625388578647019, bar},
                       {-0.13285863380062304, 1.0015711598444623, bar},
                       {-0.26830200491499628, -0.049918040913086742, bar}});
  const double ec = -0.0006235558727000661;  // the concrete's allowable strain
  PutMaterial(5202, {30 * kMPa, kEc, 15, ec * kEc, 0}, {});
  PutMaterial(5204, {450 * kMPa, kEs, 15, -0.57 * 450 * kMPa, 0.57 * 450 * kMPa}, {});
  PutPlane(kGroupConcrete, -0.00026367799828691378, -0.00083470809572725553, 0);
  Rebuild();
  // The pairs of one ordinate, to rounding, merge.
  StrainLimit pairs[3] = {{-0.2, -6.5e-4}, {0.2, -3.04e-4}, {0.2 + 1e-16, -3.04e-4 + 1e-19}};
  int32_t count = 3;
  ReduceStrainLimits(pairs, count, kLowerLimits, kMergeEqualLimits);
  ReduceStrainLimits(pairs, count, kLowerLimits, kDropAbsentLimits);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(pairs[1].bound, -3.04e-4 + 1e-19);

  int32_t error = 9;
  RunAnalysis(*model, error);
  ASSERT_EQ(error, 0);
  Rebuild();
  const TransportPoint tp = CurrentTransportPoint();
  TranslateSectionModel(*model, tp.xb, tp.yb, 0.0);
  int32_t size = 0, items = 0, state = 0;
  const auto* rows = static_cast<const DomainPoint*>(BoxPacketGet(size, items, kPkDomain2D, state));
  ASSERT_EQ(items, 100);
  for (int32_t i = 0; i < items; ++i) {
    const StrainPlane plane{rows[i].ez + rows[i].cx * tp.xb + rows[i].cy * tp.yb, rows[i].cx, rows[i].cy};
    EXPECT_LE(test::StrainExcess(*model, plane, -1.5707963267948966), 1e-12) << i;
  }
}

TEST(StrainLimits, EmptyRangeOfAxialStrain) {
  test::ScriptedBackend shell;
  StrainLimit lo[1] = {{1.0, 0.0}}, up[1] = {{-1.0, 0.0}};
  const StrainLimitList list{1, 1, lo, up};
  double e0min = 0, e0max = 0;
  int32_t error = 0;
  shell.AnswerBoxes({kIdOk});
  AxialStrainRange(list, e0min, e0max, -1.0, 1.0, error);
  EXPECT_EQ(error, 1);
  EXPECT_EQ(e0min, 1.0);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_NE(shell.boxes[0].text.find("Non esistono stati di deformazione"), std::string::npos);
}

TEST(StrainLimits, ShiftOffTheAxis) {
  StrainLimit pairs[6] = {{-0.3, 1}, {0.001, 2}, {0.0, 3}, {0.3, 4}, {-0.002, 5}};
  int32_t count = 5;
  ShiftStrainLimitsOffAxis(pairs, count, 0.006);
  ASSERT_EQ(count, 6);
  // The first within tolerance is split, the others are pushed out to ±tol.
  const StrainLimit expected[6] = {{-0.3, 1}, {-0.006, 2}, {-0.006, 3}, {0.3, 4}, {-0.006, 5}, {0.006, 2}};
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(pairs[i].y, expected[i].y) << i;
    EXPECT_EQ(pairs[i].bound, expected[i].bound) << i;
  }
}

TEST(StrainLimits, EqualOrdinatesKeepTheTighterBound) {
  StrainLimit lo[4] = {{0.2, -1}, {0.1, -3}, {0.1, -2}, {-0.1, -1e100}};
  int32_t n = 4;
  for (int32_t op : {kDropAbsentLimits, kSortLimits, kMergeEqualLimits, kDropAbsentLimits}) {
    ReduceStrainLimits(lo, n, kLowerLimits, op);
  }
  ASSERT_EQ(n, 2);
  EXPECT_EQ(lo[0].y, 0.1);
  EXPECT_EQ(lo[0].bound, -2.0);
  StrainLimit up[3] = {{0.1, 3}, {0.1, 2}, {0.3, 2e100}};
  n = 3;
  for (int32_t op : {kDropAbsentLimits, kSortLimits, kMergeEqualLimits, kDropAbsentLimits}) {
    ReduceStrainLimits(up, n, kUpperLimits, op);
  }
  ASSERT_EQ(n, 1);
  EXPECT_EQ(up[0].bound, 2.0);
}

// The envelope pass in one sweep gives the pairs that the neighbour test,
// repeated until nothing changes, leaves.
void RepeatedNeighbourPasses(std::vector<StrainLimit>& pairs, int32_t kind) {
  for (;;) {
    const size_t before = pairs.size();
    std::vector<bool> drop(pairs.size(), false);
    size_t last = 0;
    for (size_t i = 1; i + 1 < pairs.size(); ++i) {
      const StrainLimit &a = pairs[last], &b = pairs[i], &c = pairs[i + 1];
      const double line = a.bound + (c.bound - a.bound) * (b.y - a.y) / (c.y - a.y);
      if (kind == kLowerLimits ? b.bound <= line : b.bound >= line) {
        drop[i] = true;
      } else {
        last = i;
      }
    }
    std::vector<StrainLimit> kept;
    for (size_t i = 0; i < pairs.size(); ++i) {
      if (!drop[i]) kept.push_back(pairs[i]);
    }
    pairs = kept;
    if (pairs.size() == before) return;
  }
}

TEST(StrainLimits, EnvelopeMatchesRepeatedNeighbourPasses) {
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> bound(-1.0, 1.0);
  for (int32_t trial = 0; trial < 200; ++trial) {
    for (int32_t kind : {kLowerLimits, kUpperLimits}) {
      const int32_t n = 2 + trial % 40;
      std::vector<StrainLimit> pairs;
      for (int32_t i = 0; i < n; ++i) pairs.push_back({0.01 * i - 0.2, bound(random)});
      std::vector<StrainLimit> reference = pairs;
      RepeatedNeighbourPasses(reference, kind);
      int32_t count = n;
      ReduceStrainLimits(pairs.data(), count, kind, kEnvelopeLimits);
      ReduceStrainLimits(pairs.data(), count, kind, kDropAbsentLimits);
      ASSERT_EQ(count, static_cast<int32_t>(reference.size())) << trial;
      for (int32_t i = 0; i < count; ++i) {
        EXPECT_EQ(pairs[static_cast<size_t>(i)].y, reference[static_cast<size_t>(i)].y);
        EXPECT_EQ(pairs[static_cast<size_t>(i)].bound, reference[static_cast<size_t>(i)].bound);
      }
    }
  }
}

}  // namespace
}  // namespace ek
