#include "bridge/bridge.h"
#include "resources/string_ids.h"
#include "shell/qt/main_frame.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <signal.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "commands/mask_record.h"
#include "platform/file.h"
#include "shell/core/app.h"
#include "shell/core/document.h"
#include "shell/core/progress_state.h"
#include "shell/core/resource_tables.h"
#include "shell/qt/progress_dlg.h"
#include "shell/qt/qt_bridge_backend.h"
#include "shell/qt/qt_host.h"
#include "shell/qt/qt_text.h"
#include "shell/qt/session_end.h"
#include "shell/qt/text_windows.h"
#include "shell/qt/view.h"
#include "store/document.h"
#include "store/gv_block.h"
#include "store/process_state.h"
#include "tests/shell/qt/qt_test_backend.h"
#include "tests/shell/qt/qt_test_host.h"
#include "tests/shell/qt/when_shown.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/fake_viewer.h"
#include "tests/support/seams/seam_doubles.h"
#include "viewer/protocol/viewer_protocol.h"

namespace ek::qt {
namespace {

// How a run of the program window reaches the viewer.
enum class Viewer {
  kRecorded,  // a link that records what it is asked and reaches no viewer
  kLinked,    // the program's own link, which finds or starts the viewer
};

// One run of the program window: the application object, its windows, the
// start-up and, at the end, the frame closed and the program's exit.
struct ProgramRun {
  explicit ProgramRun(const std::string& programFile, std::vector<std::string> arguments = {},
                      Viewer viewer = Viewer::kRecorded)
      : host(app) {
    if (viewer == Viewer::kRecorded) app.viewerLink = std::make_unique<test::RecordingLink>(link);
    started = app.InitInstance(host, StartupOptions{programFile, std::move(arguments)});
  }
  ~ProgramRun() { End(); }
  CDOCMainFrame& Frame() { return *host.Frame(); }
  void End() {
    if (ended) return;
    ended = true;
    if (host.Frame() != nullptr && host.Frame()->isVisible()) host.Frame()->close();
    host.DestroyMainFrame();
    if (app.scratchOpen != 0) app.ExitInstance();
  }

  std::vector<std::string> link;  // what the recording link was asked
  CEKApp app;
  test::QtTestHost host;
  bool started = false;
  bool ended = false;
};

class FrameTest : public test::ShellFixture {
 protected:
  // A document file at the path, written by a run of the program.
  void WriteDocument(const std::string& path) {
    ProgramRun run(ProgramFile());
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.app.Document()->OnSaveDocument(path));
  }
  // The next run starts as a new process would: nothing of this one kept.
  void NewProcess() { ResetProcessState(); }
};

std::string TextOf(const QAction* action) { return action->text().toStdString(); }

// The menu's actions against the node's items, at every level.
void ExpectMenuAsTable(const QMenu* menu, const MenuNode& node, const std::string& where) {
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), static_cast<qsizetype>(node.items.size())) << where;
  for (size_t i = 0; i < node.items.size(); ++i) {
    const MenuNode& item = node.items[i];
    const QAction* action = actions[static_cast<qsizetype>(i)];
    const std::string at = where + " / " + std::to_string(i);
    if (item.separator) {
      EXPECT_TRUE(action->isSeparator()) << at;
    } else if (item.popup) {
      ASSERT_NE(action->menu(), nullptr) << at;
      EXPECT_EQ(TextOf(action), item.text) << at;
      ExpectMenuAsTable(action->menu(), item, at);
    } else {
      EXPECT_EQ(action->data().toInt(), item.command) << at;
      EXPECT_EQ(TextOf(action), item.text.substr(0, item.text.find('\t'))) << at;
    }
  }
}

TEST_F(FrameTest, MenusShortcutsToolbarAndStatusBarFollowTheTables) {
  ProgramRun run(ProgramFile());
  ASSERT_TRUE(run.started);
  CDOCMainFrame& frame = run.Frame();
  EXPECT_TRUE(frame.isVisible());
  EXPECT_EQ(frame.windowTitle().toStdString(), "EK - Senza nome");
  EXPECT_EQ(GV().mainWindow, 1u);

  const QList<QAction*> top = frame.menuBar()->actions();
  const MenuTree& menu = run.app.mainMenu;
  ASSERT_EQ(top.size(), 7);
  const char* const titles[] = {"&File", "&Edita", "&Inserisci", "&Analisi", "Unità", "&Strumenti", "&?"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(TextOf(top[i]), titles[i]);
    ExpectMenuAsTable(top[i]->menu(), menu.popups[static_cast<size_t>(i)], titles[i]);
  }
  // What start-up filled in: Italian alone, the unit items.
  const QMenu* lingua = top[0]->menu()->actions()[4]->menu();
  ASSERT_NE(lingua, nullptr);
  ASSERT_EQ(lingua->actions().size(), 1);
  EXPECT_EQ(TextOf(lingua->actions()[0]), "Italiano");
  EXPECT_EQ(lingua->actions()[0]->data().toInt(), 21189);
  const QMenu* units = top[4]->menu()->actions()[0]->menu();
  EXPECT_EQ(units->actions().size(), 17);
  // The recent-file list is empty: its item stands disabled.
  EXPECT_EQ(TextOf(frame.Action(57616)), "Ultimo file usato");
  frame.UpdateCommandStates();
  EXPECT_FALSE(frame.Action(57616)->isEnabled());
  // "&Edita" has no handler in the window: its items are disabled.
  for (int32_t command : {57643, 57635, 57634, 57637}) EXPECT_FALSE(frame.Action(command)->isEnabled()) << command;
  for (int32_t command : {57600, 57601, 57603, 57604, 57665, 57664, 59392, 59393, 21160, 21161, 21189}) {
    EXPECT_TRUE(frame.Action(command)->isEnabled()) << command;
  }

  for (const Accelerator& a : AcceleratorResource()) {
    const QAction* action = frame.Action(a.command);
    ASSERT_NE(action, nullptr) << a.key;
    EXPECT_TRUE(action->shortcuts().contains(QKeySequence(QString::fromStdString(a.key)))) << a.key;
  }
  EXPECT_EQ(frame.Action(57601)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A)) << "Ctrl+A opens";

  std::vector<int32_t> buttons;
  for (const QAction* action : frame.ToolBar()->actions()) {
    buttons.push_back(action->isSeparator() ? 0 : action->data().toInt());
    if (!action->isSeparator()) {
      EXPECT_EQ(action->icon().pixmap(42, 44).size(), QSize(42, 44));
      EXPECT_FALSE(action->toolTip().isEmpty());
    }
  }
  EXPECT_EQ(buttons, (std::vector<int32_t>{57600, 57601, 0, 57603, 0, 57607, 57664}));
  EXPECT_EQ(frame.Action(57600)->toolTip().toStdString(), "Nuovo");
  EXPECT_EQ(frame.Action(57600)->statusTip().toStdString(), "Crea un nuovo documento");
  // The units-file commands prompt with their menu texts, as they read.
  EXPECT_EQ(frame.Action(21160)->statusTip().toStdString(), "Carica Unità...");
  EXPECT_EQ(frame.Action(21161)->statusTip().toStdString(), "Salva Unità...");

  EXPECT_EQ(frame.MessagePane()->text().toStdString(), "Pronto");
  ASSERT_EQ(frame.KeyPanes().size(), 3u);
  EXPECT_EQ(frame.KeyPanes()[0]->text().toStdString(), "MA");
  EXPECT_EQ(frame.KeyPanes()[1]->text().toStdString(), "NUM");
  EXPECT_EQ(frame.KeyPanes()[2]->text().toStdString(), "BS");

  frame.OnCommand(59392);
  EXPECT_TRUE(frame.ToolBar()->isHidden());
  frame.UpdateCommandStates();
  EXPECT_FALSE(frame.Action(59392)->isChecked());
  frame.OnCommand(59392);
  EXPECT_FALSE(frame.ToolBar()->isHidden());
}

