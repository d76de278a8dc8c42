// Drawing rules whose loss would draw a plausible but wrong picture: the
// N-Mx curve of an off-centre section, the places of the legend, the level
// markers, the eccentricity mark of the N-My domain, the size of the texts
// and points of the 3D domain, and which surface edges are level lines.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/domain3d.h"
#include "engine/geometry.h"
#include "output/domain2d_drawing.h"
#include "output/drawing_text.h"
#include "output/vex_entities.h"
#include "run/section_reader.h"
#include "tests/output/drawing_fixture.h"
#include "tests/support/seams/drawing_seams.h"

namespace ek {
namespace {

using vexfile::VexEntity;

constexpr double kTol = 1e-9;

// A surface block of triangles: counts, vertices, face sizes, vertex numbers.
std::vector<std::byte> Triangles(const std::vector<std::array<double, 3>>& vertices,
                                 const std::vector<std::array<int32_t, 3>>& faces) {
  const auto nv = static_cast<int32_t>(vertices.size());
  const auto nf = static_cast<int32_t>(faces.size());
  std::vector<std::byte> block(8 + 24 * vertices.size() + 16 * faces.size());
  std::byte* at = block.data();
  const auto put = [&at](const void* p, size_t n) {
    std::memcpy(at, p, n);
    at += n;
  };
  put(&nv, 4);
  put(&nf, 4);
  for (const auto& v : vertices) put(v.data(), 24);
  const int32_t three = 3;
  for (size_t f = 0; f < faces.size(); ++f) put(&three, 4);
  for (const auto& f : faces) put(f.data(), 12);
  return block;
}

class DrawingRulesTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    DocSettings().calcMethod = kMethodSlu;
    DocSettings().referenceSystem = 1;
  }
  static void PutActions(const std::vector<DomainActionRow>& rows) {
    PutPacket(kPkDomainActionsSlu, rows.data(), rows.size() * sizeof(DomainActionRow),
              static_cast<int32_t>(rows.size()));
  }
  // The first text entity that begins with the text.
  const VexEntity* TextStarting(const std::string& start) const {
    for (const VexEntity* e : Named("RTEXT")) {
      if (e->text.rfind(start, 0) == 0) return e;
    }
    return nullptr;
  }
};

// Reference system 2, barycentre (0.05, 0.08): the N-Mx curve stands at
// x = N/(−fN), y = (Mx − xT·N)/fM (kN and kN·m), times the grid's scales;
// the coefficient line of the legend at (xmin, ymin − 0.048) and the action
// number at (xmin, ymin − 0.056).
// The labels of the drawings (the stresses of the section, N and the
// strains of the domains) show a value that is zero at the digits shown as
// zero is shown: no sign. In exponent notation only a zero is one.
TEST_F(DrawingRulesTest, ALabelOfAZeroHasNoSign) {
  struct Label {
    int32_t id;
    int32_t unit;
    int32_t width;
    std::vector<double> zeros;  // negative values that show as zero
  };
  const Label labels[] = {{11081, 1410, 10, {-0.0, -1e-12, -1e-300}},
                          {11203, 1401, 12, {-0.0, -1e-12, -1e-300}},
                          {11231, -2300, 11, {-0.0}}};
  const auto shown = [](const Label& l, double value) {
    char16_t text[kDrawingTextUnits];
    const int32_t n = DrawingValueText(text, l.id, value, l.unit, l.width, false);
    return std::u16string(text, static_cast<size_t>(n));
  };
  for (const Label& l : labels) {
    SCOPED_TRACE(l.id);
    const std::u16string zero = shown(l, 0.0);
    EXPECT_EQ(zero.find(u"-0"), std::u16string::npos);
    for (double v : l.zeros) EXPECT_EQ(shown(l, v), zero) << v;
  }
}

