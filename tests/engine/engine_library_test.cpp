// The engine as a library: section models built here field by field, with no
// document in memory (the store as the process reset leaves it, and still
// so at the end) and no backend of the bridge installed, give their N-M
// domain, a whole N-Mx-My run of 20 levels with the surface over them and
// the coefficients against it, their static properties, their shear
// resistance of the three kinds and a ductility factor, held to values
// worked by hand; models the engine cannot compute are refused with a
// message id. This binary links the engine's libraries alone (no test
// backend, no test seams: the program's own), so that a box, a fatal error
// or a progress window the engine opened would end it, and a reading of the
// document would fail here.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/bridge.h"
#include "bridge/fatal_error.h"
#include "engine/domain2d.h"
#include "engine/domain3d.h"
#include "engine/domain_driver.h"
#include "engine/domain_run.h"
#include "engine/ductility.h"
#include "engine/geometry.h"
#include "engine/integration.h"
#include "engine/materials.h"
#include "engine/model_check.h"
#include "engine/mta.h"
#include "engine/section_model.h"
#include "engine/section_props.h"
#include "engine/shear.h"
#include "engine/verification.h"
#include "platform/memory.h"
#include "resources/string_ids.h"
#include "store/box.h"
#include "store/messages.h"
#include "tests/engine/engine_door.h"
#include "tests/support/process_guard.h"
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

// The identifier of the fatal error the call met, empty for none. The call
// runs with this thread marked as a worker's (bridge/fatal_error.h), where
// a fatal error throws its identifier instead of ending this binary: the
// case that meets one fails with it, and the cases after it still run.
std::string FatalErrorOf(const std::function<void()>& call) {
  const WorkerThreadScope scope;
  try {
    call();
  } catch (const WorkerFatalError& fatal) {
    return fatal.identifier.empty() ? "(no identifier)" : fatal.identifier;
  }
  return {};
}

// The process guard of a binary that links no test support: what a test
// left open fails it.
class LibraryGuard final : public test::ProcessGuardBase {
 public:
  ~LibraryGuard() {
    const std::string left = Release();
    EXPECT_TRUE(left.empty()) << left;
  }
};

using Steps = std::vector<std::pair<int32_t, int32_t>>;

// The progress of a level loop as the loop calls it: the steps, between
// its beginning (with the count) and its end (with the box it ended with).
class RecordedProgress final : public LevelProgress {
 public:
  void Begin(int32_t count) override { begun.push_back(count); }
  bool Step(int32_t level, int32_t count) override {
    steps.emplace_back(level, count);
    return level == cancelAt;
  }
  void End(int32_t box) override { ended.push_back(box); }
  int32_t cancelAt = 0;  // the level at whose step the user cancels (0 never)
  std::vector<int32_t> begun;
  Steps steps;
  std::vector<int32_t> ended;
};

class EngineLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(InstalledBridgeBackend(), nullptr) << "a backend is installed";
    ASSERT_EQ(DocumentBox().descriptors, 0u) << "a document in memory";
    test::PutBeamModel(*model);
  }
  void TearDown() override {
    EXPECT_EQ(InstalledBridgeBackend(), nullptr);
    EXPECT_EQ(DocumentBox().descriptors, 0u) << "the engine made a document";
    EXPECT_EQ(DocumentBox().count, 0);
  }

  // The Mx-My curves of the levels into rows, the progress the loop called
  // back into steps.
  void TraceLevels(const DomainRows& curve, const double* levels, int32_t count, int32_t angles, DomainRows& rows,
                   Steps& steps, int32_t& error, int32_t& box) {
    double nmin = 0.0, nmax = 0.0;
    MinMaxStrided(curve.Data(), nmin, nmax, curve.Count(), static_cast<int32_t>(sizeof(DomainPoint)));
    NoteList warnings;
    RecordedProgress progress;
    TraceDomainLevels(*model, matrices, curve.Data(), curve.Count(), nmax - nmin, levels, count, angles, rows.Data(),
                      &progress, warnings, error, box);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(progress.begun, (std::vector<int32_t>{count}));
    EXPECT_EQ(progress.ended, (std::vector<int32_t>{box}));
    steps = progress.steps;
  }

  // The ductility factors of the action on the model, for analysis type 7.
  struct Ductility {
    double muX = -1, muY = -1, muXY = -1;
    int32_t error = 9, box = 9;
    NoteList notes;
  };
  Ductility DuctilityOf(double n, double mx, double my, int32_t actionNumber) {
    model->settings.analysisType = kAnalysisDomainNMxMy3D;
    Ductility d;
    DuctilityFactorsOf(*model, n, mx, my, actionNumber, d.muX, d.muY, d.muXY, d.error, d.box, d.notes);
    return d;
  }

  LibraryGuard guard;
  std::unique_ptr<SectionModel> model = std::make_unique<SectionModel>();
  double matrices[kGroupMatrixReals] = {};  // zeros at the ultimate limit state
};

