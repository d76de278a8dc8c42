// The domains of the analysis types, as the run driver traces them: the N-M
// curve of types 4 and 5 (the N-Mx curve on the section turned a quarter
// turn), the levels of N of types 6 and 7 and the Mx-My curves at them,
// traced on the engine's workers, and the poles of the N-Mx-My domain. Each
// gives its rows and its messages back to the caller; the run driver
// (run/run_driver.h) stores the rows as packets 6003-6006 and shows the
// messages and the progress.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/domain_point.h"
#include "engine/section_model.h"
#include "store/messages.h"

namespace ek {

// The N-M curve of analysis type 4 (the moment Mx) or 5 (My) into rows, as
// ComputeDomain2D traces it: for type 4 on the section turned by −π/2, the
// rows turned back so that the moment lands in Mx, the model given back as it
// came. error, box and the warnings as ComputeDomain2D gives them (a model
// the engine refuses before it is turned).
void ComputeDomainNM(SectionModel& model, double* groupMatrices, int32_t type, DomainRows& rows, int32_t& error,
                     int32_t& box, MessageList* warnings);

// True when the point counts of the settings lie within the engine's bounds
// for a run of type 6 or 7 (the points of the Mx-My curves, 3 at least for
// the surface of type 7, and its N levels); else the run is refused with box
// kMsgPointCount.
bool DomainLevelCountsInRange(const RunSettings& settings);

// The count uniform levels of type 7 between the least and the greatest N of
// the N-M curve: level k at nmin + (k + 1)·(nmax − nmin)/(count + 3).
void UniformDomainLevels(double nmin, double nmax, int32_t count, double* levels);

// The poles of the N-Mx-My domain: N, Mx, My of the row of least N of the
// curve, then of the row of greatest N (zeros for no rows).
void DomainPoles(const DomainPoint* curve, int32_t rows, double poles[6]);

// The workers that the level loop of count levels at the angles pays for;
// the run asks for them while it traces the N-M curve (PrepareEngineThreads).
int32_t LevelWorkers(const SectionModel& model, int32_t count, int32_t angles);

// Where the level loop puts the rows of its levels: the rows of all count
// levels, angles rows each, level after level. The loop asks again each time
// it needs them (between two levels the progress dialog lets window messages
// through); nullptr when they are gone, which ends the loop.
using LevelRowsAt = std::function<DomainPoint*()>;

// The progress of the level loop, which the caller shows: called on the main
// thread before level (1 to count) is copied, and between two calls the
// caller may let window messages through; true when the user cancelled,
// which ends the loop.
using LevelProgress = std::function<bool(int32_t level, int32_t count)>;

// The Mx-My curves of the levels (count levels of N, angles points each,
// packet 6004). The main thread and as many of the engine's worker threads
// as the work pays for trace the levels, taking them in increasing order,
// each with its own copy of the model and of the group matrices and its own
// working lists, and all reading one cache of the regions of the angles,
// filled before by the same threads. The main thread alone calls progress
// before each level in order, asks where the rows go, copies each level
// there once that level is done, in level order, and adds its warnings
// (14277) to the list in that order; while the next level in order is not
// done it traces the first level no one has taken, and waits only when every
// level is taken. The first level (in order) that failed ends the run with
// error 1 and its message in box, as the serial loop would, and so do a
// cancel (error 1, box 0; the levels after the last one copied are not
// taken) and rows gone (box 14296). The levels not copied are zeroed where
// the rows go, when they are still there. Every level under way has ended
// when the routine returns. Each level depends only on the section, the
// cached regions and its own warm starts, so the rows are those of one
// thread to the last bit. A model the engine refuses (engine/model_check.h)
// gives error 1 and its message in box before anything starts: no progress,
// no rows.
void TraceDomainLevels(const SectionModel& model, const double* matrices, const DomainPoint* curve, int32_t curveRows,
                       double range, const double* levels, int32_t count, int32_t angles, const LevelRowsAt& rowsAt,
                       const LevelProgress& progress, MessageList& warnings, int32_t& error, int32_t& box);

}  // namespace ek
