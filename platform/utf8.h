// UTF-8, the file system's encoding of paths, to and from UTF-16, the
// encoding of the texts shown to the user (a path named in a message).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ek::platform {

// Characters beyond the first plane become surrogate pairs; a byte that
// begins no well-formed sequence (a name on the disk in another encoding)
// becomes U+FFFD, so the text shown stands for the bytes without hiding
// that one of them is not a character.
std::u16string Utf8ToUtf16(std::string_view text);
// A lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// The bytes of one code point (at most U+10FFFF) added to out.
void AppendUtf8(std::string& out, uint32_t cp);

}  // namespace ek::platform
