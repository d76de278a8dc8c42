#include "shell/qt/input_form_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "input/mask_callbacks.h"
#include "shell/qt/qt_bridge_backend.h"
#include "shell/qt/screen_fit.h"
#include "tests/shell/form_test_support.h"
#include "tests/shell/qt/qt_test_backend.h"
#include "tests/shell/qt/when_shown.h"
#include "tests/support/process_guard.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/seams/seam_doubles.h"

namespace ek::qt {
namespace {

using Checks = std::vector<std::pair<int32_t, int32_t>>;

// A form over a one-row mask whose callbacks are recorded: the cell check
// answers from `answers` by field (0 otherwise), the closing check keeps the
// form open while keepOpen is set, the colours come from `colours`.
class InputFormTest : public ::testing::Test {
 protected:
  InputFormTest() {
    test::Seams().formCellCheck = [this](MaskRecord&, int32_t row, int32_t field, int32_t& code) {
      checks.emplace_back(row, field);
      const auto it = answers.find(field);
      code = it == answers.end() ? 0 : it->second;
    };
    test::Seams().formControl = [this](MaskRecord&, int32_t& keep) {
      ++controls;
      keep = keepOpen;
    };
    test::Seams().formCellColor = [this](MaskRecord&, int32_t, int32_t field, uint32_t& text, uint32_t& background) {
      const auto it = colours.find(field);
      text = it == colours.end() ? 0 : it->second;
      background = 0xFFFFFF;
    };
    test::Seams().formUnitConversion = [](int32_t code, double& factor, std::string& symbol, std::string& format) {
      format = code == 1101 ? "%.2f" : "%f";
      if (code == 1101) {
        factor = 0.01;
        symbol = "cm";
      }
    };
    test::ServeCaptionTexts(texts);
  }
  ~InputFormTest() override {
    dialog.reset();
    rows.reset();
  }

  CDOCDlgInputDlg& Open(std::initializer_list<MaskField> fields, int32_t flags = kShowSingleDialog,
                        int32_t fixedFont = 0, bool waitStart = true) {
    dialog.reset();
    rows.reset();
    mask = MaskRecord{};
    mask.maskId = 900;
    mask.rowCount = 1;
    mask.fixedFont = fixedFont;
    for (const MaskField& f : fields) AddMaskField(mask, f);
    for (int32_t id : headers) mask.headerIds[mask.headerCount++] = id;
    rows = std::make_unique<MaskRowsGuard>(mask);
    for (const auto& [field, value] : values) WriteBytes(MaskCell(mask, 1, field), value);
    dialog = std::make_unique<CDOCDlgInputDlg>(mask, flags, nullptr);
    dialog->sendCommand = [this](int32_t command) { sent.push_back(command); };
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    if (waitStart) {
      EXPECT_TRUE(QTest::qWaitFor([this] { return !dialog->StartPending(); }, 5000)) << "the start control's focus";
    }
    return *dialog;
  }
  template <typename T>
  T* Get(int32_t id) {
    T* w = qobject_cast<T*>(dialog->Control(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
  }
  std::string Focused() const {
    QWidget* w = QApplication::focusWidget();
    return w == nullptr ? std::string() : w->objectName().toStdString();
  }

  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  MaskRecord mask{};
  std::unique_ptr<MaskRowsGuard> rows;
  std::unique_ptr<CDOCDlgInputDlg> dialog;
  std::map<int32_t, int32_t> values;  // 1-based field: a 32-bit value at opening
  std::vector<int32_t> headers;
  std::map<int32_t, int32_t> answers;
  std::map<int32_t, uint32_t> colours;
  std::map<int32_t, std::u16string> texts;
  Checks checks;
  std::vector<int32_t> sent;
  int32_t keepOpen = 0;
  int controls = 0;
};

const MaskField kInt{.width = 6, .storage = 13, .bytes = 4, .style = 100};

TEST_F(InputFormTest, ThePlainFormShowsOnlyOkAndAnnulla) {
  Open({kInt});
  std::vector<std::string> shown;
  for (int32_t id = 1004; id <= 1012; ++id) {
    if (Get<QPushButton>(id)->isVisible()) shown.push_back(Get<QPushButton>(id)->text().toStdString());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"OK", "Annulla"}));
  EXPECT_FALSE(Get<QLabel>(1019)->isVisible()) << "no header lines";
  Get<QPushButton>(1005)->click();
  EXPECT_EQ(dialog->result(), kDlgCancel);
  EXPECT_EQ(controls, 0) << "Annulla ends without the closing check";
}

TEST_F(InputFormTest, WizardButtonsAreEnabledByTheFlagsAndCentredAlongTheHelpLine) {
  Open({kInt}, 14);
  const QRect help = Get<QLabel>(1020)->geometry();
  const int32_t ids[] = {1006, 1007, 1008, 1009};
  const bool enabled[] = {true, true, false, true};
  for (int i = 0; i < 4; ++i) {
    QPushButton* b = Get<QPushButton>(ids[i]);
    EXPECT_TRUE(b->isVisible()) << ids[i];
    EXPECT_EQ(b->isEnabled(), enabled[i]) << ids[i];
    const double centre = b->geometry().x() + b->geometry().width() / 2.0;
    EXPECT_NEAR(centre, help.x() + help.width() * (2 * i + 1) / 8.0, 1.0) << ids[i];
    EXPECT_GT(b->geometry().y(), help.bottom());
  }
  for (int32_t id : {1004, 1005, 1010, 1011, 1012}) EXPECT_FALSE(Get<QPushButton>(id)->isVisible()) << id;
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  EXPECT_TRUE(dialog->isVisible()) << "Esc does nothing";
  Get<QPushButton>(1007)->click();
  EXPECT_EQ(dialog->result(), kDlgNext);
  EXPECT_EQ(controls, 1);
}

TEST_F(InputFormTest, ThePrinterButtonSendsThePrinterSetupAndTheUpdateButtonEndsWithSeven) {
  Open({kInt}, 0x23);
  QPushButton* printer = Get<QPushButton>(1012);
  EXPECT_EQ(printer->text().toStdString(), "Stampante...");
  printer->click();
  EXPECT_EQ(sent, std::vector<int32_t>{57606});
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(controls, 0);

  Open({kInt}, 0x43);
  QPushButton* update = Get<QPushButton>(1012);
  EXPECT_EQ(update->text().toStdString(), "AGGIORNA");
  keepOpen = 1;
  update->click();
  EXPECT_TRUE(dialog->isVisible()) << "kept open by the closing check";
  EXPECT_EQ(controls, 1);
  keepOpen = 0;
  update->click();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), kDlgFormUpdate);
  EXPECT_EQ(controls, 2);
}

