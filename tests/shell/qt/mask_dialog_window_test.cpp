// The tabular mask dialog's windows, offscreen: the grid's pixels, typing,
// the keys the dialog never sees, the buttons, the kept size, the bridge,
// and the small dialogs of the commands.
#include "shell/qt/mask_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <map>
#include <algorithm>
#include <optional>
#include <string>

#include "commands/mask_record.h"
#include "engine/shapes.h"
#include "input/layout_pages.h"
#include "input/section_masks.h"
#include "input/working_elements.h"
#include "resources/string_ids.h"
#include "shell/core/profile.h"
#include "shell/qt/grid_wnd.h"
#include "shell/qt/mask_dialog_small.h"
#include "shell/qt/qt_bridge_backend.h"
#include "shell/qt/qt_text.h"
#include "shell/qt/screen_fit.h"
#include "store/ucstring.h"
#include "store/units.h"
#include "tests/shell/form_test_support.h"
#include "tests/shell/grid_fakes.h"
#include "tests/shell/qt/qt_test_backend.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/seams/seam_doubles.h"

namespace ek::qt {
namespace {

constexpr int32_t kOneDecimal = -1100;  // "%.1f", factor 1

class MaskDialogWindowTest : public test::ShellFixture {
 protected:
  MaskDialogWindowTest() {
    mask.maskId = kMaskDomainActionsMta;
    mask.options = kMaskGrid | kMaskRowNumbers;
  }
  // rows x fields reals shown with one decimal.
  void Build(int32_t rowCount, int32_t fields) {
    for (int32_t f = 0; f < fields; ++f) AddMaskField(mask, MaskField{0, 0, 6, kStorageReal8, 8, kOneDecimal, 0});
    mask.rowCount = rowCount;
    rows.emplace(mask);
  }
  static void Show(QDialog& dialog) {
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  }
  static void SendChar(QWidget* widget, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
  }
  static std::filesystem::path Artifacts() {
    const std::filesystem::path folder = std::filesystem::path(EK_SHELL_ARTIFACTS);
    std::filesystem::create_directories(folder);
    return folder;
  }
  // The interleaved series over the first two fields of the owner's mask:
  // row step 1 of at most largest, increments of 1.
  static InterleavedDialogData Interleaved(CDOCMaskInputDlg& owner, int32_t largest) {
    InterleavedDialogData data;
    data.rowStep = 1;
    data.largestRowStep = largest;
    data.firstField = 0;
    data.lastField = 1;
    data.increments = {1.0, 1.0};
    data.owner = &owner.Core();
    return data;
  }
  int32_t Priority() { return ProfileStore().GetProfileIntCached("MKInput", "Priority", -5); }

