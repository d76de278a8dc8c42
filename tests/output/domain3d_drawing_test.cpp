#include "output/domain3d_drawing.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/domain3d.h"
#include "run/run_driver.h"
#include "engine/surface.h"
#include "engine/verification.h"
#include "run/section_reader.h"
#include "tests/output/drawing_fixture.h"
#include "tests/output/text_layout.h"

namespace ek {
namespace {

using test::ColourStyle;
using vexfile::VexEntity;

std::vector<std::byte> PacketBytes(int32_t code) {
  int32_t size = 0, items = 0, state = 0;
  const auto* data = static_cast<const std::byte*>(BoxPacketGet(size, items, code, state));
  return data == nullptr ? std::vector<std::byte>{} : std::vector<std::byte>(data, data + size);
}

class Domain3DTest : public test::DrawingTest {
 protected:
  // The example: a 300 x 500 mm rectangle of C25/30 with four 20 mm bars of
  // B450C at 40 mm from the edges, the N-Mx-My domain at the ultimate limit
  // state over the default 20 levels.
  void RunExample() {
    DocSettings().calcMethod = kMethodSlu;
    DocSettings().analysisType = 7;
    PutExampleSection();
    ASSERT_EQ(BuildSectionModel(*model, 0), 0);
    int32_t error = 9;
    RunAnalysis(*model, error);
    ASSERT_EQ(error, 0);
  }

  // A domain by hand at the ultimate limit state: a double pyramid with its
  // four corners at Mx or My = ±300 kN·m on the level z = −200 kN (N times
  // the factor 0.2), its top at z = 200 and its foot at z = −600; so the N
  // range of the drawing is L = 800 and its texts are 0.05·0.001·L·1000 =
  // 40 units high.
  static void PutDoublePyramid() {
    DocSettings().calcMethod = kMethodSlu;
    DocSettings().analysisType = 7;
    const DomainSurfaceExtent extent{0.2, -300e3, 300e3, -300e3, 300e3, -600e3, 200e3};
    PutPacket(kPkSurfaceExtent, &extent, sizeof extent, 1);
    const double vertices[18] = {300e3, 0, -200e3, -300e3, 0, -200e3, 0, 300e3, -200e3,
                                 0, -300e3, -200e3, 0, 0, 200e3, 0, 0, -600e3};
    const int32_t faces[24] = {1, 3, 5, 3, 2, 5, 2, 4, 5, 4, 1, 5, 3, 1, 6, 2, 3, 6, 4, 2, 6, 1, 4, 6};
    std::vector<std::byte> block(8 + sizeof vertices + 8 * 4 + sizeof faces);
    const int32_t counts[2] = {6, 8};
    std::memcpy(block.data(), counts, sizeof counts);
    std::memcpy(block.data() + 8, vertices, sizeof vertices);
    const int32_t sizes[8] = {3, 3, 3, 3, 3, 3, 3, 3};
    std::memcpy(block.data() + 8 + sizeof vertices, sizes, sizeof sizes);
    std::memcpy(block.data() + 8 + sizeof vertices + sizeof sizes, faces, sizeof faces);
    PutPacket(kPkSurface, block.data(), block.size(), 6);
  }

  // Every two texts of the last drawing, one of them an action's number,
  // whose boxes meet in the picture.
  std::vector<std::string> NumbersThatMeetTexts() const {
    const std::vector<test::TextBox> boxes = test::TextBoxes(parsed);
    const auto polygon = [](const test::TextBox& b) { return std::vector<test::Corner>(b.corners.begin(), b.corners.end()); };
    const auto number = [](const std::string& t) { return t.find_first_not_of("0123456789") == std::string::npos; };
    std::vector<std::string> found;
    for (size_t i = 0; i < boxes.size(); ++i) {
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        if ((number(boxes[i].text) || number(boxes[j].text)) && test::PolygonsMeet(polygon(boxes[i]), polygon(boxes[j]))) {
          found.push_back("\"" + boxes[i].text + "\" and \"" + boxes[j].text + "\"");
        }
      }
    }
    return found;
  }

