// Windows open within the screen's available area (the screen less the
// desktop's panels), their frame included: a dialog that would open partly
// off the screen moves in, and one larger than the area is cut to it. The
// main frame keeps the placement it restores.
#pragma once

#include <QMargins>
#include <QObject>
#include <QSize>

class QWidget;

namespace ek::qt {

// The frame the window manager puts around the program's windows: the
// window's own once it has one, else the main frame's, else none.
QMargins FrameEstimate(const QWidget* window);
// The largest client size a window has on its screen's available area.
QSize LargestClientSize(const QWidget* window);
// Moves (and cuts) the window so that it and its frame lie within its
// screen's available area; a window within stays as it is.
void FitOnScreen(QWidget* window);
// Centres the window over the window it belongs to (its parent's window,
// frames included), or over its screen's available area when that window is
// not shown or there is none; then fits it on the screen as FitOnScreen.
void CentreOverOwner(QWidget* window);
// Fits each top-level window but the main frame (a dialog, a message box,
// a text window) as it is shown, before it is mapped: it opens where it
// stays. A dialog that was not placed by the program (no placement of its
// own restored) is centred over the window it belongs to first; a message
// box, whose size is known only in its own show, centres itself then.
// Watches every window of the application while it lives.
class ScreenFitFilter final : public QObject {
 public:
  explicit ScreenFitFilter(QObject* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Every dialog and message box of the program is fitted as it is shown.
void InstallScreenFit();

}  // namespace ek::qt
