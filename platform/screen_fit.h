// Where a window opens on the screen: within the screen's available area
// (the screen less the panels the desktop keeps there), frame included.
#pragma once

namespace ek::platform {

struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const ScreenRect&) const = default;
};

// The frame the window manager puts around a window's client area.
struct FrameMargins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The largest client area a window has within the area, its frame around it.
ScreenRect LargestClient(const FrameMargins& frame, const ScreenRect& area);

// The client rectangle of a window that was wanted at `wanted` (its client
// area): no larger than LargestClient, moved the least so that it and its
// frame lie within the area. A window that already lies within stays.
ScreenRect FitWithin(const ScreenRect& wanted, const FrameMargins& frame, const ScreenRect& area);

}  // namespace ek::platform
