// What a menu command hands back to the frame: the command dispatchers
// (input/dispatch.h) fill it, the result views (output/result_views.h) mark
// the drawings they wrote, and the shell opens the text window and the
// drawings it names.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ek {

// The 16-byte block a command of the "&Inserisci" and "&Analisi" menus
// returns to the frame.
struct CommandResult {
  int32_t captionId = 0;     // caption of the text window on the temporary file; 0 none
  int32_t fileHandle = 0;    // in: the command's temporary file, kept unchanged
  int32_t reserved = 0;      // always 0
  int32_t drawingsFlag = 0;  // 1 when at least one drawing file was written
};
static_assert(sizeof(CommandResult) == 16);
static_assert(offsetof(CommandResult, drawingsFlag) == 12);

}  // namespace ek