// Kept open by its closing check, the form puts the focus on the field the
// check found at fault, its text selected for the new value.
TEST_F(InputFormTest, AFormKeptOpenGoesBackToTheFieldAtFault) {
  Open({kInt, kInt, kInt});
  QLineEdit* first = Get<QLineEdit>(2000);
  QLineEdit* third = Get<QLineEdit>(2002);
  first->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return first->hasFocus(); }, 5000));
  keepOpen = 1;
  test::Seams().formControl = [this](MaskRecord&, int32_t& keep) {
    ++controls;
    keep = keepOpen;
    ControlFault() = {1, 3};
  };
  Get<QPushButton>(1004)->click();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(controls, 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return third->hasFocus(); }, 5000)) << Focused();
  EXPECT_EQ(third->selectedText(), third->text());
}

TEST_F(InputFormTest, EditsAreCheckedWhenLeftOrAtEveryKeystroke) {
  CDOCDlgInputDlg& d = Open({{.width = 8, .storage = 34, .bytes = 8, .unit = 1101, .style = 100},
                             {.width = 6, .storage = 13, .bytes = 4, .style = 199},
                             kInt});
  QLineEdit* real = Get<QLineEdit>(2000);
  QLineEdit* every = Get<QLineEdit>(2001);
  QLineEdit* other = Get<QLineEdit>(2002);
  EXPECT_EQ(real->text().toStdString(), "0.00");
  real->setFocus();
  real->selectAll();
  QTest::keyClicks(real, " 2.456");
  EXPECT_TRUE(checks.empty()) << "nothing until the focus leaves";
  EXPECT_EQ(d.ChangedBits(), 1u);
  other->setFocus();
  EXPECT_EQ(checks, (Checks{{1, 1}}));
  EXPECT_EQ(real->text().toStdString(), "2.456") << "the digits typed";
  EXPECT_EQ(ReadBytes<double>(MaskCell(mask, 1, 1)), 2.456 * 0.01);
  EXPECT_EQ(d.ChangedBits() & 1u, 0u) << "the entry was taken";

  checks.clear();
  every->setFocus();
  every->clear();
  checks.clear();
  QTest::keyClicks(every, "123");
  EXPECT_EQ(checks, (Checks{{1, 2}, {1, 2}, {1, 2}}));
  EXPECT_EQ(ReadBytes<int32_t>(MaskCell(mask, 1, 2)), 123);

  // A refused entry says so and keeps the user in the edit with the whole
  // text selected: the keys typed next replace it.
  checks.clear();
  real->setFocus();
  real->selectAll();
  QTest::keyClicks(real, "1,5");
  shell.AnswerBoxes({kIdOk, kIdOk, kIdOk});
  other->setFocus();
  EXPECT_TRUE(checks.empty());
  EXPECT_EQ(Focused(), "2000");
  EXPECT_EQ(real->selectedText().toStdString(), "1,5");
  EXPECT_EQ(d.ChangedBits() & 1u, 1u);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, "Immettere un numero.");
  // OK tries it again and stays.
  Get<QPushButton>(1004)->click();
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(controls, 0);
  EXPECT_EQ(shell.boxes.size(), 2u);
  real->selectAll();
  QTest::keyClicks(real, "  ");
  other->setFocus();
  EXPECT_EQ(real->selectedText().toStdString(), "  ") << "no number at all: the whole text";
  EXPECT_EQ(Focused(), "2000");
  EXPECT_EQ(shell.boxes.size(), 3u);
  // The keys after a refusal make their own number.
  QTest::keyClicks(real, "--2500");
  shell.AnswerBoxes({kIdOk});
  other->setFocus();
  EXPECT_EQ(real->selectedText().toStdString(), "--2500");
  QTest::keyClicks(real, "40");
  other->setFocus();
  EXPECT_EQ(shell.boxes.size(), 4u);
  EXPECT_EQ(ReadBytes<double>(MaskCell(mask, 1, 1)), 40 * 0.01);
  EXPECT_EQ(real->text().toStdString(), "40.00");
}

