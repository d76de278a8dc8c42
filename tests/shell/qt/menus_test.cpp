// "&Inserisci" and "&Analisi" in the program window, and the window while a
// calculation shows its progress.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <string>
#include <vector>

#include "platform/file.h"
#include "resources/string_ids.h"
#include "shell/core/app.h"
#include "shell/core/document.h"
#include "shell/core/progress_state.h"
#include "shell/qt/main_frame.h"
#include "shell/qt/qt_bridge_backend.h"
#include "shell/qt/qt_host.h"
#include "shell/qt/qt_text.h"
#include "shell/qt/text_windows.h"
#include "tests/shell/qt/program_window.h"
#include "tests/shell/qt/qt_test_backend.h"
#include "tests/shell/qt/when_shown.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/test_menu_tree.h"

namespace ek::qt {
namespace {

using test::WhenShown;

// The program window with the test's menu tree; commands of "&Inserisci"
// are recorded and run `command`.
class MenusTest : public test::ProgramWindowTest {
 protected:
  MenusTest() {
    menuTree.Install();
    test::Seams().input = [this](MenuItem& item, CommandResult& result) {
      asked.push_back(item);
      if (command) command(result);
    };
  }

  // Opens the popup as the menu bar does, and closes it again.
  static QList<QAction*> Open(QMenu* menu) {
    menu->popup(QPoint(10, 10));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QList<QAction*> actions = menu->actions();
    menu->hide();
    return actions;
  }
  static std::vector<std::string> Texts(const QList<QAction*>& actions) {
    std::vector<std::string> texts;
    for (const QAction* a : actions) texts.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return texts;
  }

  test::TestMenuTree menuTree;
  std::vector<MenuItem> asked;
  std::function<void(CommandResult&)> command;
};

TEST_F(MenusTest, InserisciIsRebuiltFromTheTreeAtEachOpening) {
  QMenu* inserisci = Frame().TopMenu(2);
  ASSERT_NE(inserisci, nullptr);
  EXPECT_EQ(Texts(inserisci->actions()), std::vector<std::string>{"Finto"}) << "before its first opening";
  const std::vector<std::string> top = {"T1100", "-", "T1200", "T1300"};
  for (int opening = 1; opening <= 2; ++opening) {
    const QList<QAction*> actions = Open(inserisci);
    EXPECT_EQ(Texts(actions), top) << "opening " << opening;
    ASSERT_EQ(actions.size(), 4);
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_EQ(actions[0]->statusTip().toStdString(), "T11101") << "the prompt of the command id";
    EXPECT_NE(actions[2]->menu(), nullptr);
    EXPECT_FALSE(actions[3]->isEnabled()) << "state 0";
  }
  // The submenu fills itself when it opens; its checked item.
  QMenu* sub = Open(inserisci)[2]->menu();
  const QList<QAction*> subActions = Open(sub);
  EXPECT_EQ(Texts(subActions), (std::vector<std::string>{"T1100", "T1220"}));
  EXPECT_TRUE(subActions[0]->isChecked());
}

TEST_F(MenusTest, ACommandReachesInputWithItsItemAndShowsWhatItsResultAsks) {
  QMenu* sub = Open(Frame().TopMenu(2))[2]->menu();
  Open(sub)[0]->trigger();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].itemId, 21);
  EXPECT_EQ(asked[0].parentId, 2) << "the submenu is the parent";
  Open(Frame().TopMenu(2))[0]->trigger();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].itemId, 1) << "the same text and command id elsewhere: the item chosen";
  EXPECT_EQ(asked[1].parentId, 0);
  EXPECT_TRUE(link.empty()) << "neither caption nor drawings: nothing posted";

  // A report: the text window on it, captioned by the result; the file is
  // gone once the window has closed.
  command = [](CommandResult& result) {
    const std::string report = "Risultati\r\n  N = 1.00\r\n";
    platform::FileWrite(static_cast<uint32_t>(result.fileHandle), report.data(), report.size());
    result.captionId = kCaptionResults;
  };
  std::string title, text;
  size_t filesWhileShown = 0;
  WhenShown<CErrorMessageDlg> window([&](CErrorMessageDlg* w) {
    title = w->windowTitle().toStdString();
    text = w->TextControl()->toPlainText().toStdString();
    filesWhileShown = TempFilesLeft().size();
    w->OkButton()->click();
  });
  Open(Frame().TopMenu(2))[0]->trigger();
  EXPECT_EQ(title, "Visualizzazione risultati");
  EXPECT_EQ(text, "Risultati\n  N = 1.00\n");
  EXPECT_EQ(filesWhileShown, 2u) << "the scratch file and the command's";
  EXPECT_EQ(TempFilesLeft().size(), 1u) << "only the scratch file";
  EXPECT_TRUE(link.empty());

  // Drawings: one post to the viewer, no window.
  command = [](CommandResult& result) { result.drawingsFlag = 1; };
  WhenShown<QDialog> none([](QDialog* d) { d->reject(); });
  Open(Frame().TopMenu(2))[0]->trigger();
  EXPECT_EQ(link, std::vector<std::string>{"post 4 0"});
  EXPECT_EQ(none.answered, 0);
}

