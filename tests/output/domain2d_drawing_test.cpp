/*
 * Draws the plane domain curves (N with a moment, or Mx with My) from hand-made packets and checks
 * the entities read back from the drawing against values worked out by hand. A test usually sets
 * the analysis type, stores packets, calls Draw and then looks entities up by name, colour or
 * text. Packets hold N and N·m, the drawing works in kN and kN·m, and a grid cell is 0.01 drawing
 * units wide. Settings and packets last from one Draw to the next inside a test, so later steps
 * replace just what they change, while the entities looked up are those of the latest Draw.
 */
#include "output/domain2d_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/domain_point.h"
#include "output/vex_entities.h"
#include "tests/output/drawing_fixture.h"
#include "tests/support/seams/drawing_seams.h"

namespace ek {
namespace {

using test::ColourStyle;
using vexfile::VexEntity;

constexpr double kTol = 1e-9;
// From the N and N·m of the packets to the kN and kN·m that the grid scale is given for.
constexpr double kKilo = 1000.0;

// Fixture for the plane domains: helpers that store the packets a drawing reads, and filters over
// the entities it leaves.
class Domain2DTest : public test::DrawingTest {
 protected:
  // The base set-up runs first, so the two settings made here stand when the test body starts. The
  // ultimate limit state goes with the packet PutActions fills; a test that changes the method
  // must store its own actions.
  void SetUp() override {
    DrawingTest::SetUp();
    DocSettings().calcMethod = kMethodSlu;
    DocSettings().referenceSystem = 1;
  }

  // For a single curve the item count is the number of points, unlike the packet PutLevels writes,
  // where it is the number of levels.
  static void PutCurve(int32_t code, const std::vector<DomainPoint>& rows) {
    PutPacket(code, rows.data(), rows.size() * sizeof(DomainPoint), static_cast<int32_t>(rows.size()));
  }
  static void PutActions(const std::vector<DomainActionRow>& rows) {
    PutPacket(kPkDomainActionsSlu, rows.data(), rows.size() * sizeof(DomainActionRow),
              static_cast<int32_t>(rows.size()));
  }
  static void PutReference(double n) { PutPacket(kPkReferenceAxialForce, &n, sizeof n, 1); }

  // Levels of p points each on circles about the origin, level k of radius
  // 100 k kN·m; item count the number of levels.
  static void PutLevels(const std::vector<double>& forces, int32_t p, int32_t items = -1) {
    // Rows lie level after level with the same p in each, so point i of level k (both from 0) is
    // row k·p + i. With p = 8, row 13 is the sixth point of the second level.
    std::vector<DomainPoint> rows;
    for (size_t k = 0; k < forces.size(); ++k) {
      for (int32_t i = 0; i < p; ++i) {
        const double angle = 2.0 * 3.141592653589793 * i / p;
        const double r = 100e3 * static_cast<double>(k + 1);
        rows.push_back(DomainPoint{forces[k], r * std::cos(angle), r * std::sin(angle), 0, 0, 0});
      }
    }
    // The packet holds no count of points per level: it follows from the rows divided by the item
    // count, 16 rows over 2 items giving 8. A negative count stands for the number of forces.
    PutPacket(kPkDomainCurves, rows.data(), rows.size() * sizeof(DomainPoint),
              items < 0 ? static_cast<int32_t>(forces.size()) : items);
    PutPacket(kPkDomainLevels, forces.data(), forces.size() * sizeof(double), static_cast<int32_t>(forces.size()));
  }

  std::vector<const VexEntity*> OfColour(const std::string& name, int32_t index) const {
    std::vector<const VexEntity*> out;
    for (const VexEntity* e : Named(name)) {
      if (e->styles[vexfile::kColour] == ColourStyle(index)) out.push_back(e);
    }
    return out;
  }

