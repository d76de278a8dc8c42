// The toolkit's door for memory that runs short. No exception may cross the
// toolkit's code, so memory refused to the handler of one of its events (a
// std::bad_alloc, MemoryShort among them) is caught where the event is
// delivered: inside a command it is held (shell/core/memory_short.h) and the
// window the command waits on closes as cancelled, so that its loop returns
// to the command, which ends there (ResumeMemoryShort, after each modal
// loop); outside a command nothing is there to end, and the box says that
// memory is short.
#pragma once

#include <QApplication>

#include <functional>

namespace ek::qt {

// Delivers an event with deliver() as described above; returns what it
// returned, or false when memory was refused.
bool DeliverHoldingMemoryShort(const std::function<bool()>& deliver);

// The program's application object: every event delivered through
// DeliverHoldingMemoryShort.
class CEKApplication final : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace ek::qt
