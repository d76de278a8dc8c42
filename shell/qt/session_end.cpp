#include "shell/qt/session_end.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <iterator>

#include "bridge/bridge.h"
#include "shell/qt/input_form_dialog.h"
#include "shell/qt/mask_dialog.h"
#include "shell/qt/progress_dlg.h"

namespace ek::qt {
namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP};

// The pipe's end that the handler writes to; -1 while no SessionEnd exists.
volatile sig_atomic_t signalWriteEnd = -1;

struct sigaction previousActions[std::size(kEndSignals)];

// Async-signal-safe: one byte into the pipe (a full pipe already holds a
// request), errno as it was.
void OnEndSignal(int signal) {
  const int fd = signalWriteEnd;
  if (fd < 0) {
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
  errno = saved;
}

// The toolkit's session manager, for the length of its request.
class QtSessionManager final : public SessionManagerPort {
 public:
  explicit QtSessionManager(QSessionManager& manager) : manager_(manager) {}
  bool AllowsInteraction() override { return manager_.allowsInteraction(); }
  void Release() override { manager_.release(); }
  void Cancel() override { manager_.cancel(); }

 private:
  QSessionManager& manager_;
};

// The button of a message box that gives it up: its Esc answer; without
// one the box asks a question that has no "Annulla", answered "No" (or
// "Interrompi"); a box of one button is closed by it.
QAbstractButton* GiveUpButton(QMessageBox& box) {
  if (QAbstractButton* escape = box.escapeButton()) return escape;
  const QList<QAbstractButton*> buttons = box.buttons();
  for (const QMessageBox::ButtonRole role : {QMessageBox::NoRole, QMessageBox::RejectRole}) {
    for (QAbstractButton* button : buttons) {
      if (box.buttonRole(button) == role) return button;
    }
  }
  return buttons.size() == 1 ? buttons.front() : nullptr;
}

bool IsOpenModal(const QWidget* widget) {
  return widget != nullptr && widget->isWindow() && widget->isModal() && widget->isVisible();
}

}  // namespace

SessionEnd::SessionEnd(std::function<void()> onSignal, std::function<bool()> agreeToEnd)
    : onSignal_(std::move(onSignal)), agreeToEnd_(std::move(agreeToEnd)) {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) == 0) {
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &SessionEnd::TakeSignals);
    signalWriteEnd = pipe_[1];
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kEndSignals); ++i) sigaction(kEndSignals[i], &action, &previousActions[i]);
  } else {
    pipe_[0] = pipe_[1] = -1;
  }
  // The session manager asks on its own connection, inside the call: the
  // answer must be given before the slot returns.
  connect(qApp, &QGuiApplication::commitDataRequest, this, &SessionEnd::CommitData, Qt::DirectConnection);
}

SessionEnd::~SessionEnd() {
  if (notifier_) {
    for (size_t i = 0; i < std::size(kEndSignals); ++i) sigaction(kEndSignals[i], &previousActions[i], nullptr);
    signalWriteEnd = -1;
    notifier_.reset();
    ::close(pipe_[0]);
    ::close(pipe_[1]);
  }
}

void SessionEnd::TakeSignals() {
  // Every signal that came so far is one request: a second SIGTERM while
  // the first is being answered asks nothing more.
  char bytes[64];
  while (::read(pipe_[0], bytes, sizeof bytes) > 0) {
  }
  if (onSignal_) onSignal_();
}

void SessionEnd::CommitData(QSessionManager& manager) {
  QtSessionManager port(manager);
  AnswerSessionManager(port);
}

void SessionEnd::AnswerSessionManager(SessionManagerPort& manager) {
  // Without leave to interact nothing can be asked; the session's end then
  // closes the window, which asks as File > Esci does.
  if (!manager.AllowsInteraction()) return;
  const bool agreed = !agreeToEnd_ || agreeToEnd_();
  manager.Release();
  if (!agreed) manager.Cancel();
}

void CloseAsCancelled(QWidget* window) {
  if (auto* progress = qobject_cast<CDOCProgressDlg*>(window)) {
    if (!progress->CancelButton()->isHidden()) progress->CancelButton()->click();
    return;
  }
  if (auto* box = qobject_cast<QMessageBox*>(window)) {
    if (QAbstractButton* button = GiveUpButton(*box)) button->click();
    return;
  }
  // Esc does nothing in a mask or a form: their "Annulla" ends them.
  if (qobject_cast<CDOCMaskInputDlg*>(window) != nullptr || qobject_cast<CDOCDlgInputDlg*>(window) != nullptr) {
    static_cast<QDialog*>(window)->done(kDlgCancel);
    return;
  }
  if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
}

ModalWindowCloser::ModalWindowCloser() {
  qApp->installEventFilter(this);
  // A context menu open in a dialog holds the dialog's loop as long as it
  // is up. (Each close takes one popup off the stack of the open ones.)
  for (int popups = 0; popups < 16 && QApplication::activePopupWidget() != nullptr; ++popups) {
    QApplication::activePopupWidget()->close();
  }
  // All at once, the innermost among them too: each one's loop ends when
  // the calls above it have returned.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (IsOpenModal(window)) CloseAsCancelled(window);
  }
}

ModalWindowCloser::~ModalWindowCloser() { qApp->removeEventFilter(this); }

bool ModalWindowCloser::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (IsOpenModal(widget)) {
      // A dialog shows before its loop runs, and one ended before that
      // would run its loop hidden for ever: it is closed from the loop.
      QMetaObject::invokeMethod(
          this,
          [window = QPointer<QWidget>(widget)] {
            if (IsOpenModal(window.data())) CloseAsCancelled(window.data());
          },
          Qt::QueuedConnection);
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace ek::qt
