#include "engine/ductility.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "run/run_driver.h"
#include "engine/section_props.h"
#include "tests/engine/domain_fixture.h"
#include "tests/engine/strip_integration.h"

namespace ek {
namespace {

using test::kBarArea;
using test::kMPa;

constexpr char kActionThreeOutside[] = "Azione assiale di verifica n. 3 oltre i limiti di resistenza";

class DuctilityTest : public test::DomainTest {
 protected:
  // The rectangle as a plane ez + k·t bends it across one of its sides: the
  // depth along t, the width across, the bars' two rows at ±bar. About y
  // (the N-My states, t = y) the depth is the 500 mm side; about x (the N-Mx
  // states, worked on the section turned a quarter turn, t = ±x) the 300 mm
  // side, the bars' rows at ±110 mm.
  struct Side {
    double depth, width, bar;
  };
  static constexpr Side kAboutY{0.5, 0.3, 0.21};
  static constexpr Side kAboutX{0.3, 0.5, 0.11};

  // N and M of the plane ez + k·t on the rectangle by 100000 strips of
  // concrete (parabola-rectangle, no tension) and the four bars (elastic,
  // then flat at fyd).
  static void Resultant(const Side& side, double ez, double k, double& n, double& m) {
    const double fcd = -0.85 * 24.9 * kMPa / 1.5, ec2 = -0.002, es = 200000 * kMPa, fyd = 450 * kMPa / 1.15;
    n = m = 0.0;
    const int32_t strips = 100000;
    const double strip = side.depth / strips;
    for (int32_t j = 0; j < strips; ++j) {
      const double t = -side.depth / 2 + (j + 0.5) * strip;
      const double e = ez + k * t;
      const double eta = e / ec2;
      const double sigma = e >= 0.0 ? 0.0 : (e <= ec2 ? fcd : fcd * (2 * eta - eta * eta));
      n += sigma * side.width * strip;
      m += sigma * side.width * strip * t;
    }
    for (const double t : {side.bar, side.bar, -side.bar, -side.bar}) {
      const double sigma = std::clamp(es * (ez + k * t), -fyd, fyd);
      n += sigma * kBarArea;
      m += sigma * kBarArea * t;
    }
  }

