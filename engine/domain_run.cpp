#include "engine/domain_run.h"

#include <cstring>
#include <utility>

#include "engine/domain2d.h"
#include "engine/domain_eccentricity.h"
#include "engine/integration.h"
#include "engine/model_check.h"
#include "engine/workers.h"
#include "resources/string_ids.h"
#include "store/scoped_block.h"

namespace ek {
namespace {

constexpr int32_t kRowBytes = static_cast<int32_t>(sizeof(DomainPoint));

// TraceDomainOfType on a run DomainRunRefused let through.
void TraceDomain(SectionModel& model, double* groupMatrices, const DomainRunRequest& request, LevelProgress* progress,
                 DomainRunResult& r) {
  const RunSettings& s = model.settings;
  const int32_t type = s.analysisType;
  NoteList warnings;
  int32_t box = 0;

  if (type == kAnalysisDomainNMx || type == kAnalysisDomainNMy) {
    ComputeDomainNM(model, groupMatrices, type, r.curve, r.error, box, &warnings);
    if (box != 0) r.box = NoteOf(box);
    if (r.error == 0) r.warnings = std::move(warnings);
    return;
  }

  // Types 6 and 7: the levels, then the N-M curve that gives their range.
  const int32_t angles = s.curvePoints;
  int32_t count = 0;
  if (type == kAnalysisDomainNMxMy2D) {
    count = request.actionLevelCount;
    std::memcpy(r.levels, request.actionLevels, static_cast<size_t>(count) * sizeof(double));
  } else {
    count = s.levels3D;
  }
  r.levelCount = count;
  // The threads of the level loop start while the N-M curve is traced.
  PrepareEngineThreads(LevelWorkers(model, count, angles));

  ComputeDomain2D(model, groupMatrices, r.curve, r.error, box, &warnings);
  if (box != 0) r.box = NoteOf(box);
  if (r.error != 0) return;
  const DomainPoint* curve = r.curve.Data();
  const int32_t curveRows = r.curve.Count();
  double nmin = 0.0, nmax = 0.0;
  MinMaxStrided(curve, nmin, nmax, curveRows, kRowBytes);
  if (type == kAnalysisDomainNMxMy3D) UniformDomainLevels(nmin, nmax, count, r.levels);
  for (int32_t k = 1; k <= count; ++k) {
    if (r.levels[k - 1] < nmin || r.levels[k - 1] > nmax) {
      r.box = NoteOf(kMsgActionOutside, k);
      r.error = 1;
      return;
    }
  }

  r.curves = DomainRows(count * angles);  // at most 100 × 1000 rows
  TraceDomainLevels(model, groupMatrices, curve, curveRows, nmax - nmin, r.levels, count, angles, r.curves.Data(),
                    progress, warnings, r.error, box);
  if (box != 0) r.box = NoteOf(box);
  if (r.error != 0) return;
  r.warnings = std::move(warnings);
  if (type == kAnalysisDomainNMxMy3D) {
    DomainPoles(curve, curveRows, r.poles);
    r.polesMade = 1;
  }
}

// The first-phase actions of the request as the run at the transport point
// takes them (ActionAtTransportPoint).
void FirstPhaseAtTransportPoint(const RunSettings& settings, const TransportPoint& origin,
                                const DomainRunRequest& request, double* actions) {
  for (int32_t i = 0; i < 3; ++i) actions[i] = request.firstPhase[i];
  ActionAtTransportPoint(settings, origin, actions[0], actions[1], actions[2]);
}

// Under the allowable stresses: the first phase, locked into the first
// casting of the model moved to the transport point (origin) when the
// section has one, its rows into r, a failed solve's error and box too.
// Returns 0, or the id of the check's message for moved first-phase actions
// the engine refuses, or for the model with planes locked in that lie
// beyond its bound.
int32_t LockRunFirstPhase(SectionModel& model, const DomainRunRequest& request, const TransportPoint& origin,
                          DomainRunResult& r) {
  r.firstPhaseMade = 1;
  if (!HasFirstPhase(model)) return 0;
  double actions[3];
  FirstPhaseAtTransportPoint(model.settings, origin, request, actions);
  if (const int32_t refused = CheckValues(actions, 3); refused != 0) return refused;
  MtaGroupResult first[6];
  int32_t box = 0;
  LockFirstPhase(model, actions, first, r.error, box);
  if (box != 0) r.box = NoteOf(box);
  if (r.error != 0) return 0;
  std::memcpy(r.firstPhase, first, sizeof first);
  return CheckSectionModel(model);
}

// Under the allowable stresses, the first phase locked in
// (LockRunFirstPhase): the domain with the elastic group matrices of the
// section as the domain traces it; the first-phase rows of the groups
// present back in the input axes.
void RunAllowableStresses(SectionModel& model, const DomainRunRequest& request, LevelProgress* progress,
                          DomainRunResult& r) {
  double matrices[kGroupMatrixReals] = {};
  MtaDomainMatrices(model, matrices);
  TraceDomain(model, matrices, request, progress, r);
  if (r.error != 0) return;
  for (int32_t g = 1; g <= 6; ++g) {
    if (IsModelGroupPresent(model, g)) ShiftResultRow(r.firstPhase[g - 1], -r.origin.xb, -r.origin.yb);
  }
}

// At the ultimate limit state: the domain with zero group matrices, then the
// additional eccentricity of the N-M curves.
void RunUltimateLimitState(SectionModel& model, const DomainRunRequest& request, LevelProgress* progress,
                           DomainRunResult& r) {
  double matrices[kGroupMatrixReals] = {};
  TraceDomain(model, matrices, request, progress, r);
  const int32_t type = model.settings.analysisType;
  if (r.error == 0 && (type == kAnalysisDomainNMx || type == kAnalysisDomainNMy)) {
    ApplyDomainEccentricity(model.settings, request.eccentricity, r.curve, r.eccentric);
  }
}

// The rows of the domain moved back from the transport point to the input
// axes: the N-M curves of types 4 and 5, the levels' curves and the poles of
// types 6 and 7 (their N-M curve stays as it was traced).
void MoveBackToInputAxes(int32_t type, DomainRunResult& r) {
  const double xb = r.origin.xb, yb = r.origin.yb;
  if (type == kAnalysisDomainNMx || type == kAnalysisDomainNMy) {
    TransportActions(r.eccentric.Data(), r.eccentric.Count(), -xb, -yb);
    TransportActions(r.curve.Data(), r.curve.Count(), -xb, -yb);
    return;
  }
  TransportActions(r.curves.Data(), r.curves.Count(), -xb, -yb);
  if (r.polesMade != 0) {
    for (int32_t i = 0; i < 2; ++i) {
      double* pole = r.poles + 3 * i;  // N, Mx, My
      pole[1] += pole[0] * xb;
      pole[2] += pole[0] * yb;
    }
  }
}

}  // namespace

bool DomainRunRefused(const SectionModel& model, const DomainRunRequest& request, Note& note) {
  note = Note();
  auto refuse = [&](const Note& why) {
    note = why;
    return true;
  };
  if (const int32_t refused = CheckSectionModelAndReference(model); refused != 0) return refuse(RefusalNote(refused));
  const RunSettings& s = model.settings;
  if (s.calcMethod != kMethodMta && s.calcMethod != kMethodSlu) return refuse(NoteOf(kStrMethodNotAllowed));
  const int32_t type = s.analysisType;
  if (type < kAnalysisDomainNMx || type > kAnalysisDomainNMxMy3D) {
    return refuse(NoteOf(s.calcMethod == kMethodMta ? kStrMtaTypeNotAllowed : kStrSluTypeNotAllowed));
  }
  if (s.impossibleState == 1) return refuse(NoteOf(kStrTypeNotSupported));
  const int32_t levels = type == kAnalysisDomainNMxMy2D ? request.actionLevelCount : 0;
  for (const int32_t refused : {CheckValues(request.actionLevels, levels <= kMaxAxialLevels ? levels : 0),
                                CheckValues(request.firstPhase, 3), CheckValues(request.eccentricity, 2)}) {
    if (refused != 0) return refuse(NoteOf(refused));
  }
  // The counts the curves are traced with.
  if ((type == kAnalysisDomainNMxMy2D || type == kAnalysisDomainNMxMy3D) && !DomainLevelCountsInRange(s)) {
    return refuse(NoteOf(kMsgPointCount));
  }
  if (type == kAnalysisDomainNMxMy2D) {
    if (levels > kMaxAxialLevels) return refuse(NoteOf(kMsgTooManyLevels, kMaxAxialLevels));
    if (levels <= 0) return true;  // no message: the data check refuses such a run first
  }
  if (!DomainPointCountInRange(s)) return refuse(NoteOf(kMsgPointCount));
  return false;
}

void TraceDomainOfType(SectionModel& model, double* groupMatrices, const DomainRunRequest& request,
                       LevelProgress* progress, DomainRunResult& r) {
  r.error = 0;
  if (DomainRunRefused(model, request, r.box)) {
    r.error = 1;
    return;
  }
  TraceDomain(model, groupMatrices, request, progress, r);
}

bool ComputeRunSurface(int32_t referenceSystem, const TransportPoint& origin, const DomainPoint* curves,
                       int32_t levels, int32_t d, const double* levelN, const double* poles,
                       DomainSurfaceResult& surface) {
  const TransportPoint about = referenceSystem == 1 ? TransportPoint{} : origin;
  return ComputeDomain3DSurface(curves, levels, d, levelN, poles, about.xb, about.yb, surface);
}

void RunDomain(SectionModel& model, const DomainRunRequest& request, LevelProgress* progress,
               DomainRunResult& result) {
  result = DomainRunResult();
  if (DomainRunRefused(model, request, result.box)) {
    result.error = 1;
    return;
  }
  // The settings are those the model took when it was built: the progress
  // of the level loop may let window messages through, and the run must
  // come back as it began.
  const RunSettings s = model.settings;
  // The section is moved to its transport point, with its first phase
  // locked in, in a copy, which becomes the model once it passes the check
  // there: a section within the engine's bound may lie beyond it about its
  // barycentre, its first phase lock in planes beyond it.
  {
    ScopedBlock movedBlock(static_cast<int64_t>(sizeof(SectionModel)));
    SectionModel& moved = *movedBlock.As<SectionModel>();
    TransportPoint origin;
    int32_t refused = MoveToBarycentre(model, moved, origin);
    if (refused == 0 && s.calcMethod == kMethodMta) refused = LockRunFirstPhase(moved, request, origin, result);
    if (refused != 0) {
      result = DomainRunResult();
      result.box = RefusalNote(refused);
      result.error = 1;
      return;
    }
    std::memcpy(static_cast<void*>(&model), &moved, sizeof(SectionModel));
    result.origin = origin;
  }
  if (result.error != 0) return;  // the first phase failed, the section moved
  if (s.calcMethod == kMethodMta) {
    RunAllowableStresses(model, request, progress, result);
  } else {
    RunUltimateLimitState(model, request, progress, result);
  }
  if (result.error != 0) return;
  MoveBackToInputAxes(s.analysisType, result);
  if (s.analysisType != kAnalysisDomainNMxMy3D) return;
  // Without its surface a type-7 result has no coefficient to give.
  if (!ComputeRunSurface(s.referenceSystem, result.origin, result.curves.Data(), result.levelCount, s.curvePoints,
                         result.levels, result.poles, result.surface)) {
    result.box = NoteOf(kMsgNoSurface);
    result.error = 1;
  }
}

}  // namespace ek
