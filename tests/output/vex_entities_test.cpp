/*
 * Checks the text that the entity writers put into a drawing, compared line by line, and then what
 * the viewer's reader makes of it. A test hands its writer calls to Drawn(), which returns the
 * entities as text, while the fixture's parsed keeps the drawing as read back. Checks on parsed
 * therefore belong to the latest Drawn() and must come before the next one. Colour, layer, anchor
 * and the like are not arguments of the writers but shared state, which the tests set inside the
 * drawn function. Input that a writer must refuse is expected either to leave no text or to end in
 * a fatal error carrying the writer's name.
 */
#include "output/vex_entities.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/drawing_state.h"
#include "output/vex_writer.h"
#include "tests/output/vex_fixture.h"

namespace ek {
namespace {

using test::Lines;

class VexEntitiesTest : public test::VexFixture {
 protected:
  std::string Drawn(const std::function<void()>& drawing) { return Entities(Draw(drawing)); }
};

// A DomainSurface block: counts, vertices, face sizes, vertex numbers.
std::vector<std::byte> SurfaceBlock(const std::vector<std::array<double, 3>>& vertices,
                                    const std::vector<std::vector<int32_t>>& faces) {
  // The layout is packed, with no padding: two int32 counts, 24 bytes a vertex, then int32 values.
  // The block of 23 vertices with faces of 23 and 3 corners takes 8 + 552 + 8 + 104 = 672 bytes.
  std::vector<std::byte> block;
  auto put = [&](const void* p, size_t n) {
    const auto* b = static_cast<const std::byte*>(p);
    block.insert(block.end(), b, b + n);
  };
  const auto nv = static_cast<int32_t>(vertices.size());
  const auto nf = static_cast<int32_t>(faces.size());
  put(&nv, 4);
  put(&nf, 4);
  for (const auto& v : vertices) put(v.data(), 24);
  // The sizes of all the faces come before the first vertex number, so the faces are gone through
  // twice. Vertex numbers count from 1.
  for (const auto& f : faces) {
    const auto m = static_cast<int32_t>(f.size());
    put(&m, 4);
  }
  for (const auto& f : faces) put(f.data(), 4 * f.size());
  return block;
}

TEST_F(VexEntitiesTest, LinesAndPolylinesAreStepsFromTheirFirstPoint) {
  // PT holds the step from the first point, not the end point: from (1, 2) to (1, 5) it is (0, 3).
  // A zero is written as an empty field, and the reader adds the steps up to absolute points
  // again.
  EXPECT_EQ(Drawn([] { WriteVexLine(1, 2, 1, 5); }),
            Entity({"LINE", "HM 1", "sr 1.00000000,2.00000000,,,,", "PT", ",3.00000000,", "HC 2", "HL 22"}));
  ASSERT_EQ(parsed.entities.size(), 1u);
  EXPECT_EQ(parsed.entities[0].points, (std::vector<vexfile::Point3>{{1, 2, 0}, {1, 5, 0}}));

  const double x[] = {0, 2, 2, 0};
  const double y[] = {0, 0, 1, 1};
  // There is no sr line, because the first point is the origin.
  const std::string open = Entity({"POLYLINE", "HM 1", "RE", "2.00000000,,", "RE", ",1.00000000,", "RE",
                                   "-2.00000000,,", "HC 2", "HL 22"});
  EXPECT_EQ(Drawn([&] { WriteVexPolyline(x, y, 4, 0); }), open);
  // Closing adds a fourth step, (0, -1), from (0, 1) back to the first point, so the reader gets
  // five points, the last equal to the first.
  const std::string closed = Entity({"POLYLINE", "HM 1", "RE", "2.00000000,,", "RE", ",1.00000000,", "RE",
                                     "-2.00000000,,", "RE", ",-1.00000000,", "HC 2", "HL 22"});
  EXPECT_EQ(Drawn([&] { WriteVexPolyline(x, y, 4, 1); }), closed);
  EXPECT_EQ(parsed.entities[0].points.back(), (vexfile::Point3{0, 0, 0}));
  // The same from (x, y, something) triples.
  const double xyz[] = {0, 0, 9, 2, 0, 9, 2, 1, 9, 0, 1, 9};
  // 24 is the distance in bytes from one point to the next. The 9s stand where the third value is
  // skipped, so one of them in the text would betray a wrong stride.
  EXPECT_EQ(Drawn([&] { WriteVexPolylineXY(xyz, 4, 24, 1); }), closed);

  // One point: no step, or one zero step when closed; none: nothing at all.
  EXPECT_EQ(Drawn([&] {
              WriteVexPolyline(x + 1, y + 1, 1, 0);
              WriteVexPolyline(x + 1, y + 1, 1, 1);
              WriteVexPolyline(x, y, 0, 1);
              WriteVexPolylineXY(xyz, 0, 24, 1);
            }),
            Entity({"POLYLINE", "HM 1", "sr 2.00000000,,,,,", "HC 2", "HL 22"}) +
                Entity({"POLYLINE", "HM 1", "sr 2.00000000,,,,,", "RE", ",,", "HC 2", "HL 22"}));

  // In space, on the current layer, with the current styles.
  const double a[3] = {1, 1, 1};
  const double b[3] = {1, 1, 3};
  // Colour 0 leaves out the HC line, and a layer other than 0 adds an LY line.
  EXPECT_EQ(Drawn([&] {
              CurrentDrawingState().colour = 0;
              CurrentDrawingState().lineType = 12;
              CurrentVexFileState().layer = 2;
              WriteVexLine3D(a, b);
              CurrentVexFileState().layer = 0;
            }),
            Entity({"LINE", "HM 1", "LY 2", "sr 1.00000000,1.00000000,1.00000000,,,", "PT", ",,2.00000000",
                    "HL 22"}));
  EXPECT_EQ(parsed.entities[0].layer, 2);
}

TEST_F(VexEntitiesTest, DimensionChainsPointsTextsAndFills) {
  const double distances[] = {0.3, 0.2};
  // The distances are given one after another but written as sums from the start: 0.3 and 0.2
  // become xp 0.3 and 0.5. The first PT lies at zero and has no xp. The angle goes into the sixth
  // field of sr.
  EXPECT_EQ(Drawn([&] { WriteVexDimension(1, 0, 1.5707963267948966, distances, 2); }),
            Entity({"DIMENSION", "HM 1", "sr 1.00000000,,,,,1.57079633", "ds 7.50000000E-02", "ms 1.00000000",
                    "TQ 10", "<<", "PT", ">>", "<<", "PT", "xp 3.00000000E-01", ">>", "<<", "PT",
                    "xp 5.00000000E-01", ">>", "HQ 62"}));
  EXPECT_EQ(parsed.entities[0].chain, (std::vector<double>{0.0, 0.3, 0.5}));
  const double zero[] = {0.0};
  // A chain whose length is zero still gets a usable ds, 1. A count of 0 writes no entity, which
  // is why the reader finds one and not two.
  EXPECT_NE(Drawn([&] {
              WriteVexDimension(0, 0, 0, zero, 1);
              WriteVexDimension(0, 0, 0, zero, 0);
            }).find("DIMENSION\r\nHM 1\r\nds 1.00000000\r\n"),
            std::string::npos);
  EXPECT_EQ(parsed.entities.size(), 1u);

  // The text is written in code page 1252: U+00E0 becomes the byte E0, the euro sign becomes 80,
  // and U+010D, which the page lacks, becomes a question mark.
  const char16_t text[] = {0x00E0, 0x010D, 0x20AC};
  const double sr[6] = {1, 2, 3, 1.2, 0, 2.35};
  EXPECT_EQ(Drawn([&] {
              CurrentDrawingState().textAnchor = 3;
              CurrentDrawingState().sizeFactor = 0.5;
              WriteVexText(1, 2, 0, text, 3);
              WriteVexText(1, 2, 0, text, 0);  // nothing, not even a separator
              WriteVexText3D(sr, text, 0);
              WriteVexText3D(sr, u"Y", 1);
            }),
            Entity({"RTEXT", "HM 1", "sr 1.00000000,2.00000000,,,,", "ms 5.00000000E-01", "LG 3",
                    "TX \xE0?\x80", "HC 2", "HT 42"}) +
                Entity({"RTEXT", "HM 1", "sr 1.00000000,2.00000000,3.00000000,1.20000000,,2.35000000",
                        "ms 5.00000000E-01", "LG 3", "TX Y", "HC 2", "HT 42"}));
  EXPECT_EQ(parsed.entities[0].text, "\xE0?\x80");

  EXPECT_EQ(Drawn([&] {
              WriteVexPoint(-1, 0, 0);
              CurrentDrawingState().pointStyle = 5;
              WriteVexPoint3D(sr);
            }),
            Entity({"POINT", "HM 1", "sr -1.00000000,,,,,", "ms 1.00000000", "HC 2", "HP 102"}) +
                Entity({"POINT", "HM 1", "sr 1.00000000,2.00000000,3.00000000,1.20000000,,2.35000000",
                        "ms 1.00000000", "HC 2", "HP 106"}));

  // The first x, 1e-41, is too small for a number field and is written as empty, like a zero, so
  // the reader returns 0 for it.
  const double fx[] = {1e-41, 1, 1};
  const double fy[] = {2, 2, 3};
  // A negative colour is a direct one: -255 is written as 255 in C1 and C2, in place of the HC and
  // HF lines. Colour 4 is an index and gives HC 5. The outline is closed without being asked to:
  // three points give three steps, the last being (-1, -1).
  EXPECT_EQ(Drawn([&] {
              CurrentDrawingState().fillStyle = 0;
              CurrentDrawingState().colour = -255;
              WriteVexFill(fx, fy, 3);
              CurrentDrawingState().fillStyle = 1;
              CurrentDrawingState().colour = 4;
              WriteVexFill(fx, fy, 3);
              WriteVexFill(fx, fy, 0);
            }),
            Entity({"FILL  !!! Solid", "HM 1", "sr ,2.00000000,,,,", "ms 1.00000000", "FT 1", "<<", "Polyline",
                    "sr ,2.00000000,,,,", "RE", "1.00000000,,", "RE", ",1.00000000,", "RE", "-1.00000000,-1.00000000,",
                    ">>", "<<", "SC", "C1 255", "C2 255", ">>"}) +
                Entity({"FILL  !!! Lines", "HM 1", "sr ,2.00000000,,,,", "ms 1.00000000", "FT 2", "<<", "Polyline",
                        "sr ,2.00000000,,,,", "RE", "1.00000000,,", "RE", ",1.00000000,", "RE",
                        "-1.00000000,-1.00000000,", ">>", "HC 5", "HF 82"}));
  ASSERT_EQ(parsed.entities.size(), 2u);
  EXPECT_TRUE(parsed.entities[0].directColour);
  EXPECT_EQ(parsed.entities[0].c1, 255);
  EXPECT_EQ(parsed.entities[0].points, (std::vector<vexfile::Point3>{{0, 2, 0}, {1, 2, 0}, {1, 3, 0}, {0, 2, 0}}));
  // The smallest int32 has no positive counterpart in 32 bits, so it cannot be turned into a
  // direct colour and must end in the fatal error.
  EXPECT_EQ(test::FatalIdentifier([&] {
              CurrentDrawingState().colour = -2147483647 - 1;
              WriteVexFill(fx, fy, 3);
            }),
            "WriteVexFill");
}

TEST_F(VexEntitiesTest, SurfacesWriteTheirFacesInRowsOfTen) {
  std::vector<std::array<double, 3>> vertices;
  std::vector<int32_t> face;
  // Vertex k has x = k, so a shift between the numbers, which count from 1, and the points read
  // back, which count from 0, would show. With 23 corners the face takes rows of 10, 10 and 3
  // numbers.
  for (int32_t k = 1; k <= 23; ++k) {
    vertices.push_back({1.0 * k, 0, 0.5});
    face.push_back(k);
  }
  const std::vector<std::byte> block = SurfaceBlock(vertices, {face, {1, 2, 3}});
  const std::string drawn = Drawn([&] { WriteVexSurface(block.data(), static_cast<int64_t>(block.size()), 1); });
  const std::string opening = Entity({"SURFACE", "HM 1", "FT 1", "PT", "23", "1.00000000,,5.00000000E-01"});
  EXPECT_EQ(drawn.substr(0, opening.size()), opening);
  EXPECT_NE(drawn.find(Lines({"23.00000000,,5.00000000E-01", "FC", "2", "fn 23", "1,2,3,4,5,6,7,8,9,10",
                              "11,12,13,14,15,16,17,18,19,20", "21,22,23", "fn 3", "1,2,3", "HC 2", "HL 22"})),
            std::string::npos);
  ASSERT_EQ(parsed.entities.size(), 1u);
  EXPECT_EQ(parsed.entities[0].faces, (std::vector<std::vector<int32_t>>{face, {1, 2, 3}}));
  EXPECT_EQ(parsed.entities[0].points[22], (vexfile::Point3{23, 0, 0.5}));

  // Blocks that do not hold what their counts say write nothing.
  const std::vector<std::byte> badNumber = SurfaceBlock(vertices, {{1, 24, 2}});
  const std::vector<std::byte> noFaces = SurfaceBlock(vertices, {});
  // The refused blocks are one byte short, name vertex 24 of 23, have no faces, are null, or, with
  // 7 bytes, cannot even hold the two counts.
  EXPECT_EQ(Drawn([&] {
              WriteVexSurface(block.data(), static_cast<int64_t>(block.size()) - 1, 1);
              WriteVexSurface(badNumber.data(), static_cast<int64_t>(badNumber.size()), 1);
              WriteVexSurface(noFaces.data(), static_cast<int64_t>(noFaces.size()), 1);
              WriteVexSurface(nullptr, 0, 1);
              DrawSurfaceEdges(badNumber.data(), static_cast<int64_t>(badNumber.size()));
              DrawSurfaceEdges(block.data(), 7);
            }),
            "");
}

TEST_F(VexEntitiesTest, SurfaceEdgesAreTheLevelLinesOfTheFacesTurnedToTheViewer) {
  const std::vector<std::byte> block = SurfaceBlock(
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {0, 0, 1}},
      {{1, 2, 3},    // normal (0, 0, 1): its three edges
       {1, 3, 2},    // normal (0, 0, -1), turned away: nothing
       {1, 2, 4},    // all on a line, zero normal: counts as facing
       {1, 5, 2}});  // normal (0, 1, 0): only the edge of constant z
  // An edge is drawn when both its ends have the same z, so the four faces give 3 + 0 + 3 + 1 = 7
  // lines. Edges shared by faces are not merged: the one between vertices 1 and 2 comes three
  // times, the last time reversed, as face {1, 5, 2} runs through it from 2 to 1.
  EXPECT_EQ(Drawn([&] { DrawSurfaceEdges(block.data(), static_cast<int64_t>(block.size())); }),
            Entity({"LINE", "HM 1", "PT", "1.00000000,,", "HC 2", "HL 22"}) +
                Entity({"LINE", "HM 1", "sr 1.00000000,,,,,", "PT", "-1.00000000,1.00000000,", "HC 2", "HL 22"}) +
                Entity({"LINE", "HM 1", "sr ,1.00000000,,,,", "PT", ",-1.00000000,", "HC 2", "HL 22"}) +
                Entity({"LINE", "HM 1", "PT", "1.00000000,,", "HC 2", "HL 22"}) +
                Entity({"LINE", "HM 1", "sr 1.00000000,,,,,", "PT", "1.00000000,,", "HC 2", "HL 22"}) +
                Entity({"LINE", "HM 1", "sr 2.00000000,,,,,", "PT", "-2.00000000,,", "HC 2", "HL 22"}) +
                Entity({"LINE", "HM 1", "sr 1.00000000,,,,,", "PT", "-1.00000000,,", "HC 2", "HL 22"}));
}

TEST_F(VexEntitiesTest, LayersAreNamedByAtMostEightyBytes) {
  const std::string name(80, 'L');
  // The layer's number comes from the current state, not from an argument. An empty name is
  // allowed and leaves out the LN line.
  EXPECT_EQ(Drawn([&] {
              CurrentVexFileState().layer = 1;
              Layer_LIB_FS(name.data(), 80);
              Layer_LIB_FS("", 0);
              CurrentVexFileState().layer = 0;
            }),
            Entity({"LAYER", "HM 1", "HL 1", "LN " + name}) + Entity({"LAYER", "HM 1", "HL 1"}));
  // The reader lists a layer of its own ahead of the two written, so the named one is at index 1.
  ASSERT_EQ(parsed.layers.size(), 3u);
  EXPECT_EQ(parsed.layers[1].name, name);
  EXPECT_EQ(parsed.layers[1].number, 1);
  const std::string longer(81, 'L');
  // A name of 80 bytes is the longest taken; 81 bytes or a negative length is fatal rather than
  // cut short.
  EXPECT_EQ(test::FatalIdentifier([&] { Layer_LIB_FS(longer.data(), 81); }), "Layer_LIB_FS");
  EXPECT_EQ(test::FatalIdentifier([&] { Layer_LIB_FS(longer.data(), -1); }), "Layer_LIB_FS");
}

}  // namespace
}  // namespace ek