// A value that the check refuses is taken out of the row again, and the
// edit shows the value the field keeps, wholly selected.
TEST_F(InputFormTest, ARefusedValueNeverStaysInTheField) {
  answers[1] = 1;
  CDOCDlgInputDlg& d = Open({{.width = 8, .storage = 34, .bytes = 8, .unit = 1101, .style = 100}, kInt});
  QLineEdit* real = Get<QLineEdit>(2000);
  QLineEdit* other = Get<QLineEdit>(2001);
  real->setFocus();
  real->selectAll();
  QTest::keyClicks(real, "1e999");
  other->setFocus();
  EXPECT_EQ(checks, (Checks{{1, 1}}));
  EXPECT_EQ(ReadBytes<double>(MaskCell(mask, 1, 1)), 0.0);
  EXPECT_EQ(Focused(), "2000");
  EXPECT_EQ(real->text().toStdString(), "0.00");
  EXPECT_EQ(real->selectedText().toStdString(), "0.00");
  EXPECT_TRUE(d.isVisible());
}

TEST_F(InputFormTest, ACheckThatRebuildsTheMaskBringsNewControlsWithTheFocusBack) {
  answers[4] = 2;
  Open({kInt, kInt, kInt, kInt, kInt});
  QPointer<QLineEdit> old = Get<QLineEdit>(2003);
  old->setFocus();
  QTest::keyClicks(old, "7");
  Get<QLineEdit>(2004)->setFocus();
  EXPECT_EQ(checks, (Checks{{1, 4}}));
  EXPECT_FALSE(old.isNull()) << "50 ms later";
  EXPECT_TRUE(QTest::qWaitFor([&] { return old.isNull(); }, 2000));
  QLineEdit* rebuilt = Get<QLineEdit>(2003);
  EXPECT_EQ(Focused(), "2003");
  EXPECT_EQ(rebuilt->text().toStdString(), "7");
}

TEST_F(InputFormTest, ARebuildWaitsWhileACheckRunsItsOwnLoop) {
  // The check of the second edit runs the event loop, as a message box would,
  // while the rebuild the first asked for is due: the edit being accepted is
  // not taken away under it.
  Open({kInt, kInt});
  test::Seams().formCellCheck = [this](MaskRecord&, int32_t row, int32_t field, int32_t& code) {
    checks.emplace_back(row, field);
    code = checks.size() == 1 ? 2 : 0;
    if (field == 2) QTest::qWait(150);
  };
  QPointer<QLineEdit> first = Get<QLineEdit>(2000);
  QPointer<QLineEdit> second = Get<QLineEdit>(2001);
  first->setFocus();
  QTest::keyClicks(first, "4");
  second->setFocus();  // a rebuild is due; the user stays in the first
  EXPECT_EQ(Focused(), "2000");
  second->setFocus();
  EXPECT_EQ(Focused(), "2001");
  second->selectAll();
  QTest::keyClicks(second, "5");
  first->setFocus();
  EXPECT_EQ(checks, (Checks{{1, 1}, {1, 1}, {1, 2}}));
  ASSERT_FALSE(second.isNull()) << "rebuilt only once the entry is taken";
  EXPECT_EQ(second->text().toStdString(), "5");
  EXPECT_TRUE(QTest::qWaitFor([&] { return second.isNull(); }, 2000));
  EXPECT_EQ(ReadBytes<int32_t>(MaskCell(mask, 1, 2)), 5);
}

