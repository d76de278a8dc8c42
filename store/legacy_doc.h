// Readers of the document formats 0, 1 and 2 that earlier versions wrote.
// They fill the packet store exactly as the current reader would; the
// document keeps only the title, the print font, the units, the elements,
// the imposed strains and the actions of such a file, and the settings of a
// new document. The next save writes the current format.
//
// Formats 1 and 2: FileHeader (24), old settings (288, not read), T and the
// title (T bytes of UTF-16), PrintFontRecord (60), the units block, P and P
// packets, each size, code, items, state and size bytes. Format 2 packets are
// in the stored form; format 1 element packets hold an old element record:
// type, items, rows, rows x R parameter bytes, items x I item bytes, and the
// group's imposed strains (24 bytes).
//
// Format 0: 252 bytes of header and old values (int32 B, the body's length,
// at offset 208), PrintFontRecord, the units block, then the body of B bytes:
// the title (int32 n, n units), 8 bytes, an 820-byte block (word 0: the
// elements' imposed strains are taken; words 6, 7, 8: rows of 4002, 4003,
// 4004), the six elements (groups 1, 2, 3, 6, 4, 5), the first-phase actions
// (24 bytes) and the rows of 4002, 4003 and 4004 (fixed part, int32 m, m units).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/box.h"
#include "store/document.h"
#include "store/file_io.h"
#include "store/units.h"

namespace ek {

// Everything a legacy document gives, read and checked before any of it
// replaces the document in memory. The box holds packets in stored form.
struct LegacyDocument {
  char16_t title[kTitleUnits] = {};
  PrintFontRecord font{};
  UnitRecordSet units{};
  Box box{};
};

// Reads a file image of the format into doc (whose units start as the
// records in force and whose box the caller has initialised); false when the
// file is damaged: truncated, or a count or size that does not fit its record.
bool ParseDocVersion0(const std::vector<std::byte>& file, LegacyDocument& doc);
bool ParseDocVersion1(const std::vector<std::byte>& file, LegacyDocument& doc);
bool ParseDocVersion2(const std::vector<std::byte>& file, LegacyDocument& doc);

// Reads the open file into the document's store and globals and puts the
// settings of a new document; true when read. A damaged file is refused with
// 18511 naming the path, a file whose read fails with 18517, and the
// document stays as it was.
bool LoadDocVersion0(FileHandle handle, const char* path = nullptr);
bool LoadDocVersion1(FileHandle handle, const char* path = nullptr);
bool LoadDocVersion2(FileHandle handle, const char* path = nullptr);

// Whether the file image of format 0, 1 or 2 reads as a document, exactly as
// its reader would take it; nothing is shown and nothing of the document in
// memory changes.
bool OldDocVersionReads(const std::vector<std::byte>& file, int32_t format);

// The reader of the format: 0 when the document was read, 1 when it was
// refused (with its message; a read that fails with 18517). Formats other
// than 0-2 are refused with 18504.
int32_t LoadOldDocVersion(FileHandle handle, int32_t format, const char* path = nullptr);
// The same on the file's image, read before.
int32_t LoadOldDocImage(const std::vector<std::byte>& file, int32_t format, const char* path = nullptr);

}  // namespace ek
