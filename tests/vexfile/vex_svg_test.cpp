/*
 * Checks the SVG text made from a drawing: its form, escaping and colours, the view of a solid
 * drawing, and what becomes of an entity whose style value cannot be used. The drawings are filled
 * in by hand, without writer or reader, so they can hold values that the writer does not produce.
 * The result of DrawingToSvg goes through CheckSvg for its structure and is then searched for
 * exact pieces of text, so a change of spacing or attribute form in the output shows up here.
 */
#include "viewer/vexfile/vex_svg.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"
#include "tests/vexfile/svg_check.h"

namespace ek::vexfile {
namespace {

VexEntity Make(const std::string& name, std::vector<Point3> points = {}) {
  VexEntity e;
  e.name = name;
  e.points = std::move(points);
  return e;
}

VexStyle Colour(int32_t number, const std::string& c1) {
  VexStyle s;
  s.keyword = "COLOR";
  s.number = number;
  s.rows = {{"C1", c1}, {"C2", c1}};
  return s;
}

// One entity of every kind, with texts that need escaping and Windows-1252
// characters above 127.
VexDrawing EveryKind() {
  VexDrawing d;
  d.header.title = "Tom & \"Jerry\" <1>";
  d.entities.push_back(Make("LINE", {{0, 0, 0}, {1, 0, 0}}));
  d.entities.back().styles[kColour] = 2;
  d.entities.push_back(Make("POLYLINE", {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}));
  VexEntity text = Make("RTEXT");
  text.sr = {0.5, 0.5, 0, 0, 0, 1.0};
  // The bytes B2 and 80 are the superscript two and the euro sign in Windows-1252. The blank after
  // \x80 is needed: without it the letter a would be read as one more hexadecimal digit.
  text.text = "kN/m\xB2 \x80 a<b & c";
  text.anchor = 5;
  d.entities.push_back(text);
  VexEntity dimension = Make("DIMENSION");
  dimension.chain = {0, 0.3, 0.5};
  d.entities.push_back(dimension);
  VexEntity point = Make("POINT");
  point.sr = {1, 1, 0, 0, 0, 0};
  d.entities.push_back(point);
  VexEntity fill = Make("FILL  !!! Solid", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}});
  fill.directColour = true;
  fill.c1 = 255;
  d.entities.push_back(fill);
  VexEntity surface = Make("SURFACE", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  // Faces name their points counting from 1, so {1, 2, 3} is the whole triangle.
  surface.faces = {{1, 2, 3}};
  d.entities.push_back(surface);
  // 16711680 is 0xFF0000. Red sits in the lowest byte, so the byte that is set here is blue.
  d.styles.push_back(Colour(2, "16711680"));
  return d;
}

TEST(VexSvg, EveryEntityIsOneElementOfAWellFormedDocument) {
  const VexDrawing drawing = EveryKind();
  const std::string svg = DrawingToSvg(drawing);
  const test::SvgShape shape = test::CheckSvg(svg);
  EXPECT_TRUE(shape.wellFormed) << shape.error;
  // Only direct children of the entities group are counted, so an entity drawn with several
  // elements, such as the dimension, has to be wrapped in one to keep the count at seven.
  EXPECT_EQ(shape.entityElements, 7);
  EXPECT_NE(svg.find("<title>Tom &amp; &quot;Jerry&quot; &lt;1&gt;</title>"), std::string::npos);
  // The two characters above 127 must come out as UTF-8: U+00B2 as C2 B2 and U+20AC as E2 82 AC.
  EXPECT_NE(svg.find(">kN/m\xC2\xB2 \xE2\x82\xAC a&lt;b &amp; c</text>"), std::string::npos);
  EXPECT_NE(svg.find("stroke=\"#0000ff\""), std::string::npos) << "colour 16711680 is blue";
  EXPECT_NE(svg.find("fill=\"#ff0000\""), std::string::npos) << "the direct colour 255 is red";

  // The checker refuses what is not well formed.
  for (const std::string& bad : {std::string("<a><b></a></b>"), std::string("<a x=1/>"), std::string("<a>&x;</a>"),
                                 std::string("<a></a><b/>"), std::string("<a>")}) {
    EXPECT_FALSE(test::CheckSvg(bad).wellFormed) << bad;
  }

  test::TempDir dir;
  std::string error;
  EXPECT_TRUE(WriteSvgFile(drawing, dir.File("every.svg"), error)) << error;
  EXPECT_EQ(dir.Read("every.svg"), svg);
  // The parent folder does not exist, so the file cannot be created and the call has to fail with
  // a message.
  EXPECT_FALSE(WriteSvgFile(drawing, dir.File("missing/every.svg"), error));
  EXPECT_FALSE(error.empty());
}

// The x of the first point of a <line> element.
double LineStart(const std::string& svg, size_t from, const char* attribute) {
  // The attribute chooses the coordinate, x1, y1, x2 or y2, of the first line element at or after
  // the given position; the caller must know that one follows. The 2 skips the equals sign and the
  // opening quote, and stod stops at the closing quote.
  const size_t at = svg.find(std::string(attribute) + "=\"", svg.find("<line", from));
  return std::stod(svg.substr(at + std::string(attribute).size() + 2));
}

// The refused entity leaves an empty group in its place, which keeps one element per entity. The
// values are a colour wider than 32 bits, infinities and NaNs, and 1e308, which is finite but
// still refused.
TEST(VexSvg, AnEntityWhoseStyleHoldsAValueTheWriterDoesNotWriteIsAnEmptyElement) {
  struct Case {
    const char* entity;
    VexStyleKind kind;
    const char* keyword;
    int32_t number;
    const char* code;
    const char* value;
  };
  const Case cases[] = {
      {"LINE", kColour, "COLOR", 2, "C1", "8421367120"},
      {"LINE", kLineType, "LINE", 22, "sp", "inf"},
      {"LINE", kLineType, "LINE", 22, "TY", "nan"},
      {"RTEXT", kTextStyle, "TEXT", 42, "hc", "1e308"},
      {"POINT", kPoint, "POINT", 102, "dm", "-nan"},
  };
  for (const Case& c : cases) {
    VexDrawing d;
    VexStyle style;
    style.keyword = c.keyword;
    style.number = c.number;
    style.rows = {{c.code, c.value}};
    d.styles = {style};
    VexEntity refused = Make(c.entity, {{5, 5, 0}, {6, 5, 0}});
    refused.text = "X";
    refused.styles[c.kind] = c.number;
    d.entities = {refused, Make("LINE", {{0, 0, 0}, {1, 0, 0}})};
    const std::string svg = DrawingToSvg(d);
    const size_t group = svg.find("<g id=\"entities\">\n");
    ASSERT_NE(group, std::string::npos);
    // The numbers are text lengths: 18 for the opening tag of the group with its line feed, 21 for
    // the empty element with its own. The placeholder must therefore be the very first child.
    EXPECT_EQ(svg.compare(group + 18, 21, "<g class=\"refused\"/>\n"), 0) << c.code << " " << c.value << "\n" << svg;
    EXPECT_NE(svg.find("<line "), std::string::npos) << "the other entity is drawn";
    EXPECT_EQ(svg.find("nan"), std::string::npos) << svg;
    EXPECT_EQ(svg.find("inf"), std::string::npos) << svg;
  }
}

TEST(VexSvg, ASolidDrawingIsSeenAlongTheDiagonal) {
  VexDrawing d;
  d.header.dm = 3;
  // Two lines through points on the diagonal (1, 1, 1) and a vertical one.
  d.entities.push_back(Make("LINE", {{0, 0, 0}, {2, 2, 2}}));
  d.entities.push_back(Make("LINE", {{1, 1, 1}, {1, 1, 5}}));
  const std::string svg = DrawingToSvg(d);
  EXPECT_TRUE(test::CheckSvg(svg).wellFormed);
  const size_t first = svg.find("<line");
  const size_t second = svg.find("<line", first + 1);
  // The diagonal collapses to one point, which the second line starts from.
  EXPECT_EQ(LineStart(svg, first, "x1"), LineStart(svg, first, "x2"));
  EXPECT_EQ(LineStart(svg, first, "y1"), LineStart(svg, first, "y2"));
  EXPECT_EQ(LineStart(svg, second, "x1"), LineStart(svg, first, "x1"));
  EXPECT_EQ(LineStart(svg, second, "x2"), LineStart(svg, second, "x1")) << "z is up";
  // The y axis of SVG points down, so the end with the larger z has the smaller y.
  EXPECT_LT(LineStart(svg, second, "y2"), LineStart(svg, second, "y1"));
}

}  // namespace
}  // namespace ek::vexfile
