// The services of the application shell that the application layer calls.
// Each forwards to the backend installed at start-up: the shell's windows in
// the program, the shell's console backend before there is a window, a
// scripted backend in the tests. The application layer includes only this
// header of the shell (and bridge/fatal_error.h, which it includes), and
// this header names nothing of the layers above it: a mask record crosses it
// as an opaque pointer.
//
// With no backend installed, a fatal error prints its identifier on standard
// error and ends the process with exit code 1; any other service is itself a
// fatal error named after the service.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/fatal_error.h"

namespace ek {

// The input masks' record (708 bytes), which the bridge hands on unread.
using MaskPointer = void*;

// Message-box styles and answers, with the operating system's values.
enum : uint32_t {
  kMbOk = 0x0,
  kMbYesNo = 0x4,
  kMbIconError = 0x10,
  kMbIconWarning = 0x30,
};
enum : int32_t { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

// Results of the input form and the grid dialog.
enum : int32_t {
  kDlgOk = 1,
  kDlgCancel = 2,
  kDlgBack = 3,
  kDlgNext = 4,
  kDlgFinish = 5,
  kDlgGridUpdate = 6,
  kDlgFormUpdate = 7,
};

// Progress-dialog operations.
enum : int32_t {
  kProgressCreateNoCancel = 0,
  kProgressCreate = 1,
  kProgressStep = 2,
  kProgressDestroy = 3,
};

// A request for a file name.
struct FileDialogRequest {
  bool save = false;                 // a save dialog, else an open dialog
  std::u16string title;
  // (type name, pattern) pairs in the order shown, such as ("Armature (*.ARM)", "*.ARM").
  std::vector<std::pair<std::u16string, std::u16string>> filters;
  bool mustExist = false;            // open: the file and its folder must exist
  bool overwritePrompt = false;      // save: ask before replacing a file
  std::string initialPath;           // the name proposed (UTF-8, '/' separators); empty: none
};

class BridgeBackend {
 public:
  virtual ~BridgeBackend() = default;
  // Must not return: it ends the process or throws.
  virtual void FatalError(std::string_view identifier) = 0;
  // Returns the mask dialog's result code.
  virtual int32_t ShowDlgInput(MaskPointer mask, int32_t flags) = 0;
  virtual int32_t ShowMaskInput(MaskPointer mask, int32_t flags) = 0;
  // Texts are Windows-1252; returns the button pressed.
  virtual int32_t ShowMessageBox(uint32_t owner, std::string_view text, std::string_view caption,
                                 uint32_t type) = 0;
  // Shows the text of the open file from its current position.
  virtual void ShowErrorStream(uint32_t file, int32_t captionId) = 0;
  // entries are Windows-1252; initial is 1-based (0 or out of range: none).
  // Returns the chosen 1-based index, 0 for none or cancel.
  virtual int32_t ShowSelectList(const std::string* entries, int32_t count, int32_t captionId,
                                 int32_t initial) = 0;
  // Returns the dialog's cancel flag (0 or 1); only step operations report it.
  virtual int32_t Progress(std::string_view text, int32_t value, int32_t operation) = 0;
  // Returns true with the chosen path (UTF-8 as the file system names it,
  // '/' separators), false when cancelled.
  virtual bool RunFileDialog(const FileDialogRequest& request, std::string& path) = 0;
};

// Installs the backend (not owned); returns the previous one. nullptr leaves
// no backend installed.
BridgeBackend* InstallBridgeBackend(BridgeBackend* backend);
// The backend installed; nullptr when none is.
BridgeBackend* InstalledBridgeBackend();

// flags: bit 1 clear = a wizard page, 4 Back, 8 Next, 0x10 Finish, 0x20 a
// printer-setup button, 0x40 an update button.
void ShowDlgInput(MaskPointer mask, int32_t flags, int32_t& result);
void ShowMaskInput(MaskPointer mask, int32_t flags, int32_t& result);

int32_t ShowMessageBox(uint32_t owner, const char* text, const char* caption, uint32_t type);

void ShowErrorStream(uint32_t file, int32_t captionId);

// texts: count slots of slotBytes bytes each, each holding a zero-terminated
// UTF-16 text. index: in, the entry selected at the start; out, the choice or 0.
void ShowSelectList(const char16_t* texts, int32_t count, int32_t slotBytes, int32_t captionId,
                    int32_t& index);

// Operations 0/1 create the dialog, 2 moves the bar and reports the cancel
// flag, 3 destroys it; any other operation does nothing.
void ProgressService(const char* text, int32_t value, int32_t operation, int32_t& cancel);

// The file dialog of the request: true with the chosen path (UTF-8 as the
// file system names it, '/' separators), false when it was cancelled. The path is emptied first.
bool RunFileDialog(const FileDialogRequest& request, std::string& path);

// Converts exactly `units` units to Windows-1252, cuts at the first zero and
// removes trailing white space.
void WideToAnsiTrimmed(const char16_t* text, std::string& out, int32_t units);

// The main frame's modal-dialog word; the frame's window class lives in the shell.
struct CDOCMainFrame {
  static int32_t ModalFlag(int32_t value);
};

}  // namespace ek