  // The drawing holds its texts in the ANSI code page and the literals here are UTF-8, so a text
  // with the dot of kN·m would not match unconverted.
  std::vector<std::string> Utf8Texts() const {
    std::vector<std::string> out;
    for (const std::string& t : Texts()) out.push_back(test::Utf8(t));
    return out;
  }
  // The whole text must match, padding included: in the legends the value is set right in the 13
  // characters after the equals sign.
  bool HasText(const std::string& utf8) const {
    for (const std::string& t : Utf8Texts()) {
      if (t == utf8) return true;
    }
    return false;
  }

  // The markers of the levels: the points of size factor 0.3.
  std::vector<const VexEntity*> Markers() const {
    // Kept in drawing order, because the tests take entry level - 1 as the marker of that level.
    std::vector<const VexEntity*> out;
    for (const VexEntity* e : Named("POINT")) {
      if (e->ms == 0.3) out.push_back(e);
    }
    return out;
  }
};

TEST_F(Domain2DTest, GridStepsOfTheFiveCases) {
  struct Case {
    double lo, hi;
    bool across;
    double step;
    int32_t first;
  };
  // Type 4 scales its two axes separately, so each case fills one axis and leaves the other at
  // zero.
  DocSettings().analysisType = 4;
  // From -1 to 1 over 16 cells needs 0.125; the expected 0.13 is that rounded up, and 8 cells
  // below zero reach -1.04. A range of zero gives 1e-42 rather than nothing, so the scale
  // 0.01/step stays finite.
  for (const Case& c : {Case{-200, 3000, true, 200, -1}, Case{-150, 420, false, 30, -5}, Case{-37, 512, true, 37, -1},
                        Case{0, 0, true, 1e-42, 0}, Case{0, 0, false, 1e-42, 0}, Case{-1, 1, true, 0.13, -8}}) {
    SCOPED_TRACE(std::to_string(c.lo) + " " + std::to_string(c.hi));
    double points[4] = {};
    // The array is x and y of the lower bounds, then x and y of the upper ones.
    points[c.across ? 0 : 1] = c.lo;
    points[c.across ? 2 : 3] = c.hi;
    // 99 is no expected result, so an index left unwritten shows up.
    int32_t i0 = 99, i1 = 99, j0 = 99, j1 = 99;
    ChooseGridStep(points, 2, i0, i1, j0, j1);
    EXPECT_EQ(i1, i0 + 16);
    EXPECT_EQ(j1, j0 + 20);
    EXPECT_EQ(c.across ? i0 : j0, c.first);
    const double k = c.across ? CurrentGridScale().kx : CurrentGridScale().ky;
    // A cell is 0.01 units, so 0.01/k is the step. It is compared as a ratio because the steps run
    // from 1e-42 to 200 and one absolute tolerance could not serve both.
    EXPECT_NEAR(0.01 / k / c.step, 1.0, 1e-12);
    // The call scales the points in place: 3000 with a step of 200 becomes 3000 · 0.00005 = 0.15.
    EXPECT_NEAR(points[c.across ? 2 : 3], c.hi * k, 1e-12);
    const DrawingState& d = CurrentDrawingState();
    EXPECT_NEAR(d.xmin, 0.01 * i0, kTol);
    EXPECT_NEAR(d.xmax, 0.01 * i1, kTol);
    EXPECT_NEAR(d.ymin, 0.01 * j0, kTol);
    EXPECT_NEAR(d.ymax, 0.01 * j1, kTol);
  }
  // The Mx-My curves take the larger step on both axes; the bounds stay.
  DocSettings().analysisType = 6;
  // Alone, x would take 200 and y 30. Both now get 0.01/200 = 0.00005, while j0 keeps the -5
  // counted with the step of 30.
  double points[4] = {-200, -150, 3000, 420};
  int32_t i0 = 0, i1 = 0, j0 = 0, j1 = 0;
  ChooseGridStep(points, 2, i0, i1, j0, j1);
  EXPECT_EQ(i0, -1);
  EXPECT_EQ(j0, -5);
  EXPECT_NEAR(CurrentGridScale().kx, 0.00005, 1e-15);
  EXPECT_NEAR(CurrentGridScale().ky, 0.00005, 1e-15);
}

TEST_F(Domain2DTest, NMxCurveWithItsActionAndTheReferenceForce) {
  DocSettings().analysisType = 4;
  // N is drawn with its sign turned, compression to the right: -3000 kN lands at x = 0.15 and the
  // tension of 200 kN at -0.01. The ranges are those of the first two grid cases, so the steps are
  // 200 kN and 30 kN·m.
  PutCurve(kPkDomain2D, {{-3000e3, 0, 0, -1e-3, 0, 1e-2},
                         {-1000e3, 420e3, 0, -2e-3, 0, 2e-2},
                         {200e3, 0, 0, 1e-3, 0, 0},
                         {-1000e3, -150e3, 0, -3e-3, 0, -3e-2}});
  PutActions({{-1000e3, 100e3, 0, {}}});
  // The line N = 0 cuts the edge from (-1000 kN, 420 kN·m) to (200 kN, 0) at 420 · 200/1200 = 70
  // kN·m, and the lower edge at -150 · 200/1200 = -25 kN·m. These are the legend's values below.
  PutReference(0.0);
  const std::string bytes = Draw(kViewDomain2D);

  // 17 + 21 grid lines over 16 x 20 cells.
  EXPECT_EQ(OfColour("LINE", 5).size(), 38u);
  const DrawingState& d = CurrentDrawingState();
  EXPECT_NEAR(d.xmin, -0.01, kTol);
  EXPECT_NEAR(d.ymin, -0.05, kTol);
  EXPECT_NEAR(d.xmax, 0.15, kTol);
  EXPECT_NEAR(d.ymax, 0.15, kTol);
  EXPECT_NE(bytes.find("\r\nPP 3.00000000E-01,3.00000000E-01,3.00000000E-01,1.20000000,,2.35000000\r\n"),
            std::string::npos);
  EXPECT_TRUE(HasText("N: 1 sp = 200.00 kN;    M: 1 sp = 30.00 kN·m"));
  EXPECT_TRUE(HasText("+N"));
  EXPECT_TRUE(HasText("+Mx"));

  const std::vector<const VexEntity*> curves = Named("POLYLINE");
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_NE(bytes.find("\r\nPOLYLINE\r\nHM 1\r\nsr 1.50000000E-01,,,,,\r\n"), std::string::npos);
  // Four points and the first one again to close the curve; the point marks counted below do not
  // repeat it.
  ASSERT_EQ(curves[0]->points.size(), 5u);
  // 420 kN·m at 30 a cell is 14 cells, so 0.14.
  EXPECT_NEAR(curves[0]->points[1][1], 0.14, kTol);
  EXPECT_EQ(curves[0]->styles[vexfile::kColour], ColourStyle(3));
  EXPECT_EQ(OfColour("POINT", 3).size(), 4u);

  // The domain points at N = 0, moments on the side of the greater and the
  // smaller moment.
  for (const char* text : {"Nz  =         0.00 kN", "Mx+ =        70.00 kN·m", "Mx- =       -25.00 kN·m"}) {
    EXPECT_TRUE(HasText(text)) << text;
  }
  const VexEntity* mx = TextEntity(test::Ansi("Mx+ =        70.00 kN·m"));
  ASSERT_NE(mx, nullptr);
  EXPECT_NEAR(mx->sr[0], -0.01, kTol);
  EXPECT_NEAR(mx->sr[1], -0.082, kTol);
  EXPECT_EQ(mx->anchor, 1);

  // The action (-1000 kN, 100 kN·m), inside the domain, numbered.
  const std::vector<const VexEntity*> actions = OfColour("POINT", 4);
  ASSERT_EQ(actions.size(), 1u);
  // 1000 kN at 200 a cell gives 0.05, and 100 kN·m at 30 a cell gives 0.01 · 100/30 = 1/30. The
  // number stands 0.001 to the right of the point and 0.001 above it.
  EXPECT_NEAR(actions[0]->sr[0], 0.05, kTol);
  EXPECT_NEAR(actions[0]->sr[1], 1.0 / 30.0, kTol);
  EXPECT_EQ(actions[0]->styles[vexfile::kPoint], 106);
  const VexEntity* label = TextEntity("1");
  ASSERT_NE(label, nullptr);
  EXPECT_NEAR(label->sr[0], 0.051, kTol);
  EXPECT_NEAR(label->sr[1], 1.0 / 30.0 + 0.001, kTol);
  EXPECT_TRUE(HasText("Azione numero: 1"));
  test::KeepSvg(parsed, "domain-n-mx");

  // A reference force outside the domain: its box once, no legend.
  PutReference(-5000e3);
  // The answer is queued before drawing, because the box opens inside Draw.
  shell.AnswerBoxes({kIdOk});
  Draw(kViewDomain2D);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_NE(test::Utf8(shell.boxes[0].text).find("Azione assiale di riferimento oltre"), std::string::npos);
  EXPECT_FALSE(HasText("Mx+ =        70.00 kN·m"));
  EXPECT_EQ(Named("POLYLINE").size(), 1u);
}

// Points of a domain that are not finite numbers (a concrete far beyond
// the masks' ranges whose products overflow): the drawing is made of the
// finite ones, as though the others were not there, grid and steps
// included (an end of an axis not finite took the step to nothing), and
// the viewer reads it.
TEST_F(Domain2DTest, APointThatIsNotAFiniteNumberIsLeftOut) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<DomainPoint> finite = {{-3000e3, 0, 0, -1e-3, 0, 1e-2},
                                           {-1000e3, 420e3, 0, -2e-3, 0, 2e-2},
                                           {200e3, 0, 0, 1e-3, 0, 0},
                                           {-1000e3, -150e3, 0, -3e-3, 0, -3e-2}};
  DocSettings().analysisType = 4;
  PutCurve(kPkDomain2D, finite);
  const std::string expected = Draw(kViewDomain2D);
  // On the side of the curve away from the reference force (N = 0): its
  // legend, as an action's coefficient, gives the calculation's values.
  for (const DomainPoint& odd : {DomainPoint{-inf, 0, 0, 0, 0, 0}, DomainPoint{-2000e3, inf, 0, 0, 0, 0},
                                 DomainPoint{nan, 100e3, 0, 0, 0, 0}, DomainPoint{-2000e3, -inf, 0, 0, 0, 0}}) {
    std::vector<DomainPoint> rows = finite;
    // The odd point goes between two finite ones, so leaving it out must join its neighbours
    // again.
    rows.insert(rows.begin() + 1, odd);
    PutCurve(kPkDomain2D, rows);
    // Compared as a condition, so that a failure prints the odd point and not two whole drawings.
    EXPECT_TRUE(Draw(kViewDomain2D) == expected) << "the drawing of the finite points, with " << odd.n << ", " << odd.mx;
  }
  // The Mx-My curves likewise, level by level.
  DocSettings().analysisType = 6;
  PutLevels({-100e3, -200e3}, 8);
  const std::string levels = Draw(kViewDomain2D);
  int32_t size = 0, items = 0, state = 0;
  // The stored packet is altered in place, and the next Draw reads the changed point without the
  // packet being put again.
  auto* points = static_cast<DomainPoint*>(const_cast<void*>(BoxPacketGet(size, items, kPkDomainCurves, state)));
  ASSERT_NE(points, nullptr);
  points[8 + 5].mx = inf;  // level 2, point 6: past its marker (point 2)
  Draw(kViewDomain2D);
  const std::vector<const VexEntity*> curves = Named("POLYLINE");
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[0]->points.size(), 9u);
  EXPECT_EQ(curves[1]->points.size(), 8u) << "seven points and the closing one";
  EXPECT_EQ(Markers().size(), 2u);
  // The point taken out lies at 225°, so the rest still reach ±200 kN·m on both axes: 400 over 16
  // cells is 25.
  EXPECT_TRUE(HasText("M: 1 sp = 25.00 kN·m")) << "the grid of the finite points";
}

