// A whole domain run in one call (analysis types 4-7, under the allowable
// stresses or at the ultimate limit state), in the order the program runs
// it: the section moved to the transport point of its reference system;
// under the allowable stresses the first phase locked into the first
// casting and the elastic group matrices; the domain of the type (the N-M
// curve; for types 6 and 7 the levels of N, the Mx-My curve of each level,
// traced on the engine's workers under the caller's progress, and the
// poles); for types 4 and 5 at the ultimate limit state the additional
// eccentricity; the rows moved back to the input axes; for type 7 the
// surface over the levels. The result comes back whole, with the run's
// messages as notes; the caller stores it and shows them (the program's
// run: run/run_driver.h).
#pragma once

#include <cstdint>

#include "engine/domain3d.h"
#include "engine/domain_driver.h"
#include "engine/domain_point.h"
#include "engine/mta.h"
#include "engine/notes.h"
#include "engine/section_model.h"
#include "engine/section_props.h"

namespace ek {

// What a run takes besides the model, whose settings give the rest: the
// method, the analysis type, the reference system, the points of the
// curves, the count of the uniform levels of type 7 and whether the
// additional eccentricity applies.
struct DomainRunRequest {
  // Type 6: the axial forces of the verification actions, in their order
  // (more than kMaxAxialLevels are refused with a message, none with no
  // message).
  const double* actionLevels = nullptr;
  int32_t actionLevelCount = 0;
  // Under the allowable stresses, with a second casting: the first-phase
  // actions N, Mx, My, the moments about the point of the reference system
  // (as the actions are given).
  double firstPhase[3] = {0.0, 0.0, 0.0};
  // Types 4 and 5 at the ultimate limit state: the additional eccentricity
  // of the domains, ex for type 4, ey for type 5.
  double eccentricity[2] = {0.0, 0.0};
};

// The whole result. On success everything is in the input axes but the N-M
// curve of types 6 and 7, which stays about the transport point: it only
// gives the levels their range (the levels' curves, the poles and the
// surface come back to the input axes). A run that fails (error 1) keeps
// the parts it made before, as it made them (about the transport point,
// the levels it did not reach zeros), and the others empty.
struct DomainRunResult {
  int32_t error = 0;  // 0 done; 1 failed or cancelled
  // The message that ended the run (none after a cancel), and the warnings
  // of a run that was done (the rows of the N-M curve and the points of the
  // Mx-My curves that are approximate), in the order met.
  Note box;
  NoteList warnings;
  TransportPoint origin;  // where the section was moved, in the input axes

  // Under the allowable stresses: the first-phase rows of the six groups
  // (zero planes without a first phase), the groups present moved back to
  // the input axes when the run was done.
  int32_t firstPhaseMade = 0;
  MtaGroupResult firstPhase[6] = {};

  DomainRows curve;      // the N-M curve (as shrunk by the eccentricity, types 4 and 5)
  DomainRows eccentric;  // the N-M curve before the eccentricity (none where it does not apply)
  // Types 6 and 7: the levels of N (levelCount of them; before the N-M
  // curve is made those of type 7 are zeros), their Mx-My curves
  // (levelCount × the model's curve points, level after level) and the
  // poles: N, Mx, My of the points of the N-M curve of least and of
  // greatest N (type 7, once the levels are done).
  int32_t levelCount = 0;
  double levels[kMaxDomainLevels] = {};
  DomainRows curves;
  int32_t polesMade = 0;
  double poles[6] = {};
  // Type 7: the surface and its extent (surface.size 0 for none).
  DomainSurfaceResult surface;
};

// The domain of the model's analysis type (4-7; a run DomainRunRefused
// refuses comes back with error 1 and its note as the box) on the model as
// it lies, with the group matrices (zeros at the ultimate limit state, the
// elastic ones under the allowable stresses, recomputed in place by the
// Mx-My curves): the N-M curve (the N-Mx curve
// of type 4 on the section turned a quarter turn); for types 6 and 7 the
// levels, the N-M curve, the Mx-My curves of the levels under progress and,
// for type 7, the poles. Each part goes into result as it is made (error,
// box and the parts as RunDomain gives them, about the axes of the model);
// the warnings once the domain is done.
void TraceDomainOfType(SectionModel& model, double* groupMatrices, const DomainRunRequest& request,
                       LevelProgress* progress, DomainRunResult& result);

// The surface of a type-7 run (ComputeDomain3DSurface) over the Mx-My
// curves of its levels (levels × d rows, in the input axes), the N of the
// levels and its poles, about the point of its reference system: the origin
// of the input axes under reference system 1, else the transport point of
// the run. false for no surface.
bool ComputeRunSurface(int32_t referenceSystem, const TransportPoint& origin, const DomainPoint* curves,
                       int32_t levels, int32_t d, const double* levelN, const double* poles,
                       DomainSurfaceResult& surface);

// True when the engine refuses the run, note the message that says why (as
// RefusalNote gives a capacity's message, with the capacity it names), in
// this order: the model's own check with its reference system
// (engine/model_check.h); a method other than 2 or 3 (14021
// kStrMethodNotAllowed); an analysis type other than 4-7 under it (14022
// kStrMtaTypeNotAllowed under the allowable stresses, 14023
// kStrSluTypeNotAllowed at the ultimate limit state); the reserved settings
// word 1, which no document the program writes holds (14024
// kStrTypeNotSupported); levels of type 6 that are not there, first-phase
// actions or eccentricities that are not finite (14299 kMsgNotFinite) or
// beyond the engine's bound (14295 kMsgOutOfScale, CheckValues); for types 6
// and 7 points of the Mx-My curves or levels of type 7 the curves cannot be
// traced with (14286 kMsgPointCount, DomainLevelCountsInRange); for type 6
// more than kMaxAxialLevels levels (14298 kMsgTooManyLevels, naming them),
// or none (no message, note id 0: the data check refuses such a run first);
// points of the N-M curve outside 4-1000 (14286). Every run the engine
// refuses on the model as it lies is refused here, before anything is moved
// or traced, and RunDomain refuses the rest before it moves the model; what
// a run then meets (a strain region with no planes, a level beyond the N-M
// curve, a cancel) ends it as it goes, keeping what it made. The program's run
// (run/run_driver.h) ends on the settings of a document first, with the
// fatal identifiers of its own.
bool DomainRunRefused(const SectionModel& model, const DomainRunRequest& request, Note& note);

// The run of the model's analysis type (4-7) under its method (2 or 3). A
// run DomainRunRefused refuses comes back at once with error 1 and its note
// as the box, the model as it came, byte for byte; so does one whose section
// moved to its transport point, whose first-phase actions moved with it
// (ActionAtTransportPoint) or whose section with the first phase locked in
// the engine refuses there (MoveToBarycentre, CheckValues: a section within
// the bound may lie beyond it about its barycentre, and its first phase
// lock in planes beyond it). Otherwise the model is left moved to the
// transport point, with the first phase locked into it (a first phase
// whose solve fails ends the run there, the model moved). progress (none when
// null) follows the level loop of types 6 and 7 (TraceDomainLevels); at its
// Begin the result holds the N-M curve and the levels, so that a caller may
// store them then.
void RunDomain(SectionModel& model, const DomainRunRequest& request, LevelProgress* progress,
               DomainRunResult& result);

}  // namespace ek
