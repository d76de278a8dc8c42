// The input form: one modal dialog that builds its controls at run time from
// a mask record and edits the record's first row in place. Every accepted
// entry is stored at once and reported to the cell check, which may have the
// form rebuilt; a closing button ends the form only when the closing check
// lets it go. Esc and the window's close box do nothing.
//
// Control object names are the control ids: edits "2000" + i, check boxes
// "2020" + i, radio buttons "2040" + i, labels "2060" + i, unit texts
// "2080" + i, the buttons "1004"-"1012", the header "1019", the help line
// "1020". The header and the field controls stand in a view of the fields
// ("FormFields"), which scrolls when the form is larger than the screen
// leaves it; the help line and the buttons stay below it, in sight.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <vector>

#include "shell/core/form_model.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QPushButton;
class QRadioButton;

namespace ek::qt {

class CDOCDlgInputDlg : public QDialog {
  Q_OBJECT

 public:
  CDOCDlgInputDlg(MaskRecord& mask, int32_t flags, QWidget* owner);
  ~CDOCDlgInputDlg() override;

  FormModel& Model() { return model_; }
  // The control of an id; nullptr when the form has none.
  QWidget* Control(int32_t id) const;
  // The id of the field control that has or last had the focus (0 none).
  int32_t CurrentControl() const { return current_; }
  // The start control has yet to get the focus (50 ms after the form shows).
  bool StartPending() const { return !shownOnce_ || startTimer_ != 0; }
  // Bit i: field i's edit holds text not yet accepted.
  uint32_t ChangedBits() const { return changed_; }

  // Accepts the edit's text of the field or puts the user back into it.
  // Takes the edit's text into the field. Refused, the edit keeps the focus
  // with its whole text selected; a keystroke's commit (kind 199), whose
  // text is still being typed, is refused without a box and keeps the caret.
  void CommitEdit(int32_t field, bool keystroke = false);
  // Every field's value into its control.
  void FillControls();
  // The check boxes' and radio buttons' states from the row.
  void FillButtons();
  // The field's value into its edit: the whole value while the edit has the
  // focus, else the first of its texts that the edit's width holds whole.
  void ShowFieldText(int32_t field);
  void ShowFieldHelp(int32_t field);

  // Where "Stampante..." sends the printer-setup command: the main window.
  std::function<void(int32_t command)> sendCommand;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 public slots:
  // Esc and the close box: nothing.
  void reject() override {}

 private:
  friend class FormEdit;
  friend class FormCheckBox;
  friend class FormRadio;

  void BuildControls();
  void DestroyControls();
  void PlaceFooter();
  void Rebuild();
  void AfterCheck(const EntryOutcome& outcome);
  void ApplyColours(int32_t field, QLineEdit* edit);
  QLineEdit* Edit(int32_t field) const;

  void EditFocusIn(int32_t field, Qt::FocusReason reason);
  void EditChanged(int32_t field);
  void EditFocusOut(int32_t field, Qt::FocusReason reason);
  void ButtonFocusIn(int32_t field, int32_t id);
  void ButtonClicked(int32_t field, bool checked);
  void Navigate(int key);
  void Press(int32_t id);
  // The radio buttons of the field's group, in field order.
  std::vector<QRadioButton*> RadioGroup(int32_t field) const;
  // One Tab stop per radio group: its chosen radio, else its first.
  void UpdateRadioTabStops();
  // The focus to the next (or previous) radio of the field's group, round.
  void MoveInRadioGroup(int32_t field, bool forward);

  FormModel model_;
  QFont controlFont_;
  int32_t current_ = 0;
  int32_t start_ = 0;
  uint32_t changed_ = 0;
  bool busy_ = false;
  bool closing_ = false;
  int32_t width_ = 0;
  int32_t y_ = 0;
  int32_t rowGap_ = 0;
  int startTimer_ = 0;
  int rebuildTimer_ = 0;
  bool shownOnce_ = false;
  QScrollArea* view_ = nullptr;
  QWidget* page_ = nullptr;  // the header and the field controls, in the view
  QLabel* header_ = nullptr;
  QLabel* help_ = nullptr;
  std::vector<QPushButton*> buttons_;
  std::vector<QWidget*> fieldControls_;
};

// ShowDlgInput: the form over the window that has the user's attention; its
// end code (1 OK, 2 cancel, 3 back, 4 next, 5 finish, 7 update).
int32_t RunInputForm(MaskRecord& mask, int32_t flags);

}  // namespace ek::qt
