// The run driver: the reading of the actions and the stored results, and
// the writing of the results into their packets, around the engine's
// calculations, which compute from the section model alone.
#include "run/run_driver.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/domain_run.h"
#include "engine/model_check.h"
#include "engine/mta.h"
#include "resources/string_ids.h"
#include "run/domain_progress.h"
#include "run/engine_notes.h"
#include "run/section_reader.h"
#include "bridge/bridge.h"
#include "store/box.h"
#include "store/document_settings.h"
#include "store/material_record.h"
#include "store/messages.h"
#include "store/process_state.h"
#include "store/scoped_block.h"

namespace ek {
namespace {

constexpr int32_t kRowBytes = static_cast<int32_t>(sizeof(DomainPoint));

// The action as the run at the transport point takes it, under the
// document's reference system and analysis type.
void ApplyActionRules(double n, double& mx, double& my) {
  ActionAtTransportPoint(DocumentRunSettings(), CurrentTransportPoint(), n, mx, my);
}

// The model moved to the transport point of its reference system, which
// becomes the current one; 0, or the id of the message that refuses the
// model as it lies or moved there (MoveToBarycentre), which then stays where
// it lies, the point (0, 0). A reference system outside 1-3, which no
// document the program writes holds, is the run's impossible state, as the
// engine would refuse it as a caller's.
int32_t MoveToTransportPoint(SectionModel& model, TransportPoint& point) {
  const int32_t reference = model.settings.referenceSystem;
  if (reference < 1 || reference > 3) FatalError("*");
  ScopedBlock movedBlock(static_cast<int64_t>(sizeof(SectionModel)));
  SectionModel& moved = *movedBlock.As<SectionModel>();
  const int32_t refused = MoveToBarycentre(model, moved, point);
  CurrentTransportPoint() = point;
  if (refused == 0) std::memcpy(static_cast<void*>(&model), &moved, sizeof(SectionModel));
  return refused;
}

// The record of the packet of the code, as much of it as the packet holds;
// zeros when there is none.
template <typename Record>
Record StoredRecord(int32_t code) {
  Record record{};
  int32_t size = 0, items = 0, state = 0;
  const void* stored = BoxPacketGet(size, items, code, state);
  if (stored != nullptr && size > 0) {
    std::memcpy(&record, stored, static_cast<size_t>(std::min<int32_t>(size, sizeof record)));
  }
  return record;
}

// The rows as the packet of the code (state 0), every byte of the size written.
void StoreDomainRows(int32_t code, const DomainRows& rows) {
  void* packet = BoxPacketNew(rows.Bytes(), rows.Count(), code, 0, PacketFill::kUnset);
  if (rows.Count() > 0) std::memcpy(packet, rows.Data(), static_cast<size_t>(rows.Bytes()));
}

// The axial forces of the verification actions (packet 4003 under the
// allowable stresses, 4004 at the ultimate limit state), in their order.
std::vector<double> ActionLevels(int32_t method) {
  int32_t count = 0;
  const auto* rows =
      BoxPacketRows<const AxialForceRow>(method == kMethodMta ? kPkAxialLevelsMta : kPkAxialLevelsSlu, count);
  std::vector<double> levels(static_cast<size_t>(count > 0 ? count : 0));
  for (int32_t i = 0; i < count; ++i) levels[static_cast<size_t>(i)] = rows[i].nz;
  return levels;
}

// The packets of a domain run, stored from its result as the run makes its
// parts, and the progress of its level loop. The N-M curve, the levels and
// the first-phase rows are stored when the level loop begins, with room for
// the levels' curves, as the progress dialog lets window messages through
// from then on: a command let through meanwhile sees them, and one that
// drops the room of the curves (a new document, results put aside) ends
// the run, which then writes nothing more into the document (box 14296).
// A run that ends before the loop stores them once it is over.
class StoredDomainRun final : public LevelProgress {
 public:
  StoredDomainRun(const DomainRunResult& result, int32_t method, int32_t angles)
      : result_(result), method_(method), angles_(angles) {}

