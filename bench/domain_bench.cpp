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

#include "engine/domain2d.h"
#include "engine/domain_driver.h"
#include "engine/integration.h"
#include "engine/section_model.h"
#include "shell/core/bridge/bridge.h"
#include "store/action_records.h"
#include "store/box.h"
#include "store/document_settings.h"
#include "store/files.h"
#include "store/gv_block.h"

namespace ek {
namespace {

constexpr double kPi = 3.141592653589793;

void Settings(int32_t analysisType, int32_t points) {
  DocumentSettings& s = DocSettings();
  std::memset(&s, 0, sizeof s);
  s.calcMethod = kMethodSlu;
  s.analysisType = analysisType;
  s.referenceSystem = 2;
  s.words[kWordSteelLaw] = kLawSteelHorizontal;
  s.words[kWordConcreteLaw] = kLawConcreteParabolaRectangle;
  s.words[kWordBarLaw] = kLawBarInclined;
  s.words[kWordTendonLaw] = kLawTendonBilinear;
  s.words[kWordDomainPoints] = points;
  s.words[kWordCurvePoints] = 100;
  s.words[kWordLevels3D] = 20;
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

// A ring of radii 0.5 and 0.3 m as one polygon: the outer circle
// counter-clockwise, then the inner one clockwise, joined along a slit (81
// vertices each), with 1000 bars on the circle of radius 0.45 m.
std::unique_ptr<SectionModel> Ring() {
  auto m = std::make_unique<SectionModel>();
  std::memset(static_cast<void*>(m.get()), 0, sizeof *m);
  const int32_t half = kModelVertices / 2;
  for (int32_t i = 0; i < half; ++i) {
    const double t = 2 * kPi * i / (half - 1);
    m->polygon[1][i] = {0.5 * std::cos(t), 0.5 * std::sin(t)};
    m->polygon[1][half + i] = {0.3 * std::cos(-t), 0.3 * std::sin(-t)};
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

// A shell that shows nothing: the domain runs may show a list of warnings
// and move a progress bar, which a benchmark lets pass.
class QuietShell final : public BridgeBackend {
 public:
  void FatalError(std::string_view identifier) override {
    std::fprintf(stderr, "fatal internal error: %.*s\n", static_cast<int>(identifier.size()), identifier.data());
    std::exit(1);
  }
  int32_t ShowDlgInput(MaskRecord&, int32_t) override { return kDlgCancel; }
  int32_t ShowMaskInput(MaskRecord&, int32_t) override { return kDlgCancel; }
  int32_t ShowMessageBox(uint32_t, std::string_view, std::string_view, uint32_t) override { return kIdOk; }
  void ShowErrorStream(uint32_t, int32_t) override {}
  int32_t ShowSelectList(const std::string*, int32_t, int32_t, int32_t) override { return 0; }
  int32_t Progress(std::string_view, int32_t, int32_t) override { return 0; }
  double EffectiveForceFactor(const UnitRecord& force) override {
    return ConsoleBridgeBackend().EffectiveForceFactor(force);
  }
};

// The document store of one benchmark, with the scratch file that the
// message lists write and the quiet shell.
struct Store {
  Store() {
    BoxInit(DocumentBox());
    const char* folder = std::getenv("TMPDIR");
    path = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/ek_domain_bench_" +
           std::to_string(getpid()) + ".TMP";
    OpenFile(GV().scratchFile, path.c_str(), kCreateAlways, kReadWrite);
    previous = InstallBridgeBackend(&shell);
  }
  ~Store() {
    InstallBridgeBackend(previous);
    if (GV().scratchFile != 0) CloseFile(GV().scratchFile, path.c_str(), 1);
    GV().scratchFile = 0;
    BoxFree(DocumentBox());
  }
  QuietShell shell;
  BridgeBackend* previous = nullptr;
  std::string path;
};

void Domain2D(benchmark::State& state, SectionModel& model) {
  Store store;
  Settings(5, static_cast<int32_t>(state.range(0)));
  double matrices[kGroupMatrixReals] = {};
  for (auto _ : state) {
    int32_t error = 0;
    ComputeDomain2D(model, matrices, error);
    if (error != 0) state.SkipWithError("no domain");
  }
  state.counters["curves"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

// Type 6 at 20 axial forces spread over the inner 80% of the section's range.
void DomainAtActions(benchmark::State& state, SectionModel& model) {
  Store store;
  Settings(6, 100);
  double matrices[kGroupMatrixReals] = {};
  int32_t error = 0;
  ComputeDomain2D(model, matrices, error);
  int32_t size = 0, items = 0, packetState = 0;
  const auto* curve = static_cast<const DomainPoint*>(BoxPacketGet(size, items, kPkDomain2D, packetState));
  if (error != 0 || curve == nullptr) {
    state.SkipWithError("no domain");
    return;
  }
  const double nmin = curve[0].n, nmax = curve[items / 2].n;
  std::vector<AxialForceRow> levels(20);
  for (int32_t i = 0; i < 20; ++i) levels[i].nz = nmin + (0.1 + 0.8 * i / 19.0) * (nmax - nmin);
  BoxPacketPut(levels.data(), static_cast<int32_t>(levels.size() * sizeof(AxialForceRow)), 20, kPkAxialLevelsSlu, 0);
  for (auto _ : state) {
    DomiSUB(model, matrices, error);
    if (error != 0) state.SkipWithError("no domain");
  }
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
BENCHMARK(BM_Domain20LevelsBy100AnglesRectangle)->Unit(benchmark::kMillisecond);

void BM_Domain20LevelsBy100AnglesRingWith1000Bars(benchmark::State& state) {
  const auto model = Ring();
  DomainAtActions(state, *model);
}
BENCHMARK(BM_Domain20LevelsBy100AnglesRingWith1000Bars)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ek
