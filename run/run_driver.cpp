// The run driver: the reading of the actions and the stored results, and
// the writing of the results into their packets, around the engine's
// calculations, which compute from the section model alone.
#include "run/run_driver.h"

#include <algorithm>
#include <cstring>

#include "engine/domain2d.h"
#include "engine/domain3d.h"
#include "engine/domain_driver.h"
#include "engine/domain_eccentricity.h"
#include "engine/integration.h"
#include "engine/mta.h"
#include "engine/workers.h"
#include "resources/string_ids.h"
#include "run/domain_progress.h"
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

// The message list of one run, freed on every way out.
struct RunWarnings {
  RunWarnings() { MsgListInit(list); }
  ~RunWarnings() { MsgListFree(list); }
  RunWarnings(const RunWarnings&) = delete;
  RunWarnings& operator=(const RunWarnings&) = delete;
  MessageList list;
};

// The moment the analysis type does not use is cleared: My under types 1 and
// 4 (bending in xz), Mx under 2 and 5 (bending in yz).
void ApplyActionRules(double n, double& mx, double& my) {
  const DocumentSettings& s = DocSettings();
  if (s.referenceSystem == 1) {
    const TransportPoint& t = CurrentTransportPoint();
    mx -= t.xb * n;
    my -= t.yb * n;
  }
  if (s.analysisType == kAnalysisBendingXz || s.analysisType == kAnalysisDomainNMx) my = 0.0;
  if (s.analysisType == kAnalysisBendingYz || s.analysisType == kAnalysisDomainNMy) mx = 0.0;
}

void MoveToTransportPoint(SectionModel& model, double& xb, double& yb) {
  ComputeBarycentre(model, xb, yb, model.settings.referenceSystem);
  CurrentTransportPoint() = {xb, yb};
  TranslateSectionModel(model, xb, yb, 0.0);
}

// Moves the domain rows of the run back to the input axes.
void MoveDomainRowsBack(int32_t type, double xb, double yb) {
  int32_t count = 0;
  if (type == kAnalysisDomainNMx || type == kAnalysisDomainNMy) {
    for (const int32_t code : {kPkDomainEccentric, kPkDomain2D}) {
      if (DomainPoint* rows = BoxPacketRows<DomainPoint>(code, count)) TransportActions(rows, count, -xb, -yb);
    }
  } else if (type == kAnalysisDomainNMxMy2D || type == kAnalysisDomainNMxMy3D) {
    int32_t size = 0, levels = 0, state = 0;
    auto* rows = static_cast<DomainPoint*>(BoxPacketGet(size, levels, kPkDomainCurves, state));
    if (rows != nullptr && levels > 0 && size > 0) {
      const int64_t perLevel = size / (int64_t{levels} * kRowBytes);
      TransportActions(rows, static_cast<int32_t>(perLevel * levels), -xb, -yb);
    }
  }
  if (type == kAnalysisDomainNMxMy3D) {
    int32_t size = 0, items = 0, state = 0;
    auto* poles = static_cast<double*>(BoxPacketGet(size, items, kPkDomainPoles, state));
    if (poles != nullptr && size >= 6 * static_cast<int32_t>(sizeof(double))) {
      for (int32_t i = 0; i < 2; ++i) {
        double* pole = poles + 3 * i;  // N, Mx, My
        pole[1] += pole[0] * xb;
        pole[2] += pole[0] * yb;
      }
    }
  }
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
// allowable stresses, 4004 at the ultimate limit state) into levels (room for
// kMaxAxialLevels). Returns the count, 0 for none, −1 for a packet with more
// rows than the levels allow.
int32_t ActionLevels(int32_t method, double* levels) {
  int32_t count = 0;
  const auto* rows =
      BoxPacketRows<const AxialForceRow>(method == kMethodMta ? kPkAxialLevelsMta : kPkAxialLevelsSlu, count);
  if (count > kMaxAxialLevels) return -1;
  for (int32_t i = 0; i < count; ++i) levels[i] = rows[i].nz;
  return count;
}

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
  double xb = 0.0, yb = 0.0;
  MoveToTransportPoint(model, xb, yb);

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
  // The settings are those the model took when it was built: the domain
  // driver's progress dialog lets window messages through, and the rows must
  // come back as this run made them.
  const int32_t type = model.settings.analysisType, method = model.settings.calcMethod;
  double xb = 0.0, yb = 0.0;
  MoveToTransportPoint(model, xb, yb);
  // Every result packet of a domain goes before the run, so that no packet
  // of an earlier run outlives it beside the packets of this one, whether it
  // succeeds, fails or is cancelled.
  for (const int32_t code : {kPkDomain2D, kPkDomainCurves, kPkDomainLevels, kPkDomainPoles, kPkDomainEccentric,
                             kPkSurface, kPkSurfaceExtent}) {
    BoxPacketDelete(code);
  }
  switch (method) {
    case kMethodMta: {
      int32_t box = 0;
      MtaFirstPhase(model, error, box);
      if (box != 0) MsgBox(box, kBoxError);
      break;
    }
    case kMethodSlu: RunSLU(model, error); break;
    default: FatalError("RunAnalysis");
  }
  if (error != 0) return;
  MoveDomainRowsBack(type, xb, yb);
  if (type == kAnalysisDomainNMxMy3D && !Domain3DSections(model.settings.referenceSystem)) {
    // Without its surface a type-7 result has no coefficient to give.
    MsgBox(kMsgNoSurface, kBoxError);
    error = 1;
  }
}

