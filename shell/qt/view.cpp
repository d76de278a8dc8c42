#include "shell/qt/view.h"

#include <QContextMenuEvent>
#include <QPainter>

#include <vector>

#include "platform/whole_read.h"
#include "shell/core/app.h"
#include "shell/qt/main_frame.h"
#include "shell/qt/qt_text.h"

namespace ek::qt {
namespace {

// The background picture is a photograph of some megabytes at most.
constexpr int64_t kMaxPictureBytes = int64_t{32} << 20;

}  // namespace

CDOCView::CDOCView(CDOCMainFrame* frame, QWidget* parent) : QWidget(parent), frame_(frame) {
  setObjectName(QStringLiteral("View"));
  setContextMenuPolicy(Qt::PreventContextMenu);
  setCursor(Qt::ArrowCursor);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A missing or unreadable picture leaves the view plain white; so does
  // anything but a regular file of a picture's size in its place, which is
  // never waited on nor read whole.
  if (const CDOCApp* app = TheApp()) {
    std::vector<std::byte> bytes;
    if (platform::ReadBoundedFile(app->programFolder + "Sfondo.jpg", kMaxPictureBytes, bytes) == platform::BoundedRead::kWhole) {
      const QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()),
                                              static_cast<int>(bytes.size()));
      if (!picture.isNull()) picture_ = picture;
    }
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
