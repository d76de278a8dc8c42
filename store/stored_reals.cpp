/*
 * Walks the packets of a box and tests the doubles in them, stopping with false at the first that
 * is a NaN or an infinity. PacketFinite picks the record layout from the packet's code, and a
 * helper for each layout turns it into runs of doubles for Finite and FiniteRows. Integer fields
 * between the reals are stepped over, because their bytes mean nothing as a double. The settings
 * block is one unbroken run and goes to Finite directly.
 */
#include "store/stored_reals.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "store/action_records.h"
#include "store/element_record.h"
#include "store/material_record.h"

namespace ek {
namespace {

// The regular polygon keeps its vertex count as an int32 in the first four
// bytes of its fourth parameter.
constexpr int32_t kRegularPolygonCountParam = 3;

// count doubles from p (any alignment).
bool Finite(const std::byte* p, int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    double v;
    std::memcpy(&v, p + 8 * i, sizeof v);
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// rows of rowBytes each, holding `reals` doubles from `first` in every row.
bool FiniteRows(const std::byte* p, int64_t rows, int32_t rowBytes, int32_t first, int32_t reals) {
  for (int64_t r = 0; r < rows; ++r) {
    if (!Finite(p + r * rowBytes + first, reals)) return false;
  }
  return true;
}

// The counts come from the packet itself. A count of -3 becomes 0 and one above the limit becomes
// the limit, so the loops stay inside the record's arrays.
int32_t Clamped(int32_t n, int32_t most) { return std::clamp(n, 0, most); }

bool GeometryFinite(const std::byte* p, int32_t size) {
  // A packet too short for the whole record is not read at all. PacketFinite has already passed
  // the empty ones, so a short one that gets here counts as not finite.
  if (size < kGeometryRecordSize) return size == 0;
  GeometryElement g;
  std::memcpy(&g, p, sizeof g);
  const int32_t rows = Clamped(g.head.rows, kMaxShapeParams);
  const auto* params = p + offsetof(GeometryElement, params);
  for (int32_t i = 0; i < rows; ++i) {
    // Read as a double, a count and the four bytes after it could look like a NaN, so index 3 is
    // skipped for this shape alone.
    if (g.head.type == kShapeRegularPolygon && i == kRegularPolygonCountParam) continue;
    if (!Finite(params + 8 * i, 1)) return false;
  }
  return FiniteRows(p + offsetof(GeometryElement, vertices), Clamped(g.head.items, kMaxVertices),
                    sizeof(Vertex), 0, 2);
}

bool BarsFinite(const std::byte* p, int32_t size) {
  if (size < kBarRecordSize) return size == 0;
  // The head is copied out because the packet's bytes need not be aligned for it; its rows count
  // the field rows and its items the bars.
  ElementHead head;
  std::memcpy(&head, p, sizeof head);
  // A field row: type and count (int32), then five reals.
  return FiniteRows(p + offsetof(BarElement, fields), Clamped(head.rows, kMaxBarFields), sizeof(BarFieldRow),
                    offsetof(BarFieldRow, diameter), 5) &&
         FiniteRows(p + offsetof(BarElement, bars), Clamped(head.items, kMaxBars), sizeof(BarRow), 0, 3);
}

bool TendonsFinite(const std::byte* p, int32_t size) {
  if (size < kTendonRecordSize) return size == 0;
  ElementHead head;
  std::memcpy(&head, p, sizeof head);
  // Seven reals from area onwards in a field row, then five from the start of each tendon row.
  return FiniteRows(p + offsetof(TendonElement, fields), Clamped(head.rows, kMaxTendonFields),
                    sizeof(TendonFieldRow), offsetof(TendonFieldRow, area), 7) &&
         FiniteRows(p + offsetof(TendonElement, tendons), Clamped(head.items, kMaxTendons), sizeof(TendonRow), 0, 5);
}

// The stored part of a material: the first six reals of the allowable-stress
// block and the sixteen of the ultimate-limit-state block.
bool MaterialFinite(const std::byte* p, int32_t size) {
  if (size < kMaterialRecordSize) return size == 0;
  return Finite(p + offsetof(MaterialRecord, mta), kPackedMaterialMtaBytes / 8) &&
         Finite(p + offsetof(MaterialRecord, slu), kPackedMaterialSluBytes / 8);
}

// A record of reals only: as many whole reals as the packet holds.
bool RealsFinite(const std::byte* p, int32_t size, int32_t recordBytes) {
  // A packet of 20 bytes for a 24-byte record gives 20 / 8 = 2 reals, and its last 4 bytes are not
  // looked at; a longer packet is checked for 3.
  return Finite(p, std::min(size, recordBytes) / 8);
}

bool ConfinedFinite(const std::byte* p, int32_t size) {
  // A packet short of the full structure is checked as plain reals, at most 56 / 8 = 7. A full one
  // is checked in two runs, before tipo and from s to the end, so that tipo is left out.
  if (size < static_cast<int32_t>(sizeof(ConfinedConcreteData))) return RealsFinite(p, size, 56);
  return Finite(p, offsetof(ConfinedConcreteData, tipo) / 8) &&
         Finite(p + offsetof(ConfinedConcreteData, s), (sizeof(ConfinedConcreteData) - offsetof(ConfinedConcreteData, s)) / 8);
}

bool TextRowsFinite(const std::byte* p, int32_t size, int32_t items, const TextRowLayout& layout) {
  const int32_t rowBytes = layout.fixedBytes + kRowTextBytes;
  const int64_t rows = PacketRowCount(size, items, rowBytes);
  // Only the fixed part of a row holds reals; the text after it may hold any bytes.
  return FiniteRows(p, rows, rowBytes, 0, layout.fixedBytes / 8);
}

bool PacketFinite(const PacketDescriptor& d) {
  const auto* p = reinterpret_cast<const std::byte*>(BlockData(d.data));
  // A negative size counts as empty, and a packet with no bytes has nothing to refuse.
  const int32_t size = std::max(d.size, 0);
  if (p == nullptr || size == 0) return true;
  const int32_t code = d.code;
  if (code >= kPkElementFirst && code <= kPkElementLast) {
    switch (ElementKindOfPacket(code)) {
      case kKindGeometry: return GeometryFinite(p, size);
      case kKindBarLayout: return BarsFinite(p, size);
      default: return TendonsFinite(p, size);
    }
  }
  if (code >= kPkMaterialFirst && code <= kPkConfinedMaterial) return MaterialFinite(p, size);
  if (const TextRowLayout* rows = TextRowLayoutOf(code)) return TextRowsFinite(p, size, d.items, *rows);
  if (code >= kPkImposedStrainFirst && code <= kPkImposedStrainLast) return RealsFinite(p, size, 24);
  switch (code) {
    case kPkShearData: return RealsFinite(p, size, 160);
    case kPkConfinedConcrete: return ConfinedFinite(p, size);
    case kPkFirstPhaseActions: return RealsFinite(p, size, 24);
    case kPkReferenceAxialForce: return RealsFinite(p, size, 8);
    case kPkHomogenisation: return RealsFinite(p, size, 48);
    default: return true;  // results are not stored
  }
}

}  // namespace

bool StoredRealsAreFinite(const Box& box) {
  // Descriptors are numbered from 1, and an empty box passes.
  for (int32_t i = 1; i <= box.count; ++i) {
    if (!PacketFinite(BoxDescriptorAt(box, i))) return false;
  }
  return true;
}

bool SettingsRealsAreFinite(const DocumentSettings& s) {
  const auto* p = reinterpret_cast<const std::byte*>(&s);
  // The run includes webAngle, hence the added double: bytes 336 to 407 make 72 / 8 = 9 reals. A
  // field of another type placed between the two would be read as part of a real.
  constexpr size_t first = offsetof(DocumentSettings, concreteStrengthCoefficient);
  constexpr size_t end = offsetof(DocumentSettings, webAngle) + sizeof(double);
  return Finite(p + first, (end - first) / 8);
}

}  // namespace ek
