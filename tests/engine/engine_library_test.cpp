// The engine as a library: section models built here field by field, with no
// document in memory (the store as the process reset leaves it, and still
// so at the end), give their N-M domain, the Mx-My curves at levels of N and
// the surface over them, their static properties and their shear
// resistance, held to the values worked by hand in the tests that run the
// same sections from a document (domain2d_test.cpp, static_props_test.cpp,
// shear_test.cpp).
#include <cmath>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "engine/domain2d.h"
#include "engine/domain3d.h"
#include "engine/domain_driver.h"
#include "engine/integration.h"
#include "engine/materials.h"
#include "engine/section_model.h"
#include "engine/section_props.h"
#include "engine/shear.h"
#include "store/box.h"
#include "store/messages.h"
#include "tests/fixtures/beam.h"
#include "tests/support/process_guard.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/shear_record.h"

namespace ek {
namespace {

constexpr double kMPa = 1e6;

// Hand values of the section at the ultimate limit state (fcd = 0.85·24.9/1.5
// MPa, fyd = 450/1.15 MPa, As = 4·π·10² mm²): Nmin = −(fcd·0.15 m² + fyd·As),
// Nmax = fyd·As, and My of the edge point at N = 0.
constexpr double kNmin = -2608.2e3;
constexpr double kNmax = 491.7e3;
constexpr double kMyAtZero = 106.56e3;

bool Near(double actual, double expected, double relative) {
  return std::fabs(actual - expected) <= std::fabs(expected) * relative;
}

class EngineLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(DocumentBox().descriptors, 0u) << "a document in memory";
    PutSection(*model);
  }
  void TearDown() override {
    EXPECT_EQ(DocumentBox().descriptors, 0u) << "the engine made a document";
    EXPECT_EQ(DocumentBox().count, 0);
  }

  // The 300 × 500 mm concrete rectangle centred on the origin (x along the
  // 300 mm side) with four Ø20 bars at (±110, ±210) mm: concrete Rck 30 MPa
  // (fck 24.9, Ec 31447 MPa, γc 1.5, εc2 −0.002, εcu2 −0.0035), bars B450C
  // (E 200000 MPa, γs 1.15), under the laws of a new document; the design
  // values derived from the words the masks store.
  static void PutSection(SectionModel& m) {
    m.settings = {.calcMethod = kMethodSlu, .analysisType = kAnalysisDomainNMy, .referenceSystem = 2,
                  .steelLaw = kLawSteelHorizontal, .concreteLaw = kLawConcreteParabolaRectangle,
                  .barLaw = kLawBarHorizontal, .tendonLaw = kLawTendonBilinear, .domainPoints = 100,
                  .curvePoints = 100, .levels3D = 20, .concreteStrengthCoefficient = 0.85};
    const RunSettings& s = m.settings;

    std::memcpy(m.polygon[1], test::kBeamCorners.begin(), test::kBeamCorners.size() * sizeof(Vertex));
    m.vertexCount[1] = static_cast<int32_t>(test::kBeamCorners.size());
    int32_t bar = 0;
    for (const BarRow& b : test::kBeamBars) m.bars[0].Put(bar++, b);
    m.barCount[0] = bar;
    m.present[kGroupConcrete - 1] = m.present[kGroupBars - 1] = 1;

    m.concrete[0] = {.Rck = 30 * kMPa, .fck = 24.9 * kMPa, .Ec = 31447 * kMPa, .gammaC = 1.5,
                     .epsC2 = -0.002, .epsCu2 = -0.0035, .epsC3 = -0.00175, .epsCu3 = -0.0035};
    DeriveConcreteValues(m.concrete[0], s);
    m.barSteel[0] = {.fyk = 450 * kMPa, .ftk = 540 * kMPa, .E = 200000 * kMPa, .gammaS = 1.15, .eud = 0.0675,
                     .euk = 0.075};
    DeriveBarSteelValues(m.barSteel[0], s);
  }

  test::ProcessGuard guard;
  test::ScriptedBackend shell;  // the level loop's progress dialog
  std::unique_ptr<SectionModel> model = std::make_unique<SectionModel>();
};