TEST_F(FrameTest, AboutShowsTheNameTheVersionAndTheRights) {
  ProgramRun run(ProgramFile());
  ASSERT_TRUE(run.started);
  QStringList texts;
  QString title;
  QTimer timer;
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || dialog->objectName() != QStringLiteral("AboutDialog")) return;
    timer.stop();
    title = dialog->windowTitle();
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
      if (!label->text().isEmpty()) texts.append(label->text());
    }
    dialog->accept();
  });
  timer.start();
  run.Frame().OnCommand(57664);
  EXPECT_EQ(title, QStringLiteral("Informazioni su EK"));
  EXPECT_EQ(texts, (QStringList{QStringLiteral("EK versione 13.20"),
                                QString::fromUtf8("Copyright © 1996-2026 Lorvane Software")}));
}

TEST_F(FrameTest, TheCaptionNamesTheDocumentOfTheCommandLine) {
  const std::string path = tree.File("System/Esempi/Rettangolo-300x500.EK");
  WriteDocument(path);
  NewProcess();
  ProgramRun run(ProgramFile(), {path});
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.Frame().windowTitle().toStdString(), "EK - Rettangolo-300x500.EK");
  EXPECT_EQ(TextOf(run.Frame().Action(57616)), run.app.recentFiles.MenuText(0));
  EXPECT_NE(TextOf(run.Frame().Action(57616)).find("Rettangolo-300x500.EK"), std::string::npos);
  run.Frame().OnCommand(57600);
  EXPECT_EQ(run.Frame().windowTitle().toStdString(), "EK - Senza nome");
}

// The text the menu draws of an action's: up to a tab (where a shortcut
// would begin), each "&&" an '&', any other '&' the mark of the next letter.
QString Drawn(const QAction* action) {
  const QString text = action->text().section(QLatin1Char('\t'), 0, 0);
  QString drawn;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
    drawn += text[i];
  }
  return drawn;
}