TEST_F(InputFormTest, RadioGroupsAndTheIndicator) {
  values = {{1, 1}, {4, 0}, {5, 5}};
  const MaskField radio{.width = 5, .storage = 13, .bytes = 4, .style = 511};
  const MaskField next{.width = 5, .storage = 13, .bytes = 4, .style = 512};
  const MaskField indicator{.width = 5, .storage = 13, .bytes = 4, .style = 502};
  Open({radio, next, next, indicator, indicator});
  Get<QRadioButton>(2041)->click();
  EXPECT_EQ(ReadBytes<int32_t>(MaskCell(mask, 1, 1)), 0);
  EXPECT_EQ(ReadBytes<int32_t>(MaskCell(mask, 1, 2)), 1);
  EXPECT_EQ(ReadBytes<int32_t>(MaskCell(mask, 1, 3)), 0);
  EXPECT_EQ(checks, (Checks{{1, 2}}));
  EXPECT_FALSE(Get<QRadioButton>(2040)->isChecked());
  EXPECT_TRUE(Get<QRadioButton>(2041)->isChecked());
  Get<QRadioButton>(2041)->click();
  EXPECT_TRUE(Get<QRadioButton>(2041)->isChecked()) << "a click never turns a radio off";

  QCheckBox* off = Get<QCheckBox>(2023);
  QCheckBox* on = Get<QCheckBox>(2024);
  EXPECT_FALSE(off->isEnabled());
  EXPECT_TRUE(on->isEnabled());
  EXPECT_EQ(on->checkState(), Qt::PartiallyChecked);
  checks.clear();
  on->click();
  EXPECT_EQ(ReadBytes<int32_t>(MaskCell(mask, 1, 5)), 5);
  EXPECT_EQ(on->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(checks, (Checks{{1, 5}}));
}

// The keyboard in radio groups: Tab stops once per group, on its chosen
// radio (its first when none is chosen); the arrows move round the group
// without choosing; Space chooses, and the Tab stop follows the choice.
TEST_F(InputFormTest, TabStopsOncePerRadioGroupAndTheArrowsMoveWithinIt) {
  values = {{3, 1}};
  const MaskField radio{.width = 5, .storage = 13, .bytes = 4, .style = 511};
  const MaskField next{.width = 5, .storage = 13, .bytes = 4, .style = 512};
  Open({kInt, radio, next, next, radio, next, kInt});
  Get<QLineEdit>(2000)->setFocus();
  auto tabs = [this](int n) {
    std::vector<std::string> stops;
    for (int i = 0; i < n; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      stops.push_back(Focused());
    }
    return stops;
  };
  EXPECT_EQ(tabs(3), (std::vector<std::string>{"2042", "2044", "2006"}));
  Get<QRadioButton>(2042)->setFocus();
  const std::vector<std::pair<Qt::Key, std::string>> arrows = {
      {Qt::Key_Down, "2043"}, {Qt::Key_Right, "2041"}, {Qt::Key_Left, "2043"}, {Qt::Key_Up, "2042"},
      {Qt::Key_Down, "2043"}};
  for (const auto& [key, focused] : arrows) {
    QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_EQ(Focused(), focused) << key;
  }
  EXPECT_EQ(ReadBytes<int32_t>(MaskCell(mask, 1, 3)), 1) << "moving chooses nothing";
  EXPECT_TRUE(checks.empty());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(ReadBytes<int32_t>(MaskCell(mask, 1, 3)), 0);
  EXPECT_EQ(ReadBytes<int32_t>(MaskCell(mask, 1, 4)), 1);
  Get<QLineEdit>(2000)->setFocus();
  EXPECT_EQ(tabs(1), (std::vector<std::string>{"2043"}));
}

// A value as wide as its field's width stands whole in its edit, in the
// dialog's font and in the fixed-pitch one: the caret at the end has not
// scrolled the text.
TEST_F(InputFormTest, AnEditHoldsAValueAsWideAsItsField) {
  for (const int32_t fixedFont : {0, 1}) {
    Open({{.width = 16, .storage = 34, .bytes = 8, .unit = 1101, .style = 100}}, kShowSingleDialog, fixedFont);
    WriteBytes(MaskCell(mask, 1, 1), 88888888888.8888);
    dialog->FillControls();
    QLineEdit* edit = Get<QLineEdit>(2000);
    ASSERT_EQ(edit->text().size(), 16) << edit->text().toStdString();
    auto caretX = [edit](bool atEnd) {
      edit->setCursorPosition(atEnd ? static_cast<int>(edit->text().size()) : 0);
      edit->repaint();
      return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
    };
    const int start = caretX(false);
    EXPECT_EQ(caretX(true) - start, edit->fontMetrics().horizontalAdvance(edit->text())) << fixedFont;
  }
}

// A value wider than its edit: while the edit has no focus it shows a text
// of the value that the edit holds whole (here the exponent notation), never
// a part of the number; the edit that takes the focus holds the whole value;
// left untouched, the value stays to its last bit.
TEST_F(InputFormTest, AValueWiderThanItsEditShowsWholeAndIsWholeWhenEdited) {
  Open({{.width = 16, .storage = 34, .bytes = 8, .unit = 1101, .style = 100},
        {.width = 8, .storage = 34, .bytes = 8, .unit = 1101, .style = 100}});
  const double stored = 1234567.8912345678;  // 123456789.12345678 cm, computed
  WriteBytes(MaskCell(mask, 1, 2), stored);
  dialog->FillControls();
  QLineEdit* narrow = Get<QLineEdit>(2001);
  ASSERT_FALSE(narrow->hasFocus());
  const auto fits = [](QLineEdit* e) {
    QStyleOptionFrame option;
    option.initFrom(e);
    const QRect room = e->style()->subElementRect(QStyle::SE_LineEditContents, &option, e);
    return e->fontMetrics().horizontalAdvance(e->text()) <= room.width() - 4;
  };
  EXPECT_EQ(narrow->text().toStdString(), "1.23e+08");
  EXPECT_TRUE(fits(narrow)) << narrow->text().toStdString();
  narrow->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(narrow->text().toStdString(), "123456789.123457") << "the whole value, to 15 digits";
  EXPECT_EQ(narrow->selectedText(), narrow->text()) << "selected, as Tab leaves an edit";
  Get<QLineEdit>(2000)->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(narrow->text().toStdString(), "1.23e+08");
  EXPECT_EQ(ReadBytes<double>(MaskCell(mask, 1, 2)), stored);
  EXPECT_EQ(checks, Checks{}) << "nothing taken";
}

TEST_F(InputFormTest, ColoursFixedPitchHelpAndTheStartControl) {
  colours = {{2, 0xFF0000}, {3, 0x0064FF}};
  texts = {{900, u"PROVA"}, {1, u"Numero [\u00A7V] pezzi"}, {11, u"Quanti pezzi"}, {12, u"Secondo campo"}};
  Open({{.label = 1, .help = 11, .width = 6, .storage = 13, .bytes = 4, .style = 200},
        {.label = 1, .help = 12, .width = 6, .storage = 13, .bytes = 4, .style = 100},
        {.width = 6, .storage = 13, .bytes = 4, .style = 100}},
       3, 1);
  EXPECT_EQ(dialog->windowTitle().toStdString(), "PROVA");
  EXPECT_EQ(Get<QLineEdit>(2001)->palette().color(QPalette::Text), QColor(0, 0, 255));
  EXPECT_EQ(Get<QLineEdit>(2002)->palette().color(QPalette::Text), QColor(255, 100, 0));
  EXPECT_EQ(Get<QLineEdit>(2002)->palette().color(QPalette::Base), QColor(255, 255, 255));
  EXPECT_TRUE(Get<QLineEdit>(2000)->isReadOnly());
  EXPECT_EQ(Get<QLabel>(2060)->text().toStdString(), "Numero ");
  EXPECT_EQ(Get<QLabel>(2080)->text().toStdString(), " pezzi");
  const QString courier = QStringLiteral("Courier New");
  for (int32_t id : {2000, 2001, 2060, 2080}) EXPECT_EQ(dialog->Control(id)->font().family(), courier) << id;
  for (int32_t id : {1004, 1019, 1020}) EXPECT_NE(dialog->Control(id)->font().family(), courier) << id;

  // The start control (the first edit that can be typed into) gets the
  // focus 50 ms after the form shows; its help is already in the help line.
  EXPECT_EQ(Get<QLabel>(1020)->text().toStdString(), "Secondo campo");
  EXPECT_EQ(Focused(), "2001");
  EXPECT_EQ(dialog->CurrentControl(), 2001);

  // Ctrl with an arrow moves between the controls, Enter to the next; Enter
  // on OK runs the closing check.
  QTest::keyClick(Get<QLineEdit>(2001), Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(Focused(), "2002");
  QTest::keyClick(Get<QLineEdit>(2002), Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(Focused(), "2001");
  QTest::keyClick(Get<QLineEdit>(2001), Qt::Key_Return);
  EXPECT_EQ(Focused(), "2002");
  Get<QPushButton>(1004)->setFocus();
  QTest::keyClick(Get<QPushButton>(1004), Qt::Key_Return);
  EXPECT_EQ(controls, 1);
  EXPECT_EQ(dialog->result(), kDlgOk);
}

// The start control has the keyboard as soon as the form is active, and a
// key typed before the start timer comes is not taken back by it.
TEST_F(InputFormTest, KeysTypedBeforeTheStartTimerStayWhereTheyWent) {
  Open({kInt, kInt, kInt}, kShowSingleDialog, 0, false);
  if (!dialog->StartPending()) GTEST_SKIP() << "the form became active only after its start timer";
  EXPECT_EQ(Focused(), "2000");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(Focused(), "2001");
  ASSERT_TRUE(QTest::qWaitFor([this] { return !dialog->StartPending(); }, 5000));
  EXPECT_EQ(Focused(), "2001");
}

// An entry taken when its edit was left (Tab to the buttons) is not tried
// again by the button: the button closes the form.
TEST_F(InputFormTest, AButtonAfterAnEntryTakenByTabClosesTheForm) {
  Open({{.width = 8, .storage = 34, .bytes = 8, .unit = 1101, .style = 100}, kInt});
  QLineEdit* real = Get<QLineEdit>(2000);
  real->setFocus();
  real->selectAll();
  QTest::keyClicks(real, "30");
  QPushButton* ok = Get<QPushButton>(1004);
  ok->setFocus();
  EXPECT_EQ(checks, (Checks{{1, 1}}));
  QTest::keyClick(ok, Qt::Key_Return);
  EXPECT_EQ(controls, 1);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_NEAR(ReadBytes<double>(MaskCell(mask, 1, 1)), 0.30, 1e-12);
}

// A value typed and then a box ticked: the box's check sees the value
// typed, whether the edit was left with Tab first or the box was clicked
// straight from the edit, or reached without taking the focus (a box that
// takes none, as a click with the keyboard elsewhere leaves it).
TEST_F(InputFormTest, ABoxTickedAfterATypedValueSeesTheValue) {
  for (const int way : {0, 1, 2}) {
    SCOPED_TRACE(way == 0 ? "Tab, then the box" : way == 1 ? "the box clicked from the edit" : "a box of no focus");
    std::vector<double> seen;  // the real field at each check, in cm
    test::Seams().formCellCheck = [&](MaskRecord& m, int32_t, int32_t field, int32_t& code) {
      checks.emplace_back(1, field);
      seen.push_back(ReadBytes<double>(MaskCell(m, 1, 1)) / 0.01);
      code = 0;
    };
    Open({{.width = 8, .storage = 34, .bytes = 8, .unit = 1101, .style = 102}, kInt,
          {.width = 1, .storage = 13, .bytes = 4, .style = 501}});
    checks.clear();
    QLineEdit* real = Get<QLineEdit>(2000);
    real->setFocus();
    real->selectAll();
    QTest::keyClicks(real, "40");
    if (way == 0) QTest::keyClick(real, Qt::Key_Tab);
    auto* box = Get<QCheckBox>(2022);
    if (way == 2) box->setFocusPolicy(Qt::NoFocus);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    ASSERT_FALSE(checks.empty());
    EXPECT_EQ(checks.back(), (std::pair<int32_t, int32_t>{1, 3})) << "the box's check came last";
    EXPECT_NEAR(seen.back(), 40.0, 1e-9);
    EXPECT_EQ(ReadBytes<int32_t>(MaskCell(mask, 1, 3)), 1);
    EXPECT_EQ(real->text().toStdString(), "40.00");
  }
}

// A button's mnemonic and the keys typed right after it, as the display
// hands them to the focus: the button acts first. A box ticked with its
// letter and Enter twice (to OK, and OK) closes with the box ticked; a digit
// after "&Avanti >" belongs to the next page, not to the edit of this one.
// The controls a check builds anew click on their letter as the first did.
TEST_F(InputFormTest, KeysRightAfterAMnemonicComeAfterTheButtonsClick) {
  // To the focus; to the closed form when no window has one.
  auto type = [this](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : dialog.get(), key, modifiers);
  };
  // The keys, then the form closed with that code.
  auto typeToClose = [&](std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys, int32_t code) {
    for (const auto& [key, modifiers] : keys) type(key, modifiers);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !dialog->isVisible(); }, 2000));
    EXPECT_EQ(dialog->result(), code);
  };
  const MaskField value{.label = 1, .width = 6, .storage = 13, .bytes = 4, .style = 100};
  const MaskField box{.label = 2, .width = 1, .storage = 13, .bytes = 4, .style = 501};
  const auto boxThenOk = {std::pair{Qt::Key_B, Qt::KeyboardModifiers(Qt::AltModifier)},
                          std::pair{Qt::Key_Return, Qt::KeyboardModifiers()},
                          std::pair{Qt::Key_Return, Qt::KeyboardModifiers()}};
  texts = {{1, u"Valore [\u00A7V]"}, {2, u"&Box"}};
  Open({value, box});
  ASSERT_EQ(Focused(), "2000");
  typeToClose(boxThenOk, kDlgOk);
  EXPECT_EQ(ReadBytes<int32_t>(MaskCell(mask, 1, 2)), 1) << "the box as the mnemonic left it";

  answers = {{2, 2}};  // the box's check has the form built again
  Open({value, box});
  const QPointer<QWidget> first = Get<QCheckBox>(2021);
  type(Qt::Key_B, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([&first] { return first.isNull(); }, 2000)) << "built again";
  answers.clear();
  typeToClose(boxThenOk, kDlgOk);
  EXPECT_EQ(ReadBytes<int32_t>(MaskCell(mask, 1, 2)), 0) << "the box of the new build as its mnemonic left it";

  values = {{1, 7}};
  Open({value}, 14);
  ASSERT_EQ(Focused(), "2000");
  typeToClose({{Qt::Key_A, Qt::AltModifier}, {Qt::Key_4, Qt::NoModifier}}, kDlgNext);
  EXPECT_EQ(ReadBytes<int32_t>(MaskCell(mask, 1, 1)), 7) << "the digit went into this page";
}

