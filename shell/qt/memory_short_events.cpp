#include "shell/qt/memory_short_events.h"

#include <QDialog>
#include <QWidget>

#include <new>

#include "bridge/fatal_error.h"
#include "shell/core/memory_short.h"

namespace ek::qt {
namespace {

// A box of memory short under way: an event it handles that finds no
// memory either is not said again.
bool g_reporting = false;

}  // namespace

bool DeliverHoldingMemoryShort(const std::function<bool()>& deliver) {
  try {
    return deliver();
  } catch (const std::bad_alloc&) {
  }
  if (MemoryShortEndsCommand()) {
    HoldMemoryShort();
    // The window the command waits on closes as cancelled; its loop returns
    // to the command, which ends there.
    if (QWidget* modal = QApplication::activeModalWidget()) {
      if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->done(QDialog::Rejected);
      } else {
        modal->close();
      }
    }
  } else if (!g_reporting) {
    g_reporting = true;
    ReportMemoryShort();
    g_reporting = false;
  }
  return false;
}

bool CEKApplication::notify(QObject* receiver, QEvent* event) {
  return DeliverHoldingMemoryShort([&] { return QApplication::notify(receiver, event); });
}

}  // namespace ek::qt