TEST_F(Domain2DTest, TheEccentricCurveGivesTheGridAndThePlainOneFollows) {
  DocSettings().analysisType = 5;
  PutCurve(kPkDomainEccentric, {{-3000e3, 0, 0, 0, 0, 0}, {-1000e3, 0, 420e3, 0, 0, 0}, {200e3, 0, 0, 0, 0, 0},
                                {-1000e3, 0, -150e3, 0, 0, 0}});
  // This curve spans less than the first, N from -2000 to 100 kN and My up to 300 kN·m. On the
  // first one's grid -2000 kN is 10 cells and 300 kN·m is 10 cells, hence the two values of 0.1
  // below.
  PutCurve(kPkDomain2D, {{-2000e3, 0, 0, 0, 0, 0}, {-1000e3, 0, 300e3, 0, 0, 0}, {100e3, 0, 0, 0, 0, 0}});
  Draw(kViewDomain2D);
  const std::vector<const VexEntity*> curves = Named("POLYLINE");
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[0]->points.size(), 5u);
  EXPECT_EQ(curves[1]->points.size(), 4u);
  // Both on the grid of the first: 200 kN and 30 kN·m a cell.
  EXPECT_NEAR(curves[1]->points[0][0], 0.1, kTol);
  EXPECT_NEAR(curves[1]->points[1][1], 0.1, kTol);
  EXPECT_TRUE(HasText("+My"));
}

