#include "store/legacy_doc.h"

#include <algorithm>
#include <cstring>

#include "platform/on_unwind.h"
#include "store/file_reads.h"
#include "resources/string_ids.h"
#include "store/action_records.h"
#include "store/document_settings.h"
#include "store/element_record.h"
#include "store/file_io.h"
#include "store/messages.h"
#include "store/paths.h"
#include "store/stored_reals.h"

namespace ek {
namespace {

// Formats 1 and 2: where the title's length stands.
constexpr int64_t kTitleLengthOffset = 312;
// Format 0: the fixed block and the body length in it.
constexpr int64_t kVersion0Block = 252;
constexpr int64_t kVersion0BodyLength = 208;
constexpr int32_t kVersion0Flags = 820;
constexpr int32_t kStrainBytes = 24;

int32_t GetInt(const std::byte* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void PutInt(std::byte* p, int32_t v) { std::memcpy(p, &v, 4); }

bool IsElementCode(int32_t code) { return code >= kPkElementFirst && code <= kPkElementLast; }
bool IsStrainCode(int32_t code) { return code >= kPkImposedStrainFirst && code <= kPkImposedStrainLast; }

// The action packets every older format kept as they stand.
bool IsActionCode(int32_t code) {
  return (code >= kPkFirstPhaseActions && code <= kPkAxialLevelsSlu) || code == kPkReferenceAxialForce ||
         code == kPkDomainActionsMta || code == kPkDomainActionsSlu || code == kPkShearActions;
}

// The records of a fixed size that older formats stored with any item count;
// the current format holds each as one item.
bool IsFixedRecord(int32_t code) {
  return code == kPkFirstPhaseActions || code == kPkReferenceAxialForce || IsStrainCode(code);
}

// Whether a packet taken as it stands fits its record: the fixed records
// exactly their size; element records and text rows are checked when the
// store is expanded.
bool PacketFits(int32_t code, int32_t size, int32_t items) {
  if (items < 0) return false;
  if (code == kPkFirstPhaseActions || IsStrainCode(code)) return size == kStrainBytes;
  if (code == kPkReferenceAxialForce) return size == 8;
  return true;
}

// Puts a packet of an older format as the current format holds it: a fixed
// record as one item, whatever count the old file gave it, so that the
// document saves and opens again.
void PutAsStored(Box& box, const void* data, int32_t size, int32_t items, int32_t code, int32_t state) {
  BoxPut(box, data, size, IsFixedRecord(code) ? 1 : items, code, state);
}

// The title: `units` UTF-16 units at `text`, cut to 127.
void TakeTitle(LegacyDocument& doc, const std::byte* text, int64_t units) {
  std::memset(doc.title, 0, sizeof doc.title);
  const int64_t kept = std::min<int64_t>(units, kTitleUnits - 1);
  std::memcpy(doc.title, text, static_cast<size_t>(kept) * 2);
  EndTitleAtItsTerminator(doc.title);
}

// A working element record of the group's kind from an old record's parts.
void PutWorkingElement(Box& box, int32_t group, int32_t type, int32_t items, int32_t rows, const std::byte* params,
                       const std::byte* itemRows, int32_t state) {
  const int32_t code = kPkElementFirst - 1 + group;
  const ElementLayout& l = *ElementLayoutOf(ElementKindOfPacket(code));
  std::vector<std::byte> record(static_cast<size_t>(l.workingSize));
  std::byte* head = record.data() + offsetof(ElementHead, type);
  PutInt(head, type);
  PutInt(head + 4, items);
  PutInt(head + 8, rows);
  const size_t paramOffset = sizeof(ElementHead);
  const size_t itemOffset = paramOffset + static_cast<size_t>(l.paramRowSize) * static_cast<size_t>(l.maxRows);
  std::memcpy(record.data() + paramOffset, params, static_cast<size_t>(rows) * static_cast<size_t>(l.paramRowSize));
  std::memcpy(record.data() + itemOffset, itemRows, static_cast<size_t>(items) * static_cast<size_t>(l.itemRowSize));
  BoxPut(box, record.data(), l.workingSize, 1, code, state);
}

// Formats 1 and 2 up to the packet count: title, font, units.
bool ReadFrame(ByteReader& r, LegacyDocument& doc, int32_t& packets) {
  int32_t t = 0;
  if (!r.Skip(kTitleLengthOffset) || !r.Int(t) || t < 0 || !r.Has(t)) return false;
  TakeTitle(doc, r.Here(), t / 2);
  r.Skip(t);
  if (!r.Bytes(&doc.font, sizeof doc.font) || !ParseUdMBlock(r, doc.units)) return false;
  return r.Int(packets) && packets >= 0 && int64_t{packets} * 16 <= r.Remaining();
}

// One packet head of formats 1 and 2: size, code, items, state, then the data.
struct OldPacket {
  int32_t size, code, items, state;
  const std::byte* data;
};

bool ReadPacket(ByteReader& r, OldPacket& p) {
  if (!r.Int(p.size) || !r.Int(p.code) || !r.Int(p.items) || !r.Int(p.state)) return false;
  if (p.size < 0 || !r.Has(p.size)) return false;
  p.data = r.Here();
  r.Skip(p.size);
  return true;
}

// A format-1 element record into its working packet and its strains packet.
bool PutVersion1Element(Box& box, const OldPacket& p) {
  const int32_t group = p.code - (kPkElementFirst - 1);
  const ElementLayout& l = *ElementLayoutOf(ElementKindOfPacket(p.code));
  ByteReader r(p.data, p.size);
  int32_t type = 0;
  int32_t items = 0;
  int32_t rows = 0;
  if (!r.Int(type) || !r.Int(items) || !r.Int(rows)) return false;
  if (items < 0 || items > l.maxItems || rows < 0 || rows > l.maxRows) return false;
  const std::byte* params = r.Here();
  if (!r.Skip(int64_t{rows} * l.paramRowSize)) return false;
  const std::byte* itemRows = r.Here();
  if (!r.Skip(int64_t{items} * l.itemRowSize)) return false;
  const std::byte* strains = r.Here();
  if (!r.Skip(kStrainBytes)) return false;
  PutWorkingElement(box, group, type, items, rows, params, itemRows, p.state);
  BoxPut(box, strains, kStrainBytes, 1, kPkImposedStrainFirst - 1 + group, 0);
  return true;
}

// One element of format 0 (a 0 word when there is none).
bool ReadVersion0Element(ByteReader& r, Box& box, int32_t group, bool takeStrains) {
  int32_t type = 0;
  if (!r.Int(type)) return false;
  if (type == 0) return true;
  const int32_t code = kPkElementFirst - 1 + group;
  const ElementLayout& l = *ElementLayoutOf(ElementKindOfPacket(code));
  int32_t signedItems = 0;
  int32_t rows = 0;
  int32_t nameUnits = 0;
  if (!r.Int(signedItems) || !r.Int(rows) || !r.Int(nameUnits)) return false;
  // The sign of the item count says whether the group is present.
  if (signedItems == INT32_MIN) return false;
  const int32_t items = signedItems < 0 ? -signedItems : signedItems;
  if (items > l.maxItems || rows < 0 || rows > l.maxRows || nameUnits < 0) return false;
  if (!r.Skip(int64_t{nameUnits} * 2)) return false;  // the name is not kept
  const std::byte* params = r.Here();
  if (!r.Skip(int64_t{rows} * l.paramRowSize)) return false;
  const bool hasStrains = group != kGroupTendons;
  const std::byte* strains = r.Here();
  if (hasStrains && !r.Skip(kStrainBytes)) return false;
  const std::byte* itemRows = r.Here();
  if (!r.Skip(int64_t{items} * l.itemRowSize)) return false;
  if (items == 0) return true;  // an element without items is dropped
  PutWorkingElement(box, group, type, items, rows, params, itemRows, signedItems > 0 ? 1 : 0);
  if (hasStrains && takeStrains) BoxPut(box, strains, kStrainBytes, 1, kPkImposedStrainFirst - 1 + group, 0);
  return true;
}

// The rows of a text-row packet of format 0: fixed part, int32 m, m units.
bool ReadVersion0Rows(ByteReader& r, Box& box, int32_t code, int32_t count, int32_t capacity) {
  if (count <= 0) return true;
  if (count > capacity) return false;
  const int32_t fixed = TextRowLayoutOf(code)->fixedBytes;
  const int32_t rowSize = fixed + kRowTextBytes;
  std::vector<std::byte> rows(static_cast<size_t>(count) * static_cast<size_t>(rowSize));
  for (int32_t i = 0; i < count; ++i) {
    std::byte* row = rows.data() + static_cast<size_t>(i) * static_cast<size_t>(rowSize);
    int32_t m = 0;
    if (!r.Bytes(row, fixed) || !r.Int(m) || m < 0 || !r.Has(int64_t{m} * 2)) return false;
    const int32_t kept = std::min(m, kRowDescriptionUnits - 1);
    r.Bytes(row + fixed, int64_t{kept} * 2);
    r.Skip(int64_t{m - kept} * 2);
  }
  BoxPut(box, rows.data(), count * rowSize, count, code, 0);
  return true;
}

using LegacyParser = bool (*)(const std::vector<std::byte>&, LegacyDocument&);

// The image read into doc (its box initialised here) and checked as the
// document it would become; on false the box is freed.
bool ParseLegacy(const std::vector<std::byte>& file, LegacyParser parse, LegacyDocument& doc) {
  GetUnitRecords(doc.units);
  BoxInit(doc.box);
  const platform::OnUnwind unwind{[&] { BoxFree(doc.box); }};
  const bool ok = parse(file, doc) && ExpandPackets(doc.box) && StoredRealsAreFinite(doc.box);
  if (!ok) BoxFree(doc.box);
  return ok;
}

LegacyParser ParserOf(int32_t format) {
  switch (format) {
    case 0: return &ParseDocVersion0;
    case 1: return &ParseDocVersion1;
    case 2: return &ParseDocVersion2;
    default: return nullptr;
  }
}

// The image read into the document's store and globals.
bool LoadLegacyImage(const std::vector<std::byte>& file, const char* path, LegacyParser parse) {
  LegacyDocument doc;
  if (!ParseLegacy(file, parse, doc)) {
    MsgBoxPath(kStrIncompatible, kBoxError, path == nullptr ? "" : path, kPathRecordSize);
    return false;
  }
  SetNewDocumentSettings(DocSettings());
  std::memcpy(DocumentTitle(), doc.title, sizeof doc.title);
  PrintFont() = doc.font;
  SetUnitRecords(doc.units);
  Box& box = DocumentBox();
  if (box.descriptors != 0) BoxFree(box);
  box = doc.box;
  return true;
}

}  // namespace

bool ParseDocVersion2(const std::vector<std::byte>& file, LegacyDocument& doc) {
  ByteReader r(file.data(), static_cast<int64_t>(file.size()));
  int32_t count = 0;
  if (!ReadFrame(r, doc, count)) return false;
  for (int32_t i = 0; i < count; ++i) {
    OldPacket p{};
    if (!ReadPacket(r, p)) return false;
    if (p.size == 0 || !(IsElementCode(p.code) || IsActionCode(p.code) || IsStrainCode(p.code))) continue;
    if (!PacketFits(p.code, p.size, p.items)) return false;
    PutAsStored(doc.box, p.data, p.size, p.items, p.code, p.state);
  }
  return true;
}

bool ParseDocVersion1(const std::vector<std::byte>& file, LegacyDocument& doc) {
  ByteReader r(file.data(), static_cast<int64_t>(file.size()));
  int32_t count = 0;
  if (!ReadFrame(r, doc, count)) return false;
  for (int32_t i = 0; i < count; ++i) {
    OldPacket p{};
    if (!ReadPacket(r, p)) return false;
    if (p.size == 0) continue;
    if (IsElementCode(p.code)) {
      if (!PutVersion1Element(doc.box, p)) return false;
    } else if (IsActionCode(p.code)) {
      if (!PacketFits(p.code, p.size, p.items)) return false;
      PutAsStored(doc.box, p.data, p.size, p.items, p.code, p.state);
    }
  }
  CompressElementPacketsOf(doc.box);
  return true;
}

bool ParseDocVersion0(const std::vector<std::byte>& file, LegacyDocument& doc) {
  ByteReader r(file.data(), static_cast<int64_t>(file.size()));
  if (!r.Has(kVersion0Block)) return false;
  const int32_t bodyLength = GetInt(file.data() + kVersion0BodyLength);
  r.Skip(kVersion0Block);
  if (!r.Bytes(&doc.font, sizeof doc.font) || !ParseUdMBlock(r, doc.units)) return false;
  if (bodyLength == 0) return true;
  if (bodyLength < 0 || !r.Has(bodyLength)) return false;
  ByteReader body(r.Here(), bodyLength);
  int32_t n = 0;
  if (!body.Int(n) || n < 0 || !body.Has(int64_t{n} * 2)) return false;
  TakeTitle(doc, body.Here(), n);
  body.Skip(int64_t{n} * 2);
  std::byte flags[kVersion0Flags];
  if (!body.Skip(8) || !body.Bytes(flags, sizeof flags)) return false;
  const bool takeStrains = GetInt(flags) != 0;
  static constexpr int32_t kGroupOrder[6] = {kGroupSteel, kGroupConcrete, kGroupSecondCasting,
                                             kGroupTendons, kGroupBars, kGroupSecondBars};
  for (int32_t group : kGroupOrder) {
    if (!ReadVersion0Element(body, doc.box, group, takeStrains)) return false;
  }
  FirstPhaseActions first{};
  if (!body.Bytes(&first, sizeof first)) return false;
  BoxPut(doc.box, &first, sizeof first, 1, kPkFirstPhaseActions, 0);
  if (!ReadVersion0Rows(body, doc.box, kPkLoadConditions, GetInt(flags + 24), kMaxLoadConditions) ||
      !ReadVersion0Rows(body, doc.box, kPkAxialLevelsMta, GetInt(flags + 28), kMaxAxialLevels) ||
      !ReadVersion0Rows(body, doc.box, kPkAxialLevelsSlu, GetInt(flags + 32), kMaxAxialLevels)) {
    return false;
  }
  CompressElementPacketsOf(doc.box);
  CompressTextRowPacketsOf(doc.box);
  return true;
}

namespace {

bool LoadLegacy(FileHandle handle, const char* path, LegacyParser parse) {
  std::vector<std::byte> file;
  return ReadWholeDataFile(handle, path == nullptr ? "" : path, kMaxDocumentBytes, file) &&
         LoadLegacyImage(file, path, parse);
}

}  // namespace

bool LoadDocVersion0(FileHandle handle, const char* path) { return LoadLegacy(handle, path, ParseDocVersion0); }
bool LoadDocVersion1(FileHandle handle, const char* path) { return LoadLegacy(handle, path, ParseDocVersion1); }
bool LoadDocVersion2(FileHandle handle, const char* path) { return LoadLegacy(handle, path, ParseDocVersion2); }

bool OldDocVersionReads(const std::vector<std::byte>& file, int32_t format) {
  const LegacyParser parse = ParserOf(format);
  LegacyDocument doc;
  if (parse == nullptr || !ParseLegacy(file, parse, doc)) return false;
  BoxFree(doc.box);
  return true;
}

int32_t LoadOldDocVersion(FileHandle handle, int32_t format, const char* path) {
  const LegacyParser parse = ParserOf(format);
  if (parse == nullptr) {
    MsgBox(kStrOtherVersion, kBoxError);
    return 1;
  }
  return LoadLegacy(handle, path, parse) ? 0 : 1;
}

int32_t LoadOldDocImage(const std::vector<std::byte>& file, int32_t format, const char* path) {
  const LegacyParser parse = ParserOf(format);
  if (parse == nullptr) {
    MsgBox(kStrOtherVersion, kBoxError);
    return 1;
  }
  return LoadLegacyImage(file, path, parse) ? 0 : 1;
}

}  // namespace ek