TEST_F(DrawingRulesTest, TheNMxCurveOfAnOffCentreSectionAndTheLegend) {
  DocSettings().analysisType = 4;
  DocSettings().referenceSystem = 2;
  CurrentTransportPoint() = TransportPoint{0.05, 0.08};
  const std::vector<DomainPoint> curve = {
      {-3000e3, 0, 0, 0, 0, 0}, {-1000e3, 420e3, 0, 0, 0, 0}, {200e3, 0, 0, 0, 0, 0}, {-1000e3, -150e3, 0, 0, 0, 0}};
  PutPacket(kPkDomain2D, curve.data(), curve.size() * sizeof(DomainPoint), static_cast<int32_t>(curve.size()));
  PutActions({{-1000e3, 100e3, 0, {}}});
  Draw(kViewDomain2D);
  const std::vector<const VexEntity*> polylines = Named("POLYLINE");
  ASSERT_EQ(polylines.size(), 1u);
  ASSERT_EQ(polylines[0]->points.size(), 5u);
  const GridScale k = CurrentGridScale();
  for (size_t i = 0; i < curve.size(); ++i) {
    const DomainPoint& p = curve[i];
    EXPECT_NEAR(polylines[0]->points[i][0], p.n / -1e3 * k.kx, kTol) << i;
    EXPECT_NEAR(polylines[0]->points[i][1], (p.mx - 0.05 * p.n) / 1e3 * k.ky, kTol) << i;
  }

  const DrawingState& d = CurrentDrawingState();
  const VexEntity* coefficient = TextStarting("Coefficiente vettoriale minimo: ");
  const VexEntity* number = TextEntity("Azione numero: 1");
  ASSERT_NE(coefficient, nullptr);
  ASSERT_NE(number, nullptr);
  EXPECT_NEAR(coefficient->sr[0], d.xmin, kTol);
  EXPECT_NEAR(coefficient->sr[1], d.ymin - 0.048, kTol);
  EXPECT_NEAR(number->sr[0], d.xmin, kTol);
  EXPECT_NEAR(number->sr[1], d.ymin - 0.056, kTol);
}

// An L of concrete with bars off its axes, run as the N-Mx-My domain of two
// levels about its geometric barycentre: the run stores the curves about the
// input axes, the drawing shows them about the barycentre, every point of
// level k at (Mx − xG·Nk, My − yG·Nk) in kN·m times the grid's scale (one
// for both axes). The L is a flange 0.40 × 0.10 m (0.04 m², centre (0.20,
// 0.05)) under a web 0.10 × 0.50 m (0.05 m², centre (0.05, 0.35)):
// xG = (0.04·0.20 + 0.05·0.05)/0.09 = 0.0105/0.09 = 0.11667 m and
// yG = (0.04·0.05 + 0.05·0.35)/0.09 = 0.0195/0.09 = 0.21667 m, so that the
// two coordinates differ by 0.1 m: 30 and 80 kN·m at the two levels.
TEST_F(DrawingRulesTest, TheMxMyCurvesOfAnLSectionStandAboutItsBarycentre) {
  DocSettings().analysisType = 6;
  DocSettings().referenceSystem = 2;
  PutPolygon(kGroupConcrete, {{0.0, 0.0}, {0.4, 0.0}, {0.4, 0.1}, {0.1, 0.1}, {0.1, 0.6}, {0.0, 0.6}});
  const double bar = test::kBarArea;
  PutBars(kGroupBars, {{0.04, 0.04, bar}, {0.36, 0.04, bar}, {0.04, 0.56, bar}, {0.07, 0.56, bar}});
  PutMaterial(5202, {}, {30e6, 25e6, 31e9, 1.5, 0, 0, -0.002, -0.0035, -0.00175, -0.0035});
  PutMaterial(5204, {}, {450e6, 540e6, 200e9, 1.15, 0.0675, 0.075});
  const std::vector<AxialForceRow> levels = {{-300e3, {}}, {-800e3, {}}};
  PutPacket(kPkAxialLevelsSlu, levels.data(), levels.size() * sizeof(AxialForceRow),
            static_cast<int32_t>(levels.size()));
  ASSERT_EQ(BuildSectionModel(*model, 0), 0);
  int32_t error = 9;
  RunAnalysis(*model, error);
  ASSERT_EQ(error, 0);
  const double xG = 0.0105 / 0.09, yG = 0.0195 / 0.09;
  EXPECT_NEAR(CurrentTransportPoint().xb, xG, 1e-12);
  EXPECT_NEAR(CurrentTransportPoint().yb, yG, 1e-12);

  int32_t size = 0, count = 0, state = 0;
  const auto* rows = static_cast<const DomainPoint*>(BoxPacketGet(size, count, kPkDomainCurves, state));
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(count, 2);
  const size_t p = static_cast<size_t>(size) / sizeof(DomainPoint) / 2;
  ASSERT_GT(p, 2u);
  Draw(kViewDomain2D);
  const std::vector<const VexEntity*> curves = Named("POLYLINE");
  ASSERT_EQ(curves.size(), 2u);
  const GridScale k = CurrentGridScale();
  ASSERT_EQ(k.kx, k.ky);
  for (size_t level = 0; level < 2; ++level) {
    SCOPED_TRACE(level + 1);
    const double n = levels[level].nz;
    ASSERT_EQ(curves[level]->points.size(), p + 1) << "closed";
    for (size_t i = 0; i < p; ++i) {
      const DomainPoint& stored = rows[level * p + i];
      EXPECT_EQ(stored.n, n);
      EXPECT_NEAR(curves[level]->points[i][0], (stored.mx - xG * n) / 1e3 * k.kx, kTol) << i;
      EXPECT_NEAR(curves[level]->points[i][1], (stored.my - yG * n) / 1e3 * k.ky, kTol) << i;
    }
  }
}

