// The atomic whole-file write of the store's files.
#pragma once

#include <cstddef>
#include <vector>

#include "store/file_io.h"

namespace ek {

// Makes the bytes the whole content of the open file at the path, so that
// the file on disk is always the old one or the new one whole (a new file is
// written beside it and renamed over it; without the path, or when the path
// is not the open file, the bytes are written in place from the start and the
// file ends after them). Without a handle (0), the file at the path is not
// open: the bytes are saved under the path in the same way
// (platform::FileSaveReplacing, no backup), a new file where none stands, and
// a write that fails leaves no file there that was not there before. False
// on any failure (nothing is fatal here).
bool WriteWholeFile(FileHandle handle, const char* path, const std::vector<std::byte>& bytes);

}  // namespace ek
