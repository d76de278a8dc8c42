#include "shell/qt/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

#include "shell/core/app.h"
#include "shell/core/document.h"
#include "shell/core/dynamic_menus.h"
#include "shell/core/main_frame_core.h"
#include "shell/core/memory_short.h"
#include "shell/core/progress_state.h"
#include "shell/core/resource_tables.h"
#include "shell/qt/about_dialog.h"
#include "shell/qt/dynamic_menus.h"
#include "shell/qt/print_frame.h"
#include "shell/qt/qt_text.h"
#include "shell/qt/session_end.h"
#include "shell/qt/view.h"
#include "shell/qt/window_placement.h"
#include "store/units_core.h"

namespace ek::qt {
namespace {

// Command ids of the frame's own commands.
enum : int32_t { kCmdNextPane = 57680, kCmdPrevPane = 57681, kCmdDynamicFirst = 10000, kCmdDynamicLast = 19999 };

// The toolbar's images, each 42 x 44 pixels, side by side.
constexpr int kButtonWidth = 42;
constexpr int kButtonHeight = 44;

// A text as it reads on the screen: without the "&" that marks a menu
// item's mnemonic letter ("&&" stands for one "&").
QString WithoutMnemonic(const QString& text) {
  QString shown;
  shown.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

// A prompt string: the status-bar text, then after a line break the tool tip.
// A command whose prompt is its own menu text shows that text as it reads.
void SetPrompt(QAction* action, int32_t command) {
  const QString prompt = Text(command);
  if (prompt.isEmpty()) return;
  const qsizetype nl = prompt.indexOf(QLatin1Char('\n'));
  action->setStatusTip(WithoutMnemonic(nl < 0 ? prompt : prompt.left(nl)));
  if (nl >= 0) action->setToolTip(prompt.mid(nl + 1));
}

// The default rectangle of a new frame: three quarters of the screen, centred.
QRect DefaultRect() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const QSize size(available.width() * 3 / 4, available.height() * 3 / 4);
  return QRect(available.center() - QPoint(size.width() / 2, size.height() / 2), size);
}

}  // namespace

CDOCMainFrame::CDOCMainFrame(CDOCApp& app) : app_(app) {
  setObjectName(QStringLiteral("MainFrame"));
  setWindowIcon(QIcon(QStringLiteral(":/ek/EK.xpm")));
  app_.Frame()->OnCreate();

  // The toolbar and the status bar.
  toolBar_ = addToolBar(QString());
  toolBar_->setObjectName(QStringLiteral("ToolBar"));
  toolBar_->setIconSize(QSize(kButtonWidth, kButtonHeight));
  toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
  const QPixmap images(QStringLiteral(":/ek/toolbar.xpm"));
  for (const ToolbarButton& button : ToolbarResource()) {
    if (button.command == 0) {
      toolBar_->addSeparator();
      continue;
    }
    QAction* action = CommandAction(button.command);
    action->setIcon(QIcon(images.copy(button.image * kButtonWidth, 0, kButtonWidth, kButtonHeight)));
    toolBar_->addAction(action);
  }
  QStatusBar* status = statusBar();
  status->setObjectName(QStringLiteral("StatusBar"));
  message_ = new QLabel(status);
  message_->setObjectName(QStringLiteral("MessagePane"));
  status->addWidget(message_, 1);
  for (int32_t id : {59137, 59138, 59139}) {
    auto* pane = new QLabel(Text(id), status);
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pane->setAlignment(Qt::AlignCenter);
    pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(QStringLiteral("NUM")) + 12);
    status->addPermanentWidget(pane);
    keyPanes_.push_back(pane);
  }
  connect(status, &QStatusBar::messageChanged, this, &CDOCMainFrame::ShowIdleMessage);
  ShowIdleMessage(QString());

