/*
 * Routes the application layer's requests for dialogs, messages and progress to one process-wide
 * backend pointer, after tidying their arguments: null texts become empty and list indices outside
 * the entries become 0. Two thread-local flags decide how a failure ends. On a worker thread a
 * fatal error is thrown, and inside a command scope short memory is thrown too; otherwise the
 * process ends. A backend must therefore be installed before the main thread asks for a service.
 */
#include "bridge/bridge.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/cp1252.h"

namespace ek {
namespace {

// Returns a reference to the pointer itself, so that InstallBridgeBackend can assign through it;
// the local static is ready even for a call made during static initialisation.
BridgeBackend*& Installed() {
  static BridgeBackend* backend = nullptr;
  return backend;
}

// Set while a WorkerThreadScope lives on the thread.
thread_local bool t_onWorker = false;

// The backend a service goes to; without one, or on a worker thread, the
// service itself is the fatal error.
BridgeBackend& Backend(std::string_view service) {
  // FatalError does not return, so the dereference below only ever meets a backend that is there.
  if (Installed() == nullptr || t_onWorker) FatalError(service);
  return *Installed();
}

}  // namespace

BridgeBackend* InstallBridgeBackend(BridgeBackend* backend) {
  BridgeBackend* old = Installed();
  Installed() = backend;
  return old;
}

BridgeBackend* InstalledBridgeBackend() { return Installed(); }

void FatalError(const char* name, int32_t length) {
  const size_t n = name == nullptr || length < 0 ? 0 : static_cast<size_t>(length);
  FatalError(std::string_view(name == nullptr ? "" : name, n));
}

WorkerThreadScope::WorkerThreadScope() { t_onWorker = true; }

WorkerThreadScope::~WorkerThreadScope() { t_onWorker = false; }

namespace {
// Set while a CommandMemoryScope that ends its command is the innermost one
// on the thread.
thread_local bool t_memoryShortEnds = false;
}  // namespace

// Keeps the outer scope's value, so that nested scopes unwind correctly: true, then false inside,
// then true again once the inner one ends.
CommandMemoryScope::CommandMemoryScope(bool ends) : outer_(t_memoryShortEnds) { t_memoryShortEnds = ends; }

CommandMemoryScope::~CommandMemoryScope() { t_memoryShortEnds = outer_; }

bool MemoryShortEndsCommand() { return t_memoryShortEnds || t_onWorker; }

void RaiseMemoryShort(std::string_view identifier) {
  if (MemoryShortEndsCommand()) throw MemoryShort{};
  FatalError(identifier);
}

// The worker test comes first, so that a worker's error never reaches the backend, which belongs
// to the main thread.
void FatalError(std::string_view name) {
  if (t_onWorker) throw WorkerFatalError{std::string(name)};
  if (Installed() == nullptr) {
    std::fprintf(stderr, "EK: fatal internal error: %.*s\n", static_cast<int>(name.size()), name.data());
    // _Exit runs no destructors or exit handlers, so the message is flushed by hand.
    std::fflush(stderr);
    std::_Exit(1);
  }
  Installed()->FatalError(name);
  // A backend that returns breaks the contract: end the process anyway.
  std::_Exit(1);
}

void ShowDlgInput(MaskPointer mask, int32_t flags, int32_t& result) {
  result = Backend("ShowDlgInput").ShowDlgInput(mask, flags);
}

void ShowMaskInput(MaskPointer mask, int32_t flags, int32_t& result) {
  result = Backend("ShowMaskInput").ShowMaskInput(mask, flags);
}

int32_t ShowMessageBox(uint32_t owner, const char* text, const char* caption, uint32_t type) {
  return Backend("ShowMessageBox").ShowMessageBox(owner, text == nullptr ? "" : text,
                                               caption == nullptr ? "" : caption, type);
}

void ShowErrorStream(uint32_t file, int32_t captionId) {
  Backend("ShowErrorStream").ShowErrorStream(file, captionId);
}

void ShowSelectList(const char16_t* texts, int32_t count, int32_t slotBytes, int32_t captionId,
                    int32_t& index) {
  std::vector<std::string> entries;
  // Slots are stepped in whole UTF-16 units: 64 bytes give 32 units, and a slot of under 2 bytes
  // gives an empty list.
  const int32_t slotUnits = slotBytes / 2;
  if (texts != nullptr && count > 0 && slotUnits > 0) {
    entries.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      const char16_t* slot = texts + static_cast<size_t>(i) * static_cast<size_t>(slotUnits);
      // The search stops at the slot's end, so a text that fills its slot without a zero is taken
      // whole.
      int32_t n = 0;
      while (n < slotUnits && slot[n] != 0) ++n;
      entries.push_back(platform::Utf16ToCp1252(std::u16string_view(slot, static_cast<size_t>(n))));
    }
  }
  const int32_t initial = index >= 1 && index <= static_cast<int32_t>(entries.size()) ? index : 0;
  const int32_t chosen = Backend("ShowSelectList").ShowSelectList(
      entries.data(), static_cast<int32_t>(entries.size()), captionId, initial);
  index = chosen >= 1 && chosen <= static_cast<int32_t>(entries.size()) ? chosen : 0;
}

void ProgressService(const char* text, int32_t value, int32_t operation, int32_t& cancel) {
  // Unknown operations leave before Backend is asked, so they do nothing even where no backend is
  // installed.
  if (operation < kProgressCreateNoCancel || operation > kProgressDestroy) return;
  const int32_t flag = Backend("ProgressService").Progress(text == nullptr ? "" : text, value, operation);
  // Creating or destroying the dialog leaves the caller's cancel as it was.
  if (operation == kProgressStep) cancel = flag != 0 ? 1 : 0;
}

bool RunFileDialog(const FileDialogRequest& request, std::string& path) {
  path.clear();
  return Backend("RunFileDialog").RunFileDialog(request, path);
}

void WideToAnsiTrimmed(const char16_t* text, std::string& out, int32_t units) {
  out.clear();
  if (text == nullptr || units <= 0) return;
  out = platform::Utf16ToCp1252(std::u16string_view(text, static_cast<size_t>(units)));
  // The cut comes before the trimming, so blanks in front of the zero go too: "AB  " followed by a
  // zero and leftovers becomes "AB".
  const size_t zero = out.find('\0');
  if (zero != std::string::npos) out.resize(zero);
  while (!out.empty() && (out.back() == ' ' || out.back() == '\t' || out.back() == '\r' ||
                          out.back() == '\n' || out.back() == '\v' || out.back() == '\f')) {
    out.pop_back();
  }
}

int32_t CDOCMainFrame::ModalFlag(int32_t) { return 0; }

}  // namespace ek
