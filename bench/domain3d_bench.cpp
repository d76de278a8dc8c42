// The N-Mx-My domain in 3D and its evaluations at the ultimate limit state:
// the whole type-7 run (levels, curves and surface) on a 300 × 500 mm
// rectangle with 4 bars at 10 × 50, 20 × 100, 20 × 200 and 40 × 100
// levels × angles, on the same rectangle with 1000 bars and on a thin ring
// with 1000 bars at 20 × 100; the surface alone from curves of up to 1000
// points on 100 levels; the vector safety coefficients of 200 actions
// against it; the ductility of one action; and the type-7 run of a
// 162-vertex ring with 1000 bars at 100 × 1000 with the coefficients of 200
// actions. The last argument of each is the number of the engine's worker
// threads, 1, 2, 4 or 8 (bench/busy.sh runs them beside 8 spinning
// processes); serial_share is the share of the time in which the main
// thread works alone, one_thread_share that in which at most one thread
// is at work.
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_sections.h"

#include "engine/domain3d.h"
#include "engine/domain_run.h"
#include "engine/ductility.h"
#include "run/run_driver.h"
#include "engine/section_model.h"
#include "engine/verification.h"
#include "engine/workers.h"
#include "bridge/bridge.h"
#include "run/section_reader.h"
#include "store/action_records.h"
#include "store/box.h"
#include "store/document_settings.h"
#include "store/element_record.h"
#include "store/gv_block.h"
#include "store/material_record.h"

namespace ek {
namespace {

using bench::kPi;
using bench::Rectangle;
using bench::Ring;
using bench::Store;
constexpr double kBarArea = kPi * 1e-4;  // Ø20

void Settings(int32_t levels, int32_t angles) {
  bench::SluSettings(7);
  DocSettings().words[kWordCurvePoints] = angles;
  DocSettings().words[kWordLevels3D] = levels;
}

// Pins the engine's thread count for one benchmark (0: the machine's cores)
// and puts the machine's back when it ends, so that a one-thread variant
// leaves the benchmarks after it on the machine's cores. The threads are
// started and ready before the benchmark runs, as the program starts them
// when its window opens (a while, at most 10 s).
class PinnedThreads {
 public:
  explicit PinnedThreads(int32_t threads) {
    SetEngineThreads(threads);
    PrepareEngineThreads(EngineThreads());
    for (int32_t look = 0; look < 10000 && ReadyEngineThreads() < EngineThreads() - 1; ++look) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ~PinnedThreads() { SetEngineThreads(0); }
  PinnedThreads(const PinnedThreads&) = delete;
  PinnedThreads& operator=(const PinnedThreads&) = delete;
};

// The shares of a run's time that are serial: in which the main thread
// works alone, no worker thread of the engine being at work (serial_share),
// and in which at most one thread is at work, that or one worker while the
// main thread waits for it (one_thread_share). A thread of the benchmark's
// own looks every 200 µs while the run lasts (at most 10 minutes).
class SerialShare {
 public:
  SerialShare()
      : watcher_([this] {
          constexpr int32_t kMostLooks = 3000000;
          for (int32_t look = 0; look < kMostLooks && !stop_.load(); ++look) {
            ++looks_;
            const int32_t busy = BusyWorkerThreads();
            const bool waiting = WaitingCallers() > 0;
            if (busy == 0 && !waiting) ++alone_;
            if (busy + (waiting ? 0 : 1) <= 1) ++one_;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
          }
        }) {}
  ~SerialShare() { Stop(); }
  SerialShare(const SerialShare&) = delete;
  SerialShare& operator=(const SerialShare&) = delete;
  void Stop() {
    stop_.store(true);
    if (watcher_.joinable()) watcher_.join();
  }
  // Stop, then the counters into the benchmark's.
  void Report(benchmark::State& state) {
    Stop();
    const double looks = looks_ == 0 ? 1.0 : static_cast<double>(looks_);
    state.counters["serial_share"] = static_cast<double>(alone_) / looks;
    state.counters["one_thread_share"] = static_cast<double>(one_) / looks;
  }