TEST_F(Domain2DTest, LevelsAreMarkedInTurn) {
  DocSettings().analysisType = 6;
  std::vector<double> forces;
  for (int32_t k = 1; k <= 10; ++k) forces.push_back(-100e3 * k);
  PutLevels(forces, 100);
  Draw(kViewDomain2D);
  EXPECT_EQ(Named("POLYLINE").size(), 10u);
  const std::vector<const VexEntity*> markers = Markers();
  ASSERT_EQ(markers.size(), 10u);
  const double k = CurrentGridScale().kx;
  for (int32_t level = 1; level <= 10; ++level) {
    // Point 2·level of level `level` (0-based angle index 2·level − 1).
    const double angle = 2.0 * 3.141592653589793 * (2 * level - 1) / 100;
    // In kN·m, since PutLevels gives level k a radius of 100·k kN·m and the grid scale is per
    // kN·m.
    const double r = 100.0 * level * k;
    const VexEntity& m = *markers[static_cast<size_t>(level - 1)];
    EXPECT_NEAR(m.sr[0], r * std::cos(angle), 1e-8) << level;
    EXPECT_NEAR(m.sr[1], r * std::sin(angle), 1e-8) << level;
    EXPECT_EQ(m.styles[vexfile::kColour], ColourStyle(12));
    const VexEntity* number = TextEntity(std::to_string(level));
    ASSERT_NE(number, nullptr) << level;
    EXPECT_EQ(number->ms, 1.0);
    EXPECT_EQ(number->styles[vexfile::kColour], ColourStyle(9));
  }
  EXPECT_TRUE(HasText("Nz 1 =      -100.00 kN"));
  EXPECT_TRUE(HasText("Nz 10 =     -1000.00 kN"));
  EXPECT_TRUE(HasText("+Mx"));
  test::KeepSvg(parsed, "domain-mx-my");

  // Five points a level: the markers run 2, 4, 2, 4.
  PutLevels({-100e3, -200e3, -300e3, -400e3}, 5);
  Draw(kViewDomain2D);
  const std::vector<const VexEntity*> four = Markers();
  ASSERT_EQ(four.size(), 4u);
  // Read again after the new drawing, whose smaller circles have a grid of their own.
  const double k5 = CurrentGridScale().kx;
  for (int32_t level = 1; level <= 4; ++level) {
    // Level 3 would ask for point 6 of 5, so the count starts again at point 2.
    const int32_t index = level % 2 == 1 ? 2 : 4;
    const double angle = 2.0 * 3.141592653589793 * (index - 1) / 5;
    EXPECT_NEAR(four[static_cast<size_t>(level - 1)]->sr[0], 100.0 * level * k5 * std::cos(angle), 1e-8) << level;
  }

  // Levels of a single point have no second point to mark.
  PutLevels({-100e3, -200e3}, 1);
  Draw(kViewDomain2D);
  EXPECT_EQ(Named("POLYLINE").size(), 2u);
  EXPECT_TRUE(Markers().empty());

  // One level: no marker, no number.
  PutLevels({-100e3}, 5);
  Draw(kViewDomain2D);
  EXPECT_TRUE(Markers().empty());
  EXPECT_EQ(TextEntity("1"), nullptr);
}

