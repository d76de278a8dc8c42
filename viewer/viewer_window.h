// The main window of the drawing viewer Drafmont: one tab per drawing that
// the request file names, titled by its caption, and a status bar with the
// last event of the link and the run of the program. It listens at the
// viewer's socket: a probe, a hello and a goodbye are answered at once, a
// hello and a goodbye shown in the status bar, and the data-changed code
// reloads the drawings. The window stays open after a goodbye. Out of
// descriptors, it stops watching the socket until a connection closes or a
// moment has passed, and then accepts again.
#pragma once

#include <QMainWindow>
#include <QTimer>

#include <map>
#include <memory>
#include <string>

#include "viewer/viewer_data.h"
#include "viewer/viewer_server.h"

class QLabel;
class QSocketNotifier;
class QTabWidget;

namespace ek::viewer {

class DrawingWidget;

struct ViewerSetup {
  std::string dataFolder;  // Windows-1252; empty when the pointer file named none
  std::string socketPath;
  std::string logFile;     // when set, each event is appended to it as a line
};

class ViewerWindow : public QMainWindow {
 public:
  explicit ViewerWindow(const ViewerSetup& setup, QWidget* parent = nullptr);
  ~ViewerWindow() override;

  bool Listening() const { return server_.Listener().Socket() >= 0; }
  int ListenError() const { return server_.Listener().Error(); }
  QTabWidget* Tabs() const { return tabs_; }
  // The drawing of a tab; nullptr for a tab that shows why it has none.
  DrawingWidget* DrawingAt(int tab) const;
  QString StatusText() const;
  QString RunText() const;

  // Reads the request and the drawings again (the data-changed code); a busy
  // file is read again a little later, up to 5 s.
  void Reload();

 protected:
  // The window opens within the screen's available area: 900 x 700 where
  // the screen has room, cut to it where not, and once the window manager
  // has framed it, moved in with its frame where that runs past an edge.
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FitOnScreen();
  // The first time the window shows with a frame: fitted with it.
  void FitOnceFramed();
  void Accept();
  void AcceptAgain();
  void Serve(int client);
  void Received(int32_t code);
  void Load();
  void ShowDrawings();
  void ShowRun();
  void Status(const QString& text);
  void Log(const QString& line) const;

  ViewerSetup setup_;
  ViewerServer server_;
  ViewerData data_;
  QTabWidget* tabs_ = nullptr;
  QLabel* run_ = nullptr;
  std::unique_ptr<QSocketNotifier> listenerNotifier_;
  std::map<int, std::unique_ptr<QSocketNotifier>> clients_;
  QTimer retry_;
  int attempts_ = 0;
  QTimer acceptAgain_;
  bool framedFit_ = false;  // fitted with the frame the window manager gave it
};

// A text of the string table.
QString Text(int32_t id);

}  // namespace ek::viewer
