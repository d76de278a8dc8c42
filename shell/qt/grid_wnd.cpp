/*
 * Shows a scrolling grid of cells in Qt and leaves its behaviour to core_. Mouse, key, focus and
 * scroll events are passed to the core, which works back through the view methods here to place
 * windows, repaint and run the cell editor; painting carries out a list of operations the core
 * returns. The header cells and the append button are children of the owner widget, beside the
 * grid, and the headers ask the core whether they are selected. CreateGrid must run before the
 * editor is used, as it makes the editor and gives the core its first metrics.
 */
#include "shell/qt/grid_wnd.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QThread>

#include <algorithm>

#include "shell/qt/qt_text.h"

namespace ek::qt {
namespace {

QRect ToQRect(const GridRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// The text of a cell as the toolkit draws it: "\r\n" starts a line.
QString CellText(const std::string& text) {
  QString out = FromAnsi(text);
  out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return out;
}

// Expects lines parted by "\n" alone, as CellText leaves them; an empty text is one empty line and
// gives 0.
int32_t WidestLine(const QFontMetrics& metrics, const QString& text) {
  int32_t widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
  return widest;
}

GridKey KeyOf(int key) {
  switch (key) {
    case Qt::Key_Left: return kKeyLeft;
    case Qt::Key_Right: return kKeyRight;
    case Qt::Key_Up: return kKeyUp;
    case Qt::Key_Down: return kKeyDown;
    case Qt::Key_PageUp: return kKeyPageUp;
    case Qt::Key_PageDown: return kKeyPageDown;
    case Qt::Key_Home: return kKeyHome;
    case Qt::Key_End: return kKeyEnd;
    default: return kKeyOther;
  }
}

}  // namespace

QColor ColourOf(uint32_t rgb) {
  // Red is in the lowest byte: 0xFF8040 gives red 64, green 128, blue 255.
  return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>((rgb >> 16) & 0xFF));
}

// ---- header cells --------------------------------------------------------------------

CLVLeftNumber::CLVLeftNumber(QWidget* owner, CLVGridWnd* grid, GridHeaderKind kind)
    : QWidget(owner), kind_(kind), grid_(grid) {
  // Without tracking, Qt reports moves only while a button is held, and mouseMoveEvent could not
  // set the arrow on a plain hover.
  setMouseTracking(true);
}

void CLVLeftNumber::SetCell(int32_t index, int32_t alignment, const QString& text) {
  index_ = index;
  alignment_ = alignment;
  text_ = text;
  setWindowTitle(text);
}

void CLVLeftNumber::paintEvent(QPaintEvent*) {
  GridCore& core = grid_->Core();
  // A cell that is neither a row nor a column header never counts as selected.
  const bool selected = kind_ == kHeaderRow      ? core.OnSelfRequest(GR_IS_ROW_SELECTED, index_) != 0
                        : kind_ == kHeaderColumn ? core.OnSelfRequest(GR_IS_COLUMN_SELECTED, index_) != 0
                                                 : false;
  const bool selectable = core.OnSelfRequest(GR_HEADER_SELECTABLE, kind_) != 0;
  const QColor face = palette().color(QPalette::Button);
  const QColor highlight(255, 255, 255);
  const QColor shadow = palette().color(QPalette::Dark);
  QPainter p(this);
  const QRect r = rect();
  p.fillRect(r, selected && selectable ? highlight : face);
  // Only a selectable, unselected cell looks raised; any other gets the two pens swapped and looks
  // pressed in.
  const bool raised = selectable && !selected;
  const int left = r.left();
  const int top = r.top();
  // QRect's right() and bottom() are the last pixel inside, so one is added here and taken off
  // again when the edges are drawn.
  const int right = r.right() + 1;
  const int bottom = r.bottom() + 1;
  // Left and top in the first pen, right and bottom in the second.
  p.setPen(raised ? highlight : shadow);
  p.drawLine(left, bottom - 1, left, top);
  p.drawLine(left, top, right - 1, top);
  p.setPen(raised ? shadow : highlight);
  p.drawLine(right - 1, top, right - 1, bottom - 1);
  p.drawLine(right - 1, bottom - 1, left, bottom - 1);
  // The text in the owner's font, one line per "\n", each cut at its "\r".
  const QRect inner = r.adjusted(1, 1, -1, -1);
  p.setClipRect(inner);
  // HeaderTextWidth measures with this same owner font; a different one here would no longer fit
  // the widths it reports.
  const QFont font = parentWidget() != nullptr ? parentWidget()->font() : this->font();
  p.setFont(font);
  p.setPen(palette().color(QPalette::ButtonText));
  const QFontMetrics metrics(font);
  const int lineHeight = metrics.height();
  int y = 1;
  for (QString line : text_.split(QLatin1Char('\n'))) {
    // Splitting "\r\n" at "\n" leaves a "\r" at the end of the line, which would be measured and
    // drawn with it.
    const qsizetype cr = line.indexOf(QLatin1Char('\r'));
    if (cr >= 0) line.truncate(cr);
    const int width = metrics.horizontalAdvance(line);
    int x = inner.left();
    if (alignment_ == 1) {
      // In a cell 80 wide, inner runs from 1 to 78, so a text 20 wide starts at (79 - 20 - 1) / 2
      // = 29; one too wide starts at 0.
      x = std::max(0, (inner.right() + 1 - width - inner.left()) / 2);
    } else if (alignment_ == 2) {
      // With the same numbers the text starts at 59. A text wider than the cell gets a negative
      // start and loses its beginning to the clip.
      x = inner.right() + 1 - width;
    }
    p.drawText(QRect(x, y, std::max(width, 1), lineHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, line);
    y += lineHeight;
  }
}

void CLVLeftNumber::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (kind_ == kHeaderRow) grid_->Core().OnSelfRequest(GR_ROW_HEADER_CLICK, index_);
  if (kind_ == kHeaderColumn) grid_->Core().OnSelfRequest(GR_COLUMN_HEADER_CLICK, index_);
  // The click may have changed the selection, which paintEvent asks for afresh.
  update();
}

void CLVLeftNumber::mouseMoveEvent(QMouseEvent*) { setCursor(Qt::ArrowCursor); }

// ---- the editor ----------------------------------------------------------------------------

CGridEdit::CGridEdit(QWidget* parent, CLVGridWnd* grid) : QLineEdit(parent), grid_(grid) {}

void CGridEdit::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Handled and accepted here, so that a dialog around the grid does not take Enter for its
  // default button or Escape for closing.
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
    event->accept();
    grid_->Core().OnGridEdit(key == Qt::Key_Escape ? GE_ESCAPE : GE_ENTER, 0);
    return;
  }
  // Only with Ctrl do these keys go to the core; plain Left, Right, Home and End still move the
  // caret within the text.
  if ((event->modifiers() & Qt::ControlModifier) != 0) {
    int32_t code = 0;
    switch (key) {
      case Qt::Key_End: code = GE_END; break;
      case Qt::Key_Home: code = GE_HOME; break;
      case Qt::Key_Left: code = GE_LEFT; break;
      case Qt::Key_Up: code = GE_UP; break;
      case Qt::Key_Right: code = GE_RIGHT; break;
      case Qt::Key_Down: code = GE_DOWN; break;
      default: break;
    }
    // Other Ctrl keys, such as copy and paste, leave code at 0 and fall through to QLineEdit.
    if (code != 0) {
      event->accept();
      grid_->Core().OnGridEdit(code, std::max(event->count(), 1));
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

// ---- the append button --------------------------------------------------------------------

namespace {

// The "+" below the last row: a Tab stop of the owner, pressed with Space or,
// as a focused push button is, with Enter.
class AppendRowButton final : public QPushButton {
 public:
  explicit AppendRowButton(QWidget* owner) : QPushButton(QStringLiteral("+"), owner) {
    setFocusPolicy(Qt::StrongFocus);
    // Push buttons in a QDialog are auto-default, so Enter in another field could press this one.
    // With that off, keyPressEvent has to handle Enter itself.
    setAutoDefault(false);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // The Enter of the number pad carries the keypad modifier, which is masked out; Enter with
    // Shift, Ctrl or Alt does not click.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      event->accept();
      click();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

}  // namespace

// ---- the grid -------------------------------------------------------------------------------

CLVGridWnd::CLVGridWnd(GridOwner& owner, QWidget* ownerWidget)
    : QAbstractScrollArea(ownerWidget), core_(owner, *this), ownerWidget_(ownerWidget) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setFocusPolicy(Qt::StrongFocus);
  // Both bars start hidden and are switched between always on and always off by ApplyScrollBars,
  // so Qt never decides by itself to show one.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  viewport()->setMouseTracking(true);
  // actionTriggered comes before the bar's value changes, which lets the core decide where the
  // grid really goes.
  connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
          [this](int action) { OnScrollAction(true, action); });
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
          [this](int action) { OnScrollAction(false, action); });
}

CLVGridWnd::~CLVGridWnd() {
  // The header cells and the append button are children of the owner; they
  // go with the grid, so that none asks a grid that is gone.
  for (std::vector<CLVLeftNumber*>& cells : cells_) {
    for (CLVLeftNumber* cell : cells) delete cell;
    cells.clear();
  }
  delete append_;
}

void CLVGridWnd::Metrics(int32_t& rowHeight, int32_t& charWidth) const {
  const QFontMetrics metrics(font_);
  // The 4 pixels are room around the text: a font 16 high gives rows of 20.
  rowHeight = metrics.height() + 4;
  charWidth = std::max(metrics.averageCharWidth(), 1);
}

bool CLVGridWnd::CreateGrid(const GridRect& rect, int32_t controlId) {
  setObjectName(QString::number(controlId));
  font_ = ownerWidget_->font();
  // The editor and the button are made before the core is told of the grid, since the core's calls
  // into this view use them.
  editor_ = new CGridEdit(viewport(), this);
  editor_->setObjectName(QStringLiteral("100"));
  editor_->setFont(font_);
  editor_->hide();
  append_ = new AppendRowButton(ownerWidget_);
  append_->setObjectName(QStringLiteral("5"));
  append_->setFont(font_);
  append_->hide();
  connect(append_, &QPushButton::clicked, this, [this] { emit command(5); });
  int32_t rowHeight = 0;
  int32_t charWidth = 0;
  Metrics(rowHeight, charWidth);
  core_.Created(rowHeight, charWidth);
  // From here on resizeEvent reports to the core. It has to follow Created, as the core needs its
  // metrics before it can be sized.
  created_ = true;
  core_.SetGridRect(rect);
  show();
  return true;
}

// The header cells are not affected, as they draw in the owner's font. A font set before
// CreateGrid is replaced there by the owner's.
void CLVGridWnd::SetGridFont(const QFont& font) {
  font_ = font;
  if (editor_ != nullptr) editor_->setFont(font_);
  if (append_ != nullptr) append_->setFont(font_);
  int32_t rowHeight = 0;
  int32_t charWidth = 0;
  Metrics(rowHeight, charWidth);
  core_.UpdateMetrics(rowHeight, charWidth, true);
}

// ---- GridView ------------------------------------------------------------------------------

int32_t CLVGridWnd::ClientWidth() { return viewport()->width(); }
int32_t CLVGridWnd::ClientHeight() { return viewport()->height(); }

GridPoint CLVGridWnd::ClientOrigin() {
  // In the owner's coordinates, which the header cells and the append button, being its children,
  // are placed in. mapTo needs an ancestor, and the owner is the grid's parent.
  const QPoint p = viewport()->mapTo(ownerWidget_, QPoint(0, 0));
  return {p.x(), p.y()};
}

void CLVGridWnd::MoveWindow(const GridRect& rect) { setGeometry(ToQRect(rect)); }

int32_t CLVGridWnd::TextWidth(std::string_view text) {
  return QFontMetrics(font_).horizontalAdvance(FromAnsi(text));
}

int32_t CLVGridWnd::HeaderTextWidth(std::string_view line) {
  return QFontMetrics(ownerWidget_->font()).horizontalAdvance(FromAnsi(line));
}

bool CLVGridWnd::HasFocus() { return hasFocus(); }
void CLVGridWnd::TakeFocus() { setFocus(Qt::OtherFocusReason); }

void CLVGridWnd::Invalidate(const GridRect& rect) {
  if (!rect.Empty()) viewport()->update(ToQRect(rect));
}

void CLVGridWnd::InvalidateAll() { viewport()->update(); }
void CLVGridWnd::ScrollContents(int32_t dx, int32_t dy) { viewport()->scroll(dx, dy); }
void CLVGridWnd::UpdateNow() {
  // repaint draws before it returns, where update waits for the event loop. It must not be reached
  // from within paintEvent, which would then recurse.
  if (viewport()->isVisible()) viewport()->repaint();
}

void CLVGridWnd::ApplyScrollBars(const GridScrollBar& h, const GridScrollBar& v) {
  auto apply = [](QScrollBar* bar, const GridScrollBar& s) {
    // Keeps the bar's signals back while the core's values are set, so they are not taken for the
    // user's scrolling.
    const QSignalBlocker block(bar);
    const int page = std::max(s.page, 1);
    // A QScrollBar's maximum is the last first position, not the end of the content: min 0, max 99
    // and page 10 give 99 - 10 + 1 = 90, where 90 to 99 are in view. Content shorter than a page
    // leaves the range at min alone.
    bar->setRange(s.min, std::max(s.min, s.max - page + 1));
    bar->setPageStep(page);
    bar->setSingleStep(1);
    bar->setValue(s.position);
  };
  apply(horizontalScrollBar(), h);
  apply(verticalScrollBar(), v);
  const Qt::ScrollBarPolicy hp = h.shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  const Qt::ScrollBarPolicy vp = v.shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  // Setting a policy lays the area out again and can resize the viewport, which comes back to the
  // core through resizeEvent; so it is set only when it differs.
  if (horizontalScrollBarPolicy() != hp) setHorizontalScrollBarPolicy(hp);
  if (verticalScrollBarPolicy() != vp) setVerticalScrollBarPolicy(vp);
}

void CLVGridWnd::OnScrollAction(bool horizontal, int action) {
  QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
  GridScrollRequest request = kScrollThumb;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: request = kScrollLineForward; break;
    case QAbstractSlider::SliderSingleStepSub: request = kScrollLineBack; break;
    case QAbstractSlider::SliderPageStepAdd: request = kScrollPageForward; break;
    case QAbstractSlider::SliderPageStepSub: request = kScrollPageBack; break;
    case QAbstractSlider::SliderToMinimum: request = kScrollTop; break;
    case QAbstractSlider::SliderToMaximum: request = kScrollBottom; break;
    case QAbstractSlider::SliderMove: request = kScrollThumb; break;
    default: return;
  }
  // During this signal sliderPosition() already holds the proposed place while value() still holds
  // the old one.
  core_.OnScroll(horizontal, request, bar->sliderPosition());
  // The bar shows where the grid stands, whatever the request proposed.
  core_.UpdateScrollBars();
}

