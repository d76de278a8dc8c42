#include "shell/qt/view.h"

#include <QContextMenuEvent>
#include <QPainter>

#include "shell/core/app.h"
#include "shell/qt/main_frame.h"
#include "shell/qt/qt_text.h"

namespace ek::qt {

CDOCView::CDOCView(CDOCMainFrame* frame, QWidget* parent) : QWidget(parent), frame_(frame) {
  setObjectName(QStringLiteral("View"));
  setContextMenuPolicy(Qt::PreventContextMenu);
  setCursor(Qt::ArrowCursor);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A missing or unreadable picture leaves the view plain white.
  if (const CDOCApp* app = TheApp()) {
    const QImage picture(FromAnsi(app->programFolder + "Sfondo.jpg"));
    if (!picture.isNull()) picture_ = picture;
  }
}

void CDOCView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), Qt::white);
  if (!picture_.isNull()) {
    // Stretched over the whole view from its full size, without smoothing.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect(), picture_);
  }
  painter.end();
  if (frame_ != nullptr) frame_->OnDocNotify(kNotifyViewDrawn);
}

void CDOCView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (frame_ != nullptr) frame_->OnDocNotify(kNotifyMoved);
}

void CDOCView::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

}  // namespace ek::qt
