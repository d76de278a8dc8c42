#include "engine/domain_driver.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>

#include "engine/domain2d.h"
#include "engine/geometry.h"
#include "engine/integration.h"
#include "engine/model_check.h"
#include "engine/section_props.h"
#include "engine/workers.h"
#include "resources/string_ids.h"
#include "store/scoped_block.h"

namespace ek {
namespace {

constexpr int32_t kRowBytes = static_cast<int32_t>(sizeof(DomainPoint));

bool InRange(int32_t value, int32_t low, int32_t high) { return low <= value && value <= high; }

// One level's curve as the worker that traced it leaves it for the main
// thread: its rows, its warnings, its error and its box.
struct LevelResult {
  ScopedBlock rows;
  NoteList notes;
  int32_t error = 0;
  int32_t box = 0;
};

// The time one point of an Mx-My curve takes on one thread, about four
// integrations and the turn of the section (nanoseconds of a current
// machine): what the level loop weighs its workers by.
double PointNanoseconds(const SectionModel& model) { return 1200.0 + 4.0 * IntegrationNanoseconds(model); }

}  // namespace

int32_t LevelWorkers(const SectionModel& model, int32_t count, int32_t angles) {
  return WorkersForWork(count > angles ? count : angles, PointNanoseconds(model) * count * angles);
}

void TraceDomainLevels(const SectionModel& model, const double* matrices, const DomainPoint* curve, int32_t curveRows,
                       double range, const double* levels, int32_t count, int32_t angles, DomainPoint* rows,
                       LevelProgress* progress, NoteList& warnings, int32_t& error, int32_t& box) {
  box = CheckSectionModel(model);
  if (box == 0 && !(InRange(count, 0, kMaxDomainLevels) && InRange(angles, 1, kMaxDomainPoints))) box = kMsgPointCount;
  if (box == 0) box = CheckFinite(&range, 1);
  if (box == 0) box = CheckFinite(levels, count);
  error = box != 0 ? 1 : 0;
  if (error != 0) return;
  if (progress != nullptr) progress->Begin(count);
  const int64_t bytes = int64_t{count} * angles * kRowBytes;  // at most 100 × 1000 × 48
  // Each level's rows are written as that level is copied, and the levels
  // not copied are zeroed at the end: the pages of large rows are first
  // touched while the workers trace, not before they start.
  int32_t copied = 0;  // the levels in rows

  // The scratch state of each thread (0 the main thread's): a copy of the
  // model that the turns write, and the group matrices, which the curves
  // recompute in place. Each is copied by the thread that first works in
  // its place (the places of the ParallelFor and of the crew below are the
  // same), so that the pages of the copies are first touched there, while
  // the others work, not before the threads start.
  const int32_t workers = LevelWorkers(model, count, angles);
  ScopedBlock scratchBlock;
  auto* scratch =
      static_cast<SectionModel*>(scratchBlock.Unset(workers * static_cast<int32_t>(sizeof(SectionModel))));
  ScopedBlock matrixBlock(int64_t{workers} * kGroupMatrixReals * static_cast<int64_t>(sizeof(double)));
  auto* scratchMatrices = matrixBlock.As<double>();
  const std::unique_ptr<bool[]> ready(new bool[static_cast<size_t>(workers)]());
  auto scratchOf = [&](int32_t w) -> SectionModel& {
    if (!ready[w]) {
      std::memcpy(static_cast<void*>(scratch + w), &model, sizeof(SectionModel));
      std::memcpy(scratchMatrices + w * kGroupMatrixReals, matrices, kGroupMatrixReals * sizeof(double));
      ready[w] = true;
    }
    return scratch[w];
  };

  // The region of each angle does not depend on the level: found once, in
  // stretches of angles spread over the workers.
  TurnedRegionCache regions(angles);
  const int32_t stretch = (angles + 4 * workers - 1) / (4 * workers);
  ParallelFor((angles + stretch - 1) / stretch, workers, [&](int32_t w, int32_t i) {
    regions.Fill(model, scratchOf(w), i * stretch + 1, (i + 1) * stretch);
  });

  // Each level's result is written by the thread that took the level.
  const std::unique_ptr<LevelResult[]> results(new LevelResult[static_cast<size_t>(count)]);
  OrderedTasks tasks(count);
  auto trace = [&](int32_t w, int32_t i) {
    LevelResult& r = results[i];
    auto* out = static_cast<DomainPoint*>(r.rows.Unset(angles * kRowBytes));
    int32_t failed = 0;
    TraceDomainCurve(model, scratchOf(w), scratchMatrices + w * kGroupMatrixReals, curve, out, range, levels[i], i + 1,
                     curveRows, angles, &regions, r.notes, failed, r.box);
    r.error = failed;
    tasks.Done(i);
    if (failed != 0) tasks.Withdraw(i + 1);  // the levels after a failed one are not needed
  };
  WorkerCrew crew(
      workers - 1,
      [&](int32_t w) {
        for (int32_t i = tasks.Take(); i >= 0; i = tasks.Take()) trace(w + 1, i);
      },
      [&] { tasks.Wake(); });
  // On every way out (also a fatal error of the main thread's own, which
  // throws in the tests) no further level is taken before the crew is joined.
  struct StopTaking {
    OrderedTasks& tasks;
    ~StopTaking() { tasks.Withdraw(0); }
  } const stopTaking{tasks};

  for (int32_t k = 1; k <= count; ++k) {
    if (progress != nullptr && progress->Step(k, count)) {
      error = 1;
      break;
    }
    // Meanwhile the main thread traces the levels no one has taken.
    if (!tasks.Await(k - 1, [&] { return crew.Failed(); }, [&](int32_t i) { trace(0, i); })) {
      break;  // a worker met a fatal error, raised below
    }
    LevelResult& r = results[k - 1];
    if (r.error != 0) {
      box = r.box;
      error = 1;
      break;
    }
    std::memcpy(rows + static_cast<ptrdiff_t>(k - 1) * angles, r.rows.As<DomainPoint>(),
                static_cast<size_t>(angles) * sizeof(DomainPoint));
    copied = k;
    warnings.insert(warnings.end(), r.notes.begin(), r.notes.end());
    r.rows.Free();
    r.notes = NoteList();
  }
  // Annulla, an error or the end: the levels not copied hold zeros, no
  // further level is taken, and the levels under way end before the
  // routine returns.
  if (copied < count) {
    const int64_t from = int64_t{copied} * angles * kRowBytes;
    std::memset(reinterpret_cast<std::byte*>(rows) + from, 0, static_cast<size_t>(bytes - from));
  }
  tasks.Withdraw(0);
  crew.JoinAndRaise();
  if (progress != nullptr) progress->End(box);
}

void ComputeDomainNM(SectionModel& model, double* groupMatrices, int32_t type, DomainRows& rows, int32_t& error,
                     int32_t& box, NoteList* warnings) {
  box = CheckSectionModel(model);
  if (box != 0) {
    error = 1;
    rows = DomainRows();
    return;
  }
  if (type != kAnalysisDomainNMx) {
    ComputeDomain2D(model, groupMatrices, rows, error, box, warnings);
    return;
  }
  // The N-Mx curve is the N-My curve of the section turned by −π/2, its
  // rows turned back so that the moment lands in Mx.
  {
    const QuarterTurnedModel turned(model, true);
    ComputeDomain2D(model, groupMatrices, rows, error, box, warnings);
  }
  if (error == 0) RotateRows(rows.Data(), rows.Count(), kHalfPi);
}

bool DomainLevelCountsInRange(const RunSettings& s) {
  const int32_t type = s.analysisType;
  return InRange(s.curvePoints, type == kAnalysisDomainNMxMy3D ? kMinSurfacePoints : kMinCurvePoints,
                 kMaxDomainPoints) &&
         (type != kAnalysisDomainNMxMy3D || InRange(s.levels3D, kMinDomainLevels, kMaxDomainLevels));
}

bool DomainPointCountInRange(const RunSettings& s) {
  return InRange(s.domainPoints, kMinDomainPoints, kMaxDomainPoints);
}

void UniformDomainLevels(double nmin, double nmax, int32_t count, double* levels) {
  for (int32_t k = 1; k <= count; ++k) levels[k - 1] = nmin + (k + 1) * (nmax - nmin) / (count + 3);
}

void DomainPoles(const DomainPoint* curve, int32_t rows, double poles[6]) {
  double least = 0.0, greatest = 0.0;
  int32_t iLeast = 0, iGreatest = 0;
  MinMaxWithIndex(curve, rows, least, greatest, iLeast, iGreatest, kRowBytes);
  for (int32_t i = 0; i < 6; ++i) poles[i] = 0.0;
  if (iLeast > 0) {
    const DomainPoint& a = curve[iLeast - 1];
    const DomainPoint& b = curve[iGreatest - 1];
    const double values[6] = {a.n, a.mx, a.my, b.n, b.mx, b.my};
    std::memcpy(poles, values, sizeof values);
  }
}

}  // namespace ek
