/*
 * Drives the unit-of-measure dialogs as a user would, through clicks, typed text and key presses,
 * and checks the preview, the field states and the unit records they leave behind. The first group
 * of tests constructs dialogs directly on freshly initialised records, so a value stored on OK can
 * be read back with LoadUnitRecord. The last test goes through the main frame's menu commands
 * instead, where a modal dialog blocks the caller; a timer queued beforehand has to close it.
 * Message boxes are answered by a scripted backend, whose reply is set before the click that
 * raises the box.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "resources/string_ids.h"
#include "shell/qt/main_frame.h"
#include "shell/qt/qt_host.h"
#include "shell/qt/unit_dialogs.h"
#include "store/units.h"
#include "store/units_core.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/form_test_support.h"
#include "tests/shell/qt/qt_test_host.h"
#include "tests/support/process_guard.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/seams/seam_doubles.h"

namespace ek::qt {
namespace {

using test::Ansi;

// Members are built before the constructor body runs, so the guard and the scripted backend are in
// place when the records and the menu are set up. Each test gets a new fixture and therefore
// starts from initial records, whatever an earlier test stored.
class UnitWindowsTest : public ::testing::Test {
 protected:
  UnitWindowsTest() {
    InitUnitRecords();
    MenuModel menu;
    BuildUnitsMenu(menu);
  }
  // A failed ASSERT leaves this helper alone, not the calling test, which carries on with its next
  // line.
  template <typename D>
  void Show(D& dialog) {
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  }
  // Returns void because ASSERT_NE needs it. The cast gives null for an absent control or one that
  // is not a button, and the streamed id tells which. Qt ignores click() on a disabled button, so
  // a click without effect shows up in the later expectations, not here.
  static void Click(UnitDialog& d, int32_t id) {
    auto* b = qobject_cast<QAbstractButton*>(d.Control(id));
    ASSERT_NE(b, nullptr) << id;
    b->click();
  }
  static QLineEdit* Edit(UnitDialog& d, int32_t id) { return qobject_cast<QLineEdit*>(d.Control(id)); }
  static void Type(UnitDialog& d, int32_t id, const char* text) {
    QLineEdit* e = Edit(d, id);
    ASSERT_NE(e, nullptr) << id;
    e->setText(QString::fromUtf8(text));
  }
  // The label text passes through Ansi, so an expected string with characters such as ² must go
  // through Ansi too; plain ASCII expectations can be written directly.
  static std::string Preview(UnitDialog& d) {
    return Ansi(qobject_cast<QLabel*>(d.Control(kUnitPreview))->text().toStdString());
  }
  // A picture of the dialog in the test artifacts.
  static void Keep(QWidget& d, const char* name) {
    const QString folder = QStringLiteral(EK_SHELL_ARTIFACTS);
    QDir().mkpath(folder);
    EXPECT_TRUE(d.grab().save(folder + QLatin1Char('/') + QString::fromLatin1(name)));
  }
  static bool Checked(UnitDialog& d, int32_t id) { return qobject_cast<QAbstractButton*>(d.Control(id))->isChecked(); }

  test::ProcessGuard guard;
  test::ScriptedBackend shell;
};

TEST_F(UnitWindowsTest, CentimetresStoredOnOkWithTheDefinedUnits) {
  CUnitaMisuraLin d(nullptr);
  Show(d);
  EXPECT_EQ(d.windowTitle().toStdString(), "Unità di Misura Lineare");
  EXPECT_TRUE(Checked(d, 1500));
  Click(d, 1501);
  Click(d, DigitRadioId(3));
  EXPECT_EQ(Edit(d, kUnitFactor)->text().toStdString(), "0.01");
  EXPECT_TRUE(Edit(d, kUnitFactor)->isReadOnly());
  // One metre divided by the factor 0.01 gives 100, shown with the three digits just chosen.
  EXPECT_EQ(Preview(d), "1.000 metro = 100.000 cm");
  Keep(d, "unit_length.png");
  Click(d, kUnitOk);
  EXPECT_EQ(d.result(), kUnitOk);
  const UnitRecord length = LoadUnitRecord(1100);
  EXPECT_EQ(length.factor, 0.01);
  EXPECT_EQ(length.choice, 2);
  EXPECT_EQ(length.digits, 3);
  EXPECT_EQ(test::RecordSymbol(length), "cm");
  // Storing the length also changes records that depend on it: the symbol of 1102 follows to cm²,
  // and the factor of 1410 becomes 10000, which is 1/0.01². That one is compared with a relative
  // tolerance to absorb floating-point rounding.
  EXPECT_EQ(test::RecordSymbol(LoadUnitRecord(1102)), Ansi("cm²"));
  EXPECT_NEAR(LoadUnitRecord(1410).factor, 1e4, 1e4 * 1e-12);
}

// Enter typed right after a button's mnemonic: OK takes what the mnemonic
// chose, as a user who types both at once expects.
TEST_F(UnitWindowsTest, EnterRightAfterAMnemonicStoresWhatTheMnemonicChose) {
  struct Case {
    Qt::Key letter;
    const char* button;
    int32_t choice;
    int32_t flags;
  };
  for (const Case& c : {Case{Qt::Key_C, "&centimetri", 2, 0}, Case{Qt::Key_F, "&Forza segno +", 1, 1}}) {
    SCOPED_TRACE(c.button);
    // Without this reset the second case would start from the centimetres stored by the first and
    // its expected choice of 1 would fail.
    InitUnitRecords();
    CUnitaMisuraLin d(nullptr);
    Show(d);
    // Mnemonics are matched in the active window, so the key press must wait for activation and
    // not just for exposure.
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QTest::keyClick(&d, c.letter, Qt::AltModifier);
    // Sent with no wait in between: Qt's own response to a button mnemonic is an animated click
    // that completes a moment later, so Return can arrive while the choice is still pending.
    QTest::keyClick(&d, Qt::Key_Return);
    EXPECT_EQ(d.result(), kUnitOk);
    const UnitRecord length = LoadUnitRecord(1100);
    EXPECT_EQ(length.choice, c.choice);
    EXPECT_EQ(length.flags, c.flags);
  }
}

TEST_F(UnitWindowsTest, TheUserUnitSurvivesSwitchingAndBadFactorsAreRefused) {
  const UnitRecord before = LoadUnitRecord(1100);
  CUnitaMisuraLin d(nullptr);
  Show(d);
  Click(d, 1503);
  Click(d, DigitRadioId(4));
  EXPECT_EQ(Preview(d), "1.0000 metro = 39.3701 '");
  Click(d, 1504);
  EXPECT_FALSE(Edit(d, kUnitFactor)->isReadOnly());
  Type(d, kUnitFactor, "0.5");
  Type(d, kUnitName, "mezzi");
  Type(d, kUnitAbbreviation, "hm");
  // Leaving the user unit shows the metre's factor of 1 in the same field; going back must bring
  // out the three typed texts again.
  Click(d, 1500);
  EXPECT_EQ(Edit(d, kUnitFactor)->text().toStdString(), "1");
  Click(d, 1504);
  EXPECT_EQ(Edit(d, kUnitFactor)->text().toStdString(), "0.5");
  EXPECT_EQ(Edit(d, kUnitName)->text().toStdString(), "mezzi");
  EXPECT_EQ(Edit(d, kUnitAbbreviation)->text().toStdString(), "hm");

  // Zero parses as a number but fails the range check, while "1,5" further down fails as a number,
  // hence two different messages. Both refusals leave the dialog open.
  Type(d, kUnitFactor, "0");
  shell.AnswerBoxes({kIdOk});
  Click(d, kUnitOk);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, "ATTENZIONE! Fattore di scala non valido. Inserire un valore maggiore di 0.");
  EXPECT_EQ(shell.boxes[0].type, kMbOk);
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(Preview(d), "Fattore di scala errato!");

  Type(d, kUnitFactor, "1,5");
  shell.AnswerBoxes({kIdOk});
  Click(d, kUnitOk);
  ASSERT_EQ(shell.boxes.size(), 2u);
  EXPECT_EQ(shell.boxes[1].text, "Immettere un numero.");
  EXPECT_TRUE(d.isVisible());
  Click(d, kUnitCancel);
  EXPECT_EQ(d.result(), kUnitCancel);
  const UnitRecord after = LoadUnitRecord(1100);
  // Comparing the whole record also shows that neither refused OK had stored part of the input.
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "Cancel stores nothing";
}

TEST_F(UnitWindowsTest, AForeignChoiceOpensOnTheUserUnit) {
  UnitRecord r = LoadUnitRecord(1100);
  // No radio button stands for 9, so the dialog falls back to the user unit with the record's own
  // factor. The symbol was not touched and still reads "m".
  r.choice = 9;
  r.factor = 0.5;
  StoreUnitRecord(r, 1100);
  CUnitaMisuraLin d(nullptr);
  Show(d);
  EXPECT_TRUE(Checked(d, 1504));
  EXPECT_EQ(Edit(d, kUnitFactor)->text().toStdString(), "0.5");
  EXPECT_EQ(Edit(d, kUnitAbbreviation)->text().toStdString(), "m");
}

TEST_F(UnitWindowsTest, ForceInTheTechnicalSystem) {
  UnitRecord r = LoadUnitRecord(1400);
  r.choice = 12;
  StoreUnitRecord(r, 1400);
  CUnitaMisuraForza d(nullptr);
  Show(d);
  EXPECT_TRUE(Checked(d, kUnitSystemTechnical));
  EXPECT_TRUE(Checked(d, 1112));
  EXPECT_EQ(Edit(d, kUnitName)->text().toStdString(), "tonnellata");
  // The technical system disables these three units and makes the kgf conversion editable; the
  // switch to SI at the end reverses both.
  for (int32_t id : {1108, 1107, 1106}) EXPECT_FALSE(d.Control(id)->isEnabled()) << id;
  EXPECT_TRUE(d.Control(1109)->isEnabled());
  EXPECT_FALSE(Edit(d, kUnitKgfToNewton)->isReadOnly());
  Click(d, 1109);
  Click(d, DigitRadioId(3));
  // 1/9.80665 is 0.10197, rounded to 0.102 at three digits.
  EXPECT_EQ(Preview(d), "1.000 N = 0.102 kgf");
  Keep(d, "unit_force.png");
  Type(d, kUnitKgfToNewton, "0");
  shell.AnswerBoxes({kIdOk});
  Click(d, kUnitOk);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, "ATTENZIONE! kgf to Newton non valido. Inserire un valore maggiore di 0.");
  EXPECT_EQ(QApplication::focusWidget(), d.Control(kUnitKgfToNewton));
  Click(d, kUnitSystemSI);
  EXPECT_TRUE(Edit(d, kUnitKgfToNewton)->isReadOnly());
  EXPECT_TRUE(d.Control(1108)->isEnabled());
}

TEST_F(UnitWindowsTest, TheAngleAbbreviationIsStoredButEachOpeningStartsFromTheDefaults) {
  {
    CUnitaMisuraAng d(nullptr);
    Show(d);
    EXPECT_EQ(d.windowTitle().toStdString(), "Unità di Misura Angolare");
    Click(d, 1180);
    Click(d, DigitRadioId(4));
    EXPECT_EQ(Preview(d), "1 angolo giro = 360.0000 GssD");
    Keep(d, "unit_angle.png");
    Type(d, kUnitAbbreviation, "deg");
    Click(d, kUnitOk);
    EXPECT_EQ(d.result(), kUnitOk);
  }
  EXPECT_EQ(test::RecordSymbol(LoadUnitRecord(1000)), "deg");
  CUnitaMisuraAng again(nullptr);
  Show(again);
  EXPECT_TRUE(Checked(again, 1180));
  EXPECT_EQ(Edit(again, kUnitAbbreviation)->text().toStdString(), "GssD");
}

TEST_F(UnitWindowsTest, AreasDefinedFromCentimetres) {
  // Comes before the dialog is built so that it opens on centimetres: 1 m² is 100 × 100 = 10000
  // cm².
  test::UseCentimetres();
  CUnitaMisuraDerivata d(1102, nullptr);
  Show(d);
  EXPECT_EQ(d.windowTitle().toStdString(), "Unità di Misura Aree");
  EXPECT_TRUE(Checked(d, 1001));
  EXPECT_EQ(Preview(d), Ansi("1.00 m² = 10000.00 cm²"));
  Keep(d, "unit_areas.png");
}

// ---- from the units menu ------------------------------------------------------------

// Closes the next modal dialog with the button of that object name, once
// the dialog was shown to seen when one is given.
void CloseNextDialog(const char* button, std::function<void(QWidget* modal)> seen = {}) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, button, seen] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    // Stopped before the callback and the click, so that events processed in either cannot run
    // this handler a second time.
    poll->stop();
    poll->deleteLater();
    if (seen) seen(modal);
    if (auto* b = modal->findChild<QAbstractButton*>(QString::fromLatin1(button))) b->click();
  });
  poll->start(10);
}

class UnitsMenuTest : public test::ShellFixture {};

TEST_F(UnitsMenuTest, AClosingUnitDialogAnnouncesTheLastDrawingsOnlyOnceThereAreSome) {
  // Declared ahead of the app, which owns the link writing into it, so the log outlives its
  // writer.
  std::vector<std::string> link;
  CEKApp app;
  test::QtTestHost host(app);
  app.viewerLink = std::make_unique<test::RecordingLink>(link);
  ASSERT_TRUE(app.InitInstance(host, StartupOptions{ProgramFile(), {}}));
  CDOCMainFrame& frame = *host.Frame();
  int windows = 0;
  host.showTextWindow = [&](const std::string&, int32_t) { ++windows; };
  auto posts = [&] { return std::count(link.begin(), link.end(), std::string("post 4 0")); };

  // Shared with the callback, so a timer still waiting after a failed test cannot write to a dead
  // local.
  const auto lengths = std::make_shared<bool>(false);
  CloseNextDialog("1", [lengths](QWidget* modal) { *lengths = dynamic_cast<CUnitaMisuraLin*>(modal) != nullptr; });
  frame.OnCommand(21110);
  EXPECT_TRUE(*lengths) << "the frame opens the unit dialogs";
  EXPECT_EQ(posts(), 0) << "no drawings yet: nothing posted";

  // Installed only now, so the first dialog ran without drawings; the redraw then yields a result
  // that carries them.
  test::Seams().analisi = [](MenuItem&, CommandResult& result) {
    result.captionId = kCaptionResults;
    result.drawingsFlag = 1;
  };
  frame.OnDocNotify(kNotifyRedrawViews);
  EXPECT_EQ(posts(), 1);
  EXPECT_EQ(windows, 1) << "the redraw's own text window";
  CloseNextDialog("2");
  frame.OnCommand(21112);
  EXPECT_EQ(posts(), 2) << "Cancel too announces the drawings again";
  CloseNextDialog("2");
  frame.OnCommand(21115);
  EXPECT_EQ(posts(), 3);
  EXPECT_EQ(windows, 1) << "no text window after a unit dialog";
  frame.OnCommand(21161);  // the file dialog is cancelled: nothing posted
  EXPECT_EQ(posts(), 3);

  shell.lenientBoxes = true;  // the units changed: "save the changes?" is answered No
  frame.close();
  host.DestroyMainFrame();
  app.ExitInstance();
}

}  // namespace
}  // namespace ek::qt
