// The message list and the message boxes.
#include "store/messages.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "platform/utf8.h"
#include "resources/string_ids.h"
#include "store/file_failures.h"
#include "store/gv_block.h"
#include "store/ucstring.h"

namespace ek {
namespace {

// Capacity of the texts an entry is built from, and the most of an entry shown.
constexpr int32_t kEntryCapacity = 256;
constexpr int32_t kShownUnits = 254;
// Capacities of the box texts.
constexpr int32_t kBoxCapacity = 512;
constexpr int32_t kLinesCapacity = 1024;  // 1023 units and the terminator

// Returns a copy, which stays valid when GrowBlock later replaces the block. The index is not
// checked: callers keep it from 0 to count - 1.
MessageEntry EntryAt(const MessageList& list, int32_t index) {
  MessageEntry e;
  std::memcpy(&e, BlockData(list.entries) + static_cast<size_t>(index) * sizeof(MessageEntry), sizeof e);
  return e;
}

// The text of an entry, at most kShownUnits units.
std::u16string EntryText(const MessageList& list, const MessageEntry& e) {
  // Only the shown text is cut, not the stored one: an entry of 600 bytes is 300 units and gives
  // 254.
  const int32_t units = std::min(e.bytes / 2, kShownUnits);
  std::u16string text(static_cast<size_t>(std::max(units, 0)), u'\0');
  if (units > 0) {
    std::memcpy(text.data(), BlockData(list.texts) + (e.position - 1), static_cast<size_t>(units) * 2);
  }
  return text;
}

// Makes room for two bytes per unit, then shrinks the string to the length the conversion returns.
std::string ToAnsi(const char16_t* text, int32_t units) {
  std::string out(static_cast<size_t>(std::max(units, 0)) * 2, '\0');
  out.resize(static_cast<size_t>(UCStringToAnsi(text, out.data(), units)));
  return out;
}

std::string ToAnsi(const std::u16string& text) { return ToAnsi(text.data(), static_cast<int32_t>(text.size())); }

std::u16string Loaded(int32_t id, int32_t capacity) {
  std::vector<char16_t> buf(static_cast<size_t>(capacity));
  const int32_t n = LoadUCString(id, buf.data(), capacity);
  return std::u16string(buf.data(), static_cast<size_t>(n));
}

// The caption and style of a box kind.
struct BoxStyle {
  int32_t captionId;
  uint32_t type;
};

// A kind that is not matched gets the error style. That includes kBoxPlain wherever plainAllowed
// is false, which is every caller but MsgBox.
BoxStyle StyleOf(int32_t kind, bool plainAllowed) {
  if (kind == kBoxWarning) return {kStrCaptionWarning, kMbOk | kMbIconWarning};
  if (kind == kBoxPlain && plainAllowed) return {kBlankLine, kMbOk};
  return {kStrError, kMbOk | kMbIconError};
}

// The capacity bounds the search for the end of the text, so it must count the terminator and not
// exceed the buffer.
int32_t Show(const char16_t* text, int32_t capacity, const BoxStyle& style) {
  const std::string t = ToAnsi(text, LenUCString(text, capacity));
  const std::string c = ToAnsi(Loaded(style.captionId, 256));
  return ShowMessageBox(GV().mainWindow, t.c_str(), c.c_str(), style.type);
}

// Fills `buffer` with the string and the UTF-16 text at its first "[§V]".
void WithText(int32_t id, char16_t* buffer, int32_t capacity, const char16_t* inserted, int32_t insertedCapacity) {
  LoadUCString(id, buffer, capacity);
  InsertUCStringToUCString(buffer, capacity, inserted, insertedCapacity);
}

}  // namespace

// ---- the list ----------------------------------------------------------------

namespace {

// The list as MsgListInit begins it, holding no block.
void ClearList(MessageList& list) {
  list.entries = 0;
  list.entriesCapacity = 0;
  list.count = 0;
  list.errors = 0;
  list.texts = 0;
  list.textsCapacity = 0;
  list.textBytes = 0;
  list.nextPosition = 0;
}

}  // namespace

// Either handle alone calls for freeing: MsgListInit may have been ended by short memory after its
// first block.
MessageList::~MessageList() {
  if (entries != 0 || texts != 0) MsgListFree(*this);
}

void MsgListInit(MessageList& list) {
  // A list in use can be begun again; its old blocks are released here, or their handles would be
  // lost.
  if (list.entries != 0 || list.texts != 0) MsgListFree(list);
  ClearList(list);
  list.entriesCapacity = Allocate(list.entries, 64);
  list.textsCapacity = Allocate(list.texts, 64);
  list.count = 0;
  list.errors = 0;
  list.textBytes = 0;
  // Positions count bytes from 1, so the readers and writers of texts subtract 1. ClearList leaves
  // 0, which is no valid position: a list needs MsgListInit before its first entry.
  list.nextPosition = 1;
}

void MsgListFree(MessageList& list) {
  if (list.entries != 0) Deallocate(list.entries);
  if (list.texts != 0) Deallocate(list.texts);
  ClearList(list);
}

// The text must not lie in list.texts, because growing that block frees the old one before the
// copy. A null text or a negative length still adds an entry, with 0 bytes.
void MsgListAddText(MessageList& list, const char16_t* text, int32_t units, int32_t severity) {
  const int32_t n = text == nullptr ? 0 : std::max(units, 0);
  const int32_t bytes = n * 2;
  const int32_t entryBytes = static_cast<int32_t>(sizeof(MessageEntry));
  // Both blocks grow before count, textBytes or nextPosition change, so a command ended here by
  // short memory leaves the entries as they were.
  GrowBlock(list.entries, list.entriesCapacity, (list.count + 1) * entryBytes, list.count * entryBytes);
  GrowBlock(list.texts, list.textsCapacity, list.textBytes + bytes, list.textBytes);
  MessageEntry e;
  e.position = list.nextPosition;
  e.bytes = bytes;
  e.severity = severity;
  if (bytes > 0) std::memcpy(BlockData(list.texts) + (e.position - 1), text, static_cast<size_t>(bytes));
  std::memcpy(BlockData(list.entries) + static_cast<size_t>(list.count) * sizeof(MessageEntry), &e, sizeof e);
  ++list.count;
  if (severity == kSeverityError) ++list.errors;
  list.textBytes += bytes;
  list.nextPosition += bytes;
}

// Drops the entries from index count on and keeps the blocks at their size. A count that is
// negative or not below the present one changes nothing.
void MsgListTruncate(MessageList& list, int32_t count) {
  if (count < 0 || count >= list.count) return;
  int32_t errors = 0;
  int32_t textBytes = 0;
  for (int32_t i = 0; i < count; ++i) {
    const MessageEntry e = EntryAt(list, i);
    if (e.severity == kSeverityError) ++errors;
    // Texts lie one after another without gaps, so the bytes kept also tell where the next text
    // goes: entries of 10, 6 and 4 bytes cut to two give textBytes 16 and nextPosition 17.
    textBytes += e.bytes;
  }
  list.count = count;
  list.errors = errors;
  list.textBytes = textBytes;
  list.nextPosition = textBytes + 1;
}

void MsgListAddId(MessageList& list, int32_t id, int32_t severity) {
  char16_t text[kEntryCapacity];
  const int32_t n = LoadUCString(id, text, kEntryCapacity);
  MsgListAddText(list, text, n, severity);
}

void MsgListAddIdInt(MessageList& list, int32_t id, int32_t value, int32_t severity) {
  char16_t text[kEntryCapacity];
  LoadUCString(id, text, kEntryCapacity);
  // The length is taken after the insertion, since the number changes it.
  const int32_t n = InsertIValuesToUCString(text, kEntryCapacity, &value, 1);
  MsgListAddText(list, text, n, severity);
}

void MsgListAddIdInt2(MessageList& list, int32_t id, int32_t value1, int32_t value2, int32_t severity) {
  char16_t text[kEntryCapacity];
  LoadUCString(id, text, kEntryCapacity);
  // One value per call, value1 first; the length comes from the last insertion.
  InsertIValuesToUCString(text, kEntryCapacity, &value1, 1);
  const int32_t n = InsertIValuesToUCString(text, kEntryCapacity, &value2, 1);
  MsgListAddText(list, text, n, severity);
}

void MsgListAddIdText(MessageList& list, int32_t id, const char* text, int32_t length, int32_t severity) {
  // The 8-bit text through the code page (not byte by byte, which would turn
  // the Windows-1252 letters 0x80-0x9F into control codes), terminated.
  const int32_t n = text == nullptr ? 0 : std::clamp(length, 0, kEntryCapacity - 1);
  // At most 255 units, which leaves the last place for the terminator. The length is taken as
  // given, without the search for a zero byte that MsgBoxText makes.
  char16_t inserted[kEntryCapacity];
  AnsiToUCString(text, inserted, n);
  inserted[n] = 0;
  char16_t buffer[kEntryCapacity];
  WithText(id, buffer, kEntryCapacity, inserted, kEntryCapacity);
  MsgListAddText(list, buffer, LenUCString(buffer, kEntryCapacity), severity);
}

// One entry is shown in a box, several through the scratch file. The result is 1 when an entry has
// kSeverityError and 0 otherwise, also for an empty list, whatever the user or the file does.
int32_t MsgListShow(MessageList& list, int32_t captionId, int32_t summary) {
  if (list.count <= 0) return 0;
  int32_t errors = 0;
  for (int32_t i = 0; i < list.count; ++i) {
    if (EntryAt(list, i).severity == kSeverityError) ++errors;
  }
  if (list.count == 1) {
    const MessageEntry e = EntryAt(list, 0);
    // A single entry takes its caption from its severity; captionId and summary play no part.
    const BoxStyle style = e.severity == kSeverityWarning ? StyleOf(kBoxWarning, false) : StyleOf(kBoxError, false);
    const std::u16string text = EntryText(list, e);
    const std::string t = ToAnsi(text);
    const std::string c = ToAnsi(Loaded(style.captionId, 256));
    ShowMessageBox(GV().mainWindow, t.c_str(), c.c_str(), style.type);
    return errors > 0 ? 1 : 0;
  }
  const FileHandle file = GV().scratchFile;
  // The scratch file is used again for each list, so writing starts from its beginning.
  SetFilePointer(file, 1);
  std::string out;
  for (int32_t i = 0; i < list.count; ++i) {
    out += ToAnsi(EntryText(list, EntryAt(list, i)));
    out += "\r\n";
  }
  if (summary == 1) {
    out += "\r\n";
    char16_t line[kEntryCapacity];
    LoadUCString(kStrErrorSummary, line, kEntryCapacity);
    // Counts the errors alone: five entries with two errors put 2 in the line.
    const int32_t n = InsertIValuesToUCString(line, kEntryCapacity, &errors, 1);
    out += ToAnsi(line, n);
    out += "\r\n";
  }
  WriteFile(file, 0, out.data(), static_cast<int32_t>(out.size()));
  // Without this the end of a longer earlier list would follow the new one.
  TruncateFile(file, 0);
  // One test covers both the write and the truncation.
  if (FileFailed(file)) {
    // A list that could not be written is not shown cut short: the write
    // error is, and the next list writes the file anew.
    ReportFileFailure();
    // Once reported, the failure is cleared so that it does not count against the next use of the
    // file.
    ForgetFileFailure(file);
    return errors > 0 ? 1 : 0;
  }
  // Writing moved the position, so it goes back to the start for the reader.
  SetFilePointer(file, 1);
  ShowErrorStream(file, captionId);
  return errors > 0 ? 1 : 0;
}

// ---- boxes -----------------------------------------------------------------

int32_t MsgBox(int32_t id, int32_t kind) {
  char16_t text[kBoxCapacity];
  LoadUCString(id, text, kBoxCapacity);
  return Show(text, kBoxCapacity, StyleOf(kind, true));
}

int32_t MsgBoxInt(int32_t id, int32_t kind, int32_t value) {
  char16_t text[kBoxCapacity];
  LoadUCString(id, text, kBoxCapacity);
  InsertIValuesToUCString(text, kBoxCapacity, &value, 1);
  return Show(text, kBoxCapacity, StyleOf(kind, false));
}

void MsgBoxInts(int32_t id, int32_t kind, const int32_t* values, int32_t count) {
  char16_t text[kBoxCapacity];
  LoadUCString(id, text, kBoxCapacity);
  // All values go in with one call, in the order of the array.
  InsertIValuesToUCString(text, kBoxCapacity, values, count);
  Show(text, kBoxCapacity, StyleOf(kind, false));
}

int32_t MsgBoxLines(const int32_t* ids, int32_t count, int32_t kind) {
  std::u16string all;
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0) all += u"\r\n";
    all += Loaded(ids[i], kBoxCapacity);
  }
  // Cuts the joined text, not the single lines: four strings of 300 units with three breaks make
  // 1206 units, of which 1023 stay.
  if (all.size() > static_cast<size_t>(kLinesCapacity - 1)) all.resize(static_cast<size_t>(kLinesCapacity - 1));
  return Show(all.c_str(), static_cast<int32_t>(all.size()) + 1, StyleOf(kind, false));
}

