// Runs a dialog of the shell modally for the command that opened it: the
// command's wait cursor gives way to the normal one while the dialog is up
// and comes back afterwards.
#pragma once

#include <QApplication>
#include <QCursor>
#include <QDialog>

#include <vector>

namespace ek::qt {

inline int RunDialog(QDialog& dialog) {
  std::vector<QCursor> cursors;
  while (const QCursor* cursor = QApplication::overrideCursor()) {
    cursors.push_back(*cursor);
    QApplication::restoreOverrideCursor();
  }
  const int result = dialog.exec();
  for (auto it = cursors.rbegin(); it != cursors.rend(); ++it) QApplication::setOverrideCursor(*it);
  return result;
}

}  // namespace ek::qt
