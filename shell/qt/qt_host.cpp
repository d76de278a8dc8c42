#include "shell/qt/qt_host.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>

#include <clocale>
#include <memory>

#include "shell/core/main_frame_core.h"
#include "shell/qt/main_frame.h"
#include "shell/qt/text_windows.h"
#include "shell/qt/unit_dialogs.h"

namespace ek::qt {

namespace {

bool InstallToolkitTranslation() {
  auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
  if (!translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return false;
  }
  QCoreApplication::installTranslator(translator.release());
  return true;
}

}  // namespace

bool SetUpDesktopLanguage() {
  std::setlocale(LC_NUMERIC, "C");
  const bool installed = InstallToolkitTranslation();
  // A translation names the direction of its language, which the toolkit
  // would take for every window; set here, it is kept whatever translation
  // comes.
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
  return installed;
}

QtShellHost::QtShellHost(CDOCApp& app) : app_(app) {}

QtShellHost::~QtShellHost() = default;

int32_t QtShellHost::ScreenDpiX() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? static_cast<int32_t>(screen->logicalDotsPerInchX() + 0.5) : 96;
}

bool QtShellHost::CreateMainFrame() {
  frame_ = std::make_unique<CDOCMainFrame>(app_);
  // The frame shows: the viewer link connects, and a viewer it starts, which
  // opens its window over this one, has the frame raised again.
  app_.Frame()->OnShown();
  return true;
}

void QtShellHost::DestroyMainFrame() {
  if (!frame_) return;
  frame_->Destroy();
  frame_.reset();
}

void QtShellHost::SendDocNotify(int32_t code) {
  if (frame_) frame_->OnDocNotify(code);
}

void QtShellHost::RepaintMainWindow() {
  if (frame_) frame_->repaint();
}

void QtShellHost::BeginWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void QtShellHost::EndWaitCursor() { QApplication::restoreOverrideCursor(); }

void QtShellHost::DocumentTitleChanged() {
  if (frame_) frame_->UpdateCaption();
}

void QtShellHost::MenuChanged() {
  if (frame_) frame_->RebuildMenus();
}

void QtShellHost::RecentFilesChanged() {
  if (frame_) frame_->RebuildMenus();
}

void QtShellHost::AcceptDroppedFiles() {
  if (frame_) frame_->setAcceptDrops(true);
}

void QtShellHost::RaiseMainWindow() {
  if (frame_) frame_->BringToFront();
}

void QtShellHost::ShowTextWindow(const std::string& path, int32_t captionId) { ShowReportWindow(path, captionId); }

void QtShellHost::RunUnitDialog(int32_t command) { qt::RunUnitDialog(command); }

}  // namespace ek::qt
