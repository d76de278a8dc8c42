// The small dialogs of the grid mask's commands: the series (20010), the
// interleaved series with its one-row grid of increments (20011) and the
// rows to insert (20007). They only collect values; the mask dialog's core
// applies them.
#pragma once

#include <QDialog>

#include <memory>

#include "shell/core/mask_dialog_core.h"
#include "shell/core/mask_dialog_series.h"
#include "shell/qt/grid_wnd.h"

class QLineEdit;
class QRadioButton;
class QPushButton;

namespace ek::qt {

class CMaskInputSerieDlg final : public QDialog {
 public:
  CMaskInputSerieDlg(SeriesDialogData& values, QWidget* parent);
  QRadioButton* Rows() { return rows_; }
  QRadioButton* Columns() { return columns_; }
  QLineEdit* Increment() { return increment_; }
  void accept() override;

 private:
  SeriesDialogData& data_;
  QRadioButton* rows_;
  QRadioButton* columns_;
  QLineEdit* increment_;
};

class CMaskInputSerieIntercalataDlg final : public QDialog {
 public:
  CMaskInputSerieIntercalataDlg(InterleavedDialogData& values, QWidget* parent);
  ~CMaskInputSerieIntercalataDlg() override;
  QLineEdit* RowStep() { return rowStep_; }
  CLVGridWnd* Grid() { return grid_; }
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  InterleavedDialogData& data_;
  std::unique_ptr<InterleavedSeriesOwner> owner_;
  CLVGridWnd* grid_ = nullptr;
  QLineEdit* rowStep_;
  GridStartFocus startFocus_;
};

class CDOCMaskAddrowDlg final : public QDialog {
 public:
  CDOCMaskAddrowDlg(InsertDialogData& values, QWidget* parent);
  QLineEdit* Number() { return number_; }
  QLineEdit* StartRow() { return start_; }
  void accept() override;

 private:
  InsertDialogData& data_;
  QLineEdit* number_;
  QLineEdit* start_;
};

}  // namespace ek::qt
