// The requests to end the program that come from outside it: SIGTERM (what
// a desktop session sends at logout, or `kill`), SIGHUP (its terminal gone)
// and the session manager's request to commit the user's data before the
// session ends. Each goes the way of File > Esci: the question whether to
// save a changed document, then the program's normal end, which removes the
// scratch file and writes the profile.
//
// A signal only writes a byte into a pipe of the process's own (all that a
// signal handler may safely do); the pipe's reader, on the main thread's
// event loop, then hands the request to the frame. Until a SessionEnd
// exists (the start) and once it has gone, the signals end the process as
// the system does by default.
#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSessionManager;
class QSocketNotifier;

namespace ek::qt {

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

 private:
  void TakeSignals();
  void CommitData(QSessionManager& manager);

  std::function<void()> onSignal_;
  std::function<bool()> agreeToEnd_;
  int pipe_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace ek::qt
