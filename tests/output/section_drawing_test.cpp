#include "output/section_drawing.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/domain3d.h"
#include "engine/geometry.h"
#include "engine/shapes.h"
#include "store/action_records.h"
#include "store/element_record.h"
#include "store/groups.h"
#include "tests/fixtures/beam.h"
#include "tests/output/drawing_fixture.h"
#include "tests/output/text_layout.h"
#include "tests/support/seams/drawing_seams.h"

namespace ek {
namespace {

using test::ColourStyle;
using test::LineStyle;
using vexfile::VexEntity;

using test::kBarArea;
constexpr double kTol = 1e-9;

void ExpectPoint(const vexfile::Point3& p, double x, double y) {
  EXPECT_NEAR(p[0], x, kTol);
  EXPECT_NEAR(p[1], y, kTol);
  EXPECT_EQ(p[2], 0.0);
}

// The steps 0 .. count-1 that do not return, or that end the process. They
// run in order in a child process that names each step on a pipe as it
// starts it and that an alarm ends when a step takes 30 seconds (a drawing
// takes milliseconds, under the sanitizers on a busy machine too), so that a
// drawing that never returns fails the test instead of holding it up; the
// steps after one that did not return run in a new child.
std::vector<int32_t> StepsThatDoNotReturn(int32_t count, const std::function<void(int32_t)>& step) {
  std::vector<int32_t> failed;
  for (int32_t from = 0; from < count;) {
    int ends[2] = {-1, -1};
    if (::pipe(ends) != 0) {
      ADD_FAILURE() << "no pipe";
      break;
    }
    const pid_t child = ::fork();
    if (child < 0) {
      ::close(ends[0]);
      ::close(ends[1]);
      ADD_FAILURE() << "no child process";
      break;
    }
    if (child == 0) {
      ::close(ends[0]);
      for (int32_t k = from; k < count; ++k) {
        ::alarm(30);
        if (::write(ends[1], &k, sizeof k) != static_cast<ssize_t>(sizeof k)) ::_exit(2);
        step(k);
      }
      ::_exit(0);
    }
    ::close(ends[1]);
    int32_t last = from - 1;
    int32_t started = 0;
    for (int32_t k = from; k < count && ::read(ends[0], &started, sizeof started) == sizeof started; ++k) {
      last = started;
    }
    ::close(ends[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child) {
      ADD_FAILURE() << "the child process is lost";
      break;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) break;
    if (last < from) {
      ADD_FAILURE() << "the child ended before its first step";
      break;
    }
    failed.push_back(last);
    from = last + 1;
  }
  return failed;
}

// A geometry element of the group with its parameters and its polygon, as
// the masks store it.
void PutElement(int32_t group, int32_t shape, const std::vector<double>& params, const std::vector<Vertex>& vertices) {
  auto element = std::make_unique<GeometryElement>();
  std::memset(element.get(), 0, sizeof *element);
  element->head.type = shape;
  element->head.rows = static_cast<int32_t>(params.size());
  for (size_t k = 0; k < params.size(); ++k) element->params[k] = params[k];
  element->head.items = static_cast<int32_t>(vertices.size());
  for (size_t k = 0; k < vertices.size(); ++k) element->vertices[k] = vertices[k];
  BoxPacketPut(element.get(), sizeof *element, 1, 1000 + group, 1);
  GroupPresentFlags()[group - 1] = 1;
}

// A parametric shape with the polygon its parameters give; the inscribed
// polygon keeps its vertex count, sides, in the first bytes of its fourth
// parameter. Returns the polygon.
std::vector<Vertex> PutShape(int32_t group, int32_t shape, const std::vector<double>& params, int32_t sides = 0) {
  double slots[kMaxShapeParams] = {};
  std::copy(params.begin(), params.end(), slots);
  if (shape == kShapeRegularPolygon) std::memcpy(&slots[3], &sides, sizeof sides);
  int32_t count = 0;
  EXPECT_EQ(GetSezGeoNV(slots, count, shape), 0) << shape;
  std::vector<Vertex> vertices(kMaxVertices);
  EXPECT_EQ(GetSezGeoXY(slots, vertices.data(), shape), 0) << shape;
  vertices.resize(static_cast<size_t>(count));
  PutElement(group, shape, std::vector<double>(slots, slots + params.size()), vertices);
  return vertices;
}

class SectionDrawingTest : public test::DrawingTest {
 protected:
  // The example: a 300 x 500 mm concrete rectangle centred on the origin
  // with four 20 mm bars at (±110, ±210) mm.
  void PutExample() {
    PutRectangle(kGroupConcrete, test::kBeamWidth, test::kBeamDepth);
    PutBars(kGroupBars, test::kBeamBars);
  }

  static void PutTendons(const std::vector<TendonRow>& rows) {
    auto element = std::make_unique<TendonElement>();
    std::memset(element.get(), 0, sizeof *element);
    element->head.type = kTendonLayoutList;
    element->head.items = static_cast<int32_t>(rows.size());
    for (size_t k = 0; k < rows.size(); ++k) element->tendons[k] = rows[k];
    BoxPacketPut(element.get(), sizeof *element, 1, 1006, 1);
    GroupPresentFlags()[kGroupTendons - 1] = 1;
  }

  static void PutBarRows(int32_t group, const std::vector<BarRow>& rows) {
    auto element = std::make_unique<BarElement>();
    std::memset(element.get(), 0, sizeof *element);
    element->head.type = kBarLayoutList;
    element->head.items = static_cast<int32_t>(rows.size());
    for (size_t k = 0; k < rows.size(); ++k) element->bars[k] = rows[k];
    BoxPacketPut(element.get(), sizeof *element, 1, 1000 + group, 1);
    GroupPresentFlags()[group - 1] = 1;
  }

  // The lines of the given line type, in order.
  std::vector<const VexEntity*> LinesOfType(int32_t lineType) const {
    std::vector<const VexEntity*> out;
    for (const VexEntity* e : Named("LINE")) {
      if (e->styles[vexfile::kLineType] == LineStyle(lineType)) out.push_back(e);
    }
    return out;
  }
};

TEST_F(SectionDrawingTest, TheExampleSection) {
  PutExample();
  const std::string bytes = Draw(kViewSection);
  const DrawingState& d = CurrentDrawingState();
  EXPECT_NEAR(d.xmin, -0.15, kTol);
  EXPECT_NEAR(d.xmax, 0.15, kTol);
  EXPECT_NEAR(d.ymin, -0.25, kTol);
  EXPECT_NEAR(d.ymax, 0.25, kTol);
  EXPECT_EQ(d.zmin, 0.0);
  EXPECT_EQ(d.zmax, 0.0);
  EXPECT_NEAR(d.drawingSize, 0.5, kTol);
  EXPECT_NE(bytes.find("\r\nPP 5.00000000E-01,5.00000000E-01,5.00000000E-01,1.20000000,,2.35000000\r\n"),
            std::string::npos);

  // The axes with their arrowheads, turned like the section.
  const std::vector<const VexEntity*> lines = Named("LINE");
  ASSERT_EQ(lines.size(), 6u);
  ExpectPoint(lines[0]->points[0], 0.2, 0.0);
  ExpectPoint(lines[0]->points[1], -0.2, 0.0);
  ExpectPoint(lines[1]->points[0], -0.2 + 0.025, -0.0075);
  ExpectPoint(lines[2]->points[0], -0.2 + 0.025, 0.0075);
  ExpectPoint(lines[2]->points[1], -0.2, 0.0);
  ExpectPoint(lines[3]->points[0], 0.0, 0.3);
  ExpectPoint(lines[3]->points[1], 0.0, -0.3);
  ExpectPoint(lines[5]->points[0], 0.0075, -0.3 + 0.025);
  for (const VexEntity* line : lines) {
    EXPECT_EQ(line->styles[vexfile::kColour], ColourStyle(1));
    EXPECT_EQ(line->styles[vexfile::kLineType], LineStyle(1));
  }
  const VexEntity* x = TextEntity("X");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->anchor, 8);
  EXPECT_NEAR(x->ms, 0.75, kTol);
  ASSERT_NE(TextEntity("Y"), nullptr);
  EXPECT_EQ(TextEntity("Y")->anchor, 6);

  // The outline, closed in four steps, and its two overall dimensions.
  const std::vector<const VexEntity*> outlines = Named("POLYLINE");
  ASSERT_EQ(outlines.size(), 1u);
  ASSERT_EQ(outlines[0]->points.size(), 5u);
  ExpectPoint(outlines[0]->points[0], -0.15, -0.25);
  ExpectPoint(outlines[0]->points[4], -0.15, -0.25);
  EXPECT_NE(bytes.find("\r\nHC 9\r\nHL 23\r\n"), std::string::npos);
  // The horizontal one would stand at -(0.25 + 0.125), its distance over the
  // label "Y" below the y axis's tip at -0.30 (0.05 x 0.75 high): it goes
  // below the label by a quarter of its text's height (0.08 x 0.5), with its
  // text of 1.25 heights above the line.
  const std::vector<const VexEntity*> dimensions = Named("DIMENSION");
  ASSERT_EQ(dimensions.size(), 2u);
  EXPECT_NEAR(dimensions[0]->sr[0], -0.15, kTol);
  EXPECT_NEAR(dimensions[0]->sr[1], -0.30 - 0.0375 - 0.01 - 0.05, kTol);
  EXPECT_EQ(dimensions[0]->sr[5], 0.0);
  EXPECT_NEAR(dimensions[0]->chain.at(1), 0.3, kTol);
  EXPECT_NEAR(dimensions[1]->sr[0], 0.275, kTol);
  EXPECT_NEAR(dimensions[1]->sr[1], -0.25, kTol);
  EXPECT_NE(bytes.find("\r\nsr 2.75000000E-01,-2.50000000E-01,,,,1.57079633\r\n"), std::string::npos);
  EXPECT_NEAR(dimensions[1]->chain.at(1), 0.5, kTol);
  EXPECT_NEAR(dimensions[1]->ms, 0.5, kTol);

  // Four bars at the nominal size of a 20 mm bar.
  const std::vector<const VexEntity*> bars = Named("POINT");
  ASSERT_EQ(bars.size(), 4u);
  ExpectPoint({bars[0]->sr[0], bars[0]->sr[1], bars[0]->sr[2]}, -0.11, -0.21);
  size_t at = 0;
  int32_t count = 0;
  while ((at = bytes.find("\r\nPOINT\r\nHM 1\r\nsr ", at + 1)) != std::string::npos) {
    const std::string rows = "\r\nms 9.37500000E-01\r\nHC 12\r\nHP 102\r\n";
    EXPECT_EQ(bytes.compare(bytes.find("\r\nms ", at), rows.size(), rows), 0);
    ++count;
  }
  EXPECT_EQ(count, 4);
  test::KeepSvg(parsed, "section");

  // The same bytes again after a 3D drawing, whose z enters no later header.
  const DomainSurfaceExtent extent{1.0, -5e5, 4e5, -3e5, 3e5, -9e6, 2e6};
  PutPacket(kPkSurfaceExtent, &extent, sizeof extent, 1);
  Draw(kViewDomain3D);
  EXPECT_NEAR(CurrentDrawingState().zmin, -9e3, 1e-6);
  EXPECT_EQ(Draw(kViewSection), bytes);
}

// Where no text meets another the dimensions stand where they belong: the
// rectangle (0, 0)-(0.3, 0.5) has its horizontal dimension from (-0.3, -0.625)
// and its vertical one from (0.125, -0.5), clear of the label "Y" at the y
// axis's tip (0, -0.55).
TEST_F(SectionDrawingTest, DimensionsClearOfEveryTextStandWhereTheyBelong) {
  PutRectangle(kGroupConcrete, 0.3, 0.5, 0.15, 0.25);
  Draw(kViewSection);
  const std::vector<const VexEntity*> dimensions = Named("DIMENSION");
  ASSERT_EQ(dimensions.size(), 2u);
  EXPECT_NEAR(dimensions[0]->sr[0], -0.3, kTol);
  EXPECT_NEAR(dimensions[0]->sr[1], -0.625, kTol);
  EXPECT_NEAR(dimensions[0]->chain.at(1), 0.3, kTol);
  EXPECT_NEAR(dimensions[1]->sr[0], 0.125, kTol);
  EXPECT_NEAR(dimensions[1]->sr[1], -0.5, kTol);
  EXPECT_NEAR(dimensions[1]->chain.at(1), 0.5, kTol);
  ASSERT_NE(TextEntity("Y"), nullptr);
  EXPECT_NEAR(TextEntity("Y")->sr[1], -0.55, kTol);
  EXPECT_TRUE(test::Overlaps(parsed).empty());
}

// The axes' labels are 0.05 x (1 + s) / 2 high for a drawing of size s, so
// on a small drawing whose section keeps to the side the axes point to they
// would meet: "X" then ends a quarter of their height left of "Y" (a capital
// taken as 0.75 of its height wide), "Y" still hangs from its tip. A square
// of 0.02 m from (-0.02, -0.02) to the origin: labels 0.0255 high, the tips
// at 0.002 from the origin, "X" ending at -(0.0255 x 0.375 + 0.0255 / 4).
// One of 0.2 m keeps "X" on its tip at -0.02, 0.02 - 0.03 x 0.375 clear of "Y".
TEST_F(SectionDrawingTest, OnASmallDrawingXMovesOnAlongItsAxisPastY) {
  const struct {
    double side, x, yTip;
  } cases[] = {{0.02, -0.0159375, -0.002}, {0.2, -0.02, -0.02}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    BoxFree(DocumentBox());
    BoxInit(DocumentBox());
    PutRectangle(kGroupConcrete, c.side, c.side, -0.5 * c.side, -0.5 * c.side);
    const std::string bytes = Draw(kViewSection);
    test::KeepDrawing(bytes, parsed, "section-axes-labels-" + std::to_string(std::lround(1000 * c.side)) + "mm");
    const VexEntity* x = TextEntity("X");
    const VexEntity* y = TextEntity("Y");
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    EXPECT_NEAR(x->sr[0], c.x, kTol);
    EXPECT_EQ(x->sr[1], 0.0);
    EXPECT_EQ(x->anchor, 8);
    EXPECT_EQ(y->sr[0], 0.0);
    EXPECT_NEAR(y->sr[1], c.yTip, kTol);
    EXPECT_EQ(test::Overlaps(parsed), std::vector<std::string>{});
  }
}

TEST_F(SectionDrawingTest, ARefusedSectionShowsItsBoxOncePerFile) {
  PutExample();
  // More tendons than the section model holds.
  auto element = std::make_unique<TendonElement>();
  std::memset(element.get(), 0, sizeof *element);
  element->head.type = kTendonLayoutList;
  element->head.items = kMaskMaxTendons + 1;
  BoxPacketPut(element.get(), sizeof *element, 1, 1006, 1);
  GroupPresentFlags()[kGroupTendons - 1] = 1;
  shell.AnswerBoxes({kIdOk});
  Draw(kViewSection);
  EXPECT_EQ(shell.boxes.size(), 1u);
  // Only the axes of an empty section.
  EXPECT_EQ(Named("LINE").size(), 6u);
  EXPECT_TRUE(Named("POLYLINE").empty());
  EXPECT_EQ(CurrentDrawingState().drawingSize, 1.0);
  shell.AnswerBoxes({kIdOk});
  Draw(kViewSection);
  EXPECT_EQ(shell.boxes.size(), 2u) << "the next file asks again";
}

TEST_F(SectionDrawingTest, SecondCastingBarsAndTendons) {
  PutRectangle(kGroupConcrete, 0.3, 0.5, 0.15, 0.25);
  PutRectangle(kGroupSecondCasting, 0.3, 0.2, 0.15, 0.6);
  const double thin = 3.141592653589793 * 0.001 * 0.001;  // Ø2
  PutBars(kGroupSecondBars, {{0.1, 0.6, thin}});
  PutTendons({{0.2, 0.1, 3.141592653589793 * 0.0055 * 0.0055, 0.0, 0.0}});
  Draw(kViewSection);
  EXPECT_NEAR(CurrentDrawingState().drawingSize, 0.7, kTol);
  const std::vector<const VexEntity*> outlines = Named("POLYLINE");
  ASSERT_EQ(outlines.size(), 2u);
  EXPECT_EQ(outlines[1]->styles[vexfile::kColour], ColourStyle(6));
  // The second casting's dimensions stand above and left of its drawn shape;
  // the one above, which would lie on the concrete at 0.075 - 0.5, stands
  // above the concrete's drawn top (0) by a quarter of its text's height
  // (0.08 x 0.7) and its tick (0.025 x 0.7).
  const std::vector<const VexEntity*> dimensions = Named("DIMENSION");
  ASSERT_EQ(dimensions.size(), 4u);
  EXPECT_NEAR(dimensions[2]->sr[0], -0.3, kTol);
  EXPECT_NEAR(dimensions[2]->sr[1], 0.014 + 0.0175, kTol);
  EXPECT_NEAR(dimensions[2]->chain.at(1), 0.3, kTol);
  EXPECT_NEAR(dimensions[3]->sr[0], -0.375, kTol);
  EXPECT_NEAR(dimensions[3]->sr[1], -0.7, kTol);
  EXPECT_NEAR(dimensions[3]->chain.at(1), 0.2, kTol);
  // A bar below 4 mm is drawn as one of 4 mm, scaled by the drawing size;
  // an 11 mm tendon at its nominal size, not scaled.
  const std::vector<const VexEntity*> points = Named("POINT");
  ASSERT_EQ(points.size(), 2u);
  EXPECT_NEAR(points[0]->ms, 0.85 * 0.25, kTol);
  EXPECT_EQ(points[0]->styles[vexfile::kPoint], 103);
  EXPECT_NEAR(points[1]->ms, 1.0, kTol);
  EXPECT_EQ(points[1]->styles[vexfile::kPoint], 104);
  EXPECT_EQ(points[1]->styles[vexfile::kColour], ColourStyle(2));

  DocSettings().barDrawingSize = 1;  // fixed size
  Draw(kViewSection);
  EXPECT_NEAR(Named("POINT")[0]->ms, 0.85, kTol);
  EXPECT_NEAR(Named("POINT")[1]->ms, 1.0, kTol);
}

// In a section 2e254 m wide a bar of 1e241 m² (a diameter of 3.6e120 m: its
// size, 1e254 x 2.2e122, is beyond every number) and a tendon of 1e308 m²
// (4A/pi overflows) are left out; the bar of 2 mm is drawn at
// (1 + 2e254) / 2 x 0.25 and the tendon of 11 mm at its nominal size, and
// the viewer reads the drawing.
TEST_F(SectionDrawingTest, APointWhoseSizeNoNumberHoldsIsLeftOut) {
  PutRectangle(kGroupConcrete, 2e254, 1.0);
  const double thin = 3.141592653589793 * 0.001 * 0.001;  // Ø2
  PutBars(kGroupBars, {{0.1, 0.2, thin}, {0.3, 0.2, 1e241}});
  PutTendons({{0.2, 0.1, 1e308, 0.0, 0.0}, {0.2, -0.1, 3.141592653589793 * 0.0055 * 0.0055, 0.0, 0.0}});
  Draw(kViewSection);
  const std::vector<const VexEntity*> points = Named("POINT");
  ASSERT_EQ(points.size(), 2u);
  EXPECT_NEAR(points[0]->ms / 2.5e253, 1.0, 1e-8);
  EXPECT_EQ(points[0]->styles[vexfile::kPoint], 102);
  EXPECT_NEAR(points[0]->sr[0], -0.1, kTol);
  EXPECT_NEAR(points[1]->ms, 1.0, kTol);
  EXPECT_EQ(points[1]->styles[vexfile::kPoint], 104);
  EXPECT_NEAR(points[1]->sr[1], 0.1, kTol);
}

TEST_F(SectionDrawingTest, AConfinedSectionLeavesTheGroupFlagsAsTheyWere) {
  DocSettings().calcMethod = kMethodSlu;
  DocSettings().confinedMode = 2;
  PutExample();
  ConfinedConcreteData confined{};
  confined.bx = 0.2;
  confined.by = 0.4;
  PutPacket(kPkConfinedConcrete, &confined, sizeof confined, 1);
  const std::vector<int32_t> before(GroupPresentFlags(), GroupPresentFlags() + 6);
  Draw(kViewSection);
  EXPECT_EQ(std::vector<int32_t>(GroupPresentFlags(), GroupPresentFlags() + 6), before);
  // The cover (12 vertices) and the confined core, drawn as the second casting.
  const std::vector<const VexEntity*> outlines = Named("POLYLINE");
  ASSERT_EQ(outlines.size(), 2u);
  EXPECT_EQ(outlines[0]->points.size(), 13u);
  EXPECT_EQ(outlines[1]->points.size(), 5u);
}

// The allowable-stress results of one load condition: a result set of six
// rows per packet.
class StressDrawingTest : public SectionDrawingTest {
 protected:
  void SetUp() override {
    SectionDrawingTest::SetUp();
    DocSettings().calcMethod = kMethodMta;
    DocSettings().analysisType = 1;
    CurrentLoadCondition() = 1;
  }

