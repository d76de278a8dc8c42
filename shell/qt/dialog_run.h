// Runs a dialog of the shell modally for the command that opened it: the
// command's wait cursor gives way to the normal one while the dialog is up
// and comes back afterwards; memory refused to one of its events (held at
// the toolkit's door, shell/qt/memory_short_events.h) ends the command once
// the dialog has closed.
#pragma once

#include <QApplication>
#include <QCursor>
#include <QDialog>

#include <vector>

#include "shell/core/memory_short.h"

namespace ek::qt {

inline int RunDialog(QDialog& dialog) {
  std::vector<QCursor> cursors;
  while (const QCursor* cursor = QApplication::overrideCursor()) {
    cursors.push_back(*cursor);
    QApplication::restoreOverrideCursor();
  }
  const int result = dialog.exec();
  for (auto it = cursors.rbegin(); it != cursors.rend(); ++it) QApplication::setOverrideCursor(*it);
  // Memory refused to one of the dialog's events ends the command now.
  ResumeMemoryShort();
  return result;
}

}  // namespace ek::qt
