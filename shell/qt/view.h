// The single view of the program window: white, with the background
// picture "Sfondo.jpg" of the program folder stretched over it when the
// picture is there. It shows no document data and has no context menu.
#pragma once

#include <QImage>
#include <QWidget>

namespace ek::qt {

class CDOCMainFrame;

class CDOCView : public QWidget {
  Q_OBJECT

 public:
  // frame may be null (a view on its own); the picture is read at once.
  explicit CDOCView(CDOCMainFrame* frame, QWidget* parent = nullptr);

  const QImage& BackgroundPicture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  CDOCMainFrame* frame_;
  QImage picture_;
};

}  // namespace ek::qt