// A letter two boxes share clicks neither: each Alt+B moves the focus on
// to the next box of the letter, the first again after the last, as the
// toolkit does; Space then ticks the box that has it.
TEST_F(InputFormTest, ALetterTwoBoxesShareMovesTheFocusBetweenThemAndTicksNeither) {
  const MaskField value{.label = 1, .width = 6, .storage = 13, .bytes = 4, .style = 100};
  const MaskField box{.label = 2, .width = 1, .storage = 13, .bytes = 4, .style = 501};
  const MaskField bis{.label = 3, .width = 1, .storage = 13, .bytes = 4, .style = 501};
  texts = {{1, u"Valore [\u00A7V]"}, {2, u"&Box"}, {3, u"&Bis"}};
  Open({value, box, bis});
  ASSERT_EQ(Focused(), "2000");
  // As the display hands keys: to the focus.
  const auto type = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  };
  for (const char* next : {"2021", "2022", "2021", "2022"}) {
    type(Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(Focused(), next);
    EXPECT_FALSE(Get<QCheckBox>(2021)->isChecked());
    EXPECT_FALSE(Get<QCheckBox>(2022)->isChecked());
  }
  type(Qt::Key_Space);
  EXPECT_FALSE(Get<QCheckBox>(2021)->isChecked());
  EXPECT_TRUE(Get<QCheckBox>(2022)->isChecked()) << "the box with the focus";
  type(Qt::Key_Return);  // to OK
  type(Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !dialog->isVisible(); }, 2000));
  EXPECT_EQ(dialog->result(), kDlgOk);
  EXPECT_EQ(ReadBytes<int32_t>(MaskCell(mask, 1, 2)), 0);
  EXPECT_EQ(ReadBytes<int32_t>(MaskCell(mask, 1, 3)), 1);
}