  // A row with the plane ez + cy·y and its intercepts.
  static MtaGroupResult Row(double ez, double cx, double cy, double sigmaMin, double sigmaMax) {
    MtaGroupResult r;
    r.ez = ez;
    r.cx = cx;
    r.cy = cy;
    r.xIntercept = cx != 0.0 ? -ez / cx : 1e100;
    r.yIntercept = cy != 0.0 ? -ez / cy : 1e100;
    r.sigmaMin = sigmaMin;
    r.sigmaMax = sigmaMax;
    return r;
  }

  static void PutSets(const std::vector<MtaGroupResult>& first, const std::vector<MtaGroupResult>& final) {
    PutPacket(kPkMtaResults1, first.data(), first.size() * sizeof(MtaGroupResult), 1);
    PutPacket(kPkMtaResults2, final.data(), final.size() * sizeof(MtaGroupResult), 1);
  }

  // The extents and sizes of the example section's drawing, for a drawing
  // that draws the neutral axes alone: the section from (-0.15, -0.25) to
  // (0.15, 0.25), drawing size 0.5, size factor 0.5 (labels 0.025 high).
  static void ExampleExtents() {
    DrawingState& d = CurrentDrawingState();
    d.xmin = -0.15;
    d.xmax = 0.15;
    d.ymin = -0.25;
    d.ymax = 0.25;
    d.drawingSize = 0.5;
    d.sizeFactor = 0.5;
  }
};

TEST_F(StressDrawingTest, NeutralAxisCompressedZoneAndLegend) {
  PutExample();
  std::vector<MtaGroupResult> rows(6);
  rows[1] = Row(-5e-4, 0.0, 5e-3, -8000e3, 1000e3);
  rows[3] = Row(-5e-4, 0.0, 5e-3, -100000e3, 200000e3);
  PutSets(rows, rows);
  const std::string bytes = Draw(100101);

  const std::vector<const VexEntity*> axes = LinesOfType(3);
  ASSERT_EQ(axes.size(), 1u);
  ExpectPoint(axes[0]->points[0], 0.4, -0.1);
  ExpectPoint(axes[0]->points[1], -0.4, -0.1);
  EXPECT_EQ(axes[0]->styles[vexfile::kColour], 9);
  const VexEntity* label = TextEntity("C");
  ASSERT_NE(label, nullptr);
  EXPECT_NEAR(label->sr[0], 0.424, kTol);
  EXPECT_NEAR(label->sr[1], -0.1, kTol);
  EXPECT_EQ(label->sr[5], 0.0);
  EXPECT_EQ(label->anchor, 5);
  EXPECT_NEAR(label->ms, 0.5, kTol);

  // The concrete takes no tension: one solid fill of the compressed part.
  const std::vector<const VexEntity*> fills = Named("FILL  !!! Solid");
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0]->styles[vexfile::kColour], 8);
  ASSERT_EQ(fills[0]->points.size(), 5u);
  for (const vexfile::Point3& p : fills[0]->points) EXPECT_GE(p[1], -0.1 - kTol);