// The N-My curve: 100 rows from Nmin to Nmax (0.1 %), the edge point at N = 0
// (0.3 % on My); the Mx-My curves at three levels, the one at N = 0 looking
// along +My at its first angle and along −My half a turn on (0.3 %); the
// surface over the levels closes between the poles, Nmin and Nmax.
TEST_F(EngineLibraryTest, DomainsOfAModelBuiltByHand) {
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
  Steps steps;
  TraceLevels(curve, levels, kLevels, kAngles, curves, steps, error, box);
  ASSERT_EQ(error, 0);
  EXPECT_EQ(box, 0);
  EXPECT_EQ(steps, (Steps{{1, 3}, {2, 3}, {3, 3}}));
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
  int32_t error = 9, box = 9;
  const StaticPropertiesRecord r = ComputeHomogenisedProperties(*model, coefficients, error, box);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(box, 0);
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
// model's concrete (tests/support/shear_record.h). Kind 2 at N 0 VRd = 0.4307 MPa·250·555 mm² = 59.75 kN,
// at N −200 kN σcp = 1.3333 MPa and VRd = (0.4307 + 0.2)·138750 = 87.50 kN;
// kind 3 with the web unstressed (N 0, M 0) VRd = 0.7·0.25·0.555·1.1938e6 =
// 115.95 kN by [4.1.24] (0.5 %).
//
// Kind 1 (stirrups, cot θ chosen from the row) at N 0, VEd 250 kN:
// fcd·ν·bw·z = 14.11e6·0.5·0.25·0.4995 = 881.0 kN; the cot θ that balances
// VRcd against VEd, (X + √(X² − 4))/2 with X = 881.0/250 = 3.524, is 3.213,
// bounded to 2.5; VRcd = 881.0·2.5/(1 + 2.5²) = 303.79 kN, VRsd =
// 391.30e6·0.4995·1.0472e-3·2.5 = 511.70 kN, VRd the lesser (0.5 %).
TEST_F(EngineLibraryTest, ShearResistanceOfAModelBuiltByHand) {
  constexpr double kN = 1e3;
  test::PutHandSection(*model);
  const ShearData data = test::HandShearRecord();
  ShearSettings settings;
  settings.elementKind = 1;
  const ShearActionRow strut = {0, 10 * kN, 250 * kN, {}};
  ShearResultRow tie{};
  int32_t error = 9, box = 9;
  ShearResistances(*model, data, settings, &strut, 1, &tie, error, box);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(box, 0);
  EXPECT_EQ(tie.cotTheta, 2.5);
  EXPECT_TRUE(Near(tie.vrcd, 303.79 * kN, 0.005)) << tie.vrcd;
  EXPECT_TRUE(Near(tie.vrsd, 511.70 * kN, 0.005)) << tie.vrsd;
  EXPECT_EQ(tie.vrd, tie.vrcd);

  const ShearActionRow actions[2] = {{0, 50 * kN, 50 * kN, {}}, {-200 * kN, 0, 100 * kN, {}}};
  ShearResultRow results[2] = {};
  settings.elementKind = 2;
  ShearResistances(*model, data, settings, actions, 2, results, error, box);
  EXPECT_TRUE(Near(results[0].vrd, 59.75 * kN, 0.005)) << results[0].vrd;
  EXPECT_TRUE(Near(results[0].ratio, 59.75 / 50, 0.005));
  EXPECT_TRUE(Near(results[1].vrd, 87.50 * kN, 0.005)) << results[1].vrd;
  EXPECT_TRUE(Near(results[1].sigmaCp, 1.3333 * kMPa, 0.005));

  const ShearActionRow unstressed = {0, 0, 100 * kN, {}};
  ShearResultRow result{};
  settings.elementKind = 3;
  ShearResistances(*model, data, settings, &unstressed, 1, &result, error, box);
  EXPECT_TRUE(Near(result.vrd, 115.95 * kN, 0.005)) << result.vrd;
  EXPECT_EQ(result.alphaC, kShearExpression4124);
}

// A whole N-Mx-My run (analysis type 7, 20 levels) in one call of the
// engine, as the program's run makes it: the N-M curve, the uniform levels
// between its least and its greatest N, the Mx-My curves of the levels (100
// angles) under a progress routine of the caller's, the poles, the surface
// and the vector coefficients against it. By hand:
// - squash and tension loads: Nmin = −(fcd·Ac + fyd·As) = −(14.11 MPa·0.15 m²
//   + 391.30 MPa·1256.6 mm²) = −(2116.5 + 491.7) kN = −2608.2 kN (every
//   fibre at εc2 = −0.002, the bars past yield), Nmax = fyd·As = 491.7 kN;
// - level k (1-20) at Nmin + (k + 1)·(Nmax − Nmin)/23 (the range 3099.9 kN);
// - the section is symmetric about both axes and centred on the origin: the
//   transport point of its geometric barycentre is the origin, and the
//   poles lie on the N axis, at Nmin and at Nmax, the apexes of the
//   surface's caps. An axial action twice a pole's N lies outside the
//   surface at the distance |N|·f (N scaled by the surface's factor f) from
//   it, the apex being its nearest point on a cap that falls away from it
//   on every side: the coefficient (P − d)/P = (2 − 1)/2 = 0.5;
// - level 19, N = −2608.2 + 20·3099.9/23 = +87.4 kN, bent in yz along +My
//   (bars at y = ±0.21 m, the edge at εcu2 = −0.0035 with the block
//   0.8095·fcd·x·0.3 m at 0.416·x from it, the far bars at fyd, the near ones
//   elastic at 200000 MPa·0.0035·(x − 0.04)/x): 3.4267e6·x² + 281.36e3·x −
//   17.593e3 = 0, x = 0.04153 m; Cc = 142.30 kN at y = 0.2327 m, the near
//   bars 16.16 kN at 0.21 m, the far bars 245.86 kN at −0.21 m:
//   My = 33.12 + 3.39 + 51.63 = 88.14 kNm. Its first angle looks along +My,
//   half a turn on along −My (0.5 %).
TEST_F(EngineLibraryTest, AWholeRunOfTwentyLevels) {
  constexpr int32_t kLevels = 20, kAngles = 100;
  constexpr double kRange = kNmax - kNmin;
  constexpr double kLevel19 = 87.4e3, kMyAtLevel19 = 88.14e3;
  model->settings.analysisType = kAnalysisDomainNMxMy3D;
  ASSERT_TRUE(DomainLevelCountsInRange(model->settings));

  RecordedProgress progress;
  DomainRunResult run;
  RunDomain(*model, DomainRunRequest(), &progress, run);
  ASSERT_EQ(run.error, 0);
  EXPECT_EQ(run.box.id, 0);
  EXPECT_TRUE(run.warnings.empty());
  EXPECT_EQ(run.origin.xb, 0.0);
  EXPECT_EQ(run.origin.yb, 0.0);

  const DomainRows& curve = run.curve;
  double nmin = 0.0, nmax = 0.0;
  MinMaxStrided(curve.Data(), nmin, nmax, curve.Count(), static_cast<int32_t>(sizeof(DomainPoint)));
  EXPECT_TRUE(Near(nmin, kNmin, 1e-3)) << nmin;
  EXPECT_TRUE(Near(nmax, kNmax, 1e-3)) << nmax;

  ASSERT_EQ(run.levelCount, kLevels);
  const double* levels = run.levels;
  for (int32_t k = 1; k <= kLevels; ++k) {
    EXPECT_NEAR(levels[k - 1], kNmin + (k + 1) * kRange / 23, 1e-3 * kRange) << k;
  }
  EXPECT_NEAR(levels[18], kLevel19, 1e-3 * kRange);

  EXPECT_EQ(progress.begun, (std::vector<int32_t>{kLevels}));
  Steps expected;
  for (int32_t k = 1; k <= kLevels; ++k) expected.emplace_back(k, kLevels);
  EXPECT_EQ(progress.steps, expected);
  EXPECT_EQ(progress.ended, (std::vector<int32_t>{0}));
  ASSERT_EQ(run.curves.Count(), kLevels * kAngles);
  const DomainPoint* level19 = run.curves.Data() + 18 * kAngles;
  EXPECT_EQ(level19[0].n, levels[18]);
  EXPECT_TRUE(Near(level19[0].my, kMyAtLevel19, 5e-3)) << level19[0].my;
  EXPECT_TRUE(Near(level19[50].my, -kMyAtLevel19, 5e-3)) << level19[50].my;

  ASSERT_EQ(run.polesMade, 1);
  const double* poles = run.poles;
  EXPECT_TRUE(Near(poles[0], kNmin, 1e-3)) << poles[0];
  EXPECT_TRUE(Near(poles[3], kNmax, 1e-3)) << poles[3];
  for (const int32_t moment : {1, 2, 4, 5}) EXPECT_NEAR(poles[moment], 0.0, 1e-6 * kMyAtZero) << moment;

  const DomainSurfaceResult& surface = run.surface;
  ASSERT_GT(surface.size, 0);
  EXPECT_EQ(surface.ringPoints, kAngles);
  EXPECT_TRUE(Near(surface.extent.zmin / surface.extent.factor, kNmin, 1e-3));
  EXPECT_TRUE(Near(surface.extent.zmax / surface.extent.factor, kNmax, 1e-3));

  MeasuredDomain domain;
  domain.surface = surface.block.As<void>();
  domain.surfaceBytes = surface.size;
  domain.surfaceFactor = surface.extent.factor;
  const DomainActionRow actions[2] = {{2 * kNmin, 0.0, 0.0, {}}, {2 * kNmax, 0.0, 0.0, {}}};
  double coefficients[2] = {};
  ASSERT_EQ(VectorCoefficients(model->settings, actions, 2, domain, coefficients), 0);
  for (int32_t a = 0; a < 2; ++a) EXPECT_TRUE(Near(coefficients[a], 0.5, 2e-3)) << a << ": " << coefficients[a];
}

// The section moved by (0.1, 0.2) m, under its geometric barycentre
// (reference system 2): the run moves it to that point, its transport
// point, and brings the levels' curves and the poles back to the input axes
// by the move of a moment, M + N·(0.1, 0.2) of the centred section's
// (whose transport point is the origin); the N-M curve, which gives the
// levels their range, stays about the transport point, as the centred
// one's, and so does the surface, about the point of the reference system.
// 1e-6 of the moment at N = 0 (the two runs round differently).
TEST_F(EngineLibraryTest, AMovedSectionComesBackInTheInputAxes) {
  model->settings.analysisType = kAnalysisDomainNMxMy3D;
  model->settings.levels3D = 3;
  model->settings.curvePoints = 12;
  auto centred = std::make_unique<SectionModel>(*model);
  DomainRunResult a, b;
  RunDomain(*centred, DomainRunRequest(), nullptr, a);
  TranslateSectionModel(*model, -0.1, -0.2, 0.0);
  RunDomain(*model, DomainRunRequest(), nullptr, b);
  ASSERT_EQ(a.error, 0);
  ASSERT_EQ(b.error, 0);
  EXPECT_NEAR(b.origin.xb, 0.1, 1e-12);
  EXPECT_NEAR(b.origin.yb, 0.2, 1e-12);
  const double tolerance = 1e-6 * kMyAtZero;
  auto expectMoved = [&](const double* centredNmm, const double* moved, double factor, const char* what, int32_t i) {
    EXPECT_NEAR(moved[0], centredNmm[0], 1e-6 * (kNmax - kNmin)) << what << " " << i;
    EXPECT_NEAR(moved[1], centredNmm[1] + factor * centredNmm[0] * 0.1, tolerance) << what << " " << i;
    EXPECT_NEAR(moved[2], centredNmm[2] + factor * centredNmm[0] * 0.2, tolerance) << what << " " << i;
  };
  ASSERT_EQ(b.curves.Count(), 36);
  for (int32_t i = 0; i < 36; ++i) expectMoved(&a.curves.Data()[i].n, &b.curves.Data()[i].n, 1.0, "level row", i);
  for (int32_t i = 0; i < 2; ++i) expectMoved(a.poles + 3 * i, b.poles + 3 * i, 1.0, "pole", i);
  ASSERT_EQ(b.curve.Count(), 100);
  for (int32_t i = 0; i < 100; ++i) expectMoved(&a.curve.Data()[i].n, &b.curve.Data()[i].n, 0.0, "N-M row", i);
  const DomainSurfaceExtent& ea = a.surface.extent;
  const DomainSurfaceExtent& eb = b.surface.extent;
  const double got[4] = {eb.xmin, eb.xmax, eb.ymin, eb.ymax}, want[4] = {ea.xmin, ea.xmax, ea.ymin, ea.ymax};
  for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << i;
}

// A run that fails keeps what it made before, about the transport point,
// and says why in its box: type 6 with its second action (800 kN) beyond
// the greatest N (491.7 kN) is refused with 14281 naming action 2, before
// any level's curve, with its levels and its N-M curve; type 7 cancelled at
// the step of level 3 of 5 keeps the curves of levels 1 and 2 and zeros
// after them, with no poles and no surface, and no box.
TEST_F(EngineLibraryTest, ARunThatFailsKeepsWhatItMade) {
  model->settings.analysisType = kAnalysisDomainNMxMy2D;
  model->settings.curvePoints = 12;
  const double actions[2] = {-500e3, 800e3};
  DomainRunRequest request;
  request.actionLevels = actions;
  request.actionLevelCount = 2;
  RecordedProgress progress;
  DomainRunResult refused;
  RunDomain(*model, request, &progress, refused);
  EXPECT_EQ(refused.error, 1);
  EXPECT_EQ(refused.box.id, kMsgActionOutside);
  EXPECT_EQ(refused.box.count, 1);
  EXPECT_EQ(refused.box.numbers[0], 2);
  ASSERT_EQ(refused.levelCount, 2);
  EXPECT_EQ(refused.levels[1], 800e3);
  EXPECT_EQ(refused.curve.Count(), 100);
  EXPECT_TRUE(refused.curves.Empty());
  EXPECT_TRUE(progress.begun.empty());

  test::PutBeamModel(*model);
  model->settings.analysisType = kAnalysisDomainNMxMy3D;
  model->settings.levels3D = 5;
  model->settings.curvePoints = 12;
  progress.cancelAt = 3;
  DomainRunResult cancelled;
  RunDomain(*model, DomainRunRequest(), &progress, cancelled);
  EXPECT_EQ(cancelled.error, 1);
  EXPECT_EQ(cancelled.box.id, 0);
  EXPECT_EQ(progress.steps, (Steps{{1, 5}, {2, 5}, {3, 5}}));
  EXPECT_EQ(progress.ended, (std::vector<int32_t>{0}));
  ASSERT_EQ(cancelled.curves.Count(), 60);
  const DomainPoint zero{};
  for (int32_t i = 0; i < 60; ++i) {
    const DomainPoint& row = cancelled.curves.Data()[i];
    if (i < 24) {
      EXPECT_EQ(row.n, cancelled.levels[i / 12]) << i;
      EXPECT_NE(row.mx * row.mx + row.my * row.my, 0.0) << i;
    } else {
      EXPECT_EQ(std::memcmp(&row, &zero, sizeof zero), 0) << i;
    }
  }
  EXPECT_EQ(cancelled.polesMade, 0);
  EXPECT_EQ(cancelled.surface.size, 0);
  EXPECT_TRUE(cancelled.warnings.empty());
}

// The ductility factor μy of N = 0, My = 50 kNm, as (ku·My)/(Mu·ky), by
// hand (bending in yz, As = As' = 628.32 mm² at y = ±0.21 m, d = 0.46 m,
// fyd = 391.30 MPa, Es = 200000 MPa, fcd·b = 14.11 MPa·0.3 m):
// - ultimate: the edge at εcu2 = −0.0035, the block 0.8095·fcd·b·x at 0.416·x,
//   the far bars at fyd (245.86 kN), the near ones at 700 MPa·(x − 0.04)/x:
//   3.4267e6·x² + 193.96e3·x − 17.593e3 = 0, x = 0.04874 m, ku = 0.0035/x =
//   0.07181 1/m; Cc = 167.01 kN at 0.2297 m, the near bars 78.85 kN at
//   0.21 m: Mu = 38.37 + 16.56 + 51.63 = 106.56 kNm;
// - yield: the far bars at fyd/Es·1.0001 = 0.0019567 (the concrete's limit
//   εc2·1.0001 is not reached), the concrete a parabola up to εc = 0.0019567·
//   x/(0.46 − x), η = εc/0.002, Cc = fcd·b·x·(η − η²/3) at x·(2η/3 − η²/4)/
//   (η − η²/3) from the neutral axis; Cc + As'·Es·0.0019567·(x − 0.04)/
//   (0.46 − x) = 245.86 kN gives x = 0.1285 m (η = 0.3793, Cc = 180.22 kN at
//   y = 0.2056 m, the near bars 65.65 kN), ky = 0.0019567/0.3315 = 0.005903
//   1/m, My = 37.06 + 13.79 + 51.63 = 102.48 kNm;
// μy = 0.07181·102.48/(106.56·0.005903) = 11.70 (0.5 %). The factor comes
// back with no message.
TEST_F(EngineLibraryTest, DuctilityFactorOfAModelBuiltByHand) {
  const Ductility d = DuctilityOf(0.0, 0.0, 50e3, 1);
  EXPECT_EQ(d.error, 0);
  EXPECT_EQ(d.box, 0);
  EXPECT_TRUE(d.notes.empty());
  EXPECT_TRUE(Near(d.muY, 11.70, 5e-3)) << d.muY;
}

// An action beyond the domain's greatest N (1000 kN against 491.7 kN): the
// Mx-My factor's two passes each meet message 14281 naming the action's
// number, and the factors go on; the messages come back in order, for the
// caller to show.
TEST_F(EngineLibraryTest, DuctilityMessagesComeBackInOrder) {
  const Ductility d = DuctilityOf(1000e3, 10e3, 10e3, 3);
  EXPECT_EQ(d.error, 0);
  EXPECT_EQ(d.box, 0);
  ASSERT_EQ(d.notes.size(), 2u);
  for (const Note& note : d.notes) {
    EXPECT_EQ(note.id, kMsgActionOutside);
    EXPECT_EQ(note.numbers[0], 3);
    EXPECT_EQ(note.count, 1);
  }
  EXPECT_EQ(d.muXY, 0.0);
}

// The factors of an action depend on its N and on the direction of its
// moment alone: μx and μy take the side of the moment's sign, μxy the
// crossing of the ray along the moment with the Mx-My curve at N. So an
// action whose moment is the least real, a denormal or near the least
// normal, about either axis or both, has the factors of the same direction
// at 1 kNm: μx and μy the same bits, μxy within 1e-13 (the ray of 1 kNm,
// scaled by a power of two, has the mantissa 1.953125, the tiny one its
// own, and the crossing rounds otherwise in its last bits), with no error
// and no message.
TEST_F(EngineLibraryTest, DuctilityOfATinyMomentIsThatOfItsDirection) {
  struct Case {
    double n, mx, my;
  };
  const Case cases[] = {
      {0.002, 4.9e-324, 0.0},   {0.002, 0.0, 4.9e-324},   {0.002, 1.9e-322, 0.0},  {0.002, 0.0, -1.9e-322},
      {0.002, -1e-310, 0.0},    {0.002, 0.0, 1e-310},     {0.002, 1e-300, 0.0},    {0.002, 1.9e-322, -1.9e-322},
      {-78700.0, 0.0, 3.1e-304}, {-78700.0, -3.1e-304, 0.0},
  };
  auto kiloNewtonMetre = [](double m) { return m == 0.0 ? 0.0 : std::copysign(1e3, m); };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "N " << c.n << ", Mx " << c.mx << ", My " << c.my);
    const Ductility tiny = DuctilityOf(c.n, c.mx, c.my, 1);
    const Ductility unit = DuctilityOf(c.n, kiloNewtonMetre(c.mx), kiloNewtonMetre(c.my), 1);
    EXPECT_EQ(tiny.error, 0);
    EXPECT_EQ(tiny.box, 0);
    EXPECT_TRUE(tiny.notes.empty());
    ASSERT_GT(unit.muXY, 1.0);
    EXPECT_EQ(tiny.muX, unit.muX);
    EXPECT_EQ(tiny.muY, unit.muY);
    EXPECT_TRUE(Near(tiny.muXY, unit.muXY, 1e-13)) << tiny.muXY << " against " << unit.muXY;
  }
}

