#include "shell/qt/session_end.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <iterator>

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
  // Without leave to interact nothing can be asked; the session's end then
  // closes the window, which asks as File > Esci does.
  if (!manager.allowsInteraction()) return;
  const bool agreed = !agreeToEnd_ || agreeToEnd_();
  manager.release();
  if (!agreed) manager.cancel();
}

}  // namespace ek::qt
