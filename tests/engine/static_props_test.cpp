#include "engine/section_props.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "resources/string_ids.h"
#include "run/section_reader.h"
#include "tests/engine/engine_fixture.h"
#include "tests/fixtures/beam.h"

namespace ek {
namespace {

using std::numbers::pi;
constexpr double MPa = 1e6;

class StaticPropsTest : public test::EngineTest {
 protected:
  static StaticPropertiesRecord Packet6000() {
    int32_t size = 0, items = 0, state = 0;
    const void* p = BoxPacketGet(size, items, kPkStaticProperties, state);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(size, 144);
    EXPECT_EQ(items, 0);
    EXPECT_EQ(state, 0);
    StaticPropertiesRecord r{};
    if (p != nullptr) std::memcpy(&r, p, sizeof r);
    return r;
  }
  void Build() { ASSERT_EQ(BuildSectionModel(*model, 0), 0); }
};

// 300 x 500 mm concrete (x along the 300 mm side), four 20 mm bars at
// (±110, ±210) mm homogenised with 15:
//   A   = 0.15 + 15·4·π·0.01²                    = 0.168850 m²
//   Jxx = 0.5·0.3³/12 + 15·4·π·0.01²·0.11²       = 1.35308e-3 m⁴
//   Jyy = 0.3·0.5³/12 + 15·4·π·0.01²·0.21²       = 3.95627e-3 m⁴
TEST_F(StaticPropsTest, ReinforcedRectangleWrittenToPacket6000) {
  PutRectangle(kGroupConcrete, test::kBeamWidth, test::kBeamDepth);
  PutBars(kGroupBars, test::kBeamBars);
  PutCoefficients({0, 1, 0, 15, 0, 0});
  Build();
  StoreHomogenisedProperties(*model);
  const StaticPropertiesRecord r = Packet6000();
  const double rel = 1e-5;
  EXPECT_NEAR(r.A, 0.168850, 0.168850 * rel);
  EXPECT_NEAR(r.Jxx, 1.35308e-3, 1.35308e-3 * rel);
  EXPECT_NEAR(r.Jyy, 3.95627e-3, 3.95627e-3 * rel);
  EXPECT_NEAR(r.Sx, 0.0, 1e-15);
  EXPECT_NEAR(r.Sy, 0.0, 1e-15);
  EXPECT_NEAR(r.Jxy, 0.0, 1e-15);
  // Centred: the barycentric block repeats the first, with Xg = Yg = 0.
  EXPECT_NEAR(r.Ag, r.A, 1e-15);
  EXPECT_NEAR(r.Xg, 0.0, 1e-15);
  EXPECT_NEAR(r.Yg, 0.0, 1e-15);
  EXPECT_NEAR(r.Jxxg, r.Jxx, 1e-15);
  EXPECT_NEAR(r.Jyyg, r.Jyy, 1e-15);
  EXPECT_EQ(r.alfa, 0.0);
  EXPECT_NEAR(r.Jxxp, 1.35308e-3, 1.35308e-3 * rel);
  EXPECT_NEAR(r.JyypSum, 3.95627e-3, 3.95627e-3 * rel);
  EXPECT_EQ(r.Jyyp, r.JyypSum);
  EXPECT_NEAR(r.Ap, r.A, 1e-15);
}

TEST_F(StaticPropsTest, OffsetSectionMovedToItsBarycentre) {
  PutRectangle(kGroupConcrete, 0.3, 0.5, 1.0, 2.0);
  PutCoefficients({0, 1, 0, 0, 0, 0});
  Build();
  StoreHomogenisedProperties(*model);
  const StaticPropertiesRecord r = Packet6000();
  EXPECT_NEAR(r.Sx, 0.15 * 1.0, 1e-14);
  EXPECT_NEAR(r.Sy, 0.15 * 2.0, 1e-14);
  EXPECT_NEAR(r.Jxy, 0.15 * 2.0, 1e-14);
  EXPECT_NEAR(r.Xg, 1.0, 1e-14);
  EXPECT_NEAR(r.Yg, 2.0, 1e-14);
  EXPECT_NEAR(r.Jxxg, 0.5 * 0.027 / 12, 1e-15);
  EXPECT_NEAR(r.Jyyg, 0.3 * 0.125 / 12, 1e-15);
  EXPECT_EQ(r.Jyyp, r.JyypSum);
  // The model is left in the principal axes: the rectangle centred again.
  EXPECT_NEAR(model->polygon[1][0].x, 0.15, 1e-14);
  EXPECT_NEAR(model->polygon[1][0].y, 0.25, 1e-14);
}

// A rectangle turned by a small angle: Jxx < Jyy and a small Jxy give a
// principal angle near ±π/2, and the first principal value is the larger.
TEST_F(StaticPropsTest, PrincipalAxesOfATurnedRectangle) {
  const double t = 0.01, c = std::cos(t), s = std::sin(t);
  auto turn = [c, s](double x, double y) { return Vertex{x * c - y * s, x * s + y * c}; };
  PutPolygon(kGroupConcrete, {turn(0.15, 0.25), turn(-0.15, 0.25), turn(-0.15, -0.25), turn(0.15, -0.25)});
  PutCoefficients({0, 1, 0, 0, 0, 0});
  Build();
  StoreHomogenisedProperties(*model);
  const StaticPropertiesRecord r = Packet6000();
  const double j1 = 0.3 * 0.125 / 12, j2 = 0.5 * 0.027 / 12;
  EXPECT_LT(r.Jxxg, r.Jyyg);
  EXPECT_GT(std::fabs(r.alfa), pi / 2 - 0.02);
  EXPECT_LE(std::fabs(r.alfa), 1.5707963);
  EXPECT_NEAR(r.Jxxp, j1, 1e-15);
  EXPECT_NEAR(r.Jyyp, j2, 1e-15);
  EXPECT_NEAR(r.Sxp, 0.0, 1e-15);
}

// A section symmetric about neither axis keeps the sign of its product of
// inertia: the 600 x 200 mm rectangle (its 600 mm side along u) turned by
// t = 0.3 rad counter-clockwise about its centre at (0.5, -0.2) m. In its
// own axes ∫u² dA = H·B³/12 = 0.2·0.6³/12 = 3.6e-3 m⁴, ∫v² dA = B·H³/12 =
// 0.6·0.2³/12 = 4e-4 m⁴ and ∫uv dA = 0; with x = u·cos t − v·sin t and
// y = u·sin t + v·cos t about the barycentre:
//   Jxyg = cos t·sin t·(∫u² − ∫v²) = sin(0.6)/2·3.2e-3 = +9.03428e-4 m⁴
//   Jxxg = cos²t·3.6e-3 + sin²t·4e-4 = 3.32054e-3 m⁴
//   Jyyg = sin²t·3.6e-3 + cos²t·4e-4 = 6.79463e-4 m⁴
// and the principal axes lie at +0.3 rad (∫u² > ∫v²). Packet 6000 holds
// them as the report prints them.
TEST_F(StaticPropsTest, TurnedRectangleKeepsTheSignOfItsProductOfInertia) {
  const double t = 0.3, c = std::cos(t), s = std::sin(t), x0 = 0.5, y0 = -0.2;
  auto turn = [&](double u, double v) { return Vertex{x0 + u * c - v * s, y0 + u * s + v * c}; };
  PutPolygon(kGroupConcrete, {turn(0.3, 0.1), turn(-0.3, 0.1), turn(-0.3, -0.1), turn(0.3, -0.1)});
  PutCoefficients({0, 1, 0, 0, 0, 0});
  Build();
  StoreHomogenisedProperties(*model);
  const StaticPropertiesRecord r = Packet6000();
  EXPECT_NEAR(r.Xg, x0, 1e-15);
  EXPECT_NEAR(r.Yg, y0, 1e-15);
  EXPECT_NEAR(r.Jxyg, 9.03428e-4, 1e-9);
  EXPECT_NEAR(r.Jxxg, 3.32054e-3, 1e-8);
  EXPECT_NEAR(r.Jyyg, 6.79463e-4, 1e-9);
  EXPECT_NEAR(r.alfa, t, 1e-12);
}

TEST_F(StaticPropsTest, ZeroAreaKeepsOnlyTheFirstBlock) {
  PutRectangle(kGroupConcrete, 0.3, 0.5);
  PutCoefficients({1, 0, 0, 0, 0, 0});  // the concrete weighs nothing
  Build();
  StoreHomogenisedProperties(*model);
  const StaticPropertiesRecord r = Packet6000();
  EXPECT_EQ(r.A, 0.0);
  EXPECT_EQ(r.Ag, 0.0);
  EXPECT_EQ(r.Jxxp, 0.0);
  EXPECT_EQ(model->polygon[1][0].x, 0.15);  // not moved
}

TEST_F(StaticPropsTest, BarycentreOfEachReferenceSystem) {
  // Steel plate 0.1 x 0.1 at (1, 0) (E 200 GPa), concrete 0.3 x 0.5 at the origin (E 30 GPa).
  PutRectangle(kGroupSteel, 0.1, 0.1, 1.0, 0.0);
  PutRectangle(kGroupConcrete, 0.3, 0.5);
  PutBars(kGroupBars, {{5, 5, 1}});  // bars never weigh
  PutMaterial(5201, {235 * MPa, 200000 * MPa}, {235 * MPa, 360 * MPa, 210000 * MPa, 1.05});
  PutMaterial(5202, {30 * MPa, 30000 * MPa}, {30 * MPa, 24.9 * MPa, 31000 * MPa, 1.5, 0, 0, -0.002, -0.0035});
  Build();
  double x = 9, y = 9;
  EXPECT_EQ(ComputeBarycentre(*model, x, y, 2), 0);
  EXPECT_NEAR(x, 0.01 / 0.16, 1e-14);
  EXPECT_NEAR(y, 0.0, 1e-15);
  model->settings.calcMethod = kMethodMta;
  EXPECT_EQ(ComputeBarycentre(*model, x, y, 1), 0);
  EXPECT_NEAR(x, 0.01 * 200000 / (0.01 * 200000 + 0.15 * 30000), 1e-14);
  model->settings.calcMethod = kMethodSlu;
  EXPECT_EQ(ComputeBarycentre(*model, x, y, 3), 0);
  EXPECT_NEAR(x, 0.01 * 210000 / (0.01 * 210000 + 0.15 * 31000), 1e-14);
  // Another reference system: its message, the barycentre (0, 0); the
  // program's run of the load conditions ends on it with the fatal "*".
  EXPECT_EQ(ComputeBarycentre(*model, x, y, 4), kStrNoReferenceSystem);
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(y, 0.0);
  model->settings.referenceSystem = 4;
  int32_t error = 0;
  EXPECT_EQ(test::FatalIdentifier([&] { ComputeLoadConditionStresses(*model, error); }), "*");

  // Bars only: (0, 0).
  BoxFree(DocumentBox());
  BoxInit(DocumentBox());
  for (int32_t& flag : GroupPresentFlags()) flag = 0;
  PutBars(kGroupBars, {{5, 5, 1}});
  Build();
  EXPECT_EQ(ComputeBarycentre(*model, x, y, 2), 0);
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(y, 0.0);
}

TEST_F(StaticPropsTest, GroupPropertiesAndTheMoveOfTheModel) {
  PutRectangle(kGroupConcrete, 0.3, 0.5, 0.0, 0.1);
  PutBars(kGroupBars, {{0.1, 0.2, 1e-4}});
  PutMaterial(5202, {30 * MPa, 30000 * MPa}, {});
  PutMaterial(5204, {450 * MPa, 200000 * MPa}, {});
  PutPlane(kGroupConcrete, 1e-4, 1e-3, 2e-3);
  DocSettings().analysisType = 3;
  Build();
  AreaIntegrals g[6];
  GroupProperties(*model, g);
  EXPECT_NEAR(g[1].A, 0.15 * 30000 * MPa, 1e-3);
  EXPECT_NEAR(g[1].Sy, 0.15 * 0.1 * 30000 * MPa, 1e-3);
  EXPECT_NEAR(g[3].Jxy, 1e-4 * 0.02 * 200000 * MPa, 1e-3);
  EXPECT_EQ(g[0].A, 0.0);
  EXPECT_EQ(g[5].A, 0.0);

  TranslateSectionModel(*model, 0.0, 0.1, 0.0);
  EXPECT_NEAR(model->polygon[1][0].y, 0.25, 1e-15);
  EXPECT_NEAR(model->bars[0].y[0], 0.1, 1e-15);
  // The plane keeps its strains at every point: ez at the new origin.
  EXPECT_NEAR(model->planes[1].ez, 1e-4 + 2e-3 * 0.1, 1e-18);
  TranslateSectionModel(*model, 0.0, 0.0, std::numbers::pi / 2);
  EXPECT_NEAR(model->bars[0].x[0], 0.1, 1e-15);
  EXPECT_NEAR(model->bars[0].y[0], -0.1, 1e-15);
  EXPECT_NEAR(model->planes[1].cx, 2e-3, 1e-18);
  EXPECT_NEAR(model->planes[1].cy, -1e-3, 1e-18);
}

}  // namespace
}  // namespace ek
