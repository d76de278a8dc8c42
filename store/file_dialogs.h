// The open and save dialogs of the documents and their exports.
#pragma once

#include <cstdint>

namespace ek {

// Filters from the type-name and pattern ids, then "all files". The chosen
// path (UTF-8, as the file system names it) goes into path (cleared first).
// Returns 1 when a file was chosen, 0 when cancelled, or when the chosen
// path does not fit the buffer whole, which a message says (29007).
int32_t OpenFileDialog(uint32_t owner, uint32_t resource, int32_t typeNameId, int32_t patternId,
                       int32_t titleId, char* path, int32_t pathLength);
// flags bit 1: ask before overwriting.
int32_t SaveFileDialog(uint32_t owner, uint32_t resource, int32_t typeNameId, int32_t patternId,
                       int32_t titleId, char* path, int32_t pathLength, int32_t flags);
// mode 1 open, 2 save; any other mode shows nothing and returns the mode.
int32_t FileDialog(uint32_t owner, uint32_t resource, int32_t typeNameId, int32_t patternId,
                   int32_t titleId, char* path, int32_t pathLength, int32_t flags, int32_t mode);

}  // namespace ek