TEST_F(Domain2DTest, TensionLevelsOfType7AndTheLeastCount) {
  DocSettings().analysisType = 7;
  PutLevels({-500e3, 100e3}, 8);
  Draw(kViewDomain2D);
  const std::vector<const VexEntity*> curves = Named("POLYLINE");
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[0]->styles[vexfile::kColour], 11);
  // The level in tension, +100 kN, has a colour other than that of the compressed one.
  EXPECT_EQ(curves[1]->styles[vexfile::kColour], 4);
  EXPECT_TRUE(HasText("Nz 1 =      -500.00 kN"));
  EXPECT_TRUE(HasText("Nz 2 =       100.00 kN"));
  EXPECT_TRUE(HasText("M: 1 sp = 25.00 kN·m")) << "±200 across in 16 cells, ±200 up in 20: 25 on both";

  // Packet 6004 counting three levels while 6005 holds two: two are drawn.
  std::vector<DomainPoint> rows(24);
  // 24 rows over 3 items make 8 points a level, so each of the two curves drawn has 9 with the
  // closing one. The forces still come from the PutLevels call above. The points are all zero,
  // which the grid takes with its least step.
  PutPacket(kPkDomainCurves, rows.data(), rows.size() * sizeof(DomainPoint), 3);
  Draw(kViewDomain2D);
  EXPECT_EQ(Named("POLYLINE").size(), 2u);
  EXPECT_EQ(Named("POLYLINE")[0]->points.size(), 9u);
  // No level count: nothing to divide by, no curve.
  PutPacket(kPkDomainCurves, rows.data(), rows.size() * sizeof(DomainPoint), 0);
  Draw(kViewDomain2D);
  EXPECT_TRUE(Named("POLYLINE").empty());
  // 17 + 21 grid lines and 2 axes.
  EXPECT_EQ(Named("LINE").size(), 40u) << "the grid and the axes";
}