void CLVGridWnd::SetHeaderCells(GridHeaderKind kind, const std::vector<GridHeaderCell>& cells, bool rebuild) {
  std::vector<CLVLeftNumber*>& list = cells_[static_cast<size_t>(kind)];
  // Existing cells are reused in order: with 5 cells and 3 wanted, 3 stay and 2 go; with 3 and 5
  // wanted, 2 are added. A rebuild keeps none.
  const size_t keep = rebuild ? 0 : std::min(list.size(), cells.size());
  for (size_t i = keep; i < list.size(); ++i) {
    list[i]->hide();
    // Not deleted at once: the change may come from a click on this very cell, whose
    // mousePressEvent still calls update() on itself afterwards. It is hidden first because it
    // lives on until the event loop runs.
    list[i]->deleteLater();
  }
  list.resize(keep);
  while (list.size() < cells.size()) {
    auto* cell = new CLVLeftNumber(ownerWidget_, this, kind);
    // A child added to a parent already on screen stays hidden until it is shown.
    cell->show();
    list.push_back(cell);
  }
  for (size_t i = 0; i < cells.size(); ++i) {
    list[i]->SetCell(cells[i].index, cells[i].alignment, FromAnsi(cells[i].text));
    list[i]->setGeometry(ToQRect(cells[i].rect));
    list[i]->update();
  }
}