// The promise of the door, entry point by entry point as the engine's fuzz
// target calls them (tests/engine/engine_door.h): on the beam at the
// ultimate limit state (types 5 and 7), under the allowable stresses and
// with a slab, for an ordinary action, an action of a tiny moment (which
// gave the ductility's μxy NaN), one of no moment and one beyond the
// domain's N, and on the beam with a vertex NaN, each call refuses with an
// id, the model as it came, or gives finite results, with no memory block
// held and no fatal error.
TEST_F(EngineLibraryTest, EveryEntryOfTheDoorKeepsItsPromise) {
  auto counts = [](SectionModel& m) {
    m.settings.curvePoints = 12;
    m.settings.levels3D = 3;
  };
  struct Variant {
    const char* what;
    std::function<void(SectionModel&)> put;
  };
  const Variant variants[] = {
      {"type 5", counts},
      {"type 7", [&](SectionModel& m) { counts(m); m.settings.analysisType = kAnalysisDomainNMxMy3D; }},
      {"allowable stresses", [&](SectionModel& m) { test::PutBeamAllowableValues(m); counts(m); }},
      {"slab", [&](SectionModel& m) { test::PutBeamSlab(m, 31447 * kMPa); counts(m); }},
      {"a vertex NaN", [&](SectionModel& m) { counts(m); m.polygon[1][1].x = std::nan(""); }},
  };
  const double actions[][3] = {{-500e3, 30e3, 40e3}, {0.002, 0.0, 1.9e-322}, {-100e3, 0.0, 0.0}, {1000e3, 10e3, 0.0}};
  for (const Variant& v : variants) {
    for (const double* action : actions) {
      for (const test::DoorEntry& entry : test::DoorEntries()) {
        SCOPED_TRACE(testing::Message() << v.what << ", " << entry.name << ", N " << action[0] << ", Mx " << action[1]
                                        << ", My " << action[2]);
        auto m = std::make_unique<SectionModel>(*model);
        v.put(*m);
        const auto before = std::make_unique<SectionModel>(*m);
        const size_t blocks = platform::MemLiveBlocks();
        test::DoorOutcome outcome;
        EXPECT_EQ(FatalErrorOf([&] { outcome = entry.call(*m, action); }), "");
        EXPECT_EQ(test::DoorPromiseBroken(*before, *m, outcome, blocks), "");
      }
    }
  }
}