  // The accelerators: every key on the action of its command.
  std::map<int32_t, QList<QKeySequence>> keys;
  for (const Accelerator& a : AcceleratorResource()) {
    keys[a.command].append(QKeySequence(QString::fromStdString(a.key), QKeySequence::PortableText));
  }
  for (const auto& [command, sequences] : keys) {
    QAction* action = CommandAction(command);
    action->setShortcuts(sequences);
    addAction(action);
  }

  // The view, the dynamic menus, printing and the report window.
  view_ = new CDOCView(this, this);
  setCentralWidget(view_);
  dynamicMenus_ = std::make_unique<DynamicMenus>(*this);
  print_ = std::make_unique<CDOCFramePrint>(*this, app_);
  RebuildMenus();
  UpdateCaption();

  // The placement of the last run, taken while hidden; then the frame shows.
  WindowPlacement current;
  const QRect rect = DefaultRect();
  current.left = rect.left();
  current.top = rect.top();
  current.right = rect.left() + rect.width();
  current.bottom = rect.top() + rect.height();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect full = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
  const WindowPlacement wp = app_.Frame()->RestorePlacement(current, full.width(), full.height());
  setGeometry(wp.left, wp.top, wp.right - wp.left, wp.bottom - wp.top);
  show();
}

CDOCMainFrame::~CDOCMainFrame() = default;

void CDOCMainFrame::ShowIdleMessage(const QString& message) {
  message_->setText(message.isEmpty() ? Text(57345) : message);
}

QAction* CDOCMainFrame::Action(int32_t command) const {
  const auto it = actions_.find(command);
  return it == actions_.end() ? nullptr : it->second;
}

QMenu* CDOCMainFrame::TopMenu(int index) const {
  return index >= 0 && static_cast<size_t>(index) < topMenus_.size() ? topMenus_[static_cast<size_t>(index)] : nullptr;
}

QAction* CDOCMainFrame::CommandAction(int32_t command) {
  if (QAction* existing = Action(command)) return existing;
  auto* action = new QAction(this);
  action->setData(command);
  SetPrompt(action, command);
  connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
  actions_[command] = action;
  return action;
}

void CDOCMainFrame::RebuildMenus() {
  menuBar()->clear();
  for (QMenu* menu : topMenus_) menu->deleteLater();
  topMenus_.clear();
  for (const MenuNode& popup : app_.mainMenu.popups) {
    QMenu* menu = menuBar()->addMenu(FromUtf8(popup.text));
    topMenus_.push_back(menu);
    FillPopup(menu, popup);
    dynamicMenus_->Attach(menu, DynamicMenuKind(static_cast<int>(topMenus_.size()) - 1));
  }
  UpdateCommandStates();
}

void CDOCMainFrame::FillPopup(QMenu* menu, const MenuNode& popup) {
  connect(menu, &QMenu::aboutToShow, this, &CDOCMainFrame::UpdateCommandStates);
  for (const MenuNode& item : popup.items) {
    if (item.separator) {
      menu->addSeparator();
    } else if (item.popup) {
      FillPopup(menu->addMenu(FromUtf8(item.text)), item);
    } else if (item.command == kCmdRecentFirst) {
      // The recent-file list in place of its item.
      const std::vector<std::string>& paths = app_.recentFiles.Paths();
      if (paths.empty()) {
        QAction* action = CommandAction(kCmdRecentFirst);
        action->setText(FromUtf8(item.text));
        menu->addAction(action);
      }
      for (size_t i = 0; i < paths.size(); ++i) {
        QAction* action = CommandAction(kCmdRecentFirst + static_cast<int32_t>(i));
        action->setText(FromPath(app_.recentFiles.MenuText(i)));
        menu->addAction(action);
      }
    } else {
      QAction* action = CommandAction(item.command);
      const std::string text = item.text.substr(0, item.text.find('\t'));
      action->setText(FromUtf8(text));
      if (item.command >= kCmdLanguageFirst && item.command <= kCmdLanguageLast) action->setCheckable(true);
      if (item.command == kCmdViewToolbar || item.command == kCmdViewStatusBar) action->setCheckable(true);
      menu->addAction(action);
    }
  }
}