  // The texts of the actions' numbers 1 to n, in order.
  std::vector<const VexEntity*> ActionNumbers(int32_t n) const {
    std::vector<const VexEntity*> out;
    for (int32_t i = 1; i <= n; ++i) {
      const VexEntity* e = TextEntity(std::to_string(i));
      EXPECT_NE(e, nullptr) << i;
      if (e != nullptr) out.push_back(e);
    }
    return out;
  }

  std::vector<const VexEntity*> OnLayer(const std::string& name, int32_t layer) const {
    std::vector<const VexEntity*> out;
    for (const VexEntity* e : Named(name)) {
      if (e->layer == layer) out.push_back(e);
    }
    return out;
  }
};

TEST_F(Domain3DTest, TheExampleDomain) {
  RunExample();
  const DomainActionRow actions[2] = {{-1000e3, 50e3, 20e3, {}}, {-500e3, 250e3, 150e3, {}}};
  PutPacket(kPkDomainActionsSlu, actions, sizeof actions, 2);
  const std::vector<std::byte> stored = PacketBytes(kPkSurface);
  const std::string bytes = Draw(kViewDomain3D);
  EXPECT_EQ(PacketBytes(kPkSurface), stored) << "the stored surface is not scaled";

  // The header takes the extents as drawn, in thousandths: 2c with c the
  // squash-load pole's |z| = |Nmin|·f. By hand Nmin = −(0.15 m²·14.1667 MPa +
  // 4·314.16 mm²·391.30 MPa) = −2616.728 kN, Nmax = 491.728 kN, and f = the
  // greatest extent of the moments over the N range: 2·232.314 kNm (My of
  // level 11, its plane integrated by strips) / 3108.455 kN, so c = 391.129.
  DomainSurfaceExtent extent;
  std::memcpy(&extent, PacketBytes(kPkSurfaceExtent).data(), sizeof extent);
  EXPECT_EQ(parsed.header.dm, 3);
  EXPECT_NEAR(parsed.header.pp[0], -2e-3 * extent.zmin, 1e-6);
  EXPECT_NEAR(parsed.header.pp[0], 782.2579, 5e-3);
  ASSERT_EQ(parsed.layers.size(), 3u);
  EXPECT_EQ(parsed.layers[1].name, "Layer 1");
  EXPECT_EQ(parsed.layers[1].number, 1);
  EXPECT_EQ(parsed.layers[2].name, "Layer 2");
  EXPECT_EQ(parsed.layers[2].number, 2);

  const std::vector<const VexEntity*> surfaces = Named("SURFACE");
  ASSERT_EQ(surfaces.size(), 1u);
  const VexEntity& surface = *surfaces[0];
  EXPECT_EQ(surface.layer, 1);
  EXPECT_EQ(surface.ft, 1);
  EXPECT_EQ(surface.styles[vexfile::kColour], ColourStyle(3));
  ASSERT_EQ(surface.points.size(), 2002u);
  ASSERT_EQ(surface.faces.size(), 4000u);
  for (const std::vector<int32_t>& face : surface.faces) ASSERT_EQ(face.size(), 3u);
  const DomainSurfaceView view = DomainSurfaceView::Of(stored.data(), static_cast<int64_t>(stored.size()));
  double v[3];
  view.Vertex(1000, v);
  for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(surface.points[999][static_cast<size_t>(i)], v[i] * 0.001, 1e-8 * (1 + std::fabs(v[i])));

  // The level lines on layer 2.
  const std::vector<const VexEntity*> edges = OnLayer("LINE", 2);
  EXPECT_GT(edges.size(), 100u);
  for (const VexEntity* e : edges) {
    const double dx = e->points[1][0] - e->points[0][0], dy = e->points[1][1] - e->points[0][1];
    const double dz = e->points[1][2] - e->points[0][2];
    ASSERT_LE(std::fabs(dz), 0.01 * std::sqrt(dx * dx + dy * dy + dz * dz) + 1e-9);
    EXPECT_EQ(e->styles[vexfile::kColour], ColourStyle(6));
  }

  // The N axis: inside the domain in colour 5, then on in colour 12 to its label.
  std::vector<const VexEntity*> nAxis;
  for (const VexEntity* e : OnLayer("LINE", 0)) {
    if (e->points[0][0] == 0.0 && e->points[0][1] == 0.0 && e->points[1][0] == 0.0 && e->points[1][1] == 0.0) {
      nAxis.push_back(e);
    }
  }
  ASSERT_EQ(nAxis.size(), 2u);
  EXPECT_NEAR(nAxis[0]->points[0][2], extent.zmin * 1e-3, 1e-6);
  EXPECT_NEAR(nAxis[0]->points[0][2], -391.129, 3e-3);
  EXPECT_NEAR(nAxis[0]->points[1][2], 73.500, 1e-3);
  EXPECT_EQ(nAxis[0]->styles[vexfile::kColour], ColourStyle(5));
  EXPECT_NEAR(nAxis[1]->points[0][2], 73.500, 1e-3);
  EXPECT_NEAR(nAxis[1]->points[1][2], 119.963, 1e-3);
  EXPECT_EQ(nAxis[1]->styles[vexfile::kColour], ColourStyle(12));
  const VexEntity* label = TextEntity("+Nz");
  ASSERT_NE(label, nullptr);
  EXPECT_NEAR(label->sr[2], 143.194, 1e-3);
  EXPECT_EQ(label->sr[3], 1.2);
  EXPECT_EQ(label->sr[5], 2.35);
  EXPECT_NE(TextEntity("+Mx"), nullptr);
  EXPECT_NE(TextEntity("+My"), nullptr);

  // The actions, coloured by their coefficients, and the worst one's
  // projection lines.
  double c[kMaxDomainActions];
  int32_t count = 0;
  ComputeVectorCoefficients(c, count);
  ASSERT_EQ(count, 2);
  EXPECT_GE(c[0], 1.0);
  EXPECT_LT(c[1], 1.0);
  const std::vector<const VexEntity*> points = Named("POINT");
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0]->styles[vexfile::kColour], ColourStyle(4));
  EXPECT_EQ(points[1]->styles[vexfile::kColour], ColourStyle(1));
  EXPECT_NEAR(points[1]->sr[0], 250.0, 1e-9);
  EXPECT_NEAR(points[1]->sr[2], -500.0 * extent.factor, 1e-6);
  char least[32];
  std::snprintf(least, sizeof least, "%.2f", c[1]);
  const VexEntity* first = TextEntity(std::string("Coefficiente vettoriale minimo: ") + least);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->styles[vexfile::kColour], ColourStyle(1));
  ASSERT_NE(TextEntity("Azione numero: 2"), nullptr);
  const std::vector<const VexEntity*> layer0 = OnLayer("LINE", 0);
  ASSERT_GE(layer0.size(), 3u);
  const VexEntity& up = *layer0.back();
  EXPECT_NEAR(up.points[0][0], 250.0, 1e-9);
  EXPECT_NEAR(up.points[0][1], 150.0, 1e-9);
  EXPECT_EQ(up.points[0][2], 0.0);
  EXPECT_NEAR(up.points[1][2], points[1]->sr[2], 1e-9);
  test::KeepSvg(parsed, "domain-3d");
}

