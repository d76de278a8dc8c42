#include "store/box.h"

#include <cstring>

#include "bridge/bridge.h"
#include "store/process_state.h"

namespace ek {
namespace {

constexpr int32_t kDescriptorSize = static_cast<int32_t>(sizeof(PacketDescriptor));

PacketDescriptor* Descriptors(const Box& box) { return BlockAs<PacketDescriptor>(box.descriptors); }

// Room for one more descriptor, the block grown by eleven entries when it
// is full: had before anything of the box changes, so that memory refused
// here (which ends the command, store/memory_blocks.h) leaves the box as it
// was.
void ReserveDescriptor(Box& box) {
  if (box.capacity < (box.count + 1) * kDescriptorSize) {
    MemBlock grown = 0;
    const int32_t capacity = Allocate(grown, box.count * kDescriptorSize + 220);
    if (box.count > 0) {
      std::memcpy(BlockData(grown), BlockData(box.descriptors), static_cast<size_t>(box.count) * sizeof(PacketDescriptor));
    }
    if (box.descriptors != 0) Deallocate(box.descriptors);
    box.descriptors = grown;
    box.capacity = capacity;
  }
}

// Appends a descriptor (its room reserved).
void AppendDescriptor(Box& box, const PacketDescriptor& d) {
  ReserveDescriptor(box);
  Descriptors(box)[box.count] = d;
  ++box.count;
}

// Frees the packet at a 0-based index and closes the gap.
void RemoveAt(Box& box, int32_t index) {
  PacketDescriptor* ds = Descriptors(box);
  Deallocate(ds[index].data);
  std::memmove(ds + index, ds + index + 1, static_cast<size_t>(box.count - index - 1) * sizeof(PacketDescriptor));
  --box.count;
  ds[box.count] = PacketDescriptor{};
}

// A block of the size holding the data (zeros without data, or unset with
// kUnset for a caller that writes the size bytes itself); the bytes past
// the size are zeros.
MemBlock NewBlock(int32_t size, const void* data, PacketFill fill = PacketFill::kZeros) {
  MemBlock block = 0;
  if (size > 0 && (data != nullptr || fill == PacketFill::kUnset)) {
    const int32_t bytes = AllocateUninitialised(block, size);
    std::byte* p = BlockData(block);
    if (data != nullptr) std::memcpy(p, data, static_cast<size_t>(size));
    std::memset(p + size, 0, static_cast<size_t>(bytes - size));
  } else {
    Allocate(block, size);
  }
  return block;
}

void CheckCode(int32_t code) {
  int32_t saved = 0;
  BoxPacketControl(code, saved);
}

}  // namespace

int32_t PacketCodeKind(int32_t code) {
  if ((code >= 1001 && code <= 1006) || code == 2001 || code == 2011 || (code >= 4001 && code <= 4004) ||
      code == 4010 || code == 4013 || code == 4014 || code == 4024 || (code >= 4101 && code <= 4106) ||
      (code >= 5200 && code <= 5207)) {
    return 1;
  }
  if ((code >= 6000 && code <= 6007) || code == 6201 || code == 6202 || code == 6301) return 0;
  return -1;
}

void BoxInit(Box& box) {
  box = Box{};
  box.capacity = Allocate(box.descriptors, 64);
}

void BoxFree(Box& box) {
  for (int32_t i = 0; i < box.count; ++i) Deallocate(Descriptors(box)[i].data);
  if (box.descriptors != 0) Deallocate(box.descriptors);
  box = Box{};
}

int32_t BoxFindPacket(const Box& box, int32_t code) {
  const PacketDescriptor* ds = Descriptors(box);
  for (int32_t i = 0; i < box.count; ++i) {
    if (ds[i].code == code) return i + 1;
  }
  return 0;
}

void BoxPacketAccess(Box& box, int32_t index, PacketDescriptor& descriptor, const void* data, int32_t mode) {
  if (mode == kPacketAppend) {
    if (index != box.count + 1 || descriptor.size < 0) FatalError("BoxPacketAccess");
    descriptor.data = NewBlock(descriptor.size, data);
    AppendDescriptor(box, descriptor);
  } else if (mode == kPacketRemove) {
    if (index < 1 || index > box.count) FatalError("BoxPacketAccess");
    RemoveAt(box, index - 1);
  }
}

void* BoxGet(const Box& box, int32_t& size, int32_t& items, int32_t code, int32_t& state) {
  const int32_t i = BoxFindPacket(box, code);
  if (i == 0) {
    size = items = state = 0;
    return nullptr;
  }
  const PacketDescriptor& d = Descriptors(box)[i - 1];
  size = d.size;
  items = d.items;
  state = d.state;
  return BlockData(d.data);
}

void BoxPut(Box& box, const void* data, int32_t size, int32_t items, int32_t code, int32_t state) {
  if (size < 0) FatalError("BoxPut");
  const int32_t old = BoxFindPacket(box, code);
  if (old != 0 && data != nullptr && size > 0 && Descriptors(box)[old - 1].size == size) {
    // A packet of the same size keeps its block: the data are copied over
    // it (they may lie in it) and the packet moves to the end as a new one
    // would, the descriptor block growing as it would then.
    ReserveDescriptor(box);
    const MemBlock block = Descriptors(box)[old - 1].data;
    std::memmove(BlockData(block), data, static_cast<size_t>(size));
    AppendDescriptor(box, PacketDescriptor{block, size, code, items, state});
    PacketDescriptor* ds = Descriptors(box);
    std::memmove(ds + old - 1, ds + old, static_cast<size_t>(box.count - old) * sizeof(PacketDescriptor));
    --box.count;
    ds[box.count] = PacketDescriptor{};
    return;
  }
  // The room first, then the new block: the old packet goes only once the
  // new one is in.
  ReserveDescriptor(box);
  AppendDescriptor(box, PacketDescriptor{NewBlock(size, data), size, code, items, state});
  if (old != 0) RemoveAt(box, old - 1);
}

void* BoxNew(Box& box, int32_t size, int32_t items, int32_t code, int32_t state, PacketFill fill) {
  if (size < 0) FatalError("BoxNew");
  const int32_t old = BoxFindPacket(box, code);
  // The new packet is had before the old one goes (its room, then its
  // block), so that memory refused on the way leaves the old one.
  ReserveDescriptor(box);
  const MemBlock block = NewBlock(size, nullptr, fill);
  AppendDescriptor(box, PacketDescriptor{block, size, code, items, state});
  if (old != 0) RemoveAt(box, old - 1);
  return BlockData(block);
}

void BoxCopyDescriptor(Box& box, PacketDescriptor& descriptor, int32_t code, int32_t mode) {
  const int32_t i = BoxFindPacket(box, code);
  if (mode == kDescriptorRead) {
    descriptor = i == 0 ? PacketDescriptor{} : Descriptors(box)[i - 1];
  } else if (mode == kDescriptorWrite) {
    if (i == 0) {
      if (descriptor.size < 0) FatalError("BoxCopyDescriptor");
      AppendDescriptor(box, PacketDescriptor{NewBlock(descriptor.size, nullptr), descriptor.size, code,
                                             descriptor.items, descriptor.state});
    } else {
      // Only the words a caller may change: the block stays the store's own,
      // so a descriptor handed back with a stale or foreign block handle can
      // neither leak the packet nor free someone else's block.
      PacketDescriptor& d = Descriptors(box)[i - 1];
      d.items = descriptor.items;
      d.state = descriptor.state;
      if (descriptor.size >= 0 && descriptor.size <= BlockSize(d.data)) d.size = descriptor.size;
    }
  }
}

const PacketDescriptor& BoxDescriptorAt(const Box& box, int32_t index) {
  if (index < 1 || index > box.count) FatalError("BoxDescriptorAt");
  return Descriptors(box)[index - 1];
}

// ---- the document's Box --------------------------------------------------------

Box& DocumentBox() {
  static Box box;
  return box;
}

void BoxPacketControl(int32_t code, int32_t& saved) {
  const int32_t kind = PacketCodeKind(code);
  if (kind < 0) FatalError("BoxPacketControl");
  saved = kind;
}

void BoxPacketDescriptor(PacketDescriptor& descriptor, int32_t code, int32_t mode) {
  CheckCode(code);
  BoxCopyDescriptor(DocumentBox(), descriptor, code, mode);
}

void* BoxPacketGet(int32_t& size, int32_t& items, int32_t code, int32_t& state) {
  CheckCode(code);
  return BoxGet(DocumentBox(), size, items, code, state);
}

int32_t PacketRowCount(int32_t size, int32_t items, int32_t rowBytes) {
  if (rowBytes < 1) return 0;
  const int32_t held = size / rowBytes;
  const int32_t rows = items < held ? items : held;
  return rows < 0 ? 0 : rows;
}

void* BoxPacketRows(int32_t code, int32_t rowBytes, int32_t& rows) {
  int32_t size = 0, items = 0, state = 0;
  void* data = BoxPacketGet(size, items, code, state);
  rows = data == nullptr ? 0 : PacketRowCount(size, items, rowBytes);
  return data;
}

void* BoxPacketNew(int32_t size, int32_t items, int32_t code, int32_t state, PacketFill fill) {
  CheckCode(code);
  return BoxNew(DocumentBox(), size, items, code, state, fill);
}

void BoxPacketPut(const void* data, int32_t size, int32_t items, int32_t code, int32_t state) {
  CheckCode(code);
  BoxPut(DocumentBox(), data, size, items, code, state);
}

void BoxPacketAdopt(MemBlock& block, int32_t size, int32_t items, int32_t code, int32_t state) {
  CheckCode(code);
  const int32_t bytes = static_cast<int32_t>(BlockSize(block));
  if (size < 0 || size > bytes) FatalError("BoxPacketAdopt");
  std::memset(BlockData(block) + size, 0, static_cast<size_t>(bytes - size));  // past the size, zeros
  Box& box = DocumentBox();
  const int32_t old = BoxFindPacket(box, code);
  if (old != 0) RemoveAt(box, old - 1);
  AppendDescriptor(box, PacketDescriptor{block, size, code, items, state});
  block = 0;
}

void BoxPacketDelete(int32_t code) {
  Box& box = DocumentBox();
  const int32_t i = BoxFindPacket(box, code);
  if (i == 0) return;
  PacketDescriptor unused;
  BoxPacketAccess(box, i, unused, nullptr, kPacketRemove);
}

// ---- section groups ----------------------------------------------------------

int32_t (&GroupPresentFlags())[6] {
  static int32_t flags[6] = {0, 0, 0, 0, 0, 0};
  return flags;
}

namespace state_reset {
void BoxState() {
  Box& box = DocumentBox();
  if (box.descriptors != 0) BoxFree(box);
  box = Box{};
  for (int32_t& flag : GroupPresentFlags()) flag = 0;
}
}  // namespace state_reset

bool IsGroupPresent(int32_t group) { return group >= 1 && group <= 6 && GroupPresentFlags()[group - 1] == 1; }

void GetCodeGSez(int32_t group, int32_t& code) {
  if (group < 1 || group > 6) FatalError("GetCodeGSez");
  code = 1000 + group;
}

void GetCodeGMat(int32_t group, int32_t& code) {
  if (group < 1 || group > 6) FatalError("GetCodeGMat");
  code = 5200 + group;
}

}  // namespace ek
