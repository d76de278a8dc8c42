// The program window: the menus of the main-menu table (with the print
// languages, the units and the recent files that start-up and the document
// fill in), the accelerators, the toolbar, the status bar with its message
// and key panes, the one view, the caption "EK - <document>", and the
// placement kept in the profile section "MainDOC". Commands go to the
// application object, the document and the frame's logic; commands that
// other parts of the shell answer (printing, the dynamic menus) are given
// handlers with SetCommandHandler and stay disabled without one.
#pragma once

#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "input/menu_tree.h"
#include "shell/core/profile.h"

class QAction;
class QLabel;
class QMenu;
class QToolBar;

namespace ek {
class CDOCApp;
struct MenuNode;
}  // namespace ek

namespace ek::qt {

class CDOCView;
class CDOCFramePrint;
class DynamicMenus;
class ModalWindowCloser;

class CDOCMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  // Creates the frame with its toolbar, status bar and view, restores its
  // placement hidden and then shows it.
  explicit CDOCMainFrame(CDOCApp& app);
  ~CDOCMainFrame() override;

  // The menu bar again from the application's menu model.
  void RebuildMenus();
  void UpdateCaption();
  // The notification message (WM_DOC_NOTIFY); returns 0.
  int64_t OnDocNotify(int32_t code);
  // The frame goes: the viewer says goodbye, the placement is kept. Once.
  void Destroy();
  // Raises the window over the others and gives it the keyboard: the viewer
  // link does so once the viewer it started has come up.
  void BringToFront();
  // A request to end the program from outside it (SIGTERM, SIGHUP): File >
  // Esci, with its question whether to save. While a command runs, the
  // windows it has open (a box, a report, a mask, a calculation's progress)
  // are closed as their "Annulla" would close them, and so is every window
  // it opens after; once the outermost command has returned, File > Esci.
  // Nothing more while the question is up: its answer is the answer to
  // every request. False, doing nothing, once the frame has ended (Destroy):
  // the program's own end is under way.
  bool RequestEnd();
  // The session manager asks whether the session may end: the question
  // whether to save, as File > Esci asks it. False (the session goes on)
  // when the question is cancelled or is already up; and when a command
  // runs, whose windows are then closed as for RequestEnd, the question
  // coming once the command has returned. Once agreed, the close that ends
  // the session asks nothing more, unless a command has run since.
  bool AgreeToEndSession();
  // Whether the end of the program was asked for from outside it: by
  // RequestEnd, or by the session manager whose question was agreed to
  // with no command run since; not by File > Esci or the window's close
  // button. A request the user turned down at the question whether to save
  // asks no more. Then no one may be there to read a box of the end.
  bool EndAskedFromOutside() const { return outsideEnd_ || endAgreed_; }

  // The action of a command: one per command, shared by the menus, the
  // toolbar and the accelerators; nullptr when the window has none.
  QAction* Action(int32_t command) const;
  // The top-level menu at a position of the menu bar (0 "&File", ...).
  QMenu* TopMenu(int index) const;
  CDOCView* View() const { return view_; }
  QToolBar* ToolBar() const { return toolBar_; }
  // The message pane and the key panes "MA", "NUM", "BS".
  QLabel* MessagePane() const { return message_; }
  const std::vector<QLabel*>& KeyPanes() const { return keyPanes_; }

  void SetCommandHandler(int32_t command, std::function<void()> handler);
  // Runs a command as its menu item, button or key does; memory refused to
  // it ends the command, not the program (shell/core/memory_short.h).
  void OnCommand(int32_t command);
  // Enables and checks the actions for the document's current state.
  void UpdateCommandStates();

  WindowPlacement CurrentPlacement() const;

  // A command of "&Inserisci" (kind 1) or "&Analisi" (kind 2), with the
  // tree item it was built from.
  void OnDynamicMenuCommand(const MenuItem& item, int32_t kind);
  // Printing, print preview and page setup.
  CDOCFramePrint& Print() const { return *print_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The command's own work, inside OnCommand.
  void RunCommand(int32_t command);
  QAction* CommandAction(int32_t command);
  void FillPopup(QMenu* menu, const MenuNode& popup);
  bool CommandEnabled(int32_t command) const;
  bool CommandChecked(int32_t command) const;
  void ShowIdleMessage(const QString& message);
  // The end asked for while a command runs: its windows closed, File >
  // Esci once it has returned.
  void EndAfterCommand();

  CDOCApp& app_;
  CDOCView* view_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QLabel* message_ = nullptr;
  std::vector<QLabel*> keyPanes_;
  std::map<int32_t, QAction*> actions_;
  std::map<int32_t, std::function<void()>> handlers_;
  std::vector<QMenu*> topMenus_;
  bool destroyed_ = false;
  bool closing_ = false;     // the question whether to save is up
  bool endAgreed_ = false;   // the session manager was answered: the close asks nothing
  bool outsideEnd_ = false;  // an end asked for from outside waits or is under way
  // While a calculation shows its progress, the events it lets through
  // start nothing; a close asked for meanwhile comes once the outermost
  // command has returned.
  struct CommandScope {
    explicit CommandScope(CDOCMainFrame& frame);
    ~CommandScope();
    CDOCMainFrame& frame;
  };
  int commandDepth_ = 0;
  // While an end waits for the command: its windows are closed.
  std::unique_ptr<ModalWindowCloser> windowCloser_;
  std::unique_ptr<DynamicMenus> dynamicMenus_;
  std::unique_ptr<CDOCFramePrint> print_;
};

}  // namespace ek::qt
