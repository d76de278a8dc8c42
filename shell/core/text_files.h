// The shell's reads and writes of whole text files: the text of a file from
// a handle's position to its end, the text of a file by its path, and a
// file's text replaced so that a failed write leaves the old text in place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ek {

// Reads from the handle's current position until a read gives no bytes or
// fails; what was read so far is kept. The handle stays open, at the end.
std::string ReadToEnd(uint32_t file);

// The whole file; false when it cannot be opened (exclusive: not while
// another writes it, who is waited for a moment; others may read it too).
bool ReadWholeFile(const std::string& path, std::string& text, bool exclusive);

// Replaces the file's text as the platform replaces a file
// (platform::FileSaveReplacing, without a backup): a new file beside it,
// flushed, renamed over the path. True once the new text is under the name,
// also when the close or the flush of the folder after the rename failed:
// the text is there to be read back. False when a step before failed: the
// file at the path is then as it was, and the new file gone.
bool ReplaceFileText(const std::string& path, std::string_view text);

}  // namespace ek