// A model the engine cannot compute, built by a caller: a law code none of
// its material's, a count beyond what the model holds (or below 0), a number
// that is not finite, or one whose sums the reals cannot hold (a bar of
// area 1e308 or at y = 1e308, a concrete vertex at x = 1e154, whose x⁴ is
// beyond them, an fcd of 1e308, a peak strain εc of −1e-300 that the
// parabola's slope fcd/εc² divides by, law 102 with an exponent n of −1e30,
// whose stress has no bound, or of 0.5, whose slope at the peak is infinite).
// The value routines give such a law back as false, and every entry point
// refuses the model before it computes anything, with the id of the message
// that says why, where the law would have ended the process, the count read
// past the model's arrays and the numbers spread through the results as
// numbers that are not (the N-M curve, the static properties, the run's rows
// with error 0). Nothing is left behind: the model as it came, no packet, no
// memory block held, no fatal error. The same for the reals the entry
// points take beside the model, where they gave numbers that are not (the
// allowable stresses of N 1e308, no convergence for N NaN), zeros (the
// ductility of N NaN, the coefficient of an action NaN) or an error with no
// message (the edge point at N NaN).
TEST_F(EngineLibraryTest, AModelTheEngineCannotComputeIsRefusedByEveryEntryPoint) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  constexpr int32_t kAngles = 100;
  DomainRows curve;
  int32_t error = 9, box = 9;
  ComputeDomain2D(*model, matrices, curve, error, box);
  ASSERT_EQ(error, 0);
  const DomainPoint* points = curve.Data();
  const int32_t count = curve.Count();
  const double range = kNmax - kNmin;

  struct Spoilt {
    const char* what;
    std::function<void(SectionModel&)> spoil;
    int32_t id;
  };
  const Spoilt models[] = {
      {"concrete law 104",
       [](SectionModel& m) {
         m.settings.concreteLaw = 104;
         EXPECT_FALSE(DeriveConcreteValues(m.concrete[0], m.settings));
       },
       kStrConcreteLawUnknown},
      {"bar law 403",
       [](SectionModel& m) {
         m.settings.barLaw = 403;
         EXPECT_FALSE(DeriveBarSteelValues(m.barSteel[0], m.settings));
       },
       kStrBarLawUnknown},
      {"a tendon under law 0",
       [](SectionModel& m) {
         m.tendons[0] = {0.0, -0.2, 1e-4, 0.0, 1000 * kMPa};
         m.tendonCount = 1;
         m.settings.tendonLaw = 0;
         EXPECT_FALSE(DeriveTendonValues(m.tendonSteel, m.settings));
       },
       kStrTendonLawUnknown},
      {"100000 concrete vertices", [](SectionModel& m) { m.vertexCount[1] = 100000; }, kStrVertexCount},
      {"-1 bars", [](SectionModel& m) { m.barCount[0] = -1; }, kStrTooManyBars},
      {"1001 bars", [](SectionModel& m) { m.barCount[0] = kMaxBars + 1; }, kStrTooManyBars},
      {"81 tendons", [](SectionModel& m) { m.tendonCount = kMaskMaxTendons + 1; }, kStrTooManyTendons},
      {"a vertex at y = NaN", [](SectionModel& m) { m.polygon[1][2].y = kNaN; }, kMsgNotFinite},
      {"a bar of infinite area", [](SectionModel& m) { m.bars[0].area[3] = kInfinity; }, kMsgNotFinite},
      {"fcd = NaN", [](SectionModel& m) { m.concrete[0].fcd = kNaN; }, kMsgNotFinite},
      {"an infinite imposed curvature", [](SectionModel& m) { m.planes[1].cy = -kInfinity; }, kMsgNotFinite},
      {"a bar of area 1e308", [](SectionModel& m) { m.bars[0].area[0] = 1e308; }, kMsgOutOfScale},
      {"a bar at y = 1e308", [](SectionModel& m) { m.bars[0].y[1] = 1e308; }, kMsgOutOfScale},
      {"a concrete vertex at x = 1e154", [](SectionModel& m) { m.polygon[1][0].x = 1e154; }, kMsgOutOfScale},
      {"fcd = 1e308", [](SectionModel& m) { m.concrete[0].fcd = 1e308; }, kMsgOutOfScale},
      {"a peak strain of -1e-300", [](SectionModel& m) { m.concrete[0].epsC = -1e-300; }, kMsgOutOfScale},
      {"law 102 with an exponent of -1e30",
       [](SectionModel& m) {
         m.settings.concreteLaw = kLawConcreteParabolaExponent;
         EXPECT_TRUE(DeriveConcreteValues(m.concrete[0], m.settings));
         m.concrete[0].n = -1e30;
       },
       kMsgOutOfScale},
      {"law 102 with an exponent of 0.5",
       [](SectionModel& m) {
         m.settings.concreteLaw = kLawConcreteParabolaExponent;
         EXPECT_TRUE(DeriveConcreteValues(m.concrete[0], m.settings));
         m.concrete[0].n = 0.5;
       },
       kMsgOutOfScale},
  };

  using Call = std::function<void(SectionModel&, int32_t&, int32_t&)>;
  const double phase[3] = {-100e3, 0.0, 20e3};
  const double levels[3] = {0.5 * kNmin, 0.0, 0.5 * kNmax};
  // The Mx-My curve as a worker traces it, and the level loop of three
  // levels, which is refused before it starts.
  auto workerCurve = [&](SectionModel& m, double curveRange, double level, int32_t& e, int32_t& b) {
    DomainPoint rows[kAngles];
    NoteList notes;
    const auto scratch = std::make_unique<SectionModel>(m);
    TraceDomainCurve(m, *scratch, matrices, points, rows, curveRange, level, 1, count, kAngles, nullptr, notes, e, b);
    EXPECT_TRUE(notes.empty());
  };
  auto levelLoop = [&](SectionModel& m, double loopRange, const double* at, int32_t& e, int32_t& b) {
    DomainRows rows(3 * kAngles);
    NoteList warnings;
    RecordedProgress progress;
    TraceDomainLevels(m, matrices, points, count, loopRange, at, 3, kAngles, rows.Data(), &progress, warnings, e, b);
    EXPECT_TRUE(progress.begun.empty() && progress.steps.empty() && progress.ended.empty()) << "the loop started";
    EXPECT_TRUE(warnings.empty());
  };
  const std::pair<const char*, Call> entries[] = {
      {"barycentre",
       [](SectionModel& m, int32_t& e, int32_t& b) {
         double x = -1, y = -1;
         b = ComputeBarycentre(m, x, y, 2);
         e = b != 0 ? 1 : 0;
         EXPECT_EQ(x, 0.0);
         EXPECT_EQ(y, 0.0);
       }},
      {"static properties",
       [](SectionModel& m, int32_t& e, int32_t& b) {
         const HomogenisationCoefficients coefficients{};
         ComputeHomogenisedProperties(m, coefficients, e, b);
       }},
      {"allowable stresses",
       [&](SectionModel& m, int32_t& e, int32_t& b) {
         MtaGroupResult first[6], last[6];
         MtaLoadCondition(m, phase, phase, first, last, e, b);
       }},
      {"allowable-stress plane",
       [&](SectionModel& m, int32_t& e, int32_t& b) {
         StrainPlane plane{};
         SolveStrainPlaneMTA(m, phase, StrainPlane{}, plane, kMtaPhaseBoth, e, b);
       }},
      {"first phase",
       [&](SectionModel& m, int32_t& e, int32_t& b) {
         MtaGroupResult rows[6];
         LockFirstPhase(m, phase, rows, e, b);
       }},
      {"N-My curve",
       [&](SectionModel& m, int32_t& e, int32_t& b) {
         DomainRows rows;
         ComputeDomain2D(m, matrices, rows, e, b);
       }},
      {"N-Mx curve",
       [&](SectionModel& m, int32_t& e, int32_t& b) {
         DomainRows rows;
         ComputeDomainNM(m, matrices, kAnalysisDomainNMx, rows, e, b, nullptr);
       }},
      {"edge point",
       [&](SectionModel& m, int32_t& e, int32_t& b) {
         DomainPoint out;
         DomainPointAtN(m, points, count, 0.0, 1.0, out, e, b);
       }},
      {"Mx-My curve",
       [&](SectionModel& m, int32_t& e, int32_t& b) {
         DomainPoint rows[kAngles];
         DomainCurveAtN(nullptr, m, matrices, points, rows, range, 0.0, 1, count, kAngles, e, b);
       }},
      {"Mx-My curve on a worker",
       [&](SectionModel& m, int32_t& e, int32_t& b) { workerCurve(m, range, 0.0, e, b); }},
      {"levels", [&](SectionModel& m, int32_t& e, int32_t& b) { levelLoop(m, range, levels, e, b); }},
      {"whole run",
       [](SectionModel& m, int32_t& e, int32_t& b) {
         const auto run = std::make_unique<DomainRunResult>();
         RecordedProgress progress;
         RunDomain(m, DomainRunRequest(), &progress, *run);
         e = run->error;
         b = run->box.id;
         EXPECT_TRUE(progress.begun.empty() && progress.steps.empty()) << "the run started";
         EXPECT_EQ(run->curve.Count(), 0);
       }},
      {"shear",
       [](SectionModel& m, int32_t& e, int32_t& b) {
         ShearSettings settings;
         settings.elementKind = 3;
         const ShearActionRow action = {0, 0, 100e3, {}};
         ShearResultRow result{};
         ShearResistances(m, test::HandShearRecord(), settings, &action, 1, &result, e, b);
         EXPECT_EQ(result.vrd, 0.0);
       }},
      {"shear values proposed",
       [](SectionModel& m, int32_t& e, int32_t& b) {
         ShearData data = test::HandShearRecord();
         int32_t warning = 9;
         ShearAutoValues(m, data, kShearPageGeometry, ShearSettings{}, warning, e, b);
         EXPECT_EQ(data.dPlus, test::HandShearRecord().dPlus);
       }},
      {"ductility",
       [](SectionModel& m, int32_t& e, int32_t& b) {
         double muX = -1, muY = -1, muXY = -1;
         NoteList notes;
         DuctilityFactorsOf(m, 0.0, 0.0, 50e3, 1, muX, muY, muXY, e, b, notes);
         EXPECT_EQ(muY, 0.0);
         EXPECT_TRUE(notes.empty());
       }},
  };

  for (const Spoilt& spoilt : models) {
    auto bad = std::make_unique<SectionModel>(*model);
    spoilt.spoil(*bad);
    EXPECT_EQ(CheckSectionModel(*bad), spoilt.id) << spoilt.what;
    const auto before = std::make_unique<SectionModel>(*bad);
    for (const auto& [entry, call] : entries) {
      const size_t blocks = platform::MemLiveBlocks();
      error = 9;
      box = 9;
      EXPECT_EQ(FatalErrorOf([&] { call(*bad, error, box); }), "") << entry << ", " << spoilt.what;
      EXPECT_EQ(error, 1) << entry << ", " << spoilt.what;
      EXPECT_EQ(box, spoilt.id) << entry << ", " << spoilt.what;
      EXPECT_EQ(std::memcmp(bad.get(), before.get(), sizeof(SectionModel)), 0) << entry << ", " << spoilt.what;
      EXPECT_EQ(platform::MemLiveBlocks(), blocks) << entry << ", " << spoilt.what;
      EXPECT_EQ(DocumentBox().descriptors, 0u) << entry << ", " << spoilt.what;
    }
    // The two that give no message: zero matrices, no depth.
    double elastic[kGroupMatrixReals];
    std::memset(elastic, 0xff, sizeof elastic);
    MtaDomainMatrices(*bad, elastic);
    for (const double e : elastic) EXPECT_EQ(e, 0.0) << spoilt.what;
    double dm = -1, dp = -1, zm = -1, zp = -1;
    int32_t failed = 0;
    CrackedSectionDepthAndArm(*bad, dm, dp, zm, zp, failed);
    EXPECT_EQ(failed, 1) << spoilt.what;
    EXPECT_EQ(dm + dp + zm + zp, 0.0) << spoilt.what;
    EXPECT_EQ(std::memcmp(bad.get(), before.get(), sizeof(SectionModel)), 0) << spoilt.what;
  }

  // The same for the reals given beside a model the engine computes: an
  // action, a start plane, a direction, a reference force that is not
  // finite, or beyond the bound; the N range and the level of an Mx-My
  // curve, which the curves of a model within the bound may take beyond it,
  // when not finite.
  struct SpoiltReal {
    const char* what;
    double value;
    int32_t id;
  };
  const SpoiltReal reals[] = {
      {"NaN", kNaN, kMsgNotFinite}, {"-infinity", -kInfinity, kMsgNotFinite}, {"1e308", 1e308, kMsgOutOfScale}};
  using RealCall = std::function<void(SectionModel&, double, int32_t&, int32_t&)>;
  struct RealEntry {
    const char* what;
    RealCall call;
    bool bounded;  // refused beyond the bound too
    bool allowable = false;  // on the section under the allowable stresses
  };
  const RealEntry withReals[] = {
      {"allowable stresses, N of phase I",
       [&](SectionModel& m, double v, int32_t& e, int32_t& b) {
         const double first[3] = {v, phase[1], phase[2]};
         MtaGroupResult rows1[6], rows2[6];
         MtaLoadCondition(m, first, phase, rows1, rows2, e, b);
       },
       true, true},
      {"allowable stresses, My of phase II",
       [&](SectionModel& m, double v, int32_t& e, int32_t& b) {
         const double second[3] = {phase[0], phase[1], v};
         MtaGroupResult rows1[6], rows2[6];
         MtaLoadCondition(m, phase, second, rows1, rows2, e, b);
       },
       true, true},
      {"allowable-stress plane, Mx",
       [&](SectionModel& m, double v, int32_t& e, int32_t& b) {
         const double actions[3] = {phase[0], v, phase[2]};
         StrainPlane plane{};
         SolveStrainPlaneMTA(m, actions, StrainPlane{}, plane, kMtaPhaseBoth, e, b);
       },
       true, true},
      {"allowable-stress plane, its start",
       [&](SectionModel& m, double v, int32_t& e, int32_t& b) {
         StrainPlane plane{};
         SolveStrainPlaneMTA(m, phase, StrainPlane{0.0, v, 0.0}, plane, kMtaPhaseBoth, e, b);
       },
       true, true},
      {"first phase, My",
       [&](SectionModel& m, double v, int32_t& e, int32_t& b) {
         const double actions[3] = {phase[0], phase[1], v};
         MtaGroupResult rows[6];
         LockFirstPhase(m, actions, rows, e, b);
       },
       true, true},
      {"edge point, N",
       [&](SectionModel& m, double v, int32_t& e, int32_t& b) {
         DomainPoint out;
         DomainPointAtN(m, points, count, v, 1.0, out, e, b);
       },
       true},
      {"edge point, direction",
       [&](SectionModel& m, double v, int32_t& e, int32_t& b) {
         DomainPoint out;
         DomainPointAtN(m, points, count, 0.0, v, out, e, b);
       },
       true},
      {"Mx-My curve, level",
       [&](SectionModel& m, double v, int32_t& e, int32_t& b) {
         DomainPoint rows[kAngles];
         DomainCurveAtN(nullptr, m, matrices, points, rows, range, v, 1, count, kAngles, e, b);
       },
       false},
      {"Mx-My curve, range",
       [&](SectionModel& m, double v, int32_t& e, int32_t& b) {
         DomainPoint rows[kAngles];
         DomainCurveAtN(nullptr, m, matrices, points, rows, v, 0.0, 1, count, kAngles, e, b);
       },
       false},
      {"Mx-My curve on a worker, level",
       [&](SectionModel& m, double v, int32_t& e, int32_t& b) { workerCurve(m, range, v, e, b); }, false},
      {"Mx-My curve on a worker, range",
       [&](SectionModel& m, double v, int32_t& e, int32_t& b) { workerCurve(m, v, 0.0, e, b); }, false},
      {"levels, the second",
       [&](SectionModel& m, double v, int32_t& e, int32_t& b) {
         const double spoilt[3] = {levels[0], v, levels[2]};
         levelLoop(m, range, spoilt, e, b);
       },
       false},
      {"levels, the range", [&](SectionModel& m, double v, int32_t& e, int32_t& b) { levelLoop(m, v, levels, e, b); },
       false},
      {"shear, M of the second row",
       [](SectionModel& m, double v, int32_t& e, int32_t& b) {
         ShearSettings settings;
         settings.elementKind = 2;
         const ShearActionRow actions[2] = {{0, 0, 100e3, {}}, {0, v, 100e3, {}}};
         ShearResultRow results[2] = {};
         ShearResistances(m, test::HandShearRecord(), settings, actions, 2, results, e, b);
         EXPECT_EQ(results[0].vrd, 0.0);
       },
       true},
      {"ductility, N",
       [](SectionModel& m, double v, int32_t& e, int32_t& b) {
         double muX = -1, muY = -1, muXY = -1;
         NoteList notes;
         DuctilityFactorsOf(m, v, 0.0, 50e3, 1, muX, muY, muXY, e, b, notes);
         EXPECT_TRUE(notes.empty());
       },
       true},
      {"ductility, Mx",
       [](SectionModel& m, double v, int32_t& e, int32_t& b) {
         double muX = -1, muY = -1, muXY = -1;
         NoteList notes;
         DuctilityFactorsOf(m, 0.0, v, 50e3, 1, muX, muY, muXY, e, b, notes);
       },
       true},
      {"vector coefficients, N of the second action",
       [&](SectionModel& m, double v, int32_t& e, int32_t& b) {
         MeasuredDomain domain;
         domain.curve = points;
         domain.curveRows = count;
         const DomainActionRow actions[2] = {{0.0, 0.0, 10e3, {}}, {v, 0.0, 10e3, {}}};
         double coefficients[2] = {-1, -1};
         b = VectorCoefficients(m.settings, actions, 2, domain, coefficients);
         e = b != 0 ? 1 : 0;
         EXPECT_EQ(coefficients[0], -1.0);
       },
       true},
      {"points at the reference force",
       [&](SectionModel&, double v, int32_t& e, int32_t& b) {
         DomainPoint p1, p2;
         PointsAtReferenceForce(kAnalysisDomainNMy, points, count, v, TransportPoint{}, p1, p2, e, b);
         EXPECT_EQ(p1.n, 1e100);
         EXPECT_EQ(p2.n, 1e100);
       },
       true},
  };
  for (const RealEntry& entry : withReals) {
    auto good = std::make_unique<SectionModel>(*model);
    if (entry.allowable) test::PutBeamAllowableValues(*good);
    for (const SpoiltReal& spoilt : reals) {
      if (!entry.bounded && spoilt.id == kMsgOutOfScale) continue;
      const auto before = std::make_unique<SectionModel>(*good);
      const size_t blocks = platform::MemLiveBlocks();
      error = 9;
      box = 9;
      EXPECT_EQ(FatalErrorOf([&] { entry.call(*good, spoilt.value, error, box); }), "")
          << entry.what << ", " << spoilt.what;
      EXPECT_EQ(error, 1) << entry.what << ", " << spoilt.what;
      EXPECT_EQ(box, spoilt.id) << entry.what << ", " << spoilt.what;
      EXPECT_EQ(std::memcmp(good.get(), before.get(), sizeof(SectionModel)), 0) << entry.what << ", " << spoilt.what;
      EXPECT_EQ(platform::MemLiveBlocks(), blocks) << entry.what << ", " << spoilt.what;
      EXPECT_EQ(DocumentBox().descriptors, 0u) << entry.what << ", " << spoilt.what;
    }
  }
}

