// The entities of a drawing: lines, texts, polylines, dimension chains,
// points and fills in the plane; lines, texts, points and a triangulated
// surface in space; the layer entity. Each writer takes its geometry from
// its arguments and its attributes (colour, line type, styles, text anchor,
// size factor) from the DrawingState, writes one entity (separator, name,
// header rows, its own rows) and ends it with its style references. In the
// first pass, with the output off, only the style references take effect.
#pragma once

#include <cstdint>

namespace ek {

// LINE in the plane from (x1, y1) to (x2, y2).
void WriteVexLine(double x1, double y1, double x2, double y2);
// RTEXT at (x, y) turned by a radians; nothing for a length below 1.
void WriteVexText(double x, double y, double a, const char16_t* text, int32_t length);
// POLYLINE through n points; closing 1 adds the segment back to the first.
// Nothing for n below 1.
void WriteVexPolyline(const double* x, const double* y, int32_t n, int32_t closing);
// The same from one array: x of point k at (k - 1) * stride bytes, y 8 bytes after it.
void WriteVexPolylineXY(const void* points, int32_t n, int32_t stride, int32_t closing);
// DIMENSION: a chain of n distances from (x, y) along the direction a.
void WriteVexDimension(double x, double y, double a, const double* distances, int32_t n);
// POINT at (x, y) turned by a.
void WriteVexPoint(double x, double y, double a);
// FILL: the closed area of n vertices, solid for a fill style of 0 or less,
// hatched otherwise; a colour index below 0 is minus a direct RGB colour
// (below -0xFFFFFF the fatal "WriteVexFill").
void WriteVexFill(const double* x, const double* y, int32_t n);

// LINE in space.
void WriteVexLine3D(const double start[3], const double end[3]);
// RTEXT and POINT in space with the caller's six "sr" values.
void WriteVexText3D(const double sr[6], const char16_t* text, int32_t length);
void WriteVexPoint3D(const double sr[6]);

// A DomainSurface block: vertex count nv, face count nf (32-bit), nv x 3
// reals, nf face sizes, then the 1-based vertex numbers of all faces.
// SURFACE of the block with the given FT value. A block whose counts do not
// fit its size, or that names a vertex it does not hold, writes nothing.
void WriteVexSurface(const void* surface, int64_t bytes, int32_t ft);
// LINE entities along the edges of constant z of the triangles facing the
// direction (1, 1, 1); the same checks of the block.
void DrawSurfaceEdges(const void* surface, int64_t bytes);

// LAYER of the current layer number of the VexFileState, named by the first
// length bytes of name; a length outside 0-80 is the fatal "Layer_LIB_FS".
void Layer_LIB_FS(const char* name, int32_t length);

}  // namespace ek
