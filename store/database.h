// Section database files: geometries (".SEZ"), bar layouts (".ARM") and
// tendon layouts (".CAV") kept by name, and the commands that add the
// document's element to such a file, replace or delete an entry, and take an
// element from one into a mask.
//
// Database file (little-endian int32):
//   FileHeader (24: the ElementKind of its elements, version 100);
//   X, the bytes of the entry table (16 per entry); H, the bytes of the heap;
//   the entries {position in the heap (1-based), length, key, reserved 0};
//   the heap: the packed element records of the entries one after another,
//   in entry order, without gaps. An entry's name is its element's name;
//   names are unique within a file regardless of the case of "a"-"z".
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/element_record.h"
#include "store/file_header.h"
#include "store/file_io.h"
#include "store/memory_blocks.h"
#include "store/paths.h"

namespace ek {

struct KeyedEntry {
  int32_t position = 0;  // 1-based position of the data in the heap
  int32_t length = 0;    // bytes of the data
  int32_t key = 0;       // positive, unique within the store
  int32_t reserved = 0;  // 0
};
static_assert(sizeof(KeyedEntry) == 16);
static_assert(offsetof(KeyedEntry, key) == 8);

// The keyed directory in memory. The heap may hold data that no entry points
// to any more (after a replace or a delete); the file image never does.
struct KeyedStore {
  MemBlock entries = 0;
  int32_t entriesCapacity = 0;  // bytes of the entries block
  int32_t count = 0;            // entries in use
  MemBlock heap = 0;
  int32_t heapCapacity = 0;     // bytes of the heap block
  int32_t heapUsed = 0;         // bytes the entries' data take
  int32_t nextFree = 1;         // 1-based position of the next free heap byte
};

// Offset of X, the first word after the header.
inline constexpr int32_t kDatabaseImageOffset = 24;
// The image of an empty store: X and H.
inline constexpr int32_t kDatabaseImageHead = 8;

// An empty store: entry and heap blocks of 64 bytes, next free position 1.
void KeyedStoreCreate(KeyedStore& store);
void KeyedStoreFree(KeyedStore& store);
// Loads an image of 8 + X + H bytes (X, H, the entries, the heap) into blocks
// of exactly their size. Returns false, the store then left empty, when X is
// negative or not a multiple of 16, H is negative, the image is shorter than
// X and H say, or an entry's data lies outside the heap.
[[nodiscard]] bool KeyedStoreLoad(KeyedStore& store, const std::byte* image, int32_t imageSize);
// A database file larger than this cannot be held: it is refused as damaged.
inline constexpr int64_t kMaxDatabaseBytes = INT32_MAX;
// Loads the image that follows the header in the bytes of a whole database
// file (X and H at offset 24, then the entries and the heap); the header is
// the caller's to check. Returns false, the store then left empty, when the
// bytes are more than kMaxDatabaseBytes, or the image does not fit them or is
// refused by the load.
[[nodiscard]] bool KeyedStoreLoadFile(KeyedStore& store, const std::vector<std::byte>& file);
// Reads the whole open file from its start and loads it (KeyedStoreLoadFile).
// Returns false, the store then left empty, when the file is larger than
// kMaxDatabaseBytes, a read of it fails (never taken for its end), or its
// image is refused; the file is only read.
[[nodiscard]] bool KeyedStoreRead(KeyedStore& store, FileHandle file);
// The image of the store: X, H, the entries with their positions renumbered
// from 1 in entry order, and their data copied in entry order. The block is
// replaced; size gets the bytes used (8 + 16 n + the bytes in use).
void KeyedStoreSerialize(const KeyedStore& store, MemBlock& image, int32_t& size);
// The header at the start of the file, the image right after it, and the end
// of the file after the image. With the path of the open file, the file on
// disk is the old one or the new one whole at every moment (see
// WriteWholeFile). False when the file could not be written.
bool KeyedStoreWrite(const FileHeader& header, const KeyedStore& store, FileHandle file, const char* path = nullptr);
// Stores the data under the key: an entry with that key is replaced in its
// place, else the entry goes after the last one. The blocks grow to exactly
// what is needed.
void KeyedStorePut(KeyedStore& store, const void* data, int32_t length, int32_t reserved, int32_t key);
// mode 4 inserts the entry at the 1-based index (1..count + 1) with a copy of
// the data (entry.length bytes) at the next free heap position; mode 5
// removes the entry at the index (1..count). Any other mode or an index
// outside those ranges is fatal "KeyedStoreInsertDelete".
void KeyedStoreInsertDelete(KeyedStore& store, int32_t index, const KeyedEntry& entry, const void* data,
                            int32_t mode);
// The smallest positive integer that no entry uses as its key.
void KeyedStoreFreeKey(const KeyedStore& store, int32_t& key);
// The entry at a 1-based index (zeros outside 1..count).
KeyedEntry KeyedStoreEntry(const KeyedStore& store, int32_t index);
// The data of an entry (its position within the heap).
const std::byte* KeyedStoreData(const KeyedStore& store, const KeyedEntry& entry);

// Compares at most count units, mapping only "a"-"z" to "A"-"Z": equal 1 when
// the texts agree up to a common terminator; 0 when they differ, when count
// units agree without a terminator, or when count is below 1.
void CompareUCStringNoCase(const char16_t* a, const char16_t* b, int32_t count, int32_t& equal);

// The slots of the name list: 128 bytes, a zero-terminated name.
inline constexpr int32_t kDbeNameSlotUnits = 64;
inline constexpr int32_t kDbeNameSlotBytes = 128;
// Sorts count slots of 64 units in place, "a"-"z" taken as "A"-"Z" and the
// units as signed 16-bit values.
void SortDBENames(char16_t* slots, int32_t count);

// The open-file dialog titled 16978 "APRI FILE ORIGINE" with the filter of
// the ids, and the check of the chosen file's first 24 bytes against the
// expected header (its kind and version; an older version is refused too).
// refuse 1, with the path cleared when no file was chosen or the file does
// not open, when the command must end; the refusals of a file have shown
// their message (a header whose read fails: 18517).
void OpenDBEFile(const FileHeader& expected, PathRecord& path, int32_t filterTextId, int32_t filterPatternId,
                 int32_t& refuse);

// Lets the user pick an element of a database of the kind (200101-200103)
// from the list captioned captionId; the block is replaced by a copy of the
// picked entry's packed record and length gets its bytes. length 0 (the
// block unchanged) when nothing was picked, the file was refused, a read of
// it failed (message 18517 with the path) or it is damaged (18511).
void DBElemFind(MemBlock& packed, int32_t kind, int32_t captionId, int32_t& length);

// An element picked from a database of its kind into the record; the record
// stays as it was when nothing was picked. The generic form takes the kind
// (200101-200103, else fatal "DBElemLoad") and writes its working size.
void DBElemLoad(GeometryElement& record);
void DBElemLoad(BarElement& record);
void DBElemLoad(TendonElement& record);
void DBElemLoad(ElementRecord& record, int32_t kind);

// The database actions of the form.
enum DbeAction : int32_t { kDbeNone = 0, kDbeAdd = 1, kDbeReplace = 2, kDbeDelete = 3 };

// The form that asks for the name and the action: name holds 64 units, in
// the proposal and out the name given, trimmed; confirmed 1 after OK (action
// then one of DbeAction), 0 after Cancel.
using DbeActionForm = void (*)(int32_t command, char16_t* name, int32_t& action, int32_t& confirmed);

// The database command 10020 (".SEZ", the concrete section's geometry), 10021
// (".ARM", its bars) or 10022 (".CAV", the tendons): add the document's
// element under a new name, replace the element of a name, or delete an
// entry. A duplicate name on add, or a name not found on replace or delete,
// shows its error and the form again; Cancel, or OK with no action chosen,
// ends the command. The file is written only when an action is carried out.
// Any other command, or no form, is fatal "ManageDBE".
void ManageDBE(int32_t command, DbeActionForm form);

}  // namespace ek
