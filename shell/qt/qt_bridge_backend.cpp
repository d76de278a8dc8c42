#include "shell/qt/qt_bridge_backend.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands/mask_record.h"
#include "resources/string_ids.h"
#include "shell/core/console_backend.h"
#include "shell/core/memory_short.h"
#include "shell/qt/box_owner.h"
#include "shell/qt/file_dialog_port.h"
#include "shell/qt/input_form_dialog.h"
#include "shell/qt/mask_dialog.h"
#include "shell/qt/progress_dlg.h"
#include "shell/qt/qt_text.h"
#include "shell/qt/screen_fit.h"
#include "shell/qt/select_list_dlg.h"
#include "shell/qt/text_windows.h"

namespace ek::qt {
namespace {

enum : int32_t {
  kIdAbort = 3,
  kIdRetry = 4,
  kIdIgnore = 5,
};

QMessageBox::Icon IconOf(uint32_t type) {
  switch (type & 0xF0) {
    case 0x10: return QMessageBox::Critical;
    case 0x20: return QMessageBox::Question;
    case 0x30: return QMessageBox::Warning;
    case 0x40: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// A message box that stands centred over the window it belongs to: placed
// once its own show has given it its size, before it is mapped.
class CMessageBox final : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    if (event->spontaneous()) return;
    // The box takes the size of its texts and buttons when its layout is
    // asked for, which would come after it is mapped: asked here, so that it
    // is placed at its own size.
    QEvent layout(QEvent::LayoutRequest);
    QApplication::sendEvent(this, &layout);
    CentreOverOwner(this);
  }
};

}  // namespace

void QtBridgeBackend::FatalError(std::string_view name) {
  // The identifier's characters up to a zero among them.
  const std::string_view identifier = name.substr(0, name.find('\0'));
  std::fprintf(stderr, "EK: fatal internal error: %.*s\n", static_cast<int>(identifier.size()), identifier.data());
  std::fflush(stderr);
  CMessageBox box(QMessageBox::Warning, Text(kStrAppTitle), FromAnsi(identifier), QMessageBox::Ok, BoxOwner());
  box.setTextFormat(Qt::PlainText);
  box.button(QMessageBox::Ok)->setText(Text(kStrOk));
  // The box is read with the normal cursor, whatever the command showed.
  while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
  box.exec();
  // The program's own end (scratch file, profile) does not run.
  std::exit(1);
}

int32_t QtBridgeBackend::ShowDlgInput(MaskPointer mask, int32_t flags) { return RunInputForm(MaskOf(mask), flags); }

int32_t QtBridgeBackend::ShowMaskInput(MaskPointer mask, int32_t flags) {
  MaskRecord& record = MaskOf(mask);
  // The command's wait cursor gives way to the normal one while the dialog
  // is open, and comes back after it.
  int32_t waits = 0;
  while (QApplication::overrideCursor() != nullptr) {
    QApplication::restoreOverrideCursor();
    ++waits;
  }
  int32_t result = kDlgCancel;
  {
    CDOCMaskInputDlg dialog(record, flags, BoxOwner());
    result = dialog.exec();
  }
  for (int32_t i = 0; i < waits; ++i) QApplication::setOverrideCursor(Qt::WaitCursor);
  // Memory refused to one of the mask's events ends the command now.
  ResumeMemoryShort();
  return result;
}

int32_t QtBridgeBackend::ShowMessageBox(uint32_t, std::string_view text, std::string_view caption, uint32_t type) {
  CMessageBox box(IconOf(type), FromAnsi(caption), FromAnsi(text), QMessageBox::NoButton, BoxOwner());
  box.setTextFormat(Qt::PlainText);
  struct Button {
    QMessageBox::StandardButton button;
    int32_t answer;
    int32_t textId;
  };
  std::vector<Button> buttons;
  int32_t escape = 0;
  switch (type & 0xF) {
    case 1: buttons = {{QMessageBox::Ok, kIdOk, kStrOk}, {QMessageBox::Cancel, kIdCancel, kStrCancel}}; escape = 1; break;
    case 2:
      buttons = {{QMessageBox::Abort, kIdAbort, kStrAbort}, {QMessageBox::Retry, kIdRetry, kStrRetry},
                 {QMessageBox::Ignore, kIdIgnore, kStrIgnore}};
      escape = -1;
      break;
    case 3:
      buttons = {{QMessageBox::Yes, kIdYes, kStrYes}, {QMessageBox::No, kIdNo, kStrNo},
                 {QMessageBox::Cancel, kIdCancel, kStrCancel}};
      escape = 2;
      break;
    case 4: buttons = {{QMessageBox::Yes, kIdYes, kStrYes}, {QMessageBox::No, kIdNo, kStrNo}}; escape = -1; break;
    case 5: buttons = {{QMessageBox::Retry, kIdRetry, kStrRetry}, {QMessageBox::Cancel, kIdCancel, kStrCancel}}; escape = 1; break;
    default: buttons = {{QMessageBox::Ok, kIdOk, kStrOk}}; escape = 0; break;
  }
  for (const Button& b : buttons) box.addButton(b.button)->setText(Text(b.textId));
  box.setDefaultButton(buttons.front().button);
  // Esc answers as the system's box does: the Cancel or only button; a
  // question without Cancel has no answer for it.
  if (escape >= 0) {
    box.setEscapeButton(buttons[static_cast<size_t>(escape)].button);
  } else {
    box.setEscapeButton(static_cast<QAbstractButton*>(nullptr));
  }
  for (;;) {
    box.exec();
    ResumeMemoryShort();
    const QAbstractButton* clicked = box.clickedButton();
    for (const Button& b : buttons) {
      if (clicked != nullptr && box.standardButton(const_cast<QAbstractButton*>(clicked)) == b.button) return b.answer;
    }
    if (escape >= 0) return buttons[static_cast<size_t>(escape)].answer;
  }
}

void QtBridgeBackend::ShowErrorStream(uint32_t file, int32_t captionId) { ShowErrorStreamWindow(file, captionId); }

int32_t QtBridgeBackend::ShowSelectList(const std::string* entries, int32_t count, int32_t captionId, int32_t initial) {
  return RunSelectList(entries, count, captionId, initial);
}

int32_t QtBridgeBackend::Progress(std::string_view text, int32_t value, int32_t operation) {
  return RunProgress(text, value, operation);
}

bool QtBridgeBackend::RunFileDialog(const FileDialogRequest& request, std::string& path) {
  return RunQtFileDialog(request, path);
}

}  // namespace ek::qt
