// The data-less grid window and its two small helpers: the header cells
// (row numbers, column headers, description cells) that stand around it as
// children of its owner, and the in-place editor over the current cell.
// Every rule lives in the grid's core (shell/core/grid_core.h); these
// classes paint what it says and hand it the user's keys and clicks.
#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/core/grid_core.h"
#include "shell/core/grid_protocol.h"

namespace ek::qt {

class CLVGridWnd;

// One header cell: its window text is the owner's text; it paints like a
// button face, raised when it may be selected and is not, and reports
// clicks to the grid.
class CLVLeftNumber final : public QWidget {
 public:
  CLVLeftNumber(QWidget* owner, CLVGridWnd* grid, GridHeaderKind kind);
  void SetCell(int32_t index, int32_t alignment, const QString& text);
  int32_t Index() const { return index_; }
  int32_t Alignment() const { return alignment_; }
  GridHeaderKind Kind() const { return kind_; }
  const QString& Text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  int32_t index_ = 0;
  int32_t alignment_ = 0;
  GridHeaderKind kind_;
  CLVGridWnd* grid_;
  QString text_;
};

// The in-place editor: Enter, Escape and Ctrl with End, Home and the arrows
// go to the grid; losing the focus stores nothing.
class CGridEdit final : public QLineEdit {
 public:
  CGridEdit(QWidget* parent, CLVGridWnd* grid);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  CLVGridWnd* grid_;
};

class CLVGridWnd final : public QAbstractScrollArea, public GridView {
  Q_OBJECT

 public:
  // The owner answers the requests; ownerWidget holds the grid, its header
  // cells and its append button.
  CLVGridWnd(GridOwner& owner, QWidget* ownerWidget);
  ~CLVGridWnd() override;

  GridCore& Core() { return core_; }
  bool SetRowNumbers(bool on) { return core_.SetRowNumbers(on); }
  bool SetColumnHeaders(bool on) { return core_.SetColumnHeaders(on); }
  bool SetDescriptionRow(bool on) { return core_.SetDescriptionRow(on); }
  bool SetEnterMovesRight(bool on) { return core_.SetEnterMovesRight(on); }
  bool SetBlockSelection(bool on) { return core_.SetBlockSelection(on); }
  // The editor and the append button, the font copied from the owner's, the
  // metrics, the window placed in the rectangle (owner coordinates).
  bool CreateGrid(const GridRect& rect, int32_t controlId);
  // The new font for the cells and the editor; the metrics and the layout follow.
  void SetGridFont(const QFont& font);
  const QFont& GridFont() const { return font_; }
  void SetGridRect(const GridRect& rect) { core_.SetGridRect(rect); }

  CGridEdit* Editor() { return editor_; }
  QPushButton* AppendButton() { return append_; }
  const std::vector<CLVLeftNumber*>& HeaderCells(GridHeaderKind kind) const {
    return cells_[static_cast<size_t>(kind)];
  }

  // ---- GridView ----
  int32_t ClientWidth() override;
  int32_t ClientHeight() override;
  GridPoint ClientOrigin() override;
  void MoveWindow(const GridRect& rect) override;
  int32_t TextWidth(std::string_view text) override;
  // In the owner's font, which the header cells draw in.
  int32_t HeaderTextWidth(std::string_view line) override;
  bool HasFocus() override;
  void TakeFocus() override;
  void Invalidate(const GridRect& rect) override;
  void InvalidateAll() override;
  void ScrollContents(int32_t dx, int32_t dy) override;
  void UpdateNow() override;
  void ApplyScrollBars(const GridScrollBar& horizontal, const GridScrollBar& vertical) override;
  void SetHeaderCells(GridHeaderKind kind, const std::vector<GridHeaderCell>& cells, bool rebuild) override;
  void RepaintHeaderCells(GridHeaderKind kind) override;
  void PlaceAppendButton(bool shown, const GridRect& rect) override;
  void ShowEditor(const GridRect& rect, const std::string& text, int32_t limit) override;
  void HideEditor() override;
  void SetEditorVisible(bool shown, const GridRect& rect) override;
  std::string EditorText() override;
  void SelectEditorText(int32_t start, int32_t length) override;
  void SetEditorCaret(int32_t position) override;
  void TypeIntoEditor(uint32_t character) override;
  void FocusEditor() override;
  void Beep() override;
  void SetMouseCapture(bool on) override;
  void Pause(int32_t milliseconds) override;

 signals:
  // The append button was clicked (command 5 of the owner).
  void command(int id);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void OnScrollAction(bool horizontal, int action);
  void Metrics(int32_t& rowHeight, int32_t& charWidth) const;

  GridCore core_;
  QWidget* ownerWidget_;
  QFont font_;
  CGridEdit* editor_ = nullptr;
  QPushButton* append_ = nullptr;
  std::array<std::vector<CLVLeftNumber*>, 3> cells_;
  bool created_ = false;
};

// The keyboard's start in a dialog that holds a grid. The grid has the focus
// from the moment the dialog is shown, so that the keys a user types ahead
// (Tab to the "+", Space, the new row's values) reach it, in their order,
// however late the dialog's first paint comes. The dialog's start timer (100
// ms) gives the grid the focus again only when the focus is nowhere in the
// dialog: where the user's keys have moved it, it stays.
class GridStartFocus {
 public:
  // At the dialog's show event; only its first showing counts.
  void Shown(QWidget* dialog, CLVGridWnd* grid);
  // True until the start timer has come.
  bool Pending() const { return !shown_ || timer_.isActive(); }

 private:
  QTimer timer_;
  bool shown_ = false;
};

// A Windows RGB word as a colour.
QColor ColourOf(uint32_t rgb);

}  // namespace ek::qt
