/*
 * Fits a window by clamping its size first and its position second, since the furthest allowed
 * position depends on the final size.
 */
#include "platform/screen_fit.h"

#include <algorithm>

namespace ek::platform {

ScreenRect LargestClient(const FrameMargins& frame, const ScreenRect& area) {
  ScreenRect r;
  r.x = area.x + frame.left;
  r.y = area.y + frame.top;
  // Kept at 1 or more even when the frame outgrows the area, so FitWithin's clamps never get an
  // upper bound below the lower.
  r.width = std::max(area.width - frame.left - frame.right, 1);
  r.height = std::max(area.height - frame.top - frame.bottom, 1);
  return r;
}

ScreenRect FitWithin(const ScreenRect& wanted, const FrameMargins& frame, const ScreenRect& area) {
  const ScreenRect most = LargestClient(frame, area);
  ScreenRect r;
  r.width = std::clamp(wanted.width, 1, most.width);
  r.height = std::clamp(wanted.height, 1, most.height);
  r.x = std::clamp(wanted.x, most.x, most.x + most.width - r.width);
  r.y = std::clamp(wanted.y, most.y, most.y + most.height - r.height);
  return r;
}

}  // namespace ek::platform