  MaskRecord mask{};
  std::optional<MaskRowsGuard> rows;
};

TEST_F(MaskDialogWindowTest, TheFocusedGridInvertsTheSelectionAndFramesTheCurrentCell) {
  // Headings of two lines under one description line.
  test::Seams().captionText = [](int32_t id, char16_t* text, int32_t capacity) {
    const std::u16string t = id == 90001 ? u"Azione[\u00A7n]assiale" : id == 90002 ? u"Momento[\u00A7n]Mx"
                             : id == 90003                         ? u"Quota"
                             : id == 90004                         ? u"AZIONI DI VERIFICA"
                                                                   : u"";
    if (t.empty()) {
      LoadUCString(id, text, capacity);
      return;
    }
    const size_t n = std::min(t.size(), static_cast<size_t>(capacity - 1));
    std::copy_n(t.data(), n, text);
    text[n] = 0;
  };
  Build(3, 3);
  mask.labelIds[0] = 90001;
  mask.labelIds[1] = 90002;
  mask.labelIds[2] = 90003;
  SetMaskHeader(mask, {90004});
  WriteBytes(MaskCell(mask, 1, 1), 12.25);
  CDOCMaskInputDlg dialog(mask, kShowSingleDialog, nullptr);
  Show(dialog);
  CLVGridWnd* grid = dialog.Grid();
  grid->setFocus();
  ASSERT_TRUE(grid->hasFocus());
  grid->Core().SetSelectionState(0, 0, 1, 1, kSelectBlock);
  const QImage image = grid->viewport()->grab().toImage();
  const GridRect current = grid->Core().CellRect(0, 0);
  const GridRect inside = grid->Core().CellRect(1, 1);
  // The current cell's inner part in normal colours, its 2-pixel frame inverted.
  EXPECT_EQ(image.pixelColor(current.left + 3, current.top + 3), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(current.left + 1, current.top + 1), QColor(Qt::black));
  // The rest of the block inverted (the texts are right-aligned: the left part is background).
  EXPECT_EQ(image.pixelColor(inside.left + 4, inside.top + inside.Height() / 2), QColor(Qt::black));
  // Outside the selection: white, with light-grey lines.
  const GridRect outside = grid->Core().CellRect(2, 2);
  EXPECT_EQ(image.pixelColor(outside.left + 4, outside.top + outside.Height() / 2), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(outside.left, outside.top + 5), QColor(0xC4, 0xC4, 0xC4));
  image.save(QString::fromStdString((Artifacts() / "mask-grid.png").string()));
  dialog.grab().toImage().save(QString::fromStdString((Artifacts() / "mask-dialog.png").string()));
  // Without the focus the selection is not shown.
  dialog.Button(kBtnCancel)->setFocus();
  const QImage unfocused = grid->viewport()->grab().toImage();
  EXPECT_EQ(unfocused.pixelColor(inside.left + 4, inside.top + inside.Height() / 2), QColor(Qt::white));
  EXPECT_EQ(unfocused.pixelColor(current.left + 1, current.top + 1), QColor(Qt::white));
  // The row numbers and the column headers stand beside the grid as cells of the dialog.
  ASSERT_EQ(grid->HeaderCells(kHeaderRow).size(), 3u);
  EXPECT_EQ(grid->HeaderCells(kHeaderRow)[2]->Text(), QStringLiteral("3"));
  ASSERT_EQ(grid->HeaderCells(kHeaderColumn).size(), 3u);
  EXPECT_EQ(grid->HeaderCells(kHeaderColumn)[1]->Text(), QStringLiteral("Momento\r\nMx"));
  ASSERT_EQ(grid->HeaderCells(kHeaderDescription).size(), 1u);
  EXPECT_EQ(grid->HeaderCells(kHeaderDescription)[0]->Text(), QStringLiteral("AZIONI DI VERIFICA\r\n"));
  // A row number that may be selected stands raised: white on its left edge,
  // shadowed on its right; selected, it is sunken on a white face.
  CLVLeftNumber* number = grid->HeaderCells(kHeaderRow)[1];
  QImage face = number->grab().toImage();
  const int middle = face.height() / 2;
  EXPECT_EQ(face.pixelColor(0, middle), QColor(Qt::white));
  EXPECT_EQ(face.pixel(face.width() - 1, middle), number->palette().color(QPalette::Dark).rgb());
  QTest::mouseClick(number, Qt::LeftButton);
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton);
  EXPECT_EQ(grid->Core().SelectionMode(), kSelectRows);
  EXPECT_EQ(grid->Core().CursorRow(), 1);
  face = number->grab().toImage();
  EXPECT_EQ(face.pixel(0, middle), number->palette().color(QPalette::Dark).rgb());
  EXPECT_EQ(face.pixelColor(face.width() / 2, 2), QColor(Qt::white));
  // The append button ("+", command 5) adds a row at the end.
  ASSERT_TRUE(grid->AppendButton()->isVisible());
  EXPECT_EQ(grid->AppendButton()->text(), QStringLiteral("+"));
  QTest::mouseClick(grid->AppendButton(), Qt::LeftButton);
  EXPECT_EQ(mask.rowCount, 4);
  EXPECT_EQ(grid->HeaderCells(kHeaderRow).size(), 4u);
}

// The generic bar list of a circular field in centimetres (12 bars of 20 mm
// on a circle of 54 cm: computed coordinates such as 27·sin 60° =
// 23.3826859021798 cm and areas of π cm²), with one more row of a
// coordinate of 1.65e-15 cm as an older generation left it: every cell's
// text, as the grid draws it in its own font, is one of the texts of its
// value and lies within the cell, never a part of a number cut by its left
// edge. The screenshot shows it.
TEST_F(MaskDialogWindowTest, TheGenericBarListShowsEveryCellWholeWithinItsWidth) {
  InitUnitRecords();
  test::UseCentimetres();  // lengths in cm, areas in cm²
  for (int32_t unit : {1101, 1101, 1102}) AddMaskField(mask, MaskField{0, 0, 12, kStorageReal8, 24 / 3, unit, 0});
  mask.rowCount = 13;
  rows.emplace(mask);
  std::vector<BarRow> bars(12);
  GenerateBarField(BarFieldRow{3, 12, 0.02, 0.0, 0.0, 0.54, 0.54}, bars.data());
  bars.push_back({1.6532731788489267e-17, 0.27, bars[0].area});
  for (int32_t r = 0; r < 13; ++r) {
    WriteBytes(MaskCell(mask, r + 1, 1), bars[static_cast<size_t>(r)].x);
    WriteBytes(MaskCell(mask, r + 1, 2), bars[static_cast<size_t>(r)].y);
    WriteBytes(MaskCell(mask, r + 1, 3), bars[static_cast<size_t>(r)].area);
  }
  CDOCMaskInputDlg dialog(mask, kShowSingleDialog, nullptr);
  dialog.resize(std::max(dialog.width(), 480), std::max(dialog.height(), 460));
  Show(dialog);
  CLVGridWnd* grid = dialog.Grid();
  GridCore& core = grid->Core();
  const auto measure = [grid](std::string_view t) { return grid->TextWidth(t); };
  const std::vector<GridPaintOp> ops = core.Paint({0, 0, 4000, 4000}, false, measure);
  const int32_t cells = test::ExpectCellsWhole(core, ops, 13, 3, measure, [&dialog](int32_t r, int32_t c) {
    return dialog.Core().ShownCellForms(r, c);
  });
  EXPECT_GE(cells, 3 * 8) << "the rows in sight";
  // The whole value is the editor's.
  core.MoveCursor(2, 1);
  core.OnDoubleClick();
  ASSERT_TRUE(core.Editing());
  auto* editor = grid->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text().toStdString(), dialog.Core().GetCellText(2, 1));
  core.OnGridEdit(GE_ESCAPE, 0);
  grid->viewport()->repaint();
  EXPECT_TRUE(dialog.grab().save(QString::fromStdString((Artifacts() / "generic-bar-grid.png").string())));
}

