// EK: structural analysis of beam and column cross-sections.
#include <QApplication>

#include <clocale>
#include <csignal>
#include <string>
#include <vector>

#include "engine/workers.h"
#include "input/dispatch.h"
#include "input/menu_tree.h"
#include "platform/cp1252.h"
#include "shell/core/app.h"
#include "shell/core/command_table.h"
#include "shell/qt/file_dialog_port.h"
#include "shell/qt/main_frame.h"
#include "shell/qt/qt_bridge_backend.h"
#include "shell/qt/qt_host.h"
#include "shell/qt/screen_fit.h"
#include "shell/qt/session_end.h"
#include "store/caption_text.h"

namespace {

// The shell's menu cursor and the application layer's, field by field.
ek::MenuItem ToMenuItem(const ek::ShellMenuItem& s) {
  return ek::MenuItem{s.itemId, s.textId, s.commandId, s.parentId, s.hasSubmenu};
}
void FromMenuItem(const ek::MenuItem& m, ek::ShellMenuItem& s) {
  s = ek::ShellMenuItem{m.itemId, m.textId, m.commandId, m.parentId, m.submenu};
}

// The dispatchers of the dynamic menus, the menu tree, the captions and the
// print parts.
void InstallCommandTable() {
  ek::ShellCommandTable& table = ek::ShellCommands();
  table.input = [](ek::ShellMenuItem& item, ek::CommandResult& result) {
    ek::MenuItem m = ToMenuItem(item);
    ek::Input(m, result);
    FromMenuItem(m, item);
  };
  table.analisi = [](ek::ShellMenuItem& item, ek::CommandResult& result) {
    ek::MenuItem m = ToMenuItem(item);
    ek::Analisi(m, result);
    FromMenuItem(m, item);
  };
  table.menuTreeNext = [](ek::ShellMenuItem& item, int32_t kind) {
    ek::MenuItem m = ToMenuItem(item);
    ek::MenuTreeNext(m, kind);
    FromMenuItem(m, item);
  };
  table.menuItemState = [](const ek::ShellMenuItem& item, int32_t& state, int32_t kind) {
    ek::MenuItemState(ToMenuItem(item), state, kind);
  };
  table.captionText = &ek::CaptionText;
  table.printPartNext = &ek::PrintPartNext;
}

}  // namespace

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
  // The dialogs open within the screen's available area.
  ek::qt::InstallScreenFit();
  InstallCommandTable();

  int code = 1;
  {
    ek::CEKApp app;
    ek::qt::QtShellHost host(app);
    ek::StartupOptions options;
    for (int i = 1; i < argc; ++i) options.arguments.push_back(ek::platform::Utf8ToCp1252(argv[i]));
    if (app.InitInstance(host, options)) {
      // The engine's threads start now and wait, idle, for the calculations
      // that spread their work over them, which then find them ready.
      ek::PrepareEngineThreads(ek::EngineThreads());
      // From here to the end SIGTERM, SIGHUP and the session's end go the
      // way of File > Esci (before, during the start, they end the process).
      ek::qt::SessionEnd sessionEnd(
          [&host] {
            if (ek::qt::CDOCMainFrame* frame = host.Frame()) frame->RequestEnd();
          },
          [&host] {
            ek::qt::CDOCMainFrame* frame = host.Frame();
            return frame == nullptr || frame->AgreeToEndSession();
          });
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