TEST_F(InputFormTest, AWizardPageAsTheUserSeesIt) {
  texts = {{900, u"CALCESTRUZZO"}, {50, u"Caratteristiche del calcestruzzo"}, {51, u"(valori di progetto)"},
           {1, u"Resistenza fck [\u00A7V] [\u00A7UdM]"}, {2, u"Descrizione [\u00A7V]"}, {3, u"Calcolata [\u00A7V]"},
           {4, u"Legge parabola-rettangolo"}, {5, u"Legge bilineare"}, {6, u"AUTO SET DATI"},
           {7, u"Dati completi"}, {11, u"Resistenza caratteristica cilindrica a compressione"}};
  values = {{4, 1}, {7, 1}};
  headers = {50, 51};
  Open({{.label = 1, .help = 11, .width = 8, .storage = 34, .bytes = 8, .unit = 1101, .style = 102},
        {.label = 2, .width = 16, .storage = 50, .bytes = 34, .style = 0},
        {.label = 3, .width = 8, .storage = 34, .bytes = 8, .style = 300},
        {.label = 4, .width = 1, .storage = 13, .bytes = 4, .style = 511},
        {.label = 5, .width = 1, .storage = 13, .bytes = 4, .style = 512},
        {.label = 6, .width = 1, .storage = 13, .bytes = 4, .style = 501},
        {.label = 7, .width = 1, .storage = 13, .bytes = 4, .style = 502}},
       22);
  EXPECT_TRUE(Get<QLabel>(1019)->isVisible());
  EXPECT_EQ(Get<QLabel>(1019)->text().toStdString(), "Caratteristiche del calcestruzzo\n(valori di progetto)");
  const QString folder = QStringLiteral(EK_SHELL_ARTIFACTS);
  QDir().mkpath(folder);
  EXPECT_TRUE(dialog->grab().save(folder + QStringLiteral("/input_form_wizard.png")));
}