// Six points a level and four levels: the markers run 2, 4 and back to 2,
// since 6 would reach p.
TEST_F(DrawingRulesTest, LevelMarkersTurnBackBeforeTheLastPoint) {
  DocSettings().analysisType = 6;
  const int32_t p = 6;
  std::vector<double> forces;
  std::vector<DomainPoint> rows;
  for (int32_t level = 1; level <= 4; ++level) {
    forces.push_back(-100e3 * level);
    for (int32_t i = 0; i < p; ++i) {
      const double angle = 2.0 * kPi * i / p;
      rows.push_back(DomainPoint{forces.back(), 100e3 * level * std::cos(angle), 100e3 * level * std::sin(angle), 0, 0, 0});
    }
  }
  PutPacket(kPkDomainCurves, rows.data(), rows.size() * sizeof(DomainPoint), 4);
  PutPacket(kPkDomainLevels, forces.data(), forces.size() * sizeof(double), 4);
  Draw(kViewDomain2D);
  std::vector<const VexEntity*> markers;
  for (const VexEntity* e : Named("POINT")) {
    if (e->ms == 0.3) markers.push_back(e);
  }
  ASSERT_EQ(markers.size(), 4u);
  const double k = CurrentGridScale().kx;
  const int32_t expected[4] = {2, 4, 2, 4};
  for (int32_t level = 1; level <= 4; ++level) {
    const double angle = 2.0 * kPi * (expected[level - 1] - 1) / p;
    const VexEntity& m = *markers[static_cast<size_t>(level - 1)];
    EXPECT_NEAR(m.sr[0], 100.0 * level * k * std::cos(angle), 1e-8) << level;
    EXPECT_NEAR(m.sr[1], 100.0 * level * k * std::sin(angle), 1e-8) << level;
  }
}

