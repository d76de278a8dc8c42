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
// file ends after them). False on any failure (nothing is fatal here).
bool WriteWholeFile(FileHandle handle, const char* path, const std::vector<std::byte>& bytes);

}  // namespace ek