void CLVGridWnd::RepaintHeaderCells(GridHeaderKind kind) {
  for (CLVLeftNumber* cell : cells_[static_cast<size_t>(kind)]) cell->update();
}

void CLVGridWnd::PlaceAppendButton(bool shown, const GridRect& rect) {
  // There is no button until CreateGrid has run.
  if (append_ == nullptr) return;
  append_->setGeometry(ToQRect(rect));
  append_->setVisible(shown);
  if (shown) append_->raise();
}

void CLVGridWnd::ShowEditor(const GridRect& rect, const std::string& text, int32_t limit) {
  // Set before the text, because setText cuts to the limit in force: with limit 10, a text of 12
  // keeps its first 10 characters. A limit of 0 or less means 32767.
  editor_->setMaxLength(limit > 0 ? limit : 32767);
  editor_->setText(FromAnsi(text));
  editor_->setGeometry(ToQRect(rect));
  editor_->raise();
  editor_->show();
  // After show(), as a hidden widget cannot take the focus.
  editor_->setFocus(Qt::OtherFocusReason);
}

void CLVGridWnd::HideEditor() {
  // Asked before hide(), which takes the focus away. The grid takes it back only if the editor had
  // it, so that closing the editor does not pull the keyboard from another field.
  const bool focused = editor_->hasFocus();
  editor_->hide();
  if (focused) setFocus(Qt::OtherFocusReason);
}

