// The report chapters and result views that the commands ask for belong to
// the reports and drawings, a layer above this one: they are reached through
// this table, which that layer fills at start-up. Unset, a view request only
// records the view pair and the reports write nothing.
#pragma once

#include <cstdint>

#include "input/command_state.h"

namespace ek {

struct OutputHooks {
  // Records the pair as LastViewPair, writes the drawing of each non-zero kind
  // and sets the result's drawings flag.
  void (*showResultView)(CommandResult& result, ViewKind first, ViewKind second) = nullptr;
  // An empty line, the title (128 units), as many "_" as it has units, an empty line.
  void (*writeTitleUnderlined)(const char16_t* title) = nullptr;
  // The data and results chapters into the current output file.
  void (*reportDataChapter)(int32_t partFlag) = nullptr;
  void (*reportResultsChapter)(int32_t partFlag) = nullptr;
};

// The table in force; the process-state reset empties it.
OutputHooks& OutHooks();

// The callers the commands use.
void RequestResultView(CommandResult& result, ViewKind first, ViewKind second);
void RequestTitleUnderlined(const char16_t* title);
void RequestDataChapter(int32_t partFlag);
void RequestResultsChapter(int32_t partFlag);

}  // namespace ek
