/*
 * Holds three small dialogs that ask for the values of a series, of an interleaved series and of
 * rows to insert. Each constructor fills its widgets from data_, and each accept() parses the
 * texts into locals, storing them and closing only when they pass. A refused value goes through
 * RefuseEdit() and leaves the dialog open. The interleaved dialog also holds a grid, answered by
 * owner_, which must outlive it.
 */
#include "shell/qt/mask_dialog_small.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>

#include <algorithm>
#include <string>

#include "bridge/bridge.h"
#include "resources/string_ids.h"
#include "shell/core/message_boxes.h"
#include "shell/core/unit_dialogs.h"
#include "shell/qt/button_mnemonics.h"
#include "shell/qt/grid_wnd.h"
#include "shell/qt/mask_dialog.h"
#include "shell/qt/qt_text.h"
#include "store/ansi_text.h"
#include "store/caption_text.h"

namespace ek::qt {
namespace {

// The platform's box of a refused edit: the text, OK only.
void RefuseEdit(const std::string& text, QLineEdit* edit) {
  // The box comes first because it takes the focus while open. Afterwards the refused text is
  // selected, so typing replaces it.
  ShowWarning(text);
  edit->setFocus();
  edit->selectAll();
}

// Only the button passed with isDefault reacts to Enter. With autoDefault off, Cancel does not
// take over that role when it gets the focus.
QPushButton* Button(QDialog* dialog, int32_t id, int32_t textId, const QRect& place, bool isDefault) {
  auto* b = new QPushButton(Text(textId), dialog);
  b->setObjectName(QString::number(id));
  b->setGeometry(place);
  b->setAutoDefault(false);
  b->setDefault(isDefault);
  return b;
}

QLineEdit* Edit(QDialog* dialog, int32_t id, const QRect& place) {
  auto* e = new QLineEdit(dialog);
  e->setObjectName(QString::number(id));
  e->setGeometry(place);
  return e;
}

// The buddy receives the focus when the label's mnemonic is pressed, so the edit has to be made
// before its label.
QLabel* Label(QDialog* dialog, int32_t textId, const QRect& place, QWidget* buddy) {
  auto* l = new QLabel(Text(textId), dialog);
  l->setGeometry(place);
  l->setBuddy(buddy);
  return l;
}

}  // namespace

// ---- the series ------------------------------------------------------------------------------

CMaskInputSerieDlg::CMaskInputSerieDlg(SeriesDialogData& values, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      data_(values) {
  setObjectName(QStringLiteral("SeriesDialog"));
  setWindowTitle(Text(kStrSeriesCaption));
  const QFont f = font();
  // The group box is only a frame: the radio buttons are children of the dialog, made after the
  // box so that they lie above it, and exclude each other as siblings.
  auto* group = new QGroupBox(Text(kStrSeriesIn), this);
  group->setGeometry(DialogRect(f, 4, 2, 179, 31));
  rows_ = new QRadioButton(Text(kStrRows), this);
  rows_->setObjectName(QStringLiteral("1564"));
  rows_->setGeometry(DialogRect(f, 18, 16, 73, 10));
  columns_ = new QRadioButton(Text(kStrColumns), this);
  columns_->setObjectName(QStringLiteral("1565"));
  columns_->setGeometry(DialogRect(f, 96, 16, 73, 10));
  increment_ = Edit(this, 1566, DialogRect(f, 102, 38, 40, 12));
  Label(this, kStrIncrement, DialogRect(f, 4, 40, 97, 8), increment_);
  QPushButton* ok = Button(this, 1, kStrOk, DialogRect(f, 33, 55, 50, 14), true);
  QPushButton* cancel = Button(this, 2, kStrCancel, DialogRect(f, 103, 55, 50, 14), false);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  setFixedSize(DialogRect(f, 0, 0, 187, 73).size());
  // Only the possible directions; the direction moved to a possible one.
  PrepareSeriesDialog(data_);
  rows_->setEnabled(data_.alongRows);
  columns_->setEnabled(data_.alongColumns);
  rows_->setChecked(data_.direction == 0);
  columns_->setChecked(data_.direction == 1);
  increment_->setText(FromAnsi(DialogRealText(data_.increment)));
  ClickButtonsOnMnemonic(this);
}

void CMaskInputSerieDlg::accept() {
  double increment = 0.0;
  if (!ParseDialogReal(ToAnsi(increment_->text()), increment)) {
    RefuseEdit(LoadText(kStrNotANumber), increment_);
    return;
  }
  data_.increment = increment;
  // 0 stands for rows and 1 for columns; with neither button checked the earlier direction stays.
  data_.direction = rows_->isChecked() ? 0 : columns_->isChecked() ? 1 : data_.direction;
  QDialog::accept();
}

// ---- the interleaved series -------------------------------------------------------------------

CMaskInputSerieIntercalataDlg::CMaskInputSerieIntercalataDlg(InterleavedDialogData& values, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      data_(values) {
  setObjectName(QStringLiteral("InterleavedSeriesDialog"));
  setWindowTitle(Text(kStrInterleavedCaption));
  const QFont f = font();
  QPushButton* ok = Button(this, 1, kStrOk, DialogRect(f, 69, 20, 50, 14), true);
  QPushButton* cancel = Button(this, 2, kStrCancel, DialogRect(f, 149, 20, 50, 14), false);
  rowStep_ = Edit(this, 1017, DialogRect(f, 114, 4, 43, 12));
  QLabel* label = Label(this, kStrRowStep, DialogRect(f, 4, 6, 108, 8), rowStep_);
  label->setObjectName(QStringLiteral("1018"));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  const QSize client = DialogRect(f, 0, 0, 268, 38).size();

  // The grid of the increments, as wide as the mask's columns.
  const QFontMetrics metrics(f);
  const int32_t h = metrics.height();
  const int32_t descriptionHeight = h + 4;
  const int32_t average = std::max(metrics.averageCharWidth(), 1);
  // Stands between the grid and the mask's own owner for the fields firstField to lastField, both
  // included. data_.owner is dereferenced here and below, so it must be set.
  owner_ = std::make_unique<InterleavedSeriesOwner>(*data_.owner, data_.firstField, data_.lastField, data_.increments,
                                                    descriptionHeight);
  int32_t characters = 0;
  for (int32_t field = data_.firstField; field <= data_.lastField; ++field) {
    characters += data_.owner->OnGridRequest(GR_COLUMN_WIDTH, field, nullptr);
  }
  const int32_t headerHeight = data_.owner->OnGridRequest(GR_HEADER_HEIGHT, 0, nullptr);
  const int32_t wanted = characters * average + 16;
  // At least wide enough for the row step edit plus 8 pixels, at most the template's width. With
  // an average width of 7, 30 characters want 30 * 7 + 16 = 226; an edit ending at 274 raises that
  // to 282, below the limit of 469.
  const int32_t width = std::min(std::max(wanted, rowStep_->geometry().right() + 1 + 8), client.width());
  // Room for the description, two rows and the header: with h = 16 and a header of 20 that is 20 +
  // 2 * 18 + 20 = 76. When the columns want more than the width allows, a horizontal scroll bar is
  // added so that it does not cover a row.
  int32_t height = descriptionHeight + 2 * (h + 2) + headerHeight;
  if (wanted > width) height += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  grid_ = new CLVGridWnd(*owner_, this);
  grid_->SetColumnHeaders(true);
  grid_->SetDescriptionRow(true);
  grid_->CreateGrid({8, 8, width - 8, height + 8}, 102);
  grid_->SetGridRect({8, 8, width - 8, height + 8});

  // The edit, its label and the buttons below the grid, the buttons centred.
  const int down = height + 4;
  rowStep_->move(rowStep_->x(), rowStep_->y() + down);
  label->move(label->x(), label->y() + down);
  const int span = cancel->geometry().right() + 1 - ok->x();
  const int left = (width + 6 - span) / 2;
  // Taken before either button moves, since it needs their template positions. For a width of 282,
  // buttons spanning 120 to 347 give left = (288 - 227) / 2 = 30, and a gap of 140 puts Cancel at
  // 170.
  const int gap = cancel->x() - ok->x();
  ok->move(left, ok->y() + down);
  cancel->move(left + gap, cancel->y() + down);
  setFixedSize(width + 6, client.height() + ok->height() + height);
  rowStep_->setText(QString::number(data_.rowStep));
}

CMaskInputSerieIntercalataDlg::~CMaskInputSerieIntercalataDlg() {
  // The grid goes before the owner that answers it.
  delete grid_;
  grid_ = nullptr;
}

void CMaskInputSerieIntercalataDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  startFocus_.Shown(this, grid_);
}

void CMaskInputSerieIntercalataDlg::accept() {
  // An open edit is stored first; a refused one keeps the dialog.
  if (!grid_->Core().CommitEditOnClose()) {
    grid_->Core().FocusGrid();
    return;
  }
  int32_t step = 0;
  if (!CheckRowStep(ToAnsi(rowStep_->text()), data_.largestRowStep, step)) {
    // The message names the allowed range: with a largest step of 12, %1 becomes 1 and %2 becomes
    // 12.
    std::string text = LoadText(kStrIntegerBetween);
    ReplaceText(text, "%1", "1", 1);
    ReplaceText(text, "%2", std::to_string(data_.largestRowStep), 1);
    RefuseEdit(text, rowStep_);
    return;
  }
  data_.rowStep = step;
  QDialog::accept();
}

// ---- rows to insert --------------------------------------------------------------------------

CDOCMaskAddrowDlg::CDOCMaskAddrowDlg(InsertDialogData& values, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      data_(values) {
  setObjectName(QStringLiteral("InsertRowsDialog"));
  setWindowTitle(Text(kStrInsertCaption));
  const QFont f = font();
  QPushButton* ok = Button(this, 1, kStrOk, DialogRect(f, 35, 34, 50, 14), true);
  QPushButton* cancel = Button(this, 2, kStrCancel, DialogRect(f, 103, 34, 50, 14), false);
  number_ = Edit(this, 1013, DialogRect(f, 131, 4, 40, 12));
  start_ = Edit(this, 1014, DialogRect(f, 131, 19, 40, 12));
  Label(this, kStrInsertNumber, DialogRect(f, 4, 6, 125, 8), number_);
  Label(this, kStrInsertStart, DialogRect(f, 4, 21, 125, 8), start_);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  setFixedSize(DialogRect(f, 0, 0, 187, 52).size());
  number_->setText(QString::number(data_.number));
  start_->setText(QString::number(data_.startRow));
}

void CDOCMaskAddrowDlg::accept() {
  int32_t number = 0;
  int32_t start = 0;
  if (!ParseDialogInteger(ToAnsi(number_->text()), number)) {
    RefuseEdit(LoadText(kStrNotAnInteger), number_);
    return;
  }
  if (!ParseDialogInteger(ToAnsi(start_->text()), start)) {
    RefuseEdit(LoadText(kStrNotAnInteger), start_);
    return;
  }
  // The check runs on a copy, so data_ keeps its old values when the pair is refused.
  // CheckInsertDialog() gives 0 for a valid pair, otherwise the string id of the message. The
  // focus then goes to the start row, whichever of the two numbers caused it.
  InsertDialogData checked = data_;
  checked.number = number;
  checked.startRow = start;
  const int32_t message = CheckInsertDialog(checked);
  if (message != 0) {
    RefuseEdit(LoadText(message), start_);
    return;
  }
  data_ = checked;
  QDialog::accept();
}

}  // namespace ek::qt
