/*
 * Checks how a drawing becomes a list of strokes, fills, marks and texts with their colours, sizes
 * and bounds already worked out. The fixture tests draw through the writer and build the scene
 * from the parsed result, so they also depend on the writer's style tables. The others fill in the
 * drawing by hand, to reach style values and coordinates that are hard to get by drawing. Items
 * follow the order of the entities, and one entity can give several items or none, so the indices
 * used here depend on what was drawn before.
 */
#include "viewer/drawing_scene.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/drawing_state.h"
#include "output/vex_entities.h"
#include "output/vex_writer.h"
#include "tests/output/vex_fixture.h"

namespace ek::viewer {
namespace {

using vexfile::VexDrawing;
using vexfile::VexEntity;

// Draw has to come before parsed is used, as parsed holds the drawing made by that call.
class DrawingSceneTest : public test::VexFixture {};

// Colours of the style tables: 2 "Bordeaux" 8388800, 11 "Arancio scuro"
// 39935, red in the lowest byte.
constexpr Rgb kBordeaux = {0xC0, 0x00, 0x80};
// 39935 is 0x9BFF: the low byte FF is red, 9B is green and blue is 0. In the same way 8388800 is
// 0x8000C0, with red C0 and blue 80.
constexpr Rgb kArancio = {0xFF, 0x9B, 0x00};

TEST_F(DrawingSceneTest, PlaneEntitiesTakeTheirStylesFromTheBlocks) {
  Draw([] {
    DrawingState& state = CurrentDrawingState();
    state.colour = 2;
    state.lineType = 6;  // "Tratteggiata 00"
    WriteVexLine(0, 0, 1, 0);
    state.fillStyle = 0;
    const double x[] = {2, 3, 3, 2};
    const double y[] = {2, 2, 3, 3};
    WriteVexFill(x, y, 4);
    // The colour changes only here, so the line and the fill share colour 2 and the point is the
    // first entity with 11.
    state.colour = 11;
    WriteVexPoint(0.5, 0.5, 0);
    state.textAnchor = 8;
    state.sizeFactor = 2.0;
    const char16_t text[] = u"X";
    WriteVexText(1, 1, 0, text, 1);
    state.sizeFactor = 0.5;
    const double distances[] = {0.3, 0.2};
    WriteVexDimension(0, -1, 0, distances, 2);
  });
  const DrawingScene scene = BuildScene(parsed);
  ASSERT_EQ(scene.items.size(), 13u);  // line, fill, point, text; dimension 1 + 3 x 2 ticks + 2 texts

  const SceneItem& line = scene.items[0];
  EXPECT_EQ(line.kind, ItemKind::kStroke);
  EXPECT_EQ(line.colour, kBordeaux);
  EXPECT_TRUE(line.dashed);
  EXPECT_FALSE(line.closed);
  ASSERT_EQ(line.points.size(), 2u);
  EXPECT_DOUBLE_EQ(line.points[1].x, 1.0);

  const SceneItem& fill = scene.items[1];
  EXPECT_EQ(fill.kind, ItemKind::kFill);
  EXPECT_EQ(fill.colour, kBordeaux);
  EXPECT_FALSE(fill.hatched);
  EXPECT_EQ(fill.points.size(), 4u) << "the step back to the first vertex closes it";

  const SceneItem& point = scene.items[2];
  EXPECT_EQ(point.kind, ItemKind::kMark);
  EXPECT_EQ(point.colour, kArancio);
  EXPECT_EQ(point.shape, MarkShape::kDisc);
  // The point was drawn before the size factor was changed, so the 0.030 of its style is used as
  // it is, while the text below gets 0.050 x 2 = 0.1.
  EXPECT_NEAR(point.size, 0.03, 1e-12) << "dm 0.030 of point style 1, size factor 1";

  const SceneItem& text = scene.items[3];
  EXPECT_EQ(text.kind, ItemKind::kText);
  EXPECT_EQ(text.text, "X");
  EXPECT_NEAR(text.height, 0.1, 1e-12) << "hc 0.050 of text style 1, size factor 2";
  EXPECT_EQ(text.font, "Times New Roman");
  // Anchor 8 is column (8 - 1) / 3 = 2 and row (8 - 1) % 3 = 1, both counted from 0.
  EXPECT_EQ(text.anchorColumn, 2);
  EXPECT_EQ(text.anchorRow, 1);

  // The chain 0, 0.3, 0.5 along x; its steps in centimetres with one
  // decimal ("UL": ms 0.01, ND 1), 0.08 x 0.5 high, centred above.
  std::vector<std::string> texts;
  // Items 0 to 3 belong to the four entities drawn before; those of the dimension start at 4 with
  // its long line.
  for (size_t i = 4; i < scene.items.size(); ++i) {
    if (scene.items[i].kind != ItemKind::kText) continue;
    texts.push_back(scene.items[i].text);
    EXPECT_NEAR(scene.items[i].height, 0.04, 1e-12);
    EXPECT_EQ(scene.items[i].anchorColumn, 1);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"30.0", "20.0"}));
  // The line starts at (0, -1) and runs over the whole chain, 0.3 + 0.2 = 0.5.
  EXPECT_NEAR(scene.items[4].points[1].x, 0.5, 1e-12);
  EXPECT_NEAR(scene.items[4].points[1].y, -1.0, 1e-12);

