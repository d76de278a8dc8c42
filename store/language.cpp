/*
 * Loads a language's translations into one memory block and looks texts up in it; in recording
 * mode it gathers report texts for translators instead. LanguageLoad opens and checks the file
 * through LanguageOpen, reads it whole and lets ParseTable rebuild it without the source texts,
 * and LanguageText then searches the result. Recording goes through LanguageResource in the order
 * start, record, write, with g_recording keeping the open file and the list between calls.
 * LanguageSwitch selects which of the two uses is possible, and TextLayerMode must also be 2 for a
 * lookup or 1 for a recorded text.
 */
#include "store/language.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file.h"
#include "bridge/bridge.h"
#include "store/file_reads.h"
#include "resources/string_ids.h"
#include "store/byte_appender.h"
#include "store/byte_reader.h"
#include "store/file_dialogs.h"
#include "store/file_io.h"
#include "store/memory_blocks.h"
#include "store/paths.h"
#include "store/whole_file_write.h"
#include "store/file_header.h"
#include "store/gv_block.h"
#include "store/messages.h"
#include "store/process_state.h"

namespace ek {
namespace {

// Language files larger than this are not language files.
constexpr int64_t kMaxLanguageFileBytes = 64 * 1024 * 1024;

// The table in memory: int32 N; N pairs {id, units}; the N texts one after
// the other. An empty table is a block of 64 bytes with N = 0.
MemBlock g_table = 0;

struct TablePair {
  int32_t id;
  int32_t units;
};
// Positions in the table are computed as 4 + 8 * i, so padding in the pair would shift every text.
static_assert(sizeof(TablePair) == 8);

// One recorded text: its length, 0, its id, then room for the text.
struct RecordedEntry {
  // The first three fields are written to the translator file as they stand, as its entry {a, b,
  // id}; their order is part of the file layout.
  int32_t length;
  int32_t zero;
  int32_t id;
  char16_t text[kRecordedTextUnits];
};
static_assert(sizeof(RecordedEntry) == 12 + 2 * kRecordedTextUnits);
static_assert(offsetof(RecordedEntry, text) == 12);

constexpr int32_t kRecordingStep = 100;  // entries the list grows by

// Owns the open file and the list. A non-zero file is the mark of a running recording, which modes
// 2 and 3 test.
struct Recording {
  FileHandle file = 0;
  PathRecord path;
  MemBlock list = 0;
  int32_t capacity = 0;  // entries
  int32_t count = 0;
};
Recording g_recording;

int32_t GetInt(const std::byte* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The pointer is good only until the list is replaced by a larger block; fetch it again after
// that.
RecordedEntry* Entries() { return BlockAs<RecordedEntry>(g_recording.list); }

// Can be called with nothing open: zero handles are skipped, and the reset marks the recording as
// ended.
void StopRecording() {
  Recording& r = g_recording;
  if (r.file != 0) CloseFile(r.file, r.path.text, 0);
  if (r.list != 0) Deallocate(r.list);
  r = Recording{};
}

// Relies on the language ids being consecutive from Italian to German, as do the walk in
// LanguageNext and the name index in LanguageFilePath.
bool IsLanguage(int32_t id) { return id >= kLanguageItalian && id <= kLanguageGerman; }

// Does the language's table file open and pass its check?
bool LanguageAvailable(int32_t id) {
  FileHandle handle = 0;
  LanguageOpen(id, handle);
  if (handle == 0) return false;
  PathRecord path;
  LanguageFilePath(id, path);
  CloseFile(handle, path.text, 0);
  return true;
}

// Checks the bytes of a table file into a new table block; false (nothing
// allocated) when its counts or sizes do not fit the file.
bool ParseTable(const std::vector<std::byte>& file, MemBlock& table) {
  ByteReader r(file.data(), static_cast<int64_t>(file.size()));
  int32_t n = 0;
  // The product is taken in 64 bits: a count of 400,000,000 asks for 4,800,000,000 bytes, which
  // would wrap in 32 bits and could pass the test.
  if (!r.Skip(sizeof(FileHeader)) || !r.Int(n) || n < 0 || int64_t{n} * 12 > r.Remaining()) return false;
  const std::byte* entries = r.Here();
  r.Skip(int64_t{n} * 12);
  int64_t textUnits = 0;
  int64_t translatedUnits = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t a = GetInt(entries + 12 * i);
    const int32_t b = GetInt(entries + 12 * i + 4);
    if (a < 0 || b < 0) return false;
    textUnits += int64_t{a} + b;
    translatedUnits += b;
  }
  // Two bytes per unit. With this checked, the skips and copies in the second loop stay within the
  // file, which is why their results are not tested.
  if (textUnits * 2 > r.Remaining()) return false;
  // Only translations are kept: two entries with b = 5 and b = 3 need 4 + 16 + 16 = 36 bytes,
  // whatever the length of their source texts.
  const int64_t size = 4 + 8 * int64_t{n} + 2 * translatedUnits;
  if (size > INT32_MAX) return false;
  // Comes after the last check, so a refused file leaves the caller's handle untouched.
  Allocate(table, static_cast<int32_t>(size));
  std::byte* out = BlockData(table);
  std::memcpy(out, &n, 4);
  std::byte* text = out + 4 + 8 * int64_t{n};
  for (int32_t i = 0; i < n; ++i) {
    const int32_t a = GetInt(entries + 12 * i);
    const int32_t b = GetInt(entries + 12 * i + 4);
    // The file stores the id last, at byte 8 of the entry; the pair in memory has it first.
    const TablePair pair{GetInt(entries + 12 * i + 8), b};
    std::memcpy(out + 4 + 8 * int64_t{i}, &pair, sizeof pair);
    r.Skip(int64_t{a} * 2);  // the source text
    r.Bytes(text, int64_t{b} * 2);
    text += int64_t{b} * 2;
  }
  return true;
}

// Recording mode 1: a new translator file and an empty list.
void StartRecording() {
  // A recording still open from an earlier start is ended first, so that no
  // handle or list is lost; its file stays as it was created.
  StopRecording();
  char path[kPathRecordSize] = {};
  const GVBlock& gv = GV();
  // After a cancelled dialog no file is open, so the later modes 2 and 3 do nothing.
  if (SaveFileDialog(gv.mainWindow, gv.resourceHandle, 18155, 18156, 16979, path, kPathRecordSize, 1) != 1) return;
  FileHandle handle = 0;
  OpenFile(handle, path, kCreateAlways, kWrite);
  if (handle == 0) {
    MsgBoxPath(kStrCannotOpen, kBoxError, path, kPathRecordSize);
    return;
  }
  Recording& r = g_recording;
  r.file = handle;
  r.path.Assign(path);
  r.capacity = kRecordingStep;
  Allocate(r.list, r.capacity * static_cast<int32_t>(sizeof(RecordedEntry)));
  r.count = 0;
}

// Recording mode 2.
void RecordText(int32_t id, const char16_t* text, int32_t capacity) {
  Recording& r = g_recording;
  if (r.file == 0 || TextLayerMode() != 1) return;
  // LenUCString gives 0 when it finds no terminator within the capacity, so such a text is skipped
  // like an empty one. A text of 1500 units is cut to 1024.
  const int32_t length = std::min(LenUCString(text, capacity), kRecordedTextUnits);
  if (length == 0) return;  // an empty text gives translators nothing to do
  RecordedEntry* entries = Entries();
  for (int32_t i = 0; i < r.count; ++i) {
    // The first text recorded for an id stays, even if a later one differs.
    if (entries[i].id == id) return;
  }
  // A full list moves to a block with 100 more entries. The old block is freed only after its
  // entries are copied.
  if (r.count == r.capacity) {
    MemBlock grown = 0;
    Allocate(grown, (r.capacity + kRecordingStep) * static_cast<int32_t>(sizeof(RecordedEntry)));
    std::memcpy(BlockData(grown), BlockData(r.list), static_cast<size_t>(r.count) * sizeof(RecordedEntry));
    Deallocate(r.list);
    r.list = grown;
    r.capacity += kRecordingStep;
    // The earlier pointer refers to the block just freed.
    entries = Entries();
  }
  RecordedEntry& e = entries[r.count++];
  e.length = length;
  e.zero = 0;
  e.id = id;
  // No terminator is added, since a text may fill all the room; readers must go by length.
  std::copy(text, text + length, e.text);
}

// Recording mode 3: the translator file, then the end of this recording.
void WriteTranslatorFile() {
  Recording& r = g_recording;
  if (r.file == 0) return;
  std::vector<std::byte> bytes;
  FileHeader header;
  LngFileHeader(header);
  AppendBytes(bytes, &header, sizeof header);
  AppendInt(bytes, r.count);
  const RecordedEntry* entries = Entries();
  // All entry heads come first, then all texts. Two texts of 5 and 3 units give 24 + 4 + 2 * 12 +
  // 16 = 68 bytes.
  for (int32_t i = 0; i < r.count; ++i) AppendBytes(bytes, &entries[i], 12);
  for (int32_t i = 0; i < r.count; ++i) {
    AppendBytes(bytes, entries[i].text, static_cast<size_t>(entries[i].length) * 2);
  }
  const bool written = WriteWholeFile(r.file, r.path.text, bytes);
  // Copied because StopRecording clears the recording's path, which the message still needs.
  const PathRecord path = r.path;
  StopRecording();
  if (!written) MsgBoxPath(kStrWriteError, kBoxError, path.text, kPathRecordSize);
}

}  // namespace

int32_t& LanguageSwitch() { return GV().languageSwitch; }

int32_t& TextLayerMode() {
  static int32_t value = 0;
  return value;
}

void LanguageNext(int32_t& id) {
  if (LanguageSwitch() != 1) {
    id = 0;
    return;
  }
  // Italian is offered without looking for its table file.
  if (id == 0) {
    id = kLanguageItalian;
    return;
  }
  if (id == kLanguageGerman) {
    id = 0;
    return;
  }
  // An unknown id ends in LanguageFilePath's fatal error, reached through LanguageOpen.
  if (!IsLanguage(id)) {
    FileHandle none = 0;
    LanguageOpen(id, none);  // fatal
  }
  // Ids only rise, so the walk cannot repeat. With just the German file available, Italian leads
  // straight to German, and the next call gives 0.
  for (int32_t next = id + 1; next <= kLanguageGerman; ++next) {
    if (LanguageAvailable(next)) {
      id = next;
      return;
    }
  }
  id = 0;
}

bool LanguageFilePath(int32_t id, PathRecord& path) {
  static constexpr const char* kNames[] = {"-Italiano.LNG", "-Inglese.LNG", "-Francese.LNG", "-Spagnolo.LNG",
                                           "-Tedesco.LNG"};
  path = PathRecord{};
  if (!IsLanguage(id)) FatalError("LanguageOpen");
  const GVBlock& gv = GV();
  if (gv.programName.Length() == 0) return false;
  // "    -Tedesco.LNG": the four blanks become the program code, then every
  // blank left is removed.
  std::string name(4, ' ');
  // A zero byte in the code word stays a blank and is removed below, so the code "EK" gives
  // "EK-Tedesco.LNG".
  for (int32_t i = 0; i < 4; ++i) {
    if (gv.programCodeWord[i] != '\0') name[static_cast<size_t>(i)] = gv.programCodeWord[i];
  }
  // The order of kNames must follow the language ids.
  name += kNames[id - kLanguageItalian];
  name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
  std::string full(gv.programParent.text, static_cast<size_t>(gv.programParent.Length()));
  full += '/';
  full.append(gv.programName.text, static_cast<size_t>(gv.programName.Length()));
  full += "/System/";
  full += name;
  return path.Assign(full.data(), full.size());
}

void LanguageOpen(int32_t id, FileHandle& handle) {
  handle = 0;
  PathRecord path;
  if (!LanguageFilePath(id, path)) return;
  OpenFile(handle, path.text, kOpenExisting, kRead);
  if (handle == 0) return;
  int32_t refuse = 0;
  CheckLanguageFileHeader(handle, path.text, 1, refuse);
  if (refuse != 0) {
    // The caller has to close only a non-zero handle; a refused file is already closed here.
    CloseFile(handle, path.text, 0);
    handle = 0;
  }
}

void CheckLanguageFileHeader(FileHandle handle, const char* path, int32_t mode, int32_t& refuse) {
  refuse = 0;
  if (handle == 0) {
    refuse = 1;
    return;
  }
  int64_t size = 0;
  std::byte first[24] = {};
  if (!ReadHeaderBytes(handle, first, size)) {
    ReportUnreadableFile(path);
    refuse = 1;
    return;
  }
  FileHeader expected;
  LngFileHeader(expected);
  const FileHeader found = HeaderFromBytes(first);
  // The header check takes a 32-bit size, so a larger file is passed on as INT32_MAX rather than
  // as a wrapped value.
  const int32_t fileSize = static_cast<int32_t>(std::clamp<int64_t>(size, 0, INT32_MAX));
  CheckFileHeader(found, expected, path, fileSize, mode, refuse);
  // Asked only of a header that passed the first check, so a file already refused is not judged
  // twice.
  if (refuse == 0) OlderVersionRefusal(found, expected, path, mode, refuse);
}

void LanguageTableNew() {
  if (g_table != 0) Deallocate(g_table);
  // Allocate zero-fills the block, so its first word already reads as N = 0.
  Allocate(g_table, 64);
}

void LanguageTableFree() {
  if (g_table != 0) Deallocate(g_table);
}

namespace state_reset {
void LanguageState() {
  StopRecording();
  LanguageTableFree();
  g_table = 0;
  TextLayerMode() = 0;
}
}  // namespace state_reset

void LanguageLoad(int32_t id) {
  // Emptying the table first means that every early return below leaves no texts of the previous
  // language in use.
  LanguageTableNew();
  if (id == 0 || LanguageSwitch() != 1) return;
  FileHandle handle = 0;
  LanguageOpen(id, handle);
  if (handle == 0) return;
  PathRecord path;
  LanguageFilePath(id, path);
  MemBlock table = 0;
  std::vector<std::byte> file;
  const bool read = ReadWholeDataFile(handle, path.text, kMaxLanguageFileBytes, file);
  CloseFile(handle, path.text, 0);
  if (!read) return;
  if (!ParseTable(file, table)) {
    MsgBoxPath(kStrIncompatible, kBoxError, path.text, kPathRecordSize);
    return;
  }
  // The empty table is given up only once the new one is complete; g_table then owns the parsed
  // block.
  Deallocate(g_table);
  g_table = table;
}

int32_t LanguageTableCount() { return g_table == 0 ? 0 : GetInt(BlockData(g_table)); }

void LanguageText(int32_t id, char16_t* text, int32_t capacity, int32_t& length) {
  length = 0;
  if (TextLayerMode() != 2 || text == nullptr || capacity <= 0) return;
  const int32_t n = LanguageTableCount();
  if (n <= 0) return;
  const std::byte* block = BlockData(g_table);
  const std::byte* texts = block + 4 + 8 * int64_t{n};
  // Texts have no stored positions, so the units of the entries passed are added up. With pairs
  // {10, 5} and {20, 3}, the text of id 20 starts at unit 5, byte 4 + 16 + 10 = 30 of the block.
  int64_t offset = 0;  // units before the entry's text
  for (int32_t i = 0; i < n; ++i) {
    TablePair pair;
    std::memcpy(&pair, block + 4 + 8 * int64_t{i}, sizeof pair);
    if (pair.id == id) {
      // One unit is kept for the terminator: a capacity of 4 takes at most 3 units.
      const int32_t kept = std::min(pair.units, capacity - 1);
      std::memcpy(text, texts + 2 * offset, static_cast<size_t>(kept) * 2);
      text[kept] = 0;
      length = kept;
      return;
    }
    offset += pair.units;
  }
}

void LanguageResource(int32_t id, const char16_t* text, int32_t capacity, int32_t mode) {
  // Tested before the switch, so a wrong mode is fatal even when recording is off.
  if (mode < 1 || mode > 3) FatalError("LanguageResource");
  if (LanguageSwitch() != -1) return;
  switch (mode) {
    case 1: StartRecording(); break;
    case 2: RecordText(id, text, capacity); break;
    default: WriteTranslatorFile(); break;
  }
}

int32_t LanguageRecordedCount() { return g_recording.count; }

}  // namespace ek
