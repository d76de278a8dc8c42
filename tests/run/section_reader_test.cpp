/*
 * Checks how a document's stored elements, materials, imposed planes and settings become the
 * SectionModel used for the calculation. Each test fills the document box through the fixture's
 * Put helpers, adjusts DocSettings(), calls BuildSectionModel and inspects the model's polygons,
 * bars, material records and group flags. The model numbers its groups from 0, one below the
 * kGroup constants, so the concrete section is index 1 and the second casting index 2. The second
 * argument of BuildSectionModel asks for the confined section, in which the core takes the place
 * of the second casting; the document itself must stay unchanged by that.
 */
#include "run/section_reader.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/geometry.h"
#include "engine/shapes.h"
#include "store/element_record.h"
#include "store/groups.h"
#include "tests/engine/engine_fixture.h"

namespace ek {
namespace {

// Stresses and moduli are stored in Pa, so 30 * MPa is 30e6.
constexpr double MPa = 1e6;

class SectionModelTest : public test::EngineTest {
 protected:
  // The two lists fill separate records of one material. Their moduli differ on purpose, 30000
  // against 31000 MPa, so a test can tell which record a value was read from.
  static void PutConcreteMaterial(int32_t code, double rck) {
    PutMaterial(code, {rck, 30000 * MPa, 1, -9.75 * MPa, 1 * MPa},
                {rck, 0.83 * rck, 31000 * MPa, 1.5, 0, 0, -0.002, -0.0035, -0.00175, -0.0035});
  }
  // A 400 x 600 mm rectangle at (Xo, Yo) with bars, and a 300 x 500 mm core.
  void PutConfinedRectangle(double xo, double yo) {
    PutRectangle(kGroupConcrete, 0.4, 0.6, xo, yo);
    // The bars sit at two opposite corners of the core and move with the section's centre.
    PutBars(kGroupBars, {{xo + 0.15, yo + 0.25, 3e-4}, {xo - 0.15, yo - 0.25, 3e-4}});
    PutConcreteMaterial(5202, 30 * MPa);
    PutConcreteMaterial(5207, 45 * MPa);
    PutMaterial(5204, {450 * MPa, 200000 * MPa, 15}, {450 * MPa, 540 * MPa, 200000 * MPa, 1.15, 0.0675, 0.075});
    ConfinedConcreteData data{};
    data.bx = 0.3;
    data.by = 0.5;
    BoxPacketPut(&data, sizeof data, 1, kPkConfinedConcrete, 0);
  }
};

TEST_F(SectionModelTest, ConcreteRectangleAlone) {
  PutRectangle(kGroupConcrete, 0.3, 0.5);
  PutConcreteMaterial(5202, 30 * MPa);
  ASSERT_EQ(BuildSectionModel(*model, 0), 0);
  EXPECT_EQ(model->vertexCount[0], 0);
  EXPECT_EQ(model->vertexCount[1], 4);
  EXPECT_EQ(model->vertexCount[2], 0);
  EXPECT_EQ(model->barCount[0], 0);
  EXPECT_EQ(model->barCount[1], 0);
  EXPECT_EQ(model->tendonCount, 0);
  EXPECT_EQ(model->polygon[1][0].x, 0.15);
  EXPECT_EQ(model->polygon[1][3].y, -0.25);
  EXPECT_EQ(model->polygon[1][4].x, 0.0);  // beyond the count: zero
  EXPECT_EQ(model->mta[1].E, 30000 * MPa);
  // The design strength comes from the second list: 0.83·30 = 24.9 MPa, times 0.85 and divided by
  // 1.5, gives −14.11 MPa, compression being negative.
  EXPECT_NEAR(model->concrete[0].fcd, -0.85 * 24.9 * MPa / 1.5, 1e-3);
  // Everything of the absent groups is zero.
  SectionModel zero;
  // Clearing by bytes also zeroes any padding, which the memcmp calls below compare along with the
  // fields.
  std::memset(static_cast<void*>(&zero), 0, sizeof zero);
  for (int32_t g : {0, 2, 3, 4, 5}) {
    EXPECT_EQ(std::memcmp(&model->mta[g], &zero.mta[g], sizeof zero.mta[g]), 0) << g;
  }
  // The loop includes the concrete group, which is present: no plane was stored for it, so its
  // plane is zero too.
  for (int32_t g = 0; g < 6; ++g) {
    EXPECT_EQ(std::memcmp(&model->planes[g], &zero.planes[g], sizeof(StrainPlane)), 0) << g;
  }
  EXPECT_EQ(std::memcmp(&model->steel, &zero.steel, sizeof zero.steel), 0);
  EXPECT_EQ(std::memcmp(&model->concrete[1], &zero.concrete[1], sizeof zero.concrete[1]), 0);
  EXPECT_EQ(std::memcmp(&model->barSteel, &zero.barSteel, sizeof zero.barSteel), 0);
  EXPECT_EQ(std::memcmp(&model->tendonSteel, &zero.tendonSteel, sizeof zero.tendonSteel), 0);
  EXPECT_EQ(std::memcmp(model->bars, zero.bars, sizeof zero.bars), 0);
}

TEST_F(SectionModelTest, ImposedPlanesByAnalysisType) {
  PutRectangle(kGroupConcrete, 0.3, 0.5);
  PutPlane(kGroupConcrete, -1e-4, 2e-3, 3e-3);
  PutPlane(kGroupSecondCasting, 5e-4, 5e-4, 5e-4);  // the group is absent
  struct Case {
    int32_t type;
    double cx, cy;
  };
  // Types 1 and 4 keep only cx, types 2 and 5 only cy, and types 3, 6 and 7 both; ez is kept for
  // each of them. The same model is rebuilt for every type, so a curvature left from the previous
  // case would show.
  for (const Case& c : {Case{4, 2e-3, 0}, Case{5, 0, 3e-3}, Case{1, 2e-3, 0}, Case{2, 0, 3e-3}, Case{3, 2e-3, 3e-3},
                        Case{6, 2e-3, 3e-3}, Case{7, 2e-3, 3e-3}}) {
    SCOPED_TRACE(c.type);
    DocSettings().analysisType = c.type;
    ASSERT_EQ(BuildSectionModel(*model, 0), 0);
    EXPECT_EQ(model->planes[1].ez, -1e-4);
    EXPECT_EQ(model->planes[1].cx, c.cx);
    EXPECT_EQ(model->planes[1].cy, c.cy);
    EXPECT_EQ(model->planes[2].ez, 0.0);
    EXPECT_EQ(model->planes[2].cx, 0.0);
  }
}

TEST_F(SectionModelTest, ConfinedRectangleCoverAndCore) {
  const double xo = 0.1, yo = -0.2;
  PutConfinedRectangle(xo, yo);
  DocumentSettings& s = DocSettings();
  s.confinedMode = 2;
  ASSERT_EQ(BuildSectionModel(*model, 1), 0);
  // The ring is one closed outline with a hole: six points run counterclockwise round the outside
  // from the middle of the right side, then six run clockwise round the core. The two joining
  // edges on y = 0 cover each other, and the reversed inner loop subtracts its area in
  // PolygonIntegrals.
  const double ring[12][2] = {{0.2, 0},  {0.2, 0.3},   {-0.2, 0.3},   {-0.2, -0.3}, {0.2, -0.3},  {0.2, 0},
                              {0.15, 0}, {0.15, -0.25}, {-0.15, -0.25}, {-0.15, 0.25}, {0.15, 0.25}, {0.15, 0}};
  ASSERT_EQ(model->vertexCount[1], 12);
  for (int32_t i = 0; i < 12; ++i) {
    EXPECT_NEAR(model->polygon[1][i].x, ring[i][0] + xo, 1e-15) << i;
    EXPECT_NEAR(model->polygon[1][i].y, ring[i][1] + yo, 1e-15) << i;
  }
  const double core[4][2] = {{0.15, 0.25}, {-0.15, 0.25}, {-0.15, -0.25}, {0.15, -0.25}};
  ASSERT_EQ(model->vertexCount[2], 4);
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(model->polygon[2][i].x, core[i][0] + xo, 1e-15) << i;
    EXPECT_NEAR(model->polygon[2][i].y, core[i][1] + yo, 1e-15) << i;
  }
  // The cover ring has the area between the two rectangles.
  double a = 0, sx = 0, sy = 0, jxx = 0, jxy = 0, jyy = 0;
  PolygonIntegrals(a, sx, sy, jxx, jxy, jyy, model->polygon[1], 12);
  EXPECT_NEAR(a, 0.24 - 0.15, 1e-15);
  // The confined model's groups are the model's; the document's flags stay.
  const int32_t expected[6] = {0, 1, 1, 1, 0, 0};
  for (int32_t g = 0; g < 6; ++g) EXPECT_EQ(model->present[g], expected[g]) << g;
  EXPECT_EQ(GroupPresentFlags()[kGroupSecondCasting - 1], 0);
  EXPECT_EQ(model->barCount[0], 2);
  EXPECT_EQ(model->concrete[1].Rck, 45 * MPa);  // the core is the confined concrete
  EXPECT_EQ(model->concrete[0].Rck, 30 * MPa);
  EXPECT_EQ(model->mta[2].E, 0.0);  // allowable-stress records untouched