  EXPECT_FALSE(scene.empty);
  // The bounds must at least enclose the geometry: x from 0 to the fill's 3, y from the
  // dimension's -1 to the fill's 3.
  EXPECT_LE(scene.xmin, 0.0);
  EXPECT_GE(scene.xmax, 3.0);
  EXPECT_LE(scene.ymin, -1.0);
  EXPECT_GE(scene.ymax, 3.0);
}

// A step of a chain that shows as zero at the chain's decimals has no sign;
// one that shows a digit keeps it.
TEST_F(DrawingSceneTest, AStepThatShowsAsZeroHasNoSign) {
  // In centimetres -0.0004 is -0.04, which rounds to zero at one decimal and loses its sign, while
  // -0.0006 is -0.06, which rounds to -0.1 and keeps it.
  Draw([] {
    const double distances[] = {-0.0004, 0.3, -0.0, -0.0006};
    WriteVexDimension(0, 0, 0, distances, 4);
  });
  const DrawingScene scene = BuildScene(parsed);
  std::vector<std::string> texts;
  for (const SceneItem& item : scene.items) {
    if (item.kind == ItemKind::kText) texts.push_back(item.text);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"0.0", "30.0", "0.0", "-0.1"})) << "centimetres, one decimal";
}

TEST_F(DrawingSceneTest, HatchedFillAndDirectColour) {
  Draw([] {
    DrawingState& state = CurrentDrawingState();
    const double x[] = {0, 1, 1};
    const double y[] = {0, 0, 1};
    WriteVexFill(x, y, 3);  // fill style 1: hatched
    state.fillStyle = 0;
    // The minus marks a direct colour and the magnitude 0x00FF00 has only its middle byte set,
    // which is green.
    state.colour = -0x00FF00;  // green, given directly
    WriteVexFill(x, y, 3);
  });
  const DrawingScene scene = BuildScene(parsed);
  ASSERT_EQ(scene.items.size(), 2u);
  EXPECT_TRUE(scene.items[0].hatched);
  EXPECT_FALSE(scene.items[1].hatched);
  EXPECT_EQ(scene.items[1].colour, (Rgb{0, 0xFF, 0}));
}

TEST_F(DrawingSceneTest, EachPointStyleOfTheWriterHasItsMark) {
  // Point styles 3 and 4 write their type right-aligned: "TY  9", "TY  4".
  Draw([] {
    for (int32_t style = 1; style <= 5; ++style) {
      CurrentDrawingState().pointStyle = style;
      WriteVexPoint(style, 0, 0);
    }
  });
  const DrawingScene scene = BuildScene(parsed);
  std::vector<MarkShape> shapes;
  // A point gives one item, so the shapes come out in the order of the style numbers 1 to 5.
  for (const SceneItem& item : scene.items) shapes.push_back(item.shape);
  EXPECT_EQ(shapes, (std::vector<MarkShape>{MarkShape::kDisc, MarkShape::kCircle, MarkShape::kSquare,
                                            MarkShape::kCross, MarkShape::kDisc}));
  ASSERT_EQ(scene.items.size(), 5u);
  // The plus sign written before the value must not keep it from being read as a number.
  EXPECT_NEAR(scene.items[3].size, 0.003, 1e-12) << "dm +0.003 of point style 4";
}

