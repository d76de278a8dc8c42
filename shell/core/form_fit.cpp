#include "shell/core/form_fit.h"

#include <algorithm>

namespace ek {

FormFit FitFormFields(int32_t fieldsWidth, int32_t fieldsHeight, int32_t footerHeight, int32_t mostWidth,
                      int32_t mostHeight, int32_t barWidth, int32_t barHeight) {
  FormFit f;
  // A bar of one direction may call for the other: two rounds settle it.
  for (int round = 0; round < 2; ++round) {
    f.across = fieldsWidth + (f.down ? barWidth : 0) > mostWidth;
    f.down = fieldsHeight + (f.across ? barHeight : 0) + footerHeight > mostHeight;
  }
  f.viewWidth = std::min(fieldsWidth + (f.down ? barWidth : 0), mostWidth);
  f.viewHeight = f.down ? std::max(mostHeight - footerHeight, 1) : fieldsHeight + (f.across ? barHeight : 0);
  f.width = f.viewWidth;
  f.height = f.viewHeight + footerHeight;
  return f;
}

}  // namespace ek
