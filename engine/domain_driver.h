// The domains of the analysis types, as a run traces them: the N-M curve of
// types 4 and 5 (the N-Mx curve on the section turned a quarter turn), the
// levels of N of types 6 and 7 and the Mx-My curves at them, traced on the
// engine's workers, and the poles of the N-Mx-My domain. Each gives its rows
// and its messages back to the caller; the whole run in its order is
// engine/domain_run.h.
#pragma once

#include <cstdint>

#include "engine/domain_point.h"
#include "engine/notes.h"
#include "engine/section_model.h"

namespace ek {

// The N-M curve of analysis type 4 (the moment Mx) or 5 (My) into rows, as
// ComputeDomain2D traces it: for type 4 on the section turned by −π/2, the
// rows turned back so that the moment lands in Mx, the model given back as it
// came. error, box and the warnings as ComputeDomain2D gives them (a model
// the engine refuses before it is turned).
void ComputeDomainNM(SectionModel& model, double* groupMatrices, int32_t type, DomainRows& rows, int32_t& error,
                     int32_t& box, NoteList* warnings);

// True when the point counts of the settings lie within the engine's bounds
// for a run of type 6 or 7 (the points of the Mx-My curves, 3 at least for
// the surface of type 7, and its N levels); else the run is refused with box
// kMsgPointCount.
bool DomainLevelCountsInRange(const RunSettings& settings);

// True when the points of the N-M curve (option word 9) lie within 4-1000
// (kMinDomainPoints, kMaxDomainPoints), the bounds the curve is traced
// with; else ComputeDomain2D and the run refuse it with box kMsgPointCount.
bool DomainPointCountInRange(const RunSettings& settings);

// The count uniform levels of type 7 between the least and the greatest N of
// the N-M curve: level k at nmin + (k + 1)·(nmax − nmin)/(count + 3).
void UniformDomainLevels(double nmin, double nmax, int32_t count, double* levels);

// The poles of the N-Mx-My domain: N, Mx, My of the row of least N of the
// curve, then of the row of greatest N (zeros for no rows).
void DomainPoles(const DomainPoint* curve, int32_t rows, double poles[6]);

// The workers that the level loop of count levels at the angles pays for;
// the run asks for them while it traces the N-M curve (PrepareEngineThreads).
int32_t LevelWorkers(const SectionModel& model, int32_t count, int32_t angles);

// The progress of the level loop, which the caller shows. The loop calls it
// on the main thread alone: Begin once before it traces anything, Step
// before each level (1 to count) is copied, End once the loop has ended and
// every level under way with it. Between two calls the caller may let
// window messages through. Step gives true when the user cancelled (or the
// caller has the loop end as a cancel), which ends the loop. End gets the
// message of the level that ended the loop (0 for none: every level done,
// or a cancel), for the caller to show before its progress goes.
class LevelProgress {
 public:
  virtual ~LevelProgress() = default;
  virtual void Begin(int32_t count) = 0;
  virtual bool Step(int32_t level, int32_t count) = 0;
  virtual void End(int32_t box) = 0;
};

// The Mx-My curves of the levels (count levels of N, angles points each,
// packet 6004) into rows (count·angles rows, level after level). The main
// thread and as many of the engine's worker threads as the work pays for
// trace the levels, taking them in increasing order, each with its own copy
// of the model and of the group matrices and its own working lists, and all
// reading one cache of the regions of the angles, filled before by the same
// threads. The main thread alone calls progress (none when null) before
// each level in order, copies each level into rows once that level is done,
// in level order, and adds its warnings (14277, with the angle and the
// level) to the list in that order; while the next level in order is not
// done it traces the first level no one has taken, and waits only when
// every level is taken. The first level (in order) that failed ends the run
// with error 1 and its message in box, as the serial loop would, and so
// does a cancel (error 1, box 0; the levels after the last one copied are
// not taken). The levels not copied are zeros in rows. Every level under
// way has ended when the routine returns. Each level depends only on the
// section, the cached regions and its own warm starts, so the rows are
// those of one thread to the last bit. A model the engine refuses
// (engine/model_check.h) gives error 1 and its message in box before
// anything starts: no progress, no rows; so do more levels than 100
// (kMaxDomainLevels) or fewer than none, and angles outside 1-1000
// (kMaxDomainPoints), with box 14286 (kMsgPointCount), and a range or a
// level that is not finite, with box 14299 (CheckFinite).
void TraceDomainLevels(const SectionModel& model, const double* matrices, const DomainPoint* curve, int32_t curveRows,
                       double range, const double* levels, int32_t count, int32_t angles, DomainPoint* rows,
                       LevelProgress* progress, NoteList& warnings, int32_t& error, int32_t& box);

}  // namespace ek