TEST_F(MenusTest, AnalisiFollowsTheCalculationTreeAndReachesAnalisi) {
  menuTree.kind = kCalculationMenu;
  std::vector<MenuItem> calculated;
  test::Seams().analisi = [&](MenuItem& item, CommandResult& result) {
    calculated.push_back(item);
    EXPECT_NE(result.fileHandle, 0);
  };
  const QList<QAction*> actions = Open(Frame().TopMenu(3));
  EXPECT_EQ(Texts(actions), (std::vector<std::string>{"T1100", "-", "T1200", "T1300"}));
  actions[0]->trigger();
  ASSERT_EQ(calculated.size(), 1u);
  EXPECT_EQ(calculated[0].itemId, 1);
  EXPECT_TRUE(asked.empty()) << "not the input dispatcher";
}

// A command that calculates with the progress window and, at its fifth
// step, meets what the user does meanwhile. The document is "a.EK"; "b.EK"
// is there to be dropped.
class CalculationTest : public MenusTest {
 protected:
  CalculationTest() {
    const std::string a = tree.File("System/Esempi/a.EK");
    EXPECT_TRUE(app.Document()->OnSaveDocument(a));
    EXPECT_TRUE(app.Document()->OnSaveDocument(tree.File("System/Esempi/b.EK")));
    EXPECT_TRUE(app.OpenDocumentFile(a));
    previous_ = InstallBridgeBackend(&backend);
    command = [this](CommandResult&) {
      int32_t cancel = 0;
      ProgressService("Calcolo dominio N-Mx-My", 0, kProgressCreate, cancel);
      for (int k = 1; k <= 10; ++k) {
        if (k == 5 && atFive) atFive();
        ProgressService("passo", k * 10, kProgressStep, cancel);
        ++steps;
      }
      ProgressService("", 0, kProgressDestroy, cancel);
      titleAtEnd = Frame().windowTitle().toStdString();
      visibleAtEnd = Frame().isVisible();
    };
  }
  ~CalculationTest() override { InstallBridgeBackend(previous_); }

  // Runs the command of item 1 as its menu item does.
  void RunCommand() {
    MenuItem item;
    item.itemId = 1;
    Frame().OnDynamicMenuCommand(item, kInputMenu);
  }
  // What the user does at step 5: a new document, the command again, a
  // dropped document; each starts nothing.
  void TryEverything() {
    Frame().OnCommand(kCmdFileNew);
    RunCommand();
    QMimeData data;
    data.setUrls(QList<QUrl>{QUrl::fromLocalFile(FromAnsi(tree.File("System/Esempi/b.EK")))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Frame(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Frame(), &drop);
  }

  test::QtTestBackend backend;
  std::function<void()> atFive;
  int steps = 0;
  std::string titleAtEnd;
  bool visibleAtEnd = false;

 private:
  BridgeBackend* previous_ = nullptr;
};

TEST_F(CalculationTest, NothingStartsDuringTheStepsAndACloseWaitsForTheCommand) {
  ASSERT_EQ(Frame().windowTitle().toStdString(), "EK - a.EK");
  atFive = [this] {
    TryEverything();
    EXPECT_FALSE(Frame().close()) << "not while the calculation runs";
    EXPECT_TRUE(Frame().isVisible());
  };
  RunCommand();
  EXPECT_EQ(steps, 10) << "the calculation went on to its end";
  EXPECT_EQ(asked.size(), 1u) << "the second command did not start";
  EXPECT_EQ(titleAtEnd, "EK - a.EK") << "neither the new document nor the dropped one";
  EXPECT_TRUE(visibleAtEnd);
  EXPECT_FALSE(Frame().isVisible()) << "closed once the command returned";
  EXPECT_FALSE(CalculationRunning());
  EXPECT_EQ(link.back(), "disconnect") << "the window's own end ran";
}

TEST_F(CalculationTest, AQuitDuringTheStepsEndsTheLoopAfterTheCommand) {
  atFive = [] { QCoreApplication::quit(); };
  bool ranInLoop = false;
  // Whatever earlier tests left waiting is handled before the loop starts.
  QCoreApplication::processEvents();
  QTimer::singleShot(0, [&] {
    ranInLoop = true;
    RunCommand();
  });
  // Should the loop not end, the test fails instead of waiting for ever.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  watchdog.start(20000);
  const int code = QApplication::exec();
  watchdog.stop();
  EXPECT_TRUE(ranInLoop);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(steps, 10) << "the quit came at step 5; the calculation still ended";
  EXPECT_TRUE(visibleAtEnd) << "the window waited for the command";
  EXPECT_FALSE(Frame().isVisible());
}

}  // namespace
}  // namespace ek::qt