  const std::vector<std::string> legend = {"SEZIONE IN CALCESTRUZZO",          "sigma- :   -8000.00 kN/m²",
                                           "sigma+ :",                         "ARMATURE SEZIONE IN CALCESTRUZZO",
                                           "sigma- : -100000.00 kN/m²",        "sigma+ :  200000.00 kN/m²"};
  std::vector<std::string> texts = Texts();
  ASSERT_GE(texts.size(), 7u);
  for (size_t k = 0; k < legend.size(); ++k) EXPECT_EQ(test::Utf8(texts[1 + k]), legend[k]) << k;
  const VexEntity* first = TextEntity(test::Ansi(legend[0]));
  ASSERT_NE(first, nullptr);
  EXPECT_NEAR(first->sr[0], 0.6, kTol);
  EXPECT_EQ(first->sr[1], 0.0);
  EXPECT_NEAR(first->ms, 0.6, kTol);
  EXPECT_EQ(first->anchor, 3);
  EXPECT_NEAR(TextEntity(test::Ansi(legend[1]))->sr[1], -0.048, kTol);
  test::KeepSvg(parsed, "section-stresses");

  // With tension the concrete's tensile stress and tensioned part show too.
  DocSettings().concreteTension = 1;
  Draw(100101);
  EXPECT_EQ(test::Utf8(Texts()[3]), "sigma+ :    1000.00 kN/m²");
  ASSERT_EQ(Named("FILL  !!! Solid").size(), 2u);
  EXPECT_EQ(Named("FILL  !!! Solid")[1]->styles[vexfile::kColour], 7);

