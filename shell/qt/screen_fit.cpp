#include "shell/qt/screen_fit.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/screen_fit.h"
#include "shell/qt/main_frame.h"

namespace ek::qt {
namespace {

QMargins OwnFrame(const QWidget* window) {
  const QWindow* handle = window != nullptr ? window->windowHandle() : nullptr;
  return handle != nullptr ? handle->frameMargins() : QMargins();
}

QRect AvailableArea(const QWidget* window) {
  const QScreen* screen = window != nullptr ? window->screen() : nullptr;
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect();
}

platform::FrameMargins Margins(const QMargins& m) { return {m.left(), m.top(), m.right(), m.bottom()}; }
platform::ScreenRect Rect(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

}  // namespace

ScreenFitFilter::ScreenFitFilter(QObject* parent) : QObject(parent) {
  if (qApp != nullptr) qApp->installEventFilter(this);
}

bool ScreenFitFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    const Qt::WindowType type = widget->windowType();
    // Menus, tool tips and the like place themselves.
    if (widget->isWindow() && (type == Qt::Dialog || type == Qt::Window || type == Qt::Sheet) &&
        qobject_cast<CDOCMainFrame*>(widget) == nullptr) {
      FitOnScreen(widget);
    }
  }
  return QObject::eventFilter(watched, event);
}

QMargins FrameEstimate(const QWidget* window) {
  const QMargins own = OwnFrame(window);
  if (!own.isNull()) return own;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (qobject_cast<CDOCMainFrame*>(w) != nullptr && w->isVisible()) return OwnFrame(w);
  }
  return {};
}

QSize LargestClientSize(const QWidget* window) {
  const QRect area = AvailableArea(window);
  if (!area.isValid()) return {4096, 4096};
  const platform::ScreenRect most = platform::LargestClient(Margins(FrameEstimate(window)), Rect(area));
  return {most.width, most.height};
}

void FitOnScreen(QWidget* window) {
  if (window == nullptr) return;
  const QRect area = AvailableArea(window);
  if (!area.isValid()) return;
  const QRect client = window->geometry();
  const platform::ScreenRect fitted =
      platform::FitWithin(Rect(client), Margins(FrameEstimate(window)), Rect(area));
  const QRect wanted(fitted.x, fitted.y, fitted.width, fitted.height);
  if (wanted != client) window->setGeometry(wanted);
}

void InstallScreenFit() {
  static ScreenFitFilter* filter = nullptr;
  if (filter == nullptr) filter = new ScreenFitFilter(qApp);
}

}  // namespace ek::qt
