// The progress window of a long calculation: a caption, a text of two
// lines, a bar of 0-100 and, when asked for, "Annulla", which sets the
// cancel flag that each step reports. Esc and the close box do nothing:
// the window stays until the calculation destroys it. It is modal to the
// whole program, so that nothing else starts while the calculation runs;
// a request to quit that comes meanwhile is kept until the command ends.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string_view>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ek::qt {

class CDOCProgressDlg : public QDialog {
  Q_OBJECT

 public:
  CDOCProgressDlg(QWidget* owner, bool withCancel, const QString& caption);
  ~CDOCProgressDlg() override;

  QProgressBar* Bar() const { return bar_; }
  QLabel* TextLine() const { return text_; }
  QPushButton* CancelButton() const { return cancel_; }

 public slots:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QProgressBar* bar_ = nullptr;
  QLabel* text_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// The progress service on the one window of the process (see
// shell/core/progress_state.h); returns the cancel flag of a step.
int32_t RunProgress(std::string_view text, int32_t value, int32_t operation);

// The open progress window; nullptr when there is none.
CDOCProgressDlg* ProgressWindow();

}  // namespace ek::qt
