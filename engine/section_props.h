// Properties of the whole section model: the E-weighted group integrals, the
// homogenised static properties (the record of packet 6000), the barycentre
// of the chosen reference system, and the move and turn of the model, of
// strain planes and of domain rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/domain_point.h"
#include "engine/geometry.h"
#include "engine/section_model.h"
#include "store/material_record.h"
#include "store/scoped_block.h"

namespace ek {

// Packet 6000: three blocks of six reals, about the input axes, the axes
// through the homogenised barycentre parallel to them, and the principal axes.
struct StaticPropertiesRecord {
  double A;    // input axes
  double Sx;
  double Sy;
  double Jxx;
  double Jxy;
  double Jyy;
  double Ag;   // barycentric axes
  double Xg;   // the barycentre in the input axes (in place of the first moments, zero here)
  double Yg;
  double Jxxg;
  double Jxyg;
  double Jyyg;
  double Ap;     // principal axes
  double Sxp;    // zero to rounding
  double alfa;   // angle of the principal axes from the input axes, radians
  double Jxxp;   // about the first principal axis
  double Jyyp;   // about the second (a copy of JyypSum, so that alfa, Jxxp, Jyyp lie together)
  double JyypSum;
};
static_assert(sizeof(StaticPropertiesRecord) == 144);
static_assert(offsetof(StaticPropertiesRecord, Xg) == 56);
static_assert(offsetof(StaticPropertiesRecord, alfa) == 112);
static_assert(offsetof(StaticPropertiesRecord, JyypSum) == 136);

// The integrals of the part of the polygon where the plane's strain
// ez + cx·x + cy·y is ≤ 0, times factor. At most 162 vertices.
void ClippedPolygonProperties(AreaIntegrals& out, const StrainPlane& plane, const Vertex* vertices, int32_t count,
                              double factor);

// One record per group 1-6 (polygons, bars, tendons weighted by cos³ alfa),
// each times the group's allowable-stress modulus E; zero for an empty group.
void GroupProperties(const SectionModel& model, AreaIntegrals* out);

// The static properties of the section homogenised with the coefficients
// given (those of packet 5200); the model is left moved to the barycentre and
// turned to the principal axes. error 0 on success; 1 for a model the engine
// refuses, or coefficients that are not finite or beyond its bound
// (engine/model_check.h: CheckSectionModel, CheckValues), box its message
// for the caller to show (0 otherwise): the record is then zero and the
// model as it came.
StaticPropertiesRecord ComputeHomogenisedProperties(SectionModel& model, const HomogenisationCoefficients& coefficients,
                                                    int32_t& error, int32_t& box);

// The point of the input axes to which a run moves the section: the
// barycentre of its reference system (the origin under the input axes).
struct TransportPoint {
  double xb = 0.0;
  double yb = 0.0;
};

// An action (N, Mx, My, the moments about the point of the reference
// system, as the actions are given) as a run at the transport point takes
// it: under the input axes (reference system 1) the moments moved to the
// point (Mx − xb·N, My − yb·N), under the barycentres as they are; then the
// moment the analysis type does not use set to 0 (My under types 1 and 4,
// bending in xz; Mx under 2 and 5, bending in yz).
void ActionAtTransportPoint(const RunSettings& settings, const TransportPoint& point, double n, double& mx,
                            double& my);

// The barycentre of the polygons of groups 1-3 in the input axes: geometric
// for reference system 2, weighted by each group's modulus for 1 and 3 (the
// allowable-stress E under methods 1 and 2, the ultimate-limit-state E under
// method 3). (0, 0) for no area. Returns 0; for a model the engine refuses
// the check's message (engine/model_check.h), for another reference system
// 18540 kStrNoReferenceSystem, (0, 0) given then. The program's runs end on
// a document's reference system outside 1-3 first, with the fatal "*"
// (run/run_driver.h).
[[nodiscard]] int32_t ComputeBarycentre(const SectionModel& model, double& x, double& y, int32_t referenceSystem);

// The model moved to the barycentre of its own reference system
// (ComputeBarycentre), written into moved, a block of a model's size other
// than the model's own, as TranslateSectionModel would move it in place, to
// the bit; point gets the barycentre. Returns 0; the id of the check's
// message (engine/model_check.h) for a model the engine refuses as it lies
// or once moved (a section within kMaxModelMagnitude may lie beyond it
// about its barycentre), or 18540 kStrNoReferenceSystem for a reference
// system outside 1-3: point is then (0, 0), and moved is no model to
// compute.
[[nodiscard]] int32_t MoveToBarycentre(const SectionModel& model, SectionModel& moved, TransportPoint& point);

// Moves the model to axes with origin (x0, y0) turned counter-clockwise by the
// angle: every group with a non-zero count and its imposed strain plane.
void TranslateSectionModel(SectionModel& model, double x0, double y0, double angle);

// The model turned clockwise by a quarter turn (TranslateSectionModel by
// −π/2) for as long as this lives, when turn is true: its My is then the Mx
// of the section as it lies, so the N-Mx curve, its matrices and the
// ductility about x are computed as the N-My ones of the turned section.
// When this goes the model is put back as it was to the byte, from a copy
// taken before the turn (a turn back would not give the same bits), on every
// way out. turn false leaves the model as it is.
class QuarterTurnedModel {
 public:
  QuarterTurnedModel(SectionModel& model, bool turn);
  ~QuarterTurnedModel();
  QuarterTurnedModel(const QuarterTurnedModel&) = delete;
  QuarterTurnedModel& operator=(const QuarterTurnedModel&) = delete;

 private:
  SectionModel* model_ = nullptr;  // null when not turned
  ScopedBlock copy_;
};

// The same from one model into another that holds the same elements (a copy
// of it): only the rows of the groups present and their planes are written,
// with the arithmetic of the move in place, so the result is the same to the
// bit.
void TranslateSectionModelInto(const SectionModel& from, SectionModel& to, double x0, double y0, double angle);
// The same with the cosine and sine of the angle already worked out.
void TranslateSectionModelIntoBy(const SectionModel& from, SectionModel& to, double x0, double y0, double c, double s);

// direction 1: ez += cx·dx + cy·dy, then (cx, cy) turned by the angle;
// direction −1 undoes it; any other direction does nothing.
void TransformStrainPlane(StrainPlane& plane, double dx, double dy, double angle, int32_t direction);

// Domain rows: Mx −= N·dx, My −= N·dy, ez += cx·dx + cy·dy.
void TransportActions(DomainPoint* rows, int32_t count, double dx, double dy);
// Domain rows: (Mx, My) and (cx, cy) turned by the angle.
void RotateRows(DomainPoint* rows, int32_t count, double angle);
// The same with the cosine and sine of the angle already worked out.
void RotateRowsBy(DomainPoint* rows, int32_t count, double c, double s);

}  // namespace ek
