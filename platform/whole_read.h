// Whole reads of a file: an open file read from its start, or the file at
// a path read only when it is a regular file of at most a limit. Nothing
// here is fatal: every failure is a return value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace ek::platform {

// How a whole read of an open file ended.
enum class WholeRead : int32_t {
  kWhole = 0,  // the whole file is in out
  kNotOpen,    // the handle is not one of an open file
  kTooLarge,   // the file is larger than the limit: nothing of it was read
  kFailed,     // the system refused its size, the move to its start or a read
  kCut,        // a read ended before the size the file had, with no error:
               // the file changes as it is read (a writer that takes no lock)
};

struct [[nodiscard]] WholeReadResult {
  WholeRead outcome = WholeRead::kNotOpen;
  int error = 0;  // kFailed: the error number the system gave; 0 otherwise
  bool Whole() const { return outcome == WholeRead::kWhole; }
};

// The whole content of an open file, read from its start, and how the read
// ended; out is empty unless the file was read whole. A file larger than the
// limit is refused before a byte of it is read.
WholeReadResult ReadWholeOpenFile(FileHandle handle, std::vector<std::byte>& out, int64_t limit);

// How ReadBoundedFile ended.
enum class BoundedRead : int32_t {
  kWhole = 0,  // the whole file is in out
  kMissing,   // nothing stands at the path
  kRefused,   // not a regular file (a folder, a FIFO, a device), or it cannot be opened or read
  kTooLarge,  // a regular file of more than the limit
};

// The whole file at the path (a link is followed), read only when it is a
// regular file of at most limit bytes. It is opened without waiting on
// whatever stands there (a FIFO or a device in its place never blocks the
// caller), without taking its lock, and closed again at once. Its size is
// known before anything is read: a larger file is refused without a byte
// read, and never more than limit bytes are read. out is empty unless kWhole.
BoundedRead ReadBoundedFile(std::string_view path, int64_t limit, std::vector<std::byte>& out);
// The same for a file of the program's own under the user's folders, whose
// name need not fit a path record.
BoundedRead ReadBoundedNativeFile(const std::string& native, int64_t limit, std::vector<std::byte>& out);

}  // namespace ek::platform
