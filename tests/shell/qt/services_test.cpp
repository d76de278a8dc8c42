// The windows the application layer opens through the bridge: the list to
// pick a text from, the progress window of a domain calculation, the text
// window on a message list, the print-part editor and the fatal-error box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/domain_driver.h"
#include "resources/string_ids.h"
#include "run/run_driver.h"
#include "platform/file.h"
#include "shell/core/app.h"
#include "shell/core/memory_short.h"
#include "shell/core/print_layout.h"
#include "shell/core/profile.h"
#include "shell/core/progress_state.h"
#include "shell/qt/file_dialog_port.h"
#include "shell/qt/memory_short_events.h"
#include "shell/qt/progress_dlg.h"
#include "shell/qt/qt_bridge_backend.h"
#include "shell/qt/qt_host.h"
#include "shell/qt/screen_fit.h"
#include "shell/qt/select_list_dlg.h"
#include "shell/qt/text_windows.h"
#include "store/shared_values.h"
#include "store/typed_values.h"
#include "tests/engine/domain_fixture.h"
#include "tests/shell/qt/qt_test_backend.h"
#include "tests/shell/qt/when_shown.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/seams/file_faults.h"

namespace ek::qt {
namespace {

using test::Answering;
using test::WhenShown;

// The fixture of the shell's folders with the program's own backend.
class ServicesTest : public test::ShellFixture {
 protected:
  ServicesTest() { previous_ = InstallBridgeBackend(&backend); }
  ~ServicesTest() override { InstallBridgeBackend(previous_); }

  test::QtTestBackend backend;