// The heading cell's lines of a mask dialog: each within the cell, the cell
// within the dialog and tall enough for them, and together every word of
// the mask's heading lines in their order. Returns the number of lines.
int32_t ExpectHeadingsWhole(CDOCMaskInputDlg& dialog, const MaskRecord& m) {
  const std::vector<CLVLeftNumber*>& cells = dialog.Grid()->HeaderCells(kHeaderDescription);
  EXPECT_EQ(cells.size(), 1u);
  if (cells.size() != 1) return 0;
  const CLVLeftNumber* cell = cells[0];
  const QFontMetrics metrics(dialog.font());
  QStringList lines = cell->Text().split(QStringLiteral("\r\n"));
  EXPECT_TRUE(lines.back().isEmpty()) << "every line ends in a line break";
  lines.removeLast();
  QStringList shownWords;
  for (const QString& line : lines) {
    EXPECT_LE(metrics.horizontalAdvance(line), cell->width() - 2) << line.toStdString();
    shownWords += line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  }
  QStringList words;
  for (int32_t i = 0; i < m.headerCount; ++i) {
    words += FromAnsi(LoadText(m.headerIds[i])).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  }
  EXPECT_EQ(shownWords, words);
  EXPECT_LE(cell->geometry().right(), dialog.width() - 8);
  EXPECT_GE(cell->height(), metrics.height() * static_cast<int>(lines.size()) + 2);
  return static_cast<int32_t>(lines.size());
}

