// A section database file (".SEZ", ".ARM", ".CAV") as the database commands
// read it: the keyed directory loaded from the file's bytes as the commands
// load it and the one loaded from its image agree, and written out and loaded again it holds the same entries; an
// element picked from the file unpacks; the database command's add, replace
// or delete leaves a file that opens again, every entry an element of the
// kind, with one entry more, as many or one less.
//
// The input: a control byte (bits 0-1 the kind of the file, bit 2 the header
// kept as it stands instead of made the kind's, bits 3-5 the list entry
// picked, bits 6-7 the command's action: none, add, replace, delete), then
// the file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "store/box.h"
#include "store/database.h"
#include "store/document.h"
#include "store/element_record.h"
#include "store/file_header.h"
#include "store/file_reads.h"
#include "tests/fixtures/reference_documents.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace ek;

struct Kind {
  int32_t command;
  int32_t kind;
  int32_t packet;  // the document's element the command stores
  const char* file;
};
constexpr Kind kKinds[3] = {
    {10020, kKindGeometry, 1002, "input.SEZ"},
    {10021, kKindBarLayout, 1004, "input.ARM"},
    {10022, kKindTendonLayout, 1006, "input.CAV"},
};

// The element of each kind from the first reference document that has one.
struct SourcePacket {
  std::vector<uint8_t> bytes;
  int32_t items = 0;
  int32_t state = 0;
};
const SourcePacket* Sources() {
  static const auto* sources = [] {
    fuzz::Folder();  // the fuzz shell first
    auto* out = new SourcePacket[3];
    for (const fixtures::ReferenceDocument& d : fixtures::ReferenceDocuments()) {
      fixtures::BuildReferenceDocument(d);
      for (int k = 0; k < 3; ++k) {
        int32_t size = 0, items = 0, state = 0;
        const void* data = BoxPacketGet(size, items, kKinds[k].packet, state);
        if (!out[k].bytes.empty() || data == nullptr || size <= 0) continue;
        const auto* p = static_cast<const uint8_t*>(data);
        out[k] = {std::vector<uint8_t>(p, p + size), items, state};
      }
      CloseDocument();
    }
    for (int k = 0; k < 3; ++k) {
      if (out[k].bytes.empty()) fuzz::Fail("no reference document holds the element of packet",
                                           std::to_string(kKinds[k].packet));
    }
    return out;
  }();
  return sources;
}

struct Entry {
  KeyedEntry entry;
  std::vector<uint8_t> data;
  friend bool operator==(const Entry& a, const Entry& b) {
    return a.entry.length == b.entry.length && a.entry.key == b.entry.key && a.entry.reserved == b.entry.reserved &&
           a.data == b.data;
  }
};

std::vector<Entry> EntriesOf(const KeyedStore& store) {
  std::vector<Entry> out;
  for (int32_t i = 1; i <= store.count; ++i) {
    const KeyedEntry e = KeyedStoreEntry(store, i);
    const auto* p = reinterpret_cast<const uint8_t*>(KeyedStoreData(store, e));
    out.push_back({e, std::vector<uint8_t>(p, p + e.length)});
  }
  return out;
}

// The element names of the entries; false when an entry is not an element
// of the kind.
bool NamesOf(const std::vector<Entry>& entries, int32_t kind, std::vector<std::u16string>& names) {
  names.clear();
  for (const Entry& e : entries) {
    MemBlock expanded = 0;
    const bool ok = EspandiElem(expanded, e.data.data(), e.entry.length, kind);
    if (ok) names.emplace_back(BlockAs<ElementHead>(expanded)->name);
    Deallocate(expanded);
    if (!ok) return false;
  }
  return true;
}

bool NamesUnique(const std::vector<std::u16string>& names) {
  for (size_t i = 0; i < names.size(); ++i) {
    for (size_t j = i + 1; j < names.size(); ++j) {
      int32_t equal = 0;
      CompareUCStringNoCase(names[i].c_str(), names[j].c_str(), kDbeNameSlotUnits, equal);
      if (equal == 1) return false;
    }
  }
  return true;
}

// The file read as the commands read it: the whole file, then the image in
// it loaded; false when it is refused.
bool ReadDatabase(const std::string& path, std::vector<Entry>& entries) {
  FileHandle file = 0;
  OpenFile(file, path.c_str(), kOpenExisting, kRead);
  if (file == 0) fuzz::Fail("the database file does not open");
  std::vector<std::byte> bytes;
  const bool whole = ReadWholeDataFile(file, path.c_str(), kMaxDatabaseBytes, bytes);
  CloseFile(file, path.c_str(), 0);
  if (!whole) fuzz::Fail("the database file cannot be read");
  KeyedStore store;
  const bool read = KeyedStoreLoadFile(store, bytes);
  entries = EntriesOf(store);
  KeyedStoreFree(store);
  return read;
}

