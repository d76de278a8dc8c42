// The tabular mask dialog (template 20005): the mask's rows in a grid, the
// closing buttons of its layout, the arrow buttons of the Enter direction
// while a cell is edited, a status bar with the help of the current field,
// the accelerators of copy and paste in every window inside it, and its size
// kept per mask. The rules are the dialog's core (shell/core/mask_dialog_core.h).
#pragma once

#include <QDialog>
#include <QPointer>
#include <QRect>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "commands/mask_record.h"
#include "shell/core/mask_dialog_core.h"
#include "shell/qt/grid_wnd.h"

class QButtonGroup;
class QLabel;
class QPushButton;
class QStatusBar;

namespace ek::qt {

// A rectangle of a dialog template in pixels: dialog units are a quarter of
// the font's average character width across and an eighth of its height down.
QRect DialogRect(const QFont& font, int x, int y, int width, int height);

class CDOCMaskInputDlg final : public QDialog, public MaskDialogHost {
  Q_OBJECT

 public:
  CDOCMaskInputDlg(MaskRecord& mask, int32_t flags, QWidget* parent,
                   MaskCallbacks callbacks = MaskCallbacks::Application());
  ~CDOCMaskInputDlg() override;

  MaskDialogCore& Core() { return core_; }
  CLVGridWnd* Grid() { return grid_; }
  QPushButton* Button(int32_t id);
  QLabel* StatusPane() { return statusPane_; }
  // The smallest client size.
  QSize MinimumClientSize() const { return minimum_; }
  // True until the start timer has come (GridStartFocus).
  bool StartPending() const { return startFocus_.Pending(); }

  // ---- MaskDialogHost ----
  void SetStatusText(const std::string& text) override;
  void ShowArrowButtons(bool shown) override;
  void EndDialog(int32_t code) override;
  bool HasClipboardText() override;
  bool GetClipboardText(std::string& text) override;
  bool SetClipboardText(const std::string& text) override;
  int32_t TrackContextMenu(const std::vector<MaskMenuItem>& menu, int32_t x, int32_t y) override;
  bool RunSeriesDialog(SeriesDialogData& data) override;
  bool RunInterleavedDialog(InterleavedDialogData& data) override;
  bool RunInsertDialog(InsertDialogData& data) override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  void Relayout() override;
  int32_t DialogTextWidth(std::string_view text) override;
  int32_t DialogTextHeight(std::string_view text) override;

  // Esc and the window's close request do nothing.
  void reject() override {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void LayoutNow();
  // The client width beside a heading line's text.
  int32_t HeadingBeside();
  QPushButton* MakeButton(int32_t id, const QString& text, int x, int y, int w, int h);

  MaskDialogCore core_;
  std::map<int32_t, QPushButton*> buttons_;
  CLVGridWnd* grid_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
  QLabel* statusPane_ = nullptr;
  QButtonGroup* arrows_ = nullptr;
  QSize minimum_;
  int32_t bottomGap_ = 8;
  int32_t buttonHeight_ = 0;
  GridStartFocus startFocus_;
  std::string section_;  // "MKInput#<mask id>"
};

}  // namespace ek::qt
