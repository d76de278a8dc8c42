// The keyed directory of the section database files and the name helpers.
#include "store/database.h"

#include <cstring>
#include <vector>

#include "bridge/bridge.h"
#include "platform/whole_read.h"
#include "store/byte_appender.h"
#include "store/file_io.h"
#include "store/memory_blocks.h"
#include "store/scoped_block.h"
#include "store/swaps.h"
#include "store/whole_file_write.h"

namespace ek {
namespace {

constexpr int32_t kEntryBytes = static_cast<int32_t>(sizeof(KeyedEntry));
enum : int32_t { kInsert = 4, kRemove = 5 };

// Copied through memcpy because a position inside a file image need not be aligned for an int32_t.
int32_t ReadInt(const std::byte* p) {
  int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void WriteInt(std::byte* p, int32_t v) { std::memcpy(p, &v, sizeof v); }

void SetEntry(KeyedStore& store, int32_t index, const KeyedEntry& entry) {
  std::memcpy(BlockData(store.entries) + static_cast<size_t>(index - 1) * kEntryBytes, &entry, sizeof entry);
}

// The bytes the entries' data take together.
int64_t DataBytes(const KeyedStore& store) {
  // Summed in 64 bits, since lengths that each fit an int32_t can together exceed it;
  // KeyedStoreSerialize checks the total before narrowing it.
  int64_t total = 0;
  for (int32_t i = 1; i <= store.count; ++i) total += KeyedStoreEntry(store, i).length;
  return total;
}

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// Slot j goes before slot i.
bool Before(const char16_t* j, const char16_t* i) {
  for (int32_t u = 0; u < kDbeNameSlotUnits; ++u) {
    // Equal names and a name that extends the one in slot i both give false, so neither causes a
    // swap. In the opposite case, "AB" in slot i and "A" in slot j, the terminator of j compares
    // below "B" and j goes first.
    if (i[u] == 0) return false;
    // As signed values, units from 0x8000 up are negative and sort ahead of the letters.
    const auto a = static_cast<int16_t>(Upper(i[u]));
    const auto b = static_cast<int16_t>(Upper(j[u]));
    if (a != b) return b < a;
  }
  return false;
}

// The store made empty, as every load leaves it that fails; false.
bool LeftEmpty(KeyedStore& store) {
  KeyedStoreFree(store);
  KeyedStoreCreate(store);
  return false;
}

}  // namespace

// Overwrites the block handles without releasing them, so a store that already owns blocks must go
// through KeyedStoreFree first, as LeftEmpty does.
void KeyedStoreCreate(KeyedStore& store) {
  store = KeyedStore{};
  store.entriesCapacity = Allocate(store.entries, 64);
  store.heapCapacity = Allocate(store.heap, 64);
  store.nextFree = 1;
}

// The handles are 0 afterwards, so a second call releases nothing.
void KeyedStoreFree(KeyedStore& store) {
  if (store.entries != 0) Deallocate(store.entries);
  if (store.heap != 0) Deallocate(store.heap);
  store = KeyedStore{};
}

// The store is emptied before any check, which lets each refusal simply return false. The image
// must therefore not lie in the store's own blocks.
bool KeyedStoreLoad(KeyedStore& store, const std::byte* image, int32_t imageSize) {
  LeftEmpty(store);
  if (image == nullptr || imageSize < kDatabaseImageHead) return false;
  const int32_t x = ReadInt(image);
  const int32_t h = ReadInt(image + 4);
  if (x < 0 || x % kEntryBytes != 0 || h < 0) return false;
  // Added in 64 bits because X and H can each be near INT32_MAX. Bytes beyond the heap are
  // accepted and ignored.
  if (int64_t{kDatabaseImageHead} + x + h > imageSize) return false;
  const std::byte* table = image + kDatabaseImageHead;
  for (int32_t i = 0; i < x / kEntryBytes; ++i) {
    KeyedEntry e;
    std::memcpy(&e, table + static_cast<size_t>(i) * kEntryBytes, sizeof e);
    // With H = 10, an entry at position 4 may have 7 bytes (3 + 7 = 10) but not 8. Later copies
    // from the heap rely on this check and do not repeat it.
    if (e.position < 1 || e.length < 0 || int64_t{e.position} - 1 + e.length > h) return false;
  }
  // Reached only once each entry has passed, so the empty store's blocks can give way to blocks of
  // the image's sizes.
  KeyedStoreFree(store);
  store.entriesCapacity = Allocate(store.entries, x);
  store.heapCapacity = Allocate(store.heap, h);
  if (x > 0) std::memcpy(BlockData(store.entries), table, static_cast<size_t>(x));
  if (h > 0) std::memcpy(BlockData(store.heap), table + x, static_cast<size_t>(h));
  store.count = x / kEntryBytes;
  store.heapUsed = h;
  store.nextFree = h + 1;
  return true;
}

bool KeyedStoreLoadFile(KeyedStore& store, const std::vector<std::byte>& file) {
  // The image's size is an int32: a file of more bytes than a database can
  // hold is no database.
  if (file.size() < static_cast<size_t>(kDatabaseImageOffset) || file.size() > static_cast<uint64_t>(kMaxDatabaseBytes)) {
    return LeftEmpty(store);
  }
  // A file of 24 to 31 bytes gets this far with an image of 0 to 7 bytes, which KeyedStoreLoad
  // refuses as too short for X and H.
  return KeyedStoreLoad(store, file.data() + kDatabaseImageOffset,
                        static_cast<int32_t>(file.size() - static_cast<size_t>(kDatabaseImageOffset)));
}

bool KeyedStoreRead(KeyedStore& store, FileHandle file) {
  std::vector<std::byte> bytes;
  if (!platform::ReadWholeOpenFile(file, bytes, kMaxDatabaseBytes).Whole()) return LeftEmpty(store);
  return KeyedStoreLoadFile(store, bytes);
}

// Sizes the image from the entries' lengths, so heap bytes left behind by removed entries drop
// out. On entry, image must be 0 or a block that may be released.
void KeyedStoreSerialize(const KeyedStore& store, MemBlock& image, int32_t& size) {
  const int64_t data = DataBytes(store);
  const int64_t total = int64_t{kDatabaseImageHead} + int64_t{kEntryBytes} * store.count + data;
  if (total > INT32_MAX) FatalError("KeyedStoreSerialize");
  size = static_cast<int32_t>(total);
  if (image != 0) Deallocate(image);
  Allocate(image, size);
  std::byte* out = BlockData(image);
  WriteInt(out, kEntryBytes * store.count);
  WriteInt(out + 4, static_cast<int32_t>(data));
  std::byte* table = out + kDatabaseImageHead;
  std::byte* heap = table + static_cast<size_t>(kEntryBytes) * store.count;
  int32_t position = 1;
  for (int32_t i = 1; i <= store.count; ++i) {
    // A copy, so renumbering leaves the store's own positions alone. Entries of 5 and 3 bytes at
    // heap positions 9 and 1 are written with positions 1 and 6.
    KeyedEntry e = KeyedStoreEntry(store, i);
    if (e.length > 0) std::memcpy(heap + (position - 1), KeyedStoreData(store, e), static_cast<size_t>(e.length));
    e.position = position;
    position += e.length;
    std::memcpy(table + static_cast<size_t>(i - 1) * kEntryBytes, &e, sizeof e);
  }
}

bool KeyedStoreWrite(const FileHeader& header, const KeyedStore& store, FileHandle file, const char* path) {
  ScopedBlock image;
  int32_t size = 0;
  image.MadeBy([&](MemBlock& made) { KeyedStoreSerialize(store, made, size); });
  std::vector<std::byte> bytes;
  AppendBytes(bytes, &header, sizeof header);
  AppendBytes(bytes, image.As<std::byte>(), static_cast<size_t>(size));
  // The bytes vector already holds a copy, so the image need not stay allocated during the write.
  image.Free();
  return WriteWholeFile(file, path, bytes);
}

// Replacing is a removal followed by an insertion at the same index, which keeps the entry's place
// in the table. Only the first entry with the key is replaced.
void KeyedStorePut(KeyedStore& store, const void* data, int32_t length, int32_t reserved, int32_t key) {
  int32_t index = store.count + 1;
  for (int32_t i = 1; i <= store.count; ++i) {
    if (KeyedStoreEntry(store, i).key == key) {
      index = i;
      KeyedStoreInsertDelete(store, i, KeyedEntry{}, nullptr, kRemove);
      break;
    }
  }
  const KeyedEntry entry{store.nextFree, length, key, reserved};
  KeyedStoreInsertDelete(store, index, entry, data, kInsert);
}

void KeyedStoreInsertDelete(KeyedStore& store, int32_t index, const KeyedEntry& entry, const void* data,
                            int32_t mode) {
  if (mode == kInsert) {
    if (index < 1 || index > store.count + 1 || entry.length < 0 || (entry.length > 0 && data == nullptr)) {
      FatalError("KeyedStoreInsertDelete");
    }
    // The last heap position the new data will occupy: with nextFree 11 and 5 bytes it is 15. It
    // is checked in 64 bits before being narrowed for GrowBlock.
    const int64_t heapEnd = int64_t{store.nextFree} - 1 + entry.length;
    if (heapEnd > INT32_MAX) FatalError("KeyedStoreInsertDelete");
    GrowBlock(store.entries, store.entriesCapacity, (store.count + 1) * kEntryBytes,
                   store.count * kEntryBytes);
    GrowBlock(store.heap, store.heapCapacity, static_cast<int32_t>(heapEnd), store.nextFree - 1);
    // Fetched after the growth, because growing a block may move it.
    std::byte* table = BlockData(store.entries);
    // Opens a gap at the index: inserting at 2 among 3 entries shifts 2 of them up by one. At
    // count + 1 nothing moves.
    std::memmove(table + static_cast<size_t>(index) * kEntryBytes, table + static_cast<size_t>(index - 1) * kEntryBytes,
                 static_cast<size_t>(store.count - index + 1) * kEntryBytes);
    KeyedEntry placed = entry;
    // The position is set here whatever the caller passed, so callers may leave it 0.
    placed.position = store.nextFree;
    SetEntry(store, index, placed);
    if (entry.length > 0) {
      std::memcpy(BlockData(store.heap) + (store.nextFree - 1), data, static_cast<size_t>(entry.length));
    }
    ++store.count;
    store.heapUsed += entry.length;
    store.nextFree += entry.length;
  } else if (mode == kRemove) {
    if (index < 1 || index > store.count) FatalError("KeyedStoreInsertDelete");
    // The length must be read before the table closes over the entry. nextFree stays as it is, so
    // the removed bytes are not reused by later insertions.
    store.heapUsed -= KeyedStoreEntry(store, index).length;
    std::byte* table = BlockData(store.entries);
    std::memmove(table + static_cast<size_t>(index - 1) * kEntryBytes, table + static_cast<size_t>(index) * kEntryBytes,
                 static_cast<size_t>(store.count - index) * kEntryBytes);
    --store.count;
  } else {
    FatalError("KeyedStoreInsertDelete");
  }
}

// Each hit raises the key and restarts the scan, because an entry already passed may hold the new
// value. With keys 2, 1 and 4 the result is 3.
void KeyedStoreFreeKey(const KeyedStore& store, int32_t& key) {
  key = 1;
  for (bool used = true; used;) {
    used = false;
    for (int32_t i = 1; i <= store.count; ++i) {
      if (KeyedStoreEntry(store, i).key == key) {
        used = true;
        ++key;
        break;
      }
    }
  }
}

// Returns a copy; changing it does not change the store.
KeyedEntry KeyedStoreEntry(const KeyedStore& store, int32_t index) {
  KeyedEntry e;
  if (index < 1 || index > store.count) return e;
  std::memcpy(&e, BlockData(store.entries) + static_cast<size_t>(index - 1) * kEntryBytes, sizeof e);
  return e;
}

// Does no range check: the entry must be one of this store's own, and the pointer holds only until
// the heap block is grown or released.
const std::byte* KeyedStoreData(const KeyedStore& store, const KeyedEntry& entry) {
  return BlockData(store.heap) + (entry.position - 1);
}

void CompareUCStringNoCase(const char16_t* a, const char16_t* b, int32_t count, int32_t& equal) {
  equal = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (Upper(a[i]) != Upper(b[i])) return;
    // Testing one text is enough, since the units have just compared equal and both texts end
    // here.
    if (a[i] == 0) {
      equal = 1;
      return;
    }
  }
}

// After pass i, slot i holds the name that comes first among the remaining ones. Whole slots are
// exchanged, so a caller cannot use a slot's number as an entry index afterwards and has to look
// the name up again.
void SortDBENames(char16_t* slots, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    char16_t* si = slots + static_cast<size_t>(i) * kDbeNameSlotUnits;
    for (int32_t j = i + 1; j < count; ++j) {
      char16_t* sj = slots + static_cast<size_t>(j) * kDbeNameSlotUnits;
      if (Before(sj, si)) SwapBytes(si, sj, kDbeNameSlotBytes);
    }
  }
}

}  // namespace ek
