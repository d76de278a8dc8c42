/*
 * Copies packets out of the document's store into the caller's records and arrays, and answers two
 * questions about the groups from them. Each getter first clears its record or sets its count to
 * 0, so an absent packet never leaves old values behind. The three row getters share CopyItems and
 * differ in offset, row width and maximum. Both flag routines judge the planes that
 * GetGroupReferenceRecord returns, so they depend on the current analysis type.
 */
#include "store/groups.h"

#include <algorithm>
#include <cstring>

#include "store/box.h"
#include "store/document_settings.h"

namespace ek {
namespace {

// The element packet's data when its state word and size are both non-zero.
const std::byte* PresentElement(int32_t code, int32_t& size) {
  int32_t items = 0;
  int32_t state = 0;
  const void* data = BoxPacketGet(size, items, code, state);
  if (data == nullptr || state == 0 || size == 0) return nullptr;
  return static_cast<const std::byte*>(data);
}

// Copies the item rows of an element packet as doubles, `values` per row.
void CopyItems(double* rows, int32_t& count, int32_t code, int32_t itemOffset, int32_t maxItems, int32_t values,
               int32_t capacity) {
  count = 0;
  int32_t size = 0;
  const std::byte* data = PresentElement(code, size);
  // A packet shorter than the head has no item count that could be read.
  if (data == nullptr || size < static_cast<int32_t>(sizeof(ElementHead))) return;
  int32_t items = 0;
  std::memcpy(&items, data + offsetof(ElementHead, items), 4);
  // Never beyond the record, the packet or the caller's array.
  const int32_t rowBytes = values * 8;
  // Whole rows only: for bars a row is 24 bytes, so 100 bytes after itemOffset hold 4 rows and the
  // last 4 bytes are ignored.
  const int32_t inPacket = size > itemOffset ? (size - itemOffset) / rowBytes : 0;
  // A negative stored count becomes 0. Raising a negative capacity to 0 keeps the upper bound from
  // falling below the lower one, which std::clamp does not allow.
  items = std::clamp(items, 0, std::min({maxItems, inPacket, std::max(capacity, 0)}));
  if (items > 0) std::memcpy(rows, data + itemOffset, static_cast<size_t>(items) * static_cast<size_t>(rowBytes));
  count = items;
}

// Exact comparison: a strain of 1e-12 already counts as imposed, while -0.0 does not.
bool NonZero(const StrainPlane& p) { return p.ez != 0.0 || p.cx != 0.0 || p.cy != 0.0; }

}  // namespace

void GetGroupElement(int32_t group, ElementRecord& record) {
  int32_t code = 0;
  GetCodeGSez(group, code);
  std::memset(&record, 0, sizeof record);
  int32_t size = 0;
  const std::byte* data = PresentElement(code, size);
  if (data == nullptr) return;
  // A shorter packet leaves the rest of the record zero; a longer one is cut.
  std::memcpy(&record, data, static_cast<size_t>(std::min<int32_t>(size, sizeof record)));
}

void GetConfinedData(ConfinedConcreteData& data) {
  data = ConfinedConcreteData{};
  int32_t size = 0;
  int32_t items = 0;
  int32_t state = 0;
  const void* p = BoxPacketGet(size, items, kPkConfinedConcrete, state);
  if (p != nullptr && size > 0) std::memcpy(&data, p, static_cast<size_t>(std::min<int32_t>(size, sizeof data)));
}

void GetGroupReferenceRecord(int32_t group, StrainPlane& plane) {
  plane = StrainPlane{};
  if (IsGroupPresent(group)) {
    int32_t size = 0;
    int32_t items = 0;
    int32_t state = 0;
    const void* p = BoxPacketGet(size, items, 4100 + group, state);
    if (p != nullptr && size > 0) std::memcpy(&plane, p, static_cast<size_t>(std::min<int32_t>(size, sizeof plane)));
  }
  const int32_t type = DocSettings().analysisType;
  // Done after the copy and on the caller's plane only; the stored packet keeps its value.
  if (type == kAnalysisBendingXz || type == kAnalysisDomainNMx) plane.cy = 0.0;
  if (type == kAnalysisBendingYz || type == kAnalysisDomainNMy) plane.cx = 0.0;
}

void GetGroupVertices(double* rows, int32_t& count, int32_t code, int32_t capacity) {
  CopyItems(rows, count, code, offsetof(GeometryElement, vertices), kMaxVertices, 2, capacity);
}

void GetGroupBars(double* rows, int32_t& count, int32_t code, int32_t capacity) {
  CopyItems(rows, count, code, offsetof(BarElement, bars), kMaxBars, 3, capacity);
}

void GetGroupTendons(double* rows, int32_t& count, int32_t capacity) {
  CopyItems(rows, count, kPkElementLast, offsetof(TendonElement, tendons), kMaxTendons, 5, capacity);
}

namespace {

// A present group whose imposed strain plane, as the analysis sees it, is not zero.
bool AnyImposedStrain() {
  for (int32_t group = 1; group <= 6; ++group) {
    StrainPlane plane;
    GetGroupReferenceRecord(group, plane);
    // A plane with only cy set counts as zero under an analysis type that clears cy.
    if (IsGroupPresent(group) && NonZero(plane)) return true;
  }
  return false;
}

}  // namespace

void NeedsFirstPhaseActions(int32_t& flag) {
  // The flag is never 1 together with that of HasImposedDeformations, though both can be 0, as
  // when only the first casting is present.
  flag = IsGroupPresent(kGroupSecondCasting) && !IsGroupPresent(kGroupTendons) && !AnyImposedStrain() ? 1 : 0;
}

void HasImposedDeformations(int32_t& flag) {
  flag = IsGroupPresent(kGroupTendons) || AnyImposedStrain() ? 1 : 0;
}

}  // namespace ek
