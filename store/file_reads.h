// Reads of the program's data files (documents, units files, language
// tables, section databases) from an open file. A read that the operating
// system refuses (an input or output error) is a failure, never the end of
// the file: nothing of what came before it is taken, the file is not read,
// and the user is told with 18517 "<path>\nImpossibile aprire il file.".
// Whatever was to be read into stays as it was. A file that reads but holds
// what no version wrote is another thing: the callers refuse it with 18511.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/file.h"

namespace ek {

// The first 24 bytes of the open file, read from its start (24 zero bytes
// when it holds fewer: no header), and its size. False when its size or the
// read fails: that is no short file, and the caller says so (below).
[[nodiscard]] bool ReadHeaderBytes(platform::FileHandle handle, std::byte (&first)[24], int64_t& size);

// The whole open file from its start into bytes. False, bytes empty and the
// user told naming the path, when a read fails (18517) or the file is larger
// than the limit (18511: a damaged file, refused before a byte is read).
[[nodiscard]] bool ReadWholeDataFile(platform::FileHandle handle, const char* path, int64_t limit,
                                     std::vector<std::byte>& bytes);

// 18517 naming the path (UTF-8, up to its first zero): the file could not
// be read.
void ReportUnreadableFile(const char* path);

}  // namespace ek