// The masks of the concrete section's generic geometry (two columns under
// "SEZIONE IN CALCESTRUZZO", "Sezione geometrica generica" and the
// vertices' line) and of its predefined bar fields (seven columns under a
// line that ends "4=Ellittico") open as wide as their columns and heading
// lines need: every column in sight and every heading line whole on one
// line, in a cell that reaches past the columns where a line needs it. The
// screenshots show both.
TEST_F(MaskDialogWindowTest, AGridMaskOpensAsWideAsItsColumnsAndHeadings) {
  InitUnitRecords();
  struct Page {
    const char* picture;
    void (*build)(MaskRecord&);
    void (*fill)(MaskRecord&, int32_t);
  };
  const Page pages[] = {
      {"mask-headings-geometry.png",
       [](MaskRecord& m) {
         WorkingGeometry().head.type = kShapePolygon;
         InputSezGeo_Mask(m, 1, 10002);
       },
       &InputSezGeo_Memory},
      {"mask-headings-bar-fields.png",
       [](MaskRecord& m) {
         WorkingBars().head.type = kBarLayoutFields;
         WorkingBars().head.rows = 1;
         WorkingBars().fields[0] = BarFieldRow{2, 4, 0.02, 0.0, 0.0, 0.22, 0.42};
         InputSezArm_Mask(m, 1, 10004);
       },
       &InputSezArm_Memory},
  };
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  for (const Page& page : pages) {
    SCOPED_TRACE(page.picture);
    MaskRecord m{};
    page.build(m);
    MaskRowsGuard pageRows(m);
    page.fill(m, 1);
    CDOCMaskInputDlg dialog(m, kShowLastPage, nullptr);
    Show(dialog);
    CLVGridWnd* grid = dialog.Grid();
    EXPECT_LE(dialog.width(), screen.width());
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible()) << "no bar below the columns";
    EXPECT_EQ(grid->Core().FullColumns(), m.fieldCount);
    EXPECT_EQ(ExpectHeadingsWhole(dialog, m), m.headerCount) << "every line on a line of its own";
    EXPECT_TRUE(dialog.grab().save(QString::fromStdString((Artifacts() / page.picture).string())));
  }
}

// A heading line wider than the screen: the dialog as wide as the screen
// lets it be, the line wrapped at its blanks and shown whole; made as
// narrow as it goes, the line takes more lines, still whole, and the
// heading row grows by them, the grid moving down as much.
TEST_F(MaskDialogWindowTest, AHeadingWiderThanTheScreenWraps) {
  std::u16string longest;
  for (int32_t k = 1; k <= 40; ++k) longest += u"campo " + std::u16string(1, static_cast<char16_t>(u'0' + k % 10)) + u", ";
  const std::map<int32_t, std::u16string> texts = {{90004, u"AZIONI DI VERIFICA"}, {90005, longest}};
  test::ServeCaptionTexts(texts);
  Build(3, 2);
  SetMaskHeader(mask, {90004, 90005});
  CDOCMaskInputDlg dialog(mask, kShowSingleDialog, nullptr);
  Show(dialog);
  const QFontMetrics metrics(dialog.font());
  ASSERT_GT(metrics.horizontalAdvance(FromAnsi(LoadText(90005))), LargestClientSize(&dialog).width());
  // The screen less the frame, which the dialog learns once it is shown.
  EXPECT_GE(dialog.width(), LargestClientSize(&dialog).width());
  EXPECT_LE(dialog.width(), QGuiApplication::primaryScreen()->availableGeometry().width());
  const int32_t wide = ExpectHeadingsWhole(dialog, mask);
  EXPECT_GT(wide, 2);
  EXPECT_TRUE(dialog.grab().save(QString::fromStdString((Artifacts() / "mask-headings-wrapped.png").string())));
  CLVGridWnd* grid = dialog.Grid();
  const int32_t top = grid->geometry().top();
  dialog.resize(dialog.MinimumClientSize().width(), dialog.height());
  const int32_t narrow = ExpectHeadingsWhole(dialog, mask);
  EXPECT_GT(narrow, wide);
  EXPECT_EQ(grid->geometry().top() - top, (narrow - wide) * metrics.height());
  EXPECT_TRUE(dialog.grab().save(QString::fromStdString((Artifacts() / "mask-headings-narrow.png").string())));
}