  void Begin(int32_t count) override {
    begun_ = true;
    StoreMadeBeforeTheLoop();
    bytes_ = count * angles_ * kRowBytes;  // at most 100 × 1000 × 48
    BoxPacketNew(bytes_, count, kPkDomainCurves, 0);
    OpenLevelProgress();
  }
  bool Step(int32_t level, int32_t count) override {
    if (LevelProgressStep(level, count)) return true;
    // Window messages ran in the step.
    if (CurvesPacket() == nullptr) {
      curvesGone_ = true;
      return true;
    }
    return false;
  }
  void End(int32_t box) override {
    if (box != 0) MsgBox(box, kBoxError);
    if (curvesGone_) MsgBox(kMsgResultsChanged, kBoxError);
    shownAtEnd_ = box != 0;
    CloseLevelProgress();
  }

  // The packets of the result once the run is over; false when the room of
  // the curves went while the loop ran, and nothing is written.
  bool Store() {
    if (!begun_) {
      StoreMadeBeforeTheLoop();
      if (!result_.eccentric.Empty()) StoreDomainRows(kPkDomainEccentric, result_.eccentric);
      return true;
    }
    DomainPoint* curves = CurvesPacket();
    if (curves == nullptr || curvesGone_) return false;
    std::memcpy(curves, result_.curves.Data(), static_cast<size_t>(bytes_));
    if (method_ == kMethodMta) StoreFirstPhase();
    return true;
  }
  // The box the run ended with, unless the end of the loop showed it.
  void ShowBox() const {
    if (!shownAtEnd_) ShowNote(result_.box, kBoxError);
  }

 private:
  // The parts the run makes before its level loop: the first-phase rows,
  // the levels and the N-M curve, as far as it made them.
  void StoreMadeBeforeTheLoop() const {
    if (method_ == kMethodMta) StoreFirstPhase();
    if (result_.levelCount > 0) {
      const int32_t bytes = result_.levelCount * static_cast<int32_t>(sizeof(double));
      std::memcpy(BoxPacketNew(bytes, result_.levelCount, kPkDomainLevels, 0, PacketFill::kUnset), result_.levels,
                  static_cast<size_t>(bytes));
    }
    if (!result_.curve.Empty()) StoreDomainRows(kPkDomain2D, result_.curve);
  }
  void StoreFirstPhase() const {
    if (result_.firstPhaseMade == 0) return;
    std::memcpy(BoxPacketNew(kMtaResultSetBytes, 0, kPkMtaResults1, 0), result_.firstPhase, kMtaResultSetBytes);
  }
  // The room of the levels' curves, when it is still the one the run made.
  DomainPoint* CurvesPacket() const {
    int32_t size = 0, items = 0, state = 0;
    auto* rows = static_cast<DomainPoint*>(BoxPacketGet(size, items, kPkDomainCurves, state));
    return rows != nullptr && size == bytes_ ? rows : nullptr;
  }

