// Language tables and text recording.
//
// Reports can be written in Italian (the program's own texts) or through a
// language table file per language ("EK-Inglese.LNG", ... in the program
// folder's "System" subfolder) that maps string ids to translated texts; only
// texts loaded while a report chapter is written are translated. A hidden
// recording mode collects the texts the reports use into a translator file of
// the same layout, from which translators build the tables.
//
// Language file and translator file (little-endian):
//   FileHeader (24, kind 0x56525115, version 100); int32 N;
//   N entries {int32 a = source units, int32 b = translated units, int32 id};
//   then for each entry its source text (a units) and its translation (b
//   units), UTF-16 without terminators. The translator file has b = 0.
#pragma once

#include <cstdint>

#include "store/file_io.h"
#include "store/paths.h"

namespace ek {

// 1 language tables are used; 0 they are not (from start-up to the first
// document); -1 recording mode, which stays on for the rest of the run.
int32_t& LanguageSwitch();
// 0 normal; 2 translate through the loaded table; 1 record. The report
// chapters set it at their start and put it back to 0 at their end.
int32_t& TextLayerMode();

// The next print language of the language submenu: 0 gives Italian (always
// offered); Italian and each later language give the next language whose
// table file opens and passes its header check; after the last, or when none
// is left, 0. While tables are not used (LanguageSwitch not 1) every id gives
// 0, so a walk to 0 always ends. With tables in use, an id that is no
// language is fatal "LanguageOpen".
void LanguageNext(int32_t& id);

// The path of a language's table file; false when it does not fit a path
// record or the program folder is not known. An id that is no language is
// fatal "LanguageOpen".
bool LanguageFilePath(int32_t id, PathRecord& path);
// Opens the table file of a language for reading and checks its header;
// handle 0 when it is missing or refused (a refused file is closed first).
void LanguageOpen(int32_t id, FileHandle& handle);
// The header check of a language file (mode 1 open): a null handle is
// refused silently; a short file or another magic, identity or kind is
// refused with 18511, a newer version with 18514, an older one with 18512,
// and a header whose read fails with 18517.
void CheckLanguageFileHeader(FileHandle handle, const char* path, int32_t mode, int32_t& refuse);

// The loaded table: an empty one in place of what was loaded, created at
// every new document and freed with the document.
void LanguageTableNew();
void LanguageTableFree();
// Replaces the loaded table by an empty one; when the id is not 0 and tables
// are used, loads the table of that language. A table file whose counts or
// sizes do not fit the file is refused with 18511, one whose read fails with
// 18517, and the table stays empty.
void LanguageLoad(int32_t id);
// Entries of the loaded table (0 when none is loaded).
int32_t LanguageTableCount();

// While the text layer translates (TextLayerMode 2) and a table with entries
// is loaded: the first entry of the id, cut to capacity - 1 units and
// terminated, and its length. Otherwise, or for an empty translation, the
// length is 0 and the caller uses the program's own string.
void LanguageText(int32_t id, char16_t* text, int32_t capacity, int32_t& length);

// Recording mode; does nothing unless LanguageSwitch is -1. Mode 1 asks for
// the translator file (".QRV") and starts a new recording; mode 2 records one
// text (only while the file is open and TextLayerMode is 1; each id once,
// empty texts never, texts cut to 1024 units); mode 3 writes the translator
// file and closes it. Any other mode is fatal "LanguageResource".
void LanguageResource(int32_t id, const char16_t* text, int32_t capacity, int32_t mode);

// Texts recorded since mode 1 (0 when not recording).
int32_t LanguageRecordedCount();

// The longest text a recorded entry holds.
inline constexpr int32_t kRecordedTextUnits = 1024;

}  // namespace ek