// Unlike ShowEditor and HideEditor, this neither sets the text nor passes the focus on, so an edit
// in progress keeps what was typed.
void CLVGridWnd::SetEditorVisible(bool shown, const GridRect& rect) {
  editor_->setGeometry(ToQRect(rect));
  if (shown) {
    editor_->raise();
    editor_->show();
  } else {
    editor_->hide();
  }
}

std::string CLVGridWnd::EditorText() { return ToAnsi(editor_->text()); }

void CLVGridWnd::SelectEditorText(int32_t start, int32_t length) {
  if (length < 0) {
    editor_->selectAll();
    return;
  }
  const int32_t size = static_cast<int32_t>(editor_->text().size());
  // QLineEdit refuses a start outside the text, hence the clamp: start 9 in a text of 4 becomes 4.
  // A negative length has already selected everything.
  editor_->setSelection(std::clamp(start, 0, size), length);
}

void CLVGridWnd::SetEditorCaret(int32_t position) {
  editor_->deselect();
  editor_->setCursorPosition(std::min(position, static_cast<int32_t>(editor_->text().size())));
}

// insert() replaces the selection, if there is one, and otherwise adds at the caret.
void CLVGridWnd::TypeIntoEditor(uint32_t character) { editor_->insert(QString(QChar(static_cast<char16_t>(character)))); }