void CDOCMainFrame::UpdateCaption() {
  const CDOCDoc* doc = app_.Document();
  setWindowTitle(FromPath(app_.Frame()->Caption(doc != nullptr ? doc->Title() : std::string())));
}

bool CDOCMainFrame::CommandEnabled(int32_t command) const {
  if (handlers_.count(command) != 0) return true;
  switch (command) {
    case kCmdFileNew:
    case kCmdFileOpen:
    case kCmdFileSave:
    case kCmdFileSaveAs:
    case kCmdAbout:
    case kCmdExit:
    case kCmdViewToolbar:
    case kCmdViewStatusBar:
    case kCmdNextPane:
    case kCmdPrevPane:
    case kCmdLoadUnits:
    case kCmdSaveUnits: return true;
    default: break;
  }
  if (command >= kCmdRecentFirst && command <= kCmdRecentLast) {
    return static_cast<size_t>(command - kCmdRecentFirst) < app_.recentFiles.Paths().size();
  }
  if (command >= kCmdLanguageFirst && command <= kCmdLanguageLast) {
    bool enabled = false, checked = false;
    app_.OnUpdatePrintLanguage(command, enabled, checked);
    return enabled;
  }
  return app_.Frame()->UnitsCommandEnabled(command);
}

bool CDOCMainFrame::CommandChecked(int32_t command) const {
  if (command == kCmdViewToolbar) return !toolBar_->isHidden();
  if (command == kCmdViewStatusBar) return !statusBar()->isHidden();
  if (command >= kCmdLanguageFirst && command <= kCmdLanguageLast) {
    bool enabled = false, checked = false;
    app_.OnUpdatePrintLanguage(command, enabled, checked);
    return checked;
  }
  return false;
}

void CDOCMainFrame::UpdateCommandStates() {
  for (const auto& [command, action] : actions_) {
    action->setEnabled(CommandEnabled(command));
    if (action->isCheckable()) action->setChecked(CommandChecked(command));
  }
}

void CDOCMainFrame::SetCommandHandler(int32_t command, std::function<void()> handler) {
  if (handler) {
    handlers_[command] = std::move(handler);
  } else {
    handlers_.erase(command);
  }
  CommandAction(command);
  UpdateCommandStates();
}

CDOCMainFrame::CommandScope::CommandScope(CDOCMainFrame& f) : frame(f) {
  ++frame.commandDepth_;
  // What the document holds may change: the question is asked again.
  frame.endAgreed_ = false;
}

CDOCMainFrame::CommandScope::~CommandScope() {
  if (--frame.commandDepth_ > 0 || CalculationRunning()) return;
  // The question whether to save is a window the end must not close.
  frame.windowCloser_.reset();
  if (!TakeCloseRequest()) return;
  // The close or quit that came during the calculation.
  if (frame.close()) QCoreApplication::quit();
}

void CDOCMainFrame::OnDynamicMenuCommand(const MenuItem& item, int32_t kind) {
  if (CalculationRunning()) return;
  const CommandScope scope(*this);
  DispatchDynamicCommand(*app_.Frame(), app_.Host(), item, kind);
  UpdateCommandStates();
}

void CDOCMainFrame::OnCommand(int32_t command) {
  if (CalculationRunning()) {
    if (command == kCmdExit) RequestCloseAfterCalculation();
    return;
  }
  if (!CommandEnabled(command)) return;
  const CommandScope scope(*this);
  // Memory refused to the command ends it, not the program: said, and the
  // document as the command left it.
  RunEndingOnMemoryShort([&] { RunCommand(command); });
  UpdateCommandStates();
}