  // Condition 2 has no result set: no overlay and no legend.
  CurrentLoadCondition() = 2;
  Draw(100102);
  EXPECT_TRUE(LinesOfType(3).empty());
  EXPECT_TRUE(Named("FILL  !!! Solid").empty());
  EXPECT_EQ(Texts(), (std::vector<std::string>{"X", "Y"}));
}

TEST_F(StressDrawingTest, TwoPhasesDrawTheFirstAxesAgain) {
  PutRectangle(kGroupSteel, 0.3, 0.1, 0.0, -0.3);
  PutExample();
  PutRectangle(kGroupSecondCasting, 0.3, 0.1, 0.0, 0.3);
  std::vector<MtaGroupResult> first(6), final(6);
  // Each group's neutral axis crosses it.
  const double middle[3] = {-0.3, 0.05, 0.3};
  for (int32_t g = 0; g < 3; ++g) {
    first[g] = Row(-1e-3 * middle[g], 0.0, 1e-3, -1e6, 1e6);
    final[g] = Row(-2e-3 * middle[g], 1e-4, 2e-3, -2e6, 2e6);
  }
  PutSets(first, final);
  Draw(100101);
  std::vector<std::string> labels;
  for (const std::string& text : Texts()) {
    if (text.size() <= 2 && text != "X" && text != "Y") labels.push_back(text);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"A1", "C1", "A2", "C2", "G"}));
  // Fills of the final state: groups 3, 2, 1, and the steel's tensioned part.
  const std::vector<const VexEntity*> fills = Named("FILL  !!! Solid");
  ASSERT_EQ(fills.size(), 4u);
  EXPECT_EQ(fills[0]->styles[vexfile::kColour], 8);
  EXPECT_EQ(fills[2]->styles[vexfile::kColour], 11);
  EXPECT_EQ(fills[3]->styles[vexfile::kColour], 10);
}