void MtaFirstPhase(SectionModel& model, int32_t& error, int32_t& box) {
  error = 0;
  box = 0;
  BoxPacketNew(kMtaResultSetBytes, 0, kPkMtaResults1, 0);
  const TransportPoint origin = CurrentTransportPoint();

  // The first casting carries the first-phase actions alone before the
  // second casting hardens; tendons or imposed strains switch this off.
  if (HasFirstPhase(model)) {
    double f1[3] = {0.0, 0.0, 0.0};
    GetFirstPhaseActions(f1[0], f1[1], f1[2]);
    MtaGroupResult first[6];
    LockFirstPhase(model, f1, first, error, box);
    if (error != 0) return;
    int32_t size = 0, items = 0, state = 0;
    void* rows = BoxPacketGet(size, items, kPkMtaResults1, state);
    std::memcpy(rows, first, sizeof first);
  }
  if (model.settings.impossibleState == 1) FatalError("*");

  // The elastic group matrices of the section as the domain driver traces
  // it; the model itself goes to the driver unturned.
  double matrices[kGroupMatrixReals] = {};
  MtaDomainMatrices(model, matrices);
  DomiSUB(model, matrices, error);
  if (error != 0) return;

  // The rows back in the input axes (looked up again: the driver's progress
  // dialog let window messages through).
  int32_t size = 0, items = 0, state = 0;
  auto* rows = static_cast<MtaGroupResult*>(BoxPacketGet(size, items, kPkMtaResults1, state));
  if (rows == nullptr || size < kMtaResultSetBytes) return;
  for (int32_t g = 1; g <= 6; ++g) {
    if (IsGroupPresent(g)) ShiftResultRow(rows[g - 1], -origin.xb, -origin.yb);
  }
}

void RunSLU(SectionModel& model, int32_t& error) {
  error = 0;
  if (model.settings.impossibleState == 1) FatalError("*");
  const int32_t type = model.settings.analysisType;
  double matrices[kGroupMatrixReals] = {};
  DomiSUB(model, matrices, error);
  if (error == 0 && (type == kAnalysisDomainNMx || type == kAnalysisDomainNMy)) EccAgg2D();
}

void DomiSUB(SectionModel& model, double* groupMatrices, int32_t& error) {
  error = 0;
  const RunSettings& s = model.settings;
  const int32_t type = s.analysisType, method = s.calcMethod;
  if (type < kAnalysisDomainNMx || type > kAnalysisDomainNMxMy3D) FatalError("DomiSUB");
  RunWarnings warnings;

  if (type == kAnalysisDomainNMx || type == kAnalysisDomainNMy) {
    int32_t box = 0;
    DomainRows curve;
    ComputeDomainNM(model, groupMatrices, type, curve, error, box, &warnings.list);
    if (box != 0) MsgBox(box, kBoxError);
    if (error != 0) return;
    StoreDomainRows(kPkDomain2D, curve);
    ShowDomainWarnings(warnings.list);
    return;
  }

  // Types 6 and 7: the settings the loop needs, read once.
  const int32_t angles = s.curvePoints;
  if (!DomainLevelCountsInRange(s)) {
    MsgBox(kMsgPointCount, kBoxError);
    error = 1;
    return;
  }
  double levels[kMaxDomainLevels] = {};
  int32_t count = 0;
  if (type == kAnalysisDomainNMxMy2D) {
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
    count = s.levels3D;
  }
  auto* levelPacket = static_cast<double*>(
      BoxPacketNew(count * static_cast<int32_t>(sizeof(double)), count, kPkDomainLevels, 0, PacketFill::kUnset));
  std::memcpy(levelPacket, levels, static_cast<size_t>(count) * sizeof(double));
  // The threads of the level loop start while the N-M curve is traced.
  PrepareEngineThreads(LevelWorkers(model, count, angles));

  int32_t box = 0;
  DomainRows domain;
  ComputeDomain2D(model, groupMatrices, domain, error, box, &warnings.list);
  if (box != 0) MsgBox(box, kBoxError);
  if (error != 0) return;
  StoreDomainRows(kPkDomain2D, domain);

  // The loop works on the rows of the run, not on the packet's.
  const DomainPoint* curve = domain.Data();
  const int32_t curveRows = domain.Count();
  double nmin = 0.0, nmax = 0.0;
  MinMaxStrided(curve, nmin, nmax, curveRows, kRowBytes);

  if (type == kAnalysisDomainNMxMy3D) {
    UniformDomainLevels(nmin, nmax, count, levels);
    int32_t size = 0, items = 0, state = 0;
    levelPacket = static_cast<double*>(BoxPacketGet(size, items, kPkDomainLevels, state));
    std::memcpy(levelPacket, levels, static_cast<size_t>(count) * sizeof(double));
  }
  for (int32_t k = 1; k <= count; ++k) {
    if (levels[k - 1] < nmin || levels[k - 1] > nmax) {
      MsgBoxInt(kMsgActionOutside, kBoxError, k);
      error = 1;
      return;
    }
  }

  // The rows of the levels go straight into packet 6004, looked up at every
  // level; a packet gone or resized ends the run.
  const int32_t bytes = count * angles * kRowBytes;  // at most 100 × 1000 × 48
  BoxPacketNew(bytes, count, kPkDomainCurves, 0, PacketFill::kUnset);
  const LevelRowsAt rowsAt = [bytes]() -> DomainPoint* {
    int32_t size = 0, items = 0, state = 0;
    auto* rows = static_cast<DomainPoint*>(BoxPacketGet(size, items, kPkDomainCurves, state));
    return rows != nullptr && size == bytes ? rows : nullptr;
  };
  TraceDomainLevelsWithProgress(model, groupMatrices, curve, curveRows, nmax - nmin, levels, count, angles, rowsAt,
                                warnings.list, error);
  if (error != 0) return;
  ShowDomainWarnings(warnings.list);

  if (type == kAnalysisDomainNMxMy3D) {
    double poles[6] = {};
    DomainPoles(curve, curveRows, poles);
    BoxPacketPut(poles, static_cast<int32_t>(sizeof poles), 0, kPkDomainPoles, 0);
  }
}

