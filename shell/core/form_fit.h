// The input form on a small screen: its fields over its footer (the help
// line and the buttons), shown whole when they fit the screen's largest
// client area, else in a view of the fields that scrolls while the footer
// stays in sight. The tabular mask's width: its columns and its heading
// lines whole, the lines wrapped where the screen is too narrow for them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ek {

struct FormFit {
  int32_t width = 0;       // the form's client area
  int32_t height = 0;
  int32_t viewWidth = 0;   // the view of the fields, at the top of the client area
  int32_t viewHeight = 0;  // the footer follows it
  bool across = false;     // the view scrolls across (a bar below the fields)
  bool down = false;       // the view scrolls down (a bar beside the fields)
};

// fieldsWidth x fieldsHeight: the fields as the form lays them out; the
// footer's height below them; the largest client area; the widths of the
// view's bars (a bar takes room from the view, which grows by it where the
// screen leaves room).
FormFit FitFormFields(int32_t fieldsWidth, int32_t fieldsHeight, int32_t footerHeight, int32_t mostWidth,
                      int32_t mostHeight, int32_t barWidth, int32_t barHeight);

// The client width of a tabular mask that shows every column and every
// heading line whole, no less than leastWidth and, where that leaves room,
// no more than mostWidth (the screen's largest client width). columnsWidth:
// the client width that shows every column; besideHeadings: the client width
// beside a heading line's text (margins, row numbers, the grid's frame, the
// heading cell's border); headingWidths: the pixel width of each heading
// line. Where the width is less than a line and besideHeadings need, the
// dialog wraps that line (WrapHeadingLine).
int32_t FitMaskWidth(const std::vector<int32_t>& headingWidths, int32_t columnsWidth, int32_t besideHeadings,
                     int32_t leastWidth, int32_t mostWidth);

// The lines a heading line takes in `room` pixels (width: a text's pixel
// width): the line itself when it fits, else broken at the last blank
// before the room's end (the blanks at a break dropped), a word wider than
// the room broken after its last character that fits (at least one a
// line). Every character of the line but the blanks of a break is shown;
// an empty line stays one empty line.
std::vector<std::string> WrapHeadingLine(std::string_view line, int32_t room,
                                         const std::function<int32_t(std::string_view)>& width);

}  // namespace ek
