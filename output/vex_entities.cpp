/*
 * Turns geometry into drawing entities by handing rows one after another to the VEX writer
 * functions. The plane writers reduce their position to the six header values that the writers in
 * space take directly. Outlines go out as vectors between neighbouring points, so they depend on
 * the start point already placed in the header. Attributes are read from the shared drawing state
 * at the moment of writing, so a caller sets colour, styles and size factor first. The two surface
 * functions parse a raw byte block, and nothing is drawn from it until its counts and vertex
 * numbers have passed the check.
 */
#include "output/vex_entities.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "bridge/bridge.h"
#include "store/scoped_block.h"
#include "engine/surface.h"
#include "output/drawing_state.h"
#include "output/vex_styles.h"
#include "output/vex_writer.h"

namespace ek {
namespace {

constexpr int32_t kLayerNameMax = 80;

// The first three values of sr are the position, and the plane writers put their rotation in the
// sixth. The name must be zero-terminated because its length comes from strlen.
void Entity(const char* name, const double sr[6]) {
  WriteVexSeparator();
  WriteVexEntityHeader(sr, name, static_cast<int32_t>(std::strlen(name)));
}

void PlaneEntity(const char* name, double x, double y, double a) {
  const double sr[6] = {x, y, 0.0, 0.0, 0.0, a};
  Entity(name, sr);
}

// The rows of a text after its header.
void TextRows(const char16_t* text, int32_t length) {
  const DrawingState& d = CurrentDrawingState();
  WriteVexReal("ms", d.sizeFactor);
  WriteVexInt("LG", d.textAnchor);
  WriteRowVEX(kRowUText, "TX", nullptr, nullptr, nullptr, text, length);
  WriteVexStyleRef(d.colour, kStyleColour);
  WriteVexStyleRef(d.textStyle, kStyleText);
}

void PointRows() {
  const DrawingState& d = CurrentDrawingState();
  WriteVexReal("ms", d.sizeFactor);
  WriteVexStyleRef(d.colour, kStyleColour);
  WriteVexStyleRef(d.pointStyle, kStylePoint);
}

void LineStyles() {
  const DrawingState& d = CurrentDrawingState();
  WriteVexStyleRef(d.colour, kStyleColour);
  WriteVexStyleRef(d.lineType, kStyleLineType);
}

// The steps of a closed or open chain of points: "RE" and the vector from
// each point to the next, closing: from the last back to the first.
void Steps(const double* x, const double* y, int32_t n, bool closing) {
  // For n = 4 an open chain gives k = 1 to 3; closing adds k = 4, where from is 3 and to wraps to
  // 0. A single point with closing gives one step of zero length.
  for (int32_t k = 1; k < n + (closing ? 1 : 0); ++k) {
    const int32_t from = k - 1;
    const int32_t to = k < n ? k : 0;
    WriteVexCode("RE");
    WriteVexStep(x[to] - x[from], y[to] - y[from], 0.0);
  }
}

// A DomainSurface block read within its size.
struct SurfaceBlock {
  // The pointers refer into the caller's block and own nothing, so the block must outlive this
  // object. The accessors do no checks and may be used only after Read has returned true.
  int32_t vertexCount = 0;
  int32_t faceCount = 0;
  const std::byte* vertices = nullptr;
  const std::byte* sizes = nullptr;
  const std::byte* numbers = nullptr;
  int64_t numberCount = 0;

  // Copying the bytes puts no alignment demand on the block, and the 64-bit index keeps 4 * k from
  // overflowing.
  int32_t Int(const std::byte* at, int64_t k) const {
    int32_t v = 0;
    std::memcpy(&v, at + 4 * k, 4);
    return v;
  }
  int32_t Size(int32_t face0) const { return Int(sizes, face0); }
  int32_t Number(int64_t k) const { return Int(numbers, k); }
  void Vertex(int32_t number1, double out[3]) const {
    std::memcpy(out, vertices + 24 * int64_t{number1 - 1}, 24);
  }

