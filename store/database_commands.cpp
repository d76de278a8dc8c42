// Opening a section database, picking an element from it, and the database
// command that adds, replaces or deletes an entry.
#include <algorithm>
#include <cstring>
#include <vector>

#include "bridge/bridge.h"
#include "resources/string_ids.h"
#include "store/box.h"
#include "store/database.h"
#include "store/file_dialogs.h"
#include "store/file_reads.h"
#include "store/gv_block.h"
#include "store/messages.h"
#include "store/scoped_block.h"

namespace ek {
namespace {

enum : int32_t {
  kNameUnits = kDbeNameSlotUnits,
  kListNameUnits = kNameUnits - 1,
  kInsertEntry = 4,  // KeyedStoreInsertDelete
  kRemoveEntry = 5,
};

// What follows from a database command or kind.
struct DbeKind {
  int32_t command;      // 10020-10022, also the caption of the pick list
  int32_t kind;         // ElementKind of the file's elements
  int32_t filterText;
  int32_t filterPattern;
  int32_t sourcePacket; // the document's element that the command stores
  int32_t missingId;    // warning when that element is empty
};

constexpr DbeKind kKinds[] = {
    {10020, kKindGeometry, 17061, 17062, 1002, 14081},
    {10021, kKindBarLayout, 16974, 16975, 1004, 14082},
    {10022, kKindTendonLayout, 16976, 16977, 1006, 14083},
};

const DbeKind* KindOfCommand(int32_t command) {
  for (const DbeKind& k : kKinds) {
    if (k.command == command) return &k;
  }
  return nullptr;
}
const DbeKind* KindOfElements(int32_t kind) {
  for (const DbeKind& k : kKinds) {
    if (k.kind == kind) return &k;
  }
  return nullptr;
}

// An open database: its path, its file and its store, released on every way
// out. names holds each entry's name in entry order, cut to 63 units.
struct OpenDatabase {
  OpenDatabase() { KeyedStoreCreate(store); }
  ~OpenDatabase() {
    if (file != 0) CloseFile(file, path.text, 0);
    KeyedStoreFree(store);
  }
  OpenDatabase(const OpenDatabase&) = delete;
  OpenDatabase& operator=(const OpenDatabase&) = delete;

  const char16_t* Name(int32_t index) const { return names.data() + static_cast<size_t>(index - 1) * kNameUnits; }

  // 1-based index of the first entry whose name equals the text, 0 when none.
  int32_t Find(const char16_t* name) const {
    for (int32_t i = 1; i <= store.count; ++i) {
      int32_t equal = 0;
      CompareUCStringNoCase(Name(i), name, kNameUnits, equal);
      if (equal == 1) return i;
    }
    return 0;
  }