 private:
  BridgeBackend* previous_ = nullptr;
};

// Three texts in slots of 128 bytes (64 units), each followed by blanks.
std::vector<char16_t> Slots(std::initializer_list<const char16_t*> texts) {
  std::vector<char16_t> all(64 * texts.size(), u'\0');
  size_t i = 0;
  for (const char16_t* t : texts) {
    std::u16string s = t;
    s.resize(40, u' ');
    std::copy(s.begin(), s.end(), all.begin() + static_cast<std::ptrdiff_t>(64 * i++));
  }
  return all;
}

TEST_F(ServicesTest, TheListShowsTheTextsTrimmedAndGivesTheLineCountedFromOne) {
  const std::vector<char16_t> texts = Slots({u"Sezione A", u"Sezione B", u"Più"});
  QString title, label;
  QStringList shown;
  int current = -2;
  WhenShown<CSelectListDlg> ok([&](CSelectListDlg* dialog) {
    title = dialog->windowTitle();
    label = dialog->findChild<QLabel*>()->text();
    for (int i = 0; i < dialog->List()->count(); ++i) shown.append(dialog->List()->item(i)->text());
    current = dialog->List()->currentRow();
    test::KeepPicture(dialog, "select-list");
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  int32_t index = 2;
  ShowSelectList(texts.data(), 3, 128, kStrListCaption, index);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(title.toStdString(), "ELENCO ELEMENTI PRESENTI NEL FILE");
  EXPECT_EQ(label.toStdString(), "Elementi della lista");
  EXPECT_EQ(shown, (QStringList{QStringLiteral("Sezione A"), QStringLiteral("Sezione B"), QStringLiteral("Più")}))
      << "in the given order, without the blanks of the slots";
  EXPECT_EQ(current, 1) << "the incoming line is selected";

  struct Case {
    const char* what;
    int32_t initial;
    std::function<void(CSelectListDlg*)> press;
    int32_t want;
  };
  const Case cases[] = {
      {"Annulla", 2,
       [](CSelectListDlg* d) { d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click(); }, 0},
      {"Esc", 3, [](CSelectListDlg* d) { QTest::keyClick(d, Qt::Key_Escape); }, 0},
      {"OK with none selected", 0,
       [](CSelectListDlg* d) { d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click(); }, 0},
      {"another line chosen", 1,
       [](CSelectListDlg* d) {
         d->List()->setCurrentRow(2);
         d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
       },
       3},
  };
  for (const Case& c : cases) {
    WhenShown<CSelectListDlg> answer(c.press);
    int32_t chosen = c.initial;
    ShowSelectList(texts.data(), 3, 128, kStrListCaption, chosen);
    EXPECT_EQ(chosen, c.want) << c.what;
    EXPECT_EQ(answer.answered, 1) << c.what;
  }
}

// ---- progress ----------------------------------------------------------------------------

int32_t Step(int32_t value, const char* text = "step") {
  int32_t cancel = 9;
  ProgressService(text, value, kProgressStep, cancel);
  return cancel;
}

TEST_F(ServicesTest, TheProgressWindowIsModalAndOnlyAnnullaCancels) {
  QWidget owner;
  owner.setObjectName(QStringLiteral("MainFrame"));
  owner.setGeometry(100, 100, 600, 400);
  owner.show();
  int32_t cancel = 9;
  ProgressService("Calcolo dominio N-Mx-My", 0, kProgressCreate, cancel);
  EXPECT_EQ(cancel, 9) << "only a step writes the flag";
  CDOCProgressDlg* window = ProgressWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle().toStdString(), "Calcolo dominio N-Mx-My");
  EXPECT_TRUE(window->CancelButton()->isVisibleTo(window));
  EXPECT_EQ(window->CancelButton()->text().toStdString(), "Annulla");
  EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(window->Bar()->value(), 0);
  EXPECT_EQ(window->parentWidget(), &owner);
  EXPECT_LE((window->frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 2)
      << "centred on its owner";

  EXPECT_EQ(Step(10, "Calcolo dominio   1 di  10"), 0);
  EXPECT_EQ(window->Bar()->value(), 10);
  EXPECT_EQ(window->TextLine()->text().toStdString(), "Calcolo dominio   1 di  10");
  // Esc and the close box do not stop the calculation, nor the window.
  QTest::keyClick(window, Qt::Key_Escape);
  QCloseEvent close;
  QApplication::sendEvent(window, &close);
  EXPECT_FALSE(close.isAccepted());
  EXPECT_EQ(Step(20), 0);
  EXPECT_TRUE(window->isVisible());
  window->CancelButton()->click();
  EXPECT_EQ(Step(30), 1) << "the first step after the click";
  EXPECT_EQ(Step(40), 1);
  EXPECT_TRUE(window->isVisible()) << "the window stays until it is destroyed";
  ProgressService("", 0, kProgressDestroy, cancel);
  EXPECT_EQ(ProgressWindow(), nullptr);
  EXPECT_FALSE(CalculationRunning());

  ProgressService("Senza", 0, kProgressCreateNoCancel, cancel);
  ASSERT_NE(ProgressWindow(), nullptr);
  EXPECT_FALSE(ProgressWindow()->CancelButton()->isVisibleTo(ProgressWindow()));
  EXPECT_EQ(Step(50), 0) << "a new window starts with the flag clear";
  ProgressService("", 0, kProgressDestroy, cancel);
}

// The text a step sets is on the screen while the step's level is computed
// (no events are handled then): painted before the step returns.
TEST_F(ServicesTest, AStepsTextIsPaintedBeforeItsLevelRuns) {
  QWidget owner;
  owner.setGeometry(100, 100, 600, 400);
  owner.show();
  int32_t cancel = 0;
  ProgressService("Calcolo dominio N-Mx-My", 0, kProgressCreate, cancel);
  ASSERT_NE(ProgressWindow(), nullptr);
  struct PaintedText : QObject {
    QString painted;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Paint) painted = qobject_cast<QLabel*>(watched)->text();
      return false;
    }
  } paints;
  ProgressWindow()->TextLine()->installEventFilter(&paints);
  for (const char* text : {"Calcolo dominio   1 di  20", "Calcolo dominio   2 di  20"}) {
    Step(5, text);
    EXPECT_EQ(paints.painted.toStdString(), text);
  }
  ProgressWindow()->TextLine()->removeEventFilter(&paints);
  ProgressService("", 0, kProgressDestroy, cancel);
}

// The calculation's own progress: the domain of type 7 at 10 levels, in the
// program's windows. The user reads the window while it lets events through
// and presses "Annulla" once it shows level 3.
class DomainProgressTest : public test::DomainTest {};

TEST_F(DomainProgressTest, LevelThreeOfTenIsShownAndAnnullaEndsTheRun) {
  PutSection(kMethodSlu, 7);
  DocSettings().words[kWordLevels3D] = 10;
  Rebuild();  // the model takes the settings where it is built, as the program builds it after them
  test::QtTestBackend windows;
  BridgeBackend* previous = InstallBridgeBackend(&windows);
  QStringList seen;
  std::string caption;
  int bar = -1;
  QTimer user;
  user.setInterval(0);
  QObject::connect(&user, &QTimer::timeout, [&] {
    CDOCProgressDlg* w = ProgressWindow();
    if (w == nullptr || w->TextLine()->text().isEmpty() || seen.contains(w->TextLine()->text())) return;
    seen.append(w->TextLine()->text());
    if (seen.back() != QStringLiteral("Calcolo dominio   3 di  10")) return;
    caption = w->windowTitle().toStdString();
    bar = w->Bar()->value();
    test::KeepPicture(w, "progress-level-3");
    w->CancelButton()->click();
  });
  user.start();
  int32_t error = 0;
  RunAnalysis(*model, error);
  user.stop();
  InstallBridgeBackend(previous);
  EXPECT_EQ(seen, (QStringList{QStringLiteral("Calcolo dominio   1 di  10"), QStringLiteral("Calcolo dominio   2 di  10"),
                               QStringLiteral("Calcolo dominio   3 di  10")}));
  EXPECT_EQ(caption, "Calcolo dominio N-Mx-My");
  EXPECT_EQ(bar, 40) << "read during the next step's events: its bar is set, its text not yet";
  EXPECT_EQ(error, 1) << "the step after the click ends the run";
  EXPECT_EQ(ProgressWindow(), nullptr);
}

// ---- the text windows ------------------------------------------------------------------------

TEST_F(ServicesTest, TheErrorWindowReadsFromTheHandlesPositionAndLeavesItOpenAtTheEnd) {
  const std::string path = temp.File("lista.TXT");
  const std::string text = "0123456789\nPrima riga\r\nSeconda\triga\r\n" + std::string(300, 'x') + "\r\n";
  temp.Write("lista.TXT", text);
  const platform::FileHandle file = platform::FileOpen(path, platform::kOpenExisting, platform::kAccessRead);
  ASSERT_NE(file, 0u);
  ASSERT_TRUE(platform::FileSeek(file, 11));
  QString shown, title;
  QFont font;
  bool readOnly = false;
  QRect placed;
  WhenShown<CErrorMessageDlg> first([&](CErrorMessageDlg* w) {
    shown = w->TextControl()->toPlainText();
    title = w->windowTitle();
    font = w->TextControl()->font();
    readOnly = w->TextControl()->isReadOnly();
    w->setGeometry(40, 50, 500, 300);
    test::KeepPicture(w, "error-window");
    w->OkButton()->click();
  });
  ShowErrorStream(file, kCaptionResults);
  EXPECT_EQ(shown.toStdString(), "Prima riga\nSeconda\triga\n" + std::string(300, 'x') + "\n") << "from byte 11 on, whole";
  EXPECT_EQ(title.toStdString(), "Visualizzazione risultati");
  EXPECT_EQ(font.family().toStdString(), "Courier New");
  EXPECT_EQ(font.pointSize(), 8);
  EXPECT_TRUE(readOnly);
  EXPECT_EQ(platform::FileTell(file), static_cast<int64_t>(text.size())) << "the handle at the end";
  ASSERT_TRUE(platform::FileSeek(file, 0)) << "and still open";
  EXPECT_TRUE(platform::FileClose(file));

  // The window comes back where it was closed; the text control and OK
  // follow the size.
  WhenShown<CErrorMessageDlg> second([&](CErrorMessageDlg* w) {
    placed = w->geometry();
    const QRect t = w->TextControl()->geometry();
    const QRect ok = w->OkButton()->geometry();
    EXPECT_EQ(t.left(), w->width() - 1 - t.right()) << "margins alike on both sides";
    EXPECT_GT(ok.top(), t.bottom());
    EXPECT_LE(std::abs(ok.center().x() - w->width() / 2), 1) << "OK centred";
    w->OkButton()->click();
  });
  ShowReportWindow(temp.File("missing.TXT"), kCaptionResults);
  EXPECT_EQ(placed, QRect(40, 50, 500, 300));
  EXPECT_EQ(second.answered, 1) << "a file that cannot be opened leaves the window empty";
  ASSERT_TRUE(ProfileStore().FlushProfile());
  EXPECT_NE(ReadIni().find("[ErrorWnd]"), std::string::npos);
}

class EditorTest : public ServicesTest {
 protected:
  // A part of 100 lines of 98 characters and CR LF: 10,000 bytes.
  EditorTest() {
    for (int i = 0; i < 100; ++i) part += std::string(98, static_cast<char>('a' + i % 26)) + "\r\n";
    temp.Write("part.TMP", part);
  }
  // Runs the editor on the part; the answer works it while it is up.
  int Edit(std::function<void(CEditTextDlg*)> answer) {
    WhenShown<CEditTextDlg> when(std::move(answer));
    CEditTextDlg dialog(nullptr, temp.File("part.TMP"), QStringLiteral("Dati"), false);
    return dialog.Run();
  }
  // Answers the next box with OK, its text kept in `boxText`.
  std::unique_ptr<WhenShown<QMessageBox>> AnswerTheNextBox() {
    return std::make_unique<WhenShown<QMessageBox>>(
        [this](QMessageBox* b) {
          boxText = b->text();
          b->button(QMessageBox::Ok)->click();
        },
        QString(), Answering::kOnce);
  }
  // No temporary file and no new file of the part's left in the folder.
  bool NothingLeftBesideThePart() const {
    const std::vector<std::string> names = test::FolderNames(temp.path());
    return TempFilesLeft().empty() &&
           std::none_of(names.begin(), names.end(), [](const std::string& n) { return n.starts_with("part.TMP."); });
  }
  std::string part;
  QString boxText;
};

TEST_F(EditorTest, APartTakesFiveThousandCharactersMoreAndNoMore) {
  const int result = Edit([&](CEditTextDlg* dialog) {
    CTextControl* text = dialog->TextControl();
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Dati");
    EXPECT_EQ(text->WrittenLength(), 10000);
    EXPECT_EQ(text->font().family().toStdString(), "Courier New") << "the print font";
    EXPECT_EQ(text->font().pixelSize(), MulDiv(100, dialog->logicalDpiY(), 720));
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, "xyz");
    text->insertPlainText(QString(4996, QLatin1Char('q')));
    EXPECT_EQ(text->WrittenLength(), 14999);
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(text->WrittenLength(), 14999) << "a line break would be two more";
    QTest::keyClicks(text, "12");
    EXPECT_EQ(text->WrittenLength(), 15000) << "one of the two taken";
    text->insertPlainText(QStringLiteral("more"));
    EXPECT_EQ(text->WrittenLength(), 15000);
    dialog->OkButton()->click();
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(temp.Read("part.TMP"), part + "xyz" + std::string(4996, 'q') + "1");
}

TEST_F(EditorTest, CancelLeavesThePartByteForByteAndOkWritesCrLfLines) {
  temp.Write("part.TMP", "uno\ndue\r\ntre");
  EXPECT_EQ(Edit([](CEditTextDlg* dialog) {
              QTest::keyClicks(dialog->TextControl(), "nuovo");
              dialog->CancelButton()->click();
            }),
            2);
  EXPECT_EQ(temp.Read("part.TMP"), "uno\ndue\r\ntre");
  EXPECT_EQ(Edit([](CEditTextDlg* dialog) {
              dialog->TextControl()->moveCursor(QTextCursor::End);
              QTest::keyClick(dialog->TextControl(), Qt::Key_Return);
              QTest::keyClicks(dialog->TextControl(), "quattro");
              dialog->OkButton()->click();
            }),
            1);
  EXPECT_EQ(temp.Read("part.TMP"), "uno\r\ndue\r\ntre\r\nquattro");
  EXPECT_TRUE(NothingLeftBesideThePart()) << "no new file left beside the part";
  // A part that cannot be opened ends the editor before it shows, after
  // 18517 naming it, as its print says.
  const auto box = AnswerTheNextBox();
  CEditTextDlg missing(nullptr, temp.File("none.TMP"), QStringLiteral("Dati"), false);
  EXPECT_EQ(missing.Run(), 2);
  EXPECT_EQ(boxText.toStdString(), temp.File("none.TMP") + "\nImpossibile aprire il file.");
  // A picture part: only the buttons; OK writes nothing.
  WhenShown<CEditTextDlg> picture([](CEditTextDlg* dialog) { dialog->OkButton()->click(); });
  CEditTextDlg pictureDialog(nullptr, temp.File("part.TMP"), QStringLiteral("Figura"), true);
  EXPECT_EQ(pictureDialog.TextControl(), nullptr);
  EXPECT_EQ(pictureDialog.Run(), 1);
  EXPECT_EQ(temp.Read("part.TMP"), "uno\r\ndue\r\ntre\r\nquattro");
}

TEST_F(EditorTest, AnEditThatCannotBeWrittenLeavesThePartAndSaysSo) {
  const auto box = AnswerTheNextBox();
  // Files may not grow beyond 4,000 bytes while OK writes the edit.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const int result = Edit([&](CEditTextDlg* dialog) {
    QTest::keyClicks(dialog->TextControl(), "x");
    rlimit small = old;
    small.rlim_cur = 4000;
    setrlimit(RLIMIT_FSIZE, &small);
    dialog->OkButton()->click();
    setrlimit(RLIMIT_FSIZE, &old);
  });
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(result, 2) << "not written: not a success";
  EXPECT_EQ(temp.Read("part.TMP"), part) << "the part as it was";
  EXPECT_NE(boxText.indexOf(QStringLiteral("part.TMP")), -1) << boxText.toStdString();
  EXPECT_TRUE(NothingLeftBesideThePart()) << "no new file left beside the part";
}

// A report, a list of messages or a print part whose read fails (EIO at
// each read of it in turn) is no shorter text: no window shows a part of
// it; the user is told with 18517 naming the file, which stays as it was
// (the list's handle open). The editor does not come up, and the place the
// editor was last closed at is kept.
TEST_F(EditorTest, ATextWhoseReadFailsShowsNoWindowButTheMessageNamingItsFile) {
  const std::string path = temp.File("part.TMP");
  // Its 10,000 bytes are read in pieces of 8,192: two reads, and the one
  // that finds the end.
  constexpr int64_t kReadsOfTheText = 3;
  EXPECT_EQ(Edit([](CEditTextDlg* dialog) {
              dialog->setGeometry(40, 50, 500, 300);
              dialog->CancelButton()->click();
            }),
            2);
  enum Window { kReport, kList, kEditor };
  // Shows the window on the part; whether it came up, and the text it showed.
  auto show = [&](Window window, bool& came, QString& shown) {
    came = false;
    shown.clear();
    if (window == kEditor) {
      EXPECT_EQ(Edit([&](CEditTextDlg* dialog) {
                  came = true;
                  shown = dialog->TextControl()->toPlainText();
                  EXPECT_EQ(dialog->geometry(), QRect(40, 50, 500, 300)) << "where it was last closed";
                  dialog->CancelButton()->click();
                }),
                2);
      return;
    }
    WhenShown<CErrorMessageDlg> ok([&](CErrorMessageDlg* w) {
      came = true;
      shown = w->TextControl()->toPlainText();
      test::KeepPicture(w, window == kReport ? "report-window-whole" : "list-window-whole");
      w->OkButton()->click();
    });
    if (window == kReport) {
      ShowReportWindow(path, kCaptionResults);
      return;
    }
    const platform::FileHandle file = platform::FileOpen(path, platform::kOpenExisting, platform::kAccessRead);
    ASSERT_NE(file, 0u);
    ShowErrorStream(file, kCaptionResults);
    EXPECT_TRUE(platform::FileIsOpen(file)) << "the list's handle is left open";
    EXPECT_TRUE(platform::FileClose(file));
  };
  QStringList told;
  WhenShown<QMessageBox> box(
      [&](QMessageBox* b) {
        told.append(b->text());
        test::KeepPicture(b, "unreadable-text");
        b->button(QMessageBox::Ok)->click();
      },
      QString(), Answering::kEvery);
  QString whole = QString::fromLatin1(part.data(), static_cast<qsizetype>(part.size()));
  whole.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  for (const Window window : {kReport, kList, kEditor}) {
    for (int64_t n = 1; n <= kReadsOfTheText; ++n) {
      SCOPED_TRACE(testing::Message() << "window " << window << ", failing read " << n);
      told.clear();
      bool came = false;
      QString shown;
      platform::InjectFileFault(platform::FileOperation::kRead, n);
      show(window, came, shown);
      EXPECT_TRUE(platform::FileFaultStruck());
      platform::ClearFileFaults();
      EXPECT_FALSE(came) << "a window came up, showing " << shown.size() << " characters";
      EXPECT_EQ(told, QStringList{QString::fromStdString(path + "\nImpossibile aprire il file.")});
      EXPECT_EQ(temp.Read("part.TMP"), part);
    }
    // The rows failed every read of the text; without a fault it shows whole.
    told.clear();
    bool came = false;
    QString shown;
    platform::InjectFileFault(platform::FileOperation::kRead, 0);
    show(window, came, shown);
    EXPECT_TRUE(came) << "window " << window;
    EXPECT_EQ(platform::FileOperationCount(platform::FileOperation::kRead), kReadsOfTheText) << "window " << window;
    EXPECT_TRUE(shown == whole) << "window " << window << ": " << shown.size() << " characters";
    EXPECT_TRUE(told.isEmpty());
  }
  EXPECT_TRUE(NothingLeftBesideThePart());
}

// ---- message boxes ----------------------------------------------------------------------------

// A box or a prompt stands centred over the window it belongs to: the main
// window, or the dialog open over it (the last active popup of the main
// window), wherever that window is on the screen.
TEST_F(ServicesTest, ABoxOrAPromptIsCentredOverTheWindowItBelongsTo) {
  ScreenFitFilter fit;  // as the program has it: every window fitted on the screen as it is shown
  QWidget frame;
  frame.setObjectName(QStringLiteral("MainFrame"));
  // Both within the screen (the offscreen screen is 800 x 600), neither at
  // its centre.
  frame.setGeometry(300, 180, 480, 400);
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  QDialog mask(&frame);
  mask.setGeometry(30, 40, 320, 220);
  const std::vector<char16_t> texts = Slots({u"Sezione A", u"Sezione B"});

  // The frame of the window shown, and of its owner, as it was answered.
  QRect shown;
  QRect owner;
  const auto record = [&](QWidget* window, QWidget* over) {
    shown = window->frameGeometry();
    owner = over->frameGeometry();
  };
  struct Case {
    const char* name;
    QWidget* owner;
    bool box;  // a message box, else the list to pick a text from
  };
  const Case cases[] = {{"a box over the main window", &frame, true},
                        {"a list over the main window", &frame, false},
                        {"a box over a mask dialog open", &mask, true},
                        {"a list over a mask dialog open", &mask, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.owner == &mask && !mask.isVisible()) {
      mask.setModal(true);
      mask.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&mask));
    }
    shown = owner = QRect();
    if (c.box) {
      WhenShown<QMessageBox> answer([&](QMessageBox* b) {
        record(b, c.owner);
        b->button(QMessageBox::Yes)->click();
      });
      EXPECT_EQ(ShowMessageBox(GV().mainWindow, "Sovrascrivere il file?", "EK", kMbYesNo), kIdYes);
    } else {
      WhenShown<CSelectListDlg> answer([&](CSelectListDlg* dialog) {
        record(dialog, c.owner);
        dialog->reject();
      });
      int32_t index = 1;
      ShowSelectList(texts.data(), 2, 128, kStrListCaption, index);
    }
    ASSERT_TRUE(shown.isValid());
    const std::string where = "shown " + std::to_string(shown.x()) + "," + std::to_string(shown.y()) + " " +
                              std::to_string(shown.width()) + "x" + std::to_string(shown.height()) + ", owner " +
                              std::to_string(owner.x()) + "," + std::to_string(owner.y()) + " " +
                              std::to_string(owner.width()) + "x" + std::to_string(owner.height());
    EXPECT_LE(std::abs(shown.center().x() - owner.center().x()), 1) << where;
    EXPECT_LE(std::abs(shown.center().y() - owner.center().y()), 1) << where;
  }
  mask.hide();
}