void CDOCMainFrame::RunCommand(int32_t command) {
  if (const auto it = handlers_.find(command); it != handlers_.end()) {
    const std::function<void()> handler = it->second;
    handler();
    return;
  }
  CDOCDoc* doc = app_.Document();
  switch (command) {
    case kCmdFileNew: app_.OnFileNew(); break;
    case kCmdFileOpen: app_.OnFileOpen(); break;
    case kCmdFileSave:
      if (doc != nullptr) doc->DoFileSave();
      break;
    case kCmdFileSaveAs:
      if (doc != nullptr) doc->DoSave("", true);
      break;
    case kCmdAbout: {
      CAboutDlg about(this);
      about.exec();
      break;
    }
    case kCmdExit: close(); break;
    case kCmdViewToolbar: toolBar_->setVisible(toolBar_->isHidden()); break;
    case kCmdViewStatusBar: statusBar()->setVisible(statusBar()->isHidden()); break;
    case kCmdNextPane:
    case kCmdPrevPane: break;  // one pane only
    case kCmdLoadUnits:
    case kCmdSaveUnits: app_.Frame()->OnUnitsFileCommand(command); break;
    default:
      if (command >= kCmdRecentFirst && command <= kCmdRecentLast) {
        app_.OnRecentFile(command);
      } else if (command >= kCmdLanguageFirst && command <= kCmdLanguageLast) {
        app_.OnPrintLanguage(command);
      } else {
        app_.Frame()->OnUnitsCommand(command);
      }
      break;
  }
}

int64_t CDOCMainFrame::OnDocNotify(int32_t code) { return app_.Frame()->OnDocNotify(code); }

WindowPlacement CDOCMainFrame::CurrentPlacement() const { return PlacementOf(*this); }

void CDOCMainFrame::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  app_.Frame()->OnDestroy(CurrentPlacement());
}

void CDOCMainFrame::BringToFront() {
  raise();
  activateWindow();
}

void CDOCMainFrame::EndAfterCommand() {
  RequestCloseAfterCalculation();
  if (windowCloser_ == nullptr) windowCloser_ = std::make_unique<ModalWindowCloser>();
}

bool CDOCMainFrame::RequestEnd() {
  if (destroyed_) return false;
  if (closing_) return true;
  outsideEnd_ = true;
  if (CalculationRunning() || commandDepth_ > 0) {
    EndAfterCommand();
    return true;
  }
  OnCommand(kCmdExit);
  return true;
}

bool CDOCMainFrame::AgreeToEndSession() {
  if (destroyed_) return true;
  if (closing_) return false;
  if (CalculationRunning() || commandDepth_ > 0) {
    // Nothing can be asked over the command's windows, and the command
    // cannot return while the session manager waits for this answer.
    outsideEnd_ = true;
    EndAfterCommand();
    return false;
  }
  closing_ = true;
  endAgreed_ = app_.SaveAllModified();
  closing_ = false;
  return endAgreed_;
}

void CDOCMainFrame::closeEvent(QCloseEvent* event) {
  if (CalculationRunning()) {
    RequestCloseAfterCalculation();
    event->ignore();
    return;
  }
  // A close that comes while the question whether to save is up (a second
  // request to end) is answered by that question.
  if (closing_) {
    event->ignore();
    return;
  }
  if (!destroyed_) {
    closing_ = true;
    const bool agreed = endAgreed_ || app_.SaveAllModified();
    closing_ = false;
    if (!agreed) {
      // The user is there, and keeps the program.
      outsideEnd_ = false;
      event->ignore();
      return;
    }
    app_.CloseAllDocuments();
    Destroy();
  }
  event->accept();
}

void CDOCMainFrame::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  OnDocNotify(kNotifyMoved);
}

void CDOCMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (CalculationRunning()) return;
  if (event->mimeData()->hasUrls() && !event->mimeData()->urls().isEmpty() &&
      event->mimeData()->urls().front().isLocalFile()) {
    event->acceptProposedAction();
  }
}

void CDOCMainFrame::dropEvent(QDropEvent* event) {
  if (CalculationRunning()) return;
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  activateWindow();
  // As a command: an end asked for during its question waits for it.
  const CommandScope scope(*this);
  RunEndingOnMemoryShort([&] { app_.OpenDocumentFile(ToPath(urls.front().toLocalFile())); });
  UpdateCommandStates();
}

}  // namespace ek::qt