  PathRecord path;
  FileHandle file = 0;
  KeyedStore store;
  std::vector<char16_t> names;
};

// The name of a packed record (its byte count halved, at most 63 units) as a
// terminated text of 64 units; false when the record does not expand as an
// element of the kind.
bool EntryName(const std::byte* data, int32_t length, int32_t kind, char16_t* name) {
  MemBlock expanded = 0;
  const bool ok = EspandiElem(expanded, data, length, kind);
  if (ok) std::memcpy(name, BlockAs<ElementHead>(expanded)->name, kNameUnits * sizeof(char16_t));
  Deallocate(expanded);
  name[kListNameUnits] = 0;
  return ok;
}

// Whether the whole file begins with a header that OpenDBEFile accepts: the
// expected magic, identity, kind and version. The file is read again after
// its check; a header changed in between went unchecked.
bool HeaderAsChecked(const std::vector<std::byte>& file, const FileHeader& expected) {
  if (file.size() < sizeof(FileHeader)) return false;
  const FileHeader found = HeaderFromBytes(file.data());
  return found.magic == expected.magic && found.identity == expected.identity && found.kind == expected.kind &&
         found.version == expected.version;
}

// Chooses, checks, opens and reads a database of the kind. False when the
// command must end: no file chosen, a file that does not open or is refused
// (the refusal has been shown), a file whose read fails (18517 with its
// path) or a damaged file, or one whose header is no longer the one checked
// (18511 with its path).
bool OpenAndRead(const DbeKind& k, int32_t access, OpenDatabase& db) {
  FileHeader expected;
  GetCodesDBE(k.kind, expected);
  int32_t refuse = 0;
  OpenDBEFile(expected, db.path, k.filterText, k.filterPattern, refuse);
  if (refuse != 0) return false;
  OpenFile(db.file, db.path.text, kOpenExisting, access);
  if (db.file == 0) return false;
  std::vector<std::byte> file;
  // A read that fails has been told, naming the file.
  if (!ReadWholeDataFile(db.file, db.path.text, kMaxDatabaseBytes, file)) return false;
  bool ok = HeaderAsChecked(file, expected) && KeyedStoreLoadFile(db.store, file);
  if (ok) {
    db.names.assign(static_cast<size_t>(db.store.count) * kNameUnits, u'\0');
    for (int32_t i = 1; i <= db.store.count && ok; ++i) {
      const KeyedEntry e = KeyedStoreEntry(db.store, i);
      ok = EntryName(KeyedStoreData(db.store, e), e.length, k.kind, db.names.data() + (i - 1) * kNameUnits);
    }
  }
  if (!ok) MsgBoxPath(kStrIncompatible, kBoxError, db.path.text, kPathRecordSize);
  return ok;
}

// The sorted name list; returns the 1-based entry of the picked name, 0 for none.
int32_t PickEntry(const OpenDatabase& db, int32_t captionId) {
  std::vector<char16_t> slots = db.names;
  SortDBENames(slots.data(), db.store.count);
  int32_t index = 0;
  ShowSelectList(slots.data(), db.store.count, kDbeNameSlotBytes, captionId, index);
  if (index < 1 || index > db.store.count) return 0;
  return db.Find(slots.data() + static_cast<size_t>(index - 1) * kNameUnits);
}

void LoadInto(void* record, int32_t kind) {
  const ElementLayout* layout = ElementLayoutOf(kind);
  const DbeKind* k = KindOfElements(kind);
  if (layout == nullptr || k == nullptr) FatalError("DBElemLoad");
  ScopedBlock packed;
  int32_t length = 0;
  packed.MadeBy([&](MemBlock& found) { DBElemFind(found, kind, k->command, length); });
  if (length > 0) {
    ScopedBlock expanded;
    bool ok = false;
    // The entries were checked when the file was read.
    expanded.MadeBy([&](MemBlock& made) { ok = EspandiElem(made, packed.As<std::byte>(), length, kind); });
    if (ok) std::memcpy(record, expanded.As<std::byte>(), static_cast<size_t>(layout->workingSize));
  }
}

}  // namespace

void OpenDBEFile(const FileHeader& expected, PathRecord& path, int32_t filterTextId, int32_t filterPatternId,
                 int32_t& refuse) {
  refuse = 1;
  path = PathRecord{};
  if (OpenFileDialog(GV().mainWindow, GV().resourceHandle, filterTextId, filterPatternId, kStrOpenSourceTitle, path.text,
                     kPathRecordSize) != 1) {
    path = PathRecord{};
    return;
  }
  FileHandle file = 0;
  OpenFile(file, path.text, kOpenExisting, kRead);
  if (file == 0) {
    path = PathRecord{};
    return;
  }
  int64_t size = 0;
  std::byte first[sizeof(FileHeader)] = {};
  const bool read = ReadHeaderBytes(file, first, size);
  CloseFile(file, path.text, 0);
  if (!read) {
    ReportUnreadableFile(path.text);
    return;
  }
  const FileHeader found = HeaderFromBytes(first);
  CheckFileHeader(found, expected, path.text, static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX)), 1, refuse);
  if (refuse == 0) OlderVersionRefusal(found, expected, path.text, 1, refuse);
}

