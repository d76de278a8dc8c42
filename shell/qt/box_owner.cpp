/*
 * Picks the parent for boxes by asking Qt for its modal widget, then searching the top-level
 * widgets by object name.
 */
#include "shell/qt/box_owner.h"

#include <QApplication>
#include <QWidget>

namespace ek::qt {

QWidget* BoxOwner() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QStringLiteral("MainFrame")) return w;
  }
  return nullptr;
}

}  // namespace ek::qt