// The refused values are colours that are negative or too wide, integers beyond 32 bits, and sizes
// that are infinite, not a number or absurdly large. 2147483648 is one above the largest signed
// 32-bit integer, and 4294967296 would become 0 if it were cut to 32 bits. A bad value in a
// sub-block of a dimension style drops the whole dimension, not just the part that uses it.
TEST(DrawingScene, AnEntityWhoseStyleHoldsAValueTheWriterDoesNotWriteIsLeftOut) {
  struct Case {
    const char* entity;
    vexfile::VexStyleKind kind;
    const char* keyword;
    int32_t number;
    const char* subBlock;  // "" for a row of the block itself
    const char* code;
    const char* value;
  };
  const Case cases[] = {
      {"LINE", vexfile::kColour, "COLOR", 2, "", "C1", "8421367120"},
      {"LINE", vexfile::kColour, "COLOR", 2, "", "C1", "-1"},
      {"LINE", vexfile::kLineType, "LINE", 22, "", "TY", "99999999999"},
      {"LINE", vexfile::kLineType, "LINE", 22, "", "sp", "inf"},
      {"POINT", vexfile::kPoint, "POINT", 102, "", "TY", "4294967296"},
      {"POINT", vexfile::kPoint, "POINT", 102, "", "dm", "nan"},
      {"RTEXT", vexfile::kTextStyle, "TEXT", 42, "", "hc", "1e308"},
      {"DIMENSION", vexfile::kDimension, "DIMENSION", 62, "SG", "C1", "8421367120"},
      {"DIMENSION", vexfile::kDimension, "DIMENSION", 62, "MK", "C1", "99999999999"},
      {"DIMENSION", vexfile::kDimension, "DIMENSION", 62, "UL", "ND", "2147483648"},
  };
  for (const Case& c : cases) {
    VexDrawing drawing;
    vexfile::VexStyle style;
    style.keyword = c.keyword;
    style.number = c.number;
    // Rows of the block itself and rows of a named sub-block are kept in separate lists, so the
    // case has to choose where its value goes.
    if (c.subBlock[0] == '\0') {
      style.rows = {{c.code, c.value}};
    } else {
      style.subBlocks = {{c.subBlock, {{c.code, c.value}}}};
    }
    drawing.styles = {style};
    VexEntity refused;
    refused.name = c.entity;
    // Points, chain and scale are filled in whatever the kind, so that the style value is the
    // reason for the refusal. The points at x 5 and 6 lie outside the kept line and would show in
    // the bounds.
    refused.points = {{5, 5, 0}, {6, 5, 0}};
    refused.chain = {0, 1};
    refused.ms = 1;
    refused.styles[c.kind] = c.number;
    VexEntity kept;
    kept.name = "LINE";
    kept.points = {{0, 0, 0}, {1, 0, 0}};
    drawing.entities = {refused, kept};

    const DrawingScene scene = BuildScene(drawing);
    ASSERT_EQ(scene.items.size(), 1u) << c.keyword << " " << c.code << " " << c.value;
    // An end at x = 1 shows that the remaining item is the kept line, as the refused points are at
    // 5 and 6.
    EXPECT_EQ(scene.items[0].points[1].x, 1.0) << c.keyword << " " << c.code << " " << c.value;
    EXPECT_EQ(scene.xmax, 1.0) << "nothing of the refused entity is in the bounds";
  }
}

// For codes 1 to 9 the column is (code - 1) / 3 and the row (code - 1) % 3, so 6 gives column 1
// and row 2. Codes outside that range fall back to 0, 0, the same as code 1.
TEST(DrawingScene, AnchorCodesRunFromBottomLeftToTopRight) {
  struct Case {
    int32_t code, column, row;
  };
  for (const Case c : {Case{1, 0, 0}, {2, 0, 1}, {3, 0, 2}, {4, 1, 0}, {5, 1, 1}, {6, 1, 2}, {7, 2, 0}, {8, 2, 1},
                       {9, 2, 2}, {0, 0, 0}, {10, 0, 0}, {-3, 0, 0}}) {
    // Starting from -1 proves that both results are written, also for a code out of range.
    int32_t column = -1, row = -1;
    AnchorOf(c.code, column, row);
    EXPECT_EQ(column, c.column) << c.code;
    EXPECT_EQ(row, c.row) << c.code;
  }
}

