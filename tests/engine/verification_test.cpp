#include "engine/verification.h"
#include "resources/string_ids.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "run/run_driver.h"
#include "engine/surface.h"
#include "store/messages.h"
#include "tests/engine/cube_surface.h"
#include "tests/engine/domain_fixture.h"

namespace ek {
namespace {

using test::kBarArea;

constexpr double kMyAtZero = 106.56e3;  // the rectangle's My at N = 0 by hand
constexpr char kReferenceOutside[] = "Azione assiale di riferimento oltre i limiti di resistenza";

class VerificationTest : public test::DomainTest {
 protected:
  void Run(int32_t type) {
    DocSettings().analysisType = type;
    Rebuild();
    int32_t error = 9;
    RunAnalysis(*model, error);
    ASSERT_EQ(error, 0);
  }
  // The section of PutSection moved by (dx, dy).
  void MoveSection(double dx, double dy) {
    PutRectangle(kGroupConcrete, 0.3, 0.5, dx, dy);
    PutBars(kGroupBars, {{0.11 + dx, 0.21 + dy, kBarArea}, {-0.11 + dx, 0.21 + dy, kBarArea},
                         {-0.11 + dx, -0.21 + dy, kBarArea}, {0.11 + dx, -0.21 + dy, kBarArea}});
  }
  static void PutActions(int32_t code, const std::vector<DomainPoint>& actions, int32_t items = -1) {
    std::vector<DomainActionRow> rows(actions.size());
    for (size_t i = 0; i < actions.size(); ++i) rows[i] = {actions[i].n, actions[i].mx, actions[i].my, {}};
    BoxPacketPut(rows.data(), static_cast<int32_t>(rows.size() * sizeof(DomainActionRow)),
                 items < 0 ? static_cast<int32_t>(rows.size()) : items, code, 0);
  }
  static std::vector<double> Coefficients() {
    std::vector<double> c(kMaxDomainActions, -1.0);
    int32_t count = -1;
    ComputeVectorCoefficients(c.data(), count);
    c.resize(static_cast<size_t>(count < 0 ? 0 : count));
    return c;
  }
  static void PutReference(double n) { BoxPacketPut(&n, sizeof n, 1, kPkReferenceAxialForce, 0); }
};

// The two points at the reference N: at N = 0 (no packet 4010, or one of
// another size) the rectangle's My = ∓106.56 kNm (0.3%), least first; a
// force beyond the greatest N shows box 14280 and gives no point, its
// moments still reduced by N times the transport point (0.1, 0.2).
TEST_F(VerificationTest, PointsAtTheReferenceAxialForce) {
  PutSection(kMethodSlu, 5);
  Run(5);
  DomainPoint p1, p2;
  int32_t flag = 9, box = 9;
  for (const bool odd : {false, true}) {
    if (odd) {
      const double two[2] = {600e3, 0.0};
      BoxPacketPut(two, sizeof two, 1, kPkReferenceAxialForce, 0);
    }
    ValoriNRif(p1, p2, flag, box);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(p1.n, 0.0);
    EXPECT_EQ(p2.n, 0.0);
    EXPECT_NEAR(p1.my / -kMyAtZero, 1.0, 3e-3);
    EXPECT_NEAR(p2.my / kMyAtZero, 1.0, 3e-3);
  }

  // Type 4 takes the moment Mx; the rectangle is 300 wide, so less moment.
  Run(4);
  ValoriNRif(p1, p2, flag, box);
  EXPECT_EQ(flag, 0);
  EXPECT_LT(p1.mx, 0.0);
  EXPECT_NEAR(p2.mx, -p1.mx, 1e-3 * p2.mx);
  EXPECT_LT(p2.mx, 0.8 * kMyAtZero);

  // The section moved by (0.1, 0.2): moments about the barycentre again.
  Run(5);
  PutReference(-500e3);
  ValoriNRif(p1, p2, flag, box);
  const DomainPoint centred = p2;
  MoveSection(0.1, 0.2);
  Run(5);
  ValoriNRif(p1, p2, flag, box);
  EXPECT_EQ(flag, 0);
  EXPECT_NEAR(p2.my, centred.my, 1e-3 * centred.my);

  PutReference(600e3);  // beyond Nmax = 491.7 kN
  ValoriNRif(p1, p2, flag, box);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(box, kMsgReferenceOutside);  // for the caller to show
  EXPECT_TRUE(shell.boxes.empty());
  shell.AnswerBoxes({kIdOk});
  MsgBox(box, kBoxError);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(test::Utf8(shell.boxes[0].text), kReferenceOutside);
  EXPECT_EQ(shell.boxes[0].type, kMbIconError);
  EXPECT_EQ(p1.n, 1e100);
  EXPECT_EQ(p2.n, 1e100);
  EXPECT_NEAR(p1.mx, -600e3 * 0.1, 1e-6);
  EXPECT_NEAR(p2.my, -600e3 * 0.2, 1e-6);

  DocSettings().analysisType = 6;
  EXPECT_EQ(test::FatalIdentifier([&] { ValoriNRif(p1, p2, flag, box); }), "ValoriNRif");
}

// The same actions against the N-My curve (type 5) and the surface (type 7):
// on the boundary 1, inside above 1, outside below 1, at the origin 99.99.
// The boundary action of each domain is one of its points (1 to 1e-9); the
// hand-worked edge point N = 0, My = 106.56 kNm gives 1 within 0.3% on both
// (the curve's points lie 31 kN apart, the surface's rings 134.8 kN).
TEST_F(VerificationTest, CoefficientsInsideOnAndOutsideInPlaneAndSpace) {
  PutSection(kMethodSlu, 5);
  const std::vector<DomainPoint> common = {
      {-1000e3, 0.0, 50e3}, {-1000e3, 0.0, 400e3}, {0.0, 0.0, 0.0}, {0.0, 0.0, kMyAtZero}, {200e3, 0.0, -20e3}};
  for (const int32_t type : {5, 7}) {
    SCOPED_TRACE(type);
    Run(type);
    DomainPoint edge;
    if (type == 5) {
      edge = Rows(kPkDomain2D)[20];
    } else {
      int32_t size = 0, items = 0, state = 0;
      const void* block = BoxPacketGet(size, items, kPkSurface, state);
      const DomainSurfaceView view = DomainSurfaceView::Of(block, size);
      double v[3];
      view.Vertex(733, v);
      const auto* extent = static_cast<const double*>(BoxPacketGet(size, items, kPkSurfaceExtent, state));
      edge = {v[2] / extent[0], v[0], v[1]};
    }
    std::vector<DomainPoint> actions = common;
    actions.push_back(edge);
    PutActions(kPkDomainActionsSlu, actions);
    PutActions(kPkDomainActionsMta, {{0.0, 0.0, 1e9}});  // the other method's: not read
    const std::vector<double> c = Coefficients();
    ASSERT_EQ(c.size(), 6u);
    EXPECT_GT(c[0], 1.05);
    EXPECT_LT(c[1], 0.95);
    EXPECT_GT(c[1], 0.0);
    EXPECT_EQ(c[2], kVectorCoefficientCap);
    EXPECT_NEAR(c[3], 1.0, 3e-3);
    EXPECT_GT(c[4], 1.0);
    EXPECT_NEAR(c[5], 1.0, 1e-9);
  }
  // Without the surface packets every action of type 7 gets 0.
  BoxPacketDelete(kPkSurfaceExtent);
  EXPECT_EQ(Coefficients(), std::vector<double>(6, 0.0));
}

// With the additional eccentricity at the ultimate limit state a compressed
// action takes the least coefficient of its moments moved by ±N·e (plane:
// the axis of the type; space: the eight combinations of ex and ey); a
// tensile action only its own. Compared with the same moved actions without
// the eccentricity, exactly.
TEST_F(VerificationTest, AdditionalEccentricityTakesTheLeastVariant) {
  const double ex = 0.03, ey = 0.05;
  const DomainPoint compressed{-800e3, 20e3, 30e3}, tensile{200e3, 5e3, -10e3};
  for (const int32_t type : {4, 5, 7}) {
    SCOPED_TRACE(type);
    PutSection(kMethodSlu, type);
    Run(type);
    std::vector<DomainPoint> moved;
    if (type == 7) {
      const double shifts[9][2] = {{0, 0},   {ex, 0},  {0, ey},   {-ex, 0}, {0, -ey},
                                   {ex, ey}, {-ex, ey}, {-ex, -ey}, {ex, -ey}};
      for (const auto& s : shifts) {
        moved.push_back({compressed.n, compressed.mx + compressed.n * s[0], compressed.my + compressed.n * s[1]});
      }
    } else {
      const double e = type == 4 ? ex : ey;
      for (const double sign : {0.0, 1.0, -1.0}) {
        DomainPoint p = compressed;
        (type == 4 ? p.mx : p.my) += sign * compressed.n * e;
        moved.push_back(p);
      }
    }
    moved.push_back(tensile);
    PutActions(kPkDomainActionsSlu, moved);
    const std::vector<double> each = Coefficients();
    double least = kVectorCoefficientCap;
    for (size_t i = 0; i + 1 < each.size(); ++i) least = std::fmin(least, each[i]);
    EXPECT_LT(least, each[0]);

    DocumentSettings& s = DocSettings();
    s.words[kWordAddEccentricity] = 1;
    s.actionEccentricity[0] = ex;
    s.actionEccentricity[1] = ey;
    PutActions(kPkDomainActionsSlu, {compressed, tensile});
    const std::vector<double> c = Coefficients();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0], least);
    EXPECT_EQ(c[1], each.back());
    // Under the allowable stresses the eccentricity is not applied.
    s.calcMethod = kMethodMta;
    PutActions(kPkDomainActionsMta, {compressed});
    EXPECT_EQ(Coefficients(), std::vector<double>{each[0]});
    s.calcMethod = kMethodSlu;
    s.words[kWordAddEccentricity] = 0;
  }
}