// ---- the toolkit's own dialogs ---------------------------------------------------------------

// The toolkit's own dialogs speak the desktop's language, as the rest of
// the desktop does, with the toolkit's translation where one is installed:
// under an Italian desktop the file dialog saves with "&Salva" and asks
// "<name> esiste già.\nVuoi sostituirlo?" before it replaces a file, with
// "&Sì" and "&No"; where none is installed (Swahili) they stay English.
// Under a Hebrew desktop they speak Hebrew, and the program stays laid out
// from left to right, its new windows too: a translation of a language
// written from right to left would mirror its menus and masks. The numbers
// the program writes keep their point after the translation is installed
// under a desktop that writes a comma (its Italian locale made for the test
// where the system has the locales' sources: without them no desktop
// writes a comma, and the check proves nothing). Each language runs in a
// child started afresh, where the toolkit takes the desktop's language at
// its start; the child tells what it saw.
TEST_F(ServicesTest, TheToolkitsOwnDialogsSpeakTheDesktopsLanguageWhereItsTranslationIsInstalled) {
  const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!QFileInfo::exists(translations + QStringLiteral("/qtbase_it.qm")) ||
      !QFileInfo::exists(translations + QStringLiteral("/qtbase_he.qm"))) {
    GTEST_SKIP() << "the toolkit's Italian or Hebrew translation is not installed (qt6-translations-l10n)";
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* inherited = std::getenv("EK_LANGUAGE_TEST_FOLDER");
  const std::string folder = inherited != nullptr ? inherited : temp.path();
  test::ScopedEnv pass("EK_LANGUAGE_TEST_FOLDER", folder);
  test::ScopedEnv all("LC_ALL", "");
  test::ScopedEnv messages("LC_MESSAGES", "");
  test::ScopedEnv numeric("LC_NUMERIC", "");
  test::ScopedEnv languages("LANGUAGE", "");
  // The C library's locales of the test: the Italian one, made once by the
  // parent; the children find it made.
  const std::string locales = folder + "/locales";
  test::ScopedEnv localePath("LOCPATH", locales);
  const std::string existing = folder + "/Trave.EK";
  if (inherited == nullptr) {
    std::FILE* f = std::fopen(existing.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    platform::MakeDirectory(locales);
    QProcess make;
    make.setProcessChannelMode(QProcess::MergedChannels);
    make.start(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("it_IT"), QStringLiteral("-f"),
                                             QStringLiteral("UTF-8"), QString::fromStdString(locales + "/it_IT.UTF-8")});
    make.waitForFinished(-1);
  }
  const bool commaLocale = QFileInfo::exists(QString::fromStdString(locales + "/it_IT.UTF-8/LC_NUMERIC"));
  if (!commaLocale && inherited == nullptr) {
    std::printf("No Italian locale could be made (localedef, the locales' sources): the numbers go unchecked.\n");
  }
  struct Case {
    const char* lang;
    bool installed;
    const char* save;
    const char* question;
    const char* yes;
    const char* picture;
  };
  const Case cases[] = {
      {"it_IT.UTF-8", true, "&Salva", "Trave.EK esiste gi\u00e0.\nVuoi sostituirlo?", "&S\u00ec", "file_dialog_italian"},
      {"sw_KE.UTF-8", false, "&Save", "Trave.EK already exists.\nDo you want to replace it?", "&Yes", "file_dialog_english"},
      {"he_IL.UTF-8", true, "&\u05e9\u05de\u05d5\u05e8",
       "\u200fTrave.EK \u05db\u05d1\u05e8 \u05e7\u05d9\u05d9\u05dd.\n"
       "\u05d4\u05d0\u05dd \u05d1\u05e8\u05e6\u05d5\u05e0\u05da \u05dc\u05d4\u05d7\u05dc\u05d9\u05e3 "
       "\u05d0\u05d5\u05ea\u05d5?",
       "&\u05db\u05df", "file_dialog_hebrew"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    test::ScopedEnv lang("LANG", c.lang);
    // What the child does and tells.
    const auto child = [&] {
      std::string wrong;
      const auto expect = [&wrong](const QString& seen, const char* wanted, const char* what) {
        if (seen != QString::fromUtf8(wanted)) wrong += std::string(what) + " \"" + seen.toStdString() + "\"; ";
      };
      const auto leftToRight = [&wrong](Qt::LayoutDirection direction, const char* what) {
        if (direction != Qt::LeftToRight) wrong += std::string(what) + " laid out from right to left; ";
      };
      // The C library's numbers as the toolkit's application object left
      // them at the program's start: the desktop's.
      std::setlocale(LC_NUMERIC, "");
      const bool comma = std::strcmp(std::localeconv()->decimal_point, ",") == 0;
      if (commaLocale && (std::string_view(c.lang) == "it_IT.UTF-8") != comma) {
        wrong += "the desktop's numbers with \"" + std::string(std::localeconv()->decimal_point) + "\"; ";
      }
      if (SetUpDesktopLanguage() != c.installed) wrong += "a translation installed, or none, against the case; ";
      WhenShown<QFileDialog> dialog([&](QFileDialog* d) {
        leftToRight(d->layoutDirection(), "the file dialog");
        auto* buttons = d->findChild<QDialogButtonBox*>();
        QAbstractButton* save = nullptr;
        for (QAbstractButton* b : buttons != nullptr ? buttons->buttons() : QList<QAbstractButton*>()) {
          if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) save = b;
        }
        expect(save != nullptr ? save->text() : QString(), c.save, "the save button");
        test::KeepPicture(d, c.picture);
        if (save != nullptr) save->click();
      });
      WhenShown<QMessageBox> question([&](QMessageBox* box) {
        leftToRight(box->layoutDirection(), "the question");
        expect(box->text(), c.question, "the question");
        QAbstractButton* yes = box->button(QMessageBox::Yes);
        expect(yes != nullptr ? yes->text() : QString(), c.yes, "the yes button");
        if (yes != nullptr) yes->click();
      });
      FileDialogRequest request;
      request.save = true;
      request.overwritePrompt = true;
      request.title = u"Salva con nome";
      request.filters = {{u"EK Files (*.ek)", u"*.EK"}};
      request.initialPath = existing;
      std::string chosen;
      if (!RunQtFileDialog(request, chosen) || chosen != existing) wrong += "the file not chosen: " + chosen + "; ";
      if (question.answered != 1) wrong += "no question before the file is replaced; ";
      // Once the translation's change has gone through the loop: the
      // program, and a window it makes now.
      QCoreApplication::sendPostedEvents();
      leftToRight(QGuiApplication::layoutDirection(), "the program");
      QWidget later;
      leftToRight(later.layoutDirection(), "a new window");
      // The numbers the program writes keep their point.
      expect(QString::fromStdString(DisplayRealText(1.5, "%.2f")), "1.50", "a number of the program");
      std::fprintf(stderr, "%s\n", wrong.empty() ? "as the desktop speaks" : wrong.c_str());
      std::_Exit(0);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "as the desktop speaks\n");
  }
}

