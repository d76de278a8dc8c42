#include "engine/section_model.h"

#include <cstring>

#include "engine/shapes.h"
#include "store/box.h"
#include "store/groups.h"
#include "store/messages.h"

namespace ek {
namespace {

// Messages of an element that does not fit the model.
constexpr int32_t kMsgTooManyVertices = 18439;  // "... maggiore di [§I]"
constexpr int32_t kMsgTooManyBars = 18534;
constexpr int32_t kMsgTooManyTendons = 18537;

// The item count that the readers would copy from an element packet: the
// record's count when the packet is present (state word and size non-zero).
int32_t StoredItemCount(int32_t code) {
  int32_t size = 0, items = 0, state = 0;
  const auto* data = static_cast<const std::byte*>(BoxPacketGet(size, items, code, state));
  if (data == nullptr || state == 0 || size < static_cast<int32_t>(sizeof(ElementHead))) return 0;
  int32_t count = 0;
  std::memcpy(&count, data + offsetof(ElementHead, items), sizeof count);
  return count;
}

// Checks every stored element against the model's capacities; shows the
// message of the first that does not fit and returns false.
bool ElementsFit() {
  struct Limit {
    int32_t group, capacity, message;
  };
  static constexpr Limit kLimits[6] = {{1, kModelVertices, kMsgTooManyVertices},
                                       {2, kModelVertices, kMsgTooManyVertices},
                                       {3, kModelVertices, kMsgTooManyVertices},
                                       {4, kModelBars, kMsgTooManyBars},
                                       {5, kModelBars, kMsgTooManyBars},
                                       {6, kModelTendons, kMsgTooManyTendons}};
  for (const Limit& limit : kLimits) {
    const int32_t count = StoredItemCount(kPkElementFirst - 1 + limit.group);
    if (count < 0 || count > limit.capacity) {
      MsgBoxInt(limit.message, kBoxError, limit.capacity);
      return false;
    }
  }
  return true;
}

void Shift(Vertex* v, int32_t n, double x0, double y0) {
  for (int32_t i = 0; i < n; ++i) {
    v[i].x += x0;
    v[i].y += y0;
  }
}

// The confined model of a concrete rectangle (symmetric about both axes) or
// circle: polygon 2 the cover ring, polygon 3 the core.
void BuildConfinedGeometry(SectionModel& model) {
  ElementRecord element{};
  GetGroupElement(kGroupConcrete, element);
  ConfinedConcreteData confined{};
  GetConfinedData(confined);
  double p[kShapeParamCount];
  std::memcpy(p, reinterpret_cast<const std::byte*>(&element) + offsetof(GeometryElement, params), sizeof p);
  const double xo = p[0], yo = p[1];
  Vertex* cover = model.polygon[1];
  Vertex* core = model.polygon[2];
  switch (element.head.type) {
    case kShapeRectangleXY: {
      const double b = p[2] / 2, h = p[3] / 2, d = confined.bx / 2, e = confined.by / 2;
      // The outer rectangle counter-clockwise from the middle of its right
      // side, a seam along the positive x axis, the core clockwise.
      const Vertex ring[12] = {{b, 0}, {b, h},  {-b, h},  {-b, -h}, {b, -h}, {b, 0},
                               {d, 0}, {d, -e}, {-d, -e}, {-d, e},  {d, e},  {d, 0}};
      const Vertex inner[4] = {{d, e}, {-d, e}, {-d, -e}, {d, -e}};
      std::memcpy(cover, ring, sizeof ring);
      std::memcpy(core, inner, sizeof inner);
      model.vertexCount[1] = 12;
      model.vertexCount[2] = 4;
      Shift(cover, 12, xo, yo);
      Shift(core, 4, xo, yo);
      break;
    }
    case kShapeCircle: {
      double ring[kShapeParamCount] = {xo, yo, p[2], confined.d0};
      double circle[kShapeParamCount] = {xo, yo, confined.d0};
      std::memset(cover, 0, sizeof model.polygon[1]);
      GetSezGeoNV(ring, model.vertexCount[1], kShapeCircularRing);
      GetSezGeoXY(ring, cover, kShapeCircularRing);
      GetSezGeoNV(circle, model.vertexCount[2], kShapeCircle);
      GetSezGeoXY(circle, core, kShapeCircle);
      break;
    }
    default:
      break;  // the data check admits only the two shapes above
  }
}

}  // namespace

int32_t ModelCount(const SectionModel& model, int32_t group) {
  switch (group) {
    case 1:
    case 2:
    case 3: return model.vertexCount[group - 1];
    case 4:
    case 5: return model.barCount[group - 4];
    case 6: return model.tendonCount;
    default: return 0;
  }
}

int32_t BuildSectionModel(SectionModel& model, int32_t mode) {
  std::memset(static_cast<void*>(&model), 0, sizeof model);  // every field is plain data
  if (!ElementsFit()) return 1;
  model.settings = DocumentRunSettings();
  const RunSettings& settings = model.settings;

  for (int32_t g = 0; g < 3; ++g) {
    GetGroupVertices(reinterpret_cast<double*>(model.polygon[g]), model.vertexCount[g], kPkElementFirst + g,
                     kModelVertices);
  }
  for (int32_t g = 0; g < 2; ++g) {
    // The stored rows, then each bar into the arrays.
    BarRow rows[kModelBars];
    GetGroupBars(reinterpret_cast<double*>(rows), model.barCount[g], kPkElementFirst + 3 + g, kModelBars);
    for (int32_t i = 0; i < model.barCount[g]; ++i) model.bars[g].Put(i, rows[i]);
  }
  GetGroupTendons(reinterpret_cast<double*>(model.tendons), model.tendonCount, kModelTendons);

  for (int32_t g = 1; g <= 5; ++g) GetGroupReferenceRecord(g, model.planes[g - 1]);

  for (int32_t g = 1; g <= 6; ++g) {
    if (IsGroupPresent(g)) GetMatMTA(model.mta[g - 1], kPkMaterialFirst - 1 + g, settings);
  }
  if (IsGroupPresent(kGroupSteel)) GetMatAccSLU(model.steel, settings);
  if (IsGroupPresent(kGroupConcrete)) GetMatClsSLU(model.concrete[0], kPkMaterialFirst + 1, settings);
  if (IsGroupPresent(kGroupSecondCasting)) GetMatClsSLU(model.concrete[1], kPkMaterialFirst + 2, settings);
  if (IsGroupPresent(kGroupBars)) GetMatArmSLU(model.barSteel[0], kPkMaterialFirst + 3, settings);
  if (IsGroupPresent(kGroupSecondBars)) GetMatArmSLU(model.barSteel[1], kPkMaterialFirst + 4, settings);
  if (IsGroupPresent(kGroupTendons)) GetMatCavSLU(model.tendonSteel, settings);

  if (mode == 1 && settings.calcMethod == kMethodSlu && settings.confinedMode > 0) {
    int32_t(&present)[6] = GroupPresentFlags();
    const int32_t confined[6] = {0, 1, 1, 1, 0, 0};
    std::memcpy(present, confined, sizeof confined);
    BuildConfinedGeometry(model);
    GetMatClsSLU(model.concrete[1], kPkConfinedMaterial, settings);
    if (settings.confinedMode == 1) {
      // Only the core and the bars remain.
      present[kGroupConcrete - 1] = 0;
      model.vertexCount[1] = 0;
      std::memset(model.polygon[1], 0, sizeof model.polygon[1]);
    }
  }
  return 0;
}

}  // namespace ek