TEST_F(StressDrawingTest, AxesFarFromTheSectionAreLeftOut) {
  PutExample();
  std::vector<MtaGroupResult> rows(6);
  rows[1] = Row(-5e-2, 0.0, 1e-3, -1e6, 0.0);   // y = 50 m, far outside
  PutSets(rows, rows);
  Draw(100101);
  EXPECT_TRUE(LinesOfType(3).empty());
  ASSERT_EQ(Named("FILL  !!! Solid").size(), 1u) << "the whole outline compressed";
  EXPECT_EQ(Named("FILL  !!! Solid")[0]->points.size(), 5u);

  // A vertical axis: the y intercept (1e100) is not used.
  rows[1] = Row(-5e-4, 5e-3, 0.0, -1e6, 0.0);
  PutSets(rows, rows);
  Draw(100101);
  const std::vector<const VexEntity*> axes = LinesOfType(3);
  ASSERT_EQ(axes.size(), 1u);
  ExpectPoint(axes[0]->points[0], -0.1, 0.5);
  ExpectPoint(axes[0]->points[1], -0.1, -0.5);
  EXPECT_NEAR(TextEntity("C")->sr[5], -1.5707963267948966, 1e-8);

  // A horizontal axis with the curvature turned: its label upside down.
  rows[1] = Row(5e-4, 0.0, -5e-3, -1e6, 0.0);
  PutSets(rows, rows);
  Draw(100101);
  EXPECT_NEAR(std::fabs(TextEntity("C")->sr[5]), 3.141592653589793, 1e-8);
}

// A section of a centimetre, (0, 0) to (0.01, 0.01), under a level neutral
// axis at y = 0.02: the label "C" (0.0005 high) would stand just beyond the
// axis's first end, at (0.0056, -0.02), on the label "Y", which hangs from
// (0, -0.011) 0.02525 high and reaches 0.375 x 0.02525 to either side. It
// moves on along its axis until its circle (of radius 0.0003125, half the
// diagonal of its 0.000375 x 0.0005) is a quarter of its height clear of "Y".
TEST_F(StressDrawingTest, ANeutralAxisLabelMovesOnAlongItsAxisPastTheAxesLabels) {
  PutRectangle(kGroupConcrete, 0.01, 0.01, 0.005, 0.005);
  std::vector<MtaGroupResult> rows(6);
  rows[1] = Row(-2e-5, 0.0, 1e-3, -1e6, 0.0);
  PutSets(rows, rows);
  test::KeepDrawing(Draw(100101), parsed, "section-neutral-axis-label-past-y");
  const VexEntity* label = TextEntity("C");
  ASSERT_NE(label, nullptr);
  EXPECT_NEAR(label->sr[1], -0.02, kTol);
  const double clear = 0.375 * 0.02525 + 0.0003125 + 0.25 * 0.0005;
  EXPECT_GE(label->sr[0], clear);
  EXPECT_LT(label->sr[0], clear + 0.0005);
  EXPECT_EQ(test::Overlaps(parsed), std::vector<std::string>{});
}

// The same past the distances of the dimensions and the other texts placed
// before the labels: the label of a level axis at y = 0.1 of the example
// section would stand at (0.424, -0.1), 0.025 high, the radius of its circle
// 0.015625; two distances lie one beyond the other on its way. It ends
// beyond both, its circle a quarter of its height clear of each.
TEST_F(StressDrawingTest, ANeutralAxisLabelMovesOnAlongItsAxisPastTheTextsPlacedBeforeIt) {
  GroupPresentFlags()[kGroupConcrete - 1] = 1;
  std::vector<MtaGroupResult> rows(6);
  rows[1] = Row(-5e-4, 0.0, 5e-3, -1e6, 0.0);
  const std::vector<TextArea> distances = {{0.41, 0.44, -0.12, -0.08}, {0.45, 0.47, -0.11, -0.09}};
  std::vector<PlacedLabel> written;
  SetCadDrawingForTests([&](int32_t) {
    ExampleExtents();
    LabelPlaces places{distances, {}};
    DrawNeutralAxes(rows.data(), 1, 0, places);
    written = places.written;
  });
  Draw(kViewEmpty);
  const VexEntity* label = TextEntity("C");
  ASSERT_NE(label, nullptr);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_NEAR(written[0].radius, 0.015625, kTol);
  EXPECT_NEAR(label->sr[0], written[0].x, kTol);
  EXPECT_NEAR(label->sr[1], -0.1, kTol);
  EXPECT_GE(label->sr[0], 0.47 + 0.015625 + 0.25 * 0.025);
  EXPECT_LT(label->sr[0], 0.47 + 0.025 + 0.015625 + 0.25 * 0.025);
}

// A label along a turned axis meets a text as it is turned. The axis of
// the plane −x + y at 45° runs from (0.4, 0.4) as drawn, its label "C" at
// (0.424, 0.424), turned by π/4, 0.01875 wide and 0.025 high: level it
// would reach 0.009375 to its right, turned it reaches (0.009375 + 0.0125)
// / √2 = 0.015468 to either side. A box 0.01 square whose left side stands
// 0.012 to the right of the label meets the turned text, which moves on
// along its axis until its circle (radius 0.015625) is a quarter of its
// height clear of the box above it: y ≥ 0.429 + 0.015625 + 0.00625. The
// same box 0.017 to the right is clear of the turned text too, which then
// stays where it starts.
TEST_F(StressDrawingTest, ALabelAlongATurnedAxisMeetsTheTextsAsTurned) {
  GroupPresentFlags()[kGroupConcrete - 1] = 1;
  std::vector<MtaGroupResult> rows(6);
  rows[1] = Row(0.0, -1e-3, 1e-3, -1e6, 0.0);
  struct Case {
    double boxLeft;
    bool moves;
  } const cases[] = {{0.436, true}, {0.441, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.boxLeft);
    const std::vector<TextArea> obstacle = {{c.boxLeft, c.boxLeft + 0.01, 0.419, 0.429}};
    SetCadDrawingForTests([&](int32_t) {
      ExampleExtents();
      LabelPlaces places{obstacle, {}};
      DrawNeutralAxes(rows.data(), 1, 0, places);
    });
    Draw(kViewEmpty);
    const VexEntity* label = TextEntity("C");
    ASSERT_NE(label, nullptr);
    EXPECT_NEAR(label->sr[5], kPi / 4, 1e-8);  // as written, to 9 decimals
    EXPECT_NEAR(label->sr[1], label->sr[0], kTol) << "on its axis";
    if (c.moves) {
      const double clear = 0.429 + 0.015625 + 0.25 * 0.025;
      EXPECT_GE(label->sr[1], clear);
      EXPECT_LT(label->sr[1], clear + 0.25 * 0.025);
    } else {
      EXPECT_NEAR(label->sr[0], 0.424, kTol);
    }
  }
}

