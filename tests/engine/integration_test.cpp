#include "engine/integration.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/mta.h"
#include "engine/section_props.h"
#include "engine/strain_region.h"
#include "tests/engine/rc_section_fixture.h"
#include "tests/engine/region_ranges.h"
#include "tests/engine/strip_integration.h"

namespace ek {
namespace {

using test::AxialStrainRange;
using test::CurvatureRange;

using test::kBarArea;
using test::kMPa;

class IntegrationTest : public test::RcSectionTest {
 protected:
  // Adds to the built model a structural-steel plate (S355 under law 202)
  // beside the rectangle and an inclined tendon with its prestress, and gives
  // the concrete an imposed curvature in x, so that every path of the
  // integration works.
  void Enrich() {
    model->settings.steelLaw = kLawSteelInclined;
    model->vertexCount[0] = 4;
    const Vertex plate[4] = {{0.21, -0.4}, {0.23, -0.4}, {0.23, 0.4}, {0.21, 0.4}};
    std::memcpy(model->polygon[0], plate, sizeof plate);
    SteelDesignValues& s = model->steel;
    s.E = 210000 * kMPa;
    s.fyd = 355 * kMPa / 1.05;
    s.ftd = 510 * kMPa / 1.05;
    s.euk = 0.05;
    s.limitStrain = 0.045;
    model->tendonCount = 1;
    model->tendons[0] = {0.0, -0.15, 5e-4, 0.5, 1000 * kMPa};
    TendonDesignValues& t = model->tendonSteel;
    t.Ep = 195000 * kMPa;
    t.fpyd = 1670 * kMPa / 1.15;
    t.fptd = 1860 * kMPa / 1.15;
    t.euk = 0.035;
    model->planes[1] = {0.0, 0.001, 0.0};
  }
  SectionResultant Integrate(double eps0, double k) {
    SectionResultant r;
    IntegrateSection(*model, r, matrices, eps0, k);
    return r;
  }
  double matrices[kGroupMatrixReals] = {};
};

// fcd = 0.85·24.9/1.5 MPa over the gross rectangle; the bars at ±fyd = ±450/1.15 MPa.
// Tolerance 0.1% on the stated values, 1e-12 relative on the closed forms.
TEST_F(IntegrationTest, UniformPlanesAtTheLimitsOfTheMaterials) {
  PutSection(kMethodSlu, 5);
  const double fcd = -0.85 * 24.9 * kMPa / 1.5, fyd = 450 * kMPa / 1.15, as = 4 * kBarArea;

  SectionResultant r = Integrate(model->concrete[0].epsPivot, 0.0);
  EXPECT_EQ(r.eps0, -0.002);
  EXPECT_NEAR(r.n / 1e3, -2608.2, 2.6082);
  EXPECT_NEAR(r.n / (fcd * 0.15 - fyd * as), 1.0, 1e-12);
  EXPECT_NEAR(r.mx, 0.0, 1e-6);
  EXPECT_NEAR(r.my, 0.0, 1e-6);
  EXPECT_EQ(r.dn, 0.0);  // concrete on its plateau, bars yielded

  // Pure tension at the bars' limit: the concrete adds nothing.
  r = Integrate(model->barSteel[0].limitStrain, 0.0);
  EXPECT_NEAR(r.n / 1e3, 491.7, 0.4917);
  EXPECT_NEAR(r.n / (fyd * as), 1.0, 1e-12);
  EXPECT_NEAR(r.mx, 0.0, 1e-6);
  EXPECT_NEAR(r.my, 0.0, 1e-6);

  // Any other method: only the plane.
  model->settings.calcMethod = kMethodStaticProperties;
  r = Integrate(-0.001, 0.01);
  EXPECT_EQ(r.k, 0.01);
  EXPECT_EQ(r.n, 0.0);
}

// The concrete rectangle alone, 0.3 × 0.5 m, under the plane that runs from 0
// at its lower edge to −0.003 at its upper one, so that the peak strain of
// the law falls inside it at the depth t1 from the lower edge (2/3 of h under
// law 101, 1.75/3 of h under law 103). By hand, with b = 0.3 and h = 0.5:
// law 101: N = b·fcd·(h − t1/3); law 103: N = b·fcd·(h − t1/2); My from the
// same stress blocks about the centre. The polygon is integrated on each side
// of t1, so the rule is exact (to rounding) for both laws; run across t1, the
// rule was off by up to 0.2 % in the moment.
TEST_F(IntegrationTest, ConcreteIsIntegratedOnEachSideOfThePeakStrain) {
  PutSection(kMethodSlu, 5);
  model->barCount[0] = 0;
  const double b = 0.3, h = 0.5, fcd = -0.85 * 24.9 * kMPa / 1.5;
  for (const int32_t law : {kLawConcreteParabolaRectangle, kLawConcreteTriangleRectangle}) {
    SCOPED_TRACE(law);
    DocSettings().words[kWordConcreteLaw] = law;
    Rebuild();
    model->barCount[0] = 0;
    const bool parabola = law == kLawConcreteParabolaRectangle;
    const double t1 = h * (parabola ? 2.0 / 3.0 : 1.75 / 3.0);
    // ∫σ dt and ∫σ·t dt over the rising part (t from 0 to t1), then the plateau.
    const double rise = parabola ? 2 * t1 / 3 : t1 / 2;
    const double riseMoment = parabola ? 5 * t1 * t1 / 12 : t1 * t1 / 3;
    const double n = b * fcd * (rise + h - t1);
    const double my = b * fcd * (riseMoment - h / 2 * rise + (h * h - t1 * t1) / 2 - h / 2 * (h - t1));
    const SectionResultant r = Integrate(-0.0015, -0.006);
    EXPECT_NEAR(r.n / n, 1.0, 1e-12);
    EXPECT_NEAR(r.my / my, 1.0, 1e-12);
    EXPECT_NEAR(r.mx, 0.0, 1e-9);
    const test::Actions strips = test::IntegrateModelByStrips(*model, StrainPlane{-0.0015, 0, -0.006});
    EXPECT_NEAR(strips.n / n, 1.0, 1e-9);
    EXPECT_NEAR(strips.my / my, 1.0, 1e-9);
  }
}

// A concrete triangle of slanted edges wholly within the rising part of the
// law (every fibre between εc and 0, so no edge is cut) under planes of
// curvature in y alone: N, Mx and My are the sums of the composite Simpson
// rule of 8 intervals on each edge, as written here from its definition
// (relative 1e-12). The moment integrands are quartics there, which the
// rule does not integrate exactly; the strip integration, exact, gives N
// to 1e-12 as well.
TEST_F(IntegrationTest, ConcreteSumsAreThoseOfTheSimpsonRuleOnSlantedEdges) {
  PutSection(kMethodSlu, 5);
  const Vertex triangle[3] = {{-0.2, -0.25}, {0.25, -0.1}, {0.05, 0.3}};
  for (const int32_t law : {kLawConcreteParabolaRectangle, kLawConcreteTriangleRectangle}) {
    SCOPED_TRACE(law);
    DocSettings().words[kWordConcreteLaw] = law;
    Rebuild();
    const ConcreteDesignValues& v = model->concrete[0];
    for (const StrainPlane plane : {StrainPlane{-0.0008, 0.0, -0.002}, StrainPlane{-0.0009, 0.0, 0.0015}}) {
      SectionResultant r;
      IntegrateConcrete(model->settings.concreteLaw, v, triangle, 3, r, plane.ez, plane.cx, plane.cy);
      test::Actions simpson;
      const double c[9] = {1, 4, 2, 4, 2, 4, 2, 4, 1};
      for (int32_t i = 0; i < 3; ++i) {
        const Vertex& a = triangle[i];
        const Vertex& b = triangle[(i + 1) % 3];
        const double dx = (b.x - a.x) / 8, dy = (b.y - a.y) / 8;
        for (int32_t j = 0; j <= 8; ++j) {
          const double x = a.x + j * dx, y = a.y + j * dy;
          const double e = plane.ez + plane.cy * y;
          ASSERT_TRUE(v.epsC < e && e < 0.0) << e;
          const double w = c[j] * (dy / 3) * x, sigma = test::ConcreteStressOf(law, v, e);
          simpson.n += sigma * w;
          simpson.mx += sigma * w * x / 2;
          simpson.my += sigma * w * y;
        }
      }
      const double scale = std::fabs(simpson.n) * 0.3;
      EXPECT_NEAR(r.n / simpson.n, 1.0, 1e-12);
      EXPECT_NEAR((r.mx - simpson.mx) / scale, 0.0, 1e-12);
      EXPECT_NEAR((r.my - simpson.my) / scale, 0.0, 1e-12);
      const test::Actions strips = test::IntegratePolygonByStrips(
          triangle, 3, plane, [&](double e) { return test::ConcreteStressOf(law, v, e); }, {v.epsC, 0.0});
      EXPECT_NEAR(strips.n / simpson.n, 1.0, 1e-12);
    }
  }
}

// The rectangle with two tendons of 5 cm²: a straight one at y = −0.15 with
// σp = 1000 MPa and one inclined by α = 0.3 at y = +0.15 with σp = 900 MPa
// (Ep 195000 MPa, fpyd 1670/1.15, fptd 1860/1.15 MPa, law 502 to εud = 0.02,
// εuk 0.035).
class PrestressTest : public IntegrationTest {
 protected:
  void PutTendonSection(int32_t method) {
    PutSection(method, 5);
    PutTendons({{0.0, -0.15, 5e-4, 0.0, 1000 * kMPa}, {0.0, 0.15, 5e-4, kAlfa, 900 * kMPa}});
    PutMaterial(5206, {1860 * kMPa, kEp, 6.5, -1116 * kMPa, 1116 * kMPa},
                {1860 * kMPa, 1670 * kMPa, 1300 * kMPa, 1600 * kMPa, 1670 * kMPa, 1780 * kMPa, kEp, 1.15, 0.02, 0.035});
    Rebuild();
  }
  static constexpr double kAlfa = 0.3;
  static constexpr double kEp = 195000 * kMPa;
};

// At the ultimate limit state a tendon's strain is cos²α times the plane's
// plus σp/Ep, so its bounds on the plane are (±εud − σp/Ep)/cos²α: by hand
// U1 = 0.02 − 1000/195000 and U2 = (0.02 − 900/195000)/cos²0.3, the tightest
// upper bounds, which meet at the greatest eps0 of the region, (U1 + U2)/2,
// with k = (U2 − U1)/0.3. That plane strains both tendons to εud exactly and
// every bar past its yield: N = 4·As·fyd + A·σ(εud)·(1 + cos α),
// My = 0.15·A·σ(εud)·(cos α − 1), σ(εud) = fpyd + (εud − εpy)·(fptd − fpyd)/(εuk − εpy);
// the concrete, all stretched, adds nothing.
TEST_F(PrestressTest, TendonBoundsAndTheirBoundaryPlane) {
  PutTendonSection(kMethodSlu);
  const double c = std::cos(kAlfa) * std::cos(kAlfa);
  const double u1 = 0.02 - 1000 * kMPa / kEp, u2 = (0.02 - 900 * kMPa / kEp) / c;
  int32_t n = 0;
  CountElements(*model, n);
  std::vector<StrainLimit> lower(static_cast<size_t>(n)), upper(static_cast<size_t>(n));
  StrainLimitList list{0, 0, lower.data(), upper.data()};
  int32_t error = 9;
  CollectStrainLimits(*model, list, error);
  ASSERT_EQ(list.upperCount, 4);  // the concrete's edges and the two tendons
  EXPECT_EQ(list.upper[1].y, -0.15);
  EXPECT_NEAR(list.upper[1].bound, u1, 1e-15);
  EXPECT_NEAR(list.upper[2].bound, u2, 1e-15);
  EXPECT_NEAR(list.lower[0].bound, -0.0035, 1e-15);  // the tendons' lower bounds lie under the concrete's
  double kmin = 0, kmax = 0, e0min = 0, e0max = 0;
  CurvatureRange(list, kmin, kmax, error);
  AxialStrainRange(list, e0min, e0max, kmin, kmax, error);
  ASSERT_EQ(error, 0);
  EXPECT_NEAR(e0max, (u1 + u2) / 2, 1e-15);
  const double k = (u2 - u1) / 0.3;

  const double fyd = 450 * kMPa / 1.15, fpyd = 1670 * kMPa / 1.15, fptd = 1860 * kMPa / 1.15;
  const double epy = fpyd / kEp, sigma = fpyd + (0.02 - epy) * (fptd - fpyd) / (0.035 - epy);
  const SectionResultant r = Integrate(e0max, k);
  EXPECT_NEAR(r.n / (4 * kBarArea * fyd + 5e-4 * sigma * (1 + std::cos(kAlfa))), 1.0, 1e-12);
  EXPECT_NEAR(r.my / (0.15 * 5e-4 * sigma * (std::cos(kAlfa) - 1)), 1.0, 1e-9);
  EXPECT_NEAR(r.mx, 0.0, 1e-9);
}

// Under the allowable stresses the tendons add their prestress forces
// A·cos α·σp to the elastic terms E·A·cos³α·ε: at the zero plane N and My are
// the prestress alone, by hand; at a uniform −1e-4 the concrete E·A·ε, the
// bars Es·As·ε and the tendons Ep·A·cos³α·ε join them.
TEST_F(PrestressTest, AllowableStressPrestressTerm) {
  PutTendonSection(kMethodMta);
  ElasticGroupMatrices(*model, matrices);
  const double ca = std::cos(kAlfa);
  const double n0 = 5e-4 * (1000 + 900 * ca) * kMPa, my0 = 0.15 * 5e-4 * (900 * ca - 1000) * kMPa;
  SectionResultant r = Integrate(0.0, 0.0);
  EXPECT_NEAR(r.n / n0, 1.0, 1e-12);
  EXPECT_NEAR(r.my / my0, 1.0, 1e-12);
  r = Integrate(-1e-4, 0.0);
  const double elastic = -1e-4 * (kEc * 0.15 + kEs * 4 * kBarArea + kEp * 5e-4 * (1 + ca * ca * ca));
  EXPECT_NEAR(r.n / (n0 + elastic), 1.0, 1e-12);
  EXPECT_NEAR(r.my / (my0 - 1e-4 * kEp * 5e-4 * 0.15 * (ca * ca * ca - 1)), 1.0, 1e-9);
}

// Central differences against the tangent terms, relative 1e-4, for a plane
// whose neutral axis crosses the rectangle (no concrete fibre past εc, so the
// boundary rule is exact), with a partly yielded plate and an inclined tendon.
TEST_F(IntegrationTest, TangentTermsAreTheDerivatives) {
  PutSection(kMethodSlu, 5);
  model->settings.barLaw = kLawBarInclined;
  Enrich();
  const double e0 = -0.0004, k = 0.005, he = 1e-8, hk = 1e-7;
  const SectionResultant r = Integrate(e0, k);
  ASSERT_LT(r.n, 0.0);
  const SectionResultant ep = Integrate(e0 + he, k), em = Integrate(e0 - he, k);
  const SectionResultant kp = Integrate(e0, k + hk), km = Integrate(e0, k - hk);
  EXPECT_NEAR((ep.n - em.n) / (2 * he) / r.dn, 1.0, 1e-4);
  EXPECT_NEAR((kp.n - km.n) / (2 * hk) / r.dny, 1.0, 1e-4);
  EXPECT_NEAR((ep.mx - em.mx) / (2 * he) / r.dnx, 1.0, 1e-4);
  EXPECT_NEAR((ep.my - em.my) / (2 * he) / r.dny, 1.0, 1e-4);
}

// The section turned by an angle under the same physical plane (held as the
// imposed plane of every group, turned with the model) gives the same N and
// the same moments once they are turned back; relative 1e-9.
TEST_F(IntegrationTest, TurningTheSectionTurnsTheResultant) {
  PutSection(kMethodSlu, 5);
  Enrich();
  for (StrainPlane& p : model->planes) p = {-0.0006, 0.002, 0.006};
  const SectionModel original = *model;
  const SectionResultant ref = Integrate(0.0, 0.0);
  const double scale = std::fabs(ref.mx) + std::fabs(ref.my);
  for (const double angle : {0.3, 1.1, 1.5707963267948966, 2.0, -2.7}) {
    SCOPED_TRACE(angle);
    *model = original;
    TranslateSectionModel(*model, 0.0, 0.0, angle);
    const SectionResultant r = Integrate(0.0, 0.0);
    const double c = std::cos(angle), s = std::sin(angle);
    EXPECT_NEAR(r.n / ref.n, 1.0, 1e-9);
    EXPECT_NEAR((r.mx * c - r.my * s - ref.mx) / scale, 0.0, 1e-9);
    EXPECT_NEAR((r.mx * s + r.my * c - ref.my) / scale, 0.0, 1e-9);
  }
}

// The closed form of a plate against a fine midpoint sum of its law (relative
// 1e-5), and the two exact cases: wholly elastic, wholly yielded.
TEST_F(IntegrationTest, SteelPlateInClosedForm) {
  SteelDesignValues v{};
  v.E = 210000 * kMPa;
  v.fyd = 355 * kMPa / 1.05;
  v.ftd = 510 * kMPa / 1.05;
  v.euk = 0.05;
  const Vertex plate[4] = {{0.0, -0.2}, {0.1, -0.2}, {0.1, 0.2}, {0.0, 0.2}};
  const double e0 = 0.0005, kx = 0.01, ky = 0.02;
  for (const int32_t law : {kLawSteelHorizontal, kLawSteelInclined}) {
    SCOPED_TRACE(law);
    SectionResultant r{};
    IntegrateSteelPlate(law, v, plate, 4, r, e0, kx, ky);
    double n = 0, mx = 0, my = 0, dn = 0;
    const int32_t cells = 400;
    const double dx = 0.1 / cells, dy = 0.4 / cells;
    for (int32_t i = 0; i < cells; ++i) {
      for (int32_t j = 0; j < cells; ++j) {
        const double x = (i + 0.5) * dx, y = -0.2 + (j + 0.5) * dy;
        double stress = 0, tangent = 0;
        StructuralSteelLawWith(law, v, e0 + kx * x + ky * y, stress, tangent);
        n += stress * dx * dy;
        mx += stress * x * dx * dy;
        my += stress * y * dx * dy;
        dn += tangent * dx * dy;
      }
    }
    EXPECT_NEAR(r.n / n, 1.0, 1e-5);
    EXPECT_NEAR(r.mx / mx, 1.0, 1e-5);
    EXPECT_NEAR(r.my / my, 1.0, 1e-5);
    EXPECT_NEAR(r.dn / dn, 1.0, 1e-2);  // the yield lines cut the cells
  }
  SectionResultant r{};
  IntegrateSteelPlate(kLawSteelInclined, v, plate, 4, r, 1e-4, 1e-4, 1e-4);  // elastic throughout
  EXPECT_NEAR(r.n / (v.E * (1e-4 * 0.04 + 1e-4 * 0.002 + 0.0)), 1.0, 1e-12);
  r = {};
  IntegrateSteelPlate(kLawSteelHorizontal, v, plate, 4, r, -0.01, 0.0, 0.0);
  EXPECT_NEAR(r.n / (-v.fyd * 0.04), 1.0, 1e-12);
  EXPECT_EQ(r.dn, 0.0);
  IntegrateSteelPlate(kLawSteelHorizontal, v, plate, 0, r, -0.01, 0.0, 0.0);  // no vertices: nothing
  EXPECT_NEAR(r.n / (-v.fyd * 0.04), 1.0, 1e-12);
}

// Under allowable stresses the plane the solver finds for N = 0, My = 100 kNm
// integrates back to those actions (relative 1e-6), with the concrete matrix
// replaced by that of the compressed part; with tension allowed the whole
// matrices stay.
TEST_F(IntegrationTest, AllowableStressesThroughTheGroupMatrices) {
  PutSection(kMethodMta, 2);
  const double actions[3] = {0, 0, 100e3};
  StrainPlane x{};
  int32_t error = 9, box = 0;
  SolveStrainPlaneMTA(*model, actions, StrainPlane{0, 0, 0}, x, kMtaPhaseFirst, error, box);
  ASSERT_EQ(error, 0);
  ElasticGroupMatrices(*model, matrices);
  double whole[kGroupMatrixReals];
  std::memcpy(whole, matrices, sizeof whole);
  EXPECT_NEAR(whole[9] / (kEc * 0.15), 1.0, 1e-12);
  const SectionResultant r = Integrate(x.ez, x.cy);
  EXPECT_NEAR(r.n / 100e3, 0.0, 1e-6);
  EXPECT_NEAR(r.my / 100e3, 1.0, 1e-6);
  const double depth = 0.25 - x.ez / x.cy;
  EXPECT_NEAR(matrices[9] / (kEc * 0.3 * depth), 1.0, 1e-9);  // the compressed area
  EXPECT_NEAR(r.dn / (kEc * 0.3 * depth + kEs * 4 * kBarArea), 1.0, 1e-9);
  EXPECT_EQ(std::memcmp(matrices + 27, whole + 27, 9 * sizeof(double)), 0);  // bars untouched

  model->settings.concreteTension = 1;
  std::memcpy(matrices, whole, sizeof whole);
  const SectionResultant t = Integrate(x.ez, x.cy);
  EXPECT_EQ(std::memcmp(matrices, whole, sizeof whole), 0);
  EXPECT_NEAR(t.dn / (kEc * 0.15 + kEs * 4 * kBarArea), 1.0, 1e-12);
}

}  // namespace
}  // namespace ek
