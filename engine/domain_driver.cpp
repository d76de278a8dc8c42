#include "engine/domain_driver.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>

#include "engine/domain.h"
#include "engine/domain2d.h"
#include "engine/geometry.h"
#include "engine/integration.h"
#include "engine/scoped_block.h"
#include "engine/section_props.h"
#include "engine/workers.h"
#include "bridge/bridge.h"
#include "store/action_records.h"
#include "store/box.h"
#include "store/process_state.h"
#include "store/document_settings.h"
#include "store/messages.h"
#include "store/ucstring.h"

namespace ek {
namespace {

constexpr int32_t kMsgProgressCaption = 11221;   // "Calcolo dominio N-Mx-My"
constexpr int32_t kMsgLevelOutside = 14281;      // "Azione assiale di verifica n. [§I] oltre i limiti di resistenza"
constexpr int32_t kMsgApproximate = 14278;       // "In alcune posizioni il dominio calcolato ..."
constexpr int32_t kMsgCheckCoefficient = 14279;  // "Controllare il coefficiente vettoriale, ..."
constexpr int32_t kMsgPointCount = 14286;        // "Numero punti calcolo dominio oltre i limiti"
constexpr int32_t kMsgResultsChanged = 14296;    // "Risultati del dominio modificati durante il calcolo: ..."
constexpr int32_t kMsgTooManyLevels = 14298;     // "Il numero massimo di azioni assiali per il dominio ... è [§I]"
constexpr int32_t kMsgBlankLine = 18100;
constexpr int32_t kMsgInterpolatedAngle = 14277;  // "Attenzione: il punto [§I] del dominio [§I] ..."

constexpr int32_t kRowBytes = static_cast<int32_t>(sizeof(DomainPoint));
constexpr double kHalfPi = 1.5707963267948966;

enum : int32_t { kProgressOpen = 101, kProgressMove = 102, kProgressClose = 103 };

// The message list of one run, freed on every way out.
struct RunWarnings {
  RunWarnings() { MsgListInit(list); }
  ~RunWarnings() { MsgListFree(list); }
  RunWarnings(const RunWarnings&) = delete;
  RunWarnings& operator=(const RunWarnings&) = delete;
  MessageList list;
};

// The warnings of interpolated points, closed by the advice on the
// approximation, as one list.
void ShowWarnings(MessageList& list) {
  if (list.count == 0) return;
  MsgListAddId(list, kMsgBlankLine, kSeverityWarning);
  MsgListAddId(list, kMsgApproximate, kSeverityWarning);
  MsgListAddId(list, kMsgCheckCoefficient, kSeverityWarning);
  MsgListShow(list, 0, 0);
}

// The rows of packet 6003 as its item count says, never more than it holds.
DomainPoint* CurveRows(int32_t& count) {
  int32_t size = 0, items = 0, state = 0;
  auto* rows = static_cast<DomainPoint*>(BoxPacketGet(size, items, kPkDomain2D, state));
  count = rows == nullptr ? 0 : items;
  if (count > size / kRowBytes) count = size / kRowBytes;
  if (count < 0) count = 0;
  return rows;
}

bool InRange(int32_t value, int32_t low, int32_t high) { return low <= value && value <= high; }

// The axial forces of the verification actions (packet 4003 under the
// allowable stresses, 4004 at the ultimate limit state) into levels (room for
// kMaxAxialLevels). Returns the count, 0 for none, −1 for a packet with more
// rows than the levels allow.
int32_t ActionLevels(int32_t method, double* levels) {
  int32_t size = 0, items = 0, state = 0;
  const int32_t code = method == kMethodMta ? kPkAxialLevelsMta : kPkAxialLevelsSlu;
  const auto* rows = static_cast<const AxialForceRow*>(BoxPacketGet(size, items, code, state));
  if (rows == nullptr || items <= 0) return 0;
  const int32_t held = size / static_cast<int32_t>(sizeof(AxialForceRow));
  const int32_t count = items < held ? items : held;
  if (count > kMaxAxialLevels) return -1;
  for (int32_t i = 0; i < count; ++i) levels[i] = rows[i].nz;
  return count;
}

// A block of the application layer owned by one holder at a time: freed on
// every way out unless handed on.
class OwnedBlock {
 public:
  OwnedBlock() = default;
  ~OwnedBlock() { Free(); }
  OwnedBlock(const OwnedBlock&) = delete;
  OwnedBlock& operator=(const OwnedBlock&) = delete;
  void* Unset(int32_t bytes) {
    Free();
    AllocateUninitialised(block_, bytes);
    return BlockData(block_);
  }
  void Take(OwnedBlock& from) {
    Free();
    block_ = from.block_;
    from.block_ = 0;
  }
  void Free() {
    if (block_ != 0) Deallocate(block_);
  }
  template <typename T>
  T* As() const {
    return BlockAs<T>(block_);
  }

