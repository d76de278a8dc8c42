// The main of the suites of windows: they run on the toolkit's offscreen
// platform (no display needed), inside one application object for the whole
// run, with numbers read and written in the "C" locale and a runtime folder
// of their own for the viewer's socket.
#include <gtest/gtest.h>

#include <QApplication>
#include <QString>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

QtMessageHandler g_previous = nullptr;

// The offscreen platform says at every window that it cannot pass size
// hints on; nothing else is dropped.
void Messages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains(QStringLiteral("does not support propagateSizeHints"))) return;
  if (g_previous != nullptr) g_previous(type, context, text);
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const char* base = std::getenv("TMPDIR");
  std::string runtime = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/ek-qt-run-XXXXXX";
  if (::mkdtemp(runtime.data()) != nullptr) ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  g_previous = qInstallMessageHandler(&Messages);
  int result = 0;
  {
    QApplication::setAttribute(Qt::AA_DontShowIconsInMenus);
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  std::error_code ec;
  std::filesystem::remove_all(runtime, ec);
  return result;
}
