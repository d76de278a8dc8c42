/*
 * Keeps the program's table of unit-of-measure records and moves it to and from units files and
 * blocks inside other files. The records sit in one shared array whose positions follow
 * kKeptUnitGroups; InitUnitRecords fills it with defaults, and lookups, display parameters and
 * symbols are then read from it. On writing, a record passes from memory form to exchange form to
 * a packed stored form, and reading runs the same steps backwards. Readers parse into a copy of
 * the table and install it only when the whole block is accepted, so a refused block changes no
 * record.
 */
#include "store/units.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

#include "bridge/bridge.h"
#include "store/file_reads.h"
#include "resources/string_ids.h"
#include "store/byte_appender.h"
#include "store/file_io.h"
#include "store/paths.h"
#include "store/whole_file_write.h"
#include "store/document.h"
#include "store/file_header.h"
#include "store/gv_block.h"
#include "store/messages.h"
#include "store/process_state.h"
#include "store/ucstring.h"
#include "platform/file.h"

namespace ek {
namespace {

// Start values of one group; the factor is not listed because InitUnitRecord gives every group
// 1.0.
struct UnitDefault {
  int32_t group;
  int32_t symbolId;
  int32_t nameId;
  double second;
  uint8_t choice;
  uint8_t format;
  uint8_t digits;
};

// The records as program start sets them.
constexpr UnitDefault kDefaults[13] = {
    {1000, 20258, 20254, 0.0, 1, 0, 4},  {1100, 20233, 20229, 0.0, 1, 1, 2},
    {1400, 20242, 20238, 9.81, 1, 1, 2}, {1001, 20300, 20270, 0.0, 2, 1, 2},
    {1101, 20302, 20272, 0.0, 2, 1, 2},  {1102, 20303, 20273, 0.0, 2, 1, 2},
    {1103, 20304, 20274, 0.0, 2, 1, 2},  {1104, 20305, 20275, 0.0, 2, 1, 2},
    {1105, 20306, 20276, 0.0, 2, 1, 2},  {1401, 20307, 20277, 0.0, 2, 1, 2},
    {1403, 20309, 20279, 0.0, 2, 1, 2},  {1406, 20312, 20282, 0.0, 2, 1, 2},
    {1410, 20316, 20286, 0.0, 2, 1, 2},
};

// Entry i belongs to kKeptUnitGroups[i]. UnitRecordSet uses the same order, so whole sets are
// copied across without matching groups.
UnitRecord g_records[13];

// Position of the group in kKeptUnitGroups, and so in the record table; -1 for a group that is not
// kept.
int32_t IndexOf(int32_t group) {
  const auto* it = std::find(std::begin(kKeptUnitGroups), std::end(kKeptUnitGroups), group);
  return it == std::end(kKeptUnitGroups) ? -1 : static_cast<int32_t>(it - std::begin(kKeptUnitGroups));
}

}  // namespace

// The pointer leads into the shared table itself, so a change made through it takes effect for the
// whole program, and a later SetUnitRecords changes what it shows. Null for a group that is not
// kept.
UnitRecord* UnitGroupRecord(int32_t group) {
  const int32_t i = IndexOf(group);
  return i < 0 ? nullptr : &g_records[i];
}

// Steps through the kept groups: 0 gives the first one, and the last one gives 0 again, which ends
// a loop. A group that is not kept is left unchanged.
void UnitGroupNext(int32_t& group) {
  if (group == 0) {
    group = kKeptUnitGroups[0];
    return;
  }
  const int32_t i = IndexOf(group);
  if (i < 0) return;
  group = i + 1 < kUnitRecordCount ? kKeptUnitGroups[i + 1] : 0;
}

bool IsKeptBaseUnitGroup(int32_t group) { return group == 1000 || group == 1100 || group == 1400; }

// A group absent from kDefaults still gets factor 1.0 and its texts, but its choice, format and
// digits stay 0.
void InitUnitRecord(UnitRecord& record, int32_t group, int32_t symbolId, int32_t nameId) {
  record = UnitRecord{};
  record.factor = 1.0;
  for (const UnitDefault& d : kDefaults) {
    if (d.group != group) continue;
    record.second = d.second;
    record.choice = d.choice;
    record.format = d.format;
    record.digits = d.digits;
  }
  // LoadUCString keeps one unit for the terminator, so texts set here have at most 15 and 31
  // units, while records read from a file may fill all 16 or 32.
  record.symbolLength = static_cast<int8_t>(LoadUCString(symbolId, record.symbol, 16));
  record.nameLength = static_cast<int8_t>(LoadUCString(nameId, record.name, 32));
}

void InitUnitRecords() {
  // Every group in kDefaults must also be in kKeptUnitGroups, since the index is used without a
  // test for -1.
  for (const UnitDefault& d : kDefaults) InitUnitRecord(g_records[IndexOf(d.group)], d.group, d.symbolId, d.nameId);
}

// ---- exchange and stored forms ------------------------------------------------

namespace {

// The head of the stored form: every field up to the name length.
int32_t HeadSize(int32_t group) {
  // Factor, second value and eight single bytes; without the second value the head is 16 bytes. In
  // both forms the last two bytes are the symbol and name lengths.
  if (group == 1000 || group == 1400) return 24;
  if (group == 1001 || (group >= 1100 && group <= 1106) || group == 1200 || group == 1300 ||
      (group >= 1401 && group <= 1411) || group == 1500 || group == 1601 || group == 1602) {
    return 16;
  }
  // Marks an unknown group: UnitExchangeSize passes the 0 on, and UdM treats it as a fatal error.
  return 0;
}

constexpr int32_t kSymbolBytes = 32;
constexpr int32_t kNameBytes = 64;

}  // namespace

// 24 + 32 + 64 = 120 bytes for groups with a second value, 16 + 32 + 64 = 112 for the others, 0
// for an unknown group.
int32_t UnitExchangeSize(int32_t group) {
  const int32_t head = HeadSize(group);
  return head == 0 ? 0 : head + kSymbolBytes + kNameBytes;
}

void UnitRecordToExchange(const UnitRecord& record, int32_t group, void* out) {
  auto* b = static_cast<std::byte*>(out);
  const auto* r = reinterpret_cast<const std::byte*>(&record);
  if (UnitExchangeSize(group) == static_cast<int32_t>(sizeof(UnitRecord))) {
    std::memcpy(b, r, sizeof(UnitRecord));
    return;
  }
  // Without the second value.
  std::memcpy(b, r, 8);
  // Resumes at offset 16, the choice byte, so that the 104 bytes from there on follow the factor
  // directly.
  std::memcpy(b + 8, r + 16, sizeof(UnitRecord) - 16);
}

// For a group in the 112-byte form, the record's second value stays as it was before the call.
void UnitRecordFromExchange(UnitRecord& record, int32_t group, const void* in) {
  const auto* b = static_cast<const std::byte*>(in);
  auto* r = reinterpret_cast<std::byte*>(&record);
  if (UnitExchangeSize(group) == static_cast<int32_t>(sizeof(UnitRecord))) {
    std::memcpy(r, b, sizeof(UnitRecord));
    return;
  }
  const double second = record.second;
  std::memcpy(r, b, 8);
  std::memcpy(r + 16, b + 8, sizeof(UnitRecord) - 16);
  record.second = second;
}

// Converts a record in exchange form in place: mode -1 closes the gap between symbol and name,
// mode 1 opens it again. For group 1100 with a symbol of 2 units and a name of 5, packing moves
// the name from offset 48 to 20 and gives a stored size of 16 + 2 * 7 = 30. The buffer must have
// the full exchange size in both modes.
void UdM(void* record, int32_t group, int32_t& storedSize, int32_t mode) {
  const int32_t head = HeadSize(group);
  if (head == 0) FatalError("UdM");
  auto* b = static_cast<std::byte*>(record);
  // Lengths outside their fields are taken as the field size, so nothing
  // beyond the record is ever moved.
  int8_t symbolLength;
  int8_t nameLength;
  std::memcpy(&symbolLength, b + head - 2, 1);
  std::memcpy(&nameLength, b + head - 1, 1);
  const int32_t sl = std::clamp<int32_t>(symbolLength, 0, 16);
  const int32_t nl = std::clamp<int32_t>(nameLength, 0, 32);
  std::byte* symbol = b + head;
  std::byte* name = symbol + kSymbolBytes;
  if (mode == -1) {
    // The two ranges can overlap when the symbol is short of its field by less than the name's
    // length, hence memmove.
    std::memmove(symbol + 2 * sl, name, static_cast<size_t>(2 * nl));
    storedSize = head + 2 * (sl + nl);
  } else if (mode == 1) {
    // The name has to move out before the rest of the symbol field is zeroed, because the packed
    // name begins inside that field.
    std::memmove(name, symbol + 2 * sl, static_cast<size_t>(2 * nl));
    std::memset(symbol + 2 * sl, 0, static_cast<size_t>(kSymbolBytes - 2 * sl));
    std::memset(name + 2 * nl, 0, static_cast<size_t>(kNameBytes - 2 * nl));
    storedSize = head + 2 * (sl + nl);
  }
}

void GetUnitRecords(UnitRecordSet& set) { std::copy(std::begin(g_records), std::end(g_records), set.records); }
void SetUnitRecords(const UnitRecordSet& set) { std::copy(std::begin(set.records), std::end(set.records), g_records); }

// A factor of 0 is refused because shown values are divided by it. The second value is tested only
// for groups whose exchange form carries it.
bool UnitRecordIsValid(const UnitRecord& r, int32_t group) {
  // The angle's format is never used (its values are always fixed-point),
  // and program start leaves it 0.
  const int32_t lowestFormat = group == 1000 ? 0 : 1;
  if (r.format < lowestFormat || r.format > 3 || r.digits > kMaxUnitDigits) return false;
  if (!std::isfinite(r.factor) || r.factor == 0.0) return false;
  return UnitExchangeSize(group) != static_cast<int32_t>(sizeof(UnitRecord)) || std::isfinite(r.second);
}

// Reads a count, then for each entry a group, a size and a packed record. On failure the set may
// already hold some of the new records, so callers pass a copy and drop it. If a group occurs
// twice, the later entry wins.
bool ParseUdMBlock(ByteReader& reader, UnitRecordSet& set) {
  int32_t count = 0;
  // Each entry takes at least 8 bytes for group and size, so an impossible count is refused before
  // the loop; the 64-bit product cannot overflow.
  if (!reader.Int(count) || count < 0 || int64_t{count} * 8 > reader.Remaining()) return false;
  for (int32_t i = 0; i < count; ++i) {
    int32_t group = 0;
    int32_t size = 0;
    if (!reader.Int(group) || !reader.Int(size) || size < 0 || !reader.Has(size)) return false;
    const int32_t index = IndexOf(group);
    if (index < 0) {
      // Entries of groups not kept here are passed over by their size, without looking at their
      // content.
      reader.Skip(size);
      continue;
    }
    const int32_t head = HeadSize(group);
    // Guarantees that both length bytes are present and that the entry fits the buffer.
    if (size < head || size > UnitExchangeSize(group)) return false;
    alignas(8) std::byte buffer[sizeof(UnitRecord)] = {};
    reader.Bytes(buffer, size);
    int8_t symbolLength;
    int8_t nameLength;
    std::memcpy(&symbolLength, buffer + head - 2, 1);
    std::memcpy(&nameLength, buffer + head - 1, 1);
    // UdM would clamp bad lengths silently, so they are refused here first; the size must also
    // match them exactly, e.g. 30 for a 16-byte head with lengths 2 and 5.
    if (symbolLength < 0 || symbolLength > 16 || nameLength < 0 || nameLength > 32 ||
        head + 2 * (symbolLength + nameLength) != size) {
      return false;
    }
    int32_t stored = 0;
    UdM(buffer, group, stored, 1);
    // Starts from the record already in the set, so a group stored without a second value keeps
    // the present one.
    UnitRecord record = set.records[index];
    UnitRecordFromExchange(record, group, buffer);
    if (!UnitRecordIsValid(record, group)) return false;
    set.records[index] = record;
  }
  return true;
}

// Packs a copy of each record, leaving the shared table in its full form. The layout is the one
// ParseUdMBlock reads.
void AppendUdMBlock(std::vector<std::byte>& out) {
  AppendInt(out, kUnitRecordCount);
  for (int32_t i = 0; i < kUnitRecordCount; ++i) {
    const int32_t group = kKeptUnitGroups[i];
    alignas(8) std::byte buffer[sizeof(UnitRecord)] = {};
    UnitRecordToExchange(g_records[i], group, buffer);
    int32_t stored = 0;
    UdM(buffer, group, stored, -1);
    AppendInt(out, group);
    AppendInt(out, stored);
    AppendBytes(out, buffer, static_cast<size_t>(stored));
  }
}

// Reads a block at the current position of a larger file. The bytes taken may run past the block,
// so the position is set afterwards from what the parser consumed.
bool ReadUdMBlock(FileHandle handle) {
  // A size that cannot be got, or one of any magnitude, is no internal error.
  const int64_t size = platform::FileSize(handle);
  const int64_t here = platform::FileTell(handle);
  if (size < 0 || here < 0 || here > size) return false;
  // No block is longer than a whole units file may be: no more of the file
  // is read, and a block that does not end within it is damaged.
  std::vector<std::byte> bytes(static_cast<size_t>(std::min(size - here, kMaxUnitsFileBytes)));
  // A read that fails is no shorter block: nothing of it is taken.
  if (!bytes.empty() && platform::FileRead(handle, bytes.data(), bytes.size()) != static_cast<int64_t>(bytes.size())) {
    platform::FileSeek(handle, here);
    return false;
  }
  ByteReader reader(bytes.data(), static_cast<int64_t>(bytes.size()));
  UnitRecordSet set;
  GetUnitRecords(set);
  const bool ok = ParseUdMBlock(reader, set);
  // Leave the file right after the block (or where it was, when refused).
  platform::FileSeek(handle, ok ? here + reader.Position() : here);
  if (ok) SetUnitRecords(set);
  return ok;
}

void WriteUdMBlock(FileHandle handle) {
  std::vector<std::byte> bytes;
  AppendUdMBlock(bytes);
  WriteFile(handle, 0, bytes.data(), static_cast<int32_t>(bytes.size()));
}

bool LoadUdMFile(FileHandle handle, const char* path) {
  std::vector<std::byte> bytes;
  if (!ReadWholeDataFile(handle, path, kMaxUnitsFileBytes, bytes)) return false;
  std::byte first[24] = {};
  // A shorter file leaves the header bytes zero, and CheckFileHeader also gets the real size to
  // judge by.
  if (bytes.size() >= 24) std::memcpy(first, bytes.data(), 24);
  FileHeader expected;
  UdMFileHeader(expected);
  const FileHeader found = HeaderFromBytes(first);
  int32_t refuse = 0;
  CheckFileHeader(found, expected, path, static_cast<int32_t>(std::min<size_t>(bytes.size(), 0x7fffffff)), 1,
                  refuse);
  if (refuse == 0) OlderVersionRefusal(found, expected, path, 1, refuse);
  if (refuse != 0) return false;
  ByteReader reader(bytes.data() + 24, static_cast<int64_t>(bytes.size()) - 24);
  UnitRecordSet set;
  GetUnitRecords(set);
  // Bytes left over after the block do not cause a refusal.
  if (!ParseUdMBlock(reader, set)) {
    MsgBoxPath(kStrIncompatible, kBoxError, path, kPathRecordSize);
    return false;
  }
  SetUnitRecords(set);
  CleanFlag() = 0;
  return true;
}

// Checks the header of an existing file before replacing it; with handle 0 or an empty file there
// is nothing to check and the size stays 0.
bool SaveUdMFile(FileHandle handle, const char* path) {
  int64_t size = 0;
  std::byte first[24] = {};
  if (handle != 0 && !ReadHeaderBytes(handle, first, size)) {
    // The file there, whatever it is, is not written over unread.
    ReportUnreadableFile(path);
    return false;
  }
  if (size > 0) {
    FileHeader expected;
    UdMFileHeader(expected);
    int32_t refuse = 0;
    CheckFileHeader(HeaderFromBytes(first), expected, path, static_cast<int32_t>(std::min<int64_t>(size, 0x7fffffff)),
                    2, refuse);
    if (refuse != 0) return false;
  }
  FileHeader header;
  UdMFileHeader(header);
  std::vector<std::byte> bytes;
  AppendBytes(bytes, &header, sizeof header);
  AppendUdMBlock(bytes);
  if (!WriteWholeFile(handle, path, bytes)) {
    MsgBoxPath(kStrWriteError, kBoxError, path, kPathRecordSize);
    return false;
  }
  return true;
}

// Loads the named file from the folder derived from the program's location. With no program
// location, a path too long for a PathRecord or a file that does not open, it returns quietly and
// the present records stay.
void AutoLoadUdM(const char* fileName) {
  const GVBlock& gv = GV();
  if (gv.programParent.Length() == 0 && gv.programName.Length() == 0) return;
  PathRecord folder;
  GetFileCName(folder, gv.programParent, kPieceProgramName);
  PathRecord path;
  std::string full(folder.text, static_cast<size_t>(folder.Length()));
  full += '/';
  full += fileName;
  if (!path.Assign(full.data(), full.size())) return;
  FileHandle handle = 0;
  OpenFile(handle, path.text, kOpenExisting, kRead);
  if (handle == 0) return;
  LoadUdMFile(handle, path.text);
  CloseFile(handle, path.text, 0);
}

// A positive code names a kept group and takes its record's settings. A negative code is -(mode *
// 1000 + decimals * 100 + quantity), its factor derived from the length, force and angle records:
// -1232 gives fixed format, 2 decimals and force times length squared.
void ParametriUdM(int32_t code, double& factor, int32_t& formatMode, int32_t& digits, int32_t& plusFlag) {
  if (code > 0) {
    const UnitRecord* r = UnitGroupRecord(code);
    if (r == nullptr) FatalError("ParametriUdM");
    factor = r->factor;
    // The angle record's own format may be 0, so fixed format is put in its place.
    formatMode = code == 1000 ? 1 : r->format;
    digits = r->digits;
    plusFlag = r->flags & 1;
    return;
  }
  if (code == 0) FatalError("ParametriUdM");
  const int32_t c = -code;
  const int32_t m = c / 1000;
  const int32_t d = (c / 100) % 10;
  const int32_t q = c % 100;
  if (m < 1 || m > 3) FatalError("ParametriUdM");
  const UnitRecord* len = UnitGroupRecord(1100);
  const UnitRecord* force = UnitGroupRecord(1400);
  const UnitRecord* angle = UnitGroupRecord(1000);
  if (len == nullptr || force == nullptr || angle == nullptr) FatalError("ParametriUdM");
  const double e = len->factor;
  const double f = force->factor;
  const double a = angle->factor;
  // Shown values are divided by the factor, so inverse lengths need the reciprocal: with a length
  // factor of 1000, case 21 gives 0.001, and an internal 0.002 is shown as 2.
  switch (q) {
    case 0: case 20: factor = 1.0; break;
    case 11: factor = e; break;
    case 12: factor = e * e; break;
    case 13: factor = e * e * e; break;
    case 14: factor = e * e * e * e; break;
    case 21: factor = 1.0 / e; break;
    case 22: factor = 1.0 / (e * e); break;
    case 30: factor = f; break;
    case 31: factor = f * e; break;
    case 32: factor = f * e * e; break;
    case 41: factor = f / e; break;
    case 42: factor = f / (e * e); break;
    case 43: factor = f / (e * e * e); break;
    case 50: factor = a; break;
    case 51: factor = a / e; break;
    case 52: factor = a / (e * e); break;
    default: FatalError("ParametriUdM");
  }
  formatMode = m;
  digits = d;
  plusFlag = 0;
}

// The caller's buffer must hold 16 units. A symbol of 16 units leaves no terminating zero, so the
// length must be used; a group that is not kept gives length 0.
void ValuesUdM(int32_t group, char16_t* symbol, int32_t& length) {
  std::fill(symbol, symbol + 16, u'\0');
  length = 0;
  const UnitRecord* r = UnitGroupRecord(group);
  if (r == nullptr) return;
  length = std::clamp<int32_t>(r->symbolLength, 0, 16);
  std::copy(r->symbol, r->symbol + length, symbol);
}

namespace state_reset {
// Leaves every factor at 0, which cannot serve as a divisor, so InitUnitRecords has to run again
// before values are shown.
void UnitsState() {
  for (UnitRecord& r : g_records) r = UnitRecord{};
}
}  // namespace state_reset

}  // namespace ek