// Names that the menu would cut, hide a letter of or leave out, each opened
// from the command line by a run of its own: the next run's File menu draws
// every name whole in its entry, and each entry opens exactly its file
// (beside "Trave 1.EK ", "Trave 1.EK" that a cut name would open).
TEST_F(FrameTest, TheRecentEntriesDrawTheirNamesWholeAfterARestartAndOpenTheirFiles) {
  const std::pair<const char*, QString> names[] = {
      {"Trave 1.EK ", QStringLiteral("Trave 1.EK ")},
      {"R&S.EK", QStringLiteral("R&S.EK")},
      {"tab\there.EK", QString::fromUtf8("tab\xE2\x86\x92here.EK")},
      {"line\nbreak.EK", QString::fromUtf8("line\xE2\x8F\x8E" "break.EK")},
  };
  const std::string esempi = tree.File("System/Esempi") + "/";
  WriteDocument(esempi + "Trave 1.EK");
  for (const auto& [name, drawn] : names) WriteDocument(esempi + name);
  NewProcess();
  for (const auto& [name, drawn] : names) {
    ProgramRun run(ProgramFile(), {esempi + name});
    ASSERT_TRUE(run.started) << name;
    run.End();
    NewProcess();
  }
  ProgramRun run(ProgramFile());
  ASSERT_TRUE(run.started);
  CDOCMainFrame& frame = run.Frame();
  QMenu* file = frame.menuBar()->actions()[0]->menu();
  file->popup(frame.mapToGlobal(QPoint(0, 0)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
  test::KeepPicture(file, "recent-menu");
  file->close();
  // Newest first: the entry k names the name opened last but k.
  for (int32_t k = 0; k < 4; ++k) {
    const QAction* entry = frame.Action(kCmdRecentFirst + k);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(file->actions().contains(entry)) << k;
    const QString drawn = Drawn(entry);
    EXPECT_TRUE(drawn.startsWith(QString::number(k + 1) + QLatin1Char(' '))) << drawn.toStdString();
    EXPECT_TRUE(drawn.endsWith(QLatin1Char('/') + names[3 - k].second)) << drawn.toStdString();
  }
  // The oldest entry, "&4", each time: the one opened goes to the top.
  for (const auto& [name, drawn] : names) {
    SCOPED_TRACE(name);
    frame.UpdateCommandStates();
    frame.Action(kCmdRecentLast)->trigger();
    EXPECT_TRUE(shell.boxes.empty()) << shell.boxes.front().text;
    EXPECT_EQ(run.app.Document()->PathName(), esempi + name);
    EXPECT_TRUE(Drawn(frame.Action(kCmdRecentFirst)).endsWith(QLatin1Char('/') + drawn));
  }
}

TEST_F(FrameTest, ControlAAsksForADocumentToOpen) {
  ProgramRun run(ProgramFile());
  ASSERT_TRUE(run.started);
  std::vector<FileDialogRequest> asked;
  shell.fileDialog = [&](const FileDialogRequest& request, std::string&) {
    asked.push_back(request);
    return false;
  };
  CDOCMainFrame& frame = run.Frame();
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  QTest::keyClick(&frame, Qt::Key_A, Qt::ControlModifier);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_FALSE(asked[0].save);
  EXPECT_TRUE(asked[0].mustExist);
  EXPECT_EQ(asked[0].title, u"Apri");
  ASSERT_EQ(asked[0].filters.size(), 2u);
  EXPECT_EQ(asked[0].filters[0].first, u"EK Files (*.ek)");
  EXPECT_EQ(asked[0].filters[0].second, u"*.EK");
  QTest::keyClick(&frame, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(asked.size(), 2u) << "Ctrl+S on a document without a name asks for one";
  EXPECT_TRUE(asked[1].save);
  EXPECT_EQ(asked[1].initialPath, "Senza.EK");
}

// The frame's normal rectangle as it is shown.
QRect Shown(CDOCMainFrame& frame) { return frame.geometry(); }

TEST_F(FrameTest, TheWindowReopensInItsNormalRectangleNeverMaximised) {
  {
    ProgramRun run(ProgramFile());
    ASSERT_TRUE(run.started);
    run.Frame().setGeometry(10, 20, 800, 600);
    QApplication::processEvents();
    run.End();
  }
  const std::string ini = ReadIni();
  EXPECT_NE(ini.find("wp.showCmd=1\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("wp.left=10\nwp.right=810\nwp.top=20\nwp.bottom=620\n"), std::string::npos) << ini;
  NewProcess();
  {
    ProgramRun run(ProgramFile());
    ASSERT_TRUE(run.started);
    EXPECT_EQ(Shown(run.Frame()), QRect(10, 20, 800, 600));
    EXPECT_FALSE(run.Frame().isMaximized());
    run.Frame().showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.Frame().isMaximized(); }));
    run.End();
  }
  EXPECT_NE(ReadIni().find("wp.showCmd=3\n"), std::string::npos) << ReadIni();
  EXPECT_NE(ReadIni().find("wp.left=10\nwp.right=810\nwp.top=20\nwp.bottom=620\n"), std::string::npos);
  NewProcess();
  {
    ProgramRun run(ProgramFile());
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.Frame().isMaximized()) << "shown as the program was started";
    EXPECT_EQ(Shown(run.Frame()), QRect(10, 20, 800, 600));
  }
}

TEST_F(FrameTest, AChangedDocumentCancelledAtCloseKeepsTheWindow) {
  ProgramRun run(ProgramFile());
  ASSERT_TRUE(run.started);
  CleanFlag() = 0;
  shell.AnswerBoxes({kIdCancel});
  EXPECT_FALSE(run.Frame().close());
  EXPECT_TRUE(run.Frame().isVisible());
  EXPECT_EQ(run.app.Document()->documentPresent, 1);
  shell.AnswerBoxes({kIdNo});
  run.Frame().OnCommand(57665);  // "&Esci"
  EXPECT_FALSE(run.Frame().isVisible());
  EXPECT_FALSE(run.Frame().EndAskedFromOutside()) << "the user ended it";
  EXPECT_EQ(run.app.Document()->documentPresent, 0) << "the document is closed with the window";
  EXPECT_EQ(ReadIni().find("[MainDOC]"), std::string::npos) << "not yet: the profile is written at the exit";
}

// A signal to end the program, as SIGTERM or SIGHUP comes to it: raised in
// the process, then taken on the event loop by the program's SessionEnd,
// which hands it to the frame.
class SessionEndTest : public FrameTest {
 protected:
  void Start() {
    run = std::make_unique<ProgramRun>(ProgramFile());
    ASSERT_TRUE(run->started);
    end = std::make_unique<SessionEnd>(
        [this] {
          ++requests;
          run->Frame().RequestEnd();
        },
        [this] { return run->Frame().AgreeToEndSession(); });
    ASSERT_TRUE(end->Installed());
  }
  ~SessionEndTest() override {
    end.reset();
    run.reset();
  }
  // Raises the signal and waits until the frame was handed its request.
  void Deliver(int signal) {
    const int before = requests;
    ASSERT_EQ(::raise(signal), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return requests > before; }, 5000))
        << "the signal " << signal << " was not taken";
  }
  bool Closed() { return !run->Frame().isVisible() && run->app.Document()->documentPresent == 0; }

  // The windows a command may have up when the request comes.
  enum class Window { kNone, kYesNoBox, kOkCancelBox, kReport, kMask, kProgress };
  static constexpr int32_t kCommand = 57650;
  static constexpr int32_t kLeftOpen = -1;

  // Runs a command that opens the window and, while it is up, makes the
  // request (delivers a signal, asks as the session manager). Returns how the
  // window ended: a box's or a mask's answer, kIdOk for a report window
  // closed, kIdCancel for a calculation cancelled; kLeftOpen when the request
  // left it open (the test then closes it 10 s later, or the calculation
  // runs its course).
  int32_t RequestOver(Window window, const std::function<void()>& request) {
    int32_t outcome = kLeftOpen;
    run->Frame().SetCommandHandler(kCommand, [&] {
      if (window == Window::kProgress) {
        RunProgress("Calcolo dominio", 0, kProgressCreate);
        request();
        if (QTest::qWaitFor([] { return RunProgress("passo", 50, kProgressStep) != 0; }, 5000)) outcome = kIdCancel;
        RunProgress("", 0, kProgressDestroy);
        return;
      }
      bool leftOpen = false;
      QTimer watchdog;
      watchdog.setSingleShot(true);
      QObject::connect(&watchdog, &QTimer::timeout, [&] {
        leftOpen = true;
        QWidget* open = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(open)) {
          box->buttons().front()->click();
        } else if (auto* dialog = qobject_cast<QDialog*>(open)) {
          dialog->done(kDlgOk);
        }
      });
      watchdog.start(10000);
      // Once the window's own loop runs.
      QTimer::singleShot(0, request);
      if (window == Window::kReport) {
        temp.Write("report.txt", "Risultati\r\n");
        ShowReportWindow(temp.File("report.txt"), kCaptionResults);
        if (!leftOpen) outcome = kIdOk;
      } else if (window == Window::kMask) {
        // A grid of one real, as the masks of the actions are.
        MaskRecord mask{};
        mask.maskId = kMaskDomainActionsMta;
        mask.options = kMaskGrid | kMaskRowNumbers;
        AddMaskField(mask, MaskField{0, 0, 6, kStorageReal8, 8, -1100, 0});
        mask.rowCount = 1;
        const MaskRowsGuard rows(mask);
        const int32_t answer = QtBridgeBackend().ShowMaskInput(&mask, 10);
        if (!leftOpen) outcome = answer;
      } else {
        constexpr uint32_t kOkCancel = 0x1;
        const uint32_t type = window == Window::kYesNoBox ? uint32_t{kMbYesNo} : kOkCancel;
        const int32_t answer = QtBridgeBackend().ShowMessageBox(0, "Proseguire?", "EK", type | kMbIconWarning);
        if (!leftOpen) outcome = answer;
      }
    });
    run->Frame().OnCommand(kCommand);
    return outcome;
  }

  std::unique_ptr<ProgramRun> run;
  std::unique_ptr<SessionEnd> end;
  int requests = 0;
};