TEST_F(Domain3DTest, WithoutExtentsNothingIsDrawnAndTheExtentsAreCleared) {
  DrawingState& d = CurrentDrawingState();
  d.xmin = -7.0;
  d.zmax = 9.0;
  Draw(kViewDomain3D);
  EXPECT_TRUE(parsed.entities.empty());
  for (double e : {d.xmin, d.xmax, d.ymin, d.ymax, d.zmin, d.zmax}) EXPECT_EQ(e, 0.0);
  EXPECT_EQ(parsed.header.pp[0], 0.0);

  // An extent packet shorter than its record counts as absent.
  const double shortExtent[6] = {1, -1, 1, -1, 1, -1};
  PutPacket(kPkSurfaceExtent, shortExtent, sizeof shortExtent, 1);
  d.zmax = 9.0;
  Draw(kViewDomain3D);
  EXPECT_TRUE(parsed.entities.empty());
  EXPECT_EQ(d.zmax, 0.0);
}

TEST_F(Domain3DTest, ASurfaceThatDoesNotFitItsBlockIsNotDrawn) {
  const DomainSurfaceExtent extent{1.0, -1e5, 1e5, -1e5, 1e5, -2e5, 1e5};
  PutPacket(kPkSurfaceExtent, &extent, sizeof extent, 1);
  // A tetrahedron: four vertices, four faces.
  const double vertices[12] = {0, 0, -1e5, 1e5, 0, 1e5, -1e5, 1e5, 1e5, -1e5, -1e5, 1e5};
  const int32_t faces[12] = {1, 3, 2, 1, 4, 3, 1, 2, 4, 2, 3, 4};
  const auto block = [&](int32_t v, int32_t f, int32_t firstSize, int32_t firstVertex) {
    std::vector<std::byte> b(8 + sizeof vertices + 16 * 4);
    std::memcpy(b.data(), &v, 4);
    std::memcpy(b.data() + 4, &f, 4);
    std::memcpy(b.data() + 8, vertices, sizeof vertices);
    const int32_t sizes[4] = {firstSize, 3, 3, 3};
    std::memcpy(b.data() + 8 + sizeof vertices, sizes, sizeof sizes);
    std::memcpy(b.data() + 8 + sizeof vertices + 16, faces, sizeof faces);
    std::memcpy(b.data() + 8 + sizeof vertices + 16, &firstVertex, 4);
    return b;
  };
  const std::vector<std::byte> good = block(4, 4, 3, 1);
  PutPacket(kPkSurface, good.data(), good.size(), 4);
  Draw(kViewDomain3D);
  EXPECT_EQ(Named("SURFACE").size(), 1u);
  EXPECT_NEAR(CurrentDrawingState().zmin, -200.0, 1e-9);
  for (const std::vector<std::byte>& bad :
       {block(4, 4, 4, 1), block(4, 4, 3, 5), block(4, 4, 3, 0), block(5, 4, 3, 1), block(4, 9, 3, 1)}) {
    PutPacket(kPkSurface, bad.data(), bad.size(), 4);
    Draw(kViewDomain3D);
    EXPECT_TRUE(Named("SURFACE").empty());
    EXPECT_TRUE(Named("LINE").empty());
    EXPECT_EQ(parsed.layers.size(), 1u);
  }
}

