#include "shell/qt/qt_host.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "shell/qt/main_frame.h"

namespace ek::qt {

QtShellHost::QtShellHost(CDOCApp& app) : app_(app) {}

QtShellHost::~QtShellHost() = default;

int32_t QtShellHost::ScreenDpiX() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? static_cast<int32_t>(screen->logicalDotsPerInchX() + 0.5) : 96;
}

bool QtShellHost::CreateMainFrame() {
  frame_ = std::make_unique<CDOCMainFrame>(app_);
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

}  // namespace ek::qt
