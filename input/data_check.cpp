#include "input/data_check.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/geometry.h"
#include "input/action_masks.h"
#include "input/calc_setup_masks.h"
#include "input/confined_masks.h"
#include "input/data_check_preconditions.h"
#include "input/material_check.h"
#include "input/material_classes.h"
#include "input/section_masks.h"
#include "resources/string_ids.h"
#include "store/box.h"
#include "store/document_settings.h"
#include "store/groups.h"
#include "store/material_record.h"

namespace ek {
namespace {

enum : int32_t {
  kSeverityNote = 0,
};

// The chapters in the order they are walked (the title of each is the text
// of its mask id).
constexpr int32_t kChapters[] = {
    17511, 10017, 10000, 10001, 10002, 10003, 10004, 10005, 10006, 10093, 10026, 10031, 10032,
    10033, 10034, 10035, 10036, 10037, 10039, 10040, 10041, 10043, 10044, 10042, 10072, 10014,
    10015, 10045, 10048, 10046, 10047, 10009, 10028, 10064, 10069, 10070, 10071, 10063,
};
static_assert(std::size(kChapters) == 38);

// The imposed strains of groups 1-5, by mask id.
constexpr int32_t kStrainChapters[] = {10039, 10040, 10041, 10043, 10044};

int32_t StrainGroup(int32_t id) {
  for (int32_t g = 1; g <= 5; ++g) {
    if (kStrainChapters[g - 1] == id) return g;
  }
  return 0;
}

// The bytes of a packet copied into a zeroed record (at most its size);
// false when the packet is absent or of size 0.
bool StoredRecord(int32_t code, void* record, size_t size) {
  std::memset(record, 0, size);
  int32_t bytes = 0, items = 0, state = 0;
  const void* data = BoxPacketGet(bytes, items, code, state);
  if (data == nullptr || bytes <= 0) return false;
  std::memcpy(record, data, std::min(size, static_cast<size_t>(bytes)));
  return true;
}

bool HasRows(int32_t code) {
  PacketDescriptor d;
  BoxPacketDescriptor(d, code, kDescriptorRead);
  return d.code == code && d.items > 0;
}

bool HasData(int32_t code) {
  PacketDescriptor d;
  BoxPacketDescriptor(d, code, kDescriptorRead);
  return d.code == code && d.size > 0;
}

struct Setting {
  int32_t method;
  int32_t type;
  bool confined;
  int32_t firstPhase;
};

bool Applies(int32_t id, const Setting& s) {
  if (id >= 10001 && id <= 10006) return IsGroupPresent(id - 10000);
  if (id >= kPageStructuralSteel && id <= kPageTendons) return s.method != kMethodStaticProperties && IsGroupPresent(id - 10030);
  if (StrainGroup(id) != 0) return IsGroupPresent(StrainGroup(id));
  switch (id) {
    case kStrConfinedTitle: return s.confined;
    case kPageHomogenisation: return s.method == kMethodStaticProperties;
    case kPageConfinedConcrete: return s.method == kMethodSlu && s.confined;
    case 10042: return false;
    case kMaskLoadConditions: return s.method == kMethodMta && s.type >= kAnalysisBendingXz && s.type <= kAnalysisBendingBiaxial;
    case kMaskFirstPhase:
      return s.method == kMethodMta && s.type >= kAnalysisDomainNMx && s.type <= kAnalysisDomainNMxMy3D &&
             s.firstPhase == 1;
    case kMaskAxialLevelsMta: return s.method == kMethodMta && s.type == kAnalysisDomainNMxMy2D;
    case kMaskAxialLevelsSlu: return s.method == kMethodSlu && s.type == kAnalysisDomainNMxMy2D;
    case kMaskDomainPoints: return s.type >= kAnalysisDomainNMx && s.type <= kAnalysisDomainNMxMy3D;
    default: return true;
  }
}

// An element chapter: the stored element, or its missing-data error; the
// element's own check, then (bars and tendons) its points against the
// geometry of its section.
template <typename Element>
void CheckElement(MessageList& list, int32_t code, int32_t missing,
                  void (*check)(MessageList&, const Element&, int32_t),
                  void (*inside)(MessageList&, const GeometryElement&, const Element&) = nullptr,
                  int32_t geometryCode = 0) {
  auto element = std::make_unique<Element>();
  if (!StoredRecord(code, element.get(), sizeof *element)) {
    MsgListAddId(list, missing, kSeverityError);
    return;
  }
  check(list, *element, 1);
  if (inside == nullptr) return;
  auto geometry = std::make_unique<GeometryElement>();
  StoredRecord(geometryCode, geometry.get(), sizeof *geometry);
  inside(list, *geometry, *element);
}

void CheckMaterial(MessageList& list, int32_t code, int32_t pageId) {
  MaterialRecord record;
  if (!StoredRecord(code, &record, sizeof record)) {
    MsgListAddId(list, kStrMaterialMissing, kSeverityError);
    return;
  }
  InputMAT_Check(list, record, pageId);
}

void RequireRows(MessageList& list, int32_t code, int32_t message) {
  if (!HasRows(code)) MsgListAddId(list, message, kSeverityError);
}

void CheckChapter(MessageList& list, int32_t id) {
  const int32_t packet = id - 10000 + kPkElementFirst - 1;
  if (id >= 10001 && id <= 10003) return CheckElement(list, packet, kStrGeometryMissing, &InputSezGeo_Check);
  if (id == 10004 || id == 10005) {
    return CheckElement(list, packet, kStrBarsMissing, &InputSezArm_Check, &CheckBarsInsideSection,
                        id == 10004 ? 1002 : 1003);
  }
  if (id >= kPageStructuralSteel && id <= kPageTendons) {
    return CheckMaterial(list, id - kPageStructuralSteel + kPkMaterialFirst, id);
  }
  if (StrainGroup(id) != 0) return InputCOAZ_Check(list, id);
  switch (id) {
    case kMaskDocumentName:
    case kMaskReferenceForce:
    case kMaskDomainActionsMta:
    case kMaskDomainActionsSlu:
    case kMaskEccentricityFlag:
    case kMaskMaterialPriority: return;
    case kMaskCalcSetup: return InputICALC_Check(list);
    case 10000: return InputESEZ_Check(list);
    case 10006:
      return CheckElement(list, packet, kStrTendonsMissing, &InputSezCav_Check, &CheckTendonsInsideSection, 1002);
    case kStrConfinedTitle: {
      ConfinedConcreteData data;
      GetConfinedData(data);
      return InputSCC_Check(list, data);
    }
    case kPageHomogenisation: return InputMatCOM_Check(list);
    case kPageConfinedConcrete: return CheckMaterial(list, kPkConfinedMaterial, kPageConfinedConcrete);
    case kMaskLoadConditions: return RequireRows(list, kPkLoadConditions, kStrLoadConditionsMissing);
    case kMaskFirstPhase:
      if (!HasData(kPkFirstPhaseActions)) MsgListAddId(list, kStrFirstPhaseMissing, kSeverityError);
      return;
    case kMaskAxialLevelsMta: return RequireRows(list, kPkAxialLevelsMta, kStrLevelsMtaMissing);
    case kMaskAxialLevelsSlu: return RequireRows(list, kPkAxialLevelsSlu, kStrLevelsSluMissing);
    case kMaskReferenceSystem: return InputXYRIF_Check(list);
    case kPageLaws: return InputCurMat_Check(list);
    case kMaskLeverArm: return InputNormRIF_Check(list);
    case kMaskEccentricity: return InputEccAggVal_Check(list);
    case kMaskDomainPoints: return InputNpDomi_Check(list);
    default: FatalError("ControlloDati");
  }
}

// The polygon of a geometry element as plain vertices; returns their count.
int32_t PolygonOf(const GeometryElement& geometry, Vertex* vertices) {
  const int32_t count = std::clamp(geometry.head.items, 0, kMaxVertices);
  for (int32_t i = 0; i < count; ++i) vertices[i] = geometry.vertices[i];
  return count;
}

// How far outside the polygon a point may lie and still count as on its
// boundary: a millionth of the polygon's size (the larger side of the box
// about its vertices). A point on the boundary is inside, but a point
// computed onto it (a bar of a circular field on its circle, a bar typed at
// a corner of a generated outline) lands a rounding error to either side.
// And a ring is one polygon whose two contours are joined by a seam along
// y = 0 on its +x side, the seam's two edges kept apart by a slit of 1e-7 of
// the inner radius (shapes.cpp): a point on the seam, where every circular
// field puts its first bar, lies in the slit or on one of its edges. The
// slit is at most half of 1e-7 of the size, the rounding some nine orders
// below it, so both are covered; and on a 0.6 m section the margin is
// 0.6 µm, far below any bar's diameter or a dimension as typed, so a point
// outside by any distance that shows in a drawing is still refused.
double BoundaryMargin(const Vertex* polygon, int32_t vertices) {
  if (vertices < 1) return 0.0;
  double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
  MinMaxStrided(&polygon[0].x, x0, x1, vertices, static_cast<int32_t>(sizeof(Vertex)));
  MinMaxStrided(&polygon[0].y, y0, y1, vertices, static_cast<int32_t>(sizeof(Vertex)));
  const double margin = 1e-6 * std::max(x1 - x0, y1 - y0);
  // A polygon beyond the ranges of a double (refused by its own check) gets none.
  return std::isfinite(margin) ? margin : 0.0;
}

// The distance of the point from the polygon's nearest edge, the closing
// edge among them. (The distance the side comes with is not that: near the
// end of an edge it is the distance from the edge's line, which a point just
// beyond the seam's outer end, on the seam's line, would meet at 0.)
double BoundaryDistance(const Vertex* polygon, int32_t vertices, double px, double py) {
  double nearest = HUGE_VAL;
  for (int32_t i = 0; i < vertices; ++i) {
    const Vertex& a = polygon[i];
    const Vertex& b = polygon[i + 1 < vertices ? i + 1 : 0];
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double squared = ex * ex + ey * ey;
    const double t = squared > 0.0 ? std::clamp(((px - a.x) * ex + (py - a.y) * ey) / squared, 0.0, 1.0) : 0.0;
    nearest = std::min(nearest, std::hypot(px - (a.x + t * ex), py - (a.y + t * ey)));
  }
  return nearest;
}

template <typename Row, size_t N>
void CheckPointsInside(MessageList& list, const GeometryElement& geometry, const Unaligned<Row> (&rows)[N],
                       int32_t count) {
  Vertex polygon[kMaxVertices];
  const int32_t vertices = PolygonOf(geometry, polygon);
  const double margin = BoundaryMargin(polygon, vertices);
  const int32_t n = std::clamp(count, 0, static_cast<int32_t>(N));
  for (int32_t k = 1; k <= n; ++k) {
    const Row row = rows[k - 1];
    double distance = 0.0;
    int32_t side = 0;
    PointPolygonDistance(polygon, vertices, row.x, row.y, distance, side);
    const bool onBoundary = side == 2 && BoundaryDistance(polygon, vertices, row.x, row.y) <= margin;
    if (side != 1 && !onBoundary) MsgListAddIdInt(list, kStrBarOutside, k, kSeverityError);
  }
}

}  // namespace

void CheckBarsInsideSection(MessageList& list, const GeometryElement& geometry, const BarElement& bars) {
  CheckPointsInside(list, geometry, bars.bars, bars.head.items);
}

void CheckTendonsInsideSection(MessageList& list, const GeometryElement& geometry, const TendonElement& tendons) {
  CheckPointsInside(list, geometry, tendons.tendons, tendons.head.items);
}

void ControlloDati(int32_t& refused) {
  refused = 0;
  if (DocSettings().confinedMode > 0) {
    CheckConfinedPreconditions(refused);
    if (refused == 1) return;
  }
  refused = 0;
  MessageList list;
  MsgListInit(list);
  struct Free {
    MessageList& list;
    ~Free() { MsgListFree(list); }
  } free{list};
  const DocumentSettings& settings = DocSettings();
  Setting s{settings.calcMethod, settings.analysisType, settings.confinedMode != 0, 0};
  NeedsFirstPhaseActions(s.firstPhase);
  for (int32_t id : kChapters) {
    if (!Applies(id, s)) continue;
    const int32_t before = list.count;
    MsgListAddId(list, kBlankLine, kSeverityNote);
    MsgListAddId(list, id, kSeverityNote);
    const int32_t headed = list.count;
    CheckChapter(list, id);
    if (list.count == headed) MsgListTruncate(list, before);
  }
  MsgListShow(list, kCaptionDataCheck, 1);
  if (list.errors > 0) refused = 1;
}

}  // namespace ek
