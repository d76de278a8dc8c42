#include "engine/domain2d.h"
#include "resources/string_ids.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/domain_driver.h"
#include "engine/geometry.h"
#include "engine/integration.h"
#include "engine/mta.h"
#include "run/run_driver.h"
#include "engine/verification.h"
#include "tests/engine/curve_checks.h"
#include "run/section_reader.h"
#include "store/messages.h"
#include "tests/engine/domain_fixture.h"
#include "tests/engine/strip_integration.h"

namespace ek {
namespace {

using test::kBarArea;
using test::kMPa;

// Hand values of the section (fcd = 0.85·24.9/1.5 MPa, fyd = 450/1.15 MPa,
// As = 4·π·10² mm²): Nmin = −(fcd·0.15 m² + fyd·As), Nmax = fyd·As.
constexpr double kNmin = -2608.2e3;
constexpr double kNmax = 491.7e3;
constexpr double kMyAtZero = 106.56e3;

class Domain2DTest : public test::DomainTest {
 protected:
  // Four bars alone: two layers at y = ±0.21 m, each carrying at most
  // ±2·As·fyd, so the N-My domain is the rhombus |My| = 0.21·(4·As·fyd − |N|)
  // over |N| ≤ 4·As·fyd, whose edges the plastic bars follow with long
  // plateaus of N along the region's edge.
  void PutBarCage() {
    DocumentSettings& s = DocSettings();
    s.calcMethod = kMethodSlu;
    s.analysisType = 5;
    PutBars(kGroupBars, test::kBeamBars);
    PutMaterial(5204, {450 * kMPa, kEs, 15, -255 * kMPa, 255 * kMPa},
                {450 * kMPa, 540 * kMPa, kEs, 1.15, 0.0675, 0.075});
    Rebuild();
  }
  static constexpr double kCageN = 4 * kBarArea * 450 * kMPa / 1.15;
};

// Tolerances: 0.1% on N, 0.3% on the moments at N = 0, 1e-9 relative on the
// uniform targets formed from the extremes.
TEST_F(Domain2DTest, UltimateLimitStateNMyCurveWorkedByHand) {
  PutSection(kMethodSlu, 5);
  int32_t error = 9, box = 9;
  DomainRows curve2D;
  ComputeDomain2D(*model, nullptr, curve2D, error, box);
  ASSERT_EQ(error, 0);
  int32_t items = 0;
  const std::vector<DomainPoint> rows = Rows(curve2D, &items);
  ASSERT_EQ(rows.size(), 100u);
  EXPECT_EQ(items, 100);
  EXPECT_NEAR(rows[0].n / kNmin, 1.0, 1e-3);
  EXPECT_NEAR(rows[50].n / kNmax, 1.0, 1e-3);

  // Branch 1 rises from Nmin on the side of positive My in uniform steps,
  // branch 2 falls from Nmax on the side of negative My; neither reaches the
  // other end, the last row closing onto the first.
  const double nmin = rows[0].n, nmax = rows[50].n, step = (nmax - nmin) / 50;
  for (int32_t m = 0; m < 50; ++m) {
    SCOPED_TRACE(m);
    EXPECT_NEAR(rows[m].n, nmin + m * step, 1e-9 * kNmax);
    EXPECT_NEAR(rows[50 + m].n, nmax - m * step, 1e-9 * kNmax);
    if (m > 0) {
      EXPECT_GT(rows[m].my, 0.0);
      EXPECT_LT(rows[50 + m].my, 0.0);
    }
    EXPECT_NEAR(rows[m].mx, 0.0, 1e-6);  // symmetric about the y axis
    EXPECT_EQ(rows[m].cx, 0.0);
  }
  EXPECT_GT(rows[99].n, rows[0].n);

  // The exact edge points at N = 0.
  DomainPoint p;
  DomainPointAtN(*model, rows.data(), 100, 0.0, 1.0, p, error, box);
  ASSERT_EQ(error, 0);
  EXPECT_EQ(p.n, 0.0);
  EXPECT_NEAR(p.my / kMyAtZero, 1.0, 3e-3);
  DomainPointAtN(*model, rows.data(), 100, 0.0, -1.0, p, error, box);
  ASSERT_EQ(error, 0);
  EXPECT_NEAR(p.my / -kMyAtZero, 1.0, 3e-3);
  // Its plane integrates back to it.
  SectionResultant r;
  IntegrateSection(*model, r, nullptr, p.ez, p.cy);
  EXPECT_NEAR(r.my, p.my, 1e-9 * kMyAtZero);

  // An odd count keeps whole branches; a count the engine cannot work with
  // is refused before anything is written.
  model->settings.domainPoints = 101;
  ComputeDomain2D(*model, nullptr, curve2D, error, box);
  ASSERT_EQ(error, 0);
  EXPECT_EQ(Rows(curve2D, &items).size(), 100u);
  BoxPacketDelete(kPkDomain2D);
  for (const int32_t bad : {0, 3, 1001}) {
    model->settings.domainPoints = bad;
    ComputeDomain2D(*model, nullptr, curve2D, error, box);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(box, kMsgPointCount);  // for the caller to show
    EXPECT_TRUE(shell.boxes.empty());
    EXPECT_TRUE(Rows(curve2D).empty());
    // The run shows it.
    shell.AnswerBoxes({kIdOk});
    RunAnalysis(*model, error);
    EXPECT_EQ(error, 1);
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(test::Utf8(shell.boxes[0].text), "Numero punti calcolo dominio oltre i limiti");
    shell.boxes.clear();
    EXPECT_TRUE(Rows(kPkDomain2D).empty());
  }
}

// Allowable stresses: the uniform planes at the concrete's allowable strain
// (σc·A + 15·σc·As) and at the bars' (255 MPa·As, the concrete cracked).
TEST_F(Domain2DTest, AllowableStressRangeOfN) {
  PutSection(kMethodMta, 5);
  int32_t error = 9;
  RunAnalysis(*model, error);
  ASSERT_EQ(error, 0);
  const std::vector<DomainPoint> rows = Rows(kPkDomain2D);
  ASSERT_EQ(rows.size(), 100u);
  EXPECT_NEAR(rows[0].n / -1646.3e3, 1.0, 1e-3);
  EXPECT_NEAR(rows[50].n / 320.4e3, 1.0, 1e-3);
  // No second casting: the first-phase rows hold zero planes, moved to the
  // input axes (the transport point is the origin here).
  int32_t size = 0, items = 0, state = 0;
  const auto* first = static_cast<const MtaGroupResult*>(BoxPacketGet(size, items, kPkMtaResults1, state));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(size, 528);
  EXPECT_EQ(first[1].ez, 0.0);
  EXPECT_EQ(first[1].xIntercept, 1e100);
  EXPECT_EQ(first[1].yIntercept, 1e100);
  EXPECT_EQ(first[2].yIntercept, 0.0);  // absent group untouched
}

// The bar cage: along the region's edge N keeps plateaus, where Newton's
// steps stall; keeping two points on either side of the target and halving
// between them finds every row on the rhombus, so the run has nothing to
// warn about.
TEST_F(Domain2DTest, RowsOnThePlateausOfTheCageAreSolved) {
  PutBarCage();
  int32_t error = 9;
  RunAnalysis(*model, error);
  ASSERT_EQ(error, 0);
  EXPECT_TRUE(shell.streams.empty());

  const std::vector<DomainPoint> rows = Rows(kPkDomain2D);
  ASSERT_EQ(rows.size(), 100u);
  const double nmin = rows[0].n, step = (rows[50].n - nmin) / 50;
  EXPECT_NEAR(nmin / -kCageN, 1.0, 1e-12);
  for (int32_t i = 0; i < 100; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(rows[i].n, i < 50 ? nmin + i * step : rows[50].n - (i - 50) * step, 1e-9 * kCageN);
    EXPECT_NEAR(std::fabs(rows[i].my), 0.21 * (kCageN - std::fabs(rows[i].n)), 1e-5 * kCageN);
    SectionResultant r;
    IntegrateSection(*model, r, nullptr, rows[i].ez, rows[i].cy);  // the model is in the input axes here
    EXPECT_NEAR(r.n, rows[i].n, 1e-6 * 2 * kCageN);
  }
  EXPECT_NEAR(rows[50].n / kCageN, 1.0, 1e-12);
}

// The Mx-My curve at N = 0 of the section, 100 angles: row 1 looks along +My,
// row 51 along −My (0.3% on the hand value), and the rows turn
// counter-clockwise. The model comes back bit for bit.
TEST_F(Domain2DTest, MxMyCurveRunsCounterClockwise) {
  PutSection(kMethodSlu, 6);
  int32_t error = 9, box = 9;
  DomainRows curve2D;
  ComputeDomain2D(*model, nullptr, curve2D, error, box);
  ASSERT_EQ(error, 0);
  const std::vector<DomainPoint> curve = Rows(curve2D);
  const SectionModel before = *model;
  std::vector<DomainPoint> rows(100);
  NoteList list;
  DomainCurveAtN(&list, *model, nullptr, curve.data(), rows.data(), curve[50].n - curve[0].n, 0.0, 1, 100, 100,
                 error, box);
  ASSERT_EQ(error, 0);
  EXPECT_EQ(list.size(), 0u);
  EXPECT_EQ(std::memcmp(&before, model.get(), sizeof before), 0);

  EXPECT_NEAR(rows[0].my / kMyAtZero, 1.0, 3e-3);
  EXPECT_NEAR(rows[0].mx, 0.0, 1e-6 * kMyAtZero);
  EXPECT_NEAR(rows[50].my / -kMyAtZero, 1.0, 3e-3);
  EXPECT_LT(rows[25].mx, 0.0);  // a quarter turn on: along −Mx
  for (int32_t k = 0; k < 100; ++k) {
    SCOPED_TRACE(k);
    const DomainPoint& a = rows[k];
    const DomainPoint& b = rows[(k + 1) % 100];
    EXPECT_EQ(a.n, 0.0);
    EXPECT_GT(a.mx * b.my - a.my * b.mx, 0.0);
  }
}

// The cage at −0.3·Nc: at every angle the edge holds the level, and the
// iteration, kept between two points on either side of it, reaches it even
// across the plateaus of N; no angle falls back, nothing is recorded, and a
// run without a list gives the same rows.
TEST_F(Domain2DTest, MxMyCurveOfTheCageIsSolvedAtEveryAngle) {
  PutBarCage();
  int32_t error = 9, box = 9;
  DomainRows curve2D;
  ComputeDomain2D(*model, nullptr, curve2D, error, box);
  ASSERT_EQ(error, 0);
  const std::vector<DomainPoint> curve = Rows(curve2D);
  const double level = -0.3 * kCageN;
  std::vector<DomainPoint> rows(100), silent(100);
  NoteList list;
  DomainCurveAtN(&list, *model, nullptr, curve.data(), rows.data(), 2 * kCageN, level, 7, 100, 100, error, box);
  ASSERT_EQ(error, 0);
  DomainCurveAtN(nullptr, *model, nullptr, curve.data(), silent.data(), 2 * kCageN, level, 7, 100, 100, error, box);
  ASSERT_EQ(error, 0);
  EXPECT_EQ(list.size(), 0u);
  EXPECT_EQ(std::memcmp(rows.data(), silent.data(), rows.size() * sizeof(DomainPoint)), 0);
  for (int32_t k = 0; k < 100; ++k) {
    SCOPED_TRACE(k);
    const DomainPoint& a = rows[k];
    const DomainPoint& b = rows[(k + 1) % 100];
    EXPECT_EQ(a.n, level);
    // Never clockwise; along a side of the cage's square the rows lie in line.
    EXPECT_GE(a.mx * b.my - a.my * b.mx, -1e-9 * std::hypot(a.mx, a.my) * std::hypot(b.mx, b.my));
  }
  // The cage at this level: My at most 0.21·(Nc − |N|) along +My.
  EXPECT_NEAR(rows[0].my / (0.21 * 0.7 * kCageN), 1.0, 1e-6);
}

// The cage of bars moved out to ±1e303 m (a size that the data check
// refuses and only a damaged document brings): the moments of the section
// would lie beyond the range of the doubles. The model is refused before
// any curve is traced, by the N-M curve and by the Mx-My curve of a level
// alike, with box 14295 for the caller to show, where the level had no
// point with a position along the direction of a row.
TEST_F(Domain2DTest, ACageBeyondTheEnginesBoundIsRefusedBeforeItsCurves) {
  DocumentSettings& s = DocSettings();
  s.calcMethod = kMethodSlu;
  s.analysisType = 6;
  const double far = 1e303;
  PutBars(kGroupBars, {{far, far, kBarArea}, {-far, far, kBarArea}, {-far, -far, kBarArea}, {far, -far, kBarArea}});
  PutMaterial(5204, {450 * kMPa, kEs, 15, -255 * kMPa, 255 * kMPa},
              {450 * kMPa, 540 * kMPa, kEs, 1.15, 0.0675, 0.075});
  Rebuild();
  int32_t error = 9, box = 9;
  DomainRows curve2D;
  ComputeDomain2D(*model, nullptr, curve2D, error, box);
  EXPECT_EQ(error, 1);
  EXPECT_EQ(box, kMsgOutOfScale);
  EXPECT_TRUE(curve2D.Empty());
  const std::vector<DomainPoint> curve(100, DomainPoint{-kCageN, 0.0, 0.0, -0.001, 0.0, 0.0});
  std::vector<DomainPoint> rows(100);
  error = box = 9;
  DomainCurveAtN(nullptr, *model, nullptr, curve.data(), rows.data(), 2 * kCageN, -0.3 * kCageN, 1, 100, 100, error,
                 box);
  EXPECT_EQ(error, 1);
  EXPECT_EQ(box, kMsgOutOfScale);  // for the caller to show
  EXPECT_TRUE(shell.boxes.empty());
  shell.AnswerBoxes({kIdOk});
  MsgBox(box, kBoxError);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(test::Utf8(shell.boxes[0].text),
            "Valore fuori dai limiti del calcolo nei dati della sezione o nelle azioni");
}

// Bars stretched in advance by 0.069 (law 402, εud 0.0675) leave the region
// no plane with eps0 ≥ −0.0015: the sweep's split at eps0 = 0 lies outside it
// and moves to its end. Every row keeps every fibre within its range (checked
// fibre by fibre, 1e-12) and integrates to its N (1e-6 of the range); with
// the split at 0, the samples there, and the rows solved between them, were
// planes outside the region.
TEST_F(Domain2DTest, SweepStaysInARegionAwayFromZeroStrain) {
  DocSettings().words[kWordBarLaw] = kLawBarInclined;
  PutSection(kMethodSlu, 5);
  PutPlane(kGroupBars, 0.069, 0, 0);
  Rebuild();
  int32_t error = 9, box = 9;
  DomainRows curve2D;
  ComputeDomain2D(*model, nullptr, curve2D, error, box);
  ASSERT_EQ(error, 0);
  const std::vector<DomainPoint> rows = Rows(curve2D);
  ASSERT_EQ(rows.size(), 100u);
  const double range = rows[50].n - rows[0].n;
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LT(rows[i].ez, -0.0015 + 1e-12);
    EXPECT_LE(test::StrainExcess(*model, StrainPlane{rows[i].ez, 0, rows[i].cy}, 0.0), 1e-12);
    const double n = PlaneN(*model, rows[i]);
    EXPECT_NEAR(n, rows[i].n, 1e-6 * range);
  }
}

class Domain2DShapesTest : public Domain2DTest {
 protected:
  void PutMaterials() {
    PutMaterial(5202, {30 * kMPa, kEc, 1, -9.75 * kMPa, 0},
                {30 * kMPa, 24.9 * kMPa, 31447 * kMPa, 1.5, 0, 0, -0.002, -0.0035, -0.00175, -0.0035});
    PutMaterial(5204, {450 * kMPa, kEs, 15, -255 * kMPa, 255 * kMPa},
                {450 * kMPa, 540 * kMPa, kEs, 1.15, 0.0675, 0.075});
  }
  // Runs the N-My domain; every row integrates to its N (1e-6 of the range)
  // and no row was left to interpolation.
  std::vector<DomainPoint> RunAndCheckRows() {
    int32_t error = 9;
    RunAnalysis(*model, error);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(shell.streams.empty());
    std::vector<DomainPoint> rows = Rows(kPkDomain2D);
    EXPECT_EQ(rows.size(), 100u);
    if (rows.size() != 100u) return rows;
    const TransportPoint tp = CurrentTransportPoint();
    Rebuild();
    TranslateSectionModel(*model, tp.xb, tp.yb, 0.0);
    const double range = rows[50].n - rows[0].n;
    for (size_t i = 0; i < rows.size(); ++i) {
      DomainPoint moved = rows[i];
      moved.ez += moved.cy * tp.yb;
      const double n = PlaneN(*model, moved);
      EXPECT_NEAR(n, rows[i].n, 1e-6 * range) << "row " << i + 1;
    }
    return rows;
  }
  static constexpr double kFcd = -0.85 * 24.9 * kMPa / 1.5;
  static constexpr double kFyd = 450 * kMPa / 1.15;
};

// An L (shape 1006: 0.6 × 0.6 m, web and flange 0.2 m thick) with three Ø20
// bars: its barycentre (0.22, 0.38) lies above both pivot ordinates of the
// concrete (3/7 of 0.6 m from either edge: 0.257 and 0.343 m), so the least
// strain of the region is at a curvature other than 0, and the uniform plane
// at εc2 — the squash load, fcd·0.2 m² − 3·As·fyd by hand — is a corner of
// the region between the samples of the sweep. The corners of the region are
// among the candidates: the curve's least N is the squash load (1e-9), and
// branch 1 starts there with a row solved, not interpolated.
TEST_F(Domain2DShapesTest, SquashLoadAtTheCornerOfZeroCurvature) {
  DocumentSettings& s = DocSettings();
  s.calcMethod = kMethodSlu;
  s.analysisType = 5;
  PutPolygon(kGroupConcrete, {{0, 0}, {0.2, 0}, {0.2, 0.4}, {0.6, 0.4}, {0.6, 0.6}, {0, 0.6}});
  PutBars(kGroupBars, {{0.05, 0.05, kBarArea}, {0.55, 0.55, kBarArea}, {0.05, 0.55, kBarArea}});
  PutMaterials();
  Rebuild();
  const std::vector<DomainPoint> rows = RunAndCheckRows();
  ASSERT_EQ(rows.size(), 100u);
  const double squash = kFcd * 0.2 - 3 * kBarArea * kFyd;
  EXPECT_NEAR(rows[0].n / squash, 1.0, 1e-9);
  EXPECT_NEAR(rows[0].cy, 0.0, 1e-12);  // the uniform plane
  EXPECT_NEAR(rows[0].ez, -0.002, 1e-12);
}

// The L of the test above, whose N-My curve is not symmetric. The sides: at
// every N that both branches hold, branch 1 carries the greater My and the
// greater curvature, and each row's plane lies on the edge of the region (a
// fibre at its bound, none past it) and gives the row back by strips. The
// turn: its N-Mx curve (type 4) is the N-My curve of the L turned by hand a
// quarter turn clockwise, (x, y) → (−y, x): row by row, the Mx of the one is
// the My of the other and the My of the one the −Mx of the other.
TEST_F(Domain2DShapesTest, SidesAndTurnOfAnAsymmetricSection) {
  DocumentSettings& s = DocSettings();
  s.calcMethod = kMethodSlu;
  s.analysisType = 5;
  const Vertex l[6] = {{0, 0}, {0.2, 0}, {0.2, 0.4}, {0.6, 0.4}, {0.6, 0.6}, {0, 0.6}};
  const BarRow bars[3] = {{0.05, 0.05, kBarArea}, {0.55, 0.55, kBarArea}, {0.05, 0.55, kBarArea}};
  PutPolygon(kGroupConcrete, {l[0], l[1], l[2], l[3], l[4], l[5]});
  PutBars(kGroupBars, {bars[0], bars[1], bars[2]});
  PutMaterials();
  Rebuild();
  const std::vector<DomainPoint> rows = RunAndCheckRows();  // leaves the model at the barycentre
  ASSERT_EQ(rows.size(), 100u);
  const TransportPoint tp = CurrentTransportPoint();
  EXPECT_NEAR(tp.xb, 0.22, 1e-12);
  EXPECT_NEAR(tp.yb, 0.38, 1e-12);
  for (int32_t m = 2; m <= 50; ++m) {
    SCOPED_TRACE(m);
    const DomainPoint& one = rows[static_cast<size_t>(m - 1)];
    const DomainPoint& two = rows[static_cast<size_t>(101 - m)];
    EXPECT_NEAR(one.n, two.n, 1e-9 * std::fabs(rows[0].n));
    EXPECT_GT(one.my, two.my);
    EXPECT_GT(one.cy, two.cy);
    for (const DomainPoint& p : {one, two}) {
      const StrainPlane plane{p.ez + p.cy * tp.yb, 0.0, p.cy};
      EXPECT_NEAR(test::StrainExcess(*model, plane, 0.0), 0.0, 1e-9);
      const test::Actions a = test::IntegrateModelByStrips(*model, plane);
      EXPECT_NEAR(a.n, p.n, 1e-6 * std::fabs(rows[0].n));
      EXPECT_NEAR(a.my, p.my - p.n * tp.yb, 1e-5 * 3e5);
    }
  }

  s.analysisType = 4;
  Rebuild();
  int32_t error = 9;
  RunAnalysis(*model, error);
  ASSERT_EQ(error, 0);
  const std::vector<DomainPoint> nmx = Rows(kPkDomain2D);
  PutPolygon(kGroupConcrete, {{-l[0].y, l[0].x}, {-l[1].y, l[1].x}, {-l[2].y, l[2].x}, {-l[3].y, l[3].x},
                              {-l[4].y, l[4].x}, {-l[5].y, l[5].x}});
  PutBars(kGroupBars, {{-bars[0].y, bars[0].x, kBarArea}, {-bars[1].y, bars[1].x, kBarArea},
                       {-bars[2].y, bars[2].x, kBarArea}});
  s.analysisType = 5;
  Rebuild();
  RunAnalysis(*model, error);
  ASSERT_EQ(error, 0);
  const std::vector<DomainPoint> turned = Rows(kPkDomain2D);
  ASSERT_EQ(nmx.size(), 100u);
  ASSERT_EQ(turned.size(), 100u);
  for (size_t i = 0; i < 100; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(nmx[i].n, turned[i].n, 1e-9 * std::fabs(rows[0].n));
    EXPECT_NEAR(nmx[i].mx, turned[i].my, 1e-5 * 3e5);
    EXPECT_NEAR(nmx[i].my, -turned[i].mx, 1e-5 * 3e5);
  }
}

// An inverted T of the type of a bridge beam: a flange 800 × 150 mm on top of
// a 300 × 450 mm web (shape 1005), four Ø20 bars at (±0.11, 0.04) and
// (±0.3, 0.56). Its barycentre (y = 0.366 m) lies above both pivot ordinates
// (0.257 and 0.343 m): the side of greatest curvature never reaches the least
// N, which lies on the other side, so branch 2, which falls from the greatest
// N on that other side, had to go on past its end to reach its last targets
// (its last eight rows were interpolated). Each branch follows the boundary
// past its side's end to the extreme: every row is solved, and the least N is
// the squash load fcd·0.255 m² − 4·As·fyd.
TEST_F(Domain2DShapesTest, BothBranchesReachTheExtremesOfAnInvertedT) {
  DocumentSettings& s = DocSettings();
  s.calcMethod = kMethodSlu;
  s.analysisType = 5;
  PutPolygon(kGroupConcrete, {{0.15, 0}, {0.15, 0.45}, {0.4, 0.45}, {0.4, 0.6}, {-0.4, 0.6}, {-0.4, 0.45},
                              {-0.15, 0.45}, {-0.15, 0}});
  PutBars(kGroupBars, {{0.11, 0.04, kBarArea}, {-0.11, 0.04, kBarArea}, {0.3, 0.56, kBarArea}, {-0.3, 0.56, kBarArea}});
  PutMaterials();
  Rebuild();
  const std::vector<DomainPoint> rows = RunAndCheckRows();
  ASSERT_EQ(rows.size(), 100u);
  const double squash = kFcd * 0.255 - 4 * kBarArea * kFyd;
  double least = 0.0;
  for (const DomainPoint& r : rows) least = std::min(least, r.n);
  EXPECT_NEAR(least / squash, 1.0, 1e-9);
  EXPECT_NEAR(rows[0].n / squash, 1.0, 1e-9);
  // Branch 2's last rows run down to one step above the least N, on the
  // side of the least moment.
  const double step = (rows[50].n - rows[0].n) / 50;
  EXPECT_NEAR(rows[99].n, rows[0].n + step, 1e-9 * std::fabs(squash));
  DomainPoint p1, p2;
  DomainCrossingsAtN(rows[99].n, rows.data(), p1, p2, 100, 2);
  EXPECT_LT(rows[99].my, rows[1].my);
}

// A small section of the sweep whose N-Mx curve crossed itself: an
// eight-sided concrete polygon about 0.11 m across (concrete under the law
// 103) with one Ø32 bar near its right edge, 24 rows. Along the side of the
// least curvature, turning about the bar at its limit strain, N runs from
// the greatest value down to the least within a few samples of the sweep,
// so a stretch of that side spans much of the N range with a mean of Mx
// above that of the short stretch of the other side at the same N; rows 4
// and 9 of branch 1 were solved there, on the side of the least Mx, and rows
// 22 and 17 of branch 2 took the points of the other side. At every N that
// both branches hold, branch 1 carries the greater Mx, the curve does not
// cross itself, and each row's plane lies on the edge of the region (a
// fibre at its bound, none past it) and gives the row back by strips.
TEST_F(Domain2DShapesTest, EachBranchKeepsItsSideWhereAStretchOfTheOtherSpansMuchOfN) {
  DocumentSettings& s = DocSettings();
  s.calcMethod = kMethodSlu;
  s.analysisType = 4;
  s.words[kWordDomainPoints] = 24;
  s.words[kWordConcreteLaw] = kLawConcreteTriangleRectangle;
  PutPolygon(kGroupConcrete, {{-0.06234, -0.01593}, {0.01046, -0.05833}, {0.03515, -0.04470}, {0.04896, -0.03614},
                              {0.04932, 0.05096}, {0.02617, 0.06421}, {-0.00357, 0.06923}, {-0.06257, 0.01228}});
  PutBars(kGroupBars, {{0.04874, -0.01056, 2.56 * kBarArea}});  // Ø32
  PutMaterials();
  Rebuild();
  int32_t error = 9;
  RunAnalysis(*model, error);
  ASSERT_EQ(error, 0);
  EXPECT_TRUE(shell.streams.empty());
  const std::vector<DomainPoint> rows = Rows(kPkDomain2D);
  ASSERT_EQ(rows.size(), 24u);
  const TransportPoint tp = CurrentTransportPoint();
  Rebuild();
  TranslateSectionModel(*model, tp.xb, tp.yb, 0.0);
  const double range = rows[12].n - rows[0].n;
  double extent = 0.0;
  for (const DomainPoint& p : rows) extent = std::max(extent, std::fabs(p.mx));
  std::vector<Vertex> curve;
  for (const DomainPoint& p : rows) curve.push_back({p.n / range, p.mx / extent});
  EXPECT_FALSE(test::SelfCrossing(curve, 1.0));
  for (int32_t m = 2; m <= 12; ++m) {
    SCOPED_TRACE(m);
    const DomainPoint& one = rows[static_cast<size_t>(m - 1)];
    const DomainPoint& two = rows[static_cast<size_t>(25 - m)];
    EXPECT_NEAR(one.n, two.n, 1e-9 * range);
    EXPECT_GT(one.mx, two.mx);
    for (const DomainPoint& p : {one, two}) {
      const StrainPlane plane{p.ez + p.cx * tp.xb, p.cx, 0.0};
      EXPECT_NEAR(test::StrainExcess(*model, plane, -kPi / 2), 0.0, 1e-9);
      const test::Actions a = test::IntegrateModelByStrips(*model, plane);
      EXPECT_NEAR(a.n, p.n, 1e-6 * range);
      EXPECT_NEAR(a.mx, p.mx - p.n * tp.xb, 1e-5 * extent);
    }
  }
}

// A rectangle with its bars unequal (2 Ø20 above, 6 Ø20 below), bars under
// the hardening law 402 and concrete under the triangle-rectangle law 103.
// The least N is not at the uniform plane: turning about the lower pivot the
// concrete stays on its plateau while the heavy layer strains on and the
// light one relaxes, N falling until the light layer leaves its yield strain
// at k* = (0.002 − εyd)/(0.21 + 0.0357) — a kink of the bar law that falls
// between the samples and between the points of the scan about them. By hand
// there: N = fcd·A − 8·As·fyd − 6·As·Eh·(0.002 + k*·(0.21 − 0.0357) − εyd).
TEST_F(Domain2DShapesTest, ExtremeBetweenTheSamplesIsSharpened) {
  DocumentSettings& s = DocSettings();
  s.words[kWordBarLaw] = kLawBarInclined;
  s.words[kWordConcreteLaw] = kLawConcreteTriangleRectangle;
  PutSection(kMethodSlu, 5);
  PutBars(kGroupBars, {{0.11, 0.21, kBarArea}, {-0.11, 0.21, kBarArea}, {-0.11, -0.21, 3 * kBarArea},
                       {0.11, -0.21, 3 * kBarArea}});
  Rebuild();
  int32_t error = 9, box = 9;
  DomainRows curve2D;
  ComputeDomain2D(*model, nullptr, curve2D, error, box);
  ASSERT_EQ(error, 0);
  const std::vector<DomainPoint> rows = Rows(curve2D);
  const double pivot = 0.25 - 0.5 * 3.0 / 7.0;
  const double eyd = kFyd / kEs, eh = (540 * kMPa / 1.15 - kFyd) / (0.075 - eyd);
  const double k = (0.002 - eyd) / (0.21 + pivot);
  const double n = kFcd * 0.15 - 8 * kBarArea * kFyd - 6 * kBarArea * eh * (0.002 + k * (0.21 - pivot) - eyd);
  EXPECT_NEAR(rows[0].n / n, 1.0, 1e-10);
  EXPECT_NEAR(rows[0].cy / k, 1.0, 1e-6);
}

// The additional eccentricity on the cage, e = 0.02 m: under compression
// each side moves towards the axis by |N|·e, so the two sides
// |My| = 0.21·(Nc − |N|) − |N|·e meet at N* = −0.21·Nc/(0.21 + e), My = 0, by
// hand. Every row beyond that crossing, at either end of the curve (the
// first rows of branch 1 and the last of branch 2), collapses onto it, with a
// zero plane; the rows between follow the shifted sides.
TEST_F(Domain2DTest, EccentricityCollapsesTheCurveOntoTheCrossingOfItsSides) {
  PutBarCage();
  DocumentSettings& s = DocSettings();
  s.words[kWordAddEccentricity] = 1;
  s.domainEccentricity[1] = 0.02;
  Rebuild();
  int32_t error = 9;
  RunAnalysis(*model, error);
  ASSERT_EQ(error, 0);
  const std::vector<DomainPoint> rows = Rows(kPkDomain2D);
  ASSERT_EQ(rows.size(), 100u);
  const double crossing = -0.21 * kCageN / 0.23;
  int32_t first = 0, last = 0;
  while (first < 50 && rows[first].ez == 0.0 && rows[first].cy == 0.0) ++first;
  while (last < 50 && rows[99 - last].ez == 0.0 && rows[99 - last].cy == 0.0) ++last;
  ASSERT_GT(first, 0);
  EXPECT_EQ(first, last);  // the cage is symmetric
  for (int32_t i = 0; i < first; ++i) {
    for (const DomainPoint& p : {rows[i], rows[99 - i]}) {
      EXPECT_NEAR(p.n / crossing, 1.0, 1e-6);
      EXPECT_NEAR(p.my, 0.0, 1e-6 * kCageN);
      EXPECT_EQ(p.mx, 0.0);
      EXPECT_EQ(p.cx, 0.0);
    }
  }
  for (int32_t i = first; i < 50; ++i) {
    SCOPED_TRACE(i);
    const double n = rows[i].n, shift = n < 0.0 ? -n * 0.02 : 0.0;
    EXPECT_NEAR(rows[i].my, 0.21 * (kCageN - std::fabs(n)) - shift, 1e-5 * kCageN);
    EXPECT_NEAR(rows[99 - i].my, -(0.21 * (kCageN - std::fabs(rows[99 - i].n)) - (rows[99 - i].n < 0.0 ? -rows[99 - i].n * 0.02 : 0.0)),
                1e-5 * kCageN);
  }
}

// The vector coefficient of an action inside the cage's domain, by hand. The
// domain's polygon (g·N, −My) with g = 0.21 m is the square |X| + |Y| ≤ 0.21·Nc
// turned by 45°; the action N = −0.2·Nc, My = 0.03·Nc·(1 m) lies at
// Q = (−0.042, −0.03)·Nc, at P = |Q| = 0.05161·Nc from the origin and
// d = (0.21 − 0.072)·Nc/√2 = 0.09758·Nc from the nearest side: (P + d)/P.
TEST_F(Domain2DTest, VectorCoefficientOfAnActionWorkedByHand) {
  PutBarCage();
  int32_t error = 9;
  RunAnalysis(*model, error);
  ASSERT_EQ(error, 0);
  DomainActionRow action{};
  action.n = -0.2 * kCageN;
  action.my = 0.03 * kCageN;
  BoxPacketPut(&action, sizeof action, 1, kPkDomainActionsSlu, 0);
  double c = 0.0;
  int32_t count = 0;
  ComputeVectorCoefficients(&c, count);
  ASSERT_EQ(count, 1);
  const double p = std::hypot(0.042, 0.03), d = (0.21 - 0.072) / std::sqrt(2.0);
  EXPECT_NEAR(c / ((p + d) / p), 1.0, 1e-3);
}

// Confined concrete, mode 1: of a 0.4 × 0.6 m rectangle only the core of
// 0.32 × 0.52 m works (Rck 40 MPa confined, εc2 −0.0035, εcu −0.009), with
// four Ø20 bars at (±0.15, ±0.25). The core has the pivot: its pairs lie at
// r·H from its edges, r = (εcu − εc2)/εcu = 11/18. The least N is the core's
// squash load fcd·0.1664 m² − 4·As·fyd by hand; a point near it (0.9 of it,
// greatest My) lies on a plane that turns about the core's pivot (the strain
// there εc2) and that a strip integration of the confined law gives back
// (N and My, 1e-6).
TEST_F(Domain2DTest, ConfinedCoreTurnsAboutItsPivot) {
  DocumentSettings& s = DocSettings();
  s.calcMethod = kMethodSlu;
  s.analysisType = 5;
  s.confinedMode = 1;
  PutRectangle(kGroupConcrete, 0.4, 0.6);
  PutBars(kGroupBars, {{0.15, 0.25, kBarArea}, {-0.15, 0.25, kBarArea}, {-0.15, -0.25, kBarArea},
                       {0.15, -0.25, kBarArea}});
  ConfinedConcreteData data{};
  data.bx = 0.32;
  data.by = 0.52;
  BoxPacketPut(&data, sizeof data, 1, kPkConfinedConcrete, 0);
  PutMaterial(5202, {30 * kMPa, kEc, 1, -9.75 * kMPa, 0},
              {30 * kMPa, 24.9 * kMPa, 31447 * kMPa, 1.5, 0, 0, -0.002, -0.0035, -0.00175, -0.0035});
  PutMaterial(5207, {}, {40 * kMPa, 33.2 * kMPa, 33000 * kMPa, 1.5, 0, 0, -0.0035, -0.009, -0.003, -0.009});
  PutMaterial(5204, {450 * kMPa, kEs, 15, -255 * kMPa, 255 * kMPa},
              {450 * kMPa, 540 * kMPa, kEs, 1.15, 0.0675, 0.075});
  ASSERT_EQ(BuildSectionModel(*model, 1), 0);
  ASSERT_EQ(model->vertexCount[1], 0);  // only the core
  int32_t error = 9, box = 9;
  DomainRows curve2D;
  ComputeDomain2D(*model, nullptr, curve2D, error, box);
  ASSERT_EQ(error, 0);
  const std::vector<DomainPoint> rows = Rows(curve2D);
  const double fcd = -0.85 * 33.2 * kMPa / 1.5, fyd = 450 * kMPa / 1.15;
  const double squash = fcd * 0.32 * 0.52 - 4 * kBarArea * fyd;
  EXPECT_NEAR(rows[0].n / squash, 1.0, 1e-9);

  DomainPoint p;
  DomainPointAtN(*model, rows.data(), 100, 0.9 * squash, 1.0, p, error, box);
  ASSERT_EQ(error, 0);
  EXPECT_GT(p.my, 0.0);
  const double r = 11.0 / 18.0, pivot = -0.26 + r * 0.52;  // the lower pivot lies above the axis
  const double atPivot = std::max(p.ez + p.cy * pivot, p.ez - p.cy * pivot);
  EXPECT_NEAR(std::min(p.ez + p.cy * pivot, p.ez - p.cy * pivot), -0.0035, 1e-12);
  EXPECT_GT(atPivot, -0.0035);
  EXPECT_LE(test::StrainExcess(*model, StrainPlane{p.ez, 0, p.cy}, 0.0), 1e-12);
  const test::Actions a = test::IntegrateModelByStrips(*model, StrainPlane{p.ez, 0, p.cy});
  EXPECT_NEAR(a.n / p.n, 1.0, 1e-6);
  EXPECT_NEAR(a.my / p.my, 1.0, 1e-6);
}

// A diamond N-M curve: (−1, 0), (0, 1), (1, 0), (0, −1) in (N, moment).
TEST(DomainCrossingsAtN, InterpolatedOnTheSegmentsOfLeastAndGreatestMean) {
  const DomainPoint diamond[4] = {{-1, 10, 0, 1, 0, 0}, {0, 0, 1, 2, 0, 0}, {1, -10, 0, 3, 0, 0}, {0, 0, -1, 4, 0, 0}};
  struct Case {
    double n;
    int32_t count, component;
    double my1, my2, ez1, ez2;
  };
  const Case cases[] = {
      {0.5, 4, 2, -0.5, 0.5, 3.5, 2.5},
      // At a vertex both segments through it straddle; equal means go to the earlier.
      {0.0, 4, 2, -1.0, 1.0, 4.0, 2.0},
      {-0.25, 4, 2, -0.75, 0.75, 3.25, 1.75},  // the closing segment 4 → 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    DomainPoint p1, p2;
    DomainCrossingsAtN(c.n, diamond, p1, p2, c.count, c.component);
    EXPECT_EQ(p1.n, c.n);
    EXPECT_EQ(p2.n, c.n);
    EXPECT_DOUBLE_EQ(p1.my, c.my1);
    EXPECT_DOUBLE_EQ(p2.my, c.my2);
    EXPECT_DOUBLE_EQ(p1.ez, c.ez1);
    EXPECT_DOUBLE_EQ(p2.ez, c.ez2);
  }
  // By Mx: the segments 1-2 and 4-1 hold the positive Mx.
  DomainPoint p1, p2;
  DomainCrossingsAtN(-0.5, diamond, p1, p2, 4, 1);
  EXPECT_DOUBLE_EQ(p2.mx, 5.0);
  EXPECT_DOUBLE_EQ(p2.my, 0.5);
  EXPECT_DOUBLE_EQ(p1.mx, 5.0);  // both crossings lie on segments of mean Mx 5
  // Outside the range, or no points: both absent.
  for (const auto& [n, count] : {std::pair{2.0, 4}, std::pair{0.0, 0}}) {
    DomainCrossingsAtN(n, diamond, p1, p2, count, 2);
    EXPECT_EQ(p1.n, 1e100);
    EXPECT_EQ(p2.n, 1e100);
    EXPECT_EQ(p1.my, 0.0);
    EXPECT_EQ(p2.ez, 0.0);
  }
}

TEST(IntersectSegments, ParametersAlongBothSegments) {
  double t = 7, u = 7;
  int32_t flag = 9;
  // (0,0)-(2,2) and (0,2)-(4,-2) meet at (1,1).
  IntersectSegments(0, 0, 2, 2, 0, 2, 4, -2, t, u, flag);
  EXPECT_EQ(flag, 1);
  EXPECT_DOUBLE_EQ(t, 0.5);
  EXPECT_DOUBLE_EQ(u, 0.25);
  t = u = 7;
  IntersectSegments(0, 0, 1, 1, 0, 1, 2, 3, t, u, flag);  // parallel
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(t, 7.0);
  EXPECT_EQ(u, 7.0);
}

}  // namespace
}  // namespace ek