// A window up over the main one is closed as its "Annulla" or close button
// would close it (a box without "Annulla" answered "No", a calculation
// cancelled), and then the question is asked as File > Esci asks it.
TEST_F(SessionEndTest, SigtermAndSighupEndTheProgramAsFileEsciDoes) {
  struct Case {
    const char* what;
    int signal;
    Window window;
    int32_t windowEnd;  // how the window ends (RequestOver)
    bool changed;
    int32_t answer;  // to the question whether to save; 0: none is asked
    bool closed;
  };
  for (const Case& c :
       {Case{"SIGTERM, nothing changed: no question", SIGTERM, Window::kNone, 0, false, 0, true},
        Case{"SIGTERM, a change kept from being saved", SIGTERM, Window::kNone, 0, true, kIdNo, true},
        Case{"SIGHUP, a change kept from being saved", SIGHUP, Window::kNone, 0, true, kIdNo, true},
        Case{"SIGTERM, the question cancelled: the program goes on", SIGTERM, Window::kNone, 0, true, kIdCancel, false},
        Case{"SIGTERM over a question without Annulla: No", SIGTERM, Window::kYesNoBox, kIdNo, true, kIdNo, true},
        Case{"SIGHUP over a box with Annulla", SIGHUP, Window::kOkCancelBox, kIdCancel, true, kIdNo, true},
        Case{"SIGTERM over a report window, nothing changed", SIGTERM, Window::kReport, kIdOk, false, 0, true},
        Case{"SIGTERM over a report window, the question cancelled", SIGTERM, Window::kReport, kIdOk, true, kIdCancel,
             false},
        Case{"SIGTERM over a mask: its Annulla", SIGTERM, Window::kMask, kDlgCancel, true, kIdNo, true},
        Case{"SIGTERM during a calculation: cancelled", SIGTERM, Window::kProgress, kIdCancel, true, kIdNo, true}}) {
    SCOPED_TRACE(c.what);
    NewProcess();
    Start();
    shell.boxes.clear();
    CleanFlag() = c.changed ? 0 : 1;
    if (c.answer != 0) shell.AnswerBoxes({c.answer});
    if (c.window == Window::kNone) {
      Deliver(c.signal);
    } else {
      EXPECT_EQ(RequestOver(c.window, [&] { Deliver(c.signal); }), c.windowEnd);
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
      EXPECT_FALSE(CalculationRunning());
    }
    EXPECT_EQ(shell.boxes.size(), c.answer != 0 ? 1u : 0u);
    EXPECT_EQ(Closed(), c.closed);
    // An end the user turned down is no end asked for from outside.
    EXPECT_EQ(run->Frame().EndAskedFromOutside(), c.closed);
    if (!c.closed) {
      // A later signal asks again.
      shell.AnswerBoxes({kIdNo});
      Deliver(c.signal);
      EXPECT_EQ(shell.boxes.size(), 2u);
      EXPECT_TRUE(Closed());
      EXPECT_TRUE(run->Frame().EndAskedFromOutside());
    }
    end.reset();
    run.reset();
  }
}

TEST_F(SessionEndTest, ASecondSignalWhileTheQuestionIsUpAsksNothingMore) {
  Start();
  CleanFlag() = 0;
  shell.whileBoxUp = [this] {
    shell.whileBoxUp = nullptr;
    Deliver(SIGTERM);
    EXPECT_TRUE(run->Frame().isVisible());
  };
  shell.AnswerBoxes({kIdNo});
  Deliver(SIGTERM);
  EXPECT_EQ(requests, 2);
  EXPECT_EQ(shell.boxes.size(), 1u) << "one question for both signals";
  EXPECT_TRUE(Closed());
}