int32_t MsgBoxText(int32_t id, int32_t kind, const char* text, int32_t capacity) {
  // Up to its first zero (the whole capacity when it holds none).
  int32_t n = 0;
  if (text != nullptr) {
    while (n < capacity && text[n] != '\0') ++n;
  }
  // Keeps the last of the 512 places for the terminator; a null text has n = 0 and inserts
  // nothing.
  n = std::min(n, kBoxCapacity - 1);
  char16_t inserted[kBoxCapacity];
  AnsiToUCString(text, inserted, n);
  inserted[n] = 0;
  char16_t buffer[kBoxCapacity];
  WithText(id, buffer, kBoxCapacity, inserted, kBoxCapacity);
  return Show(buffer, kBoxCapacity, StyleOf(kind, false));
}

// A path of at most capacity bytes (to its first zero) as the UTF-16 text
// shown, terminated.
std::u16string PathShown(const char* path, int32_t capacity) {
  // Reads no further than capacity, so the path need not be terminated. It is decoded as UTF-8,
  // unlike the code-page text of MsgBoxText.
  const size_t n = path == nullptr || capacity <= 0 ? 0 : ::strnlen(path, static_cast<size_t>(capacity));
  return platform::Utf8ToUtf16(std::string_view(path == nullptr ? "" : path, n));
}