// A form taller than the screen leaves it: no taller than that, its fields
// in a view that scrolls down, the help line and the buttons below it in
// sight; a field that takes the focus comes into the view. A dialog that
// would open past the screen's edge opens within it.
TEST_F(InputFormTest, AFormTallerThanTheScreenScrollsItsFieldsAndKeepsItsButtonsInSight) {
  // Twenty fields in a font twice as large: taller than the offscreen screen.
  struct LargerFont {
    QFont old = QApplication::font();
    LargerFont() {
      QFont larger = old;
      larger.setPointSizeF(old.pointSizeF() * 2);
      QApplication::setFont(larger);
    }
    ~LargerFont() { QApplication::setFont(old); }
  } font;
  Open({kInt, kInt, kInt, kInt, kInt, kInt, kInt, kInt, kInt, kInt,
        kInt, kInt, kInt, kInt, kInt, kInt, kInt, kInt, kInt, kInt});
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE(dialog->height(), area.height());
  EXPECT_LE(dialog->width(), area.width());
  auto* view = dialog->findChild<QScrollArea*>(QStringLiteral("FormFields"));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->verticalScrollBar()->isVisible())
      << "the fields fit the offscreen screen: " << dialog->height() << " of " << area.height();
  EXPECT_LT(view->viewport()->height(), view->widget()->height());
  const QRect ok = Get<QPushButton>(1004)->geometry();
  EXPECT_GT(ok.top(), view->geometry().bottom()) << "the buttons below the view";
  EXPECT_LE(ok.bottom(), dialog->height()) << "and in sight";
  // The control's rows within the view's.
  const auto inView = [&](int32_t id) {
    QWidget* w = Get<QWidget>(id);
    const int top = w->mapTo(view->viewport(), QPoint(0, 0)).y();
    return top >= 0 && top + w->height() <= view->viewport()->height();
  };
  EXPECT_TRUE(inView(kFormEditId)) << "the first field at the start";
  EXPECT_FALSE(inView(kFormEditId + 19));
  Get<QLineEdit>(kFormEditId + 19)->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(QTest::qWaitFor([&] { return inView(kFormEditId + 19); }, 2000))
      << "the last field scrolled into view";
  EXPECT_FALSE(inView(kFormEditId));
  const QString folder = QStringLiteral(EK_SHELL_ARTIFACTS);
  QDir().mkpath(folder);
  EXPECT_TRUE(dialog->grab().save(folder + QStringLiteral("/input_form_scrolled.png")));

  ScreenFitFilter fit;
  QDialog other;
  other.setGeometry(area.right() - 100, area.bottom() - 50, 300, 200);
  other.show();
  EXPECT_TRUE(area.contains(other.geometry())) << "moved in from past the corner";
  EXPECT_EQ(other.size(), QSize(300, 200));
}

// The form under the program's own message boxes, which take the keyboard
// while they are up: each is answered with OK and its text kept; once it
// has closed, the window below it gets the keyboard back, as the window
// manager gives it (the offscreen platform gives it to none), and with it
// the form's focus comes back in a focus-in of its own, after the code that
// showed the box has gone on.
class InputFormBoxTest : public InputFormTest {
 protected:
  InputFormBoxTest() : previous_(InstallBridgeBackend(&windows_)) {}
  ~InputFormBoxTest() override { InstallBridgeBackend(previous_); }

  // The form back in front with the keyboard in the field edit of the id.
  void Settle(const char* id) {
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QApplication::activeModalWidget() == nullptr && QApplication::activeWindow() == dialog.get() &&
                     Focused() == id; },
        5000))
        << Focused();
  }
  void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(4, w->height() / 2)); }

  std::vector<std::string> said;

 private:
  test::QtTestBackend windows_;
  BridgeBackend* previous_;
  void Answer(QMessageBox* box) {
    said.push_back(box->text().toStdString());
    box->button(QMessageBox::Ok)->click();
    QTimer::singleShot(10, qApp, [this] {
      QWidget* top = QApplication::activeModalWidget();
      (top != nullptr ? top : dialog.get())->activateWindow();
    });
  }
  test::WhenShown<QMessageBox> answer_{[this](QMessageBox* box) { Answer(box); }, QString(), test::Answering::kEvery};
};