void EccAgg2D() {
  const DocumentSettings& s = DocSettings();
  if (s.words[kWordAddEccentricity] != 1) return;
  if (s.calcMethod != kMethodSlu) FatalError("EccAgg2D_1");
  const int32_t type = s.analysisType;
  if (type != kAnalysisDomainNMx && type != kAnalysisDomainNMy) FatalError("EccAgg2D_2");
  const double e = type == kAnalysisDomainNMx ? s.domainEccentricity[0] : s.domainEccentricity[1];
  if (e == 0.0) return;

  int32_t n = 0;
  const DomainPoint* stored = BoxPacketRows<const DomainPoint>(kPkDomain2D, n);
  if (n / 2 < 2) return;  // no curve to shrink
  DomainRows curve(n);
  std::memcpy(curve.Data(), stored, static_cast<size_t>(n) * sizeof(DomainPoint));
  BoxPacketPut(curve.Data(), curve.Bytes(), n, kPkDomainEccentric, 0);
  ShrinkDomainByEccentricity(curve.Data(), n, type, e);
  BoxPacketPut(curve.Data(), curve.Bytes(), n, kPkDomain2D, 0);
}

bool Domain3DSections(int32_t referenceSystem) {
  BoxPacketDelete(kPkSurface);
  BoxPacketDelete(kPkSurfaceExtent);

  int32_t size = 0, levels = 0, state = 0;
  const auto* rows = static_cast<const DomainPoint*>(BoxPacketGet(size, levels, kPkDomainCurves, state));
  if (rows == nullptr || levels < 1 || size <= 0 || size % (int64_t{levels} * kRowBytes) != 0) return false;
  const int32_t d = static_cast<int32_t>(size / (int64_t{levels} * kRowBytes));
  int32_t levelBytes = 0, items = 0;
  const auto* levelN = static_cast<const double*>(BoxPacketGet(levelBytes, items, kPkDomainLevels, state));
  if (levelN == nullptr || levelBytes < levels * static_cast<int32_t>(sizeof(double))) return false;
  int32_t poleBytes = 0;
  const auto* poles = static_cast<const double*>(BoxPacketGet(poleBytes, items, kPkDomainPoles, state));
  if (poles == nullptr || poleBytes < 6 * static_cast<int32_t>(sizeof(double))) return false;

  const TransportPoint about = ReferencePoint(referenceSystem);
  DomainSurfaceResult surface;
  if (!ComputeDomain3DSurface(rows, levels, d, levelN, poles, about.xb, about.yb, surface)) return false;
  // The surface's block becomes packet 6201 as it stands.
  MemBlock block = surface.block.Release();
  BoxPacketAdopt(block, surface.size, surface.ringPoints, kPkSurface, 0);
  BoxPacketPut(&surface.extent, static_cast<int32_t>(sizeof surface.extent), 0, kPkSurfaceExtent, 0);
  return true;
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
  VectorCoefficients(s, actions, count, domain, coefficients);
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
  DuctilityNotes notes;
  DuctilityFactorsOf(model, n, mx, my, actionNumber, muX, muY, muXY, error, box, notes, states);
  // Shown in the order they were met, before the caller shows box.
  for (int32_t i = 0; i < notes.count; ++i) {
    const DuctilityNote& note = notes.notes[i];
    if (note.numbered != 0) {
      MsgBoxInt(note.id, kBoxError, note.number);
    } else {
      MsgBox(note.id, kBoxError);
    }
  }
}

}  // namespace ek