// Two actions whose numbers would stand on the same place of the picture
// (the viewer looks along (1, 1, 1), z up): the second number moves up the
// picture until the two are apart; so does a number that would stand on an
// axis' label. The points stay where they are.
TEST_F(Domain3DTest, TheNumbersOfTwoActionsNearTogetherStandApart) {
  PutDoublePyramid();
  // Action 3 lies 10 kN·m beyond action 2 in both moments: in the picture
  // 10·2/√6 = 8.2 units below it, a fifth of a text's height. Action 4 lies
  // where "+My" is written, at 1.15 times the domain's greatest My.
  const DomainActionRow actions[4] = {{-500e3, -150e3, 100e3, {}},
                                      {-1000e3, 100e3, 50e3, {}},
                                      {-1000e3, 110e3, 60e3, {}},
                                      {0.0, 0.0, 420e3, {}}};
  PutPacket(kPkDomainActionsSlu, actions, sizeof actions, 4);
  const std::string bytes = Draw(kViewDomain3D);
  test::KeepDrawing(bytes, parsed, "domain-3d-actions-near");
  EXPECT_EQ(NumbersThatMeetTexts(), std::vector<std::string>{});

  const std::vector<const VexEntity*> points = Named("POINT");
  ASSERT_EQ(points.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    const double expected[3] = {actions[i].mx * 1e-3, actions[i].my * 1e-3, actions[i].n * 0.2 * 1e-3};
    for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(points[i]->sr[c], expected[c], 1e-6) << i << " " << c;
  }
  const std::vector<const VexEntity*> numbers = ActionNumbers(4);
  ASSERT_EQ(numbers.size(), 4u);
  // The first two stand where the drawing puts every number: at the point,
  // 1e-5·L (L = 800e3 N as stored: 8 units) on in each of x, y and z, along
  // the line of sight.
  for (size_t i = 0; i < 2; ++i) {
    for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(numbers[i]->sr[c], points[i]->sr[c] + 8.0, 1e-6) << i << " " << c;
  }
  // The third stays beside its point: up the picture by less than two
  // heights of its text, not across it.
  const auto seen = [](const std::array<double, 6>& p) {
    return std::pair{(p[1] - p[0]) / std::sqrt(2.0), (2.0 * p[2] - p[0] - p[1]) / std::sqrt(6.0)};
  };
  const auto [px, py] = seen(points[2]->sr);
  const auto [nx, ny] = seen(numbers[2]->sr);
  EXPECT_NEAR(nx, px, 1e-6);
  EXPECT_GT(ny, py + 8.2);
  EXPECT_LT(ny, py + 2 * 40.0);
  EXPECT_EQ(numbers[2]->sr[3], 1.2);
  EXPECT_EQ(numbers[2]->sr[5], 2.35);
  const auto [ax, ay] = seen(points[3]->sr);
  const auto [mx, my] = seen(numbers[3]->sr);
  EXPECT_NEAR(mx, ax, 1e-6);
  EXPECT_GT(my, ay);
}