// A whole run refused for a count beyond what the model holds gives the
// capacity its message names ("maggiore di [§I]", "ammesso è [§I]") in its
// note: 162 vertices to a polygon, 1000 bars to a set, 80 tendons; a
// refusal whose text names no number gives none. The same from the domain
// of the type called on its own.
TEST_F(EngineLibraryTest, ARunRefusedForACountNamesTheCapacityInItsNote) {
  struct Case {
    const char* what;
    std::function<void(SectionModel&)> spoil;
    int32_t id, count, number;
  };
  const Case cases[] = {
      {"163 concrete vertices", [](SectionModel& m) { m.vertexCount[1] = 163; }, kStrVertexCount, 1, 162},
      {"-1 steel vertices", [](SectionModel& m) { m.vertexCount[0] = -1; }, kStrVertexCount, 1, 162},
      {"1001 bars", [](SectionModel& m) { m.barCount[0] = 1001; }, kStrTooManyBars, 1, 1000},
      {"-1 bars of the second casting", [](SectionModel& m) { m.barCount[1] = -1; }, kStrTooManyBars, 1, 1000},
      {"81 tendons", [](SectionModel& m) { m.tendonCount = 81; }, kStrTooManyTendons, 1, 80},
      {"concrete law 104", [](SectionModel& m) { m.settings.concreteLaw = 104; }, kStrConcreteLawUnknown, 0, 0},
  };
  for (const Case& c : cases) {
    auto bad = std::make_unique<SectionModel>(*model);
    c.spoil(*bad);
    const auto run = std::make_unique<DomainRunResult>();
    RunDomain(*bad, DomainRunRequest(), nullptr, *run);
    const auto traced = std::make_unique<DomainRunResult>();
    TraceDomainOfType(*bad, matrices, DomainRunRequest(), nullptr, *traced);
    for (const DomainRunResult* r : {run.get(), traced.get()}) {
      const char* const entry = r == run.get() ? "whole run" : "domain of the type";
      EXPECT_EQ(r->error, 1) << entry << ", " << c.what;
      EXPECT_EQ(r->box.id, c.id) << entry << ", " << c.what;
      EXPECT_EQ(r->box.count, c.count) << entry << ", " << c.what;
      EXPECT_EQ(r->box.numbers[0], c.number) << entry << ", " << c.what;
    }
  }
}