void DBElemFind(MemBlock& packed, int32_t kind, int32_t captionId, int32_t& length) {
  length = 0;
  const DbeKind* k = KindOfElements(kind);
  if (k == nullptr) FatalError("DBElemFind");
  OpenDatabase db;
  if (!OpenAndRead(*k, kRead, db)) return;
  const int32_t entry = PickEntry(db, captionId);
  if (entry == 0) return;
  const KeyedEntry e = KeyedStoreEntry(db.store, entry);
  if (packed != 0) Deallocate(packed);
  Allocate(packed, e.length);
  if (e.length > 0) std::memcpy(BlockData(packed), KeyedStoreData(db.store, e), static_cast<size_t>(e.length));
  length = e.length;
}

void DBElemLoad(GeometryElement& record) { LoadInto(&record, kKindGeometry); }
void DBElemLoad(BarElement& record) { LoadInto(&record, kKindBarLayout); }
void DBElemLoad(TendonElement& record) { LoadInto(&record, kKindTendonLayout); }
void DBElemLoad(ElementRecord& record, int32_t kind) { LoadInto(&record, kind); }

void ManageDBE(int32_t command, DbeActionForm form) {
  const DbeKind* k = KindOfCommand(command);
  if (k == nullptr || form == nullptr) FatalError("ManageDBE");
  OpenDatabase db;
  if (!OpenAndRead(*k, kReadWrite, db)) return;
  char16_t name[kNameUnits] = {};
  const int32_t picked = PickEntry(db, kStrListCaption);
  if (picked != 0) std::memcpy(name, db.Name(picked), sizeof name);

  const ElementLayout& layout = *ElementLayoutOf(k->kind);
  for (;;) {
    int32_t action = kDbeNone;
    int32_t confirmed = 0;
    form(command, name, action, confirmed);
    name[kNameUnits - 1] = 0;
    if (confirmed != 1 || action < kDbeAdd || action > kDbeDelete) return;

    const int32_t found = db.Find(name);
    if (action == kDbeDelete) {
      if (found == 0) {
        MsgBox(kStrNameNotFound, kBoxError);
        continue;
      }
      KeyedStoreInsertDelete(db.store, found, KeyedEntry{}, nullptr, kRemoveEntry);
    } else {
      int32_t size = 0, items = 0, state = 0;
      const void* source = BoxPacketGet(size, items, k->sourcePacket, state);
      if (source == nullptr || size <= 0) {
        MsgBox(k->missingId, kBoxWarning);
        return;
      }
      int32_t key = 0;
      if (action == kDbeAdd) {
        if (found != 0) {
          MsgBox(kStrNameExists, kBoxError);
          continue;
        }
        KeyedStoreFreeKey(db.store, key);
      } else {
        if (found == 0) {
          MsgBox(kStrNameNotFound, kBoxError);
          continue;
        }
        key = KeyedStoreEntry(db.store, found).key;
      }
      std::vector<std::byte> element(static_cast<size_t>(layout.workingSize));
      std::memcpy(element.data(), source, static_cast<size_t>(size < layout.workingSize ? size : layout.workingSize));
      std::memcpy(element.data(), name, sizeof name);
      ScopedBlock packed;
      int32_t packedSize = 0;
      packed.MadeBy([&](MemBlock& made) { ComprimiElem(element.data(), made, packedSize, k->kind); });
      if (action == kDbeAdd) {
        KeyedStorePut(db.store, packed.As<std::byte>(), packedSize, 0, key);
      } else {
        // The entry of the name, in its place: a damaged file may give its
        // key to another entry too, which a replace by key would take.
        KeyedStoreInsertDelete(db.store, found, KeyedEntry{}, nullptr, kRemoveEntry);
        KeyedStoreInsertDelete(db.store, found, KeyedEntry{0, packedSize, key, 0}, packed.As<std::byte>(),
                               kInsertEntry);
      }
    }
    FileHeader header;
    GetCodesDBE(k->kind, header);
    // The database on disk is the old one or the new one whole.
    if (!KeyedStoreWrite(header, db.store, db.file, db.path.text)) {
      MsgBoxPath(kStrWriteError, kBoxError, db.path.text, kPathRecordSize);
    }
    return;
  }
}

}  // namespace ek