// The N-My curve: 100 rows from Nmin to Nmax (0.1 %), the edge point at N = 0
// (0.3 % on My); the Mx-My curves at three levels, the one at N = 0 looking
// along +My at its first angle and along −My half a turn on (0.3 %); the
// surface over the levels closes between the poles, Nmin and Nmax.
TEST_F(EngineLibraryTest, DomainsOfAModelBuiltByHand) {
  double matrices[kGroupMatrixReals] = {};  // zeros at the ultimate limit state
  DomainRows curve;
  int32_t error = 9, box = 9;
  ComputeDomain2D(*model, matrices, curve, error, box);
  ASSERT_EQ(error, 0);
  EXPECT_EQ(box, 0);
  ASSERT_EQ(curve.Count(), 100);
  const DomainPoint* rows = curve.Data();
  ASSERT_NE(rows, nullptr);
  EXPECT_TRUE(Near(rows[0].n, kNmin, 1e-3)) << rows[0].n;
  EXPECT_TRUE(Near(rows[50].n, kNmax, 1e-3)) << rows[50].n;
  DomainPoint edge;
  DomainPointAtN(*model, rows, curve.Count(), 0.0, 1.0, edge, error, box);
  ASSERT_EQ(error, 0);
  EXPECT_TRUE(Near(edge.my, kMyAtZero, 3e-3)) << edge.my;

  constexpr int32_t kLevels = 3, kAngles = 100;
  const double levels[kLevels] = {0.5 * kNmin, 0.0, 0.5 * kNmax};
  DomainRows curves(kLevels * kAngles);
  MessageList warnings;
  MsgListInit(warnings);
  TraceDomainLevels(*model, matrices, rows, curve.Count(), rows[50].n - rows[0].n, levels, kLevels, kAngles,
                    [&] { return curves.Data(); }, warnings, error);
  EXPECT_EQ(warnings.count, 0);
  MsgListFree(warnings);
  ASSERT_EQ(error, 0);
  const DomainPoint* atZero = curves.Data() + kAngles;
  EXPECT_EQ(atZero[0].n, 0.0);
  EXPECT_TRUE(Near(atZero[0].my, kMyAtZero, 3e-3)) << atZero[0].my;
  EXPECT_TRUE(Near(atZero[50].my, -kMyAtZero, 3e-3)) << atZero[50].my;

  double poles[6];
  DomainPoles(rows, curve.Count(), poles);
  DomainSurfaceResult surface;
  ASSERT_TRUE(ComputeDomain3DSurface(curves.Data(), kLevels, kAngles, levels, poles, 0.0, 0.0, surface));
  EXPECT_EQ(surface.ringPoints, kAngles);
  EXPECT_GT(surface.size, 0);
  EXPECT_TRUE(Near(surface.extent.zmin / surface.extent.factor, kNmin, 1e-3));
  EXPECT_TRUE(Near(surface.extent.zmax / surface.extent.factor, kNmax, 1e-3));
}

// Homogenised with 15 for the bars: A = 0.15 + 15·4·π·0.01² = 0.168850 m²,
// Jxx = 0.5·0.3³/12 + 15·4·π·0.01²·0.11² = 1.35308e-3 m⁴, Jyy = 0.3·0.5³/12 +
// 15·4·π·0.01²·0.21² = 3.95627e-3 m⁴, centred and in its principal axes.
TEST_F(EngineLibraryTest, StaticPropertiesOfAModelBuiltByHand) {
  HomogenisationCoefficients coefficients{};
  coefficients.m[kGroupConcrete - 1] = 1;
  coefficients.m[kGroupBars - 1] = 15;
  const StaticPropertiesRecord r = ComputeHomogenisedProperties(*model, coefficients);
  EXPECT_TRUE(Near(r.A, 0.168850, 1e-5)) << r.A;
  EXPECT_TRUE(Near(r.Jxx, 1.35308e-3, 1e-5)) << r.Jxx;
  EXPECT_TRUE(Near(r.Jyy, 3.95627e-3, 1e-5)) << r.Jyy;
  EXPECT_NEAR(r.Xg, 0.0, 1e-15);
  EXPECT_NEAR(r.Yg, 0.0, 1e-15);
  EXPECT_EQ(r.alfa, 0.0);
  EXPECT_TRUE(Near(r.Jxxp, 1.35308e-3, 1e-5));
  EXPECT_TRUE(Near(r.JyypSum, 3.95627e-3, 1e-5));
}

// The shear data of the hand-worked checks on their 250 × 600 mm web, the
// model's concrete: kind 2 at N 0 VRd = 0.4307 MPa·250·555 mm² = 59.75 kN,
// at N −200 kN σcp = 1.3333 MPa and VRd = (0.4307 + 0.2)·138750 = 87.50 kN;
// kind 3 with the web unstressed (N 0, M 0) VRd = 0.7·0.25·0.555·1.1938e6 =
// 115.95 kN by [4.1.24] (0.5 %).
TEST_F(EngineLibraryTest, ShearResistanceOfAModelBuiltByHand) {
  constexpr double kN = 1e3;
  test::PutHandSection(*model);
  const ShearData data = test::HandShearRecord();
  const ShearActionRow actions[2] = {{0, 50 * kN, 50 * kN, {}}, {-200 * kN, 0, 100 * kN, {}}};
  ShearResultRow results[2] = {};
  ShearSettings settings;
  settings.elementKind = 2;
  ShearResistances(*model, data, settings, actions, 2, results);
  EXPECT_TRUE(Near(results[0].vrd, 59.75 * kN, 0.005)) << results[0].vrd;
  EXPECT_TRUE(Near(results[0].ratio, 59.75 / 50, 0.005));
  EXPECT_TRUE(Near(results[1].vrd, 87.50 * kN, 0.005)) << results[1].vrd;
  EXPECT_TRUE(Near(results[1].sigmaCp, 1.3333 * kMPa, 0.005));

  const ShearActionRow unstressed = {0, 0, 100 * kN, {}};
  ShearResultRow result{};
  settings.elementKind = 3;
  ShearResistances(*model, data, settings, &unstressed, 1, &result);
  EXPECT_TRUE(Near(result.vrd, 115.95 * kN, 0.005)) << result.vrd;
  EXPECT_EQ(result.alphaC, kShearExpression4124);
}

}  // namespace
}  // namespace ek