// The level loop called with counts it cannot trace: no angle (a stretch of
// no angles to a worker, a division by zero), fewer than no levels (room
// for a negative count of results), more than the 100 levels or the 1000
// points a domain has at the most. Each is refused with message 14286 before
// the loop starts, the rows as they were, where it ended the process.
TEST_F(EngineLibraryTest, TheLevelLoopRefusesCountsItCannotTrace) {
  DomainRows curve;
  int32_t error = 9, box = 9;
  ComputeDomain2D(*model, matrices, curve, error, box);
  ASSERT_EQ(error, 0);
  const std::vector<double> levels(101, 0.0);
  struct Case {
    int32_t count, angles;
  };
  for (const Case c : {Case{1, 0}, Case{1, -1}, Case{-1, 12}, Case{101, 12}, Case{1, 1001}}) {
    SCOPED_TRACE(testing::Message() << c.count << " levels of " << c.angles << " points");
    std::vector<DomainPoint> rows(101 * 12, DomainPoint{1, 2, 3, 4, 5, 6});
    NoteList warnings;
    RecordedProgress progress;
    error = box = 9;
    TraceDomainLevels(*model, matrices, curve.Data(), curve.Count(), kNmax - kNmin, levels.data(), c.count, c.angles,
                      rows.data(), &progress, warnings, error, box);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(box, kMsgPointCount);
    EXPECT_TRUE(progress.begun.empty() && progress.steps.empty() && progress.ended.empty()) << "the loop started";
    EXPECT_TRUE(warnings.empty());
    for (const DomainPoint& row : rows) EXPECT_EQ(row.n, 1.0);
  }
}