// Composite sections: the dimensions of every outline, the axes' labels and
// the legend of a load condition clear of one another and of the outlines.
TEST_F(StressDrawingTest, TheTextsOfACompositeSectionKeepClearOfOneAnotherAndOfTheOutlines) {
  constexpr double bar = 3.141592653589793 * 0.008 * 0.008;  // Ø16
  // A steel I-beam 150 x 300 (flanges 10, web 7) from y = 0 to 0.30.
  const auto beam = [] {
    PutPolygon(kGroupSteel, {{-0.075, 0.0}, {0.075, 0.0}, {0.075, 0.01}, {0.0035, 0.01}, {0.0035, 0.29},
                             {0.075, 0.29}, {0.075, 0.30}, {-0.075, 0.30}, {-0.075, 0.29}, {-0.0035, 0.29},
                             {-0.0035, 0.01}, {-0.075, 0.01}});
  };
  struct Case {
    const char* name;
    std::function<void()> put;
  };
  const std::vector<Case> cases = {
      {"steel-slab",
       [&] {
         beam();
         PutRectangle(kGroupConcrete, 1.0, 0.12, 0.0, 0.36);
         PutBars(kGroupBars, {{-0.4, 0.34, bar}, {0.0, 0.34, bar}, {0.4, 0.34, bar}});
       }},
      {"precast-second-casting",
       [&] {
         PutRectangle(kGroupConcrete, 0.3, 0.5, 0.0, 0.25);
         PutRectangle(kGroupSecondCasting, 0.8, 0.15, 0.0, 0.575);
         PutBars(kGroupBars, {{-0.1, 0.04, bar}, {0.1, 0.04, bar}});
         PutBars(kGroupSecondBars, {{-0.3, 0.6, bar}, {0.3, 0.6, bar}});
       }},
      {"steel-slab-second-casting",
       [&] {
         beam();
         PutRectangle(kGroupConcrete, 0.8, 0.06, 0.0, 0.33);
         PutRectangle(kGroupSecondCasting, 0.8, 0.10, 0.0, 0.41);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoxFree(DocumentBox());
    BoxInit(DocumentBox());
    for (int32_t& flag : GroupPresentFlags()) flag = 0;
    c.put();
    // One plane for every group, its neutral axis through the middle of the section.
    std::vector<MtaGroupResult> first(6), final(6);
    for (int32_t g = 0; g < 6; ++g) {
      first[g] = Row(-1e-3 * 0.25, 0.0, 1e-3, -6e6, 2e6);
      final[g] = Row(-2e-3 * 0.3, 2e-4, 2e-3, -9e6, 3e6);
    }
    PutSets(first, final);
    for (const int32_t view : {kViewSection, kViewLoadConditionFirst}) {
      const std::string bytes = Draw(view);
      EXPECT_EQ(test::Overlaps(parsed), std::vector<std::string>{}) << view;
      test::KeepDrawing(bytes, parsed, std::string("section-") + c.name + (view == kViewSection ? "" : "-stresses"));
    }
  }
}

// A steel beam under a slab as a newcomer enters it: a rolled I (Bal, Ban,
// H, Hal, Rr) centred on the origin and a slab of 1.2 x 0.15 m on its top
// flange, in metres as typed, in metres cut to the three decimals of a new
// document's length fields (tw 0.007, tf 0.011), and typed in millimetres;
// the steel entered first or the concrete first. Its dimensions once moved
// for ever, a move landing each time where it started.
TEST_F(SectionDrawingTest, ASteelBeamUnderASlabIsDrawn) {
  struct Case {
    std::string name;
    double unit;  // metres per unit typed
    std::vector<double> beam, slab;
    bool steelFirst;
  };
  std::vector<Case> cases;
  for (const bool steelFirst : {true, false}) {
    const std::string order = steelFirst ? "-steel-first" : "-concrete-first";
    cases.push_back({"m" + order, 1.0, {0, 0, 0.150, 0.0071, 0.300, 0.0107, 0.015}, {0, 0.225, 1.2, 0.15}, steelFirst});
    cases.push_back(
        {"m-3-decimals" + order, 1.0, {0, 0, 0.150, 0.007, 0.300, 0.011, 0.015}, {0, 0.225, 1.2, 0.15}, steelFirst});
    cases.push_back({"mm" + order, 0.001, {0, 0, 150, 7.1, 300, 10.7, 15}, {0, 225, 1200, 150}, steelFirst});
  }
  const auto put = [&](const Case& c) {
    BoxFree(DocumentBox());
    BoxInit(DocumentBox());
    for (int32_t& flag : GroupPresentFlags()) flag = 0;
    std::vector<double> beam = c.beam, slab = c.slab;
    for (double& v : beam) v *= c.unit;
    for (double& v : slab) v *= c.unit;
    for (int32_t k = 0; k < 2; ++k) {
      if ((k == 0) == c.steelFirst) {
        PutShape(kGroupSteel, kShapeRolledI, beam);
      } else {
        PutShape(kGroupConcrete, kShapeRectangleXY, slab);
      }
    }
  };
  const auto count = static_cast<int32_t>(cases.size());
  const std::vector<int32_t> failed = StepsThatDoNotReturn(count, [&](int32_t k) {
    put(cases[static_cast<size_t>(k)]);
    Draw(kViewSection);
  });
  for (int32_t k = 0; k < count; ++k) {
    const Case& c = cases[static_cast<size_t>(k)];
    SCOPED_TRACE(c.name);
    if (std::find(failed.begin(), failed.end(), k) != failed.end()) {
      ADD_FAILURE() << "the drawing never returns";
      continue;
    }
    put(c);
    const std::string bytes = Draw(kViewSection);
    EXPECT_EQ(Named("DIMENSION").size(), 4u);
    EXPECT_EQ(test::Overlaps(parsed), std::vector<std::string>{});
    test::KeepDrawing(bytes, parsed, "newcomer-" + c.name);
  }
}

// A document holds any finite number: a section from -1e308 to 1e308 has a
// drawing size beyond what a double holds, and every place computed from it
// is not a number. Its drawings still return, each text where it starts.
TEST_F(StressDrawingTest, ASectionBeyondWhatADoubleMeasuresIsDrawnInBoundedPasses) {
  const double big = 1e308;
  PutElement(kGroupSteel, kShapePolygon, {}, {{big, big}, {-big, big}, {-big, -big}, {big, -big}});
  PutElement(kGroupConcrete, kShapePolygon, {}, {{big, big}, {-big, big}, {-big, 0.0}, {big, 0.0}});
  std::vector<MtaGroupResult> rows(6);
  // The same tilted plane for both: their neutral axes and labels coincide.
  rows[0] = Row(-5e-4, 1e-3, 5e-3, -8000e3, 1000e3);
  rows[1] = rows[0];
  PutSets(rows, rows);
  const std::vector<int32_t> views = {kViewSection, kViewLoadConditionFirst};
  EXPECT_EQ(StepsThatDoNotReturn(2, [&](int32_t k) { test::WriteDrawingFile(dir, views[static_cast<size_t>(k)], "T"); }),
            std::vector<int32_t>{});
}

// Random numbers that give the same sections on every platform.
class Random {
 public:
  explicit Random(uint64_t seed) : engine_(seed) {}
  double Uniform(double lo, double hi) {
    return lo + (hi - lo) * static_cast<double>(engine_() >> 11) * 0x1.0p-53;
  }
  int32_t Integer(int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(engine_() % static_cast<uint64_t>(hi - lo + 1));
  }
  bool Chance(double p) { return Uniform(0.0, 1.0) < p; }

 private:
  std::mt19937_64 engine_;
};

struct Extent {
  double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
  double Width() const { return x1 - x0; }
  double Height() const { return y1 - y0; }
};

Extent ExtentOf(const std::vector<Vertex>& polygon) {
  Extent e{polygon[0].x, polygon[0].x, polygon[0].y, polygon[0].y};
  for (const Vertex& v : polygon) {
    e = {std::min(e.x0, v.x), std::max(e.x1, v.x), std::min(e.y0, v.y), std::max(e.y1, v.y)};
  }
  return e;
}

// A shape of the masks' shapes, about u across, its origin at (xo, yo).
std::vector<Vertex> PutRandomShape(Random& r, int32_t group, double u, double xo, double yo) {
  const double b = r.Uniform(0.1, 1.5) * u, h = r.Uniform(0.1, 1.5) * u;
  const int32_t shape = r.Integer(kShapeRectangleY, kShapeInvertedL);
  switch (shape) {
    case kShapeT:
    case kShapeInvertedT:
    case kShapeL:
    case kShapeInvertedL:
      return PutShape(group, shape, {xo, yo, b, h, r.Uniform(0.05, 0.9) * b, r.Uniform(0.05, 0.9) * h});
    case kShapeI: {
      const double hals = r.Uniform(0.05, 0.25) * h, hali = r.Uniform(0.05, 0.25) * h;
      return PutShape(group, shape, {xo, yo, b, r.Uniform(0.03, 0.3) * b, r.Uniform(0.3, 1.0) * b, h, hals,
                                     r.Uniform(0.0, 0.1) * h, r.Uniform(0.0, 0.1) * h, hali});
    }
    case kShapeRegularPolygon: return PutShape(group, shape, {xo, yo, b, 0.0}, r.Integer(3, 40));
    case kShapeCircle: return PutShape(group, shape, {xo, yo, b});
    case kShapeCircularRing: return PutShape(group, shape, {xo, yo, b, r.Uniform(0.1, 0.95) * b});
    case kShapeEllipticRing: {
      const double f = r.Uniform(0.1, 0.95);
      return PutShape(group, shape, {xo, yo, b, h, f * b, f * h});
    }
    case kShapeRolledI: {
      const double tw = r.Uniform(0.02, 0.2) * b, tf = r.Uniform(0.02, 0.2) * h;
      const double rr = r.Uniform(0.0, 0.3) * std::min(0.5 * (b - tw), 0.5 * h - tf);
      return PutShape(group, shape, {xo, yo, b, tw, h, tf, rr});
    }
    default: return PutShape(group, shape, {xo, yo, b, h});  // the rectangles and the ellipse
  }
}

// A polygon typed vertex by vertex: a star of 3 to 60 points about u across.
std::vector<Vertex> PutTypedPolygon(Random& r, int32_t group, double u, double xo, double yo) {
  const int32_t points = r.Integer(3, 60);
  const double depth = r.Uniform(0.0, 0.8);
  std::vector<Vertex> polygon;
  for (int32_t k = 0; k < 2 * points; ++k) {
    const double t = k * kPi / points;
    const double radius = 0.5 * u * (k % 2 == 0 ? 1.0 : 1.0 - depth) * r.Uniform(0.8, 1.2);
    polygon.push_back({xo + radius * std::cos(t), yo + radius * std::sin(t)});
  }
  PutElement(group, kShapePolygon, {}, polygon);
  return polygon;
}

// Bars within the extent, their diameters up to a twentieth of the size.
std::vector<BarRow> RandomBars(Random& r, const Extent& within, double size, int32_t count) {
  std::vector<BarRow> bars;
  for (int32_t k = 0; k < count; ++k) {
    const double d = r.Uniform(0.005, 0.05) * size;
    bars.push_back({r.Uniform(within.x0, within.x1), r.Uniform(within.y0, within.y1), 0.25 * kPi * d * d});
  }
  return bars;
}

// Random sections of every family the masks take, the steel profiles, the
// concrete shapes and slabs, a steel beam under a slab, two castings, bars
// and tendons, typed polygons and confined concrete, from a millimetre to
// some hundred metres across, each drawn without and with the stresses of a
// load condition whose neutral axes cross the section, miss it or coincide:
// every drawing returns, and each of its texts keeps clear of the outlines
// and of every other text.
class RandomSectionDrawingTest : public StressDrawingTest {
 protected:
  // Section n of the families in turn, drawn from its number, with the
  // results of a load condition.
  void PutRandomSection(int32_t n) {
    enum Family {
      kSteel,
      kConcrete,
      kSlab,
      kComposite,
      kTwoCastings,
      kTendons,
      kTyped,
      kToppedComposite,
      kConfined,
      kFamilies
    };
    const auto family = static_cast<Family>(n % kFamilies);
    Random r(static_cast<uint64_t>(n) + 1);
    BoxFree(DocumentBox());
    BoxInit(DocumentBox());
    for (int32_t& flag : GroupPresentFlags()) flag = 0;
    DocumentSettings& settings = DocSettings();
    settings.calcMethod = family == kConfined ? kMethodSlu : kMethodMta;
    settings.confinedMode = family == kConfined ? r.Integer(1, 2) : 0;
    settings.concreteTension = r.Chance(0.3) ? 1 : 0;
    settings.words[kWordSecondCastingTension] = r.Chance(0.3) ? 1 : 0;
    settings.barDrawingSize = r.Chance(0.2) ? 1 : 0;
    // A millimetre to some hundred metres across: its thinnest parts and its
    // widest slabs within the lengths the masks take (1e-6 to 1e4 m).
    const double u = std::pow(10.0, r.Uniform(-3.0, 2.8));
    const double xo = r.Uniform(-0.5, 0.5) * u, yo = r.Uniform(-0.5, 0.5) * u;
    Extent all;
    const auto cover = [&all](const Extent& e) {
      all = {std::min(all.x0, e.x0), std::max(all.x1, e.x1), std::min(all.y0, e.y0), std::max(all.y1, e.y1)};
    };
    // A slab of `wider` times the width of what it stands on, up to that.
    const auto slabOn = [&](int32_t group, const Extent& below, double wider) {
      const double b = below.Width() * r.Uniform(0.5, wider), h = below.Height() * r.Uniform(0.05, 0.6);
      const double gap = r.Chance(0.5) ? 0.0 : r.Uniform(0.0, 0.3) * h;
      const double x = 0.5 * (below.x0 + below.x1) + r.Uniform(-0.2, 0.2) * b;
      const Extent slab = ExtentOf(PutShape(group, kShapeRectangleXY, {x, below.y1 + gap + 0.5 * h, b, h}));
      cover(slab);
      return slab;
    };
    switch (family) {
      case kSteel: cover(ExtentOf(PutRandomShape(r, kGroupSteel, u, xo, yo))); break;
      case kConcrete:
      case kTendons: {
        const Extent e = ExtentOf(PutRandomShape(r, kGroupConcrete, u, xo, yo));
        cover(e);
        PutBarRows(kGroupBars, RandomBars(r, e, u, r.Integer(1, 16)));
        if (family == kTendons) {
          std::vector<TendonRow> tendons;
          for (int32_t k = r.Integer(1, 12); k > 0; --k) {
            tendons.push_back({r.Uniform(e.x0, e.x1), r.Uniform(e.y0, e.y1), r.Uniform(1e-4, 1e-2) * u * u, 0.0, 1e9});
          }
          PutTendons(tendons);
        }
        break;
      }
      case kSlab: {
        const double b = r.Uniform(1.0, 10.0) * u, h = r.Uniform(0.02, 0.3) * u;
        const Extent e = ExtentOf(PutShape(kGroupConcrete, kShapeRectangleXY, {xo, yo, b, h}));
        cover(e);
        PutBarRows(kGroupBars, RandomBars(r, e, h, r.Integer(0, 20)));
        break;
      }
      case kComposite:
      case kToppedComposite: {
        const Extent steel = ExtentOf(PutRandomShape(r, kGroupSteel, u, xo, yo));
        cover(steel);
        const Extent slab = slabOn(kGroupConcrete, steel, 8.0);
        PutBarRows(kGroupBars, RandomBars(r, slab, slab.Height(), r.Integer(0, 10)));
        if (family == kToppedComposite) slabOn(kGroupSecondCasting, slab, 1.0);
        break;
      }
      case kTwoCastings: {
        const Extent first = ExtentOf(PutRandomShape(r, kGroupConcrete, u, xo, yo));
        cover(first);
        const Extent second = slabOn(kGroupSecondCasting, first, 3.0);
        PutBarRows(kGroupBars, RandomBars(r, first, u, r.Integer(0, 8)));
        if (r.Chance(0.6)) PutBarRows(kGroupSecondBars, RandomBars(r, second, second.Height(), r.Integer(1, 8)));
        break;
      }
      case kTyped: {
        const int32_t group = r.Chance(0.5) ? kGroupSteel : kGroupConcrete;
        const Extent e = ExtentOf(PutTypedPolygon(r, group, u, xo, yo));
        cover(e);
        if (group == kGroupConcrete) PutBarRows(kGroupBars, RandomBars(r, e, u, r.Integer(0, 12)));
        break;
      }
      default: {
        const double b = r.Uniform(0.2, 1.5) * u, h = r.Uniform(0.2, 1.5) * u;
        ConfinedConcreteData data{};
        Extent e;
        if (r.Chance(0.5)) {
          e = ExtentOf(PutShape(kGroupConcrete, kShapeRectangleXY, {0.0, 0.0, b, h}));
          data.bx = 0.8 * b;
          data.by = 0.8 * h;
        } else {
          e = ExtentOf(PutShape(kGroupConcrete, kShapeCircle, {0.0, 0.0, b}));
          data.d0 = 0.8 * b;
        }
        cover(e);
        PutPacket(kPkConfinedConcrete, &data, sizeof data, 1);
        PutBarRows(kGroupBars, RandomBars(r, e, u, r.Integer(4, 12)));
        break;
      }
    }

    // The planes of the groups: through a point of the section or beside it
    // at any angle, often level or upright, now and then the same for every
    // group, uniform, or far beyond the section.
    const double size = std::max({all.Width(), all.Height(), u});
    const bool shared = r.Chance(0.3);
    std::vector<MtaGroupResult> sets[2] = {std::vector<MtaGroupResult>(6), std::vector<MtaGroupResult>(6)};
    for (std::vector<MtaGroupResult>& rows : sets) {
      for (int32_t g = 0; g < 6; ++g) {
        const double sigma[2] = {-std::pow(10.0, r.Uniform(-2.0, 13.5)),
                                 std::pow(10.0, r.Uniform(-2.0, 13.5)) * (r.Chance(0.2) ? -1 : 1)};
        if (shared && g > 0) {
          rows[g] = Row(rows[0].ez, rows[0].cx, rows[0].cy, sigma[0], sigma[1]);
          continue;
        }
        const double turn = r.Chance(0.4) ? 0.5 * kPi * r.Integer(0, 3) : r.Uniform(0.0, 2.0 * kPi);
        const double k = std::pow(10.0, r.Uniform(-3.0, 0.0)) / size;
        const double beyond = r.Chance(0.1) ? 30.0 * size : 0.0;
        const double px = r.Uniform(all.x0 - 0.2 * size, all.x1 + 0.2 * size) + beyond;
        const double py = r.Uniform(all.y0 - 0.2 * size, all.y1 + 0.2 * size);
        const double cx = r.Chance(0.1) ? 0.0 : k * std::cos(turn);
        const double cy = cx == 0.0 ? 0.0 : k * std::sin(turn);
        rows[g] = Row(cx == 0.0 ? r.Uniform(-1e-3, 1e-3) : -(cx * px + cy * py), cx, cy, sigma[0], sigma[1]);
      }
    }
    PutSets(sets[0], sets[1]);
  }
};

TEST_F(RandomSectionDrawingTest, EveryFamilyIsDrawnWithItsTextsApart) {
  constexpr int32_t kSections = 135;
  const std::vector<int32_t> failed = StepsThatDoNotReturn(kSections, [&](int32_t n) {
    PutRandomSection(n);
    Draw(kViewSection);
    Draw(kViewLoadConditionFirst);
  });
  EXPECT_EQ(failed, std::vector<int32_t>{}) << "the sections whose drawings never return";
  for (int32_t n = 0; n < kSections; ++n) {
    if (std::find(failed.begin(), failed.end(), n) != failed.end()) continue;
    const std::string name = "random-section-" + std::to_string(n);
    SCOPED_TRACE(name);
    PutRandomSection(n);
    for (const int32_t view : {kViewSection, kViewLoadConditionFirst}) {
      const std::string bytes = Draw(view);
      const std::vector<std::string> overlaps = test::Overlaps(parsed);
      EXPECT_EQ(overlaps, std::vector<std::string>{}) << view;
      if (!overlaps.empty()) test::KeepDrawing(bytes, parsed, name + (view == kViewSection ? "" : "-stresses"));
    }
  }
}

}  // namespace
}  // namespace ek
