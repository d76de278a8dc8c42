// EK: structural analysis of beam and column cross-sections.
#include <QApplication>

#include <clocale>
#include <csignal>
#include <string>
#include <vector>

#include "platform/cp1252.h"
#include "shell/core/app.h"
#include "shell/qt/file_dialog_port.h"
#include "shell/qt/qt_bridge_backend.h"
#include "shell/qt/qt_host.h"

int main(int argc, char** argv) {
  // A file that grows past the user's size limit is a failed write that the
  // program reports, not a reason to end it.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication::setAttribute(Qt::AA_DontShowIconsInMenus);
  QApplication application(argc, argv);
  // Numbers are written and read with a decimal point, whatever the locale.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName(QStringLiteral("EK"));

  ek::qt::QtBridgeBackend backend;
  ek::BridgeBackend* previous = ek::InstallBridgeBackend(&backend);
  ek::qt::InstallQtFileDialogPort();

  int code = 1;
  {
    ek::CEKApp app;
    ek::qt::QtShellHost host(app);
    ek::StartupOptions options;
    for (int i = 1; i < argc; ++i) options.arguments.push_back(ek::platform::Utf8ToCp1252(argv[i]));
    if (app.InitInstance(host, options)) {
      const int loop = QApplication::exec();
      // However the loop ended: the document closed, the frame gone (its
      // placement kept), then the program's own end.
      app.CloseAllDocuments();
      host.DestroyMainFrame();
      code = app.ExitInstance();
      if (loop != 0) code = loop;
    }
  }
  ek::InstallBridgeBackend(previous);
  return code;
}
