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

// Whether the object `number` of that generation begins at `at`, between
// `from` and `limit`, its "N G obj" standing after white space. Each number
// is compared as soon as it is read, before the white space after it is
// passed: an entry goes over the white space of a head only when it names
// the head's object, and the table names each object once, so each run of
// white space is passed by at most two entries (of the head whose number
// stands before it and of the one whose generation does) and the lookups of
// the whole table read each byte a bounded number of times.
bool ObjectAt(std::string_view text, uint64_t at, uint64_t number, uint64_t generation, size_t from, size_t limit) {
  if (at < from || at == 0 || at >= limit || !IsWhite(text[at - 1])) return false;
  const std::string_view head = text.substr(0, limit);
  size_t here = static_cast<size_t>(at);
  uint64_t value = 0;
  if (!NumberAt(head, here, value) || value != number) return false;
  size_t gap = here;
  here = PastWhite(head, here);
  if (here == gap || !NumberAt(head, here, value) || value != generation) return false;
  gap = here;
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

// The tokens of the trailer's dictionary, read one after the other: white
// space and comments between them passed over.
enum class TokenKind {
  kEnd,        // no more bytes
  kBad,        // bytes that are no token of a dictionary
  kInteger,    // digits alone, at most ten: an object number, a generation, a size
  kNumber,     // any other number: signed, real, or longer
  kName,       // "/" and its characters, each "#" followed by two hex digits
  kString,     // "(...)" or "<hex digits>"
  kArrayOpen,  // "["
  kArrayClose,
  kDictOpen,  // "<<"
  kDictClose,
  kR,  // the "R" of a reference
};

struct Token {
  TokenKind kind = TokenKind::kEnd;
  size_t begin = 0;
  size_t end = 0;
  uint64_t value = 0;  // of an integer
};

bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int HexValue(char c) { return IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }
bool IsRegular(char c) { return !IsWhite(c) && !IsDelimiter(c); }

// The kind of a word of regular characters: a number (a sign, digits with
// at most one point, at least one digit), "R", or nothing of a dictionary.
TokenKind WordKind(std::string_view word, uint64_t& value) {
  if (word == "R") return TokenKind::kR;
  size_t at = 0;
  const bool signed_ = !word.empty() && (word[0] == '+' || word[0] == '-');
  if (signed_) ++at;
  size_t digits = 0, points = 0;
  for (; at < word.size(); ++at) {
    if (IsDigit(word[at])) {
      ++digits;
    } else if (word[at] == '.') {
      ++points;
    } else {
      return TokenKind::kBad;
    }
  }
  if (digits == 0 || points > 1) return TokenKind::kBad;
  if (signed_ || points > 0 || digits > kMaxDigits) return TokenKind::kNumber;
  value = 0;
  for (char c : word) value = value * 10 + static_cast<uint64_t>(c - '0');
  return TokenKind::kInteger;
}

// The token at `at`, after white space and comments; `at` moves past it.
Token ReadToken(std::string_view text, size_t& at) {
  for (;;) {
    at = PastWhite(text, at);
    if (at >= text.size() || text[at] != '%') break;
    while (at < text.size() && !IsLineEnd(text[at])) ++at;
  }
  Token token;
  token.begin = at;
  if (at >= text.size()) {
    token.end = at;
    return token;
  }
  const char c = text[at];
  const char next = at + 1 < text.size() ? text[at + 1] : '\0';
  token.kind = TokenKind::kBad;
  if (c == '/') {
    ++at;
    while (at < text.size() && IsRegular(text[at])) {
      if (text[at] == '#') {
        if (at + 2 >= text.size() || !IsHexDigit(text[at + 1]) || !IsHexDigit(text[at + 2])) return token;
        at += 2;
      }
      ++at;
    }
    token.kind = TokenKind::kName;
  } else if (c == '(') {
    at = PastLiteralString(text, at);
    if (at == std::string_view::npos) return token;
    token.kind = TokenKind::kString;
  } else if (c == '<' && next == '<') {
    at += 2;
    token.kind = TokenKind::kDictOpen;
  } else if (c == '>' && next == '>') {
    at += 2;
    token.kind = TokenKind::kDictClose;
  } else if (c == '<') {
    ++at;
    while (at < text.size() && (IsHexDigit(text[at]) || IsWhite(text[at]))) ++at;
    if (at >= text.size() || text[at] != '>') return token;
    ++at;
    token.kind = TokenKind::kString;
  } else if (c == '[' || c == ']') {
    ++at;
    token.kind = c == '[' ? TokenKind::kArrayOpen : TokenKind::kArrayClose;
  } else if (IsRegular(c)) {
    while (at < text.size() && IsRegular(text[at])) ++at;
    token.kind = WordKind(text.substr(token.begin, at - token.begin), token.value);
  }
  token.end = at;
  return token;
}

// The tokens from `at` on, with the two after the next one in sight: a
// reference "N G R" is told from two numbers by its "R".
class Tokens {
 public:
  Tokens(std::string_view text, size_t at) : text_(text), at_(at) {}
  const Token& Peek(size_t k) {
    while (count_ <= k) ahead_[(first_ + count_++) % kAhead] = ReadToken(text_, at_);
    return ahead_[(first_ + k) % kAhead];
  }
  Token Take() {
    const Token token = Peek(0);
    first_ = (first_ + 1) % kAhead;
    --count_;
    return token;
  }

 private:
  static constexpr size_t kAhead = 3;
  std::string_view text_;
  size_t at_;
  Token ahead_[kAhead];
  size_t first_ = 0;
  size_t count_ = 0;
};

// Whether the name token (its "#xx" escapes read as the bytes they stand
// for) is /word.
bool NameIs(std::string_view text, const Token& name, std::string_view word) {
  size_t j = 0;
  for (size_t i = name.begin + 1; i < name.end; ++j) {
    char c = text[i];
    if (c == '#') {
      c = static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 3;
    } else {
      ++i;
    }
    if (j == word.size() || c != word[j]) return false;
  }
  return j == word.size();
}

// What the trailer's dictionary says of the file.
struct Trailer {
  bool hasSize = false;
  bool hasRoot = false;
  bool update = false;  // /Prev or /XRefStm: a table that is not the file's only one
  uint64_t size = 0;
  uint64_t root = 0;
};

// The dictionary "<< ... >>" at `at`, read whole: each key a name, each
// value a number, a name, a reference "N G R", a string, an array or a
// dictionary, each well formed. Of its own keys, /Size an integer and /Root
// a reference, each once. Past its ">>"; npos when it is not so.
size_t PastTrailerDictionary(std::string_view text, size_t at, Trailer& trailer) {
  Tokens tokens(text, at);
  if (tokens.Take().kind != TokenKind::kDictOpen) return std::string_view::npos;
  // The dictionaries and arrays open, the trailer's own first; of each
  // dictionary whether a key comes next.
  struct Level {
    bool dictionary;
    bool keyNext;
  };
  std::vector<Level> open{{true, true}};
  Token key;  // the last key of the trailer's own
  for (;;) {
    const Token token = tokens.Take();
    Level& level = open.back();
    if (level.dictionary && level.keyNext) {
      if (token.kind == TokenKind::kDictClose) {
        open.pop_back();
        if (open.empty()) return token.end;
        continue;
      }
      if (token.kind != TokenKind::kName) return std::string_view::npos;
      level.keyNext = false;
      if (open.size() == 1) key = token;
      continue;
    }
    if (!level.dictionary && token.kind == TokenKind::kArrayClose) {
      open.pop_back();
      continue;
    }
    const bool own = open.size() == 1;
    level.keyNext = level.dictionary;
    bool reference = false;
    switch (token.kind) {
      case TokenKind::kInteger:
        reference = tokens.Peek(0).kind == TokenKind::kInteger && tokens.Peek(1).kind == TokenKind::kR;
        if (reference) {
          tokens.Take();
          tokens.Take();
        }
        break;
      case TokenKind::kNumber:
      case TokenKind::kName:
      case TokenKind::kString:
        break;
      case TokenKind::kArrayOpen:
        open.push_back({false, false});
        break;
      case TokenKind::kDictOpen:
        open.push_back({true, true});
        break;
      default:
        return std::string_view::npos;
    }
    if (!own) continue;
    if (NameIs(text, key, "Size")) {
      if (trailer.hasSize || token.kind != TokenKind::kInteger || reference) return std::string_view::npos;
      trailer.hasSize = true;
      trailer.size = token.value;
    } else if (NameIs(text, key, "Root")) {
      if (trailer.hasRoot || !reference) return std::string_view::npos;
      trailer.hasRoot = true;
      trailer.root = token.value;
    } else if (NameIs(text, key, "Prev") || NameIs(text, key, "XRefStm")) {
      trailer.update = true;
    }
  }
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
  // The subsections in the order of their objects, each beginning past the
  // last object of the one before: so every object is listed once, and the
  // objects in use come in ascending order.
  std::vector<uint64_t> inUse;
  uint64_t objects = 0;  // one past the highest object number of the table
  bool subsection = false;
  while (at < body.size() && IsDigit(body[at])) {
    uint64_t first = 0, count = 0;
    if (!NumberAt(body, at, first) || first < objects) return false;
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
    objects = first + count;
    subsection = true;
  }
  if (!subsection || !WordAt(body, at, "trailer")) return false;
  Trailer trailer;
  at = PastTrailerDictionary(body, at + 7, trailer);
  if (at == std::string_view::npos || PastWhite(body, at) != body.size()) return false;
  if (!trailer.hasSize || trailer.size != objects || !trailer.hasRoot || trailer.update) return false;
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