TEST_F(Domain2DTest, EccentricityMarksOfCompressedActions) {
  DocSettings().analysisType = 4;
  DocSettings().words[kWordAddEccentricity] = 1;
  DocSettings().actionEccentricity[0] = 0.02;
  PutCurve(kPkDomain2D, {{-3000e3, 0, 0, 0, 0, 0}, {-1000e3, 420e3, 0, 0, 0, 0}, {200e3, 0, 0, 0, 0, 0},
                         {-1000e3, -150e3, 0, 0, 0, 0}});
  // The first action is compressed: N·ex = -1000 · 0.02 = -20 kN·m, so its mark runs from 100 + 20
  // = 120 down to 100 - 20 = 80 kN·m. The second is in tension and gets none.
  PutActions({{-1000e3, 100e3, 0, {}}, {100e3, 50e3, 0, {}}});
  Draw(kViewDomain2D);
  // Only the compressed action: from Mx − N·ex to Mx + N·ex.
  std::vector<const VexEntity*> marks;
  for (const VexEntity* e : Named("LINE")) {
    const int32_t colour = e->styles[vexfile::kColour];
    if (colour == ColourStyle(1) || colour == ColourStyle(4)) {
      // A mark is upright and right of the origin, on the compression side. Both colours are let
      // through here; the check further down asks for colour 4.
      if (e->points[0][0] == e->points[1][0] && e->points[0][0] > 0.0) marks.push_back(e);
    }
  }
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_NEAR(marks[0]->points[0][0], 0.05, kTol);
  EXPECT_NEAR(marks[0]->points[0][1], 120.0 / 3000.0, kTol);
  EXPECT_NEAR(marks[0]->points[1][1], 80.0 / 3000.0, kTol);
  EXPECT_EQ(marks[0]->styles[vexfile::kColour], ColourStyle(4));

  // Under the allowable stresses no mark.
  DocSettings().calcMethod = kMethodMta;
  const DomainActionRow action{-1000e3, 100e3, 0, {}};
  // This method reads its actions from another packet, which PutActions does not fill.
  PutPacket(kPkDomainActionsMta, &action, sizeof action, 1);
  // Counted before the next Draw, which replaces the entities. The mark is the one line that must
  // go.
  const size_t lines = Named("LINE").size();
  Draw(kViewDomain2D);
  EXPECT_EQ(Named("LINE").size(), lines - 1);

  // Mx-My: a closed rectangle about the action, one factor for both axes.
  DocSettings().calcMethod = kMethodSlu;
  DocSettings().analysisType = 6;
  // The second eccentricity acts on My: 1000 kN · 0.01 m = 10 kN·m, beside the 20 kN·m on Mx.
  DocSettings().actionEccentricity[1] = 0.01;
  PutLevels({-1000e3}, 8);
  PutActions({{-1000e3, 100e3, 50e3, {}}});
  Draw(kViewDomain2D);
  const std::vector<const VexEntity*> boxes = OfColour("POLYLINE", 2);
  ASSERT_EQ(boxes.size(), 1u);
  ASSERT_EQ(boxes[0]->points.size(), 5u);
  // The moments below are written in N·m, so the scale per kN·m is divided by 1000. Corner 0 has
  // both moments at their least and corner 2, opposite, both at their greatest.
  const double a = CurrentGridScale().kx / kKilo;
  EXPECT_NEAR(boxes[0]->points[0][0], a * (100e3 - 20e3), kTol);
  EXPECT_NEAR(boxes[0]->points[0][1], a * (50e3 - 10e3), kTol);
  EXPECT_NEAR(boxes[0]->points[2][0], a * (100e3 + 20e3), kTol);
  EXPECT_NEAR(boxes[0]->points[2][1], a * (50e3 + 10e3), kTol);
}

TEST_F(Domain2DTest, PointLabelsHaveNoBlanks) {
  DocSettings().analysisType = 4;
  SetCadDrawingForTests([](int32_t) {
    WriteVexPointLabel(0.1, 0.2, 0.0, 7);
    WriteVexPointLabel(0.1, 0.2, 0.5, 123);
    WriteVexPointLabel(0.1, 0.2, 0.0, -40);
  });
  Draw(kViewEmpty);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"7", "123", "-40"}));
  EXPECT_EQ(Named("RTEXT")[1]->sr[5], 0.5);
  SetCadDrawingForTests(nullptr);
  DocSettings().analysisType = 3;
  // With a type outside 4 to 7 a direct call for the axes is a fatal error, while the view as a
  // whole ends with no entities.
  EXPECT_EQ(test::FatalIdentifier([] { Dominio2D_CAD_Assi(1.0, 1.0); }), "Dominio2D_CAD_Assi");
  Draw(kViewDomain2D);
  EXPECT_TRUE(parsed.entities.empty()) << "types other than 4-7 draw nothing";
}

}  // namespace
}  // namespace ek
