// The input form on a small screen: its fields over its footer (the help
// line and the buttons), shown whole when they fit the screen's largest
// client area, else in a view of the fields that scrolls while the footer
// stays in sight.
#pragma once

#include <cstdint>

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

}  // namespace ek