  // The least margin of the plane to the strain limits of the region: the
  // concrete's edges against εcu (and 0.15 in tension), the pivot fibres at
  // r·H from either edge against εc2, the bars against their limit.
  static double LeastMargin(const Side& side, double ez, double k, double ecu, double barLimit) {
    const double ec2 = -0.002, r = (ecu - ec2) / ecu, h = side.depth;
    double margin = 1e100;
    for (const double t : {-h / 2, h / 2}) {
      margin = std::min({margin, (ez + k * t - ecu) / -ecu, (0.15 - ez - k * t) / 0.15});
    }
    for (const double t : {-h / 2 + r * h, h / 2 - r * h}) margin = std::min(margin, (ez + k * t - ec2) / -ec2);
    for (const double t : {-side.bar, side.bar}) margin = std::min(margin, (barLimit - std::fabs(ez + k * t)) / barLimit);
    return margin;
  }
};

// N = −500 kN, Mx = 0, My = 50 kNm. The N-My states (across the 500 mm
// side) and the N-Mx ones (across the 300 mm side, the section turned a
// quarter turn): the ultimate plane on the edge of the design limits
// (εcu2 = −0.0035, bars 0.15 under the flat law), the yield plane on the edge
// of the yield limits (εc2·1.0001, bars fyd/E·1.0001), each in equilibrium
// with the action's N and giving its own moment, by strips to 1e-5 (the
// iteration meets N within 1e-6 of the N range, and the section integration
// is cut at the kink of the law); the factor is (k_u·M_y)/(M_u·k_y). Mx = 0 takes the side of the greatest Mx; the ray
// along +My meets the Mx-My curves where the N-My states lie (1%).
TEST_F(DuctilityTest, YieldAndUltimateStatesAreBoundaryPlanesInEquilibrium) {
  PutSection(kMethodSlu, 7);
  DuctilityStates states;
  double muX = -1, muY = -1, muXY = -1;
  int32_t error = 9, message = 9;
  ComputeDuctilityFactors(-500e3, 0.0, 50e3, 1, muX, muY, muXY, error, message, &states);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(shell.boxes.empty());

  const double yieldBars = 450 * kMPa / 1.15 / (200000 * kMPa) * 1.0001;
  struct Pass {
    const DuctilityState& state;
    double ecu, barLimit;
  };
  for (const int32_t f : {0, 1}) {
    const Side& side = f == 0 ? kAboutX : kAboutY;
    for (const Pass& p : {Pass{states.ultimate[f], -0.0035, 0.15}, Pass{states.yield[f], -0.002 * 1.0001, yieldBars}}) {
      SCOPED_TRACE(testing::Message() << (f == 0 ? "about x, " : "about y, ") << p.ecu);
      ASSERT_EQ(p.state.found, 1);
      EXPECT_EQ(p.state.point.cx, 0.0);
      EXPECT_EQ(p.state.curvature, p.state.point.cy);
      EXPECT_EQ(p.state.moment, p.state.point.my);
      double n = 0.0, m = 0.0;
      Resultant(side, p.state.point.ez, p.state.point.cy, n, m);
      EXPECT_NEAR(n / -500e3, 1.0, 1e-5);
      EXPECT_NEAR(m / p.state.moment, 1.0, 1e-5);
      EXPECT_NEAR(LeastMargin(side, p.state.point.ez, p.state.point.cy, p.ecu, p.barLimit), 0.0, 1e-9);
    }
  }
  const DuctilityState& u = states.ultimate[1];
  const DuctilityState& y = states.yield[1];
  EXPECT_GT(y.curvature, 0.0);
  EXPECT_GT(u.curvature, y.curvature);
  EXPECT_GT(u.moment, y.moment);
  EXPECT_DOUBLE_EQ(muY, u.curvature * y.moment / (u.moment * y.curvature));
  EXPECT_GT(muY, 1.5);

  ASSERT_EQ(states.ultimate[0].found, 1);
  EXPECT_GT(states.ultimate[0].moment, 0.0);
  EXPECT_GT(muX, 1.0);
  const DuctilityState& ux = states.ultimate[0];
  const DuctilityState& yx = states.yield[0];
  EXPECT_DOUBLE_EQ(muX, ux.curvature * yx.moment / (ux.moment * yx.curvature));
  ASSERT_EQ(states.ultimate[2].found, 1);
  EXPECT_NEAR(states.ultimate[2].moment / u.moment, 1.0, 1e-2);
  EXPECT_NEAR(states.yield[2].moment / y.moment, 1.0, 1e-2);
  EXPECT_NEAR(muXY / muY, 1.0, 1e-2);
}

// An L (0.6 × 0.6 m, web and flange 0.2 m) with three Ø20 bars, N = −800 kN
// and My = ±40 kNm: the section is not symmetric, and each sign takes its own
// side. For +My the states lie on the side of the greatest moment and the
// greatest curvature, for −My on the other; each is a plane on the edge of
// its limits (a fibre at its bound, none past it: 1e-9), in equilibrium with
// N and giving its moment by strips (1e-5); the two factors differ.
TEST_F(DuctilityTest, EachSignOfTheMomentTakesItsOwnSideOfAnAsymmetricSection) {
  DocumentSettings& s = DocSettings();
  s.calcMethod = kMethodSlu;
  s.analysisType = 7;
  PutPolygon(kGroupConcrete, {{0, 0}, {0.2, 0}, {0.2, 0.4}, {0.6, 0.4}, {0.6, 0.6}, {0, 0.6}});
  PutBars(kGroupBars, {{0.05, 0.05, kBarArea}, {0.55, 0.55, kBarArea}, {0.05, 0.55, kBarArea}});
  PutMaterial(5202, {30 * kMPa, kEc, 1, -9.75 * kMPa, 0},
              {30 * kMPa, 24.9 * kMPa, 31447 * kMPa, 1.5, 0, 0, -0.002, -0.0035, -0.00175, -0.0035});
  PutMaterial(5204, {450 * kMPa, kEs, 15, -255 * kMPa, 255 * kMPa},
              {450 * kMPa, 540 * kMPa, kEs, 1.15, 0.0675, 0.075});
  Rebuild();
  DuctilityStates plus, minus;
  double mux = 0, muyPlus = 0, muyMinus = 0, muxy = 0;
  int32_t error = 9, message = 9;
  ComputeDuctilityFactors(-800e3, 0.0, 40e3, 1, mux, muyPlus, muxy, error, message, &plus);
  ASSERT_EQ(error, 0);
  ComputeDuctilityFactors(-800e3, 0.0, -40e3, 1, mux, muyMinus, muxy, error, message, &minus);
  ASSERT_EQ(error, 0);

  // The model as the routine worked in it: at the barycentre (0.22, 0.38).
  Rebuild();
  TranslateSectionModel(*model, 0.22, 0.38, 0.0);
  auto yielding = std::make_unique<SectionModel>(*model);
  WriteYieldLimits(*yielding);
  for (const DuctilityStates* st : {&plus, &minus}) {
    for (const DuctilityState* state : {&st->ultimate[1], &st->yield[1]}) {
      ASSERT_EQ(state->found, 1);
      const SectionModel& limits = state == &st->ultimate[1] ? *model : *yielding;
      const StrainPlane plane{state->point.ez, 0.0, state->point.cy};
      EXPECT_NEAR(test::StrainExcess(limits, plane, 0.0), 0.0, 1e-9);
      const test::Actions a = test::IntegrateModelByStrips(limits, plane);
      EXPECT_NEAR(a.n / -800e3, 1.0, 1e-5);
      EXPECT_NEAR(a.my / state->moment, 1.0, 1e-5);
    }
  }
  EXPECT_GT(plus.ultimate[1].moment, 0.0);
  EXPECT_LT(minus.ultimate[1].moment, 0.0);
  EXPECT_GT(plus.ultimate[1].curvature, minus.ultimate[1].curvature);
  EXPECT_GT(plus.yield[1].curvature, minus.yield[1].curvature);
  for (const auto& [mu, st] : {std::pair{muyPlus, &plus}, std::pair{muyMinus, &minus}}) {
    const DuctilityState& u = st->ultimate[1];
    const DuctilityState& y = st->yield[1];
    EXPECT_DOUBLE_EQ(mu, u.curvature * y.moment / (u.moment * y.curvature));
  }
  EXPECT_GT(std::fabs(muyPlus / muyMinus - 1.0), 0.02);
}

// The routine works on its own copies: packet 6003 (bytes, item count and
// state), the transport point and the group-present flags are as they were
// when it returns, and a packet 6003 that did not exist does not exist after.
TEST_F(DuctilityTest, ResultsAreGivenBackAsTheyWere) {
  PutSection(kMethodSlu, 4);
  int32_t error = 9, message = 9;
  RunAnalysis(*model, error);
  ASSERT_EQ(error, 0);
  int32_t size = 0, items = 0, state = 0;
  const auto* stored = static_cast<const std::byte*>(BoxPacketGet(size, items, kPkDomain2D, state));
  ASSERT_NE(stored, nullptr);
  const std::vector<std::byte> before(stored, stored + size);
  const int32_t itemsBefore = items, stateBefore = state;
  CurrentTransportPoint() = {0.123, -0.456};
  int32_t flags[6];
  std::memcpy(flags, GroupPresentFlags(), sizeof flags);

  double muX = 0, muY = 0, muXY = 0;
  ComputeDuctilityFactors(-800e3, 30e3, 40e3, 1, muX, muY, muXY, error, message);
  EXPECT_EQ(error, 0);
  EXPECT_GT(muX, 1.0);
  EXPECT_GT(muY, 1.0);
  EXPECT_GT(muXY, 1.0);
  stored = static_cast<const std::byte*>(BoxPacketGet(size, items, kPkDomain2D, state));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(std::vector<std::byte>(stored, stored + size), before);
  EXPECT_EQ(items, itemsBefore);
  EXPECT_EQ(state, stateBefore);
  EXPECT_EQ(CurrentTransportPoint().xb, 0.123);
  EXPECT_EQ(CurrentTransportPoint().yb, -0.456);
  EXPECT_EQ(std::memcmp(flags, GroupPresentFlags(), sizeof flags), 0);

  BoxPacketDelete(kPkDomain2D);
  ComputeDuctilityFactors(-800e3, 30e3, 40e3, 1, muX, muY, muXY, error, message);
  EXPECT_EQ(BoxPacketGet(size, items, kPkDomain2D, state), nullptr);
}

// An action beyond the domain's N: box 14281 naming the action's own number,
// once per pass of the Mx-My factor, and all three factors 0 (the boundary
// points at that N do not converge), without the error word. Mx = My = 0:
// no Mx-My curve and no box, whatever the N.
TEST_F(DuctilityTest, ActionOutsideIsNamedByItsNumber) {
  PutSection(kMethodSlu, 7);
  shell.AnswerBoxes({kIdOk, kIdOk});
  double muX = -1, muY = -1, muXY = -1;
  int32_t error = 9, message = 9;
  ComputeDuctilityFactors(1000e3, 10e3, 10e3, 3, muX, muY, muXY, error, message);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(message, 0);  // the run went on after them: shown where they arose
  ASSERT_EQ(shell.boxes.size(), 2u);
  for (const test::RecordedBox& box : shell.boxes) {
    EXPECT_EQ(test::Utf8(box.text), kActionThreeOutside);
    EXPECT_EQ(box.type, kMbIconError);
  }
  EXPECT_EQ(muX, 0.0);
  EXPECT_EQ(muY, 0.0);
  EXPECT_EQ(muXY, 0.0);

  DuctilityStates states;
  ComputeDuctilityFactors(1000e3, 0.0, 0.0, 4, muX, muY, muXY, error, message, &states);
  EXPECT_EQ(shell.boxes.size(), 2u);
  EXPECT_EQ(states.ultimate[2].found, 0);
  EXPECT_EQ(states.yield[2].found, 0);
  EXPECT_EQ(muXY, 0.0);
}

// The yield limits, each times 1.0001: fyd/E of steel (E = 0 counting as 1),
// bars and tendons; εcu of the concretes becomes εc2 under laws 101 and 102,
// εc3 under 103, and stays under any other law.
TEST_F(DuctilityTest, YieldLimits) {
  struct Case {
    int32_t law;
    double ecu;
  };
  for (const Case c : {Case{101, -0.002}, Case{102, -0.002}, Case{103, -0.00175}, Case{0, -0.0035}}) {
    SCOPED_TRACE(c.law);
    auto m = std::make_unique<SectionModel>();
    std::memset(static_cast<void*>(m.get()), 0, sizeof *m);
    m->settings.concreteLaw = c.law;
    m->steel.fyd = 235 * kMPa;
    m->barSteel[0] = {};
    m->barSteel[0].E = 200000 * kMPa;
    m->barSteel[0].fyd = 391.3 * kMPa;
    m->barSteel[1].E = 210000 * kMPa;
    m->barSteel[1].fyd = 420 * kMPa;
    m->tendonSteel.Ep = 195000 * kMPa;
    m->tendonSteel.fpyd = 1450 * kMPa;
    for (ConcreteDesignValues& v : m->concrete) {
      v.epsC2 = -0.002;
      v.epsC3 = -0.00175;
      v.epsCu = -0.0035;
    }
    WriteYieldLimits(*m);
    EXPECT_DOUBLE_EQ(m->steel.limitStrain, 235 * kMPa * 1.0001);
    EXPECT_DOUBLE_EQ(m->barSteel[0].limitStrain, 391.3 / 200000 * 1.0001);
    EXPECT_DOUBLE_EQ(m->barSteel[1].limitStrain, 420.0 / 210000 * 1.0001);
    EXPECT_DOUBLE_EQ(m->tendonSteel.limitStrain, 1450.0 / 195000 * 1.0001);
    const double expected = c.law == 0 ? c.ecu : c.ecu * 1.0001;
    EXPECT_DOUBLE_EQ(m->concrete[0].epsCu, expected);
    EXPECT_DOUBLE_EQ(m->concrete[1].epsCu, expected);
  }
}

}  // namespace
}  // namespace ek
