// Drafmont: the drawing viewer of EK. It shows the Vex drawings that the
// request file of its data folder names, and reloads them when EK says
// they changed. EK starts it with "-X" when no viewer answers; a second
// viewer started while one answers, or while one holds the socket's lock,
// leaves once that one answers.
//
// Its data folder is named by the pointer file "VexData" beside it. With
// DRAFMONT_LOG set, every event is appended to that file as a line.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/cp1252.h"
#include "platform/folders.h"
#include "viewer/protocol/viewer_protocol.h"
#include "viewer/viewer_data.h"
#include "viewer/viewer_server.h"
#include "viewer/viewer_window.h"

namespace {

int signalPipe[2] = {-1, -1};

// SIGTERM, SIGINT and SIGHUP end the event loop, so that the socket goes.
void OnSignal(int) {
  const char byte = 's';
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

std::string OwnFolder() {
  const std::string exe = ek::platform::OwnExecutablePath();
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // Numbers are read and written in the "C" locale, whatever the user's.
  std::setlocale(LC_NUMERIC, "C");

  ek::viewer::ViewerSetup setup;
  if (const int error = ek::ViewerSocketPath(setup.socketPath); error != 0) {
    std::fprintf(stderr, "Drafmont: %s\n", std::strerror(error));
    return 1;
  }
  if (const int running = ek::ProbeViewer(setup.socketPath); running >= 0) {
    ::close(running);
    return 0;
  }
  // A viewer started at the same moment may be starting too: the one that
  // holds the socket's lock serves it, and this one leaves once that one
  // answers (its program finds it then). The wait is the program's for a
  // started viewer.
  const ek::viewer::ViewerSocketClaim claim(setup.socketPath, std::chrono::seconds(10));
  switch (claim.Outcome()) {
    case ek::viewer::ViewerClaim::kHeld: break;
    case ek::viewer::ViewerClaim::kAnswered: return 0;
    case ek::viewer::ViewerClaim::kSilent:
      std::fprintf(stderr, "Drafmont: %s: another viewer holds it and does not answer\n", setup.socketPath.c_str());
      return 1;
    case ek::viewer::ViewerClaim::kFailed:
      std::fprintf(stderr, "Drafmont: %s.lock: %s\n", setup.socketPath.c_str(), std::strerror(claim.Error()));
      return 1;
  }
  if (!ek::viewer::ReadPointerFile(OwnFolder() + "/VexData", setup.dataFolder)) setup.dataFolder.clear();
  if (const char* log = std::getenv("DRAFMONT_LOG")) setup.logFile = log;

  std::unique_ptr<QSocketNotifier> quit;
  if (::pipe2(signalPipe, O_CLOEXEC) == 0) {
    quit = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(quit.get(), &QSocketNotifier::activated, &application, &QApplication::quit);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &action, nullptr);
  }

  ek::viewer::ViewerWindow window(setup);
  if (!window.Listening()) {
    std::fprintf(stderr, "Drafmont: %s: %s\n", setup.socketPath.c_str(), std::strerror(window.ListenError()));
    return 1;
  }
  window.show();
  return application.exec();
}