// A box of the domain's space by hand: |Mx| and |My| up to 100 kNm, |N·f| up
// to 100 kN with f = 0.01. The distance of a point inside it is its
// distance from the nearest face.
void PutBoxSurface() {
  const std::vector<std::byte> block = test::CubeSurfaceBlock(-100e3, 100e3);
  BoxPacketPut(block.data(), static_cast<int32_t>(block.size()), 1, kPkSurface, 0);
  const double factor = 0.01;
  BoxPacketPut(&factor, sizeof factor, 1, kPkSurfaceExtent, 0);
}

// The additional eccentricity in the four quadrants of (Mx, My) against the
// box of PutBoxSurface, N = −1000 kN (N·f = −10 kN), ex = ey = 0.01 m
// (N·e = −10 kNm); in thousands below. Without it each action, |Mx| 40 and
// |My| 20 or the other way round, lies 60 from the nearest face and
// √(40² + 20² + 10²) = √2100 from the origin: 1 + 60/√2100 = 2.3093. With it
// the worst corner of the eccentricity box, a different one in each
// quadrant, moves both moments 10 outwards: 50 from the face, √(50² + 30² +
// 10²) = √3500 from the origin, so 1 + 50/√3500 = 1.8452, below every other
// corner (the next, one moment moved, 1 + 50/√3000 = 1.9129).
TEST_F(VerificationTest, AdditionalEccentricityInEveryQuadrantTakesItsWorstCorner) {
  DocumentSettings& s = DocSettings();
  s.calcMethod = kMethodSlu;
  s.analysisType = 7;
  PutBoxSurface();
  // Mx, My in kNm and the corner (ex, ey signs) that moves them outwards.
  const struct {
    double mx, my;
    const char* corner;
  } quadrants[] = {{40, 20, "(-ex, -ey)"}, {-40, 20, "(ex, -ey)"}, {-20, -40, "(ex, ey)"}, {20, -40, "(-ex, ey)"}};
  std::vector<DomainPoint> actions;
  for (const auto& q : quadrants) actions.push_back({-1000e3, q.mx * 1e3, q.my * 1e3});
  PutActions(kPkDomainActionsSlu, actions);

  const std::vector<double> plain = Coefficients();
  s.words[kWordAddEccentricity] = 1;
  s.actionEccentricity[0] = 0.01;
  s.actionEccentricity[1] = 0.01;
  const std::vector<double> eccentric = Coefficients();
  ASSERT_EQ(plain.size(), 4u);
  ASSERT_EQ(eccentric.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(quadrants[k].corner);
    EXPECT_NEAR(plain[k], 1 + 60 / std::sqrt(2100.0), 1e-12);
    EXPECT_NEAR(eccentric[k], 1 + 50 / std::sqrt(3500.0), 1e-12);
  }
}

// Type 6 computes no coefficient: 99.99 for each of four actions. No action
// rows: count 0 and nothing written; a packet holding fewer rows than its
// item count says gives the rows it holds; types 1-3 give the count only.
TEST_F(VerificationTest, SpecialValuesAndCounts) {
  PutSection(kMethodSlu, 6);
  std::vector<double> c(4, -1.0);
  int32_t count = -1;
  ComputeVectorCoefficients(c.data(), count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(c, std::vector<double>(4, -1.0));

  PutActions(kPkDomainActionsSlu, {{-1e5, 0, 0}, {0, 1e4, 0}, {1e5, 0, 0}, {-2e6, 5e4, 5e4}});
  EXPECT_EQ(Coefficients(), std::vector<double>(4, kVectorCoefficientCap));
  PutActions(kPkDomainActionsSlu, {{-1e5, 0, 0}, {0, 1e4, 0}}, 7);
  EXPECT_EQ(Coefficients(), std::vector<double>(2, kVectorCoefficientCap));

  DocSettings().analysisType = 2;
  c.assign(4, -1.0);
  ComputeVectorCoefficients(c.data(), count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(c, std::vector<double>(4, -1.0));
}

}  // namespace
}  // namespace ek
