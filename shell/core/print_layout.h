// The layout of a printed report: the page margins kept in the profile, the
// printable rectangle of a device, and the pages of a part's text. A part is
// a text file of lines; a line that begins with a form feed ends the page
// and is never printed, and a page also ends when it holds as many lines as
// fit between the printable top and bottom.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ek {

// The system's multiply-divide: a * b / c rounded half away from zero, on
// 64 bits; -1 when c is 0 or the quotient does not fit 32 bits.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// Page margins in hundredths of a millimetre, in the order the frame keeps them.
struct PrintMargins {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// The profile's text of the margins: "left,right,top,bottom" ("%d,%d,%d,%d").
// Reading stops at the first number that is not there; the margins after it
// stay 0 ("12,abc" gives 12, 0, 0, 0).
PrintMargins ParseMarginsText(std::string_view text);
std::string MarginsText(const PrintMargins& margins);

inline constexpr const char* kPrintSection = "DOCPrint";
inline constexpr const char* kMarginsEntry = "Margins";
// Through the profile store: read with the default margins, 10 mm each,
// inside what printers print; written back at the program's end.
// The text comes from a file: a margin below 0 or above kMaxMargin (no
// paper has one) gives the default margins. The margins lie inside what
// the device prints, so that a margin of 0 kept there prints from the
// device's printable edge.
inline constexpr int32_t kDefaultMargin = 1000;
inline constexpr int32_t kMaxMargin = 100000;  // a metre
PrintMargins LoadPrintMargins();
void StorePrintMargins(const PrintMargins& margins);

// What the pages are laid out on: dots per inch and the printable size in
// device units (the device's origin is its printable corner).
struct PrintDevice {
  int32_t dpiX = 0;
  int32_t dpiY = 0;
  int32_t width = 0;
  int32_t height = 0;
};

struct PrintRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// The margins taken off the device's printable area: each margin times the
// dots per inch over 2540 (multiply-divide).
PrintRect PrintableRect(const PrintMargins& margins, const PrintDevice& device);

// The lines that fit the printable height, at least 1.
int32_t LinesPerPage(const PrintRect& printable, int32_t lineHeight);

// A line that ends the page where it stands.
bool IsFormFeedLine(std::string_view line);

// The number of pages of the lines at that many lines a page.
int32_t CountPages(const std::vector<std::string>& lines, int32_t linesPerPage);
// The lines printed on a page (counted from 0): the pages before it skipped
// by the same rule, then up to a page of lines, stopping at a form feed.
// Nothing for a page beyond the last.
std::vector<std::string> PageLines(const std::vector<std::string>& lines, int32_t page, int32_t linesPerPage);

// The size of the print font at which a page's widest line fits the
// printable width: the size itself when it fits; else the largest smaller
// size at which it fits, at least 1. widthAt(size) is the width of the
// page's widest line at that size, in the units of room; the widths of a
// font grow with its size but not exactly in proportion to it, so the
// search starts from the proportional size and steps from there.
int32_t FittingFontSize(int32_t size, int32_t room, const std::function<int32_t(int32_t size)>& widthAt);

// What of a line takes room on paper: the line without its trailing blanks.
std::string_view PrintedPart(std::string_view line);

// The lines of a text file, each without its line end (CR LF or LF); a
// last line without an end counts. False, no lines, when the file cannot be
// opened or a read of it fails: what came before is not the file's text.
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines);

}  // namespace ek
