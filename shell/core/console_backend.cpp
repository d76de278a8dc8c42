#include "shell/core/console_backend.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/cp1252.h"
#include "shell/core/text_files.h"

namespace ek {
namespace {

class ConsoleBackend final : public BridgeBackend {
 public:
  void FatalError(std::string_view identifier) override {
    std::fprintf(stderr, "EK: fatal internal error: %.*s\n", static_cast<int>(identifier.size()),
                 identifier.data());
    std::fflush(stderr);
    std::_Exit(1);
  }
  int32_t ShowDlgInput(MaskPointer, int32_t) override { return kDlgCancel; }
  int32_t ShowMaskInput(MaskPointer, int32_t) override { return kDlgCancel; }
  int32_t ShowMessageBox(uint32_t, std::string_view text, std::string_view caption,
                         uint32_t type) override {
    const std::string captionUtf8 = platform::Cp1252ToUtf8(caption);
    const std::string textUtf8 = platform::Cp1252ToUtf8(text);
    std::fprintf(stderr, "[%s] %s\n", captionUtf8.c_str(), textUtf8.c_str());
    return (type & 0xF) == kMbYesNo ? kIdNo : kIdOk;
  }
  // The list is written once it is read whole: a read that fails says so
  // instead, with nothing of the list.
  void ShowErrorStream(uint32_t file, int32_t) override {
    std::string text;
    if (!ReadToEndOrSay(file, text)) return;
    const std::string utf8 = platform::Cp1252ToUtf8(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  }
  int32_t ShowSelectList(const std::string*, int32_t, int32_t, int32_t) override { return 0; }
  int32_t Progress(std::string_view, int32_t, int32_t) override { return 0; }
  // No file dialog on the console: every request is cancelled.
  bool RunFileDialog(const FileDialogRequest&, std::string&) override { return false; }
};

}  // namespace

BridgeBackend& ConsoleBridgeBackend() {
  static ConsoleBackend backend;
  return backend;
}

}  // namespace ek
