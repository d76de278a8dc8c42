// Integrations of the section per second at the ultimate limit state, under a
// plane whose neutral axis crosses the section: a 300 × 500 mm rectangle with
// 4 bars, a 162-vertex circle with 1000 bars and the 162-vertex ring with
// 1000 bars of the domain benchmarks.
#include <cmath>
#include <cstring>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/bench_sections.h"

#include "engine/integration.h"
#include "engine/section_props.h"
#include "engine/section_model.h"
#include "run/section_reader.h"
#include "store/document_settings.h"
#include "store/element_record.h"

namespace ek {
namespace {

using bench::Circle;
using bench::Rectangle;

void Settings() { bench::SluSettings(0); }

void Run(benchmark::State& state, SectionModel& model, double eps0, double k) {
  bench::BenchGuard guard;
  Settings();
  model.settings = DocumentRunSettings();
  SectionResultant r;
  for (auto _ : state) {
    IntegrateSection(model, r, nullptr, eps0, k);
    benchmark::DoNotOptimize(r.n);
  }
  state.counters["integrations"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}

void BM_IntegrateRectangleWith4Bars(benchmark::State& state) {
  const auto model = Rectangle();
  Run(state, *model, -0.001, 0.01);
}
BENCHMARK(BM_IntegrateRectangleWith4Bars);

void BM_IntegrateCircleOf162VerticesWith1000Bars(benchmark::State& state) {
  const auto model = Circle();
  Run(state, *model, -0.001, 0.005);
}
BENCHMARK(BM_IntegrateCircleOf162VerticesWith1000Bars);

// 1000 bars on a circle and nothing else: the cost of one bar in an
// integration, per_bar, is the time over the bars.
void BM_Integrate1000BarsAlone(benchmark::State& state) {
  auto model = bench::EmptyModel();
  bench::BarCircle(*model);
  bench::Materials(*model);
  Run(state, *model, -0.001, 0.005);
  state.counters["per_bar"] = benchmark::Counter(static_cast<double>(state.iterations()) * kMaxBars,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Integrate1000BarsAlone);

// The ring of the domain benchmarks, so that a domain point can be counted in
// integrations of its own section.
void BM_IntegrateRingWith1000Bars(benchmark::State& state) {
  const auto model = bench::Ring();
  Run(state, *model, -0.001, 0.005);
}
BENCHMARK(BM_IntegrateRingWith1000Bars);

// The same sections turned by an angle of a 100-angle domain (0.3 rad), as
// the domain curves integrate them: no edge of the rectangle lies along the
// neutral axis, so every edge is integrated. A domain point counted in these
// integrations is counted in the work its own planes take.
void RunTurned(benchmark::State& state, const SectionModel& model, double eps0, double k) {
  auto turned = std::make_unique<SectionModel>(model);
  TranslateSectionModel(*turned, 0.0, 0.0, 0.3);
  Run(state, *turned, eps0, k);
}

void BM_IntegrateTurnedRectangleWith4Bars(benchmark::State& state) {
  const auto model = Rectangle();
  RunTurned(state, *model, -0.001, 0.01);
}
BENCHMARK(BM_IntegrateTurnedRectangleWith4Bars);

void BM_IntegrateTurnedRingWith1000Bars(benchmark::State& state) {
  const auto model = bench::Ring();
  RunTurned(state, *model, -0.001, 0.005);
}
BENCHMARK(BM_IntegrateTurnedRingWith1000Bars);

}  // namespace
}  // namespace ek
