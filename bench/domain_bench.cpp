// Domain curves at the ultimate limit state: the N-My curve of 100 and 1000
// points, and the N-Mx-My domain at 20 axial forces with 100 angles each, on
// a 300 × 500 mm rectangle with 4 bars and on a 162-vertex ring with 1000 bars.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_sections.h"

#include "engine/domain2d.h"
#include "engine/domain_driver.h"
#include "engine/domain_run.h"
#include "engine/integration.h"
#include "run/run_driver.h"
#include "engine/section_model.h"
#include "bridge/bridge.h"
#include "run/section_reader.h"
#include "store/action_records.h"
#include "store/box.h"
#include "store/document_settings.h"
#include "store/gv_block.h"

namespace ek {
namespace {

using bench::Rectangle;
using bench::Ring;
using bench::Store;

void Settings(int32_t analysisType, int32_t points) {
  bench::SluSettings(analysisType);
  // Written after SluSettings, which loads a new document's settings and would overwrite a count
  // set before it.
  DocSettings().words[kWordDomainPoints] = points;
}

// Times one whole curve per pass, with range(0) as its number of points. The store, the settings
// and the zeroed matrices are made before the loop, so they stay out of the time.
void Domain2D(benchmark::State& state, SectionModel& model) {
  Store store;
  Settings(5, static_cast<int32_t>(state.range(0)));
  // Taken only after Settings, because the run settings come from the document's; taken earlier,
  // the model would miss the analysis type and the point count.
  model.settings = DocumentRunSettings();
  double matrices[kGroupMatrixReals] = {};
  for (auto _ : state) {
    int32_t error = 0, box = 0;
    DomainRows rows;
    ComputeDomain2D(model, matrices, rows, error, box);
    if (error != 0) state.SkipWithError("no domain");
  }
  state.counters["curves"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

// Type 6 at 20 axial forces spread over the inner 80% of the section's range.
void DomainAtActions(benchmark::State& state, SectionModel& model) {
  Store store;
  Settings(6, 100);
  model.settings = DocumentRunSettings();
  double matrices[kGroupMatrixReals] = {};
  int32_t error = 0, box = 0;
  DomainRows rows;
  // One untimed curve gives the section's axial range, from which the levels of the timed runs are
  // placed.
  ComputeDomain2D(model, matrices, rows, error, box);
  const DomainPoint* curve = rows.Data();
  const int32_t items = rows.Count();
  if (error != 0 || curve == nullptr) {
    state.SkipWithError("no domain");
    return;
  }
  // Relies on the order of the points: the curve starts at its smallest axial force and reaches
  // the largest half way round, so with 100 rows these are rows 0 and 50.
  const double nmin = curve[0].n, nmax = curve[items / 2].n;
  std::vector<double> levels(20);
  // Dividing by 19 puts the last of the 20 levels exactly at 90%. With nmin = -3 MN and nmax = 1
  // MN they run from -2.6 MN to 0.6 MN, about 0.168 MN apart.
  for (int32_t i = 0; i < 20; ++i) levels[i] = nmin + (0.1 + 0.8 * i / 19.0) * (nmax - nmin);
  DomainRunRequest request;
  // The request holds a pointer into the vector, which must stay alive and keep its size until the
  // loop ends.
  request.actionLevels = levels.data();
  request.actionLevelCount = 20;
  for (auto _ : state) {
    DomainRunResult result;
    TraceDomainOfType(model, matrices, request, nullptr, result);
    if (result.error != 0) state.SkipWithError("no domain");
  }
  // One pass is a domain of 20 levels, so the levels traced per second are 20 times this rate.
  state.counters["domains"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}

void BM_Domain2DRectangle(benchmark::State& state) {
  const auto model = Rectangle();
  Domain2D(state, *model);
}
BENCHMARK(BM_Domain2DRectangle)->Arg(100)->Arg(1000);

void BM_Domain2DRingWith1000Bars(benchmark::State& state) {
  const auto model = Ring();
  Domain2D(state, *model);
}
BENCHMARK(BM_Domain2DRingWith1000Bars)->Arg(100)->Arg(1000);

void BM_Domain20LevelsBy100AnglesRectangle(benchmark::State& state) {
  const auto model = Rectangle();
  DomainAtActions(state, *model);
}
// Process CPU time includes the work of threads other than the main one; real time makes the rate
// one of domains per second of elapsed time.
BENCHMARK(BM_Domain20LevelsBy100AnglesRectangle)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Domain20LevelsBy100AnglesRingWith1000Bars(benchmark::State& state) {
  const auto model = Ring();
  DomainAtActions(state, *model);
}
BENCHMARK(BM_Domain20LevelsBy100AnglesRingWith1000Bars)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ek
