// The list of texts to pick one from: caption the text of the caption id,
// the label "Elementi della lista", the texts in the given order (not
// sorted, trailing blanks dropped), the incoming line selected. OK gives the
// line chosen counted from 1 (0 when none is), "Annulla" and Esc 0.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QListWidget;

namespace ek::qt {

class CSelectListDlg : public QDialog {
  Q_OBJECT

 public:
  // texts are Windows-1252; initial is counted from 1, 0 for none.
  CSelectListDlg(QWidget* owner, int32_t captionId, const std::vector<std::string>& texts, int32_t initial);

  QListWidget* List() const { return list_; }
  // After the dialog: the line chosen counted from 1, 0 for none or cancel.
  int32_t Selection() const { return selection_; }

 public slots:
  void accept() override;
  void reject() override;

 private:
  QListWidget* list_ = nullptr;
  int32_t selection_ = 0;
};

// Runs the list over the window that has the user's attention.
int32_t RunSelectList(const std::string* entries, int32_t count, int32_t captionId, int32_t initial);

}  // namespace ek::qt
