/*
 * Keeps top-level windows on the screen by catching each one's Show event in an application-wide
 * filter, which either centres the window and then fits it, or only fits it. Both paths work out
 * the frame's thickness first, as a window not yet mapped has none of its own, and leave the
 * limits to the platform functions, which take plain integers. Where no screen is known, windows
 * stay where they are.
 */
#include "shell/qt/screen_fit.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/screen_fit.h"
#include "shell/qt/main_frame.h"

namespace ek::qt {
namespace {

// The native handle is null until the window is created; null margins then mean "not known yet",
// and the callers look elsewhere.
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
      // CentreOverOwner's move sets WA_Moved, so a dialog shown a second time is only fitted and
      // keeps the place the user gave it.
      if (type == Qt::Dialog && !widget->testAttribute(Qt::WA_Moved) && qobject_cast<QMessageBox*>(widget) == nullptr) {
        CentreOverOwner(widget);
      } else {
        FitOnScreen(widget);
      }
    }
  }
  // The base returns false, so the Show event still reaches the window.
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
  // Without a screen there is nothing to measure against, so a generous size stands in for the
  // limit.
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
  // Both rectangles are client areas without the frame, as setGeometry expects.
  if (wanted != client) window->setGeometry(wanted);
}

void CentreOverOwner(QWidget* window) {
  if (window == nullptr) return;
  const QWidget* owner = window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr;
  const QRect over = owner != nullptr && owner->isVisible() ? owner->frameGeometry() : AvailableArea(window);
  if (!over.isValid()) return;
  // Before it is mapped the window has no frame yet: the one around the
  // window it belongs to tells best what it will get.
  QMargins frame = OwnFrame(window);
  if (frame.isNull() && owner != nullptr && owner->isVisible()) frame = OwnFrame(owner);
  if (frame.isNull()) frame = FrameEstimate(window);
  // The frame counts on both sides: a client 300 wide with borders of 5 makes 310, which over an
  // owner at x 100 and 800 wide starts at 100 + 490 / 2 = 345.
  const int width = window->width() + frame.left() + frame.right();
  const int height = window->height() + frame.top() + frame.bottom();
  // A window's move places its frame.
  window->move(over.x() + (over.width() - width) / 2, over.y() + (over.height() - height) / 2);
  // Centring over an owner near the edge, or smaller than the window, can reach off the screen.
  FitOnScreen(window);
}

void InstallScreenFit() {
  static ScreenFitFilter* filter = nullptr;
  // Needs the application object to exist, as the filter hooks into it and is owned by it; later
  // calls add no second filter.
  if (filter == nullptr) filter = new ScreenFitFilter(qApp);
}

}  // namespace ek::qt
