// EK: structural analysis of beam and column cross-sections.
#include <QApplication>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "engine/workers.h"
#include "shell/core/app.h"
#include "shell/core/console_backend.h"
#include "shell/qt/main_frame.h"
#include "shell/qt/memory_short_events.h"
#include "shell/qt/qt_bridge_backend.h"
#include "shell/qt/qt_host.h"
#include "shell/qt/screen_fit.h"
#include "shell/qt/session_end.h"

int main(int argc, char** argv) {
  // A file that grows past the user's size limit is a failed write that the
  // program reports, not a reason to end it.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication::setAttribute(Qt::AA_DontShowIconsInMenus);
  // Memory refused to an event's handler is not let through the toolkit.
  ek::qt::CEKApplication application(argc, argv);
  // Numbers with a decimal point, the toolkit's own dialogs in the desktop's
  // language, the windows left to right.
  ek::qt::SetUpDesktopLanguage();
  QApplication::setApplicationName(QStringLiteral("EK"));

  ek::qt::QtBridgeBackend backend;
  ek::BridgeBackend* previous = ek::InstallBridgeBackend(&backend);
  // The dialogs open within the screen's available area.
  ek::qt::InstallScreenFit();

  int code = 1;
  {
    ek::CEKApp app;
    ek::qt::QtShellHost host(app);
    ek::StartupOptions options;
    // The arguments as the system gives them: a document's path is its name
    // on the disk, whatever its letters.
    for (int i = 1; i < argc; ++i) options.arguments.push_back(argv[i]);
    if (app.InitInstance(host, options)) {
      // The engine's threads start now and wait, idle, for the calculations
      // that spread their work over them, which then find them ready.
      ek::PrepareEngineThreads(ek::EngineThreads());
      // From here to the end SIGTERM, SIGHUP and the session's end go the
      // way of File > Esci (before, during the start, they end the process).
      // Once the frame has ended, the program's end is under way: a signal
      // then closes what that end shows (a box) as its OK would, and every
      // box after it, and what they say goes to standard error.
      bool signalledAtTheEnd = false;
      std::unique_ptr<ek::qt::ModalWindowCloser> endCloser;
      ek::qt::SessionEnd sessionEnd(
          [&host, &signalledAtTheEnd, &endCloser] {
            ek::qt::CDOCMainFrame* frame = host.Frame();
            if (frame != nullptr && frame->RequestEnd()) return;
            signalledAtTheEnd = true;
            if (!endCloser) endCloser = std::make_unique<ek::qt::ModalWindowCloser>();
          },
          [&host] {
            ek::qt::CDOCMainFrame* frame = host.Frame();
            return frame == nullptr || frame->AgreeToEndSession();
          });
      const int loop = QApplication::exec();
      // An end asked for from outside (a signal, the session's end) has no
      // one to answer a box: what the program's end says goes to standard
      // error.
      const bool fromOutside = host.Frame() == nullptr || host.Frame()->EndAskedFromOutside() || signalledAtTheEnd;
      // However the loop ended: the document closed, the frame gone (its
      // placement kept), then the program's own end.
      app.CloseAllDocuments();
      host.DestroyMainFrame();
      ek::BridgeBackend* windows = fromOutside ? ek::InstallBridgeBackend(&ek::ConsoleBridgeBackend()) : nullptr;
      code = app.ExitInstance();
      if (windows != nullptr) ek::InstallBridgeBackend(windows);
      if (loop != 0) code = loop;
    }
  }
  ek::InstallBridgeBackend(previous);
  return code;
}
