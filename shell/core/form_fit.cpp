/*
 * Pure layout arithmetic on pixel sizes, with no window and no state of its own. It settles which
 * scroll bars a view of fields needs, bounds the width of a mask, and breaks a text into lines
 * that fit. Text is measured by a callback from the caller. The last two work as a pair: where the
 * bounded width leaves a heading too little room, the wrapping takes over.
 */
#include "shell/core/form_fit.h"

#include <algorithm>

namespace ek {

FormFit FitFormFields(int32_t fieldsWidth, int32_t fieldsHeight, int32_t footerHeight, int32_t mostWidth,
                      int32_t mostHeight, int32_t barWidth, int32_t barHeight) {
  FormFit f;
  // A bar of one direction may call for the other: two rounds settle it.
  for (int round = 0; round < 2; ++round) {
    // In the first round down is still false: fields 790 wide pass a limit of 800. If the height
    // then sets down, a bar of 16 makes 806 and the second round sets across.
    f.across = fieldsWidth + (f.down ? barWidth : 0) > mostWidth;
    f.down = fieldsHeight + (f.across ? barHeight : 0) + footerHeight > mostHeight;
  }
  f.viewWidth = std::min(fieldsWidth + (f.down ? barWidth : 0), mostWidth);
  // At least 1, even when the footer alone fills the screen; the form is then higher than
  // mostHeight.
  f.viewHeight = f.down ? std::max(mostHeight - footerHeight, 1) : fieldsHeight + (f.across ? barHeight : 0);
  f.width = f.viewWidth;
  f.height = f.viewHeight + footerHeight;
  return f;
}

int32_t FitMaskWidth(const std::vector<int32_t>& headingWidths, int32_t columnsWidth, int32_t besideHeadings,
                     int32_t leastWidth, int32_t mostWidth) {
  int32_t widest = 0;
  for (int32_t w : headingWidths) widest = std::max(widest, w);
  const int32_t wanted = std::max({leastWidth, columnsWidth, widest + besideHeadings});
  // leastWidth is applied last, so it wins over a smaller mostWidth.
  return std::max(std::min(wanted, mostWidth), leastWidth);
}

std::vector<std::string> WrapHeadingLine(std::string_view line, int32_t room,
                                         const std::function<int32_t(std::string_view)>& width) {
  std::vector<std::string> lines;
  std::string_view rest = line;
  // Every round takes at least one character off the rest.
  while (!rest.empty() || lines.empty()) {
    if (rest.empty() || width(rest) <= room) {
      lines.emplace_back(rest);
      break;
    }
    size_t cut = 0;
    for (size_t blank = rest.rfind(' '); blank != std::string_view::npos && blank > 0;
         blank = rest.rfind(' ', blank - 1)) {
      // Only the first blank of a run is a break, so the line cut here does not end in blanks.
      if (rest[blank - 1] != ' ' && width(rest.substr(0, blank)) <= room) {
        cut = blank;
        break;
      }
    }
    if (cut == 0) {
      // No blank to break at: as many characters as fit, one at least.
      cut = 1;
      while (cut < rest.size() && width(rest.substr(0, cut + 1)) <= room) ++cut;
    }
    lines.emplace_back(rest.substr(0, cut));
    rest.remove_prefix(cut);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  return lines;
}

}  // namespace ek