// Without a mouse: Tab from the grid reaches the append button, Space or
// Enter presses it, and the grid takes the focus back for the new row.
TEST_F(MaskDialogWindowTest, TheAppendButtonIsATabStopThatSpaceAndEnterPress) {
  Build(0, 2);
  CDOCMaskInputDlg dialog(mask, kShowSingleDialog, nullptr);
  Show(dialog);
  CLVGridWnd* grid = dialog.Grid();
  QTRY_VERIFY(grid->hasFocus());
  QPushButton* append = grid->AppendButton();
  ASSERT_TRUE(append->isVisible());
  for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
    const int32_t before = mask.rowCount;
    QTest::keyClick(grid, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), append) << key;
    QTest::keyClick(append, key);
    EXPECT_EQ(mask.rowCount, before + 1) << key;
    EXPECT_TRUE(grid->hasFocus()) << key;
    EXPECT_TRUE(dialog.isVisible()) << "the button's Enter is not the dialog's";
  }
  // The last new row has the cursor: it takes what is typed.
  SendChar(grid, QStringLiteral("3"));
  QTest::keyClick(grid->Editor(), Qt::Key_Return);
  EXPECT_DOUBLE_EQ(ReadBytes<double>(MaskCell(mask, 3, 1)), 3.0);
  EXPECT_DOUBLE_EQ(ReadBytes<double>(MaskCell(mask, 1, 1)), 0.0);
}

// Keys typed ahead as a wizard's page turns (Tab to the "+", Space, the new
// row's values, each taken with Enter) reach the grid in their order however
// soon they follow the show: the grid has the keyboard from the first moment
// and the start timer leaves it where the keys moved it. The interleaved
// series' grid has the keyboard from the first moment too.
TEST_F(MaskDialogWindowTest, KeysTypedAheadOfTheStartTimerGoToTheGridInTheirOrder) {
  Build(0, 2);
  // The keys as the display hands them: to the widget with the focus.
  auto type = [](Qt::Key key) { QTest::keyClick(static_cast<QWidget*>(nullptr), key); };
  {
    CDOCMaskInputDlg owner(mask, kShowSingleDialog, nullptr);
    InterleavedDialogData data = Interleaved(owner, 1);
    CMaskInputSerieIntercalataDlg series(data, &owner);
    series.show();
    EXPECT_EQ(series.focusWidget(), series.Grid()) << "before any event is taken";
    series.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&series));
    type(Qt::Key_3);
    EXPECT_TRUE(series.Grid()->Editor()->isVisible());
    EXPECT_EQ(series.Grid()->Editor()->text(), QStringLiteral("3"));
  }
  CDOCMaskInputDlg dialog(mask, 14, nullptr);
  dialog.show();
  EXPECT_EQ(dialog.focusWidget(), dialog.Grid()) << "before any event is taken";
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  QPushButton* append = dialog.Grid()->AppendButton();
  type(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), append);
  QTRY_VERIFY(!dialog.StartPending());
  EXPECT_EQ(QApplication::focusWidget(), append) << "the start timer took the keyboard back";
  type(Qt::Key_Space);
  ASSERT_EQ(mask.rowCount, 1);
  for (const Qt::Key key : {Qt::Key_2, Qt::Key_Return, Qt::Key_4, Qt::Key_Return}) type(key);
  EXPECT_DOUBLE_EQ(ReadBytes<double>(MaskCell(mask, 1, 1)), 2.0);
  EXPECT_DOUBLE_EQ(ReadBytes<double>(MaskCell(mask, 1, 2)), 4.0);
  EXPECT_TRUE(dialog.isVisible());
}

