#include "engine/run_driver.h"

#include <cstring>

#include "engine/domain.h"
#include "engine/domain_driver.h"
#include "engine/mta.h"
#include "engine/section_props.h"
#include "bridge/bridge.h"
#include "store/box.h"
#include "store/process_state.h"
#include "store/document_settings.h"
#include "store/messages.h"

namespace ek {
namespace {

constexpr int32_t kMsgTooManyLoadConditions = 14290;  // "... ammesso è [§I]"
constexpr int32_t kMsgNoSurface = 14297;              // "Impossibile costruire la superficie del dominio N-Mx-My"
constexpr int32_t kRowBytes = static_cast<int32_t>(sizeof(DomainPoint));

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
  FirstPhaseActions actions{};
  int32_t size = 0, items = 0, state = 0;
  const void* stored = BoxPacketGet(size, items, kPkFirstPhaseActions, state);
  if (stored != nullptr && size > 0) {
    std::memcpy(&actions, stored,
                static_cast<size_t>(size < static_cast<int32_t>(sizeof actions) ? size : sizeof actions));
  }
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

}  // namespace ek