void CLVGridWnd::FocusEditor() {
  if (editor_ != nullptr && editor_->isVisible()) editor_->setFocus(Qt::OtherFocusReason);
}

void CLVGridWnd::Beep() { QApplication::beep(); }

void CLVGridWnd::SetMouseCapture(bool on) {
  if (on) {
    // While grabbed, the viewport gets the mouse events even outside the grid, so every grab needs
    // its release.
    viewport()->grabMouse();
  } else {
    viewport()->releaseMouse();
  }
}

// Blocks the thread of the user interface: nothing is painted or handled meanwhile, so a change
// meant to be seen has to go through UpdateNow first.
void CLVGridWnd::Pause(int32_t milliseconds) { QThread::msleep(static_cast<unsigned long>(milliseconds)); }

// ---- events -----------------------------------------------------------------------------------

void CLVGridWnd::paintEvent(QPaintEvent* event) {
  QPainter p(viewport());
  // The core's rectangles end one past the last pixel, hence the + 1 in the call below: columns 0
  // to 99 are passed as 0 and 100.
  const QRect r = event->rect();
  const QFontMetrics metrics(font_);
  const std::vector<GridPaintOp> ops =
      core_.Paint({r.left(), r.top(), r.right() + 1, r.bottom() + 1}, hasFocus(),
                  [&metrics](std::string_view text) { return WidestLine(metrics, CellText(std::string(text))); });
  p.setFont(font_);
  for (const GridPaintOp& op : ops) {
    switch (op.kind) {
      case GridPaintOp::kFill: p.fillRect(ToQRect(op.rect), ColourOf(op.colour)); break;
      case GridPaintOp::kText: {
        const int align = op.alignment == 1 ? Qt::AlignHCenter : op.alignment == 2 ? Qt::AlignRight : Qt::AlignLeft;
        p.setPen(ColourOf(op.colour));
        p.drawText(ToQRect(op.rect), align | Qt::AlignTop, CellText(op.text));
        break;
      }
      case GridPaintOp::kLine: {
        // The end point is not drawn.
        p.setPen(QPen(ColourOf(op.colour), 1));
        const GridRect& l = op.rect;
        // A line from top 0 to bottom 20 covers pixels 0 to 19; one whose end is not beyond its
        // start draws nothing.
        if (l.left == l.right) {
          if (l.bottom > l.top) p.drawLine(l.left, l.top, l.left, l.bottom - 1);
        } else if (l.right > l.left) {
          p.drawLine(l.left, l.top, l.right - 1, l.top);
        }
        break;
      }
      case GridPaintOp::kInvert:
        // Inverts the pixels already there, whatever the brush colour, so it must follow the
        // operations it is to invert. The normal mode is set again for the operations after it.
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.fillRect(ToQRect(op.rect), Qt::black);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    }
  }
}