// The concrete's page with Rck emptied: every attempt to leave the field or
// to act past it says "Immettere un numero." once, and leaves the user in
// the edit with the text typed (nothing), the value stored (30 cm) as it
// was, the box and Avanti as they were. The focus that each box gives back
// when it closes does not make the next attempt pass the text by: a click
// on the class's box never shows the stored value in the edit while it
// refuses the text no longer shown, nor ticks the box. A number typed then
// goes in, and the box's click with it.
TEST_F(InputFormBoxTest, AnEmptiedNumberIsRefusedOncePerAttemptAndStaysAsTyped) {
  texts = {{1, u"Rck = [\u00A7V] [\u00A7UdM]"}, {2, u"SELEZIONE &CLASSE DI RESISTENZA"}};
  Open({{.label = 1, .width = 8, .storage = 34, .bytes = 8, .unit = 1101, .style = 102},
        {.label = 2, .width = 1, .storage = 13, .bytes = 4, .style = 501}, kInt},
       14);
  WriteBytes(MaskCell(mask, 1, 1), 0.30);
  dialog->FillControls();
  QLineEdit* rck = Get<QLineEdit>(2000);
  auto* box = Get<QCheckBox>(2021);
  auto* next = Get<QPushButton>(1007);
  ASSERT_EQ(Focused(), "2000");
  rck->selectAll();
  QTest::keyClick(rck, Qt::Key_Backspace);
  ASSERT_EQ(rck->text().toStdString(), "");
  const std::vector<std::pair<const char*, std::function<void()>>> attempts = {
      {"Avanti clicked", [&] { Click(next); }},
      {"the class's box clicked", [&] { Click(box); }},
      {"the class's box clicked again", [&] { Click(box); }},
      {"Tab", [&] { QTest::keyClick(rck, Qt::Key_Tab); }},
      {"Enter", [&] { QTest::keyClick(rck, Qt::Key_Return); }},
      {"the box's letter", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier); }},
      {"Avanti's letter", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier); }},
  };
  for (size_t i = 0; i < attempts.size(); ++i) {
    SCOPED_TRACE(attempts[i].first);
    attempts[i].second();
    Settle("2000");
    EXPECT_EQ(said, std::vector<std::string>(i + 1, "Immettere un numero."));
    EXPECT_EQ(rck->text().toStdString(), "") << "the text typed, not another number";
    EXPECT_EQ(ReadBytes<double>(MaskCell(mask, 1, 1)), 0.30);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(box->isDown());
    EXPECT_FALSE(next->isDown());
    EXPECT_EQ(ReadBytes<int32_t>(MaskCell(mask, 1, 2)), 0);
    EXPECT_TRUE(checks.empty());
    EXPECT_EQ(controls, 0);
    EXPECT_TRUE(dialog->isVisible());
  }
  QTest::keyClicks(rck, "35");
  Click(box);
  EXPECT_EQ(said.size(), attempts.size()) << "no box for a number";
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(ReadBytes<int32_t>(MaskCell(mask, 1, 2)), 1);
  EXPECT_NEAR(ReadBytes<double>(MaskCell(mask, 1, 1)), 0.35, 1e-12);
  EXPECT_EQ(checks, (Checks{{1, 1}, {1, 2}}));
}

// With a text refused the user may still leave the page: a click on
// "Annulla" ends it with 2 at once, without trying the text again or
// running the closing check; the stored value is the one it had.
TEST_F(InputFormBoxTest, AfterARefusalAnnullaEndsTheFormAtOnce) {
  for (const int32_t flags : {int32_t{14}, int32_t{kShowSingleDialog}}) {
    SCOPED_TRACE(flags == 14 ? "wizard page" : "plain form");
    said.clear();
    Open({{.width = 8, .storage = 34, .bytes = 8, .unit = 1101, .style = 102}, kInt}, flags);
    WriteBytes(MaskCell(mask, 1, 1), 0.30);
    dialog->FillControls();
    QLineEdit* real = Get<QLineEdit>(2000);
    real->selectAll();
    QTest::keyClicks(real, "abc");
    Click(Get<QPushButton>(flags == 14 ? 1007 : 1004));
    Settle("2000");
    ASSERT_EQ(said.size(), 1u);
    Click(Get<QPushButton>(flags == 14 ? 1009 : 1005));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), kDlgCancel);
    EXPECT_EQ(said.size(), 1u) << "no box more";
    EXPECT_EQ(controls, 0);
    EXPECT_EQ(ReadBytes<double>(MaskCell(mask, 1, 1)), 0.30);
  }
}

TEST_F(InputFormTest, TheBridgeRunsTheFormModallyAndGivesItsEndCode) {
  MaskRecord m{};
  m.maskId = 900;
  m.rowCount = 1;
  AddMaskField(m, kInt);
  MaskRowsGuard guardRows(m);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* form = qobject_cast<CDOCDlgInputDlg*>(QApplication::activeModalWidget())) {
      poll.stop();
      qobject_cast<QPushButton*>(form->Control(1004))->click();
    }
  });
  poll.start(10);
  test::QtTestBackend backend;
  EXPECT_EQ(backend.ShowDlgInput(&m, kShowSingleDialog), kDlgOk);
  EXPECT_EQ(controls, 1);
}

}  // namespace
}  // namespace ek::qt
