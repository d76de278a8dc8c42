#include "output/section_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/domain.h"
#include "store/groups.h"
#include "tests/output/drawing_fixture.h"
#include "tests/output/text_layout.h"

namespace ek {
namespace {

using test::ColourStyle;
using test::LineStyle;
using vexfile::VexEntity;

constexpr double kBarArea = 3.141592653589793 * 0.01 * 0.01;  // Ø20
constexpr double kTol = 1e-9;

void ExpectPoint(const vexfile::Point3& p, double x, double y) {
  EXPECT_NEAR(p[0], x, kTol);
  EXPECT_NEAR(p[1], y, kTol);
  EXPECT_EQ(p[2], 0.0);
}

class SectionDrawingTest : public test::DrawingTest {
 protected:
  // The example: a 300 x 500 mm concrete rectangle centred on the origin
  // with four 20 mm bars at (±110, ±210) mm.
  void PutExample() {
    PutRectangle(kGroupConcrete, 0.3, 0.5);
    PutBars(kGroupBars, {{0.11, 0.21, kBarArea}, {-0.11, 0.21, kBarArea}, {-0.11, -0.21, kBarArea},
                         {0.11, -0.21, kBarArea}});
  }

  static void PutTendon(double x, double y, double area) {
    auto element = std::make_unique<TendonElement>();
    std::memset(element.get(), 0, sizeof *element);
    element->head.type = kTendonLayoutList;
    element->head.items = 1;
    element->tendons[0] = TendonRow{x, y, area, 0.0, 0.0};
    BoxPacketPut(element.get(), sizeof *element, 1, 1006, 1);
    GroupPresentFlags()[kGroupTendons - 1] = 1;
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

TEST_F(SectionDrawingTest, ARefusedSectionShowsItsBoxOncePerFile) {
  PutExample();
  // More tendons than the section model holds.
  auto element = std::make_unique<TendonElement>();
  std::memset(element.get(), 0, sizeof *element);
  element->head.type = kTendonLayoutList;
  element->head.items = kModelTendons + 1;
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
  PutTendon(0.2, 0.1, 3.141592653589793 * 0.0055 * 0.0055);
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

}  // namespace
}  // namespace ek
