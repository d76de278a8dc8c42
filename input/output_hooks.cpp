/*
 * Forwards the commands' view and report requests to the functions in a shared table, and copes
 * with entries that are not set.
 */
#include "input/output_hooks.h"

#include "store/process_state.h"

namespace ek {

OutputHooks& OutHooks() {
  static OutputHooks hooks = [] {
    // Registered inside the initialiser, so it happens once, at the first use of the table; the
    // reset then assigns through the same reference.
    RegisterProcessReset([] { OutHooks() = OutputHooks{}; });
    return OutputHooks{};
  }();
  return hooks;
}

void RequestResultView(CommandResult& result, ViewKind first, ViewKind second) {
  if (OutHooks().showResultView != nullptr) {
    OutHooks().showResultView(result, first, second);
    return;
  }
  LastViewPair() = ViewPair{first, second};
}

void RequestTitleUnderlined(const char16_t* title) {
  if (OutHooks().writeTitleUnderlined != nullptr) OutHooks().writeTitleUnderlined(title);
}

void RequestDataChapter(int32_t partFlag) {
  if (OutHooks().reportDataChapter != nullptr) OutHooks().reportDataChapter(partFlag);
}

void RequestResultsChapter(int32_t partFlag) {
  if (OutHooks().reportResultsChapter != nullptr) OutHooks().reportResultsChapter(partFlag);
}

}  // namespace ek
