#include "platform/memory.h"

#include <algorithm>
#include <cstdlib>

#include "platform/handle_table.h"

namespace ek::platform {
namespace {

struct Block {
  std::byte* data = nullptr;
  size_t size = 0;
};

HandleTable<Block>& Blocks() {
  static HandleTable<Block> table;
  return table;
}

}  // namespace

MemHandle MemAllocate(size_t size) {
  const size_t n = std::max(size, kMinBlockSize);
  void* p = std::calloc(n, 1);
  if (p == nullptr) return 0;
  return Blocks().Add(Block{static_cast<std::byte*>(p), n});
}

bool MemRelease(MemHandle handle) {
  Block b;
  if (!Blocks().Remove(handle, &b)) return false;
  std::free(b.data);
  return true;
}

std::byte* MemData(MemHandle handle) {
  Block* b = Blocks().Find(handle);
  return b == nullptr ? nullptr : b->data;
}

size_t MemSize(MemHandle handle) {
  Block* b = Blocks().Find(handle);
  return b == nullptr ? 0 : b->size;
}

size_t MemLiveBlocks() { return Blocks().Size(); }

}  // namespace ek::platform