TEST_F(MaskDialogWindowTest, TypingOpensTheEditorAndTheDialogNeverSeesEnterOrEscape) {
  Build(3, 3);
  WriteBytes(MaskCell(mask, 1, 1), 4.0);
  CDOCMaskInputDlg dialog(mask, kShowSingleDialog, nullptr);
  Show(dialog);
  CLVGridWnd* grid = dialog.Grid();
  QTRY_VERIFY(grid->hasFocus());  // given by the dialog's timer
  CGridEdit* editor = grid->Editor();
  SendChar(grid, QStringLiteral("x"));
  ASSERT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->text(), QStringLiteral("x"));
  EXPECT_TRUE(dialog.Button(kBtnArrowDown)->isVisible());
  // Losing the focus neither stores nor drops the typed text.
  dialog.Button(kBtnCancel)->setFocus();
  ASSERT_FALSE(editor->hasFocus());
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->text(), QStringLiteral("x"));
  EXPECT_DOUBLE_EQ(ReadBytes<double>(MaskCell(mask, 1, 1)), 4.0);
  editor->setFocus();
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_FALSE(dialog.Button(kBtnArrowDown)->isVisible());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_DOUBLE_EQ(ReadBytes<double>(MaskCell(mask, 1, 1)), 4.0);
  SendChar(grid, QStringLiteral(" "));
  EXPECT_EQ(editor->text(), QStringLiteral("4.0"));
  EXPECT_EQ(editor->cursorPosition(), 3);
  QTest::keyClick(editor, Qt::Key_Escape);
  for (const QString& c : {QStringLiteral("["), QStringLiteral("\u00E0")}) {
    SendChar(grid, c);
    EXPECT_FALSE(editor->isVisible()) << c.toStdString();
  }
  // Enter in the editor stores and moves right; Enter on the grid or on a
  // button never reaches OK.
  SendChar(grid, QStringLiteral("7"));
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_DOUBLE_EQ(ReadBytes<double>(MaskCell(mask, 1, 1)), 7.0);
  EXPECT_EQ(grid->Core().CursorColumn(), 1);
  EXPECT_TRUE(editor->isVisible());
  QTest::keyClick(editor, Qt::Key_Escape);
  QTest::keyClick(grid, Qt::Key_Return);
  QTest::keyClick(grid, Qt::Key_Escape);
  QTest::keyClick(dialog.Button(kBtnOk), Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), 0);
  // A refused text says so and keeps the editor open, the whole text
  // selected: the keys typed next replace it, "--2500", Enter, "40", Enter
  // store 40, never a number made of what is left of the refused text.
  SendChar(grid, QStringLiteral("1"));
  QTest::keyClicks(editor, QStringLiteral(",5"));
  shell.AnswerBoxes({kIdOk, kIdOk});
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->selectedText(), QStringLiteral("1,5"));
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, "Immettere un numero.");
  QTest::keyClicks(editor, QStringLiteral("--2500"));
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(editor->selectedText(), QStringLiteral("--2500"));
  EXPECT_EQ(shell.boxes.size(), 2u);
  QTest::keyClicks(editor, QStringLiteral("40"));
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_DOUBLE_EQ(ReadBytes<double>(MaskCell(mask, 1, 2)), 40.0);
  // Ctrl+C in the editor copies the selected cells, not the editor's text.
  QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("0.0\r\n"));
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(editor, Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("0.0\r\n"));
  QTest::keyClick(editor, Qt::Key_Escape);
  grid->Core().MoveCursor(0, 1);
  // Ctrl+V pastes into the selection, in every window of the dialog.
  QGuiApplication::clipboard()->setText(QStringLiteral("2.5\n"));
  QTest::keyClick(dialog.Button(kBtnOk), Qt::Key_V, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(ReadBytes<double>(MaskCell(mask, 1, 2)), 2.5);
}

TEST_F(MaskDialogWindowTest, OkAfterTheDownArrowKeepsTheDirectionAndTheSizeIsKeptPerMask) {
  Build(2, 2);
  {
    CDOCMaskInputDlg dialog(mask, kShowSingleDialog, nullptr);
    Show(dialog);
    SendChar(dialog.Grid(), QStringLiteral("5"));
    QTest::mouseClick(dialog.Button(kBtnArrowDown), Qt::LeftButton);
    EXPECT_EQ(dialog.Core().EnterDirection(), 0);
    EXPECT_TRUE(dialog.Grid()->Editor()->hasFocus());
    dialog.resize(dialog.MinimumClientSize().width() + 100, dialog.MinimumClientSize().height() + 80);
    QTest::mouseClick(dialog.Button(kBtnOk), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), kDlgOk);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_DOUBLE_EQ(ReadBytes<double>(MaskCell(mask, 1, 1)), 5.0);
    EXPECT_EQ(mask.exitCode, kDlgOk);
  }
  EXPECT_EQ(Priority(), 0);
  {
    // The next showing opens with the direction and the size of the last.
    CDOCMaskInputDlg dialog(mask, kShowSingleDialog, nullptr);
    EXPECT_EQ(dialog.Core().EnterDirection(), 0);
    EXPECT_EQ(dialog.Grid()->Core().Style() & GS_ENTER_RIGHT, 0u);
    EXPECT_EQ(dialog.size(), QSize(dialog.MinimumClientSize().width() + 100,
                                   dialog.MinimumClientSize().height() + 80));
    ProfileStore().WriteProfileIntCached("MKInput", "Priority", 1);
    Show(dialog);
    QTest::mouseClick(dialog.Button(kBtnCancel), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), kDlgCancel);
  }
  EXPECT_EQ(Priority(), 1);  // Cancel wrote nothing
  ProfileStore().WriteProfileIntCached("MKInput#10014", "Width", 10);
  {
    // Never smaller than the minimum.
    CDOCMaskInputDlg dialog(mask, kShowSingleDialog, nullptr);
    EXPECT_EQ(dialog.width(), dialog.MinimumClientSize().width());
  }
  // Nor larger than the screen, whatever the profile holds.
  ProfileStore().WriteProfileIntCached("MKInput#10014", "Width", 2000000000);
  ProfileStore().WriteProfileIntCached("MKInput#10014", "Height", 2000000000);
  CDOCMaskInputDlg dialog(mask, kShowSingleDialog, nullptr);
  const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
  EXPECT_EQ(dialog.size(), screen.expandedTo(dialog.MinimumClientSize()));
}

