// The requests to end the program that come from outside it: SIGTERM (what
// a desktop session sends at logout, or `kill`), SIGHUP (its terminal gone)
// and the session manager's request to commit the user's data before the
// session ends. Each goes the way of File > Esci: the question whether to
// save a changed document, then the program's normal end, which removes the
// scratch file and writes the profile, and says on standard error what it
// would say in a box (a settings file that cannot be written): no one may be
// there to answer one. A request that comes once the frame has ended closes
// the boxes of that end as their OK would.
//
// A signal only writes a byte into a pipe of the process's own (all that a
// signal handler may safely do); the pipe's reader, on the main thread's
// event loop, then hands the request to the frame. Until a SessionEnd
// exists (the start) and once it has gone, the signals end the process as
// the system does by default.
//
// A request that comes while a window of the program is up over the main
// one (a box, a report, a mask, the progress of a calculation) cannot wait
// for the user to close it: at logout the desktop would end the program,
// document and all, before he comes back. Such windows are closed as their
// "Annulla" or close button would close them (ModalWindowCloser).
#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSessionManager;
class QSocketNotifier;
class QWidget;

namespace ek::qt {

// The session manager's side of its request, as SessionEnd answers it: the
// toolkit's manager in the program, a stand-in in the tests.
class SessionManagerPort {
 public:
  virtual ~SessionManagerPort() = default;
  // Whether a question may be asked (the manager may make the caller wait
  // for its turn first).
  virtual bool AllowsInteraction() = 0;
  // The questions are over: other programs may ask theirs.
  virtual void Release() = 0;
  // The session is not to end.
  virtual void Cancel() = 0;
};

class SessionEnd final : public QObject {
  Q_OBJECT

 public:
  // onSignal runs on the main thread once for each batch of SIGTERM and
  // SIGHUP that came; agreeToEnd answers the session manager (false keeps
  // the session from ending). Only one SessionEnd may exist at a time.
  SessionEnd(std::function<void()> onSignal, std::function<bool()> agreeToEnd);
  ~SessionEnd() override;
  SessionEnd(const SessionEnd&) = delete;
  SessionEnd& operator=(const SessionEnd&) = delete;

  // False when the pipe could not be made: the signals keep their default.
  bool Installed() const { return notifier_ != nullptr; }

  // The answer to the session manager's request to commit the user's data:
  // without leave to interact nothing is asked; otherwise agreeToEnd asks,
  // the manager is released, and told to cancel the session's end unless
  // it was agreed to.
  void AnswerSessionManager(SessionManagerPort& manager);

 private:
  void TakeSignals();
  void CommitData(QSessionManager& manager);

  std::function<void()> onSignal_;
  std::function<bool()> agreeToEnd_;
  int pipe_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
};

// Closes a modal window of the program as its "Annulla" or close button
// would: a message box by its Esc answer, or without one by "No" (by
// "Interrompi" among Interrompi/Riprova/Ignora); a mask or a form with the
// code of its "Annulla"; the progress window of a calculation by its
// "Annulla", which cancels the calculation (the window stays until the
// calculation ends it; one without "Annulla" is left to end); any other
// dialog as by Esc.
void CloseAsCancelled(QWidget* window);

// While it exists, every modal window of the program is closed as by
// CloseAsCancelled: those up when it is made, at once, and each that opens
// later, as soon as its own loop runs. The frame keeps one while a request
// to end waits for the command under those windows to return.
class ModalWindowCloser final : public QObject {
  Q_OBJECT

 public:
  ModalWindowCloser();
  ~ModalWindowCloser() override;
  ModalWindowCloser(const ModalWindowCloser&) = delete;
  ModalWindowCloser& operator=(const ModalWindowCloser&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace ek::qt