 private:
  std::atomic<bool> stop_{false};
  int64_t looks_ = 0, alone_ = 0, one_ = 0;
  std::thread watcher_;
};

double Milliseconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Actions spread over the inner part of the domain: N over 10-90% of the
// range of the levels, the moments at angles round the turn.
void PutActions(int32_t count) {
  int32_t size = 0, items = 0, state = 0;
  const auto* levels = static_cast<const double*>(BoxPacketGet(size, items, kPkDomainLevels, state));
  const double nmin = levels[0], nmax = levels[items - 1];
  std::vector<DomainActionRow> rows(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const double phi = 2 * kPi * i / count;
    rows[i] = {nmin + (0.1 + 0.8 * i / (count - 1.0)) * (nmax - nmin), 2e5 * std::cos(phi), 2e5 * std::sin(phi), {}};
  }
  BoxPacketPut(rows.data(), static_cast<int32_t>(rows.size() * sizeof(DomainActionRow)), count,
               kPkDomainActionsSlu, 0);
}

// The whole type-7 run of a section: the N-M curve, the levels with their
// curves, the poles and the surface. Reported per level × angle as well, so
// that the growth with the points can be read off. The last argument is the
// thread count (0: the machine's cores, capped by EK_THREADS).
void Type7Run(benchmark::State& state, SectionModel& model, int32_t levels, int32_t angles, int32_t threads) {
  Store store;
  const PinnedThreads pinned(threads);
  Settings(levels, angles);
  model.settings = DocumentRunSettings();
  for (auto _ : state) {
    int32_t error = 0;
    RunAnalysis(model, error);
    if (error != 0) state.SkipWithError("no domain");
  }
  state.counters["per_point"] = benchmark::Counter(static_cast<double>(levels) * angles,
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

// The 300 × 500 mm rectangle with 4 bars at levels × angles.
void BM_Type7Rectangle(benchmark::State& state) {
  const auto model = Rectangle();
  Type7Run(state, *model, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)),
           static_cast<int32_t>(state.range(2)));
}
BENCHMARK(BM_Type7Rectangle)
    ->ArgsProduct({{10}, {50}, {1, 2, 4, 8}})
    ->ArgsProduct({{20}, {100}, {1, 2, 4, 8}})
    ->ArgsProduct({{20}, {200}, {1, 2, 4, 8}})
    ->ArgsProduct({{40}, {100}, {1, 2, 4, 8}})
    ->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// The same rectangle with 1000 bars round its sides at 20 × 100: against
// the rectangle with 4 bars on as many threads, the cost of a bar,
// (time − time with 4 bars) / (996 × 2000 points).
void BM_Type7RectangleWith1000Bars(benchmark::State& state) {
  const auto model = bench::RectangleWith1000Bars();
  Type7Run(state, *model, 20, 100, static_cast<int32_t>(state.range(0)));
}
BENCHMARK(BM_Type7RectangleWith1000Bars)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// The whole type-7 run at 20 × 100 on a 162-vertex ring of outer diameter
// 1 m and inner diameter 0.8 m with 1000 bars.
void BM_Type7ThinRingWith1000Bars(benchmark::State& state) {
  const auto model = Ring(0.4);
  SerialShare share;
  Type7Run(state, *model, 20, 100, static_cast<int32_t>(state.range(0)));
  share.Report(state);
}
BENCHMARK(BM_Type7ThinRingWith1000Bars)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// The surface over the levels a type-7 run left in packets 6004-6006,
// stored as packets 6201 and 6202 as the run stores it; false for none.
bool StoreSurfaceOfStoredLevels() {
  int32_t size = 0, levels = 0, state = 0, levelBytes = 0, items = 0, poleBytes = 0;
  const auto* rows = static_cast<const DomainPoint*>(BoxPacketGet(size, levels, kPkDomainCurves, state));
  const auto* n = static_cast<const double*>(BoxPacketGet(levelBytes, items, kPkDomainLevels, state));
  const auto* poles = static_cast<const double*>(BoxPacketGet(poleBytes, items, kPkDomainPoles, state));
  if (rows == nullptr || n == nullptr || poles == nullptr || levels < 1) return false;
  const int32_t d = size / (levels * static_cast<int32_t>(sizeof(DomainPoint)));
  DomainSurfaceResult surface;
  if (!ComputeRunSurface(DocSettings().referenceSystem, CurrentTransportPoint(), rows, levels, d, n, poles, surface)) {
    return false;
  }
  StoreDomainSurface(surface);
  return true;
}

// Curves of d points on L levels of an ellipsoid, in packets 6004-6006 as a
// type-7 run leaves them; the points start at a phase off the rays.
void PutEllipsoid(int32_t levels, int32_t d) {
  std::vector<DomainPoint> rows;
  rows.reserve(static_cast<size_t>(levels) * d);
  std::vector<double> n(static_cast<size_t>(levels));
  for (int32_t r = 0; r < levels; ++r) {
    const double t = -0.9 + 1.8 * r / (levels - 1.0);
    n[r] = 1e6 * t;
    const double scale = std::sqrt(1.0 - t * t);
    for (int32_t k = 0; k < d; ++k) {
      const double phi = 2 * kPi * (k + 0.37) / d;
      rows.push_back({n[r], 3e5 * scale * std::cos(phi), 2e5 * scale * std::sin(phi), 0, 0, 0});
    }
  }
  BoxPacketPut(rows.data(), static_cast<int32_t>(rows.size() * sizeof(DomainPoint)), levels, kPkDomainCurves, 0);
  BoxPacketPut(n.data(), static_cast<int32_t>(n.size() * sizeof(double)), levels, kPkDomainLevels, 0);
  const double poles[6] = {-1e6, 0, 0, 1e6, 0, 0};
  BoxPacketPut(poles, sizeof poles, 0, kPkDomainPoles, 0);
}

void BM_SurfaceFromLevels(benchmark::State& state) {
  Store store;
  const PinnedThreads pinned(static_cast<int32_t>(state.range(2)));
  const auto levels = static_cast<int32_t>(state.range(0)), d = static_cast<int32_t>(state.range(1));
  Settings(levels, d);
  PutEllipsoid(levels, d);
  for (auto _ : state) StoreSurfaceOfStoredLevels();
  state.counters["per_point"] = benchmark::Counter(static_cast<double>(levels) * d,
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_SurfaceFromLevels)
    ->ArgsProduct({{20}, {100}, {1, 8}})
    ->ArgsProduct({{100}, {1000}, {1, 2, 4, 8}})
    ->ArgsProduct({{100}, {250}, {1, 8}})
    ->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// 200 actions against the surface of 100 levels × 1000 points (100 002
// vertices, 200 000 faces), with and without the additional eccentricity
// (9 variants of each compressed action).
void BM_VectorCoefficients3D(benchmark::State& state) {
  Store store;
  const PinnedThreads pinned(static_cast<int32_t>(state.range(1)));
  Settings(100, 1000);
  DocSettings().words[kWordAddEccentricity] = static_cast<int32_t>(state.range(0));
  DocSettings().actionEccentricity[0] = DocSettings().actionEccentricity[1] = 0.02;
  PutEllipsoid(100, 1000);
  StoreSurfaceOfStoredLevels();
  PutActions(200);
  std::vector<double> c(kMaxDomainActions);
  for (auto _ : state) {
    int32_t count = 0;
    ComputeVectorCoefficients(c.data(), count);
    benchmark::DoNotOptimize(c.data());
  }
}
BENCHMARK(BM_VectorCoefficients3D)->ArgsProduct({{0, 1}, {1, 2, 4, 8}})->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// The ductility of one action reads the section from the document: the
// rectangle stored as the masks store it.
void StoreRectangle() {
  auto geometry = std::make_unique<GeometryElement>();
  std::memset(geometry.get(), 0, sizeof *geometry);
  geometry->head.type = 1001;
  geometry->head.items = 4;
  const Vertex r[4] = {{0.15, 0.25}, {-0.15, 0.25}, {-0.15, -0.25}, {0.15, -0.25}};
  for (int32_t i = 0; i < 4; ++i) geometry->vertices[i] = r[i];
  BoxPacketPut(geometry.get(), sizeof *geometry, 1, 1002, 1);
  auto bars = std::make_unique<BarElement>();
  std::memset(bars.get(), 0, sizeof *bars);
  bars->head.type = kBarLayoutList;
  bars->head.items = 4;
  const BarRow b[4] = {{0.11, 0.21, kBarArea}, {-0.11, 0.21, kBarArea}, {-0.11, -0.21, kBarArea},
                       {0.11, -0.21, kBarArea}};
  for (int32_t i = 0; i < 4; ++i) bars->bars[i] = b[i];
  BoxPacketPut(bars.get(), sizeof *bars, 1, 1004, 1);
  GroupPresentFlags()[kGroupConcrete - 1] = 1;
  GroupPresentFlags()[kGroupBars - 1] = 1;
  auto material = [](int32_t code, std::vector<double> mta, std::vector<double> slu) {
    MaterialRecord record;
    std::memset(&record, 0, sizeof record);
    mta.resize(10);
    slu.resize(16);
    std::memcpy(&record.mta, mta.data(), 10 * sizeof(double));
    std::memcpy(&record.slu, slu.data(), 16 * sizeof(double));
    BoxPacketPut(&record, sizeof record, 1, code, 0);
  };
  material(5202, {30e6, 200e9 / 15, 1, -9.75e6, 0},
           {30e6, 24.9e6, 31447e6, 1.5, 0, 0, -0.002, -0.0035, -0.00175, -0.0035});
  material(5204, {450e6, 200e9, 15, -255e6, 255e6}, {450e6, 540e6, 200e9, 1.15, 0.0675, 0.075});
}

void BM_DuctilityOfOneActionRectangle(benchmark::State& state) {
  Store store;
  Settings(20, 100);
  StoreRectangle();
  for (auto _ : state) {
    double mux = 0, muy = 0, muxy = 0;
    int32_t error = 0, box = 0;
    ComputeDuctilityFactors(-500e3, 30e3, 50e3, 1, mux, muy, muxy, error, box);
    if (error != 0 || muxy == 0.0) state.SkipWithError("no factors");
  }
}
BENCHMARK(BM_DuctilityOfOneActionRectangle)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// The ring with 1000 bars at 100 levels × 1000 angles, then the vector
// coefficients of 200 actions; the counters split the run into its steps,
// and peak_mb is the process's peak resident memory so far (the case's own
// when the filter runs it alone). The argument is the thread count.
void BM_Type7Ring100x1000With200Actions(benchmark::State& state) {
  Store store;
  const PinnedThreads pinned(static_cast<int32_t>(state.range(0)));
  Settings(100, 1000);
  const auto model = Ring();
  model->settings = DocumentRunSettings();
  double runMs = 0.0, surfaceMs = 0.0, coefficientsMs = 0.0;
  std::vector<double> c(kMaxDomainActions);
  for (auto _ : state) {
    SerialShare share;
    const auto runStart = std::chrono::steady_clock::now();
    int32_t error = 0;
    RunAnalysis(*model, error);
    runMs = Milliseconds(runStart);
    if (error != 0) state.SkipWithError("no domain");
    const auto surfaceStart = std::chrono::steady_clock::now();
    StoreSurfaceOfStoredLevels();  // once more on its own, for its share
    surfaceMs = Milliseconds(surfaceStart);
    PutActions(200);
    const auto start = std::chrono::steady_clock::now();
    int32_t count = 0;
    ComputeVectorCoefficients(c.data(), count);
    coefficientsMs = Milliseconds(start);
    share.Report(state);
  }
  state.counters["run_ms"] = runMs;
  state.counters["surface_ms"] = surfaceMs;
  state.counters["coefficients_ms"] = coefficientsMs;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_Type7Ring100x1000With200Actions)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime()->Unit(
    benchmark::kMillisecond);

}  // namespace
}  // namespace ek