  const DomainRunResult& result_;
  const int32_t method_;
  const int32_t angles_;
  bool begun_ = false;
  bool curvesGone_ = false;
  bool shownAtEnd_ = false;
  int32_t bytes_ = 0;
};

// The point to which the stored domain moments are moved: the origin for the
// input axes, else the transport point of the last run.
TransportPoint ReferencePoint(int32_t referenceSystem) {
  return referenceSystem == 1 ? TransportPoint{} : CurrentTransportPoint();
}

}  // namespace

TransportPoint& CurrentTransportPoint() {
  // The process-state reset puts the point back to the origin.
  static TransportPoint point = [] {
    RegisterProcessReset([] { CurrentTransportPoint() = TransportPoint{}; });
    return TransportPoint{};
  }();
  return point;
}

void GetFirstPhaseActions(double& n, double& mx, double& my) {
  const auto actions = StoredRecord<FirstPhaseActions>(kPkFirstPhaseActions);
  n = actions.n;
  mx = actions.mx;
  my = actions.my;
  ApplyActionRules(n, mx, my);
}

int32_t GetLoadConditions(LoadConditionRow* rows, int32_t& count) {
  count = 0;
  int32_t size = 0, items = 0, state = 0;
  const auto* stored = static_cast<const LoadConditionRow*>(BoxPacketGet(size, items, kPkLoadConditions, state));
  if (stored == nullptr) return 0;
  if (items > kMaxLoadConditions) {
    MsgBoxInt(kMsgTooManyLoadConditions, kBoxError, kMaxLoadConditions);
    return 1;
  }
  count = PacketRowCount(size, items, static_cast<int32_t>(sizeof(LoadConditionRow)));
  std::memcpy(rows, stored, static_cast<size_t>(count) * sizeof(LoadConditionRow));
  for (int32_t i = 0; i < count; ++i) {
    ApplyActionRules(rows[i].n, rows[i].mx, rows[i].my);
    ApplyActionRules(rows[i].n2, rows[i].mx2, rows[i].my2);
  }
  return 0;
}

void ComputeLoadConditionStresses(SectionModel& model, int32_t& error) {
  error = 0;
  TransportPoint point;
  if (const int32_t refused = MoveToTransportPoint(model, point); refused != 0) {
    ShowNote(RefusalNote(refused), kBoxError);
    error = 1;
    return;
  }
  const double xb = point.xb, yb = point.yb;

  LoadConditionRow rows[kMaxLoadConditions];
  int32_t n = 0;
  if (GetLoadConditions(rows, n) != 0) {
    error = 1;
    return;
  }
  BoxPacketNew(n * kMtaResultSetBytes, 0, kPkMtaResults1, 0);
  BoxPacketNew(n * kMtaResultSetBytes, 0, kPkMtaResults2, 0);
  int32_t size = 0, items = 0, state = 0;
  auto* first = static_cast<MtaGroupResult*>(BoxPacketGet(size, items, kPkMtaResults1, state));
  auto* last = static_cast<MtaGroupResult*>(BoxPacketGet(size, items, kPkMtaResults2, state));

  for (int32_t i = 0; i < n; ++i) {
    const double phase1[3] = {rows[i].n, rows[i].mx, rows[i].my};
    const double phase2[3] = {rows[i].n2, rows[i].mx2, rows[i].my2};
    int32_t box = 0;
    MtaLoadCondition(model, phase1, phase2, first + 6 * i, last + 6 * i, error, box);
    if (box != 0) MsgBox(box, kBoxError);
    if (error != 0) return;  // the sets computed so far stay, in the moved axes
  }
  for (int32_t g = 1; g <= 6; ++g) {
    if (!IsGroupPresent(g)) continue;
    for (int32_t i = 0; i < n; ++i) {
      ShiftResultRow(first[6 * i + g - 1], -xb, -yb);
      ShiftResultRow(last[6 * i + g - 1], -xb, -yb);
    }
  }
}

void RunAnalysis(SectionModel& model, int32_t& error) {
  error = 0;
  const int32_t type = model.settings.analysisType, method = model.settings.calcMethod;
  // Settings that no document the program writes holds, which the engine
  // would refuse as a caller's: here they are the run's impossible states,
  // met in the order the run meets them (the transport point, the method,
  // the reserved word, the type).
  const int32_t reference = model.settings.referenceSystem;
  if (reference < 1 || reference > 3) FatalError("*");
  if (method != kMethodMta && method != kMethodSlu) FatalError("RunAnalysis");
  if (model.settings.impossibleState == 1) FatalError("*");
  if (type < kAnalysisDomainNMx || type > kAnalysisDomainNMxMy3D) FatalError("DomiSUB");
  // Every result packet of a domain goes before the run, so that no packet
  // of an earlier run outlives it beside the packets of this one, whether it
  // succeeds, fails or is cancelled.
  for (const int32_t code : {kPkDomain2D, kPkDomainCurves, kPkDomainLevels, kPkDomainPoles, kPkDomainEccentric,
                             kPkSurface, kPkSurfaceExtent}) {
    BoxPacketDelete(code);
  }
  DomainRunRequest request;
  const std::vector<double> levels = type == kAnalysisDomainNMxMy2D ? ActionLevels(method) : std::vector<double>();
  request.actionLevels = levels.data();
  request.actionLevelCount = static_cast<int32_t>(levels.size());
  const auto firstPhase = StoredRecord<FirstPhaseActions>(kPkFirstPhaseActions);
  request.firstPhase[0] = firstPhase.n;
  request.firstPhase[1] = firstPhase.mx;
  request.firstPhase[2] = firstPhase.my;
  request.eccentricity[0] = DocSettings().domainEccentricity[0];
  request.eccentricity[1] = DocSettings().domainEccentricity[1];

  DomainRunResult result;
  StoredDomainRun stored(result, method, model.settings.curvePoints);
  RunDomain(model, request, &stored, result);
  CurrentTransportPoint() = result.origin;
  error = result.error;
  if (!stored.Store()) {
    error = 1;  // the document changed under the run
    return;
  }
  ShowDomainWarnings(result.warnings);
  if (result.polesMade != 0) BoxPacketPut(result.poles, static_cast<int32_t>(sizeof result.poles), 0, kPkDomainPoles, 0);
  if (type == kAnalysisDomainNMxMy3D && result.polesMade != 0) {
    // The surface of the domain traced: whatever went into its packets
    // meanwhile (a command let through by the progress dialog) goes; the
    // surface goes beside the levels it was built over, and one that
    // dropped them leaves none.
    BoxPacketDelete(kPkSurface);
    BoxPacketDelete(kPkSurfaceExtent);
    int32_t size = 0, items = 0, state = 0;
    if (result.surface.size > 0 && (BoxPacketGet(size, items, kPkDomainLevels, state) == nullptr ||
                                    size < result.levelCount * static_cast<int32_t>(sizeof(double)))) {
      MsgBox(kMsgNoSurface, kBoxError);
      error = 1;
      return;
    }
    if (result.surface.size > 0) StoreDomainSurface(result.surface);
  }
  stored.ShowBox();
}

void StoreDomainSurface(DomainSurfaceResult& surface) {
  MemBlock block = surface.block.Release();
  BoxPacketAdopt(block, surface.size, surface.ringPoints, kPkSurface, 0);
  BoxPacketPut(&surface.extent, static_cast<int32_t>(sizeof surface.extent), 0, kPkSurfaceExtent, 0);
}

void StoreHomogenisedProperties(SectionModel& model) {
  const auto coefficients = StoredRecord<HomogenisationCoefficients>(kPkHomogenisation);
  int32_t error = 0, box = 0;
  const StaticPropertiesRecord r = ComputeHomogenisedProperties(model, coefficients, error, box);
  if (box != 0) MsgBox(box, kBoxError);
  if (error != 0) return;
  void* packet = BoxPacketNew(static_cast<int32_t>(sizeof r), 0, kPkStaticProperties, 0);
  std::memcpy(packet, &r, sizeof r);
}

void LoadShearData(ShearData& data) { data = StoredRecord<ShearData>(kPkShearData); }

void StoreShearData(const ShearData& data) {
  BoxPacketPut(&data, static_cast<int32_t>(sizeof data), 1, kPkShearData, 0);
}

ShearSettings DocumentShearSettings() {
  const DocumentSettings& s = DocSettings();
  ShearSettings shear;
  shear.elementKind = s.shearElementKind;
  shear.leverArm = s.words[kWordLeverArm];
  shear.webAngle = s.webAngle;
  shear.strutCotangent = s.strutCotangent;
  return shear;
}

void ShearAutoValues(const SectionModel& model, ShearData& data, int32_t page) {
  int32_t warning = 0, error = 0, box = 0;
  ShearAutoValues(model, data, page, DocumentShearSettings(), warning, error, box);
  if (box != 0) MsgBox(box, kBoxError);
  if (warning != 0) MsgBox(warning, kBoxWarning);
}

void ShearResistanceSLU(const SectionModel& model) {
  const ShearSettings settings = DocumentShearSettings();
  if (settings.elementKind < 1 || settings.elementKind > 3) return;
  ShearData data;
  LoadShearData(data);
  int32_t rows = 0;
  const auto* actions = static_cast<const ShearActionRow*>(
      BoxPacketRows(kPkShearActions, static_cast<int32_t>(sizeof(ShearActionRow)), rows));
  if (actions == nullptr) return;
  int32_t resultSize = 0, resultItems = 0, resultState = 0;
  auto* results = static_cast<ShearResultRow*>(BoxPacketGet(resultSize, resultItems, kPkShearResults, resultState));
  if (results == nullptr) return;
  const int32_t n = std::min(rows, resultSize / static_cast<int32_t>(sizeof(ShearResultRow)));
  int32_t error = 0, box = 0;
  ShearResistances(model, data, settings, actions, n, results, error, box);
  if (box != 0) MsgBox(box, kBoxError);
}

void ValoriNRif(DomainPoint& point1, DomainPoint& point2, int32_t& flag, int32_t& box) {
  const RunSettings s = DocumentRunSettings();
  const int32_t type = s.analysisType;
  if (type != kAnalysisDomainNMx && type != kAnalysisDomainNMy) FatalError("ValoriNRif");
  double n = 0.0;
  int32_t size = 0, items = 0, state = 0;
  const void* reference = BoxPacketGet(size, items, kPkReferenceAxialForce, state);
  if (reference != nullptr && size == static_cast<int32_t>(sizeof(double))) std::memcpy(&n, reference, sizeof n);
  int32_t count = 0;
  const DomainPoint* rows = BoxPacketRows<const DomainPoint>(kPkDomain2D, count);
  PointsAtReferenceForce(type, rows, count, n, ReferencePoint(s.referenceSystem), point1, point2, flag, box);
}

void ComputeVectorCoefficients(double* coefficients, int32_t& count, int32_t capacity) {
  count = 0;
  const RunSettings s = DocumentRunSettings();
  const int32_t method = s.calcMethod;
  if (method != kMethodMta && method != kMethodSlu) return;
  const auto* actions =
      BoxPacketRows<const DomainActionRow>(method == kMethodMta ? kPkDomainActionsMta : kPkDomainActionsSlu, count);
  if (count > capacity) count = capacity;
  if (count <= 0) {
    count = 0;
    return;
  }
  MeasuredDomain domain;
  domain.about = ReferencePoint(s.referenceSystem);
  if (s.analysisType == kAnalysisDomainNMx || s.analysisType == kAnalysisDomainNMy) {
    domain.curve = BoxPacketRows<const DomainPoint>(kPkDomain2D, domain.curveRows);
  } else if (s.analysisType == kAnalysisDomainNMxMy3D) {
    int32_t size = 0, items = 0, state = 0, extentSize = 0;
    const void* stored = BoxPacketGet(size, items, kPkSurface, state);
    const auto* extent = static_cast<const double*>(BoxPacketGet(extentSize, items, kPkSurfaceExtent, state));
    if (stored != nullptr && extent != nullptr && extentSize >= static_cast<int32_t>(sizeof(double))) {
      domain.surface = stored;
      domain.surfaceBytes = size;
      domain.surfaceFactor = extent[0];
    }
  }
  // Actions the engine refuses (a damaged packet) have no coefficient.
  if (VectorCoefficients(s, actions, count, domain, coefficients) != 0) count = 0;
}

void ComputeDuctilityFactors(double n, double mx, double my, int32_t actionNumber, double& muX, double& muY,
                             double& muXY, int32_t& error, int32_t& box, DuctilityStates* states) {
  ScopedBlock modelBlock(static_cast<int64_t>(sizeof(SectionModel)));
  SectionModel& model = *modelBlock.As<SectionModel>();
  if (BuildSectionModel(model, 1) != 0) {
    muX = muY = muXY = 0.0;
    error = 1;  // the element that does not fit has been named
    box = 0;
    if (states != nullptr) *states = {};
    return;
  }
  NoteList notes;
  DuctilityFactorsOf(model, n, mx, my, actionNumber, muX, muY, muXY, error, box, notes, states);
  // Shown in the order they were met, before the caller shows box.
  for (const Note& note : notes) ShowNote(note, kBoxError);
}

}  // namespace ek