// N-My with ex 0.02 and ey 0.01: the mark of the compressed action spans
// b·(My ± N·ey), from 110 to 90 kN·m, ex plays no part.
TEST_F(DrawingRulesTest, TheNMyEccentricityMarkUsesEy) {
  DocSettings().analysisType = 5;
  DocSettings().words[kWordAddEccentricity] = 1;
  DocSettings().actionEccentricity[0] = 0.02;
  DocSettings().actionEccentricity[1] = 0.01;
  const std::vector<DomainPoint> curve = {
      {-3000e3, 0, 0, 0, 0, 0}, {-1000e3, 0, 420e3, 0, 0, 0}, {200e3, 0, 0, 0, 0, 0}, {-1000e3, 0, -150e3, 0, 0, 0}};
  PutPacket(kPkDomain2D, curve.data(), curve.size() * sizeof(DomainPoint), static_cast<int32_t>(curve.size()));
  PutActions({{-1000e3, 0, 100e3, {}}});
  Draw(kViewDomain2D);
  const GridScale k = CurrentGridScale();
  std::vector<const VexEntity*> marks;
  for (const VexEntity* e : Named("LINE")) {
    const int32_t colour = e->styles[vexfile::kColour];
    const bool actionColour = colour == test::ColourStyle(1) || colour == test::ColourStyle(4);
    if (actionColour && std::fabs(e->points[0][0] - 1000.0 * k.kx) < kTol) marks.push_back(e);
  }
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_NEAR(marks[0]->points[0][1], 110.0 * k.ky, kTol);
  EXPECT_NEAR(marks[0]->points[1][1], 90.0 * k.ky, kTol);
}

// The texts and points of the 3D domain take the size 0.001·(zmax − zmin):
// N·k from −200 to 100 kN (internal −2e5 to 1e5) gives 300, not the 200 of
// the moments' ranges.
TEST_F(DrawingRulesTest, TheSizeOfThe3DTextsAndPointsFollowsTheNRange) {
  DocSettings().analysisType = 7;
  const DomainSurfaceExtent extent{1.0, -1e5, 1e5, -1e5, 1e5, -2e5, 1e5};
  PutPacket(kPkSurfaceExtent, &extent, sizeof extent, 1);
  const std::vector<std::byte> surface =
      Triangles({{0, 0, -2e5}, {1e5, 0, 1e5}, {-1e5, 1e5, 1e5}, {-1e5, -1e5, 1e5}}, {{1, 3, 2}, {1, 4, 3}, {1, 2, 4}, {2, 3, 4}});
  PutPacket(kPkSurface, surface.data(), surface.size(), 4);
  PutActions({{-50e3, 10e3, 10e3, {}}});
  CurrentDrawingState().sizeFactor = 1.0;
  Draw(kViewDomain3D);
  const std::vector<const VexEntity*> texts = Named("RTEXT");
  const std::vector<const VexEntity*> points = Named("POINT");
  ASSERT_GE(texts.size(), 3u) << "the legend and the action's number";
  ASSERT_EQ(points.size(), 1u);
  for (const VexEntity* e : texts) EXPECT_NEAR(e->ms, 300.0, kTol) << e->text;
  EXPECT_NEAR(points[0]->ms, 300.0, kTol);
}

// A visible face's edge is drawn as a level line when its unit vector has
// |e_z| ≤ 0.01: at 0.01 it is, at 0.05 it is not. Each face (0, P3, P2)
// faces (1, 1, 1); its edges to and from (0, 0, 1) are steep.
TEST_F(DrawingRulesTest, OnlyTheNearlyLevelEdgesAreDrawn) {
  for (const double ez : {0.01, 0.05}) {
    SCOPED_TRACE(ez);
    const double ex = std::sqrt(1.0 - ez * ez);  // |(ex, 0, ez)| = 1
    const std::vector<std::byte> block = Triangles({{0, 0, 0}, {0, 0, 1}, {ex, 0, ez}}, {{1, 2, 3}});
    SetCadDrawingForTests([&block](int32_t) { DrawSurfaceEdges(block.data(), static_cast<int64_t>(block.size())); });
    Draw(kViewEmpty);
    const std::vector<const VexEntity*> lines = Named("LINE");
    if (ez <= 0.01) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NEAR(lines[0]->points[0][0], ex, kTol) << "from P3 back to the origin";
      EXPECT_NEAR(lines[0]->points[1][0], 0.0, kTol);
    } else {
      EXPECT_TRUE(lines.empty());
    }
  }
  SetCadDrawingForTests(nullptr);
}

}  // namespace
}  // namespace ek
