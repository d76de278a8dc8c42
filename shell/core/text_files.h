// The shell's reads and writes of whole text files: the text of a file from
// a handle's position to its end, the text of a file by its path, and a
// file's text replaced so that a failed write leaves the old text in place.
// A read that fails is no end of the file: nothing read before it is taken.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ek {

// Reads from the handle's current position until a read gives no bytes.
// False, text empty, when a read fails: what came before is not the file's
// text. The handle stays open.
bool ReadToEnd(uint32_t file, std::string& text);

// ReadToEnd; a read that fails is told, 18517 naming the handle's file.
bool ReadToEndOrSay(uint32_t file, std::string& text);

// How the text of a file by its path was read.
enum class TextRead { kWhole, kNotOpened, kFailed };

// The whole file (exclusive: not while another writes it, who is waited for
// a moment; others may read it too): kWhole with its text; kNotOpened when
// it cannot be opened, kFailed when a read of it fails, text empty then.
// Nothing is told.
TextRead ReadFileText(const std::string& path, std::string& text, bool exclusive);

// ReadFileText, true when it read the file.
bool ReadWholeTextFile(const std::string& path, std::string& text, bool exclusive);

// Replaces the file's text as the platform replaces a file
// (platform::FileSaveReplacing, without a backup): a new file beside it,
// flushed, renamed over the path. True once the new text is under the name,
// also when the close or the flush of the folder after the rename failed:
// the text is there to be read back. False when a step before failed: the
// file at the path is then as it was, and the new file gone.
bool ReplaceFileText(const std::string& path, std::string_view text);

}  // namespace ek