  // False for a block whose counts or vertex numbers do not fit it.
  bool Read(const void* block, int64_t bytes) {
    if (block == nullptr || bytes < 8) return false;
    const auto* base = static_cast<const std::byte*>(block);
    std::memcpy(&vertexCount, base, 4);
    std::memcpy(&faceCount, base + 4, 4);
    if (vertexCount < 0 || faceCount < 0) return false;
    // Offsets are computed in 64 bits so that a huge count cannot wrap and seem to fit. With 4
    // vertices and 2 triangles the sizes start at 8 + 96 = 104, the numbers at 112, and the block
    // needs 136 bytes.
    int64_t at = 8 + 24 * int64_t{vertexCount};
    if (at + 4 * int64_t{faceCount} > bytes) return false;
    vertices = base + 8;
    sizes = base + at;
    at += 4 * int64_t{faceCount};
    numberCount = 0;
    for (int32_t f = 0; f < faceCount; ++f) {
      // A negative size could cancel others in the sum and let a wrong number count pass the check
      // below.
      if (Size(f) < 0) return false;
      numberCount += Size(f);
    }
    if (at + 4 * numberCount > bytes) return false;
    numbers = base + at;
    // Testing every number once here is what lets Vertex index the block directly.
    for (int64_t k = 0; k < numberCount; ++k) {
      if (Number(k) < 1 || Number(k) > vertexCount) return false;
    }
    return true;
  }
};

}  // namespace

void WriteVexLine(double x1, double y1, double x2, double y2) {
  const double start[3] = {x1, y1, 0.0};
  const double end[3] = {x2, y2, 0.0};
  WriteVexLine3D(start, end);
}

void WriteVexLine3D(const double start[3], const double end[3]) {
  const double sr[6] = {start[0], start[1], start[2], 0.0, 0.0, 0.0};
  Entity("LINE", sr);
  WriteVexCode("PT");
  WriteVexStep(end[0] - start[0], end[1] - start[1], end[2] - start[2]);
  LineStyles();
}

void WriteVexText(double x, double y, double a, const char16_t* text, int32_t length) {
  // Returning before the header means an empty text leaves neither a half-written entity nor a
  // style reference.
  if (length < 1) return;
  PlaneEntity("RTEXT", x, y, a);
  TextRows(text, length);
}

void WriteVexText3D(const double sr[6], const char16_t* text, int32_t length) {
  if (length < 1) return;
  Entity("RTEXT", sr);
  TextRows(text, length);
}

void WriteVexPolyline(const double* x, const double* y, int32_t n, int32_t closing) {
  if (n < 1) return;
  PlaneEntity("POLYLINE", x[0], y[0], 0.0);
  Steps(x, y, n, closing == 1);
  LineStyles();
}

void WriteVexPolylineXY(const void* points, int32_t n, int32_t stride, int32_t closing) {
  if (n < 1) return;
  const ScopedBlock xs(8 * int64_t{n});
  const ScopedBlock ys(8 * int64_t{n});
  const auto* base = static_cast<const std::byte*>(points);
  for (int32_t k = 0; k < n; ++k) {
    // The stride is in bytes: with a stride of 24, point k = 2 has its x at byte 48 and its y at
    // byte 56.
    std::memcpy(xs.As<double>() + k, base + int64_t{k} * stride, 8);
    std::memcpy(ys.As<double>() + k, base + int64_t{k} * stride + 8, 8);
  }
  WriteVexPolyline(xs.As<double>(), ys.As<double>(), n, closing);
}

void WriteVexDimension(double x, double y, double a, const double* distances, int32_t n) {
  if (n < 1) return;
  const DrawingState& d = CurrentDrawingState();
  PlaneEntity("DIMENSION", x, y, a);
  // A quarter of the first distance, so 2.0 gives 0.5; a first distance of zero falls back to 1.0.
  const double first = distances[0] * 0.25;
  WriteVexReal("ds", first == 0.0 ? 1.0 : first);
  WriteVexReal("ms", d.sizeFactor);
  WriteVexInt("TQ", 10);
  double sum = 0.0;
  // n distances need n + 1 points, each at the running sum: 2, 3, 1 gives xp 0, 2, 5, 6.
  for (int32_t j = 0; j <= n; ++j) {
    if (j > 0) sum += distances[j - 1];
    WriteVexCode("<<");
    WriteVexCode("PT");
    WriteVexReal("xp", sum);
    WriteVexReal("yp", 0.0);
    WriteVexCode(">>");
  }
  WriteVexStyleRef(d.dimensionStyle, kStyleDimension);
}

void WriteVexPoint(double x, double y, double a) {
  PlaneEntity("POINT", x, y, a);
  PointRows();
}

void WriteVexPoint3D(const double sr[6]) {
  Entity("POINT", sr);
  PointRows();
}

void WriteVexFill(const double* x, const double* y, int32_t n) {
  if (n < 1) return;
  const DrawingState& d = CurrentDrawingState();
  // The colour's RGB value, when it is a direct one, is -colour.
  if (d.colour < -0xFFFFFF) FatalError("WriteVexFill");
  double sr[6] = {x[0], y[0], 0.0, 0.0, 0.0, 0.0};
  // Rounding residue and negative zero in the start point become plain 0.0, which also lets the
  // test of the sum below compare with exactly zero.
  for (double& v : sr) {
    if (std::fabs(v) < 1e-40) v = 0.0;
  }
  const bool solid = d.fillStyle <= 0;
  Entity(solid ? "FILL  !!! Solid" : "FILL  !!! Lines", sr);
  WriteVexReal("ms", d.sizeFactor);
  WriteVexInt("FT", solid ? 1 : 2);
  WriteVexCode("<<");
  WriteVexKeyword("Polyline", 8);
  double sum = 0.0;
  // Absolute values keep a start such as (3, -3) from summing to zero and losing its row; only a
  // start at the origin goes without one.
  for (double v : sr) sum += std::fabs(v);
  if (sum != 0.0) WriteRowVEX(kRowRealList, "sr", nullptr, sr, nullptr, nullptr, 6);
  Steps(x, y, n, true);
  WriteVexCode(">>");
  WriteVexStyleRef(d.colour, kStyleColour);
  WriteVexStyleRef(d.fillStyle, kStyleFill);
  // A direct colour is written as its positive value in both entries, so -255 gives 255 twice, in
  // addition to the style reference above.
  if (d.colour < 0) {
    WriteVexCode("<<");
    WriteVexCode("SC");
    WriteVexInt("C1", -d.colour);
    WriteVexInt("C2", -d.colour);
    WriteVexCode(">>");
  }
}

void WriteVexSurface(const void* surface, int64_t bytes, int32_t ft) {
  SurfaceBlock s;
  // An empty count would be written as an empty line, which ends the entity.
  if (!s.Read(surface, bytes) || s.vertexCount < 1 || s.faceCount < 1) return;
  // The header stays at the origin because the vertices are written with their full coordinates,
  // not as steps.
  const double sr[6] = {};
  Entity("SURFACE", sr);
  WriteVexInt("FT", ft);
  WriteVexCode("PT");
  WriteRowVEX(kRowInts, nullptr, &s.vertexCount, nullptr, nullptr, nullptr, 1);
  for (int32_t v = 1; v <= s.vertexCount; ++v) {
    double p[3];
    s.Vertex(v, p);
    WriteRowVEX(kRowReals, nullptr, nullptr, p, nullptr, nullptr, 3);
  }
  WriteVexCode("FC");
  WriteRowVEX(kRowInts, nullptr, &s.faceCount, nullptr, nullptr, nullptr, 1);
  // Runs on through all faces without a reset, since their numbers lie in one continuous list.
  int64_t next = 0;
  for (int32_t f = 0; f < s.faceCount; ++f) {
    const int32_t m = s.Size(f);
    WriteVexInt("fn", m);
    // A row takes at most kVexListMax numbers, so a face with one more than that continues in a
    // second row of one. A face of size 0 writes its count and no row.
    for (int32_t first = 0; first < m; first += kVexListMax) {
      int32_t row[kVexListMax];
      const int32_t count = m - first < kVexListMax ? m - first : kVexListMax;
      for (int32_t k = 0; k < count; ++k) row[k] = s.Number(next++);
      WriteRowVEX(kRowInts, nullptr, row, nullptr, nullptr, nullptr, count);
    }
  }
  LineStyles();
}

void DrawSurfaceEdges(const void* surface, int64_t bytes) {
  SurfaceBlock s;
  // Three numbers are read per face without looking at the stored sizes, so the block must consist
  // of triangles; this test keeps those reads inside the number list.
  if (!s.Read(surface, bytes) || s.numberCount < 3 * int64_t{s.faceCount}) return;
  for (int32_t f = 0; f < s.faceCount; ++f) {
    double p[3][3];
    for (int32_t k = 0; k < 3; ++k) s.Vertex(s.Number(3 * int64_t{f} + k), p[k]);
    double centre[3];
    for (int32_t i = 0; i < 3; ++i) centre[i] = (p[0][i] + p[1][i] + p[2][i]) / 3.0;
    // The normal as the sum over the edges of edge x (centre - edge start).
    double normal[3] = {0.0, 0.0, 0.0};
    // The vertex order decides which way a face looks. For (0,0,0), (3,0,0), (0,3,0) the centre is
    // (1,1,0) and all three parts point along +z; the reverse order gives -z.
    for (int32_t k = 0; k < 3; ++k) {
      const double* a = p[k];
      const double* b = p[(k + 1) % 3];
      const double edge[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const double toCentre[3] = {centre[0] - a[0], centre[1] - a[1], centre[2] - a[2]};
      double part[3];
      double length = 0.0;
      CrossProduct(edge, toCentre, part, length, 0);
      for (int32_t i = 0; i < 3; ++i) normal[i] += part[i];
    }
    double u[3];
    // With unit length the test below is the cosine to the viewing direction, 0.5774 being about
    // 1/sqrt(3). A face seen exactly edge-on gives about 0 and is left out too.
    Normalize3(normal, u);
    // Faces turned away from the viewing direction (1, 1, 1) are hidden.
    if ((u[0] + u[1] + u[2]) * 0.5774 < 1e-8) continue;
    for (int32_t k = 0; k < 3; ++k) {
      const double* a = p[k];
      const double* b = p[(k + 1) % 3];
      const double edge[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      double e[3];
      Normalize3(edge, e);
      // The edge has unit length here, so the limit is a slope: an edge may rise by up to 1 in 100
      // of its length and still count as level.
      if (std::fabs(e[2]) <= 0.01) WriteVexLine3D(a, b);
    }
  }
}

void Layer_LIB_FS(const char* name, int32_t length) {
  if (length < 0 || length > kLayerNameMax) FatalError("Layer_LIB_FS");
  const VexFileState& file = CurrentVexFileState();
  WriteVexSeparator();
  // A layer has no position, so it bypasses Entity and its sr header and writes its name as a
  // keyword.
  WriteVexKeyword("LAYER", 5);
  WriteVexInt("HM", file.entityHmRow);
  WriteVexInt("HL", file.layer);
  WriteRowVEX(kRowText, "LN", nullptr, nullptr, name, nullptr, length);
}

}  // namespace ek
