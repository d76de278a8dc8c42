// The units-of-measure dialogs of the units menu: length (20000), angle
// (20001), force (20002) and the derived groups (20003). Each is modal, edits
// one unit record and stores it on OK only; Cancel and Esc store nothing.
// Controls are named by their ids ("1116" the name, "1117" the
// abbreviation, "1121" the factor, "1122" the preview, "1" OK, "2" Annulla,
// the radio buttons by theirs).
#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>
#include <vector>

#include "shell/core/unit_dialogs.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace ek::qt {

class UnitDialog : public QDialog {
  Q_OBJECT

 public:
  QWidget* Control(int32_t id) const;

 public slots:
  void reject() override { done(kUnitCancel); }

 protected:
  explicit UnitDialog(int32_t templateId, QWidget* owner);
  // The plain box with an OK button.
  static void Message(int32_t id);
  // The number an edit cannot read: the message, and the user back in it.
  void RefuseNumber(int32_t editId);
  void Focus(int32_t id);
  // The edits tell nothing more (their focus leaves as the dialog goes).
  void QuietEdits();

  QLineEdit* AddEdit(int32_t id, int32_t maxLength);
  QButtonGroup* AddRadios(const std::vector<std::pair<int32_t, int32_t>>& idsAndTexts, QWidget* parent);
  int32_t Checked(const QButtonGroup* group) const;
  // The format radios (when asked), the decimals, the sign, the preview line
  // and OK and Annulla, one under the other.
  void AddNumberControls(QVBoxLayout* root, bool withFormat);
  void Check(QButtonGroup* group, int32_t index);

  QButtonGroup* format_ = nullptr;
  QButtonGroup* digits_ = nullptr;
  QCheckBox* plus_ = nullptr;
  QLabel* preview_ = nullptr;
};

// Length (1100), force (1400) and the derived groups: the choice radios,
// name, abbreviation and factor edits, format, decimals and sign.
class ChoiceUnitDialog : public UnitDialog {
  Q_OBJECT

 public:
  ~ChoiceUnitDialog() override;
  UnitChoiceModel& Model() { return *model_; }

 protected:
  ChoiceUnitDialog(int32_t templateId, std::unique_ptr<UnitChoiceModel> model,
                   const std::vector<std::pair<int32_t, int32_t>>& choices, QWidget* owner);
  void accept() override;

 private:
  UnitControls ReadControls() const;
  // The controls read into the model; false (after the message) when a
  // number cannot be read.
  bool Take();
  void Fill();
  void ChoiceClicked(int32_t index);
  void SystemClicked(int32_t system);

  std::unique_ptr<UnitChoiceModel> model_;
  ForceUnitModel* force_ = nullptr;
  QButtonGroup* choices_ = nullptr;
  QButtonGroup* technical_ = nullptr;
  QButtonGroup* systems_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* abbreviation_ = nullptr;
  QLineEdit* factor_ = nullptr;
  QLineEdit* kgf_ = nullptr;
};

class CUnitaMisuraLin final : public ChoiceUnitDialog {
  Q_OBJECT
 public:
  explicit CUnitaMisuraLin(QWidget* owner);
};

class CUnitaMisuraForza final : public ChoiceUnitDialog {
  Q_OBJECT
 public:
  explicit CUnitaMisuraForza(QWidget* owner);
  ForceUnitModel& Force() { return static_cast<ForceUnitModel&>(Model()); }
};

class CUnitaMisuraDerivata final : public ChoiceUnitDialog {
  Q_OBJECT
 public:
  CUnitaMisuraDerivata(int32_t group, QWidget* owner);
};

class CUnitaMisuraAng final : public UnitDialog {
  Q_OBJECT

 public:
  explicit CUnitaMisuraAng(QWidget* owner);
  ~CUnitaMisuraAng() override;
  AngleUnitModel& Model() { return model_; }

 protected:
  void accept() override;

 private:
  void Take();
  void Fill();

  AngleUnitModel model_;
  QButtonGroup* choices_ = nullptr;
  QLineEdit* abbreviation_ = nullptr;
};

// The dialog of a units command (21110-21129) over the window that has the
// user's attention; returns when it closed. Other commands open nothing.
void RunUnitDialog(int32_t command);

}  // namespace ek::qt
