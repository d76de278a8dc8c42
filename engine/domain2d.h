// The resisting domain of the section as curves. Every point is the resultant
// of a strain plane on the edge of the admissible strain region, integrated
// over the section: the closed N-M curve of the section as it lies (packet
// 6003), the crossings of such a curve with a level of N, the exact edge point
// at one N, and the Mx-My curve at one level of N, found by turning the
// section through a full turn.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/domain_point.h"
#include "engine/notes.h"
#include "engine/run_settings.h"
#include "engine/section_model.h"
#include "store/memory_blocks.h"
#include "store/scoped_block.h"

namespace ek {

// The counts of the option words that the engine works with (points of the
// domains and their N levels) are defined with the words, in
// store/document_settings.h (through engine/run_settings.h).

// The closed N-M curve of the section in its current orientation (the moment
// is My): rows (packet 6003) of 2·⌊n/2⌋ rows, n = option word 9, branch 1 (N rising
// from its least value on the side of the greatest My) then branch 2 (N
// falling from its greatest value on the side of the least My), at uniform
// steps between the extremes of N (the corners of the strain region among the
// candidates, and the best closed in on between the samples). Each row is
// solved to 1e-6 of the N range on the stretches of the region's boundary
// that hold its N, and takes the point of greatest My (branch 1) or least
// (branch 2) among them, so a branch follows the boundary past the end of
// its side where the extreme lies beyond. The group matrices go unchanged to the integration
// (zeros at the ultimate limit state, the elastic group matrices under the
// allowable stresses).
//
// error 0 on success; 1 for a model the engine refuses (box the message of
// engine/model_check.h), when the strain region has no admissible planes (box
// the region's message) or option word 9 lies outside 4-1000 (box 14286); the
// rows are then left empty. box is for the caller to show as soon as this
// returns, 0 for none: the routine shows nothing. A row whose iteration did
// not converge holds the crossing of the sweep at its N; when warnings is not
// null, each such row is named in it (warning 14282 with the row number).
void ComputeDomain2D(SectionModel& model, double* groupMatrices, DomainRows& rows, int32_t& error, int32_t& box,
                     NoteList* warnings = nullptr);

// The two points where the closed curve of count points crosses N, by linear
// interpolation on its segments: point1 on the segment with the least mean of
// the moment (component 1 Mx, 2 My), point2 on that with the greatest (the
// first on ties). A point that does not exist has N = 1e100, the rest 0.
void DomainCrossingsAtN(double n, const DomainPoint* points, DomainPoint& point1, DomainPoint& point2,
                        int32_t count, int32_t component);

// The edge point of the domain at N of the section at the ultimate limit
// state, from a crossing of the stored curve (a negative direction for the
// side of the least My, else the side of the greatest), solved to 1e-6 of the
// curve's N range on the stretch of the boundary between the two rows round
// the crossing. error 1 when it did not converge (out holds the last point
// evaluated), the region's error when it has no admissible planes (box its
// message for the caller to show, 0 for none); error 1 and the check's
// message in box for a model the engine refuses, or an N or a direction it
// refuses beside it (engine/model_check.h, CheckValues), out then
// untouched.
void DomainPointAtN(SectionModel& model, const DomainPoint* points, int32_t count, double n, double direction,
                    DomainPoint& out, int32_t& error, int32_t& box);

// The Mx-My curve of the domain at the level: d rows (d = angles), row k for
// the angle θ = (k−1)·2π/d. Row k is the point at the level of the section
// turned by θ on the side of its greatest curvature: the plane whose
// curvature points along (−sin θ, cos θ) in the (Mx, My) plane. That is the
// point of greatest moment along that direction for a section symmetric
// about it, not in general: for an asymmetric section the moment of a plane
// does not point the way of its curvature, and a row may carry less moment
// along its own direction than another row does. The rows run
// counter-clockwise. The points of the 2D curve (pointCount rows of packet
// 6003) and its N range give the start and the tolerance (1e-6 of the range).
// Under the allowable stresses the group matrices are recomputed for every
// angle, and given back as they came.
//
// The side holds the level twice where the section turned is narrow at its
// least eps0: the point is where N rises along the side; an iteration that
// ends where N falls (the planes' other end, which bends the other way) is
// started again from the start that belongs to the angle. An angle whose
// iteration does not reach the level takes it from a coarse sweep of the
// turned section, solved on the stretch that holds it (its crossing itself,
// warning 14277 with k and the level number in the list when it is not null,
// if that fails). The rows stand when they run round in turn, or close a
// simple counter-clockwise curve (a level that is not convex). Otherwise,
// where some angles have no point of their own (no plane of the angle's
// curvature reaches the level, or only one bending the other way), those
// rows take among the points found on the level the one of greatest moment
// along their direction, when that closes such a curve; else every row
// does (warning 14277 for a row that takes a point not its own). No point
// found at all: box 14276 and error 1 (so too, as a guard, for no point
// with a position along a row's direction, moments that are not numbers,
// which a model the check lets through does not give). box (0 for none) is
// for the caller to show as soon as this returns; the warnings are in the
// list already. A model the engine refuses gives error 1 and the check's
// message in box (engine/model_check.h), the rows untouched; so do a range
// or a level that is not finite (CheckFinite: the curves of a model within
// the bound may take them beyond it). The model itself is never changed:
// the turns are made in a scratch copy of it.
//
// The admissible strain region of the section turned to an angle does not
// depend on the level: a run that traces many levels of one section fills
// one TurnedRegionCache of its angle count with the region of every angle
// and passes it to TraceDomainCurve for every level.
class TurnedRegionCache;
void DomainCurveAtN(NoteList* list, SectionModel& model, double* groupMatrices, const DomainPoint* points2D,
                    DomainPoint* rows, double range, double level, int32_t levelNumber, int32_t pointCount,
                    int32_t angles, int32_t& error, int32_t& box);

// DomainCurveAtN as a worker thread runs it, with the same rows, the same
// box and the same warnings, which go into notes (14277 with the angle and
// the level number, in the order met): it touches neither the store nor
// the shell; the turns are made in scratch (a copy of the model, left as it
// was apart from what the turns write), and the cache, filled beforehand, is
// only read (an entry not filled is found afresh). The model, the 2D points
// and the cache may be shared by threads; scratch, the group matrices, the
// rows and the notes are the caller's own. A model the engine refuses, or a
// range or a level that is not finite, gives error 1 and the check's
// message in box (engine/model_check.h), the rows untouched.
void TraceDomainCurve(const SectionModel& model, SectionModel& scratch, double* groupMatrices,
                      const DomainPoint* points2D, DomainPoint* rows, double range, double level, int32_t levelNumber,
                      int32_t pointCount, int32_t angles, const TurnedRegionCache* regions, NoteList& notes,
                      int32_t& error, int32_t& box);

// The regions of the angles of one section's Mx-My curves, for the levels of
// one run (see TraceDomainCurve); the section must not change while it is used.
class TurnedRegionCache {
 public:
  explicit TurnedRegionCache(int32_t angles);
  ~TurnedRegionCache();
  TurnedRegionCache(const TurnedRegionCache&) = delete;
  TurnedRegionCache& operator=(const TurnedRegionCache&) = delete;

  int32_t Angles() const { return angles_; }
  // The entry of angle k (1-based), in the layout of the curve routines;
  // nullptr until Fill has written it.
  std::byte* Entry(int32_t k) const;
  // Fills the entries of angles first..last (1-based) with the section's
  // region at each, turning the model in scratch (a copy of it). Threads
  // may fill disjoint ranges at once, each with a scratch of its own; the
  // cache is read only once all of them are done.
  void Fill(const SectionModel& model, SectionModel& scratch, int32_t first, int32_t last);

 private:
  std::byte* Slot(int32_t k) const;
  int32_t angles_ = 0;
  ScopedBlock block_;
  ScopedBlock filled_;  // a byte per angle, 1 once its entry is written
  std::byte* entries_ = nullptr;
  std::byte* marks_ = nullptr;
};

}  // namespace ek