// ---- the fatal error ---------------------------------------------------------------------------

TEST_F(ServicesTest, AFatalErrorEndsWithExitCodeOneLeavingTheScratchFileAndTheProfile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child runs this test again from its start: it takes the folders of
  // the parent from the environment.
  const char* inherited = std::getenv("EK_FATAL_TEST_FOLDER");
  const std::string folder = inherited != nullptr ? inherited : temp.path();
  test::ScopedEnv pass("EK_FATAL_TEST_FOLDER", folder);
  platform::MakeDirectory(folder + "/tmp");
  platform::MakeDirectory(folder + "/config");
  EXPECT_EXIT(
      {
        ::setenv("TMPDIR", (folder + "/tmp").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        CEKApp app;
        std::vector<std::string> link;
        app.viewerLink = std::make_unique<test::RecordingLink>(link);
        QtShellHost host(app);
        if (!app.InitInstance(host, StartupOptions{ProgramFile(), {}})) std::_Exit(3);
        ProfileStore().WriteProfileIntCached("DOCPrint", "Prova", 1);
        WhenShown<QMessageBox> answer([](QMessageBox* box) {
          std::fprintf(stderr, "box [%s] %s\n", box->windowTitle().toUtf8().constData(),
                       box->text().toUtf8().constData());
          box->button(QMessageBox::Ok)->click();
        });
        FatalError("ProgressBarXYZ", 11);
      },
      ::testing::ExitedWithCode(1), "box \\[EK\\] ProgressBar\n");
  EXPECT_EQ(test::TempFilesIn(folder + "/tmp").size(), 1u) << "the scratch file stays";
  EXPECT_FALSE(platform::PathExists(folder + "/config/Lorvane Software/EK.ini")) << "the profile is not written";
}

// Memory refused to the handler of one of the toolkit's events, as the
// program's application object delivers them: inside a command the window
// the command waits on closes as cancelled and the command ends once its
// loop is back, said once; a calculation whose progress window handles the
// event ends at that step; outside a command the box says it, and nothing
// is held for the next command.
TEST_F(ServicesTest, MemoryRefusedToAnEventHandlerEndsTheCommandWaitingOnIt) {
  QWidget owner;
  owner.setObjectName(QStringLiteral("MainFrame"));
  owner.show();
  std::vector<QString> said;
  WhenShown<QMessageBox> boxes(
      [&](QMessageBox* box) {
        said.push_back(box->text());
        box->accept();
      },
      QString(), Answering::kEvery);
  const std::vector<QString> once = {QStringLiteral("Memoria insufficiente: il comando è stato interrotto.")};
  const auto refuseAtNextEvent = [] {
    QTimer::singleShot(0, [] {
      EXPECT_FALSE(DeliverHoldingMemoryShort([]() -> bool { throw std::bad_alloc(); }));
    });
  };

  bool dialogEnded = false, commandEnded = false;
  int result = -1;
  EXPECT_FALSE(RunEndingOnMemoryShort([&] {
    QDialog dialog(&owner);
    refuseAtNextEvent();
    result = dialog.exec();
    dialogEnded = true;
    ResumeMemoryShort();
    commandEnded = true;
  }));
  EXPECT_TRUE(dialogEnded) << "the window closed";
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_FALSE(commandEnded);
  EXPECT_EQ(said, once);
  said.clear();

  int steps = 0;
  EXPECT_FALSE(RunEndingOnMemoryShort([&] {
    int32_t cancel = 0;
    ProgressService("Calcolo", 0, kProgressCreate, cancel);
    refuseAtNextEvent();
    for (int step = 1; step <= 10; ++step) {
      ProgressService("Calcolo", step * 10, kProgressStep, cancel);
      ++steps;
    }
  }));
  EXPECT_EQ(steps, 0) << "the step that handled the event ended the calculation";
  EXPECT_FALSE(CalculationRunning()) << "the progress window closed";
  EXPECT_EQ(ProgressWindow(), nullptr);
  EXPECT_EQ(said, once);
  said.clear();

  EXPECT_FALSE(DeliverHoldingMemoryShort([]() -> bool { throw std::bad_alloc(); }));
  EXPECT_EQ(said, once) << "said outside a command";
  said.clear();
  EXPECT_TRUE(RunEndingOnMemoryShort([] {})) << "nothing held for the next command";
  EXPECT_TRUE(DeliverHoldingMemoryShort([] { return true; }));
  EXPECT_TRUE(said.empty());
}

}  // namespace
}  // namespace ek::qt
