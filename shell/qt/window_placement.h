// A window's placement as the profile keeps it: its normal rectangle and
// how it is shown.
#pragma once

#include <QWidget>

#include "shell/core/profile.h"

namespace ek::qt {

inline WindowPlacement PlacementOf(const QWidget& window) {
  WindowPlacement wp;
  QRect normal = window.normalGeometry();
  if (!normal.isValid()) normal = window.geometry();
  wp.left = normal.x();
  wp.top = normal.y();
  wp.right = normal.x() + normal.width();
  wp.bottom = normal.y() + normal.height();
  if (window.isMinimized()) {
    wp.showCmd = kSwShowMinimized;
    if (window.windowState() & Qt::WindowMaximized) wp.flags = kWpfRestoreToMaximized;
  } else if (window.isMaximized()) {
    wp.showCmd = kSwShowMaximized;
  } else {
    wp.showCmd = kSwShowNormal;
  }
  return wp;
}

}  // namespace ek::qt
