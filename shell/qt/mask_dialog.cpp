/*
 * Builds a modal dialog around a grid and a row of closing buttons, and carries requests both ways
 * between those widgets and core_. Clicks, grid commands and Ctrl accelerators go into core_; the
 * core reaches the widgets, the clipboard, the menus and the smaller dialogs through the host
 * methods at the end. The constructor makes the buttons before the grid and attaches the grid
 * before the first layout, and LayoutNow() then places everything from the current size. The
 * window size is read from the profile on construction and written back on destruction, where the
 * grid must go before core_.
 */
#include "shell/qt/mask_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>

#include <algorithm>

#include "resources/string_ids.h"
#include "shell/core/form_fit.h"
#include "shell/core/memory_short.h"
#include "shell/core/profile.h"
#include "shell/qt/button_mnemonics.h"
#include "shell/qt/grid_wnd.h"
#include "shell/qt/mask_dialog_small.h"
#include "shell/qt/qt_text.h"
#include "shell/qt/screen_fit.h"
#include "store/ucstring.h"

namespace ek::qt {
namespace {

// A string of the table as it stands (not through the caption texts).
QString TableText(int32_t id) {
  // The clamp keeps the length inside the buffer whatever count comes back: a negative one gives
  // an empty string, and 256 or more gives 255 characters.
  char16_t text[256] = {};
  const int32_t n = LoadUCString(id, text, 256);
  return QString::fromUtf16(text, std::clamp<int32_t>(n, 0, 255));
}

// QRect::right() and bottom() name the last pixel inside, while a GridRect ends one past it, hence
// the + 1. QRect(4, 10, 17, 14) becomes {4, 10, 21, 24}, and ToQRect() restores the 17 by 14 size.
// Without it each pass through LayoutNow() would shrink the buttons by a pixel.
GridRect ToGridRect(const QRect& r) { return {r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }
QRect ToQRect(const GridRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Recurses once for each nested popup. Only leaf actions carry a command in their data, which
// TrackContextMenu() reads back after the choice. Disabling a popup also greys its entry in the
// parent menu.
void AddItems(QMenu& menu, const std::vector<MaskMenuItem>& items) {
  for (const MaskMenuItem& item : items) {
    if (item.separator) {
      menu.addSeparator();
    } else if (item.Popup()) {
      QMenu* popup = menu.addMenu(Text(item.textId));
      AddItems(*popup, item.items);
      popup->setEnabled(item.enabled);
    } else {
      QAction* action = menu.addAction(Text(item.textId));
      action->setData(item.command);
      action->setEnabled(item.enabled);
    }
  }
}

}  // namespace

// The average character width is that of the 52 letters, halved with rounding: 364 pixels give 364
// / 26 = 14 and (14 + 1) / 2 = 7. With a font height of 16, a button of 50 by 14 units becomes 50
// * 7 / 4 = 87 by 14 * 16 / 8 = 28 pixels. Multiplying before dividing keeps the fraction until
// the last step, and each value is cut off on its own.
QRect DialogRect(const QFont& font, int x, int y, int width, int height) {
  const QFontMetrics metrics(font);
  const int across = (metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
  const int down = metrics.height();
  auto ax = [across](int v) { return v * across / 4; };
  auto ay = [down](int v) { return v * down / 8; };
  return QRect(ax(x), ay(y), ax(width), ay(height));
}

// core_ is given *this as its host while buttons_, declared after it, is not yet constructed and
// no widget exists. Host methods that touch the widgets can work only once the body below has made
// them.
CDOCMaskInputDlg::CDOCMaskInputDlg(MaskRecord& mask, int32_t flags, QWidget* parent, MaskCallbacks callbacks)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      core_(mask, flags, *this, std::move(callbacks)),
      section_("MKInput#" + std::to_string(mask.maskId)) {
  setObjectName(QStringLiteral("MaskInputDialog"));
  setModal(true);
  const QSize client = DialogRect(font(), 0, 0, 221, 162).size();
  resize(client);
  MakeButton(kBtnOk, Text(kStrOk), 45, 144, 50, 14);
  MakeButton(kBtnCancel, Text(kStrCancel), 127, 144, 50, 14);
  // The arrows of the Enter direction: a radio group shown as two push buttons.
  QPushButton* down = MakeButton(kBtnArrowDown, QString(QChar(0x2193)), 4, 144, 17, 14);
  QPushButton* right = MakeButton(kBtnArrowRight, QString(QChar(0x2192)), 22, 144, 17, 14);
  MakeButton(kBtnBack, Text(kStrBack), 19, 126, 48, 14);
  MakeButton(kBtnNext, Text(kStrNext), 69, 126, 48, 14);
  MakeButton(kBtnFinish, Text(kStrFinish), 119, 126, 48, 14);
  MakeButton(kBtnWizardCancel, Text(kStrCancel), 169, 126, 48, 14);
  MakeButton(kBtnUpdate, Text(kStrUpdate), 167, 144, 50, 14);
  arrows_ = new QButtonGroup(this);
  arrows_->setExclusive(true);
  for (QPushButton* b : {down, right}) b->setCheckable(true);
  arrows_->addButton(down, 0);
  arrows_->addButton(right, 1);

  // The status bar: one pane over the whole bar, empty at the start.
  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName(QStringLiteral("59393"));
  statusBar_->setSizeGripEnabled(false);
  statusPane_ = new QLabel(statusBar_);
  statusBar_->addWidget(statusPane_, 1);
  const int barHeight = statusBar_->sizeHint().height();
  statusBar_->setGeometry(0, height() - barHeight, width(), barHeight);

  MaskRecord& m = core_.Mask();
  setWindowTitle(Text(m.maskId));
  // The direction is loaded before the grid is made because EnterDirection() is read twice below,
  // for the grid's Enter key and for the arrow shown as checked.
  core_.LoadEnterDirection();
  core_.UpdateMetrics();
  buttonHeight_ = Button(kBtnOk)->height();

  grid_ = new CLVGridWnd(core_, this);
  grid_->SetRowNumbers(core_.RowNumberWidth() > 0);
  grid_->SetColumnHeaders(true);
  grid_->SetDescriptionRow(m.headerCount > 0);
  grid_->SetBlockSelection(true);
  grid_->SetEnterMovesRight(core_.EnterDirection() == 1);
  // This rectangle is provisional; the LayoutNow() call at the end of the constructor replaces it
  // with the one computed from the final size.
  grid_->CreateGrid({8, 8, width() - 8, height() - buttonHeight_ - 16}, 101);
  core_.AttachGrid(&grid_->Core());
  connect(grid_, &CLVGridWnd::command, this, [this](int id) { core_.OnCommand(id); });
  if (m.fixedFont != 0) {
    QFont fixed = font();
    fixed.setFamily(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::Monospace);
    fixed.setFixedPitch(true);
    grid_->SetGridFont(fixed);
  }
  QFont arrowFont = font();
  arrowFont.setPixelSize(16);
  for (QPushButton* b : {down, right}) {
    b->setFont(arrowFont);
    b->hide();
  }

  // The buttons of the layout; the others hidden and disabled.
  auto drop = [this](std::initializer_list<int32_t> ids) {
    for (int32_t id : ids) {
      Button(id)->hide();
      Button(id)->setEnabled(false);
    }
  };
  switch (core_.Layout()) {
    case MaskLayout::kUpdate: drop({kBtnBack, kBtnNext, kBtnFinish, kBtnWizardCancel}); break;
    case MaskLayout::kWizard:
      drop({kBtnOk, kBtnCancel, kBtnUpdate});
      Button(kBtnBack)->setEnabled(core_.BackEnabled());
      Button(kBtnNext)->setEnabled(core_.NextEnabled());
      Button(kBtnFinish)->setEnabled(core_.FinishEnabled());
      break;
    case MaskLayout::kPlain: drop({kBtnBack, kBtnNext, kBtnFinish, kBtnWizardCancel, kBtnUpdate}); break;
  }
  // Slot i of buttonIds holds the string id for captioned[i], so the order here must match the
  // record's. A slot of 0 keeps the default caption. The wizard's cancel button has no slot of its
  // own and shares the one of kBtnCancel.
  const int32_t captioned[kMaskButtonSlots] = {kBtnOk, kBtnCancel, kBtnBack, kBtnNext, kBtnFinish, kBtnUpdate};
  for (int32_t i = 0; i < kMaskButtonSlots; ++i) {
    if (m.buttonIds[i] == 0) continue;
    Button(captioned[i])->setText(TableText(m.buttonIds[i]));
    if (captioned[i] == kBtnCancel) Button(kBtnWizardCancel)->setText(TableText(m.buttonIds[i]));
  }
  connect(Button(kBtnOk), &QPushButton::clicked, this, [this] { core_.CloseMask(kDlgOk); });
  connect(Button(kBtnBack), &QPushButton::clicked, this, [this] { core_.CloseMask(kDlgBack); });
  connect(Button(kBtnNext), &QPushButton::clicked, this, [this] { core_.CloseMask(kDlgNext); });
  connect(Button(kBtnFinish), &QPushButton::clicked, this, [this] { core_.CloseMask(kDlgFinish); });
  connect(Button(kBtnUpdate), &QPushButton::clicked, this, [this] { core_.CloseMask(kDlgGridUpdate); });
  connect(Button(kBtnCancel), &QPushButton::clicked, this, [this] { core_.Cancel(); });
  connect(Button(kBtnWizardCancel), &QPushButton::clicked, this, [this] { core_.Cancel(); });
  // The group ids are the direction values themselves: 0 moves down, 1 moves right. idClicked
  // comes from user clicks only, so the setChecked() below does not send the loaded direction back
  // to the core.
  connect(arrows_, &QButtonGroup::idClicked, this, [this](int id) { core_.SetEnterDirection(id); });

  // The smallest client area: wide enough for the arrows and four buttons.
  const QRect r1 = DialogRect(font(), 4, 144, 17, 14);
  const QRect r2 = DialogRect(font(), 22, 144, 17, 14);
  const QRect back = DialogRect(font(), 19, 126, 48, 14);
  // With an average width of 7 the second arrow ends at 38 + 29 = 67, and the sum is 67 + 3 * 7 +
  // 4 * 84 + 24 = 448 pixels. That is more than the 386 of the template's 221 units, so the
  // minimum can be wider than the client size set at the start.
  minimum_ = QSize(r2.right() + 1 + 3 * r1.left() + 4 * back.width() + 24, client.height());
  // Lifts the buttons clear of the status bar, with 8 pixels between.
  bottomGap_ = barHeight + 8;
  setMinimumSize(minimum_);
  // Never larger than the screen: a damaged entry would otherwise ask for a
  // window (and its backing store) of any size.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize largest = screen != nullptr ? screen->availableGeometry().size() : QSize(4096, 4096);
  // Unless its size was kept, the dialog opens as wide as its columns (with
  // room for the bar beside them) and its heading lines need, within the
  // screen.
  const int32_t frame = grid_->frameWidth();
  const int32_t numbers = grid_->Core().RowHeaderWidth();
  const int32_t bar = grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_);
  // The columns' share is the two 8 pixel margins, the row numbers, both grid frames, the columns
  // and the scroll bar: 16 + 30 + 2 + 400 + 17 = 465, for example. The result serves only as the
  // default of the "Width" entry; since the destructor writes that entry, later openings take the
  // stored width instead.
  const int32_t fit = FitMaskWidth(core_.HeadingWidths(), 16 + numbers + 2 * frame + grid_->Core().ColumnsWidth() + bar,
                                   HeadingBeside(), client.width(), LargestClientSize(this).boundedTo(largest).width());
  const int32_t w = ProfileStore().GetProfileIntCached(section_, "Width", fit);
  const int32_t h = ProfileStore().GetProfileIntCached(section_, "Height", client.height() + barHeight);
  // The screen limit is applied first and the minimum last, so the minimum wins on a screen
  // smaller than it. With a 1920 pixel screen and a minimum of 448, a stored 5000 opens at 1920
  // and a stored 100 at 448.
  resize(std::max(std::min(w, largest.width()), minimum_.width()),
         std::max(std::min(h, largest.height()), minimum_.height()));
  // Called directly because Qt holds back the resize event of a window that is not shown yet.
  LayoutNow();
  if (QAbstractButton* b = arrows_->button(core_.EnterDirection() == 1 ? 1 : 0)) b->setChecked(true);
  ClickButtonsOnMnemonic(this);
  // Installed last, when the grid and all buttons exist. On the application object the filter sees
  // the events of every window, so eventFilter() has to sort out its own.
  qApp->installEventFilter(this);
}

// The filter is removed first so that no key press reaches a half-destroyed dialog. The grid is a
// child widget that the base class would delete only after core_ is gone, so it is deleted by
// hand, once the core has let go of its pointer. The size is stored however the dialog was closed.
CDOCMaskInputDlg::~CDOCMaskInputDlg() {
  qApp->removeEventFilter(this);
  ProfileStore().WriteProfileIntCached(section_, "Width", width());
  ProfileStore().WriteProfileIntCached(section_, "Height", height());
  // The grid goes before the dialog's core, which answers its requests.
  core_.AttachGrid(nullptr);
  delete grid_;
  grid_ = nullptr;
}

// Makes a child button placed in dialog units and registers it under its id; the dialog owns it
// and buttons_ only points to it. With default and autoDefault off, QDialog has no button to click
// when Enter is pressed.
QPushButton* CDOCMaskInputDlg::MakeButton(int32_t id, const QString& text, int x, int y, int w, int h) {
  auto* b = new QPushButton(text, this);
  b->setObjectName(QString::number(id));
  b->setAutoDefault(false);
  b->setDefault(false);
  b->setGeometry(DialogRect(font(), x, y, w, h));
  buttons_[id] = b;
  return b;
}

// Gives null for an id that never went through MakeButton(). Most callers use the result
// unchecked, so a new button id must be created in the constructor before anything asks for it.
QPushButton* CDOCMaskInputDlg::Button(int32_t id) {
  const auto it = buttons_.find(id);
  return it == buttons_.end() ? nullptr : it->second;
}

void CDOCMaskInputDlg::LayoutNow() {
  // A resize or a Relayout() from the core can come before the grid exists, and there is nothing
  // to place then.
  if (grid_ == nullptr || Button(kBtnOk) == nullptr) return;
  MaskButtonRects b;
  b.arrowDown = ToGridRect(Button(kBtnArrowDown)->geometry());
  b.arrowRight = ToGridRect(Button(kBtnArrowRight)->geometry());
  b.ok = ToGridRect(Button(kBtnOk)->geometry());
  b.cancel = ToGridRect(Button(kBtnCancel)->geometry());
  b.update = ToGridRect(Button(kBtnUpdate)->geometry());
  b.back = ToGridRect(Button(kBtnBack)->geometry());
  b.next = ToGridRect(Button(kBtnNext)->geometry());
  b.finish = ToGridRect(Button(kBtnFinish)->geometry());
  b.wizardCancel = ToGridRect(Button(kBtnWizardCancel)->geometry());
  GridRect gridRect;
  // The rectangles go in with the present geometry and come out with the new one, so a button left
  // out above would be handed over empty. The gridRect result feeds the heading room, the core and
  // the grid.
  LayoutMaskButtons({0, 0, width(), height()}, core_.Layout(), bottomGap_, buttonHeight_, b, gridRect);
  // The heading lines wrap where they are wider than their cell, which
  // reaches from the columns' start to the grid rectangle's end.
  core_.SetHeadingRoom(gridRect.Width() - (HeadingBeside() - 16));
  Button(kBtnArrowDown)->setGeometry(ToQRect(b.arrowDown));
  Button(kBtnArrowRight)->setGeometry(ToQRect(b.arrowRight));
  Button(kBtnOk)->setGeometry(ToQRect(b.ok));
  Button(kBtnCancel)->setGeometry(ToQRect(b.cancel));
  Button(kBtnUpdate)->setGeometry(ToQRect(b.update));
  Button(kBtnBack)->setGeometry(ToQRect(b.back));
  Button(kBtnNext)->setGeometry(ToQRect(b.next));
  Button(kBtnFinish)->setGeometry(ToQRect(b.finish));
  Button(kBtnWizardCancel)->setGeometry(ToQRect(b.wizardCancel));
  const int barHeight = statusBar_->sizeHint().height();
  statusBar_->setGeometry(0, height() - barHeight, width(), barHeight);
  core_.SetGridRect(gridRect);
  grid_->SetGridRect(gridRect);
  Button(kBtnOk)->update();
  Button(kBtnCancel)->update();
}

int32_t CDOCMaskInputDlg::HeadingBeside() {
  // The margins, the row numbers and the grid's left frame before the
  // heading cell, and the cell's border.
  return 16 + grid_->Core().RowHeaderWidth() + grid_->frameWidth() + 2;
}

void CDOCMaskInputDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayoutNow();
}

void CDOCMaskInputDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  startFocus_.Shown(this, grid_);
}

// Together with the empty reject() this keeps Esc and the window's close request from ending the
// dialog; EndDialog() does so through done().
void CDOCMaskInputDlg::closeEvent(QCloseEvent* event) { event->ignore(); }

bool CDOCMaskInputDlg::eventFilter(QObject* watched, QEvent* event) {
  // The accelerators of the dialog, for every window inside it.
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // A key press is also offered to the window object, which is no QWidget and is passed over, so a
  // command runs once. isAncestorOf() stops at window borders, which leaves the smaller dialogs
  // opened from here their own Ctrl+C and Ctrl+V.
  if (widget == nullptr || (widget != this && !isAncestorOf(widget))) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // The keypad modifier is masked out, so Ctrl+Insert works from the numeric pad too. Shift or Alt
  // added to Ctrl makes the comparison fail, and the key goes on to its widget.
  const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  if (mods != Qt::ControlModifier) return false;
  int32_t command = 0;
  switch (key->key()) {
    case Qt::Key_C:
    case Qt::Key_Insert: command = kCmdCopy; break;
    case Qt::Key_V: command = kCmdPaste; break;
    case Qt::Key_Z: command = kCmdUndo; break;
    default: return false;
  }
  core_.OnCommand(command);
  // Consumes the key; otherwise a focused edit field would carry out its own copy, paste or undo
  // as well.
  return true;
}

// ---- MaskDialogHost ---------------------------------------------------------------------------

void CDOCMaskInputDlg::SetStatusText(const std::string& text) { statusPane_->setText(FromAnsi(text)); }

void CDOCMaskInputDlg::ShowArrowButtons(bool shown) {
  Button(kBtnArrowDown)->setVisible(shown);
  Button(kBtnArrowRight)->setVisible(shown);
}

void CDOCMaskInputDlg::EndDialog(int32_t code) { done(code); }

bool CDOCMaskInputDlg::HasClipboardText() {
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  return mime != nullptr && mime->hasText();
}

// On false the caller's text is left untouched.
bool CDOCMaskInputDlg::GetClipboardText(std::string& text) {
  if (!HasClipboardText()) return false;
  text = ToAnsi(QGuiApplication::clipboard()->text());
  return true;
}

bool CDOCMaskInputDlg::SetClipboardText(const std::string& text) {
  QGuiApplication::clipboard()->setText(FromAnsi(text));
  return true;
}

// x and y are screen coordinates, as QMenu::exec() takes them. 0 means the menu was dismissed, so
// no item may use 0 as its command. The chosen action belongs to the local menu and is read before
// that goes out of scope.
int32_t CDOCMaskInputDlg::TrackContextMenu(const std::vector<MaskMenuItem>& items, int32_t x, int32_t y) {
  QMenu menu(this);
  AddItems(menu, items);
  const QAction* chosen = menu.exec(QPoint(x, y));
  ResumeMemoryShort();
  return chosen != nullptr ? chosen->data().toInt() : 0;
}

bool CDOCMaskInputDlg::RunSeriesDialog(SeriesDialogData& values) {
  CMaskInputSerieDlg dialog(values, this);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  ResumeMemoryShort();
  return accepted;
}

bool CDOCMaskInputDlg::RunInterleavedDialog(InterleavedDialogData& values) {
  CMaskInputSerieIntercalataDlg dialog(values, this);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  ResumeMemoryShort();
  return accepted;
}

bool CDOCMaskInputDlg::RunInsertDialog(InsertDialogData& values) {
  CDOCMaskAddrowDlg dialog(values, this);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  ResumeMemoryShort();
  return accepted;
}

// Override cursors form a stack, so each call needs its matching EndWaitCursor().
void CDOCMaskInputDlg::BeginWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
void CDOCMaskInputDlg::EndWaitCursor() { QApplication::restoreOverrideCursor(); }

void CDOCMaskInputDlg::Relayout() { LayoutNow(); }

// Measures in the dialog's font, which differs from the grid's when the mask asks for a fixed
// font.
int32_t CDOCMaskInputDlg::DialogTextWidth(std::string_view text) {
  return QFontMetrics(font()).horizontalAdvance(FromAnsi(text));
}

int32_t CDOCMaskInputDlg::DialogTextHeight(std::string_view) { return QFontMetrics(font()).height(); }

}  // namespace ek::qt
