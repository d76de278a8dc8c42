// Sections, materials and a quiet shell shared by the engine benchmarks.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/section_model.h"
#include "bridge/bridge.h"
#include "store/box.h"
#include "store/document.h"
#include "store/document_settings.h"
#include "store/element_record.h"
#include "store/file_io.h"
#include "store/gv_block.h"
#include "tests/support/process_guard.h"

namespace ek::bench {

constexpr double kPi = 3.141592653589793;

// A new document's settings at the ultimate limit state, bars under the
// inclined law.
inline void SluSettings(int32_t analysisType) {
  DocumentSettings& s = DocSettings();
  SetNewDocumentSettings(s);
  s.calcMethod = kMethodSlu;
  s.analysisType = analysisType;
  s.words[kWordBarLaw] = kLawBarInclined;
}

// Concrete C25/30 and bars B450C as their design records hold them.
inline void Materials(SectionModel& m) {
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

inline std::unique_ptr<SectionModel> EmptyModel() {
  auto m = std::make_unique<SectionModel>();
  std::memset(static_cast<void*>(m.get()), 0, sizeof *m);
  return m;
}

// A 300 x 500 mm concrete rectangle with four 20 mm bars at (±110, ±210) mm.
inline std::unique_ptr<SectionModel> Rectangle() {
  auto m = EmptyModel();
  const Vertex r[4] = {{0.15, 0.25}, {-0.15, 0.25}, {-0.15, -0.25}, {0.15, -0.25}};
  std::memcpy(m->polygon[1], r, sizeof r);
  m->vertexCount[1] = 4;
  const double a = kPi * 1e-4;
  const BarRow bars[4] = {{0.11, 0.21, a}, {-0.11, 0.21, a}, {-0.11, -0.21, a}, {0.11, -0.21, a}};
  for (int32_t i = 0; i < 4; ++i) m->bars[0].Put(i, bars[i]);
  m->barCount[0] = 4;
  Materials(*m);
  return m;
}

// The same rectangle with 1000 bars of 0.1 cm² round its sides instead,
// 40 mm inside the edges, taken in turn along them (as a column's bars are
// listed).
inline std::unique_ptr<SectionModel> RectangleWith1000Bars() {
  auto m = Rectangle();
  const double hx = 0.11, hy = 0.21, perimeter = 4 * (hx + hy);
  for (int32_t i = 0; i < kMaxBars; ++i) {
    double s = perimeter * i / kMaxBars;
    double x = 0.0, y = 0.0;
    if (s < 2 * hx) {
      x = -hx + s, y = -hy;
    } else if ((s -= 2 * hx) < 2 * hy) {
      x = hx, y = -hy + s;
    } else if ((s -= 2 * hy) < 2 * hx) {
      x = hx - s, y = hy;
    } else {
      s -= 2 * hx;
      x = -hx, y = hy - s;
    }
    m->bars[0].Put(i, {x, y, 1e-5});
  }
  m->barCount[0] = kMaxBars;
  return m;
}

// 1000 bars of 2 cm² on the circle of radius 0.45 m.
inline void BarCircle(SectionModel& m) {
  for (int32_t i = 0; i < kMaxBars; ++i) {
    const double t = 2 * kPi * i / kMaxBars;
    m.bars[0].Put(i, {0.45 * std::cos(t), 0.45 * std::sin(t), 2e-4});
  }
  m.barCount[0] = kMaxBars;
}

// A ring of outer radius 0.5 m and inner radius 0.3 m (or the one given) as
// one polygon: the outer circle counter-clockwise, then the inner one
// clockwise, joined along a slit (81 vertices each), with 1000 bars.
inline std::unique_ptr<SectionModel> Ring(double inner = 0.3) {
  auto m = EmptyModel();
  const int32_t half = kMaxVertices / 2;
  for (int32_t i = 0; i < half; ++i) {
    const double t = 2 * kPi * i / (half - 1);
    m->polygon[1][i] = {0.5 * std::cos(t), 0.5 * std::sin(t)};
    m->polygon[1][half + i] = {inner * std::cos(-t), inner * std::sin(-t)};
  }
  m->vertexCount[1] = kMaxVertices;
  BarCircle(*m);
  Materials(*m);
  return m;
}

// A 162-vertex circle of radius 0.5 m with 1000 bars.
inline std::unique_ptr<SectionModel> Circle() {
  auto m = EmptyModel();
  for (int32_t i = 0; i < kMaxVertices; ++i) {
    const double t = 2 * kPi * i / kMaxVertices;
    m->polygon[1][i] = {0.5 * std::cos(t), 0.5 * std::sin(t)};
  }
  m->vertexCount[1] = kMaxVertices;
  BarCircle(*m);
  Materials(*m);
  return m;
}

// A shell that shows nothing: the domain runs move a progress bar and may
// show a list of warnings, which a benchmark lets pass.
class QuietShell final : public BridgeBackend {
 public:
  void FatalError(std::string_view identifier) override {
    std::fprintf(stderr, "fatal internal error: %.*s\n", static_cast<int>(identifier.size()), identifier.data());
    std::exit(1);
  }
  int32_t ShowDlgInput(MaskPointer, int32_t) override { return kDlgCancel; }
  int32_t ShowMaskInput(MaskPointer, int32_t) override { return kDlgCancel; }
  int32_t ShowMessageBox(uint32_t, std::string_view, std::string_view, uint32_t) override { return kIdOk; }
  void ShowErrorStream(uint32_t, int32_t) override {}
  int32_t ShowSelectList(const std::string*, int32_t, int32_t, int32_t) override { return 0; }
  int32_t Progress(std::string_view, int32_t, int32_t) override { return 0; }
  bool RunFileDialog(const FileDialogRequest&, std::string&) override { return false; }
};

// The guard every benchmark holds: the process state is reset around it, and
// a memory block or file left open ends the run.
class BenchGuard final : public test::ProcessGuardBase {
 public:
  BenchGuard() = default;
  ~BenchGuard() {
    const std::string why = Release();
    if (!why.empty()) {
      std::fprintf(stderr, "benchmark left state behind: %s\n", why.c_str());
      std::abort();
    }
  }
};

// The document store of one benchmark, with the scratch file that the
// message lists write and the quiet shell.
struct Store {
  Store() {
    BoxInit(DocumentBox());
    const char* folder = std::getenv("TMPDIR");
    path = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/ek_bench_" +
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
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  BenchGuard guard;
  QuietShell shell;
  BridgeBackend* previous = nullptr;
  std::string path;
};

}  // namespace ek::bench