TEST_F(MaskDialogWindowTest, AWizardPageHasNoOkAndItsCancelGivesTwo) {
  Build(1, 1);
  mask.buttonIds[1] = kStrOk;  // the caption of 1005, also on 1009
  CDOCMaskInputDlg dialog(mask, 14, nullptr);
  Show(dialog);
  EXPECT_FALSE(dialog.Button(kBtnOk)->isVisible());
  EXPECT_FALSE(dialog.Button(kBtnCancel)->isVisible());
  EXPECT_FALSE(dialog.Button(kBtnUpdate)->isVisible());
  EXPECT_TRUE(dialog.Button(kBtnBack)->isEnabled());
  EXPECT_TRUE(dialog.Button(kBtnNext)->isEnabled());
  EXPECT_TRUE(dialog.Button(kBtnFinish)->isVisible());
  EXPECT_FALSE(dialog.Button(kBtnFinish)->isEnabled());
  EXPECT_EQ(dialog.Button(kBtnWizardCancel)->text(), QStringLiteral("OK"));
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.close());
  EXPECT_TRUE(dialog.isVisible());
  QTest::mouseClick(dialog.Button(kBtnWizardCancel), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), kDlgCancel);
  EXPECT_EQ(mask.exitCode, 0);
}

// A button's mnemonic and the key typed right after it, as the display
// hands them to the focus: the button acts first. A digit after "&Avanti >"
// belongs to the next page, not to the cell of this one; Enter after
// "&Colonne" takes the series along the columns.
TEST_F(MaskDialogWindowTest, AKeyRightAfterAMnemonicComesAfterTheButtonsClick) {
  // To the focus; to the closed dialog when no window has one.
  QWidget* last = nullptr;
  auto type = [&last](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : last, key, modifiers);
  };
  Build(1, 1);
  {
    CDOCMaskInputDlg dialog(mask, 14, nullptr);
    last = &dialog;
    Show(dialog);
    QTRY_VERIFY(!dialog.StartPending());
    type(Qt::Key_A, Qt::AltModifier);
    type(Qt::Key_5);
    ASSERT_TRUE(QTest::qWaitFor([&dialog] { return !dialog.isVisible(); }, 2000));
    EXPECT_EQ(dialog.result(), kDlgNext);
    EXPECT_DOUBLE_EQ(ReadBytes<double>(MaskCell(mask, 1, 1)), 0.0) << "the digit went into this page";
  }
  SeriesDialogData data{0, 1.0, true, true};  // along the rows, both directions possible
  CMaskInputSerieDlg series(data, nullptr);
  last = &series;
  Show(series);
  type(Qt::Key_C, Qt::AltModifier);
  type(Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&series] { return !series.isVisible(); }, 2000));
  EXPECT_EQ(series.result(), QDialog::Accepted);
  EXPECT_EQ(data.direction, 1);
}

