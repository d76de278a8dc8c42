#include "output/domain3d_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/domain3d.h"
#include "run/run_driver.h"
#include "engine/surface.h"
#include "engine/verification.h"
#include "run/section_reader.h"
#include "tests/output/drawing_fixture.h"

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

}  // namespace
}  // namespace ek