// The eye looks along the diagonal, so points that differ by a multiple of (1, 1, 1) fall together
// on the picture. Faces turned away are dropped and the others are ordered from far to near, so
// that nearer ones are painted over farther ones.
TEST(DrawingScene, SpaceIsSeenAlongOneOneOneWithTheFacesTurnedTowardsTheEye) {
  VexDrawing drawing;
  drawing.header.dm = 3;
  VexEntity line;
  line.name = "LINE";
  line.points = {{0, 0, 0}, {0, 0, 1}};
  VexEntity point;
  point.name = "POINT";
  point.sr = {1, 1, 1, 1.2, 0, 2.35};
  point.ms = 1;
  VexEntity surface;
  surface.name = "SURFACE";
  surface.points = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 2, 2}};
  // (P2 - P1) x (P3 - P1) = (1, 1, 1): towards the eye; the second face turns away.
  surface.faces = {{1, 2, 3}, {1, 3, 2}, {4, 1, 2}};
  drawing.entities = {line, point, surface};
  const DrawingScene scene = BuildScene(drawing);

  ASSERT_GE(scene.items.size(), 3u);
  const SceneItem& seen = scene.items[0];
  EXPECT_NEAR(seen.points[0].x, 0.0, 1e-12);
  EXPECT_NEAR(seen.points[0].y, 0.0, 1e-12);
  EXPECT_NEAR(seen.points[1].x, 0.0, 1e-12) << "z stays on the vertical";
  // A unit step along z is seen shortened to 2 / sqrt(6), about 0.816, because the line of sight
  // is tilted against it.
  EXPECT_NEAR(seen.points[1].y, 2.0 / std::sqrt(6.0), 1e-12);
  EXPECT_NEAR(scene.items[1].at.x, 0.0, 1e-12) << "(1, 1, 1) lies on the line of sight through the origin";
  EXPECT_NEAR(scene.items[1].at.y, 0.0, 1e-12);
  EXPECT_NEAR(scene.items[0].points[0].x, scene.items[1].at.x, 1e-12);

  // Faces 1 and 3 are visible; face 3 (through (2, 2, 2)) is nearer, so last.
  ASSERT_EQ(scene.items.size(), 4u);
  // Face 3 has the normal (2, 2, -3), whose product with (1, 1, 1) is 1: positive, so it faces the
  // eye as face 1 does. The first points tell the two apart, (1, 0, 0) for face 1 and (2, 2, 2)
  // for face 3.
  EXPECT_EQ(scene.items[2].points.size(), 3u);
  EXPECT_NEAR(scene.items[2].points[0].x, -1.0 / std::sqrt(2.0), 1e-12) << "(1, 0, 0) to the left";
  EXPECT_NEAR(scene.items[3].points[0].x, 0.0, 1e-12) << "(2, 2, 2) on the line of sight";
}

// Coordinates near the doubles' largest: the faces' normals would overflow
// into infinities and their shades into numbers that are not one; the faces
// are shaded as the same surface at unit size.
TEST(DrawingScene, FacesOfHugeCoordinatesAreShadedAsAtUnitSize) {
  // Both faces are turned towards the eye, with normals (1, 1, 1) and (1, 1, 3) at unit size, so
  // neither is dropped and two directions of shading are compared.
  auto sceneAt = [](double size) {
    VexDrawing drawing;
    drawing.header.dm = 3;
    VexEntity surface;
    surface.name = "SURFACE";
    surface.points = {{size, 0, 0}, {0, size, 0}, {0, 0, size}, {-size, -size, size}};
    surface.faces = {{1, 2, 3}, {4, 1, 2}};
    drawing.entities = {surface};
    return BuildScene(drawing);
  };
  const DrawingScene unit = sceneAt(1.0);
  // A product of two edges of this size is about 1e600, far above the largest double of about
  // 1.8e308, so the normal has to be formed from scaled edges.
  const DrawingScene huge = sceneAt(1e300);
  ASSERT_EQ(unit.items.size(), 2u);
  ASSERT_EQ(huge.items.size(), unit.items.size());
  for (size_t k = 0; k < unit.items.size(); ++k) {
    // The colours must be equal, not just close, and k pairs the faces by position, so the order
    // from far to near must also come out the same at both sizes.
    EXPECT_EQ(huge.items[k].colour.r, unit.items[k].colour.r) << k;
    EXPECT_EQ(huge.items[k].colour.g, unit.items[k].colour.g) << k;
    EXPECT_EQ(huge.items[k].colour.b, unit.items[k].colour.b) << k;
  }
}

}  // namespace
}  // namespace ek::viewer