  for (int32_t& flag : GroupPresentFlags()) flag = 0;
  // The document again declares just the concrete and the bars. In mode 1 the core stands alone:
  // the cover's polygon is emptied and its flag cleared in the model, but the document's concrete
  // flag stays 1.
  GroupPresentFlags()[1] = GroupPresentFlags()[3] = 1;
  s.confinedMode = 1;
  ASSERT_EQ(BuildSectionModel(*model, 1), 0);
  EXPECT_EQ(model->vertexCount[1], 0);
  EXPECT_EQ(model->polygon[1][0].x, 0.0);
  EXPECT_EQ(model->vertexCount[2], 4);
  EXPECT_EQ(model->present[1], 0);
  EXPECT_EQ(model->present[2], 1);
  EXPECT_EQ(GroupPresentFlags()[1], 1);
  EXPECT_EQ(GroupPresentFlags()[2], 0);
}

TEST_F(SectionModelTest, ConfinedSettingIgnoredOutsideItsMode) {
  PutConfinedRectangle(0, 0);
  DocSettings().confinedMode = 2;
  // With 0 as the second argument the stored confined mode has no effect, and the rectangle keeps
  // its four vertices.
  ASSERT_EQ(BuildSectionModel(*model, 0), 0);
  EXPECT_EQ(model->vertexCount[1], 4);
  EXPECT_EQ(model->vertexCount[2], 0);
  EXPECT_EQ(GroupPresentFlags()[2], 0);
  // Here the argument asks for the confined section, but this calculation method rules it out, so
  // the result must again be the plain rectangle.
  DocSettings().calcMethod = kMethodMta;
  ASSERT_EQ(BuildSectionModel(*model, 1), 0);
  EXPECT_EQ(model->vertexCount[1], 4);
  EXPECT_EQ(GroupPresentFlags()[2], 0);
}

TEST_F(SectionModelTest, ConfinedCircleRingAndCore) {
  double params[kMaxShapeParams] = {0.05, 0.0, 0.5};
  Vertex circle[kMaxVertices];
  ASSERT_EQ(GetSezGeoXY(params, circle, kShapeCircle), 0);
  PutPolygon(kGroupConcrete, {}, kShapeCircle, {0.05, 0.0, 0.5});
  {
    // The element stores the generated vertices.
    int32_t size = 0, items = 0, state = 0;
    // BoxPacketGet returns the stored bytes themselves, so writing through the pointer changes the
    // document. The count in the head has to be set along with the vertices, as the polygon was
    // stored with none.
    auto* element = static_cast<GeometryElement*>(BoxPacketGet(size, items, 1002, state));
    element->head.items = 80;
    for (int32_t i = 0; i < 80; ++i) element->vertices[i] = circle[i];
  }
  PutConcreteMaterial(5202, 30 * MPa);
  PutConcreteMaterial(5207, 40 * MPa);
  ConfinedConcreteData data{};
  data.d0 = 0.4;
  BoxPacketPut(&data, sizeof data, 1, kPkConfinedConcrete, 0);
  DocSettings().confinedMode = 2;
  ASSERT_EQ(BuildSectionModel(*model, 1), 0);
  // Each circle of 80 vertices is closed by repeating its first one, so the ring has 81 + 81 = 162
  // points, exactly the limit for a declared polygon, and the inner circle starts at index 81. The
  // core needs no closing point and keeps 80.
  EXPECT_EQ(model->vertexCount[1], 162);
  EXPECT_EQ(model->vertexCount[2], 80);
  // The factor enlarges the radius until the 80-sided polygon has the area of the true circle.
  // Without it the area checked below would be short by about 0.1 %, far more than the 1e-8
  // allowed.
  const double k = CircleAreaFactor(80);
  EXPECT_NEAR(model->polygon[1][0].x, 0.05 + k * 0.25, 1e-15);
  EXPECT_NEAR(model->polygon[1][81].x, 0.05 + k * 0.2, 1e-15);
  EXPECT_NEAR(model->polygon[2][0].x, 0.05 + k * 0.2, 1e-15);
  double a = 0, sx = 0, sy = 0, jxx = 0, jxy = 0, jyy = 0;
  PolygonIntegrals(a, sx, sy, jxx, jxy, jyy, model->polygon[1], 162);
  EXPECT_NEAR(a, std::numbers::pi * (0.25 - 0.16) / 4, 1e-8);
}

// Elements that do not fit the model are refused before anything is copied,
// each with the message that names its own element and its limit.
TEST_F(SectionModelTest, CountsBeyondTheCapacitiesAreRefused) {
  // code is the element's packet, count the number of items it will declare, limit the figure the
  // message must contain and text the whole message.
  struct Case {
    const char* name;
    int32_t code;
    int32_t count;
    const char* limit;
    const char* text;
  };
  const char* const tooManyVertices = "Il numero dei vertici dichiarato è minore di 3 o maggiore di 162";
  const char* const tooManyBars = "Il numero totale massimo di armature ammesso è 1000 con minimo 1";
  const char* const tooManyTendons = "Il numero totale massimo di cavi ammesso è 80 con minimo 1";
  const Case cases[] = {{"vertices", 1002, 163, "162", tooManyVertices},
                        {"negative vertices", 1001, -1, "162", tooManyVertices},
                        {"vertices of the second casting", 1003, 163, "162", tooManyVertices},
                        {"bars", 1005, 1001, "1000", tooManyBars},
                        {"bars of the concrete section", 1004, 1001, "1000", tooManyBars},
                        {"tendons", 1006, 81, "80", tooManyTendons},
                        {"tendons at the element's capacity", 1006, 120, "80", tooManyTendons}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh box for each case keeps the previous case's oversized element from causing the
    // refusal in its place.
    BoxFree(DocumentBox());
    BoxInit(DocumentBox());
    PutRectangle(kGroupConcrete, 0.3, 0.5);
    PutBars(kGroupBars, {{0.1, 0.2, 3e-4}});
    int32_t size = 0, items = 0, state = 0;
    // Elements the section lacks are added as zeroed records, the size chosen by code: 1006 for
    // tendons, 1004 and 1005 for bars, lower codes for polygons. One buffer serves them all, so it
    // must be at least as large as the biggest of these sizes.
    if (BoxPacketGet(size, items, c.code, state) == nullptr) {
      auto block = std::make_unique<BarElement>();
      std::memset(block.get(), 0, sizeof *block);
      const int32_t bytes = c.code == 1006 ? kTendonRecordSize : c.code >= 1004 ? kBarRecordSize : kGeometryRecordSize;
      BoxPacketPut(block.get(), bytes, 1, c.code, 1);
    }
    auto* head = static_cast<ElementHead*>(BoxPacketGet(size, items, c.code, state));
    // The declared count alone is changed, not the data behind it, so the refusal has to come from
    // reading the head.
    head->items = c.count;
    shell.AnswerBoxes({kIdOk});
    EXPECT_EQ(BuildSectionModel(*model, 0), 1);
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].caption, "Errore");
    EXPECT_NE(shell.boxes[0].text.find(c.limit), std::string::npos) << shell.boxes[0].text;
    EXPECT_EQ(test::Utf8(shell.boxes[0].text), c.text);
    // The rectangle and bars are in the box and valid in most cases, so zeros here show that the
    // counts are checked before the first element is copied.
    EXPECT_EQ(model->vertexCount[1], 0);  // nothing copied
    EXPECT_EQ(model->barCount[0], 0);
    EXPECT_EQ(model->mta[1].E, 0.0);
    shell.boxes.clear();
  }
  // At the capacities the section is built.
  BoxFree(DocumentBox());
  BoxInit(DocumentBox());
  PutRectangle(kGroupConcrete, 0.3, 0.5);
  auto tendons = std::make_unique<TendonElement>();
  std::memset(tendons.get(), 0, sizeof *tendons);
  tendons->head.items = 80;
  // Spacing the tendons by 0.001 gives each its own x, so the last one, at 0.079, proves that the
  // array was copied to its end.
  for (int32_t i = 0; i < 80; ++i) tendons->tendons[i] = {0.001 * i, 0.0, 1e-4, 0.0, 1e9};
  BoxPacketPut(tendons.get(), sizeof *tendons, 1, 1006, 1);
  ASSERT_EQ(BuildSectionModel(*model, 0), 0);
  EXPECT_EQ(model->tendonCount, 80);
  EXPECT_EQ(model->tendons[79].x, 0.079);
}

}  // namespace
}  // namespace ek
