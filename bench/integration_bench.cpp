// Integrations of the section per second at the ultimate limit state, under a
// plane whose neutral axis crosses the section: a 300 × 500 mm rectangle with
// 4 bars, and a 162-vertex circle with 1000 bars.
#include <cmath>
#include <cstring>
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/integration.h"
#include "engine/section_model.h"
#include "store/document_settings.h"

namespace ek {
namespace {

constexpr double kPi = 3.141592653589793;

void Settings() {
  DocumentSettings& s = DocSettings();
  std::memset(&s, 0, sizeof s);
  s.calcMethod = kMethodSlu;
  s.referenceSystem = 2;
  s.words[kWordSteelLaw] = kLawSteelHorizontal;
  s.words[kWordConcreteLaw] = kLawConcreteParabolaRectangle;
  s.words[kWordBarLaw] = kLawBarInclined;
  s.words[kWordTendonLaw] = kLawTendonBilinear;
}

// Concrete C25/30 and bars B450C as their design records hold them.
void Materials(SectionModel& m) {
  ConcreteDesignValues& c = m.concrete[0];
  c.fcd = -0.85 * 24.9e6 / 1.5;
  c.epsC = c.epsPivot = -0.002;
  c.epsCu = -0.0035;
  c.upperLimit = 0.15;
  c.n = 2.0;
  SteelDesignValues& s = m.barSteel[0];
  s.E = 200e9;
  s.fyd = 450e6 / 1.15;
  s.ftd = 540e6 / 1.15;
  s.euk = 0.075;
  s.limitStrain = 0.0675;
}

std::unique_ptr<SectionModel> Rectangle() {
  auto m = std::make_unique<SectionModel>();
  std::memset(static_cast<void*>(m.get()), 0, sizeof *m);
  const Vertex r[4] = {{0.15, 0.25}, {-0.15, 0.25}, {-0.15, -0.25}, {0.15, -0.25}};
  std::memcpy(m->polygon[1], r, sizeof r);
  m->vertexCount[1] = 4;
  const double a = kPi * 1e-4;
  const BarRow bars[4] = {{0.11, 0.21, a}, {-0.11, 0.21, a}, {-0.11, -0.21, a}, {0.11, -0.21, a}};
  std::memcpy(m->bars[0], bars, sizeof bars);
  m->barCount[0] = 4;
  Materials(*m);
  return m;
}

std::unique_ptr<SectionModel> Circle() {
  auto m = std::make_unique<SectionModel>();
  std::memset(static_cast<void*>(m.get()), 0, sizeof *m);
  for (int32_t i = 0; i < kModelVertices; ++i) {
    const double t = 2 * kPi * i / kModelVertices;
    m->polygon[1][i] = {0.5 * std::cos(t), 0.5 * std::sin(t)};
  }
  m->vertexCount[1] = kModelVertices;
  for (int32_t i = 0; i < kModelBars; ++i) {
    const double t = 2 * kPi * i / kModelBars;
    m->bars[0][i] = {0.45 * std::cos(t), 0.45 * std::sin(t), 2e-4};
  }
  m->barCount[0] = kModelBars;
  Materials(*m);
  return m;
}

void Run(benchmark::State& state, const SectionModel& model, double eps0, double k) {
  Settings();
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

}  // namespace
}  // namespace ek
