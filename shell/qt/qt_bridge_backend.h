// The bridge's backend in the program: message boxes over the window that
// has the user's attention, the list to pick a text from, the progress
// window of a long calculation, the text window on a list of messages, the
// file dialogs, and the fatal-error box that ends the process. The mask dialogs answer as on
// the console until their windows exist.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/bridge.h"

namespace ek::qt {

class QtBridgeBackend : public BridgeBackend {
 public:
  void FatalError(std::string_view identifier) override;
  int32_t ShowDlgInput(MaskPointer mask, int32_t flags) override;
  int32_t ShowMaskInput(MaskPointer mask, int32_t flags) override;
  int32_t ShowMessageBox(uint32_t owner, std::string_view text, std::string_view caption, uint32_t type) override;
  void ShowErrorStream(uint32_t file, int32_t captionId) override;
  int32_t ShowSelectList(const std::string* entries, int32_t count, int32_t captionId, int32_t initial) override;
  int32_t Progress(std::string_view text, int32_t value, int32_t operation) override;
  bool RunFileDialog(const FileDialogRequest& request, std::string& path) override;
};

}  // namespace ek::qt