TEST_F(SessionEndTest, ASignalDuringACommandEndsTheProgramOnceTheCommandHasReturned) {
  Start();
  CleanFlag() = 0;
  bool ran = false;
  run->Frame().SetCommandHandler(kCommand, [&] {
    // The command's document stays until the command is done with it.
    Deliver(SIGTERM);
    EXPECT_TRUE(shell.boxes.empty());
    EXPECT_TRUE(run->Frame().isVisible());
    EXPECT_EQ(run->app.Document()->documentPresent, 1);
    ran = true;
  });
  shell.AnswerBoxes({kIdNo});
  run->Frame().OnCommand(kCommand);
  EXPECT_TRUE(ran);
  EXPECT_EQ(shell.boxes.size(), 1u);
  EXPECT_TRUE(Closed());
}

TEST_F(SessionEndTest, TheSessionManagerIsAnsweredByTheQuestionWhetherToSave) {
  Start();
  CleanFlag() = 0;
  shell.AnswerBoxes({kIdCancel});
  EXPECT_FALSE(run->Frame().AgreeToEndSession()) << "cancelled: the session goes on";
  EXPECT_TRUE(run->Frame().isVisible());
  shell.AnswerBoxes({kIdNo});
  EXPECT_TRUE(run->Frame().AgreeToEndSession());
  // The session's end closes the window without asking again.
  EXPECT_TRUE(run->Frame().close());
  EXPECT_EQ(shell.boxes.size(), 2u);
  EXPECT_TRUE(Closed());
}

// The session manager as the program answers it.
struct FakeSessionManager final : SessionManagerPort {
  bool AllowsInteraction() override { return interaction; }
  void Release() override { ++released; }
  void Cancel() override { ++cancelled; }
  bool interaction = true;
  int released = 0;
  int cancelled = 0;
};

TEST_F(SessionEndTest, TheSessionManagerIsToldToCancelUnlessTheEndIsAgreed) {
  struct Case {
    const char* what;
    bool interaction;
    Window window;
    int32_t windowEnd;  // how the window ends (RequestOver)
    int32_t answer;     // to the question whether to save; 0: none is asked
    bool cancelled;
    bool closed;
  };
  for (const Case& c :
       {Case{"No: the session ends", true, Window::kNone, 0, kIdNo, false, true},
        Case{"Annulla: the session goes on", true, Window::kNone, 0, kIdCancel, true, false},
        Case{"no leave to ask: nothing asked, nothing answered", false, Window::kNone, 0, 0, false, false},
        // Nothing can be asked over a command's window: it is closed, the
        // session is told to go on, and File > Esci follows the command.
        Case{"over a question without Annulla", true, Window::kYesNoBox, kIdNo, kIdNo, true, true},
        Case{"during a calculation", true, Window::kProgress, kIdCancel, kIdNo, true, true}}) {
    SCOPED_TRACE(c.what);
    NewProcess();
    Start();
    shell.boxes.clear();
    CleanFlag() = 0;
    if (c.answer != 0) shell.AnswerBoxes({c.answer});
    FakeSessionManager manager;
    manager.interaction = c.interaction;
    if (c.window == Window::kNone) {
      end->AnswerSessionManager(manager);
      // The session's end closes the window, asking nothing more once agreed.
      if (!c.cancelled && c.interaction) {
        EXPECT_TRUE(run->Frame().close());
      }
    } else {
      EXPECT_EQ(RequestOver(c.window, [&] { end->AnswerSessionManager(manager); }), c.windowEnd);
    }
    EXPECT_EQ(shell.boxes.size(), c.answer != 0 ? 1u : 0u);
    EXPECT_EQ(manager.released, c.interaction ? 1 : 0);
    EXPECT_EQ(manager.cancelled, c.cancelled ? 1 : 0);
    EXPECT_EQ(Closed(), c.closed);
    EXPECT_EQ(run->Frame().EndAskedFromOutside(), c.closed);
    if (!c.closed) shell.AnswerBoxes({kIdNo});
    end.reset();
    run.reset();
  }
}

TEST_F(SessionEndTest, ACommandAfterTheSessionManagersAnswerMakesTheCloseAskAgain) {
  Start();
  CleanFlag() = 0;
  shell.AnswerBoxes({kIdNo});
  ASSERT_TRUE(run->Frame().AgreeToEndSession());
  run->Frame().SetCommandHandler(kCommand, [] { CleanFlag() = 0; });
  run->Frame().OnCommand(kCommand);
  shell.AnswerBoxes({kIdCancel});
  EXPECT_FALSE(run->Frame().close()) << "the change made since is asked about";
  EXPECT_EQ(shell.boxes.size(), 2u);
  EXPECT_FALSE(run->Frame().EndAskedFromOutside()) << "the agreement is forgotten with it";
  shell.AnswerBoxes({kIdNo});
}

TEST_F(FrameTest, ADroppedFileIsOpened) {
  const std::string path = tree.File("System/Esempi/a.EK");
  WriteDocument(path);
  NewProcess();
  ProgramRun run(ProgramFile());
  ASSERT_TRUE(run.started);
  EXPECT_TRUE(run.Frame().acceptDrops());
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(FromAnsi(path))});
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&run.Frame(), &enter);
  EXPECT_TRUE(enter.isAccepted()) << "a local file is taken";
  QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&run.Frame(), &drop);
  EXPECT_EQ(run.Frame().windowTitle().toStdString(), "EK - a.EK");
}