TEST_F(MaskDialogWindowTest, TheBridgeShowsTheDialogOverTheCommandsWaitCursor) {
  Build(1, 1);
  test::QtTestBackend backend;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool normalCursor = false;
  QTimer::singleShot(0, [&normalCursor] {
    auto* dialog = qobject_cast<CDOCMaskInputDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    normalCursor = QApplication::overrideCursor() == nullptr;
    dialog->Button(kBtnNext)->click();
  });
  EXPECT_EQ(backend.ShowMaskInput(&mask, 10), kDlgNext);
  EXPECT_TRUE(normalCursor);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  QApplication::restoreOverrideCursor();
  EXPECT_EQ(mask.exitCode, kDlgNext);
}

TEST_F(MaskDialogWindowTest, TheSeriesDialogOffersThePossibleDirectionAndWantsANumber) {
  SeriesDialogData data{1, 1.0, false, true};  // one row, four fields
  CMaskInputSerieDlg dialog(data, nullptr);
  EXPECT_FALSE(dialog.Columns()->isEnabled());
  EXPECT_TRUE(dialog.Rows()->isChecked());
  EXPECT_EQ(dialog.Increment()->text(), QStringLiteral("1"));
  Show(dialog);
  dialog.Increment()->setText(QStringLiteral("2,5"));
  shell.AnswerBoxes({kIdOk});
  dialog.accept();
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, "Immettere un numero.");
  dialog.Increment()->setText(QStringLiteral(" 2.5"));
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_DOUBLE_EQ(data.increment, 2.5);
  EXPECT_EQ(data.direction, 0);
}

TEST_F(MaskDialogWindowTest, TheInsertDialogStaysOpenOnAStartRowThatNamesNoRow) {
  InsertDialogData data{1, 1, 3, 0};
  CDOCMaskAddrowDlg dialog(data, nullptr);
  Show(dialog);
  for (const char* start : {"0", "4", "x"}) {
    dialog.StartRow()->setText(QString::fromLatin1(start));
    shell.AnswerBoxes({kIdOk});
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible()) << start;
  }
  ASSERT_EQ(shell.boxes.size(), 3u);
  EXPECT_EQ(shell.boxes[0].text, "ATTENZIONE! Numero della riga iniziale non valido.");
  EXPECT_EQ(shell.boxes[2].text, "Immettere un valore integer.");
  dialog.Number()->setText(QStringLiteral("2"));
  dialog.StartRow()->setText(QStringLiteral("3"));
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(data.number, 2);
  EXPECT_EQ(data.startRow, 3);
}

TEST_F(MaskDialogWindowTest, TheInterleavedDialogShowsOneRowOfIncrementsAndChecksTheRowStep) {
  Build(8, 2);
  CDOCMaskInputDlg owner(mask, kShowSingleDialog, nullptr);
  InterleavedDialogData data = Interleaved(owner, 6);
  CMaskInputSerieIntercalataDlg dialog(data, &owner);
  Show(dialog);
  CLVGridWnd* grid = dialog.Grid();
  QTRY_VERIFY(grid->hasFocus());
  EXPECT_EQ(grid->Core().RowCount(), 1);
  ASSERT_EQ(grid->HeaderCells(kHeaderDescription).size(), 1u);
  EXPECT_EQ(grid->HeaderCells(kHeaderDescription)[0]->Text(), QStringLiteral("Incremento colonne"));
  EXPECT_GT(dialog.RowStep()->y(), grid->geometry().bottom());
  // An increment typed in its grid; a comma refused.
  grid->Core().SetCursorCell(0, 1);
  SendChar(grid, QStringLiteral("2"));
  QTest::keyClicks(grid->Editor(), QStringLiteral(",5"));
  shell.AnswerBoxes({kIdOk});
  dialog.accept();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(shell.boxes.back().text, "Immettere un numero.");
  grid->Editor()->setText(QStringLiteral("2.5"));
  for (const char* step : {"0", "7"}) {
    dialog.RowStep()->setText(QString::fromLatin1(step));
    shell.AnswerBoxes({kIdOk});
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible()) << step;
  }
  EXPECT_EQ(shell.boxes.back().text, "Immettere un valore integer compreso tra 1 e 6.");
  dialog.RowStep()->setText(QStringLiteral("6"));
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(data.rowStep, 6);
  EXPECT_EQ(data.increments, (std::vector<double>{1.0, 2.5}));
}

}  // namespace
}  // namespace ek::qt