void CLVGridWnd::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A resize can arrive before CreateGrid, when the core has no metrics yet.
  if (created_) core_.OnSize();
}

void CLVGridWnd::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The scroll area passes on its viewport's mouse events, so the position is in the viewport's
  // coordinates, as in painting.
  const QPoint p = event->position().toPoint();
  core_.OnLeftButtonDown(p.x(), p.y());
}

void CLVGridWnd::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) core_.OnLeftButtonUp();
}

void CLVGridWnd::mouseMoveEvent(QMouseEvent* event) {
  viewport()->setCursor(Qt::ArrowCursor);
  const QPoint p = event->position().toPoint();
  core_.OnMouseMove(p.x(), p.y());
}

void CLVGridWnd::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends this in place of the second press, so OnLeftButtonDown is not called for it; the
  // first press has already given the core the position.
  if (event->button() == Qt::LeftButton) core_.OnDoubleClick();
}

void CLVGridWnd::keyPressEvent(QKeyEvent* event) {
  // The grid takes every key: the dialog around it never sees one.
  event->accept();
  const GridKey key = KeyOf(event->key());
  const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
  // Tested before the modifiers, so Ctrl+Home arrives as plain Home; only Shift is passed on.
  if (key != kKeyOther) {
    core_.OnKeyDown(key, shift, std::max(event->count(), 1));
    return;
  }
  const QString text = event->text();
  // Keys without a text, such as the function keys, and combinations with Ctrl or Alt end here.
  // Enter has a text, "\r", and goes on to OnChar.
  if (text.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0) return;
  core_.OnChar(text.at(0).unicode());
}

void CLVGridWnd::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  core_.OnFocusChanged();
  // While a cell is edited the keyboard belongs to its editor, so focus given to the grid is
  // handed on.
  if (core_.Editing()) FocusEditor();
}

void CLVGridWnd::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  core_.OnFocusChanged();
}

void CLVGridWnd::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  // Screen coordinates, unlike those of the other mouse handlers.
  core_.OnContextMenu(event->globalPos().x(), event->globalPos().y());
}

void CLVGridWnd::scrollContentsBy(int, int) {
  // The grid scrolls itself, row by row and column by column.
}

// ---- the keyboard's start -------------------------------------------------------------------

void GridStartFocus::Shown(QWidget* dialog, CLVGridWnd* grid) {
  // Only the first showing sets the focus; later ones leave it where the user put it.
  if (shown_) return;
  shown_ = true;
  grid->Core().FocusGrid();
  timer_.setSingleShot(true);
  // The dialog is the context of the connection, so the check is dropped if the dialog goes first;
  // the grid must live as long as the dialog does.
  QObject::connect(&timer_, &QTimer::timeout, dialog, [dialog, grid] {
    // Looks again after 100 ms and repeats the request only if no widget inside the dialog has the
    // focus, so a field the user has chosen by then keeps it.
    if (!dialog->isAncestorOf(QApplication::focusWidget())) grid->Core().FocusGrid();
  });
  timer_.start(100);
}

}  // namespace ek::qt
