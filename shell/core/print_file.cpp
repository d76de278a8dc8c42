#include "shell/core/print_file.h"

#include <algorithm>
#include <string_view>

#include "platform/file.h"
#include "platform/whole_read.h"
#include "shell/core/message_boxes.h"
#include "shell/core/seams.h"
#include "store/whole_file_write.h"

namespace ek {
namespace {

// A print of the largest report is some megabytes; a scratch file larger
// than this is no print of the program's.
constexpr int64_t kMaxPrintBytes = int64_t{1} << 30;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsBlank(char c) { return IsLineEnd(c) || c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The white space and the delimiters of the format, which end its words.
bool IsWhite(char c) { return c == '\0' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool IsDelimiter(char c) { return std::string_view("()<>[]{}/%").find(c) != std::string_view::npos; }
bool EndsWord(std::string_view text, size_t at) { return at < text.size() && (IsWhite(text[at]) || IsDelimiter(text[at])); }

// Whether the word stands at `at`, wholly inside the text.
bool WordAt(std::string_view text, size_t at, std::string_view word) {
  return at <= text.size() && text.substr(at).starts_with(word);
}

// Past the end of the line at `at`: blanks, then at least one line end;
// npos when the line does not end there.
size_t PastLineEnd(std::string_view text, size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  if (at >= text.size() || !IsLineEnd(text[at])) return std::string_view::npos;
  while (at < text.size() && IsLineEnd(text[at])) ++at;
  return at;
}

size_t PastWhite(std::string_view text, size_t at) {
  while (at < text.size() && IsWhite(text[at])) ++at;
  return at;
}

// A number of the table or the trailer: decimal digits at `at`, at most
// ten (an offset of the table's width), moved past. False when none stands
// there or more follow.
constexpr size_t kMaxDigits = 10;
bool NumberAt(std::string_view text, size_t& at, uint64_t& value) {
  const size_t first = at;
  value = 0;
  while (at < text.size() && IsDigit(text[at])) {
    if (at - first == kMaxDigits) return false;
    value = value * 10 + static_cast<uint64_t>(text[at] - '0');
    ++at;
  }
  return at > first;
}

// Two numbers with white space between, as "N G" of an object or a reference.
bool NumberPairAt(std::string_view text, size_t& at, uint64_t& first, uint64_t& second) {
  if (!NumberAt(text, at, first)) return false;
  const size_t gap = at;
  at = PastWhite(text, at);
  return at > gap && NumberAt(text, at, second);
}

// Whether the object `number` of that generation begins at `at`, between
// `from` and `limit`, its "N G obj" standing after white space.
bool ObjectAt(std::string_view text, uint64_t at, uint64_t number, uint64_t generation, size_t from, size_t limit) {
  if (at < from || at == 0 || at >= limit || !IsWhite(text[at - 1])) return false;
  const std::string_view head = text.substr(0, limit);
  size_t here = static_cast<size_t>(at);
  uint64_t n = 0, g = 0;
  if (!NumberPairAt(head, here, n, g) || n != number || g != generation) return false;
  const size_t gap = here;
  here = PastWhite(head, here);
  return here > gap && WordAt(head, here, "obj") && EndsWord(head, here + 3);
}

// One entry of the table: ten digits of offset, a blank, five of
// generation, a blank, "n" in use or "f" free, a line end of two bytes.
constexpr size_t kEntryBytes = 20;
struct TableEntry {
  uint64_t offset = 0;
  uint64_t generation = 0;
  bool inUse = false;
};

bool EntryAt(std::string_view text, size_t at, TableEntry& entry) {
  if (at > text.size() || text.size() - at < kEntryBytes) return false;
  const std::string_view e = text.substr(at, kEntryBytes);
  const auto digits = [&](size_t from, size_t count, uint64_t& value) {
    value = 0;
    for (size_t i = from; i < from + count; ++i) {
      if (!IsDigit(e[i])) return false;
      value = value * 10 + static_cast<uint64_t>(e[i] - '0');
    }
    return true;
  };
  if (!digits(0, 10, entry.offset) || e[10] != ' ' || !digits(11, 5, entry.generation) || e[16] != ' ') return false;
  if (e[17] != 'n' && e[17] != 'f') return false;
  entry.inUse = e[17] == 'n';
  const std::string_view end = e.substr(18);
  return end == " \r" || end == " \n" || end == "\r\n";
}

// Past a literal string "(...)" at `at`: its parentheses balanced, a
// backslash escaping the byte after it; npos when it does not close.
size_t PastLiteralString(std::string_view text, size_t at) {
  size_t depth = 0;
  while (at < text.size()) {
    const char c = text[at++];
    if (c == '\\') {
      ++at;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      return at;
    }
  }
  return std::string_view::npos;
}

// What the trailer's dictionary says of the file.
struct Trailer {
  bool hasSize = false;
  bool hasRoot = false;
  uint64_t size = 0;
  uint64_t root = 0;
};

// The dictionary "<< ... >>" at `at`, its /Size and the object of its /Root
// read from its own level (inner dictionaries, strings and comments passed
// over); past its ">>", npos when it does not close.
size_t PastTrailerDictionary(std::string_view text, size_t at, Trailer& trailer) {
  if (!WordAt(text, at, "<<")) return std::string_view::npos;
  at += 2;
  size_t depth = 1;
  while (at < text.size()) {
    const char c = text[at];
    if (WordAt(text, at, "<<")) {
      ++depth;
      at += 2;
    } else if (WordAt(text, at, ">>")) {
      at += 2;
      if (--depth == 0) return at;
    } else if (c == '<') {
      const size_t close = text.find('>', at + 1);
      if (close == std::string_view::npos) return close;
      at = close + 1;
    } else if (c == '(') {
      at = PastLiteralString(text, at);
      if (at == std::string_view::npos) return at;
    } else if (c == '%') {
      while (at < text.size() && !IsLineEnd(text[at])) ++at;
    } else if (c == '/') {
      size_t end = at + 1;
      while (end < text.size() && !IsWhite(text[end]) && !IsDelimiter(text[end])) ++end;
      const std::string_view name = text.substr(at + 1, end - at - 1);
      at = end;
      if (depth != 1) continue;
      size_t value = PastWhite(text, at);
      uint64_t number = 0, generation = 0;
      if (name == "Size" && NumberAt(text, value, number) && (value == text.size() || EndsWord(text, value))) {
        trailer.hasSize = true;
        trailer.size = number;
        at = value;
      } else if (name == "Root" && NumberPairAt(text, value, number, generation)) {
        const size_t gap = value;
        value = PastWhite(text, value);
        if (value > gap && WordAt(text, value, "R")) {
          trailer.hasRoot = true;
          trailer.root = number;
          at = value + 1;
        }
      }
    } else {
      ++at;
    }
  }
  return std::string_view::npos;
}

}  // namespace

bool PdfIsWhole(const std::vector<std::byte>& bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // One header: the first line, "%PDF-" and the version; the objects after it.
  if (!WordAt(text, 0, "%PDF-")) return false;
  size_t objectsFrom = 5;
  uint64_t major = 0, minor = 0;
  if (!NumberAt(text, objectsFrom, major) || !WordAt(text, objectsFrom, ".")) return false;
  ++objectsFrom;
  if (!NumberAt(text, objectsFrom, minor)) return false;
  objectsFrom = PastLineEnd(text, objectsFrom);
  if (objectsFrom == std::string_view::npos) return false;

  // The end: "startxref", the table's offset, "%%EOF".
  size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  const std::string_view tail = text.substr(0, end);
  constexpr std::string_view kEof = "%%EOF";
  constexpr std::string_view kStart = "startxref";
  if (tail.size() < kEof.size() || tail.substr(tail.size() - kEof.size()) != kEof) return false;
  const size_t start = tail.rfind(kStart);
  if (start == std::string_view::npos || start == 0 || !IsLineEnd(tail[start - 1])) return false;
  size_t at = PastLineEnd(tail, start + kStart.size());
  if (at == std::string_view::npos) return false;
  uint64_t offset = 0;
  if (!NumberAt(tail, at, offset)) return false;
  at = PastLineEnd(tail, at);
  if (at != tail.size() - kEof.size() || offset >= start) return false;

  // The table, and its trailer right before "startxref".
  const std::string_view body = text.substr(0, start);
  const size_t table = static_cast<size_t>(offset);
  if (!WordAt(body, table, "xref")) return false;
  at = PastLineEnd(body, table + 4);
  if (at == std::string_view::npos) return false;
  std::vector<uint64_t> inUse;
  uint64_t objects = 0;  // one past the highest object number of the table
  bool subsection = false;
  while (at < body.size() && IsDigit(body[at])) {
    uint64_t first = 0, count = 0;
    if (!NumberAt(body, at, first)) return false;
    const size_t gap = at;
    while (at < body.size() && body[at] == ' ') ++at;
    if (at == gap || !NumberAt(body, at, count)) return false;
    at = PastLineEnd(body, at);
    if (at == std::string_view::npos || count > (body.size() - at) / kEntryBytes) return false;
    for (uint64_t i = 0; i < count; ++i, at += kEntryBytes) {
      TableEntry entry;
      if (!EntryAt(body, at, entry)) return false;
      if (!entry.inUse) continue;
      if (!ObjectAt(text, entry.offset, first + i, entry.generation, objectsFrom, table)) return false;
      inUse.push_back(first + i);
    }
    objects = std::max(objects, first + count);
    subsection = true;
  }
  if (!subsection || !WordAt(body, at, "trailer")) return false;
  Trailer trailer;
  at = PastTrailerDictionary(body, PastWhite(body, at + 7), trailer);
  if (at == std::string_view::npos || PastWhite(body, at) != body.size()) return false;
  if (!trailer.hasSize || trailer.size != objects || !trailer.hasRoot) return false;
  std::sort(inUse.begin(), inUse.end());
  return std::binary_search(inUse.begin(), inUse.end(), trailer.root);
}

PrintFile::~PrintFile() { Discard(); }

bool PrintFile::Begin(const std::string& target) {
  Discard();
  std::string path;
  const uint32_t file = seam::CreateShellTempFile(path);
  if (file == 0) {
    ReportNotWritten(target);
    return false;
  }
  target_ = target;
  scratchPath_ = path;
  scratch_ = file;
  return true;
}

bool PrintFile::Finish(bool ended) {
  if (scratch_ == 0) return false;
  std::vector<std::byte> bytes;
  const bool whole = ended && platform::ReadWholeOpenFile(scratch_, bytes, kMaxPrintBytes).Whole() && PdfIsWhole(bytes);
  const std::string target = target_;
  Discard();
  if (whole && WriteWholeFile(0, target.c_str(), bytes)) return true;
  ReportNotWritten(target);
  return false;
}

void PrintFile::Discard() {
  if (scratch_ != 0) {
    platform::FileClose(scratch_);
    platform::FileDelete(scratchPath_);
  }
  scratch_ = 0;
  scratchPath_.clear();
  target_.clear();
}

}  // namespace ek
