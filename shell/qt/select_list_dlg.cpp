/*
 * Shows a modal list and returns the line picked. RunSelectList copies the caller's texts, builds
 * the dialog, runs it and reads the selection, which accept and reject store before the base class
 * ends the dialog; the dialog's own result code is not used.
 */
#include "shell/qt/select_list_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "resources/string_ids.h"
#include "shell/qt/box_owner.h"
#include "shell/qt/dialog_run.h"
#include "shell/qt/qt_text.h"

namespace ek::qt {
namespace {

// The text without the blanks that fill its slot.
std::string Trimmed(std::string text) {
  // Testing for empty first keeps back() valid when a text is all blanks; leading blanks stay.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n' || text.back() == '\v' || text.back() == '\f')) {
    text.pop_back();
  }
  return text;
}

}  // namespace

CSelectListDlg::CSelectListDlg(QWidget* owner, int32_t captionId, const std::vector<std::string>& texts,
                               int32_t initial)
    : QDialog(owner) {
  setObjectName(QStringLiteral("SelectList"));
  setWindowTitle(Text(captionId));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(Text(kStrListLabel), this);
  layout->addWidget(label);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("List"));
  list_->setSortingEnabled(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // A blank text still gets its row, so that row numbers match the caller's entries.
  for (const std::string& text : texts) list_->addItem(FromAnsi(Trimmed(text)));
  // With 3 texts, an initial of 3 selects row 2, while 0 or 4 selects nothing.
  if (initial >= 1 && initial <= list_->count()) {
    list_->setCurrentRow(initial - 1);
  } else {
    list_->setCurrentRow(-1);
    list_->clearSelection();
  }
  label->setBuddy(list_);
  layout->addWidget(list_);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QDialogButtonBox::Ok)->setText(Text(kStrOk));
  buttons->addButton(QDialogButtonBox::Cancel)->setText(Text(kStrCancel));
  connect(buttons, &QDialogButtonBox::accepted, this, &CSelectListDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CSelectListDlg::reject);
  layout->addWidget(buttons);
}

void CSelectListDlg::accept() {
  // The selection is asked, not the current row, as a row can be current without being selected;
  // row 2 gives 3.
  const QList<QListWidgetItem*> chosen = list_->selectedItems();
  selection_ = chosen.isEmpty() ? 0 : list_->row(chosen.front()) + 1;
  QDialog::accept();
}

void CSelectListDlg::reject() {
  selection_ = 0;
  QDialog::reject();
}

int32_t RunSelectList(const std::string* entries, int32_t count, int32_t captionId, int32_t initial) {
  std::vector<std::string> texts;
  // A null pointer or a count of zero or less still opens the dialog, with an empty list that can
  // only give 0.
  if (entries != nullptr && count > 0) texts.assign(entries, entries + count);
  CSelectListDlg dialog(BoxOwner(), captionId, texts, initial);
  RunDialog(dialog);
  return dialog.Selection();
}

}  // namespace ek::qt