// Every way a changed document is given up asks the save question once:
// Annulla keeps it and opens nothing, No goes on without saving, Sì saves it
// first.
TEST_F(FrameTest, EachWayToGiveUpAChangedDocumentAsksOnceAndFollowsTheAnswer) {
  const std::string a = tree.File("System/Esempi/a.EK");
  const std::string b = tree.File("System/Esempi/b.EK");
  auto title = [] { return std::u16string(DocumentTitle()); };
  auto setTitle = [](const std::u16string& text) {
    char16_t* t = DocumentTitle();
    for (int32_t i = 0; i < kTitleUnits; ++i) t[i] = i < static_cast<int32_t>(text.size()) ? text[static_cast<size_t>(i)] : 0;
  };
  struct Way {
    const char* name;
    std::function<void(ProgramRun&)> give;
    std::u16string title;  // of the document that takes its place
    const char* caption;
  };
  const Way ways[] = {
      {"File > Nuovo", [](ProgramRun& run) { run.Frame().OnCommand(kCmdFileNew); }, u"", "EK - Senza nome"},
      {"File > Apri",
       [&](ProgramRun& run) {
         shell.fileDialog = [&](const FileDialogRequest&, std::string& path) {
           path = a;
           return true;
         };
         run.Frame().OnCommand(kCmdFileOpen);
         shell.fileDialog = nullptr;
       },
       u"documento a", "EK - a.EK"},
      {"a recent file", [](ProgramRun& run) { run.Frame().OnCommand(kCmdRecentFirst + 1); }, u"documento a", "EK - a.EK"},
      {"a dropped file",
       [&](ProgramRun& run) {
         QMimeData data;
         data.setUrls({QUrl::fromLocalFile(FromAnsi(a))});
         QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(&run.Frame(), &enter);
         QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(&run.Frame(), &drop);
       },
       u"documento a", "EK - a.EK"},
  };
  for (const Way& way : ways) {
    for (const int32_t answer : {kIdCancel, kIdNo, kIdYes}) {
      SCOPED_TRACE(testing::Message() << way.name << ", answer " << answer);
      for (const auto& [path, text] : {std::pair{a, u"documento a"}, std::pair{b, u"documento b"}}) {
        ProgramRun writer(ProgramFile());
        ASSERT_TRUE(writer.started);
        setTitle(text);
        ASSERT_TRUE(writer.app.Document()->OnSaveDocument(path));
        writer.End();
        NewProcess();
      }
      platform::FileDelete(b + ".Backup");
      WriteIni("[Recent File List]\nFile1=" + a + "\n");
      auto read = [&](const std::string& name) { return tree.Read("System/Esempi/" + name); };
      const std::string saved = read("b.EK");
      ProgramRun run(ProgramFile(), {b});
      ASSERT_TRUE(run.started);
      ASSERT_EQ(run.app.recentFiles.Paths(), (std::vector<std::string>{b, a}));
      setTitle(u"documento b, cambiato");
      CleanFlag() = 0;
      shell.boxes.clear();
      shell.AnswerBoxes({answer});
      way.give(run);
      ASSERT_EQ(shell.boxes.size(), 1u) << "exactly one box";
      EXPECT_EQ(shell.boxes[0].text, "Salvare le modifiche a b.EK?");
      if (answer == kIdCancel) {
        EXPECT_EQ(title(), u"documento b, cambiato") << "the document is kept";
        EXPECT_TRUE(run.app.Document()->IsModified());
        EXPECT_EQ(run.Frame().windowTitle().toStdString(), "EK - b.EK");
        shell.AnswerBoxes({kIdNo});  // the question again at the end of the run
      } else {
        EXPECT_EQ(title(), way.title);
        EXPECT_FALSE(run.app.Document()->IsModified());
        EXPECT_EQ(run.Frame().windowTitle().toStdString(), way.caption);
      }
      if (answer == kIdYes) {
        EXPECT_EQ(read("b.EK.Backup"), saved) << "saved first";
        EXPECT_NE(read("b.EK"), saved);
      } else {
        EXPECT_EQ(read("b.EK"), saved) << "not saved";
        EXPECT_FALSE(platform::PathExists(b + ".Backup"));
      }
      run.End();
      NewProcess();
    }
  }
}

// ---- the viewer ------------------------------------------------------------------

TEST_F(FrameTest, TheShownWindowReachesTheViewerAndLeavesItWhenItCloses) {
  ProgramRun run(ProgramFile());
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.link, std::vector<std::string>{"connect"}) << "once the window shows";
  // A viewer the link started covers the window: the link brings it back.
  ASSERT_TRUE(run.app.ViewerLink().raiseFrame);
  QWidget viewer;
  viewer.show();
  viewer.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
  run.app.ViewerLink().raiseFrame();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&run.Frame())) << "in front again, with the keyboard";
  run.Frame().OnCommand(57665);  // "&Esci"
  EXPECT_EQ(run.link, (std::vector<std::string>{"connect", "disconnect"}));
  EXPECT_FALSE(run.app.ViewerLink().raiseFrame) << "no window left to raise";
}

// A link that starts its viewer as the window first shows: the viewer's
// window opens over the program's, then the link raises the program's.
class StartingLink final : public CADWindowLink {
 public:
  explicit StartingLink(QWidget& viewer) : viewer_(viewer) {}
  void Connect() override {
    viewer_.show();
    viewer_.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&viewer_));
    if (raiseFrame) raiseFrame();
  }
  int32_t Post(int32_t, int32_t) override { return 1; }
  void Disconnect() override {}
  void SayGoodbye() override {}

 private:
  QWidget& viewer_;
};

TEST_F(FrameTest, AViewerStartedAsTheWindowFirstShowsLeavesTheWindowInFront) {
  QWidget viewer;
  CEKApp app;
  test::QtTestHost host(app);
  app.viewerLink = std::make_unique<StartingLink>(viewer);
  ASSERT_TRUE(app.InitInstance(host, StartupOptions{ProgramFile(), {}}));
  EXPECT_TRUE(QTest::qWaitForWindowActive(host.Frame())) << "in front again, with the keyboard";
  host.Frame()->close();
  host.DestroyMainFrame();
  app.ExitInstance();
}