// The ductility moves the section to the barycentre of its reference
// system: one outside 1-3 is refused with message 18540, where it would end
// the process.
TEST_F(EngineLibraryTest, DuctilityRefusesAReferenceSystemOutsideItsThree) {
  for (const int32_t system : {0, 4}) {
    model->settings.referenceSystem = system;
    const Ductility d = DuctilityOf(0.0, 0.0, 50e3, 1);
    EXPECT_EQ(d.error, 1) << system;
    EXPECT_EQ(d.box, kStrNoReferenceSystem) << system;
    EXPECT_EQ(d.muY, 0.0) << system;
  }
}


// The engine's door, called with what the document's masks cannot give:
// each case gives finite results or the id of the message that refuses it,
// a refused one the model as it came, byte for byte, and none holds a
// memory block or meets a fatal error, where they gave numbers that are not,
// moved the model or ended the caller's process.
// - The first phase under N 1, Mx 1e-120, My 3.7e-315: the bars alone carry
//   the tension (the concrete takes none), ez = 1/(200000 MPa·1256.6 mm²) =
//   3.98e-9 over a curvature cy of about 3.7e-315/(Es·Σ As·y²) = 3e-322,
//   whose intercept −ez/cy lies beyond the reals: 1e100, as for cy = 0.
// - The coefficient of an action at the origin, which lies on no side of
//   the boundary (P 0, d 0): the cap of an action at the origin, 99.99. So
//   is that of an action 1e-320 from it and 1 from the boundary, outside
//   or inside, whose (P ∓ d)/P lies beyond the reals: as at the origin, not
//   refused.
// - A whole run with a count it cannot trace, levels it does not take or an
//   eccentricity beyond the bound: refused before it moves the section (here
//   centred at (0.1, 0.2) m, its transport point) to that point. So is one
//   that would move the section, or its first phase, beyond the bound: a
//   polygon from x = 0.5e30 to 1e30 m with the bars at x = −1e30 m, whose
//   bars end at −1.75e30 m from the barycentre (0.75e30 m); the first phase
//   N 1e30 of the section 10 m off the origin under the input axes, whose
//   moments about the transport point are −10·1e30; the first phase N
//   −1e10 of a slab on the web of a concrete of modulus 1e-20 Pa, whose plane
//   locked in has ez = N/(E·A) = −5.6e30.
// - The static properties of the section 10 m off the origin homogenised
//   with 1e308 for its concrete: Sx and Jxx beyond the reals.
// - The N-My curve of the section with a denormal in a word that no law of
//   its method reads: a reserved word of the concrete, the allowable-stress
//   modulus at the ultimate limit state. The allowable stresses, which read
//   that modulus whatever the method, refuse it (14295).
// - The barycentre of reference system 7, the points at the reference force
//   of type 6: the id of the message, where the process ended (the vertex
//   count of a shape outside the table: tests/engine/shapes_test.cpp).
TEST_F(EngineLibraryTest, TheDoorGivesFiniteResultsOrARefusalWithTheModelAsItCame) {
  DomainRows curve;
  int32_t error = 9, box = 9;
  ComputeDomain2D(*model, matrices, curve, error, box);
  ASSERT_EQ(error, 0);

  // The section off the origin under the type, with 12 points to a curve,
  // 3 levels of type 7 and the setting given.
  auto moved = [](int32_t type, int32_t RunSettings::*setting = nullptr, int32_t value = 0) {
    return [=](SectionModel& m) {
      TranslateSectionModel(m, -0.1, -0.2, 0.0);
      m.settings.analysisType = type;
      m.settings.curvePoints = 12;
      m.settings.levels3D = 3;
      if (setting != nullptr) m.settings.*setting = value;
    };
  };
  // A whole run of the section: refused, before its level loop began.
  auto run = [](const DomainRunRequest& request, int32_t number) {
    return [request, number](SectionModel& m, std::vector<double>&) {
      const auto result = std::make_unique<DomainRunResult>();
      RecordedProgress progress;
      RunDomain(m, request, &progress, *result);
      EXPECT_EQ(result->error, 1);
      EXPECT_EQ(result->box.numbers[0], number);
      EXPECT_TRUE(progress.begun.empty()) << "the level loop began";
      return result->box.id;
    };
  };
  // The N-My curve of the model: its id, the first rows' N and My.
  auto nCurve = [this](SectionModel& m, std::vector<double>& reals) {
    DomainRows rows;
    int32_t e = 9, b = 9;
    ComputeDomain2D(m, matrices, rows, e, b);
    EXPECT_EQ(e, 0);
    for (int32_t i = 0; i < rows.Count() && i < 4; ++i) reals.insert(reals.end(), {rows.Data()[i].n, rows.Data()[i].my});
    EXPECT_FALSE(reals.empty());
    return b;
  };
  DomainRunRequest plain, tooMany, none, eccentric, firstPhase;
  const std::vector<double> levels(kMaxAxialLevels + 1, 0.0);
  tooMany.actionLevels = levels.data();
  tooMany.actionLevelCount = kMaxAxialLevels + 1;
  none.actionLevels = levels.data();
  eccentric.eccentricity[1] = 1e308;
  firstPhase.firstPhase[0] = 1e30;
  DomainRunRequest softFirstPhase;
  softFirstPhase.firstPhase[0] = -1e10;

  struct Case {
    const char* what;
    std::function<void(SectionModel&)> prepare;  // the model the case calls with
    std::function<int32_t(SectionModel&, std::vector<double>&)> call;  // the id; the reals it gave
    int32_t id;
    bool keepsModel;
  };
  const Case cases[] = {
      {"the first phase of N 1, Mx 1e-120, My 3.7e-315", test::PutBeamAllowableValues,
       [](SectionModel& m, std::vector<double>& reals) {
         const double actions[3] = {1.0, 1e-120, 3.7e-315};
         MtaGroupResult rows[6] = {};
         int32_t e = 9, b = 9;
         LockFirstPhase(m, actions, rows, e, b);
         EXPECT_EQ(e, 0);
         EXPECT_NEAR(rows[kGroupBars - 1].ez, 3.979e-9, 1e-12);
         EXPECT_EQ(rows[kGroupBars - 1].yIntercept, 1e100);
         const auto* all = reinterpret_cast<const double*>(rows);
         reals.assign(all, all + 6 * sizeof(MtaGroupResult) / sizeof(double));
         return b;
       },
       0, false},
      {"the coefficient of an action at the origin on the boundary", nullptr,
       [](SectionModel&, std::vector<double>& reals) {
         reals = {VectorCoefficient(0.0, 0.0, 1), VectorCoefficient(0.0, 0.0, 2)};
         for (const double c : reals) EXPECT_EQ(c, kVectorCoefficientCap);
         return 0;
       },
       0, true},
      {"the coefficient of an action 1e-320 from the origin, 1 from the boundary", nullptr,
       [](SectionModel&, std::vector<double>& reals) {
         reals = {VectorCoefficient(1e-320, 1.0, 2), VectorCoefficient(1e-320, 1.0, 1)};
         for (const double c : reals) EXPECT_EQ(c, kVectorCoefficientCap);
         return 0;
       },
       0, true},
      {"a run of an N-M curve of 0 points", moved(kAnalysisDomainNMy, &RunSettings::domainPoints, 0), run(plain, 0),
       kMsgPointCount, true},
      {"a run of an N-M curve of -1 points", moved(kAnalysisDomainNMx, &RunSettings::domainPoints, -1), run(plain, 0),
       kMsgPointCount, true},
      {"a type-7 run of an N-M curve of 10^6 points",
       moved(kAnalysisDomainNMxMy3D, &RunSettings::domainPoints, 1000000), run(plain, 0), kMsgPointCount, true},
      {"a type-7 run of Mx-My curves of 10^6 points", moved(kAnalysisDomainNMxMy3D, &RunSettings::curvePoints, 1000000),
       run(plain, 0), kMsgPointCount, true},
      {"a type-6 run of Mx-My curves of 0 points", moved(kAnalysisDomainNMxMy2D, &RunSettings::curvePoints, 0),
       run(tooMany, 0), kMsgPointCount, true},
      {"a type-7 run of 10^6 levels", moved(kAnalysisDomainNMxMy3D, &RunSettings::levels3D, 1000000), run(plain, 0),
       kMsgPointCount, true},
      {"a type-6 run of 21 levels", moved(kAnalysisDomainNMxMy2D), run(tooMany, kMaxAxialLevels), kMsgTooManyLevels,
       true},
      {"a type-6 run of no level", moved(kAnalysisDomainNMxMy2D), run(none, 0), 0, true},
      {"a run with an eccentricity of 1e308", moved(kAnalysisDomainNMy, &RunSettings::addEccentricity, 1),
       run(eccentric, 0), kMsgOutOfScale, true},
      {"a run whose section moved to its barycentre lies beyond the bound",
       [](SectionModel& m) {
         const Vertex far[4] = {{0.5e30, -0.25e30}, {1e30, -0.25e30}, {1e30, 0.25e30}, {0.5e30, 0.25e30}};
         std::memcpy(m.polygon[1], far, sizeof far);
         m.vertexCount[1] = 4;
         for (int32_t i = 0; i < m.barCount[0]; ++i) m.bars[0].x[i] = -1e30;
       },
       run(plain, 0), kMsgOutOfScale, true},
      {"a run whose first phase moved to the transport point lies beyond the bound",
       [](SectionModel& m) {
         test::PutBeamSlab(m, 31447 * kMPa);
         m.settings.referenceSystem = 1;
         m.settings.curvePoints = 12;
         m.settings.levels3D = 3;
         TranslateSectionModel(m, -10.0, -10.0, 0.0);
       },
       run(firstPhase, 0), kMsgOutOfScale, true},
      {"a run whose first phase locks in planes beyond the bound",
       [](SectionModel& m) {
         test::PutBeamSlab(m, 1e-20);
         m.barCount[0] = 0;
         m.present[kGroupBars - 1] = 0;
         m.settings.analysisType = kAnalysisDomainNMy;
       },
       run(softFirstPhase, 0), kMsgOutOfScale, true},
      {"the static properties with a coefficient of 1e308 10 m off the origin",
       [](SectionModel& m) { TranslateSectionModel(m, -10.0, -10.0, 0.0); },
       [](SectionModel& m, std::vector<double>& reals) {
         HomogenisationCoefficients coefficients{};
         coefficients.m[kGroupConcrete - 1] = 1e308;
         coefficients.m[kGroupBars - 1] = 15;
         int32_t e = 9, b = 9;
         const StaticPropertiesRecord r = ComputeHomogenisedProperties(m, coefficients, e, b);
         const auto* all = reinterpret_cast<const double*>(&r);
         reals.assign(all, all + sizeof r / sizeof(double));
         return b;
       },
       kMsgOutOfScale, true},
      {"the N-My curve with a denormal in a reserved word of the concrete",
       [](SectionModel& m) { m.concrete[0].reserved5 = 1e-320; }, nCurve, 0, true},
      {"the N-My curve with a denormal allowable-stress modulus", [](SectionModel& m) { m.mta[1].E = 1e-320; },
       nCurve, 0, true},
      {"the allowable stresses with a denormal allowable-stress modulus",
       [](SectionModel& m) { m.mta[1].E = 1e-320; },
       [](SectionModel& m, std::vector<double>&) {
         const double actions[3] = {-100e3, 0.0, 20e3};
         MtaGroupResult first[6] = {}, last[6] = {};
         int32_t e = 9, b = 9;
         MtaLoadCondition(m, actions, actions, first, last, e, b);
         EXPECT_EQ(e, 1);
         return b;
       },
       kMsgOutOfScale, true},
      {"the barycentre of reference system 7", moved(kAnalysisDomainNMy),
       [](SectionModel& m, std::vector<double>& reals) {
         double x = -1, y = -1;
         const int32_t id = ComputeBarycentre(m, x, y, 7);
         reals = {x, y};
         return id;
       },
       kStrNoReferenceSystem, true},
      {"the points at a reference force under type 6", nullptr,
       [&](SectionModel&, std::vector<double>& reals) {
         DomainPoint p1, p2;
         int32_t flag = 9, b = 9;
         PointsAtReferenceForce(kAnalysisDomainNMxMy2D, curve.Data(), curve.Count(), 0.0, TransportPoint{}, p1, p2,
                                flag, b);
         EXPECT_EQ(flag, 1);
         EXPECT_EQ(p1.n, 1e100);
         reals = {p1.n, p1.mx, p1.my, p2.n, p2.mx, p2.my};
         return b;
       },
       kMsgReferenceTypeRefused, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = std::make_unique<SectionModel>(*model);
    if (c.prepare) c.prepare(*m);
    const auto before = std::make_unique<SectionModel>(*m);
    const size_t blocks = platform::MemLiveBlocks();
    std::vector<double> reals;
    int32_t id = -1;
    EXPECT_EQ(FatalErrorOf([&] { id = c.call(*m, reals); }), "");
    EXPECT_EQ(id, c.id);
    for (const double v : reals) EXPECT_TRUE(std::isfinite(v)) << v;
    if (c.keepsModel) {
      EXPECT_EQ(std::memcmp(m.get(), before.get(), sizeof(SectionModel)), 0) << "the model changed";
    }
    EXPECT_EQ(platform::MemLiveBlocks(), blocks);
    EXPECT_EQ(DocumentBox().descriptors, 0u);
  }
}

}  // namespace
}  // namespace ek