// Thirty actions on one point (a list of the same action typed again): their
// numbers stand one above the other, none on another.
TEST_F(Domain3DTest, TheNumbersOfActionsOnOnePointStandOneAboveTheOther) {
  PutDoublePyramid();
  const std::vector<DomainActionRow> actions(30, DomainActionRow{-1000e3, 100e3, 50e3, {}});
  PutPacket(kPkDomainActionsSlu, actions.data(), actions.size() * sizeof actions[0], 30);
  Draw(kViewDomain3D);
  EXPECT_EQ(NumbersThatMeetTexts(), std::vector<std::string>{});
  const std::vector<const VexEntity*> numbers = ActionNumbers(30);
  ASSERT_EQ(numbers.size(), 30u);
  for (size_t i = 1; i < numbers.size(); ++i) EXPECT_GT(numbers[i]->sr[2], numbers[i - 1]->sr[2]) << i;
}

// Actions whose numbers stand apart: the drawing is the one it always was,
// byte for byte.
TEST_F(Domain3DTest, NumbersApartAreWhereTheyWere) {
  PutDoublePyramid();
  const DomainActionRow actions[3] = {
      {-1000e3, 100e3, 50e3, {}}, {-500e3, -150e3, 100e3, {}}, {-2000e3, 0.0, -100e3, {}}};
  PutPacket(kPkDomainActionsSlu, actions, sizeof actions, 3);
  const std::string bytes = Draw(kViewDomain3D);
  test::KeepDrawing(bytes, parsed, "domain-3d-actions-apart");
  EXPECT_EQ(NumbersThatMeetTexts(), std::vector<std::string>{});
  std::ifstream in(std::string(EK_SOURCE_DIR) + "/tests/fixtures/vex/domain3d_actions_apart.TXT", std::ios::binary);
  const std::string expected{std::istreambuf_iterator<char>(in), {}};
  ASSERT_FALSE(expected.empty()) << "the fixture is missing";
  EXPECT_EQ(bytes, expected);
}

}  // namespace
}  // namespace ek