TEST_F(FrameTest, TheViewerIsGreetedToldOfEveryNewDrawingAndToldGoodbyeOnce) {
  using std::chrono::milliseconds;
  std::string socketPath;
  ASSERT_EQ(ViewerSocketPath(socketPath), 0);
  test::FakeViewer viewer(socketPath);
  ASSERT_TRUE(viewer.Listening());
  {
    ProgramRun run(ProgramFile(), {}, Viewer::kLinked);
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(run.app.ViewerLink().Connected());
    EXPECT_EQ(viewer.Codes(), (std::vector<int32_t>{kViewerProbe, kViewerHello})) << "found running: nothing started";
    EXPECT_EQ(run.app.ViewerLink().LastStarted(), 0);

    // A redraw that wrote drawings, then a unit dialog, which shows them again.
    test::Seams().analisi = [](MenuItem&, CommandResult& result) { result.drawingsFlag = 1; };
    run.host.unitsDialog = [](int32_t) {};
    run.Frame().OnDocNotify(kNotifyRedrawViews);
    run.Frame().OnCommand(21110);
    ASSERT_TRUE(viewer.WaitForCodes(4, milliseconds(2000)));
    run.Frame().OnCommand(57665);  // "&Esci"
    EXPECT_EQ(viewer.Codes(), (std::vector<int32_t>{kViewerProbe, kViewerHello, kViewerDataChanged,
                                                    kViewerDataChanged, kViewerGoodbye}));
    EXPECT_FALSE(run.app.ViewerLink().Connected());
  }
  EXPECT_TRUE(viewer.WaitForNoClients(milliseconds(2000)));
  EXPECT_EQ(viewer.Codes().size(), 5u) << "the program's end says nothing more";
}

TEST_F(FrameTest, AMissingViewerIsNamedFromTheProgramFolderAndTheWindowRunsOn) {
  shell.AnswerBoxes({kIdOk});
  ProgramRun run(ProgramFile(), {}, Viewer::kLinked);
  ASSERT_TRUE(run.started);
  EXPECT_TRUE(run.Frame().isVisible());
  const std::string box = "ATTENZIONE! Impossibile avviare il CAD. Errore N. 00000002\nComando:" + tree.path() +
                          "/System/../Drafmont/Drafmont\nLinea:-X";
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, box);
  // A new drawing tries again, and goes on without a viewer in silence.
  test::Seams().analisi = [](MenuItem&, CommandResult& result) { result.drawingsFlag = 1; };
  run.Frame().OnDocNotify(kNotifyRedrawViews);
  EXPECT_EQ(shell.boxes.size(), 1u);
  EXPECT_TRUE(run.Frame().isVisible());
}

// A start on a document with drawings and no viewer: the frame's connect
// and the drawings of the document opened say once that no viewer could be
// started, and the drawings that follow (a redraw, a unit dialog closed)
// go on without it in silence, whether the viewer program is missing or no
// viewer could listen (the runtime folder a file).
TEST_F(FrameTest, AMissingViewerIsSaidOnceInAStartThatOpensADocument) {
  const std::string path = tree.File("System/Esempi/Rettangolo-300x500.EK");
  WriteDocument(path);
  test::TempDir runtime;
  runtime.Write("file", "not a folder");
  struct Case {
    const char* name;
    std::string runtimeFolder;
    const char* error;  // the system's error code in the box: ENOENT, ENOTDIR
  };
  const Case cases[] = {
      {"no viewer program", runtime.path(), "00000002"},
      {"the runtime folder a file", runtime.File("file"), "00000014"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", c.runtimeFolder);
    NewProcess();
    shell.boxes.clear();
    test::Seams().analisi = [](MenuItem&, CommandResult& result) { result.drawingsFlag = 1; };
    shell.AnswerBoxes({kIdOk});
    ProgramRun run(ProgramFile(), {path}, Viewer::kLinked);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.Frame().windowTitle().toStdString(), "EK - Rettangolo-300x500.EK");
    const std::string box = std::string("ATTENZIONE! Impossibile avviare il CAD. Errore N. ") + c.error +
                            "\nComando:" + tree.path() + "/System/../Drafmont/Drafmont\nLinea:-X";
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].text, box);
    run.host.unitsDialog = [](int32_t) {};
    run.Frame().OnDocNotify(kNotifyRedrawViews);
    run.Frame().OnDocNotify(kNotifyRedrawViews);
    run.Frame().OnCommand(21110);
    EXPECT_EQ(shell.boxes.size(), 1u) << "two redraws and a unit dialog say nothing more";
    EXPECT_FALSE(run.app.ViewerLink().Connected());
  }
}

// ---- the view --------------------------------------------------------------------

// The 16 x 16 picture: red, green, blue and black quadrants.
void WriteQuadrants(const std::string& path) {
  QImage picture(16, 16, QImage::Format_RGB32);
  QPainter painter(&picture);
  painter.fillRect(0, 0, 8, 8, Qt::red);
  painter.fillRect(8, 0, 8, 8, Qt::green);
  painter.fillRect(0, 8, 8, 8, Qt::blue);
  painter.fillRect(8, 8, 8, 8, Qt::black);
  painter.end();
  ASSERT_TRUE(picture.save(FromAnsi(path), "JPG", 100));
}

// Within 24 per channel of the colour.
::testing::AssertionResult Near(const QImage& image, int x, int y, QColor expected) {
  const QColor c = image.pixelColor(x, y);
  if (std::abs(c.red() - expected.red()) <= 24 && std::abs(c.green() - expected.green()) <= 24 &&
      std::abs(c.blue() - expected.blue()) <= 24) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << c.name().toStdString() << ", not "
                                       << expected.name().toStdString();
}

class ViewTest : public test::ShellFixture {
 protected:
  ViewTest() { app.programFolder = tree.File("System") + "/"; }
  CEKApp app;
};

