// The check that the PDF file a print wrote is whole, before it goes under
// the user's name: any bytes are judged without reading beyond them; a file
// judged whole begins with "%PDF-" and ends, but for blanks, with "%%EOF"
// after "startxref" and its offset, where the offset holds "xref" and a
// subsection; blanks added after its end keep it whole; and it is no
// longer whole cut inside its "%%EOF", written twice, with a byte lost
// before its table, with a byte lost from the first entry of its table, with
// its first subsection listed a second time right after it, or with a
// number where its trailer's next key belongs.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "shell/core/print_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLineBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// The white space of the format.
bool IsWhite(char c) { return IsLineBlank(c) || c == '\0' || c == '\f'; }

// The bytes with the one at `at` taken out.
std::vector<std::byte> Without(const std::vector<std::byte>& bytes, size_t at) {
  std::vector<std::byte> out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at) + 1, bytes.end());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto* first = reinterpret_cast<const std::byte*>(data);
  const std::vector<std::byte> bytes(first, first + size);
  if (!ek::PdfIsWhole(bytes)) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.substr(0, 5) != "%PDF-") ek::fuzz::Fail("a PDF taken as whole without its header");
  const size_t eof = text.rfind("%%EOF");
  if (eof == std::string_view::npos) ek::fuzz::Fail("a PDF taken as whole without its end");
  const size_t start = text.rfind("startxref", eof);
  if (start == std::string_view::npos) ek::fuzz::Fail("a PDF taken as whole without startxref");
  size_t at = start + 9;
  while (at < eof && !IsDigit(text[at])) ++at;
  size_t offset = 0;
  while (at < eof && IsDigit(text[at])) offset = offset * 10 + static_cast<size_t>(text[at++] - '0');
  if (offset >= start || text.substr(offset, 4) != "xref") {
    ek::fuzz::Fail("a PDF taken as whole whose offset does not hold its table");
  }

  // The first subsection: its line "<first> <count>", then its entries.
  at = offset + 4;
  while (at < start && IsLineBlank(text[at])) ++at;
  if (at == start || !IsDigit(text[at])) ek::fuzz::Fail("a PDF taken as whole whose table has no subsection");
  const size_t line = at;
  while (at < start && IsDigit(text[at])) ++at;
  while (at < start && text[at] == ' ') ++at;
  size_t count = 0;
  while (at < start && IsDigit(text[at])) count = count * 10 + static_cast<size_t>(text[at++] - '0');
  while (at < start && IsLineBlank(text[at])) ++at;
  const size_t entries = at;

  std::vector<std::byte> more = bytes;
  more.push_back(std::byte{' '});
  if (!ek::PdfIsWhole(more)) ek::fuzz::Fail("a whole PDF no longer whole with a blank after its end");
  more.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(eof + 4));
  if (ek::PdfIsWhole(more)) ek::fuzz::Fail("a PDF cut inside its %%EOF still taken as whole");
  more = bytes;
  more.insert(more.end(), bytes.begin(), bytes.end());
  if (ek::PdfIsWhole(more)) ek::fuzz::Fail("a PDF written twice taken as whole");
  // Which byte goes, from the bytes themselves.
  const size_t pick = size > 0 ? static_cast<size_t>(data[size / 2]) * 131 + size : 0;
  if (ek::PdfIsWhole(Without(bytes, pick % offset))) ek::fuzz::Fail("a PDF that lost a byte before its table taken as whole");
  if (count > 0 && entries + 20 <= start && ek::PdfIsWhole(Without(bytes, entries + pick % 20))) {
    ek::fuzz::Fail("a PDF that lost a byte of its table's first entry taken as whole");
  }
  // The first subsection again after it: the objects it lists, listed twice.
  const size_t past = entries + 20 * count;
  if (count > 0 && past <= start) {
    more.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(past));
    more.insert(more.end(), bytes.begin() + static_cast<std::ptrdiff_t>(line),
                bytes.begin() + static_cast<std::ptrdiff_t>(past));
    more.insert(more.end(), bytes.begin() + static_cast<std::ptrdiff_t>(past), bytes.end());
    if (ek::PdfIsWhole(more)) ek::fuzz::Fail("a PDF whose table lists objects twice taken as whole");
  }
  // The trailer's dictionary ends with ">>" right before the blanks up to
  // "startxref"; a number before it stands where a key belongs.
  size_t close = start;
  while (close > offset && IsWhite(text[close - 1])) --close;
  if (text.substr(close - 2, 2) != ">>") ek::fuzz::Fail("a PDF taken as whole whose trailer does not end its table");
  more.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(close - 2));
  for (char c : std::string_view(" 0 ")) more.push_back(static_cast<std::byte>(c));
  more.insert(more.end(), bytes.begin() + static_cast<std::ptrdiff_t>(close - 2), bytes.end());
  if (ek::PdfIsWhole(more)) ek::fuzz::Fail("a PDF whose trailer holds a number for a key taken as whole");
  return 0;
}
