#include "engine/domain_driver.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/domain2d.h"
#include "engine/domain_eccentricity.h"
#include "engine/domain_run.h"
#include "engine/integration.h"
#include "engine/mta.h"
#include "resources/string_ids.h"
#include "run/domain_progress.h"
#include "run/run_driver.h"
#include "run/section_reader.h"
#include "store/groups.h"
#include "tests/engine/curve_checks.h"
#include "tests/engine/domain_fixture.h"

namespace ek {
namespace {

using test::kBarArea;
using test::kMPa;

constexpr double kMyAtZero = 106.56e3;

class DomainDriverTest : public test::DomainTest {
 protected:
  // The section of PutSection moved by (dx, dy), or turned a quarter turn
  // clockwise (x' = −y, y' = x): a 500 × 300 rectangle with the bars at
  // (∓0.21, ±0.11).
  void MoveSection(double dx, double dy) {
    PutRectangle(kGroupConcrete, 0.3, 0.5, dx, dy);
    PutBars(kGroupBars, {{0.11 + dx, 0.21 + dy, kBarArea}, {-0.11 + dx, 0.21 + dy, kBarArea},
                         {-0.11 + dx, -0.21 + dy, kBarArea}, {0.11 + dx, -0.21 + dy, kBarArea}});
    Rebuild();
  }
  void TurnSection() {
    PutRectangle(kGroupConcrete, 0.5, 0.3);
    PutBars(kGroupBars, {{-0.21, 0.11, kBarArea}, {-0.21, -0.11, kBarArea}, {0.21, -0.11, kBarArea},
                         {0.21, 0.11, kBarArea}});
    Rebuild();
  }
  void Run(int32_t expected = 0) {
    int32_t error = 9;
    RunAnalysis(*model, error);
    ASSERT_EQ(error, expected);
  }
};

// Type 6: the levels of the verification actions in their order, one curve
// of d rows each, every row at its level; a level outside the domain is
// named before any curve is computed; no actions: an error without a message.
TEST_F(DomainDriverTest, CurvesAtTheAxialForcesOfTheActions) {
  PutSection(kMethodSlu, 6);
  PutAxialLevels(kPkAxialLevelsSlu, {-500e3, 0.0, 200e3});
  PutAxialLevels(kPkAxialLevelsMta, {-100e3});  // the other method's
  Run();
  EXPECT_EQ(Levels(), (std::vector<double>{-500e3, 0.0, 200e3}));
  int32_t items = 0;
  const std::vector<DomainPoint> rows = Rows(kPkDomainCurves, &items);
  EXPECT_EQ(items, 3);
  ASSERT_EQ(rows.size(), 300u);
  for (int32_t i = 0; i < 300; ++i) EXPECT_EQ(rows[i].n, Levels()[i / 100]) << i;
  EXPECT_NEAR(rows[100].my / kMyAtZero, 1.0, 3e-3);
  EXPECT_GT(rows[0].my, rows[100].my);  // more moment under −500 kN than under 0
  EXPECT_TRUE(shell.progress.size() == 5u && shell.progress.back().operation == kProgressDestroy);

  BoxPacketDelete(kPkDomainCurves);
  PutAxialLevels(kPkAxialLevelsSlu, {-500e3, 600e3, 800e3});  // beyond Nmax = 491.7 kN
  Rebuild();
  shell.AnswerBoxes({kIdOk});
  Run(1);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(test::Utf8(shell.boxes[0].text), "Azione assiale di verifica n. 2 oltre i limiti di resistenza");
  EXPECT_EQ(shell.boxes[0].type, kMbIconError);
  EXPECT_EQ(Rows(kPkDomainCurves, &items).size(), 0u);

  BoxPacketDelete(kPkAxialLevelsSlu);
  Rebuild();
  Run(1);
  EXPECT_EQ(shell.boxes.size(), 1u);  // no further message

  // Under the allowable stresses the levels are those of packet 4003.
  PutSection(kMethodMta, 6);
  Run();
  EXPECT_EQ(Levels(), (std::vector<double>{-100e3}));
}

// Type 7: L uniform levels 2/(L + 3) of the range inside either end, and the
// poles: N, Mx, My of the rows of the least and of the greatest N.
TEST_F(DomainDriverTest, UniformLevelsAndPoles) {
  PutSection(kMethodSlu, 7);
  Run();
  const std::vector<DomainPoint> curve = Rows(kPkDomain2D);
  ASSERT_EQ(curve.size(), 100u);
  const double nmin = curve[0].n, nmax = curve[50].n;
  const std::vector<double> levels = Levels();
  ASSERT_EQ(levels.size(), 20u);
  EXPECT_NEAR(levels[0], nmin + 2 * (nmax - nmin) / 23, 1e-9 * nmax);
  EXPECT_NEAR(levels[19], nmin + 21 * (nmax - nmin) / 23, 1e-9 * nmax);
  EXPECT_EQ(Rows(kPkDomainCurves).size(), 2000u);
  int32_t size = 0, items = 9, state = 0;
  const auto* poles = static_cast<const double*>(BoxPacketGet(size, items, kPkDomainPoles, state));
  ASSERT_NE(poles, nullptr);
  EXPECT_EQ(size, 48);
  EXPECT_EQ(items, 0);
  const double expected[6] = {curve[0].n, curve[0].mx, curve[0].my, curve[50].n, curve[50].mx, curve[50].my};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(poles[i], expected[i]) << i;
  EXPECT_EQ(shell.progress[20].text, "Calcolo dominio  20 di  20");
}

// Every row of the N-My curve and of the 20 × 100 type-7 domain of the
// rectangle lies at its N: its plane, integrated again, gives the stored N
// to 1e-6 of the N range (rows near the squash load used to stop 2.5 kN off,
// where the miss fell under 0.05 % of |N|).
TEST_F(DomainDriverTest, EveryRowIntegratesToItsN) {
  for (const int32_t type : {5, 7}) {
    SCOPED_TRACE(type);
    PutSection(kMethodSlu, type);
    Run();
    const std::vector<DomainPoint> curve = Rows(kPkDomain2D);
    ASSERT_EQ(curve.size(), 100u);
    const double range = curve[50].n - curve[0].n;
    for (size_t i = 0; i < curve.size(); ++i) {
      const double n = PlaneN(*model, curve[i]);
      EXPECT_NEAR(n, curve[i].n, 1e-6 * range) << "row " << i + 1;
    }
    if (type != 7) continue;
    const std::vector<DomainPoint> rows = Rows(kPkDomainCurves);
    ASSERT_EQ(rows.size(), 2000u);
    for (size_t i = 0; i < rows.size(); ++i) {
      const double n = PlaneN(*model, rows[i]);
      EXPECT_NEAR(n, rows[i].n, 1e-6 * range) << "level " << i / 100 + 1 << " row " << i % 100 + 1;
    }
  }
}

// An inverted T (a web 0.2 m wide, a flange 0.89 × 0.145 m, Rck 46 MPa) with twelve Ø21
// bars scattered in it, bars under law 402, reference system 3, at four
// axial-force levels and the default 100 angles. At N = −6633 kN the
// iteration at some angles, clamped at the least strain, went back and forth
// between two planes, and the interpolation between the converged rows then
// overwrote the fallback points: the curve turned back on itself. Kept
// between two points on either side of the level, each angle is solved:
// every curve runs counter-clockwise round the origin (about the transport
// point), never crossing itself, and every row integrates to its level. The
// compressed levels are not convex (the concrete's pivot moves from vertex
// to vertex as the axis turns), and where the point of one angle lies a
// little behind that of the angle before, seen from the origin, so do their
// rows: the curve winds once, counter-clockwise, without each row turning
// on from the one before.
TEST_F(DomainDriverTest, MxMyCurvesRunRoundTheOriginWithoutTurningBack) {
  DocumentSettings& s = DocSettings();
  s.calcMethod = kMethodSlu;
  s.analysisType = 6;
  s.referenceSystem = 3;
  s.words[kWordBarLaw] = kLawBarInclined;
  const double x[4] = {0.18079511910026674, 0.52508043729771869, -0.364782509109155, -0.020497190911703031};
  const double y[3] = {-0.19173026317349168, 0.52357768678496952, 0.66813847625440026};
  PutPolygon(kGroupConcrete, {{x[0], y[0]}, {x[0], y[1]}, {x[1], y[1]}, {x[1], y[2]}, {x[2], y[2]}, {x[2], y[1]},
                              {x[3], y[1]}, {x[3], y[0]}});
  const double a = 0.00034672950208138715;
  PutBars(kGroupBars, {{0.12630123051974701, -0.0015949672065695697, a}, {0.066065082124806052, 0.37483721699480349, a},
                       {0.049474643684404906, 0.29657485346488199, a}, {0.10790310846407353, 0.55443847414740044, a},
                       {0.12510629379670835, 0.55862323132323888, a}, {0.084158178196608424, 0.47254558305853117, a},
                       {-0.23245547821809054, 0.59648202089609459, a}, {0.25668894713670531, 0.56608950001704827, a},
                       {0.12445301828849925, -0.12280647760750421, a}, {0.034271325801991603, 0.46699071798132868, a},
                       {0.11312882786769468, 0.37712178839596905, a}, {0.070883047806061861, 0.14539002668256601, a}});
  const double rck = 46.38e6;
  PutMaterial(5202, {rck, kEc, 15, -0.32 * rck, 0},
              {rck, 0.83 * rck, 30000 * kMPa, 1.5, 0, 0, -0.002, -0.0035, -0.00175, -0.0035});
  PutMaterial(5204, {450 * kMPa, kEs, 15, -255 * kMPa, 255 * kMPa},
              {450 * kMPa, 540 * kMPa, kEs, 1.15, 0.0675, 0.075});
  PutAxialLevels(kPkAxialLevelsSlu, {492.6e3, -7220.9e3, -6632.8e3, -7049.5e3});
  Rebuild();
  Run();
  const std::vector<DomainPoint> curve = Rows(kPkDomain2D);
  const double range = curve[50].n - curve[0].n;
  const std::vector<DomainPoint> rows = Rows(kPkDomainCurves);
  ASSERT_EQ(rows.size(), 400u);
  const TransportPoint tp = CurrentTransportPoint();
  Rebuild();
  for (int32_t level = 0; level < 4; ++level) {
    SCOPED_TRACE(level + 1);
    std::vector<Vertex> ring;
    double scale = 0.0;
    for (int32_t k = 0; k < 100; ++k) {
      const DomainPoint& p = rows[static_cast<size_t>(100 * level + k)];
      ring.push_back({p.mx - p.n * tp.xb, p.my - p.n * tp.yb});
      scale = std::max(scale, std::hypot(ring.back().x, ring.back().y));
      const double n = PlaneN(*model, p);
      EXPECT_NEAR(n, p.n, 1e-6 * range) << "row " << k + 1;
    }
    EXPECT_GT(test::SignedArea(ring), 0.0);
    EXPECT_EQ(test::Winding(ring), 1);
    EXPECT_FALSE(test::SelfCrossing(ring, scale));
  }
}

// Allowable stresses, the rectangle with an imposed strain of the concrete
// (−1e-4, with curvatures 1e-3 in x and 5e-4 in y), type 7 with 20 levels:
// the levels come from the N range of the section as it lies, but turned, a
// section whose planes all curve one way reaches a narrower range (from
// −1107 kN at 68° where the unturned one reaches −1284 kN), and the lowest
// levels were refused with 14276 although the domain holds them. At such an
// angle the row takes the point found on the level with the greatest moment
// along its direction (a point of a neighbouring curvature), named in the
// warnings as approximate; the run succeeds, every row lies on its level and
// every curve runs counter-clockwise.
TEST_F(DomainDriverTest, PrestrainedSectionKeepsEveryLevelInsideItsRange) {
  PutSection(kMethodMta, 7);
  PutPlane(kGroupConcrete, -1e-4, 1e-3, 5e-4);
  Rebuild();
  Run();
  EXPECT_TRUE(shell.boxes.empty());
  ASSERT_EQ(shell.streams.size(), 1u);
  const std::string text = Stream();
  EXPECT_NE(text.find(" del dominio 1 è ottenuto per interpolazione\r\n"), std::string::npos);
  const std::string tail =
      " \r\nIn alcune posizioni il dominio calcolato risulta molto approssimato\r\n"
      "Controllare il coefficiente vettoriale, potrebbe essere troppo approssimato\r\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);

  const std::vector<double> levels = Levels();
  const std::vector<DomainPoint> rows = Rows(kPkDomainCurves);
  ASSERT_EQ(rows.size(), 2000u);
  const std::vector<DomainPoint> curve = Rows(kPkDomain2D);
  const double range = curve[50].n - curve[0].n;
  Rebuild();
  for (int32_t level = 0; level < 20; ++level) {
    SCOPED_TRACE(level + 1);
    std::vector<Vertex> ring;
    for (int32_t k = 0; k < 100; ++k) {
      const DomainPoint& p = rows[static_cast<size_t>(100 * level + k)];
      EXPECT_EQ(p.n, levels[static_cast<size_t>(level)]);
      EXPECT_NEAR(PlaneN(*model, p), p.n, 1e-6 * range) << "row " << k + 1;
      ring.push_back({p.mx, p.my});
    }
    EXPECT_GT(test::SignedArea(ring), 0.0);
    EXPECT_FALSE(test::SelfCrossing(ring, 1e5));
  }
}

// After a type-7 run, a type-6 run whose second action lies beyond the
// domain fails with 14281: the packets it was to write (the curves, the
// poles, the surface and its extent) are gone, not left from the type-7 run
// beside this run's levels.
TEST_F(DomainDriverTest, AFailedRunLeavesNoPacketOfAnEarlierRun) {
  PutSection(kMethodSlu, 7);
  DocSettings().words[kWordLevels3D] = 3;
  Rebuild();
  Run();
  for (const int32_t code : {kPkDomainCurves, kPkDomainPoles, kPkSurface, kPkSurfaceExtent}) {
    int32_t size = 0, items = 0, state = 0;
    EXPECT_NE(BoxPacketGet(size, items, code, state), nullptr) << code;
  }
  DocSettings().analysisType = 6;
  PutAxialLevels(kPkAxialLevelsSlu, {-500e3, 800e3, 0.0});
  Rebuild();
  shell.AnswerBoxes({kIdOk});
  Run(1);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(test::Utf8(shell.boxes[0].text), "Azione assiale di verifica n. 2 oltre i limiti di resistenza");
  for (const int32_t code : {kPkDomainCurves, kPkDomainPoles, kPkDomainEccentric, kPkSurface, kPkSurfaceExtent}) {
    int32_t size = 0, items = 0, state = 0;
    EXPECT_EQ(BoxPacketGet(size, items, code, state), nullptr) << code;
  }
  EXPECT_EQ(Levels(), (std::vector<double>{-500e3, 800e3, 0.0}));  // this run's
}

// Tendons, or an imposed strain, switch the first phase off: with a second
// casting and a first-phase force of −300 kN the first-phase rows hold zero
// planes (moved to the input axes: intercepts 1e100), no plane is locked
// into the first casting, and the domain is that of the same section under
// no first-phase force at all.
TEST_F(DomainDriverTest, FirstPhaseIsSwitchedOffByTendonsOrImposedStrains) {
  for (const bool tendons : {true, false}) {
    SCOPED_TRACE(tendons);
    std::vector<DomainPoint> curves[2];
    for (const double n1 : {-300e3, 0.0}) {
      BoxFree(DocumentBox());
      BoxInit(DocumentBox());
      std::memset(GroupPresentFlags(), 0, sizeof(int32_t) * 6);
      SetNewDocumentSettings(DocSettings());
      DocSettings().words[kWordDomainPoints] = 100;
      PutSection(kMethodMta, 5);
      PutRectangle(kGroupSecondCasting, 0.3, 0.1, 0.0, 0.30);
      PutMaterial(5203, {30 * kMPa, kEc, 1, -9.75 * kMPa, 0}, {});
      if (tendons) {
        PutTendons({{0.0, -0.15, 5e-4, 0.0, 900 * kMPa}});
        PutMaterial(5206, {1860 * kMPa, 195000 * kMPa, 6.5, -1116 * kMPa, 1116 * kMPa}, {});
      } else {
        PutPlane(kGroupConcrete, -1e-4, 0.0, 0.0);
      }
      const FirstPhaseActions f1{n1, 0.0, 0.0};
      BoxPacketPut(&f1, sizeof f1, 1, kPkFirstPhaseActions, 0);
      Rebuild();
      Run();
      int32_t size = 0, items = 0, state = 0;
      const auto* first = static_cast<const MtaGroupResult*>(BoxPacketGet(size, items, kPkMtaResults1, state));
      ASSERT_NE(first, nullptr);
      for (const int32_t g : {kGroupConcrete, kGroupSecondCasting, kGroupBars}) {
        EXPECT_EQ(first[g - 1].ez, 0.0) << g;
        EXPECT_EQ(first[g - 1].cy, 0.0) << g;
        EXPECT_EQ(first[g - 1].yIntercept, 1e100) << g;
      }
      curves[n1 == 0.0 ? 1 : 0] = Rows(kPkDomain2D);
    }
    ASSERT_EQ(curves[0].size(), 100u);
    ASSERT_EQ(curves[1].size(), 100u);
    EXPECT_EQ(std::memcmp(curves[0].data(), curves[1].data(), 100 * sizeof(DomainPoint)), 0);
  }
}

// Two castings without imposed strains: the first phase's −1000 kN
// compresses the first casting (X1 = N1/(Ec·A + Es·As)); a second phase of
// +300 kN stretches the whole section by X2. The second casting's cut is
// taken under its own plane e + X2 alone, not under the start plane: it is
// stretched, cracked, and carries nothing, so X2 = N2/(Ec·A + Es·As) by hand
// (with the start plane in its cut it would look compressed and stiffen the
// section).
TEST_F(DomainDriverTest, SecondCastingIsCutUnderItsOwnPlane) {
  PutSection(kMethodMta, 3);
  PutRectangle(kGroupSecondCasting, 0.3, 0.1, 0.0, 0.30);
  PutMaterial(5203, {30 * kMPa, kEc, 1, -9.75 * kMPa, 0}, {});
  Rebuild();
  const double f1[3] = {-1000e3, 0, 0}, f2[3] = {300e3, 0, 0};
  MtaGroupResult first[6], last[6];
  int32_t error = 9, box = 0;
  MtaLoadCondition(*model, f1, f2, first, last, error, box);
  ASSERT_EQ(error, 0);
  const double k = kEc * 0.15 + kEs * 4 * kBarArea;
  EXPECT_NEAR(first[1].ez / (-1000e3 / k), 1.0, 1e-12);
  EXPECT_NEAR(last[2].ez / (300e3 / k), 1.0, 1e-9);
  EXPECT_NEAR(last[1].ez / (-700e3 / k), 1.0, 1e-9);
  EXPECT_EQ(last[2].sigmaMin, 0.0);  // cracked
  EXPECT_EQ(last[2].sigmaMax, 0.0);
}

// The user cancels at the progress step of level 4 of 10: the run ends with
// an error and no message, packet 6004 holding the three finished curves and
// zeros after them; the dialog was opened with its caption and closed.
TEST_F(DomainDriverTest, CancelKeepsTheFinishedLevels) {
  PutSection(kMethodSlu, 7);
  DocSettings().words[kWordLevels3D] = 10;
  Rebuild();
  shell.CancelAtStep(4);
  Run(1);
  EXPECT_TRUE(shell.boxes.empty());
  EXPECT_TRUE(shell.streams.empty());
  const std::vector<double> levels = Levels();
  ASSERT_EQ(levels.size(), 10u);
  int32_t items = 0;
  const std::vector<DomainPoint> rows = Rows(kPkDomainCurves, &items);
  EXPECT_EQ(items, 10);
  ASSERT_EQ(rows.size(), 1000u);
  for (int32_t i = 0; i < 300; ++i) {
    EXPECT_EQ(rows[i].n, levels[i / 100]) << i;
    EXPECT_NE(rows[i].mx * rows[i].mx + rows[i].my * rows[i].my, 0.0) << i;
  }
  const DomainPoint zero{};
  for (int32_t i = 300; i < 1000; ++i) EXPECT_EQ(std::memcmp(&rows[i], &zero, sizeof zero), 0) << i;
  int32_t size = 0, state = 0;
  EXPECT_EQ(BoxPacketGet(size, items, kPkDomainPoles, state), nullptr);

  ASSERT_EQ(shell.progress.size(), 6u);
  EXPECT_EQ(test::Utf8(shell.progress[0].text), "Calcolo dominio N-Mx-My");
  EXPECT_EQ(shell.progress[0].operation, kProgressCreate);
  for (int32_t k = 1; k <= 4; ++k) {
    EXPECT_EQ(shell.progress[k].operation, kProgressStep);
    EXPECT_EQ(shell.progress[k].value, 10 * k);
  }
  EXPECT_EQ(shell.progress[1].text, "Calcolo dominio   1 di  10");
  EXPECT_EQ(shell.progress[4].text, "Calcolo dominio   4 di  10");
  EXPECT_EQ(shell.progress[5].operation, kProgressDestroy);

  // A number too wide for its field.
  CurrentDomainProgress() = {12345, 10};
  int32_t cancel = 9;
  shell.CancelAtStep(0);
  ProgressBar(102, 50, 0, cancel);
  EXPECT_EQ(cancel, 0);
  EXPECT_EQ(shell.progress.back().text, "Calcolo dominio???? di  10");
}

// The additional eccentricity e = 0.02 m: at every level of N < 0 both
// sides of the curve lie |N|·e (20 kNm under −1000 kN) inside the curve as it
// was, kept in packet 6007; in tension nothing changes. Relative 1e-9.
TEST_F(DomainDriverTest, AdditionalEccentricityShrinksTheCompressedCurve) {
  struct Case {
    int32_t type;
    int32_t component;
  };
  for (const Case c : {Case{4, 1}, Case{5, 2}}) {
    SCOPED_TRACE(c.type);
    PutSection(kMethodSlu, c.type);
    DocumentSettings& s = DocSettings();
    s.words[kWordAddEccentricity] = 1;
    s.domainEccentricity[c.type - 4] = 0.02;
    s.domainEccentricity[5 - c.type] = 0.5;  // the other axis's: not used
    Rebuild();
    Run();
    const std::vector<DomainPoint> before = Rows(kPkDomainEccentric);
    const std::vector<DomainPoint> after = Rows(kPkDomain2D);
    ASSERT_EQ(before.size(), 100u);
    ASSERT_EQ(after.size(), 100u);
    auto moment = [&](const DomainPoint& p) { return c.component == 1 ? p.mx : p.my; };
    const double scale = 2e5;
    int32_t checked = 0, zeros = 0, nearMinus1000 = 0;
    for (int32_t i = 0; i < 100; ++i) {
      SCOPED_TRACE(i);
      const DomainPoint& p = after[i];
      zeros += p.n == 0.0 ? 1 : 0;
      if (p.ez == 0.0 && p.cx == 0.0 && p.cy == 0.0) continue;  // collapsed onto the sides' crossing
      DomainPoint least, greatest;
      DomainCrossingsAtN(p.n, before.data(), least, greatest, 100, c.component);
      const double shift = p.n < 0.0 ? -p.n * 0.02 : 0.0;
      if (i < 50) {
        EXPECT_NEAR(moment(p), moment(greatest) - shift, 1e-9 * scale);
      } else {
        EXPECT_NEAR(moment(p), moment(least) + shift, 1e-9 * scale);
      }
      if (std::fabs(p.n + 1000e3) < 35e3) {
        EXPECT_NEAR(shift, 20e3, 0.7e3);
        ++nearMinus1000;
      }
      ++checked;
    }
    EXPECT_GT(checked, 80);
    EXPECT_EQ(nearMinus1000, 2);  // one level of each side
    EXPECT_EQ(zeros, 2);          // and one of each at exactly N = 0
    // Beyond the first crossing of the two sides near the compressed end the
    // curve collapses onto it: both ends of the row order hold that point.
    EXPECT_EQ(after[0].n, after[99].n);
    EXPECT_EQ(moment(after[0]), moment(after[99]));
    EXPECT_GT(after[0].n, before[0].n);
    s.words[kWordAddEccentricity] = 0;
    s.domainEccentricity[0] = s.domainEccentricity[1] = 0.0;
  }
  // e = 0: no packet 6007.
  DocSettings().words[kWordAddEccentricity] = 1;
  Rebuild();
  Run();
  EXPECT_TRUE(Rows(kPkDomainEccentric).empty());
}

// The N-Mx curve is the N-My curve of the section turned a quarter turn, its
// moment put in Mx, under both methods (under the allowable stresses the
// group matrices are those of the turned section). N to 1e-9; the moments
// to 0.1% of the greatest, the curvatures to 0.2%: the iterations of the two
// runs meet their target N within 0.05% each.
TEST_F(DomainDriverTest, NMxCurveIsTheNMyCurveOfTheTurnedSection) {
  for (const int32_t method : {kMethodSlu, kMethodMta}) {
    SCOPED_TRACE(method);
    PutSection(method, 5);
    TurnSection();
    Run();
    const std::vector<DomainPoint> turned = Rows(kPkDomain2D);
    PutSection(method, 4);
    Run();
    const std::vector<DomainPoint> rows = Rows(kPkDomain2D);
    ASSERT_EQ(rows.size(), 100u);
    ASSERT_EQ(turned.size(), 100u);
    double scale = 0.0;
    for (const DomainPoint& p : turned) scale = std::max(scale, std::fabs(p.my));
    for (int32_t i = 0; i < 100; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(rows[i].n, turned[i].n, 1e-9 * std::fabs(rows[0].n));
      EXPECT_NEAR(rows[i].mx, turned[i].my, 1e-3 * scale);
      EXPECT_NEAR(rows[i].my, 0.0, 1e-9 * scale);
      EXPECT_NEAR(rows[i].cx, turned[i].cy, 2e-3 * std::fabs(turned[i].cy) + 1e-12);
      EXPECT_NEAR(rows[i].cy, 0.0, 1e-12);
    }
    EXPECT_GT(rows[20].mx, 0.0);  // branch 1 on the side of the greatest moment
  }
}

// A section moved by (0.1, 0.2) under reference system 2: the run works about
// the barycentre and moves every row back to the input axes, Mx + N·xb,
// My + N·yb, eps0 at the input origin. The N-M rows agree to 1e-6 of the
// moments; the Mx-My rows to 0.1% of the greatest moment, their iterations
// meeting the level within 0.05% of N along different paths.
TEST_F(DomainDriverTest, RowsComeBackInTheInputAxes) {
  const double xb = 0.1, yb = 0.2;
  struct Case {
    int32_t type;
    int32_t code;
    bool eccentric;
  };
  const Case cases[] = {{5, kPkDomain2D, false}, {4, kPkDomainEccentric, true}, {7, kPkDomainCurves, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    PutSection(kMethodSlu, c.type);
    DocSettings().words[kWordAddEccentricity] = c.eccentric ? 1 : 0;
    DocSettings().domainEccentricity[0] = 0.02;
    if (c.type == 7) DocSettings().words[kWordLevels3D] = 1;
    Rebuild();
    Run();
    const std::vector<DomainPoint> centred = Rows(c.code);
    const std::vector<DomainPoint> centred2D = Rows(kPkDomain2D);
    MoveSection(xb, yb);
    Run();
    EXPECT_NEAR(CurrentTransportPoint().xb, xb, 1e-15);
    EXPECT_NEAR(CurrentTransportPoint().yb, yb, 1e-15);
    const std::vector<DomainPoint> moved = Rows(c.code);
    // Each row is found to 1e-6 of the N range (3.1 N here), so that its
    // plane is fixed only to that N over the section's stiffness along the
    // edge: a few 1e-8 of strain where the bars are elastic.
    const double tolerance = c.type == 7 ? 230.0 : 1.0, strainTolerance = c.type == 7 ? 1e-5 : 2e-7;
    ASSERT_EQ(moved.size(), centred.size());
    ASSERT_FALSE(moved.empty());
    for (size_t i = 0; i < moved.size(); ++i) {
      SCOPED_TRACE(i);
      const DomainPoint& a = centred[i];
      const DomainPoint& b = moved[i];
      EXPECT_NEAR(b.n, a.n, 1e-9 * 2608e3);
      EXPECT_NEAR(b.mx, a.mx + a.n * xb, tolerance);
      EXPECT_NEAR(b.my, a.my + a.n * yb, tolerance);
      EXPECT_NEAR(b.ez, a.ez - a.cx * xb - a.cy * yb, strainTolerance);
    }
    if (c.type == 7) {
      // The poles follow; the 2D curve stays about the barycentre.
      int32_t size = 0, items = 0, state = 0;
      const auto* poles = static_cast<const double*>(BoxPacketGet(size, items, kPkDomainPoles, state));
      ASSERT_NE(poles, nullptr);
      EXPECT_NEAR(poles[1], centred2D[0].mx + centred2D[0].n * xb, 1e-6 * kMyAtZero);
      EXPECT_NEAR(poles[5], centred2D[50].my + centred2D[50].n * yb, 1e-6 * kMyAtZero);
      EXPECT_NEAR(Rows(kPkDomain2D)[30].my, centred2D[30].my, 1e-6 * kMyAtZero);
    }
  }
}

// A second casting (a 300 × 100 slab on top, y 0.25-0.35) under a first-phase
// axial force of −300 kN at the transport point (0, 0.05): the first casting
// alone takes it, wholly compressed, so in the input axes its plane is
// e = N/ΣEA, k = N·yb/ΣEJ of the concrete and the bars. That plane is locked
// into groups 2 and 4, and the domain traces the increments over it: a point
// of the curve is checked by equilibrium, its stresses summed by strips.
TEST_F(DomainDriverTest, FirstPhaseIsLockedIntoTheFirstCasting) {
  PutSection(kMethodMta, 5);
  PutRectangle(kGroupSecondCasting, 0.3, 0.1, 0.0, 0.30);
  PutMaterial(5203, {30 * kMPa, kEc, 1, -9.75 * kMPa, 0}, {});
  const FirstPhaseActions f1{-300e3, 40e3, 0.0};  // Mx is dropped by the type
  BoxPacketPut(&f1, sizeof f1, 1, kPkFirstPhaseActions, 0);
  Rebuild();
  Run();
  const double yb = 0.05, as = 4 * kBarArea;
  EXPECT_NEAR(CurrentTransportPoint().yb, yb, 1e-15);
  const double e1 = -300e3 / (kEc * 0.15 + kEs * as);
  const double k1 = -300e3 * yb / (kEc * 0.3 * 0.125 / 12 + kEs * as * 0.21 * 0.21);

  int32_t size = 0, items = 0, state = 0;
  const auto* first = static_cast<const MtaGroupResult*>(BoxPacketGet(size, items, kPkMtaResults1, state));
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(size, 528);
  for (const int32_t g : {kGroupConcrete, kGroupBars}) {
    SCOPED_TRACE(g);
    EXPECT_NEAR(first[g - 1].ez / e1, 1.0, 1e-9);
    EXPECT_NEAR(first[g - 1].cx, 0.0, 1e-15);
    EXPECT_NEAR(first[g - 1].cy / k1, 1.0, 1e-9);
  }
  EXPECT_NEAR(first[1].sigmaMin / (kEc * (e1 + 0.25 * k1)), 1.0, 1e-9);
  EXPECT_EQ(first[1].yMin, 0.25);
  EXPECT_EQ(first[2].ez, 0.0);  // the slab takes nothing in the first phase
  EXPECT_EQ(first[2].cy, 0.0);
  EXPECT_EQ(first[2].sigmaMin, 0.0);

  // Points of both branches in the input axes: the plane increment ez + cy·y
  // on every group, over the locked plane in the first casting; concrete
  // takes no tension in either casting. Equilibrium to 1e-6.
  const std::vector<DomainPoint> rows = Rows(kPkDomain2D);
  ASSERT_EQ(rows.size(), 100u);
  for (const int32_t i : {10, 30, 70}) {
    SCOPED_TRACE(i);
    const DomainPoint& p = rows[i];
    auto firstStrain = [&](double y) { return e1 + k1 * y + p.ez + p.cy * y; };
    auto slabStrain = [&](double y) { return p.ez + p.cy * y; };
    double n = 0.0, my = 0.0;
    const int32_t strips = 200000;
    for (int32_t j = 0; j < strips; ++j) {
      const double y = -0.25 + (j + 0.5) * 0.5 / strips;
      const double f = kEc * std::min(firstStrain(y), 0.0) * 0.3 * 0.5 / strips;
      n += f;
      my += f * y;
      const double ys = 0.25 + (j + 0.5) * 0.1 / strips;
      const double fs = kEc * std::min(slabStrain(ys), 0.0) * 0.3 * 0.1 / strips;
      n += fs;
      my += fs * ys;
    }
    for (const double y : {0.21, 0.21, -0.21, -0.21}) {
      n += kEs * firstStrain(y) * kBarArea;
      my += kEs * firstStrain(y) * kBarArea * y;
    }
    // The row holds the target N, which the iteration met within 0.05%, and
    // the moment of its plane about the transport point.
    EXPECT_NEAR(n / p.n, 1.0, 5e-4);
    EXPECT_NEAR((my - n * yb) / (p.my - p.n * yb), 1.0, 1e-6);
    // On the edge of the allowable strains: the least margin of any fibre is 0.
    const double ec = -9.75 * kMPa / kEc, es = 255 * kMPa / kEs;
    double margin = 1e100;
    for (const double y : {-0.25, 0.25}) {
      margin = std::min({margin, (firstStrain(y) - ec) / -ec, (-100 * ec - firstStrain(y)) / -ec});
    }
    for (const double y : {0.25, 0.35}) {
      margin = std::min({margin, (slabStrain(y) - ec) / -ec, (-100 * ec - slabStrain(y)) / -ec});
    }
    for (const double y : {-0.21, 0.21}) {
      margin = std::min({margin, (firstStrain(y) + es) / es, (es - firstStrain(y)) / es});
    }
    EXPECT_NEAR(margin, 0.0, 1e-9);
  }
}

// A shell whose progress step runs another command meanwhile, as the window
// messages let through between two levels may: it replaces the curve of
// packet 6003 by a stub, adds packets so that the store moves its blocks, and
// may drop packet 6004. Everything else goes to the scripted shell.
class MeddlingShell final : public BridgeBackend {
 public:
  explicit MeddlingShell(test::ScriptedBackend& inner) : inner_(inner), previous_(InstallBridgeBackend(this)) {}
  ~MeddlingShell() override { InstallBridgeBackend(previous_); }
  MeddlingShell(const MeddlingShell&) = delete;
  MeddlingShell& operator=(const MeddlingShell&) = delete;

  void FatalError(std::string_view id) override { inner_.FatalError(id); }
  int32_t ShowDlgInput(MaskPointer m, int32_t f) override { return inner_.ShowDlgInput(m, f); }
  int32_t ShowMaskInput(MaskPointer m, int32_t f) override { return inner_.ShowMaskInput(m, f); }
  int32_t ShowMessageBox(uint32_t o, std::string_view t, std::string_view c, uint32_t y) override {
    return inner_.ShowMessageBox(o, t, c, y);
  }
  void ShowErrorStream(uint32_t file, int32_t id) override { inner_.ShowErrorStream(file, id); }
  int32_t ShowSelectList(const std::string* e, int32_t n, int32_t id, int32_t i) override {
    return inner_.ShowSelectList(e, n, id, i);
  }
  bool RunFileDialog(const FileDialogRequest& r, std::string& path) override { return inner_.RunFileDialog(r, path); }
  int32_t Progress(std::string_view text, int32_t value, int32_t operation) override {
    const int32_t cancel = inner_.Progress(text, value, operation);
    if (operation == kProgressStep && ++steps == 2) {
      const DomainPoint stub{1, 2, 3, 4, 5, 6};
      BoxPacketPut(&stub, sizeof stub, 1, kPkDomain2D, 0);
      std::vector<char> filler(400000, 7);
      for (const int32_t code : {kPkStaticProperties, kPkMtaResults2, kPkSurface, kPkSurfaceExtent, kPkShearResults}) {
        BoxPacketPut(filler.data(), static_cast<int32_t>(filler.size()), 1, code, 0);
      }
      if (dropCurves) BoxPacketDelete(kPkDomainCurves);
    }
    if (operation == kProgressStep && steps == dropLevelsAt) BoxPacketDelete(kPkDomainLevels);
    return cancel;
  }
  bool dropCurves = false;
  int32_t dropLevelsAt = 0;
  int32_t steps = 0;

 private:
  test::ScriptedBackend& inner_;
  BridgeBackend* previous_;
};

// The level loop keeps its own copy of the curve and looks packet 6004 up
// again after every step: the levels come out as without the meddling; a
// packet 6004 gone meanwhile ends the run with an error box, and so does a
// packet 6005 gone at the last step, which leaves no surface to build (the
// run used to report success, every coefficient then 0).
TEST_F(DomainDriverTest, LevelLoopSurvivesCommandsBetweenLevels) {
  PutSection(kMethodSlu, 7);
  DocSettings().words[kWordLevels3D] = 3;
  Rebuild();
  Run();
  const std::vector<DomainPoint> quiet = Rows(kPkDomainCurves);
  Rebuild();
  {
    MeddlingShell meddling(shell);
    Run();
    EXPECT_EQ(meddling.steps, 3);
  }
  const std::vector<DomainPoint> meddled = Rows(kPkDomainCurves);
  ASSERT_EQ(meddled.size(), quiet.size());
  EXPECT_EQ(std::memcmp(meddled.data(), quiet.data(), quiet.size() * sizeof(DomainPoint)), 0);

  Rebuild();
  {
    MeddlingShell meddling(shell);
    meddling.dropCurves = true;
    shell.AnswerBoxes({kIdOk});
    Run(1);
    EXPECT_EQ(meddling.steps, 2);
  }
  EXPECT_EQ(shell.progress.back().operation, kProgressDestroy);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(test::Utf8(shell.boxes[0].text), "Risultati del dominio modificati durante il calcolo: calcolo interrotto");
  EXPECT_EQ(shell.boxes[0].type, kMbIconError);

  Rebuild();
  shell.boxes.clear();
  MeddlingShell meddling(shell);
  meddling.dropLevelsAt = 3;
  shell.AnswerBoxes({kIdOk});
  Run(1);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(test::Utf8(shell.boxes[0].text), "Impossibile costruire la superficie del dominio N-Mx-My");
  int32_t size = 0, items = 0, state = 0;
  EXPECT_EQ(BoxPacketGet(size, items, kPkSurface, state), nullptr);
}

// More than the 20 axial forces a type-6 domain takes: refused with a
// message of its own, naming the most; and a type-7 domain of fewer than 3
// points per curve (no surface closes over them) with the count message,
// before anything is computed.
TEST_F(DomainDriverTest, CountsOutsideTheirBoundsAreRefused) {
  PutSection(kMethodSlu, 6);
  std::vector<AxialForceRow> rows(21);
  for (AxialForceRow& r : rows) r = AxialForceRow{};
  BoxPacketPut(rows.data(), static_cast<int32_t>(rows.size() * sizeof(AxialForceRow)), 21, kPkAxialLevelsSlu, 0);
  shell.AnswerBoxes({kIdOk});
  Run(1);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(test::Utf8(shell.boxes[0].text), "Il numero massimo di azioni assiali per il dominio N-Mx-My è 20");
  EXPECT_TRUE(Rows(kPkDomain2D).empty());

  PutSection(kMethodSlu, 7);
  DocSettings().words[kWordCurvePoints] = 2;
  Rebuild();
  shell.boxes.clear();
  shell.AnswerBoxes({kIdOk});
  Run(1);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(test::Utf8(shell.boxes[0].text), "Numero punti calcolo dominio oltre i limiti");
  EXPECT_TRUE(Rows(kPkDomain2D).empty());
}

// The program's run ends on settings no document it writes holds, with the
// identifiers of its steps; the engine's run refuses the same settings of a
// caller's model with a message, the model as it came.
TEST_F(DomainDriverTest, ImpossibleStatesAreFatal) {
  PutSection(kMethodSlu, 3);
  int32_t error = 0;
  EXPECT_EQ(test::FatalIdentifier([&] { RunAnalysis(*model, error); }), "DomiSUB");
  int32_t cancel = 0;
  EXPECT_EQ(test::FatalIdentifier([&] { ProgressBar(104, 0, 0, cancel); }), "ProgressBar");

  DocumentSettings& s = DocSettings();
  s.words[kWordAddEccentricity] = 1;
  const double eccentricity[2] = {0.0, 0.02};
  DomainRows curve, eccentric;
  EXPECT_EQ(test::FatalIdentifier([&] { ApplyDomainEccentricity(DocumentRunSettings(), eccentricity, curve, eccentric); }),
            "EccAgg2D_2");
  s.calcMethod = kMethodMta;
  s.analysisType = 5;
  EXPECT_EQ(test::FatalIdentifier([&] { ApplyDomainEccentricity(DocumentRunSettings(), eccentricity, curve, eccentric); }),
            "EccAgg2D_1");

  s.reserved196 = 1;
  Rebuild();
  EXPECT_EQ(test::FatalIdentifier([&] { RunAnalysis(*model, error); }), "*");
  s.calcMethod = kMethodSlu;
  Rebuild();
  EXPECT_EQ(test::FatalIdentifier([&] { RunAnalysis(*model, error); }), "*");
  s.reserved196 = 0;
  s.referenceSystem = 4;
  Rebuild();
  EXPECT_EQ(test::FatalIdentifier([&] { RunAnalysis(*model, error); }), "*");
}

TEST_F(DomainDriverTest, TheEnginesRunRefusesWhatItCannotMakeWithItsMessage) {
  PutSection(kMethodSlu, 5);
  const double nan = std::nan("");
  const double level = -100e3;
  struct Case {
    const char* what;
    int32_t method, type, reference, reserved;
    DomainRunRequest request;
    int32_t box;
  };
  const DomainRunRequest plain;
  DomainRunRequest noLevels;
  noLevels.actionLevelCount = 2;  // and no levels where they are said to be
  DomainRunRequest nanLevel;
  nanLevel.actionLevels = &nan;
  nanLevel.actionLevelCount = 1;
  DomainRunRequest nanPhase;
  nanPhase.firstPhase[1] = nan;
  DomainRunRequest nanEccentricity;
  nanEccentricity.eccentricity[0] = nan;
  DomainRunRequest oneLevel;
  oneLevel.actionLevels = &level;
  oneLevel.actionLevelCount = 1;
  const Case cases[] = {
      {"static properties", kMethodStaticProperties, 5, 1, 0, plain, kStrMethodNotAllowed},
      {"method 9", 9, 5, 1, 0, plain, kStrMethodNotAllowed},
      {"type 3 under the allowable stresses", kMethodMta, 3, 1, 0, plain, kStrMtaTypeNotAllowed},
      {"type 8 at the ultimate limit state", kMethodSlu, 8, 1, 0, plain, kStrSluTypeNotAllowed},
      {"reference system 0", kMethodSlu, 5, 0, 0, plain, kStrNoReferenceSystem},
      {"the reserved word", kMethodSlu, 5, 1, 1, plain, kStrTypeNotSupported},
      {"levels not given", kMethodSlu, 6, 1, 0, noLevels, kMsgNotFinite},
      {"a level of NaN", kMethodSlu, 6, 1, 0, nanLevel, kMsgNotFinite},
      {"a first-phase moment of NaN", kMethodMta, 6, 1, 0, nanPhase, kMsgNotFinite},
      {"an eccentricity of NaN", kMethodSlu, 4, 1, 0, nanEccentricity, kMsgNotFinite},
      {"a run it makes", kMethodSlu, 6, 1, 0, oneLevel, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    model->settings.calcMethod = c.method;
    model->settings.analysisType = c.type;
    model->settings.referenceSystem = c.reference;
    model->settings.impossibleState = c.reserved;
    Note note;
    EXPECT_EQ(DomainRunRefused(*model, c.request, note), c.box != 0);
    EXPECT_EQ(note.id, c.box);
    if (c.box == 0) continue;
    const auto before = std::make_unique<SectionModel>(*model);
    DomainRunResult result;
    RunDomain(*model, c.request, nullptr, result);
    EXPECT_EQ(result.error, 1);
    EXPECT_EQ(result.box.id, c.box);
    EXPECT_TRUE(result.curve.Empty());
    EXPECT_EQ(std::memcmp(model.get(), before.get(), sizeof(SectionModel)), 0) << "the model moved";
    DomainRunResult traced;
    double matrices[kGroupMatrixReals] = {};
    TraceDomainOfType(*model, matrices, c.request, nullptr, traced);
    EXPECT_EQ(traced.error, 1);
    EXPECT_EQ(traced.box.id, c.box);
  }
  EXPECT_TRUE(shell.boxes.empty());
}

}  // namespace
}  // namespace ek