int32_t MsgBoxPath(int32_t id, int32_t kind, const char* path, int32_t capacity) {
  const std::u16string shown = PathShown(path, capacity);
  // The added 1 counts the terminator that c_str supplies.
  return MsgBoxUCString(id, kind, shown.c_str(), static_cast<int32_t>(shown.size()) + 1);
}

int32_t MsgBoxAskPath(int32_t id, const char* path, int32_t capacity) {
  const std::u16string shown = PathShown(path, capacity);
  return MsgBoxAsk(id, kBoxQuestion, shown.c_str(), static_cast<int32_t>(shown.size()) + 1);
}

// The capacity is that of the inserted text; the result is built in a buffer of its own.
int32_t MsgBoxUCString(int32_t id, int32_t kind, const char16_t* text, int32_t capacity) {
  char16_t buffer[kBoxCapacity];
  WithText(id, buffer, kBoxCapacity, text, capacity);
  return Show(buffer, kBoxCapacity, StyleOf(kind, false));
}

// The kind is ignored: the box has Yes and No under the warning caption, and the caller reads the
// answer from the result.
int32_t MsgBoxAsk(int32_t id, int32_t, const char16_t* text, int32_t capacity) {
  char16_t buffer[kBoxCapacity];
  WithText(id, buffer, kBoxCapacity, text, capacity);
  return Show(buffer, kBoxCapacity, BoxStyle{kStrCaptionWarning, kMbYesNo});
}

}  // namespace ek
