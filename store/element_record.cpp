/*
 * Converts section elements, materials and text rows between a compact stored form, with counted
 * texts and the rows in use, and fixed-size working records whose rows sit at constant offsets.
 * EspandiElem and ComprimiElem do this for one record, driven by the size table; the passes below
 * them apply it to the packets of a box and put each result back under the same code. Neither
 * direction marks or tests which form a packet is in, so expanding and compressing must alternate.
 * RefreshGroupFlags works on the expanded packets, so after a load it belongs behind the
 * expansion.
 */
#include "store/element_record.h"

#include <algorithm>
#include <cstring>

#include "bridge/bridge.h"
#include "store/action_records.h"
#include "store/byte_reader.h"
#include "store/document_settings.h"
#include "store/material_record.h"
#include "store/memory_blocks.h"
#include "store/process_state.h"
#include "store/scoped_block.h"

namespace ek {
namespace {

// Columns follow ElementLayout: kind, working size, parameter row size and capacity, item row size
// and capacity. The working size is the 268-byte head plus both tables at full capacity: geometry
// is 268 + 8 x 20 + 16 x 162 = 3020. A changed capacity must change the record size with it.
constexpr ElementLayout kLayouts[] = {
    {kKindGeometry, kGeometryRecordSize, 8, kMaxShapeParams, 16, kMaxVertices},
    {kKindBarLayout, kBarRecordSize, 48, kMaxBarFields, 24, kMaxBars},
    {kKindTendonLayout, kTendonRecordSize, 64, kMaxTendonFields, 40, kMaxTendons},
    {kKindConcrete, kMaterialRecordSize, 0, 0, 0, 0},
    {kKindBarSteel, kMaterialRecordSize, 0, 0, 0, 0},
    {kKindPrestressingSteel, kMaterialRecordSize, 0, 0, 0, 0},
    {kKindStructuralSteel, kMaterialRecordSize, 0, 0, 0, 0},
};

// Indexed by packet code minus the first code of the range, so the order is fixed: 1001-1003
// geometry, 1004-1005 bars, 1006 tendons.
constexpr int32_t kElementKinds[6] = {kKindGeometry,  kKindGeometry,  kKindGeometry,
                                      kKindBarLayout, kKindBarLayout, kKindTendonLayout};
// Same indexing from 5201: packet 5206 gives index 5, prestressing steel. The seventh entry is the
// confined core, which is a concrete record.
constexpr int32_t kMaterialKinds[7] = {kKindStructuralSteel, kKindConcrete,  kKindConcrete,
                                       kKindBarSteel,        kKindBarSteel,  kKindPrestressingSteel,
                                       kKindConcrete};

constexpr int32_t kHeadIntegers = 256;                      // offset of type, items, rows
// Materials store two separate pieces of the record: bytes 268-315 and 348-475. What lies between
// and behind them is not packed and comes back as zero after a save and a load.
constexpr int32_t kMaterialMtaOffset = 268;
constexpr int32_t kMaterialSluOffset = 348;

// Relies on the four material kinds being consecutive values.
bool IsMaterialKind(int32_t kind) { return kind >= kKindConcrete && kind <= kKindStructuralSteel; }

// The layout codes an element of the kind may hold: 0 for an empty record,
// the code for "none" (1000, 2000, 3000), the shapes 1001-1014, the bar
// layouts 2001-2002 and the tendon layouts 3001-3002. Every reader of the
// elements knows exactly these, so a file with any other is not ours.
bool KnownLayoutCode(int32_t kind, int32_t type) {
  if (type == 0) return true;
  switch (kind) {
    case kKindGeometry: return type >= 1000 && type <= 1014;
    case kKindBarLayout: return type >= 2000 && type <= kBarLayoutFields;
    case kKindTendonLayout: return type >= 3000 && type <= kTendonLayoutFields;
    default: return true;
  }
}

// Row capacities of the text-row packets.
int32_t TextRowCapacity(int32_t code) {
  // 4024 is the one code of kTextRowPackets without a case of its own; it takes the default.
  switch (code) {
    case 4002: return kMaxLoadConditions;
    case 4003: case 4004: return kMaxAxialLevels;
    case 4013: case 4014: return kMaxDomainActions;
    default: return kMaxShearActions;
  }
}

// Copied byte by byte because counted texts shift the integers behind them: after a one-unit name
// the next length starts at offset 6, which is not 4-byte aligned.
int32_t GetInt(const std::byte* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void PutInt(std::byte* p, int32_t v) { std::memcpy(p, &v, 4); }

// Clears a 64-unit slot after its first zero unit: a zero inside a stored
// text ends it, as the packing writes it again.
void EndAtTerminator(std::byte* slot) {
  char16_t text[kElementTextUnits];
  std::memcpy(text, slot, sizeof text);
  // Units A, B, 0, C give length 2, and the 124 bytes from byte 4 on are cleared. A slot without a
  // zero unit gives length 0 and is cleared whole, so callers leave the last unit zero.
  const int32_t length = ElementTextLength(text);
  std::memset(slot + 2 * length, 0, static_cast<size_t>(2 * (kElementTextUnits - length)));
}

// A counted text into a 64-unit slot: at most 63 units, the terminator stays.
bool ReadText(ByteReader& r, std::byte* slot) {
  int32_t bytes = 0;
  if (!r.Int(bytes) || bytes < 0 || bytes % 2 != 0 || !r.Has(bytes)) return false;
  // A longer text is cut, not refused: 140 bytes keep 126 and the remaining 14 are skipped, so the
  // reader still stands at the next field.
  const int32_t kept = std::min(bytes, (kElementTextUnits - 1) * 2);
  r.Bytes(slot, kept);
  EndAtTerminator(slot);
  return r.Skip(bytes - kept);
}

// Returns the position behind the text, where the next field goes: three units write the length 6
// and 6 bytes, 10 in all. A slot without a terminator is written as an empty text.
std::byte* WriteText(std::byte* out, const std::byte* slot) {
  char16_t text[kElementTextUnits];
  std::memcpy(text, slot, sizeof text);
  const int32_t bytes = 2 * ElementTextLength(text);
  PutInt(out, bytes);
  std::memcpy(out + 4, slot, static_cast<size_t>(bytes));
  return out + 4 + bytes;
}

}  // namespace

const ElementLayout* ElementLayoutOf(int32_t kind) {
  for (const ElementLayout& l : kLayouts) {
    if (l.kind == kind) return &l;
  }
  return nullptr;
}

// The 0 for other codes matches no layout: ElementLayoutOf then returns nullptr, which ExpandOne
// reports as a failure and CompressOne skips.
int32_t ElementKindOfPacket(int32_t code) {
  if (code >= kPkElementFirst && code <= kPkElementLast) return kElementKinds[code - kPkElementFirst];
  if (code >= kPkMaterialFirst && code <= kPkConfinedMaterial) return kMaterialKinds[code - kPkMaterialFirst];
  return 0;
}

int32_t ElementTextLength(const char16_t* text) {
  for (int32_t i = 0; i < kElementTextUnits; ++i) {
    if (text[i] == u'\0') return i;
  }
  // Since an unterminated text counts as empty, the result never exceeds 63. The buffer sizes of
  // the packing code depend on that bound.
  return 0;
}

bool EspandiElem(MemBlock& block, const void* packed, int32_t packedSize, int32_t kind) {
  const ElementLayout* layout = ElementLayoutOf(kind);
  if (layout == nullptr) FatalError("EspandiElem");
  const int32_t blockSize = layout->workingSize + kExpansionSpare;
  if (block != 0) {
    Reallocate(block, blockSize);
  } else {
    Allocate(block, blockSize);
  }
  // Without packed bytes the caller simply gets an empty record, and that counts as success.
  if (packed == nullptr) return true;
  std::byte* out = BlockData(block);
  ByteReader r(static_cast<const std::byte*>(packed), packedSize);
  int32_t type = 0;
  int32_t items = 0;
  int32_t rows = 0;
  bool ok = ReadText(r, out) && ReadText(r, out + 2 * kElementTextUnits) && r.Int(type) && r.Int(items) &&
            r.Int(rows) && KnownLayoutCode(kind, type);
  if (ok) {
    PutInt(out + kHeadIntegers, type);
    PutInt(out + kHeadIntegers + 4, items);
    PutInt(out + kHeadIntegers + 8, rows);
    if (IsMaterialKind(kind)) {
      // Items and rows of a material size no copy, so they are carried along without a range
      // check.
      ok = r.Bytes(out + kMaterialMtaOffset, kPackedMaterialMtaBytes) &&
           r.Bytes(out + kMaterialSluOffset, kPackedMaterialSluBytes);
    } else {
      const int32_t paramOffset = kHeadIntegers + 12;
      // Items start behind the full parameter table, whatever part of it is in use: 428 for
      // vertices, 5068 for bars, 1292 for tendons. The stored form has no such gap.
      const int32_t itemOffset = paramOffset + layout->paramRowSize * layout->maxRows;
      // The counts are checked before they size a copy, which keeps both copies inside their
      // tables. The rows must be read before the items, as the stored form has them in that order.
      ok = rows >= 0 && rows <= layout->maxRows && items >= 0 && items <= layout->maxItems &&
           r.Bytes(out + paramOffset, int64_t{rows} * layout->paramRowSize) &&
           r.Bytes(out + itemOffset, int64_t{items} * layout->itemRowSize);
    }
  }
  // Bytes left over mean the size does not belong to this record either.
  if (ok && r.AtEnd()) return true;
  // Texts, head or rows may already have been written when a later check fails; clearing the whole
  // block leaves no half-read record behind.
  std::memset(out, 0, static_cast<size_t>(blockSize));
  return false;
}

void ComprimiElem(const void* record, MemBlock& block, int32_t& packedSize, int32_t kind) {
  const ElementLayout* layout = ElementLayoutOf(kind);
  if (layout == nullptr) FatalError("ComprimiElem");
  // The spare bytes are needed here: two 63-unit texts with their lengths and the three integers
  // take 2 x 130 + 12 = 272 bytes, 4 more than the working head. A completely full geometry record
  // thus packs to 3024 bytes in a block of 3028.
  const int32_t blockSize = layout->workingSize + kExpansionSpare;
  if (block != 0) {
    Reallocate(block, blockSize);
  } else {
    Allocate(block, blockSize);
  }
  const auto* in = static_cast<const std::byte*>(record);
  std::byte* const start = BlockData(block);
  std::byte* out = WriteText(start, in);
  out = WriteText(out, in + 2 * kElementTextUnits);
  const int32_t type = GetInt(in + kHeadIntegers);
  int32_t items = GetInt(in + kHeadIntegers + 4);
  int32_t rows = GetInt(in + kHeadIntegers + 8);
  if (IsMaterialKind(kind)) {
    PutInt(out, type);
    PutInt(out + 4, items);
    PutInt(out + 8, rows);
    out += 12;
    std::memcpy(out, in + kMaterialMtaOffset, kPackedMaterialMtaBytes);
    out += kPackedMaterialMtaBytes;
    std::memcpy(out, in + kMaterialSluOffset, kPackedMaterialSluBytes);
    out += kPackedMaterialSluBytes;
  } else {
    // A count outside the record would read past it: pack what the record holds.
    items = std::clamp(items, 0, layout->maxItems);
    rows = std::clamp(rows, 0, layout->maxRows);
    PutInt(out, type);
    PutInt(out + 4, items);
    PutInt(out + 8, rows);
    out += 12;
    // Only rows in use are copied, one table straight behind the other. A polygon of 4 vertices
    // with empty texts and no parameters packs to 4 + 4 + 12 + 64 = 84 bytes. Whatever lies beyond
    // the counts is dropped.
    const int32_t paramOffset = kHeadIntegers + 12;
    const int32_t itemOffset = paramOffset + layout->paramRowSize * layout->maxRows;
    const auto paramBytes = static_cast<size_t>(rows * layout->paramRowSize);
    const auto itemBytes = static_cast<size_t>(items * layout->itemRowSize);
    std::memcpy(out, in + paramOffset, paramBytes);
    out += paramBytes;
    std::memcpy(out, in + itemOffset, itemBytes);
    out += itemBytes;
  }
  packedSize = static_cast<int32_t>(out - start);
}

const TextRowLayout* TextRowLayoutOf(int32_t code) {
  for (const TextRowLayout& l : kTextRowPackets) {
    if (l.code == code) return &l;
  }
  return nullptr;
}

// ---- whole-store passes ------------------------------------------------------

namespace {

// One element or material packet: expanded, or packed.
bool ExpandOne(Box& box, int32_t code, int32_t kind, bool keepState) {
  int32_t size = 0;
  int32_t items = 0;
  int32_t state = 0;
  const void* data = BoxGet(box, size, items, code, state);
  // A packet that is absent or empty is no error; the pass goes on with the next code.
  if (data == nullptr || size == 0) return true;
  const ElementLayout* layout = ElementLayoutOf(kind);
  if (layout == nullptr) return false;
  // The expanded record goes back however the put ends.
  ScopedBlock block;
  bool ok = false;
  block.MadeBy([&](MemBlock& made) { ok = EspandiElem(made, data, size, kind); });
  // The put takes the working size, without the spare bytes of the block. On failure nothing is
  // put, so the packet keeps its stored form.
  if (ok) BoxPut(box, block.As<std::byte>(), layout->workingSize, 1, code, keepState ? state : 0);
  return ok;
}

void CompressOne(Box& box, int32_t code, int32_t kind, bool keepState) {
  int32_t size = 0;
  int32_t items = 0;
  int32_t state = 0;
  const void* data = BoxGet(box, size, items, code, state);
  const ElementLayout* layout = ElementLayoutOf(kind);
  if (data == nullptr || size == 0 || layout == nullptr) return;
  // A working packet shorter than its record is read as if zero-filled.
  const int32_t working = layout->workingSize;
  // ComprimiElem reads at the fixed offsets of a full record, so it gets a full-size copy and not
  // the packet itself.
  const ScopedBlock record(working);
  std::memcpy(record.As<std::byte>(), data, static_cast<size_t>(std::min(size, working)));
  ScopedBlock block;
  int32_t packedSize = 0;
  block.MadeBy([&](MemBlock& made) { ComprimiElem(record.As<std::byte>(), made, packedSize, kind); });
  BoxPut(box, block.As<std::byte>(), packedSize, 1, code, keepState ? state : 0);
}

bool ExpandTextRows(Box& box, const TextRowLayout& layout) {
  int32_t size = 0;
  int32_t items = 0;
  int32_t state = 0;
  const void* data = BoxGet(box, size, items, layout.code, state);
  if (data == nullptr || size == 0) return true;
  const int32_t fixed = layout.fixedBytes;
  const int32_t rowSize = fixed + kRowTextBytes;
  // Every stored row takes at least fixed + 4 bytes.
  if (items <= 0 || items > TextRowCapacity(layout.code) || int64_t{items} * (fixed + 4) > size) return false;
  // The size is bounded by now: the row capacity and the bytes actually present have both limited
  // the item count.
  const ScopedBlock block(int64_t{items} * rowSize);
  std::byte* out = block.As<std::byte>();
  ByteReader r(static_cast<const std::byte*>(data), size);
  bool ok = true;
  for (int32_t i = 0; ok && i < items; ++i) {
    std::byte* row = out + int64_t{i} * rowSize;
    int32_t n = 0;
    // The length is checked against the slot and the remaining bytes before any text is copied. In
    // packet 4003 a row with 5 units takes 8 + 4 + 10 = 22 stored bytes and expands to 8 + 128 =
    // 136.
    ok = r.Bytes(row, fixed) && r.Int(n) && n >= 0 && n <= kRowDescriptionUnits && r.Has(int64_t{n} * 2);
    if (!ok) break;
    // A length that fills the slot is accepted, but its last unit is dropped so that a terminator
    // remains.
    const int32_t kept = std::min(n, kRowDescriptionUnits - 1);
    r.Bytes(row + fixed, int64_t{kept} * 2);
    EndAtTerminator(row + fixed);
    r.Skip(int64_t{n - kept} * 2);
  }
  // Bytes left behind the last row mean the item count and the size disagree, and the packet is
  // refused.
  ok = ok && r.AtEnd();
  if (ok) BoxPut(box, out, items * rowSize, items, layout.code, 0);
  return ok;
}

void CompressTextRows(Box& box, const TextRowLayout& layout) {
  int32_t size = 0;
  int32_t items = 0;
  int32_t state = 0;
  const void* data = BoxGet(box, size, items, layout.code, state);
  if (data == nullptr || size == 0) return;
  const int32_t fixed = layout.fixedBytes;
  const int32_t rowSize = fixed + kRowTextBytes;
  // Only whole rows that the packet holds are written.
  const int32_t rows = PacketRowCount(size, items, rowSize);
  // Room for the worst case: each row is its fixed part, the 4-byte length and at most 126 bytes
  // of text, 2 less than reserved.
  const ScopedBlock block(int64_t{rows} * (fixed + 4 + kRowTextBytes));
  std::byte* const start = block.As<std::byte>();
  std::byte* out = start;
  const auto* in = static_cast<const std::byte*>(data);
  for (int32_t i = 0; i < rows; ++i) {
    const std::byte* row = in + int64_t{i} * rowSize;
    std::memcpy(out, row, static_cast<size_t>(fixed));
    char16_t text[kRowDescriptionUnits];
    std::memcpy(text, row + fixed, sizeof text);
    const int32_t n = ElementTextLength(text);
    PutInt(out + fixed, n);
    std::memcpy(out + fixed + 4, text, static_cast<size_t>(n) * 2);
    out += fixed + 4 + 2 * n;
  }
  BoxPut(box, start, static_cast<int32_t>(out - start), rows, layout.code, 0);
}

}  // namespace

// Stops at the first packet that fails. Elements keep their state word, because RefreshGroupFlags
// takes the group flags from it; materials and text rows are put back with state 0.
bool ExpandPackets(Box& box) {
  bool ok = true;
  for (int32_t code = kPkElementFirst; ok && code <= kPkElementLast; ++code) {
    ok = ExpandOne(box, code, ElementKindOfPacket(code), true);
  }
  for (int32_t code = kPkMaterialFirst; ok && code <= kPkConfinedMaterial; ++code) {
    ok = ExpandOne(box, code, ElementKindOfPacket(code), false);
  }
  for (const TextRowLayout& layout : kTextRowPackets) {
    if (!ok) break;
    ok = ExpandTextRows(box, layout);
  }
  return ok;
}

// Materials and text rows stay in working form after this call, so the box is then in mixed form
// and ExpandPackets does not fit it as a whole.
void CompressElementPacketsOf(Box& box) {
  for (int32_t code = kPkElementFirst; code <= kPkElementLast; ++code) {
    CompressOne(box, code, ElementKindOfPacket(code), true);
  }
}

void CompressTextRowPacketsOf(Box& box) {
  for (const TextRowLayout& layout : kTextRowPackets) CompressTextRows(box, layout);
}

void CompressPackets(Box& box) {
  CompressElementPacketsOf(box);
  for (int32_t code = kPkMaterialFirst; code <= kPkConfinedMaterial; ++code) {
    CompressOne(box, code, ElementKindOfPacket(code), false);
  }
  CompressTextRowPacketsOf(box);
}

bool ExpandAllPackets() { return ExpandPackets(DocumentBox()); }
void CompressAllPackets() { CompressPackets(DocumentBox()); }
void CompressElementPackets() { CompressElementPacketsOf(DocumentBox()); }
void CompressTextRowPackets() { CompressTextRowPacketsOf(DocumentBox()); }

int32_t& MaterialsConfirmed() {
  static int32_t value = 0;
  return value;
}

namespace state_reset {
void MaterialsState() { MaterialsConfirmed() = 0; }
}  // namespace state_reset

// Covers groups 1 to 6; the confined core, packet 5207, is left alone. Materials must be in
// working form, since the packet bytes are used directly as a MaterialRecord.
void RefreshGroupFlags(int32_t mode) {
  for (int32_t group = 1; group <= 6; ++group) {
    int32_t code = 0;
    GetCodeGSez(group, code);
    PacketDescriptor d;
    BoxPacketDescriptor(d, code, kDescriptorRead);
    GroupPresentFlags()[group - 1] = d.state;
  }
  double eref = 0.0;
  // Fetched once before the loop, so that every group is converted against the same modulus even
  // while the loop rewrites E values.
  ReferenceModulus(eref);
  for (int32_t group = 1; group <= 6; ++group) {
    int32_t code = 0;
    GetCodeGMat(group, code);
    int32_t size = 0;
    int32_t items = 0;
    int32_t state = 0;
    void* data = BoxPacketGet(size, items, code, state);
    // An absent material is passed over; its group flag, set above from the element packet, is not
    // affected.
    if (data == nullptr || size == 0) continue;
    // Only a packet that holds E and m is changed in place.
    if (size < static_cast<int32_t>(offsetof(MaterialRecord, mta) + offsetof(MtaMaterialBlock, allowCompression))) {
      continue;
    }
    auto* material = static_cast<MaterialRecord*>(data);
    // E and m go through locals and are both written back, as the homogenisation option decides
    // which of the two is kept and which is derived.
    double e = material->mta.e;
    double m = material->mta.m;
    HomogenisationCoefficient(eref, e, m);
    material->mta.e = e;
    material->mta.m = m;
  }
  // Mode 0 leaves the flag as it stands; it does not clear it.
  if (mode == 1) MaterialsConfirmed() = 1;
}

}  // namespace ek
