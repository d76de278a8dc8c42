/*
 * Turns page margins and a device's size into a printable rectangle, and a list of text lines into
 * pages. Margins pass through the profile store as one string and are checked for range when they
 * come back. PrintableRect feeds LinesPerPage, whose result must go unchanged to both CountPages
 * and PageLines: they share one walk over the lines and agree only at the same page length.
 */
#include "shell/core/print_layout.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>

#include "shell/core/profile.h"
#include "shell/core/text_files.h"

namespace ek {

// Half the divisor is added to the magnitude before dividing and the sign is put back afterwards:
// -5 * 1 / 2 gives (5 + 1) / 2 = 3, so -3. As -1 can also be a true quotient, it does not prove a
// failure.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const int64_t n = int64_t{a} * b;
  const int64_t d = c < 0 ? -int64_t{c} : c;
  const int64_t magnitude = ((n < 0 ? -n : n) + d / 2) / d;
  const int64_t q = (n < 0) != (c < 0) ? -magnitude : magnitude;
  if (q > std::numeric_limits<int32_t>::max() || q < std::numeric_limits<int32_t>::min()) return -1;
  return static_cast<int32_t>(q);
}

namespace {

// One "%d" of the C library's scan: blanks, a sign, decimal digits; false
// when no digit follows or the number does not fit 32 bits.
bool ScanInt(std::string_view text, size_t& at, int32_t& value) {
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  int64_t n = 0;
  size_t digits = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    n = n * 10 + (text[at++] - '0');
    // 2147483648 is let through because a minus sign may still make it the lowest 32-bit value;
    // without the sign it is refused below. Stopping here also keeps a long run of digits from
    // overflowing n.
    if (n > int64_t{std::numeric_limits<int32_t>::max()} + 1) return false;
    ++digits;
  }
  if (digits == 0) return false;
  n = negative ? -n : n;
  if (n > std::numeric_limits<int32_t>::max()) return false;
  value = static_cast<int32_t>(n);
  return true;
}

}  // namespace

PrintMargins ParseMarginsText(std::string_view text) {
  PrintMargins m;
  int32_t* const order[4] = {&m.left, &m.right, &m.top, &m.bottom};
  size_t at = 0;
  for (size_t i = 0; i < 4; ++i) {
    if (i > 0) {
      // The comma must follow the digits at once, while blanks after it are skipped by the scan:
      // "10, 20" gives both numbers, "10 ,20" only the first.
      if (at >= text.size() || text[at] != ',') break;
      ++at;
    }
    int32_t value = 0;
    if (!ScanInt(text, at, value)) break;
    *order[i] = value;
  }
  return m;
}

std::string MarginsText(const PrintMargins& margins) {
  char text[64];
  std::snprintf(text, sizeof text, "%d,%d,%d,%d", margins.left, margins.right, margins.top, margins.bottom);
  return text;
}

PrintMargins LoadPrintMargins() {
  const PrintMargins defaults{kDefaultMargin, kDefaultMargin, kDefaultMargin, kDefaultMargin};
  const PrintMargins m =
      ParseMarginsText(ProfileStore().GetProfileStringCached(kPrintSection, kMarginsEntry, MarginsText(defaults)));
  const auto fits = [](int32_t margin) { return margin >= 0 && margin <= kMaxMargin; };
  return fits(m.left) && fits(m.top) && fits(m.right) && fits(m.bottom) ? m : defaults;
}

void StorePrintMargins(const PrintMargins& margins) {
  ProfileStore().WriteProfileStringCached(kPrintSection, kMarginsEntry, MarginsText(margins));
}

PrintRect PrintableRect(const PrintMargins& margins, const PrintDevice& device) {
  PrintRect r;
  r.left = MulDiv(margins.left, device.dpiX, 2540);
  r.top = MulDiv(margins.top, device.dpiY, 2540);
  r.right = device.width - MulDiv(margins.right, device.dpiX, 2540);
  r.bottom = device.height - MulDiv(margins.bottom, device.dpiY, 2540);
  return r;
}

int32_t LinesPerPage(const PrintRect& printable, int32_t lineHeight) {
  const int32_t height = printable.bottom - printable.top;
  // A line that fits only in part is not counted: 3000 / 45 gives 66. Margins larger than the
  // paper make the height negative, which also ends as one line.
  const int32_t lines = lineHeight > 0 ? height / lineHeight : 0;
  return lines < 1 ? 1 : lines;
}

bool IsFormFeedLine(std::string_view line) { return !line.empty() && line.front() == '\f'; }

namespace {

// Walks the lines page by page: calls onLine(page, line) for every line
// that is printed and returns the number of pages.
template <typename OnLine>
int32_t WalkPages(const std::vector<std::string>& lines, int32_t linesPerPage, OnLine onLine) {
  const int32_t perPage = linesPerPage < 1 ? 1 : linesPerPage;
  // pages counts the pages already ended, so it is also the index of the current one. A form feed
  // right after a full page ends a page with no lines, and the next line goes to the page after
  // that.
  int32_t pages = 0, onPage = 0;
  for (const std::string& line : lines) {
    if (IsFormFeedLine(line)) {
      ++pages;
      onPage = 0;
      continue;
    }
    if (!onLine(pages, line)) break;
    if (++onPage == perPage) {
      ++pages;
      onPage = 0;
    }
  }
  // A page begun but not full counts too: 7 lines at 3 a page give 2 + 1 = 3, while 6 lines give
  // 2.
  return onPage > 0 ? pages + 1 : pages;
}

}  // namespace

int32_t CountPages(const std::vector<std::string>& lines, int32_t linesPerPage) {
  return WalkPages(lines, linesPerPage, [](int32_t, const std::string&) { return true; });
}

std::vector<std::string> PageLines(const std::vector<std::string>& lines, int32_t page, int32_t linesPerPage) {
  std::vector<std::string> out;
  if (page < 0) return out;
  WalkPages(lines, linesPerPage, [&](int32_t at, const std::string& line) {
    if (at == page) out.push_back(line);
    // The first line of a later page stops the walk, so its return value is no page count here and
    // is ignored.
    return at <= page;
  });
  return out;
}

int32_t FittingFontSize(int32_t size, int32_t room, const std::function<int32_t(int32_t size)>& widthAt) {
  if (size <= 1) return 1;
  const int32_t width = widthAt(size);
  if (width <= room) return size;
  // In proportion first; then a unit at a time, down while the line does
  // not fit (ending by size 1), up while the next size fits too (ending
  // below the size given).
  int32_t fitting = std::clamp(static_cast<int32_t>(int64_t{size} * std::max(room, 0) / width), 1, size - 1);
  // After a step down, the size above is known not to fit, so the upward search is skipped. For
  // size 100, width 1000 and room 850 the search starts at 85.
  bool stepped = false;
  while (fitting > 1 && widthAt(fitting) > room) {
    --fitting;
    stepped = true;
  }
  while (!stepped && fitting + 1 < size && widthAt(fitting + 1) <= room) ++fitting;
  return fitting;
}

std::string_view PrintedPart(std::string_view line) {
  size_t end = line.size();
  while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
  return line.substr(0, end);
}

bool ReadTextLines(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  std::string text;
  if (!ReadWholeTextFile(path, text, false)) return false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    size_t cut = end;
    // The test against start keeps the look back inside this line, and before the text's first
    // byte when it begins with a line feed.
    if (!last && cut > start && text[cut - 1] == '\r') --cut;
    lines.push_back(text.substr(start, cut - start));
    start = last ? end : end + 1;
  }
  return true;
}

}  // namespace ek