 private:
  MemBlock block_ = 0;
};

// One level's curve as the worker that traced it leaves it for the main
// thread: its rows, its notes and its error.
struct LevelResult {
  OwnedBlock rows;
  OwnedBlock noted;
  CurveNotes notes;
  int32_t error = 0;
  bool done = false;
};

// The time one point of an Mx-My curve takes on one thread, about four
// integrations and the turn of the section (nanoseconds of a current
// machine): what the level loop weighs its workers by.
double PointNanoseconds(const SectionModel& model) { return 1200.0 + 4.0 * IntegrationNanoseconds(model); }

// The Mx-My curves of the levels (packet 6004) under the progress dialog.
// The main thread and as many of the engine's worker threads as the work
// pays for trace the levels, taking them in increasing order, each with its
// own copy of the model and of the group matrices and its own working
// lists, and all reading one cache of the regions of the angles, filled
// before by the same threads. The main thread alone shows the progress,
// looks packet 6004 up, copies each level into it once that level is done,
// in level order, and adds its warnings to the list in that order; while
// the next level in order is not done it traces the first level no one has
// taken, and waits only when every level is taken. The first level (in
// order) that failed ends the run with its message, as the serial loop
// would, and so do a cancel (the levels after the last one copied are not
// taken) and a packet 6004 gone. Each level depends only on the section,
// the cached regions and its own warm starts, so the rows are those of one
// thread to the last bit.
void LevelLoop(const SectionModel& model, const double* matrices, const DomainPoint* curve, int32_t curveRows,
               double range, const double* levels, int32_t count, int32_t angles, MessageList& warnings,
               int32_t& error) {
  const int32_t bytes = count * angles * kRowBytes;  // at most 100 × 1000 × 48
  // Each level's rows are written as that level is copied, and the levels
  // not copied are zeroed at the end: the pages of a large packet are first
  // touched while the workers trace, not before they start.
  BoxPacketNew(bytes, count, kPkDomainCurves, 0, PacketFill::kUnset);
  int32_t copied = 0;  // the levels in the packet
  int32_t cancel = 0;
  ProgressBar(kProgressOpen, 0, kProgressCreate, cancel);

  // The scratch state of each thread (0 the main thread's): a copy of the
  // model that the turns write, and the group matrices, which the curves
  // recompute in place.
  const int32_t workers =
      WorkersForWork(count > angles ? count : angles, PointNanoseconds(model) * count * angles);
  ScopedBlock scratchBlock(int64_t{workers} * static_cast<int64_t>(sizeof(SectionModel)));
  ScopedBlock matrixBlock(int64_t{workers} * kGroupMatrixReals * static_cast<int64_t>(sizeof(double)));
  auto* scratch = scratchBlock.As<SectionModel>();
  auto* scratchMatrices = matrixBlock.As<double>();
  for (int32_t w = 0; w < workers; ++w) {
    std::memcpy(static_cast<void*>(scratch + w), &model, sizeof(SectionModel));
    std::memcpy(scratchMatrices + w * kGroupMatrixReals, matrices, kGroupMatrixReals * sizeof(double));
  }

  // The region of each angle does not depend on the level: found once, in
  // stretches of angles spread over the workers.
  TurnedRegionCache regions(angles);
  const int32_t stretch = (angles + 4 * workers - 1) / (4 * workers);
  ParallelFor((angles + stretch - 1) / stretch, workers, [&](int32_t w, int32_t i) {
    regions.Fill(model, scratch[w], i * stretch + 1, (i + 1) * stretch);
  });

  const std::unique_ptr<LevelResult[]> results(new LevelResult[static_cast<size_t>(count)]);
  std::mutex lock;
  std::condition_variable changed;
  std::atomic<int32_t> next{0};
  std::atomic<int32_t> limit{count};  // levels from this index on are not taken
  // The next level no one has taken, or −1.
  auto take = [&]() -> int32_t {
    const int32_t i = next.fetch_add(1);
    return i < limit.load() ? i : -1;
  };
  auto trace = [&](int32_t w, int32_t i) {
    OwnedBlock rows, noted;
    auto* out = static_cast<DomainPoint*>(rows.Unset(angles * kRowBytes));
    CurveNotes notes{0, 0, static_cast<int32_t*>(noted.Unset(angles * static_cast<int32_t>(sizeof(int32_t))))};
    int32_t failed = 0;
    TraceDomainCurve(model, scratch[w], scratchMatrices + w * kGroupMatrixReals, curve, out, range, levels[i],
                     curveRows, angles, &regions, notes, failed);
    {
      const std::lock_guard<std::mutex> hold(lock);
      LevelResult& r = results[i];
      r.rows.Take(rows);
      r.noted.Take(noted);
      r.notes = notes;
      r.error = failed;
      r.done = true;
    }
    changed.notify_all();
    if (failed != 0) {
      // The levels after a failed one are not needed.
      int32_t at = limit.load();
      while (i + 1 < at && !limit.compare_exchange_weak(at, i + 1)) {
      }
    }
  };
  WorkerCrew crew(
      workers - 1,
      [&](int32_t w) {
        for (int32_t i = take(); i >= 0; i = take()) trace(w + 1, i);
      },
      [&] {
        const std::lock_guard<std::mutex> hold(lock);
        changed.notify_all();
      });
  // On every way out (also a fatal error of the main thread's own, which
  // throws in the tests) no further level is taken before the crew is joined.
  struct StopTaking {
    std::atomic<int32_t>& limit;
    ~StopTaking() { limit.store(0); }
  } const stopTaking{limit};

  for (int32_t k = 1; k <= count; ++k) {
    CurrentDomainProgress() = {k, count};
    ProgressBar(kProgressMove, k * 100 / count, 0, cancel);
    if (cancel != 0) {
      error = 1;
      break;
    }
    // Window messages ran in the step: the packet is looked up again.
    int32_t size = 0, items = 0, state = 0;
    auto* rows = static_cast<DomainPoint*>(BoxPacketGet(size, items, kPkDomainCurves, state));
    if (rows == nullptr || size != bytes) {
      MsgBox(kMsgResultsChanged, kBoxError);
      error = 1;
      break;
    }
    LevelResult& r = results[k - 1];
    bool done = false;
    for (;;) {
      {
        const std::lock_guard<std::mutex> hold(lock);
        done = r.done;
        if (done || crew.Failed()) break;
      }
      const int32_t i = take();
      if (i >= 0) {
        trace(0, i);
        continue;
      }
      // Every level is taken: level k is under way on a worker.
      std::unique_lock<std::mutex> hold(lock);
      changed.wait(hold, [&] { return r.done || crew.Failed(); });
      done = r.done;
      break;
    }
    if (!done) break;  // a worker met a fatal error, raised below
    if (r.error != 0) {
      if (r.notes.box != 0) MsgBox(r.notes.box, kBoxError);
      error = 1;
      break;
    }
    std::memcpy(rows + static_cast<ptrdiff_t>(k - 1) * angles, r.rows.As<DomainPoint>(),
                static_cast<size_t>(angles) * sizeof(DomainPoint));
    copied = k;
    for (int32_t i = 0; i < r.notes.count; ++i) {
      MsgListAddIdInt2(warnings, kMsgInterpolatedAngle, r.notes.angles[i], k, kSeverityWarning);
    }
    r.rows.Free();
    r.noted.Free();
  }
  // Annulla, an error or the end: the levels not copied hold zeros (when the
  // packet is still the one made here), no further level is taken, and the
  // levels under way end before the dialog goes.
  if (copied < count) {
    int32_t size = 0, items = 0, state = 0;
    auto* rows = static_cast<std::byte*>(BoxPacketGet(size, items, kPkDomainCurves, state));
    const int64_t from = int64_t{copied} * angles * kRowBytes;
    if (rows != nullptr && size == bytes) std::memset(rows + from, 0, static_cast<size_t>(size - from));
  }
  limit.store(0);
  crew.JoinAndRaise();
  int32_t closed = 0;
  ProgressBar(kProgressClose, 0, 0, closed);
}

}  // namespace

DomainProgress& CurrentDomainProgress() {
  static DomainProgress progress = [] {
    RegisterProcessReset([] { CurrentDomainProgress() = DomainProgress{}; });
    return DomainProgress{};
  }();
  return progress;
}

void ProgressBar(int32_t code, int32_t value, int32_t operation, int32_t& cancel) {
  cancel = 0;
  switch (code) {
    case kProgressOpen: {
      char16_t caption[256];
      const int32_t units = LoadUCString(kMsgProgressCaption, caption, 256);
      char text[256];
      text[UCStringToAnsi(caption, text, units < 255 ? units : 255)] = '\0';
      ProgressService(text, value, operation, cancel);
      cancel = 0;
      break;
    }
    case kProgressMove: {
      char text[] = "Calcolo dominio1234 di1234";
      const DomainProgress& p = CurrentDomainProgress();
      Int4ToString(p.level, text + 15, 4);
      Int4ToString(p.levels, text + 22, 4);
      ProgressService(text, value, kProgressStep, cancel);
      break;
    }
    case kProgressClose:
      ProgressService("", 0, kProgressDestroy, cancel);
      cancel = 0;
      break;
    default:
      FatalError("ProgressBar");
  }
}

void RunSLU(SectionModel& model, int32_t& error) {
  error = 0;
  if (model.settings.impossibleState == 1) FatalError("*");
  const int32_t type = model.settings.analysisType;
  double matrices[kGroupMatrixReals] = {};
  DomiSUB(model, matrices, error);
  if (error == 0 && (type == 4 || type == 5)) EccAgg2D();
}

void DomiSUB(SectionModel& model, double* groupMatrices, int32_t& error) {
  error = 0;
  const RunSettings& s = model.settings;
  const int32_t type = s.analysisType, method = s.calcMethod;
  if (type < 4 || type > 7) FatalError("DomiSUB");
  RunWarnings warnings;

  if (type == 4 || type == 5) {
    if (type == 5) {
      ComputeDomain2D(model, groupMatrices, error, &warnings.list);
    } else {
      // The N-Mx curve is the N-My curve of the section turned by −π/2,
      // its rows turned back so that the moment lands in Mx.
      ScopedBlock copy(static_cast<int64_t>(sizeof(SectionModel)));
      std::memcpy(copy.As<void>(), &model, sizeof(SectionModel));
      TranslateSectionModel(model, 0.0, 0.0, -kHalfPi);
      ComputeDomain2D(model, groupMatrices, error, &warnings.list);
      std::memcpy(static_cast<void*>(&model), copy.As<void>(), sizeof(SectionModel));
      if (error == 0) {
        int32_t count = 0;
        DomainPoint* rows = CurveRows(count);
        RotateRows(rows, count, kHalfPi);
      }
    }
    if (error == 0) ShowWarnings(warnings.list);
    return;
  }

  // Types 6 and 7: the settings the loop needs, read once.
  const int32_t angles = s.curvePoints;
  const int32_t uniformLevels = s.levels3D;
  if (!InRange(angles, type == 7 ? kMinSurfacePoints : kMinCurvePoints, kMaxDomainPoints) ||
      (type == 7 && !InRange(uniformLevels, kMinDomainLevels, kMaxDomainLevels))) {
    MsgBox(kMsgPointCount, kBoxError);
    error = 1;
    return;
  }
  double levels[kMaxDomainLevels] = {};
  int32_t count = 0;
  if (type == 6) {
    count = ActionLevels(method, levels);
    if (count < 0) {
      MsgBoxInt(kMsgTooManyLevels, kBoxError, kMaxAxialLevels);
      error = 1;
      return;
    }
    if (count == 0) {
      error = 1;  // the data check refuses such a run first
      return;
    }
  } else {
    count = uniformLevels;
  }
  auto* levelPacket = static_cast<double*>(
      BoxPacketNew(count * static_cast<int32_t>(sizeof(double)), count, kPkDomainLevels, 0, PacketFill::kUnset));
  std::memcpy(levelPacket, levels, static_cast<size_t>(count) * sizeof(double));

  ComputeDomain2D(model, groupMatrices, error, &warnings.list);
  if (error != 0) return;
  // The loop works on its own copy of the curve.
  int32_t curveRows = 0;
  const DomainPoint* stored = CurveRows(curveRows);
  ScopedBlock curveBlock(int64_t{curveRows} * kRowBytes);
  DomainPoint* curve = curveBlock.As<DomainPoint>();
  if (curveRows > 0) std::memcpy(curve, stored, static_cast<size_t>(curveRows) * sizeof(DomainPoint));
  double nmin = 0.0, nmax = 0.0;
  MinMaxStrided(curve, nmin, nmax, curveRows, kRowBytes);

  if (type == 7) {
    for (int32_t k = 1; k <= count; ++k) levels[k - 1] = nmin + (k + 1) * (nmax - nmin) / (count + 3);
    int32_t size = 0, items = 0, state = 0;
    levelPacket = static_cast<double*>(BoxPacketGet(size, items, kPkDomainLevels, state));
    std::memcpy(levelPacket, levels, static_cast<size_t>(count) * sizeof(double));
  }
  for (int32_t k = 1; k <= count; ++k) {
    if (levels[k - 1] < nmin || levels[k - 1] > nmax) {
      MsgBoxInt(kMsgLevelOutside, kBoxError, k);
      error = 1;
      return;
    }
  }

  LevelLoop(model, groupMatrices, curve, curveRows, nmax - nmin, levels, count, angles, warnings.list, error);
  if (error != 0) return;
  ShowWarnings(warnings.list);

  if (type == 7) {
    // The poles: the rows of the least and of the greatest N.
    double least = 0.0, greatest = 0.0;
    int32_t iLeast = 0, iGreatest = 0;
    MinMaxWithIndex(curve, curveRows, least, greatest, iLeast, iGreatest, kRowBytes);
    double poles[6] = {};
    if (iLeast > 0) {
      const DomainPoint& a = curve[iLeast - 1];
      const DomainPoint& b = curve[iGreatest - 1];
      const double values[6] = {a.n, a.mx, a.my, b.n, b.mx, b.my};
      std::memcpy(poles, values, sizeof poles);
    }
    BoxPacketPut(poles, static_cast<int32_t>(sizeof poles), 0, kPkDomainPoles, 0);
  }
}

void EccAgg2D() {
  const DocumentSettings& s = DocSettings();
  if (s.words[kWordAddEccentricity] != 1) return;
  if (s.calcMethod != kMethodSlu) FatalError("EccAgg2D_1");
  const int32_t type = s.analysisType;
  if (type != 4 && type != 5) FatalError("EccAgg2D_2");
  const double e = type == 4 ? s.domainEccentricity[0] : s.domainEccentricity[1];
  if (e == 0.0) return;

  int32_t n = 0;
  const DomainPoint* stored = CurveRows(n);
  const int32_t h = n / 2;
  if (h < 2) return;  // no curve to shrink
  ScopedBlock curveBlock(int64_t{n} * kRowBytes);
  DomainPoint* a = curveBlock.As<DomainPoint>();
  std::memcpy(a, stored, static_cast<size_t>(n) * sizeof(DomainPoint));
  BoxPacketPut(a, n * kRowBytes, n, kPkDomainEccentric, 0);
  if (type == 4) RotateRows(a, n, -kHalfPi);

  double nmin = 0.0, nmax = 0.0;
  MinMaxStrided(a, nmin, nmax, n, kRowBytes);
  const double shrink = 1e-5 * (nmax - nmin);
  nmin += shrink;
  nmax -= shrink;

  // h uniform levels from the least N to the greatest, the one nearest 0
  // made exactly 0 when the range holds 0, and an extra level at the greatest.
  ScopedBlock sideBlock(int64_t{2} * (h + 1) * kRowBytes);
  DomainPoint* b = sideBlock.As<DomainPoint>();  // the side of the least My
  DomainPoint* c = b + h + 1;                    // the side of the greatest My
  ScopedBlock levelBlock(int64_t{h + 1} * static_cast<int64_t>(sizeof(double)));
  double* level = levelBlock.As<double>();
  for (int32_t t = 0; t < h; ++t) level[t] = nmin + t * (nmax - nmin) / (h - 1);
  if (nmin < 0.0 && 0.0 < nmax) {
    int32_t nearest = 0;
    for (int32_t t = 1; t < h; ++t) {
      if (std::fabs(level[t]) < std::fabs(level[nearest])) nearest = t;
    }
    level[nearest] = 0.0;
  }
  level[h] = nmax;
  for (int32_t t = 0; t <= h; ++t) {
    DomainCrossingsAtN(level[t], a, b[t], c[t], n, 2);
    // Under compression both sides move towards the axis by |N|·e.
    const double delta = level[t] < 0.0 ? level[t] * e : 0.0;
    b[t].my -= delta;
    c[t].my += delta;
  }

  // Near the compressed end the two sides may now cross: everything beyond
  // their first crossing collapses onto it.
  bool crossed = false;
  for (int32_t r = 0; r < h && !crossed; ++r) {
    for (int32_t o = 0; o < h && !crossed; ++o) {
      const double x1 = b[r].n, y1 = b[r].my, x2 = b[r + 1].n, y2 = b[r + 1].my;
      const double x3 = c[o].n, y3 = c[o].my, x4 = c[o + 1].n, y4 = c[o + 1].my;
      const double m = (y2 - y1) * (x4 - x3) - (x2 - x1) * (y4 - y3);
      if (std::fabs(m) < 1e-40) continue;
      auto clamp = [](double v) { return v > 1e100 ? 1e100 : (v < -1e100 ? -1e100 : v); };
      double t = clamp((y4 - y3) * (x1 - x3) - (x4 - x3) * (y1 - y3)) / m;
      double u = clamp((y2 - y1) * (x1 - x3) - (x2 - x1) * (y1 - y3)) / m;
      auto snap = [](double& v) {
        if (std::fabs(v) < 1e-6) v = 0.0;
        if (std::fabs(v - 1.0) < 1e-6) v = 1.0;
      };
      snap(t);
      snap(u);
      if (t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0) continue;
      const DomainPoint x{b[r].n + t * (b[r + 1].n - b[r].n), b[r].mx + t * (b[r + 1].mx - b[r].mx),
                          b[r].my + t * (b[r + 1].my - b[r].my), 0.0, 0.0, 0.0};
      for (int32_t i = 0; i <= r; ++i) b[i] = x;
      for (int32_t i = 0; i <= o; ++i) c[i] = x;
      crossed = true;
    }
  }

  // Back into the curve: branch 1 along the greatest My, branch 2 back along
  // the least; the middle row of an odd count keeps its row.
  for (int32_t t = 0; t < h; ++t) {
    a[t] = c[t];
    a[n - 1 - t] = b[t];
  }
  if (type == 4) RotateRows(a, n, kHalfPi);
  BoxPacketPut(a, n * kRowBytes, n, kPkDomain2D, 0);
}

}  // namespace ek