TEST_F(ViewTest, ThePictureIsStretchedOverTheWholeView) {
  WriteQuadrants(tree.File("System/Sfondo.jpg"));
  CDOCView view(nullptr);
  ASSERT_FALSE(view.BackgroundPicture().isNull());
  for (const QSize size : {QSize(320, 200), QSize(640, 400)}) {
    view.resize(size);
    const QImage shot = view.grab().toImage();
    ASSERT_EQ(shot.size(), size);
    const int w = size.width(), h = size.height();
    EXPECT_TRUE(Near(shot, w / 4, h / 4, Qt::red));
    EXPECT_TRUE(Near(shot, 3 * w / 4, h / 4, Qt::green));
    EXPECT_TRUE(Near(shot, w / 4, 3 * h / 4, Qt::blue));
    EXPECT_TRUE(Near(shot, 3 * w / 4, 3 * h / 4, Qt::black));
  }
}

TEST_F(ViewTest, WithoutAPictureTheViewIsWhiteAndHasNoContextMenu) {
  tree.Write("System/Sfondo.jpg", "not a picture");
  CDOCView view(nullptr);
  EXPECT_TRUE(view.BackgroundPicture().isNull());
  view.resize(320, 200);
  const QImage shot = view.grab().toImage();
  for (const QPoint p : {QPoint(0, 0), QPoint(160, 100), QPoint(319, 199), QPoint(80, 150)}) {
    EXPECT_EQ(shot.pixelColor(p), QColor(Qt::white)) << p.x() << ", " << p.y();
  }
  view.show();
  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10), view.mapToGlobal(QPoint(10, 10)));
  QApplication::sendEvent(&view, &menu);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(view.contextMenuPolicy(), Qt::PreventContextMenu);
}

TEST_F(ViewTest, WhatIsNoPictureFileInItsPlaceIsNeitherWaitedOnNorRead) {
  const std::string path = tree.File("System/Sfondo.jpg");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_TRUE(CDOCView(nullptr).BackgroundPicture().isNull()) << "a FIFO";
  platform::FileDelete(path);
  ASSERT_TRUE(platform::MakeDirectory(path));
  EXPECT_TRUE(CDOCView(nullptr).BackgroundPicture().isNull()) << "a folder";
}

// ---- the boxes ---------------------------------------------------------------------

// Calls `answer` with the message box once one is up (polled every 10 ms
// while the box runs its own loop), for as long as the object lives.
class WhenBoxShows {
 public:
  explicit WhenBoxShows(std::function<void(QMessageBox*)> answer) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this, answer = std::move(answer)] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      timer_.stop();
      answer(box);
    });
    timer_.start();
  }

 private:
  QTimer timer_;
};

class MessageBoxTest : public test::ShellFixture {
 protected:
  MessageBoxTest() { previous_ = InstallBridgeBackend(&backend); }
  ~MessageBoxTest() override { InstallBridgeBackend(previous_); }

  // Shows a box, and answers it with the button of that text once it is up.
  int32_t Answer(const char* text, const char* caption, uint32_t type, const QString& button) {
    WhenBoxShows answer([&](QMessageBox* box) {
      seenFormat = box->textFormat();
      seenText = box->text();
      seenTitle = box->windowTitle();
      seenIcon = box->icon();
      seenParent = box->parentWidget();
      seenButtons.clear();
      for (QAbstractButton* b : box->buttons()) seenButtons.append(b->text());
      if (button.isEmpty()) {
        QTest::keyClick(box, Qt::Key_Escape);
        return;
      }
      for (QAbstractButton* b : box->buttons()) {
        if (b->text() == button) b->click();
      }
    });
    return ShowMessageBox(1, text, caption, type);
  }

  test::QtTestBackend backend;
  Qt::TextFormat seenFormat = Qt::AutoText;
  QString seenText, seenTitle;
  QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
  QWidget* seenParent = nullptr;
  QStringList seenButtons;

 private:
  BridgeBackend* previous_ = nullptr;
};

TEST_F(MessageBoxTest, ABoxStandsOverTheActiveModalDialogAndAnswersWithTheSystemsIds) {
  EXPECT_EQ(Answer("A\nB", "Errore", 0x10, QStringLiteral("OK")), 1);
  EXPECT_EQ(seenIcon, QMessageBox::Critical);
  EXPECT_EQ(seenText, QStringLiteral("A\nB"));
  EXPECT_EQ(seenTitle, QStringLiteral("Errore"));
  EXPECT_EQ(seenButtons, QStringList{QStringLiteral("OK")});

  QDialog dialog;
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(Answer(test::Ansi("Più?").c_str(), "Attenzione", kMbYesNo | 0x30, QStringLiteral("No")), kIdNo);
  EXPECT_EQ(seenParent, &dialog) << "over the dialog that is open";
  EXPECT_EQ(seenIcon, QMessageBox::Warning);
  EXPECT_EQ(seenText, QStringLiteral("Più?"));
  EXPECT_EQ(seenButtons.size(), 2);
  EXPECT_EQ(Answer("?", "EK", kMbYesNo, QString::fromUtf8("Sì")), kIdYes);
  EXPECT_EQ(Answer("?", "EK", 0x3 | 0x20, QString()), kIdCancel) << "Esc cancels a Yes/No/Cancel question";
  EXPECT_EQ(seenIcon, QMessageBox::Question);
  EXPECT_EQ(Answer("<b>x</b>", "EK", 0, QString()), kIdOk) << "Esc on an OK box is OK";
  EXPECT_EQ(seenText, QStringLiteral("<b>x</b>"));
  EXPECT_EQ(seenFormat, Qt::PlainText) << "texts are never read as markup";
}

TEST_F(MessageBoxTest, AFatalErrorShowsItsIdentifierAndEndsWithExitCodeOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        WhenBoxShows answer([](QMessageBox* box) {
          std::fprintf(stderr, "box [%s] %s\n", box->windowTitle().toUtf8().constData(),
                       box->text().toUtf8().constData());
          box->button(QMessageBox::Ok)->click();
        });
        FatalError("ProgressBarXYZ", 11);
      },
      ::testing::ExitedWithCode(1), "box \\[EK\\] ProgressBar\n");
}

}  // namespace
}  // namespace ek::qt
