/*
 * Passes requests for dialogs, message boxes, lists, progress and fatal errors to one backend, the
 * installed one or else a console backend that answers without a user. The free functions tidy the
 * arguments on the way in (null text becomes empty, UTF-16 slots become Windows-1252 strings) and
 * bring list and cancel results into range on the way back. The installed pointer is shared by the
 * whole process without a lock and looked up at each call, so a newly installed backend serves
 * from the next call on.
 */
#include "shell/core/bridge/bridge.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/cp1252.h"
#include "platform/file.h"
#include "store/unit_record.h"

namespace ek {
namespace {

class ConsoleBackend final : public BridgeBackend {
 public:
  void FatalError(std::string_view identifier) override {
    std::fprintf(stderr, "EK: fatal internal error: %.*s\n", static_cast<int>(identifier.size()),
                 identifier.data());
    // _Exit runs no destructors or exit handlers and may leave stream buffers unwritten, hence the
    // flush before it.
    std::fflush(stderr);
    std::_Exit(1);
  }
  int32_t ShowDlgInput(MaskRecord&, int32_t) override { return kDlgCancel; }
  int32_t ShowMaskInput(MaskRecord&, int32_t) override { return kDlgCancel; }
  int32_t ShowMessageBox(uint32_t, std::string_view text, std::string_view caption,
                         uint32_t type) override {
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
    // The low four bits give the set of buttons; the mask keeps icon flags out of the comparison.
    return (type & 0xF) == kMbYesNo ? kIdNo : kIdOk;
  }
  void ShowErrorStream(uint32_t file, int32_t) override {
    char buf[4096];
    for (;;) {
      const int64_t n = platform::FileRead(file, buf, sizeof buf);
      if (n <= 0) break;
      // Windows-1252 has one byte per character, so the end of a block never splits one.
      const std::string text = platform::Cp1252ToUtf8(std::string_view(buf, static_cast<size_t>(n)));
      std::fwrite(text.data(), 1, text.size(), stderr);
    }
  }
  int32_t ShowSelectList(const std::string*, int32_t, int32_t, int32_t) override { return 0; }
  int32_t Progress(std::string_view, int32_t, int32_t) override { return 0; }
  // Choice 12 gives 12 / 10 = 1 and so factor * second; choice 25 gives 2 and factor alone.
  double EffectiveForceFactor(const UnitRecord& force) override {
    // The tens digit of the choice byte is the system of units; 1 is the
    // technical system, whose force unit is the kilogram-force.
    return (force.choice / 10) % 10 == 1 ? force.factor * force.second : force.factor;
  }
};



BridgeBackend*& Installed() {
  static BridgeBackend* backend = nullptr;
  return backend;
}

}  // namespace

BridgeBackend& ConsoleBridgeBackend() {
  static ConsoleBackend backend;
  return backend;
}

// The caller keeps ownership: the backend must live while installed, and the returned one can be
// put back later. nullptr brings the console backend back.
BridgeBackend* InstallBridgeBackend(BridgeBackend* backend) {
  BridgeBackend* old = Installed();
  Installed() = backend;
  return old;
}

BridgeBackend& CurrentBridgeBackend() {
  return Installed() != nullptr ? *Installed() : ConsoleBridgeBackend();
}

void FatalError(const char* name, int32_t length) {
  const size_t n = name == nullptr || length < 0 ? 0 : static_cast<size_t>(length);
  FatalError(std::string_view(name == nullptr ? "" : name, n));
}

void FatalError(std::string_view name) {
  CurrentBridgeBackend().FatalError(name);
  // A backend that returns breaks the contract: end the process anyway.
  std::_Exit(1);
}

void ShowDlgInput(MaskRecord& mask, int32_t flags, int32_t& result) {
  result = CurrentBridgeBackend().ShowDlgInput(mask, flags);
}

void ShowMaskInput(MaskRecord& mask, int32_t flags, int32_t& result) {
  result = CurrentBridgeBackend().ShowMaskInput(mask, flags);
}

int32_t ShowMessageBox(uint32_t owner, const char* text, const char* caption, uint32_t type) {
  return CurrentBridgeBackend().ShowMessageBox(owner, text == nullptr ? "" : text,
                                               caption == nullptr ? "" : caption, type);
}

void ShowErrorStream(uint32_t file, int32_t captionId) {
  CurrentBridgeBackend().ShowErrorStream(file, captionId);
}

// The texts lie in slots of equal size: with slotBytes 64 a slot has 32 units, and entry 2 (from
// 0) starts at unit 64. A slot without a zero is taken in full. index counts from 1, and 0 means
// no choice, both ways.
void ShowSelectList(const char16_t* texts, int32_t count, int32_t slotBytes, int32_t captionId,
                    int32_t& index) {
  std::vector<std::string> entries;
  const int32_t slotUnits = slotBytes / 2;
  if (texts != nullptr && count > 0 && slotUnits > 0) {
    entries.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      const char16_t* slot = texts + static_cast<size_t>(i) * static_cast<size_t>(slotUnits);
      int32_t n = 0;
      while (n < slotUnits && slot[n] != 0) ++n;
      entries.push_back(platform::Utf16ToCp1252(std::u16string_view(slot, static_cast<size_t>(n))));
    }
  }
  const int32_t initial = index >= 1 && index <= static_cast<int32_t>(entries.size()) ? index : 0;
  const int32_t chosen = CurrentBridgeBackend().ShowSelectList(
      entries.data(), static_cast<int32_t>(entries.size()), captionId, initial);
  index = chosen >= 1 && chosen <= static_cast<int32_t>(entries.size()) ? chosen : 0;
}

void ProgressService(const char* text, int32_t value, int32_t operation, int32_t& cancel) {
  if (operation < kProgressCreateNoCancel || operation > kProgressDestroy) return;
  const int32_t flag = CurrentBridgeBackend().Progress(text == nullptr ? "" : text, value, operation);
  // Other operations leave cancel untouched, so the caller must set it beforehand.
  if (operation == kProgressStep) cancel = flag != 0 ? 1 : 0;
}

void WideToAnsiTrimmed(const char16_t* text, std::string& out, int32_t units) {
  out.clear();
  if (text == nullptr || units <= 0) return;
  out = platform::Utf16ToCp1252(std::u16string_view(text, static_cast<size_t>(units)));
  const size_t zero = out.find('\0');
  if (zero != std::string::npos) out.resize(zero);
  // Trimming follows the cut at the zero, so blanks before the terminator go too: "kN \0xx" with 6
  // units gives "kN". Leading blanks stay.
  while (!out.empty() && (out.back() == ' ' || out.back() == '\t' || out.back() == '\r' ||
                          out.back() == '\n' || out.back() == '\v' || out.back() == '\f')) {
    out.pop_back();
  }
}

double EffectiveForceFactor(const UnitRecord& force) {
  return CurrentBridgeBackend().EffectiveForceFactor(force);
}

int32_t CDOCMainFrame::ModalFlag(int32_t) { return 0; }

}  // namespace ek