// The form of the database command: the action of the input with the name
// proposed (a new one for an add), then Cancel when it comes back.
int32_t g_action = 0;
int32_t g_forms = 0;
void Form(int32_t, char16_t* name, int32_t& action, int32_t& confirmed) {
  confirmed = 0;
  action = kDbeNone;
  if (g_forms++ > 0) return;
  if (g_action == kDbeAdd || name[0] == 0) {
    std::memset(name, 0, kDbeNameSlotBytes);
    std::memcpy(name, u"Nuovo elemento", 28);
  }
  action = g_action;
  confirmed = g_action == kDbeNone ? 0 : 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const SourcePacket* sources = Sources();
  return fuzz::RunInput([&] {
    const uint8_t control = data[0];
    const Kind& k = kKinds[(control & 3) % 3];
    FileHeader header;
    GetCodesDBE(k.kind, header);
    const std::vector<uint8_t> bytes =
        (control & 4) != 0 ? std::vector<uint8_t>(data + 1, data + size) : fuzz::WithHeader(data + 1, size - 1, &header);
    const std::string path = fuzz::WriteFile(k.file, bytes);
    fuzz::AnswerFileDialogsWith(path);

    // The directory read from the file and loaded from the image agree.
    std::vector<Entry> before;
    const bool read = ReadDatabase(path, before);
    KeyedStore loaded;
    const int64_t image = static_cast<int64_t>(bytes.size()) - kDatabaseImageOffset;
    const bool load = image >= 0 && KeyedStoreLoad(loaded, reinterpret_cast<const std::byte*>(bytes.data()) +
                                                               kDatabaseImageOffset, static_cast<int32_t>(image));
    if (load != read || (read && EntriesOf(loaded) != before)) {
      fuzz::Fail("the directory read from the file and the one loaded from its image differ");
    }
    if (load) {
      // Written out and loaded again: the same entries, without gaps.
      MemBlock serialized = 0;
      int32_t serializedSize = 0;
      KeyedStoreSerialize(loaded, serialized, serializedSize);
      KeyedStore again;
      if (!KeyedStoreLoad(again, BlockData(serialized), serializedSize)) fuzz::Fail("a written directory is refused");
      if (EntriesOf(again) != before) fuzz::Fail("a directory written and loaded again differs");
      int32_t position = 1;
      for (const Entry& e : EntriesOf(again)) {
        if (e.entry.position != position) fuzz::Fail("a written directory with a gap in its heap");
        position += e.entry.length;
      }
      if (again.heapUsed != position - 1) fuzz::Fail("a written directory's heap holds bytes no entry uses");
      KeyedStoreFree(again);
      Deallocate(serialized);
    }
    KeyedStoreFree(loaded);
    std::vector<std::u16string> names;
    const bool elements = read && NamesOf(before, k.kind, names);

    // The element picked from the file unpacks.
    fuzz::AnswerListsWith((control >> 3) & 7);
    MemBlock packed = 0;
    int32_t length = 0;
    DBElemFind(packed, k.kind, k.command, length);
    if (length > 0) {
      MemBlock expanded = 0;
      if (!EspandiElem(expanded, BlockData(packed), length, k.kind)) fuzz::Fail("a picked element does not unpack");
      Deallocate(expanded);
    }
    if (packed != 0) Deallocate(packed);
    ElementRecord record{};
    DBElemLoad(record, k.kind);

    // The database command on the file.
    const SourcePacket& source = sources[&k - kKinds];
    BoxPacketPut(source.bytes.data(), static_cast<int32_t>(source.bytes.size()), source.items, k.packet, source.state);
    g_action = control >> 6;
    g_forms = 0;
    ManageDBE(k.command, &Form);
    fuzz::AnswerFileDialogsWith({});
    const std::vector<uint8_t> after = fuzz::ReadFile(path);
    if (after == bytes) return;
    if (!elements) fuzz::Fail("the database command wrote a file it refused");
    std::vector<Entry> written;
    std::vector<std::u16string> writtenNames;
    if (!ReadDatabase(path, written)) fuzz::Fail("the file the database command wrote is refused");
    if (!NamesOf(written, k.kind, writtenNames)) fuzz::Fail("the database command wrote an entry that does not unpack");
    const size_t expected = g_action == kDbeAdd ? before.size() + 1 : g_action == kDbeDelete ? before.size() - 1 : before.size();
    if (g_action == kDbeNone || written.size() != expected) fuzz::Fail("the database command wrote the wrong entries");
    if (NamesUnique(names) && !NamesUnique(writtenNames)) fuzz::Fail("the database command wrote a name twice");
    if (std::memcmp(after.data(), &header, sizeof header) != 0) fuzz::Fail("the database command wrote another header");
  });
}
