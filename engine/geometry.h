// Geometry and small arithmetic shared by the whole engine: area integrals of
// polygons and point sets, clipping by a half-plane, move and turn of points,
// the distance of a point from a polygon, the symmetric solver of the small
// systems and the min/max scans.
#pragma once

#include <cstdint>
#include <limits>
#include <numbers>

#include "store/element_record.h"

namespace ek {

// The half turn, the quarter turn and the full turn, as the nearest doubles:
// the section is turned by −π/2 for the N-Mx curve, the Mx-My curves take
// their angles round a full turn, the shapes put their vertices round it.
inline constexpr double kPi = std::numbers::pi;
inline constexpr double kHalfPi = kPi / 2;
inline constexpr double kTwoPi = 2 * kPi;

// A = ∫dA, Sx = ∫x dA, Sy = ∫y dA, Jxx = ∫x² dA, Jxy = ∫xy dA, Jyy = ∫y² dA;
// for point sets the sums over the points with a weight per point.
struct AreaIntegrals {
  double A = 0.0;
  double Sx = 0.0;
  double Sy = 0.0;
  double Jxx = 0.0;
  double Jxy = 0.0;
  double Jyy = 0.0;
};
static_assert(sizeof(AreaIntegrals) == 48);

// Adds factor times b to a.
void AddScaled(AreaIntegrals& a, const AreaIntegrals& b, double factor);
void Scale(AreaIntegrals& a, double factor);

// The integrals of a polygon closed implicitly (vertex count+1 is vertex 1).
// Counter-clockwise gives positive values, clockwise their negatives; a count
// below 1 gives zeros.
void PolygonIntegrals(double& A, double& Sx, double& Sy, double& Jxx, double& Jxy, double& Jyy,
                      const Vertex* vertices, int32_t count);
void PolygonProps(AreaIntegrals& out, const Vertex* vertices, int32_t count);
// Bars weighted by their area: as rows, or as arrays of x, y and area (the
// section model's), summed alike.
void BarProps(AreaIntegrals& out, const BarRow* bars, int32_t count);
void BarProps(AreaIntegrals& out, const double* x, const double* y, const double* area, int32_t count);
// Tendons weighted by area·cos³(alfa).
void TendonProps(AreaIntegrals& out, const TendonRow* tendons, int32_t count);

// The part of the polygon where a·x + b·y + c ≤ 0 (vertices on the line are
// inside). out needs room for twice the input count.
void ClipPolygonHalfPlane(double a, double b, double c, const Vertex* vertices, int32_t count, Vertex* out,
                          int32_t& outCount);

// The symmetric 3×3 matrix [[A, Sx, Sy], [Sx, Jxx, Jxy], [Sy, Jxy, Jyy]], row by row.
void SectionMatrix(double* matrix, const AreaIntegrals& p);

// The prestress resultant (ΣP, ΣP·x, ΣP·y), P = area·sigma·cos(alfa).
void PointSetSums(const TendonRow* tendons, int32_t count, double* sums);

// Replaces count points, whose x and y are the first two reals of rows of
// stride reals, by their coordinates in axes with origin (x0, y0) turned
// counter-clockwise by the angle.
void RotatePoints(double x0, double y0, double angle, double* points, int32_t count, int32_t stride);

// Distance of (px, py) from the boundary of the polygon; side 1 inside (the
// boundary included), 2 outside, 0 undetermined (fewer than three distinct
// vertices, or a point at no finite distance: distance then not written).
// Repeated vertices and there-and-back spikes are ignored.
void PointPolygonDistance(const Vertex* vertices, int32_t count, double px, double py, double& distance,
                          int32_t& side);

// No bound on the numerators of IntersectSegments.
inline constexpr double kUncapped = std::numeric_limits<double>::infinity();

// The crossing of the line through (x1, y1) and (x2, y2) with the line
// through (x3, y3) and (x4, y4): at t along the first (0 at its first point,
// 1 at its second) and at u along the second; flag 1. For lines parallel as
// far as the tolerance goes (m, the cross product of their directions, 0 or
// below parallel in size) flag 0 and t and u unset. The numerators of t and
// u are held within ±cap before they are divided by m (a cap of 1e100 keeps
// points at the 1e100 that marks a missing crossing from overflowing).
void IntersectSegments(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                       double& t, double& u, int32_t& flag, double parallel = 0.0, double cap = kUncapped);

// One entry of a closed polyline: a point and the length of the edge to the next.
struct PolylineEntry {
  double x = 0.0;
  double y = 0.0;
  double length = 0.0;
};
static_assert(sizeof(PolylineEntry) == 24);

// Drops the entries of zero length, then removes one at a time every vertex
// where the path turns straight back (the unit directions into and out of it
// cancel), giving the edge before it the length to the vertex after it.
// Returns the entries left.
int32_t CleanClosedPolyline(PolylineEntry* entries, int32_t count);

// Solves matrix·x = −vector for a symmetric n×n matrix held full (n² reals,
// row by row; only the entries on and above the diagonal are read), without
// pivoting. The factor overwrites the upper triangle and x the vector.
// status: 0 solved; 1 a diagonal entry ≤ 0 at the start (row gives it, nothing
// changed); 2 a pivot ≤ 0 during the elimination (row gives it).
void FactorLDL(double* matrix, double* vector, int32_t n, int32_t& status, int32_t& row);

// Scans count reals stepping by stride bytes from values. The first index of
// the least and of the greatest wins; indices count from 1; all 0 for count < 1.
void MinMaxWithIndex(const void* values, int32_t count, double& min, double& max, int32_t& indexMin,
                     int32_t& indexMax, int32_t stride);
// Both 0 for count ≤ 0.
void MinMaxStrided(const void* values, double& min, double& max, int32_t count, int32_t stride);

}  // namespace ek
