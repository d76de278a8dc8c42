#include "platform/memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/handle_table.h"
#include "platform/seams.h"

// The sanitizers, as GCC (__SANITIZE_*__) and clang (__has_feature) tell them.
#if defined(__SANITIZE_ADDRESS__)
#define EK_MEMORY_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#define EK_MEMORY_TSAN 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EK_MEMORY_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define EK_MEMORY_TSAN 1
#endif
#endif

#if defined(EK_MEMORY_ASAN)
#include <sanitizer/asan_interface.h>
#define EK_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define EK_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define EK_POISON(p, n) static_cast<void>(0)
#define EK_UNPOISON(p, n) static_cast<void>(0)
#endif

#if defined(EK_MEMORY_ASAN) || defined(EK_MEMORY_TSAN)
constexpr bool kFillUninitialised = true;
#else
constexpr bool kFillUninitialised = false;
#endif

namespace ek::platform {
namespace {

// The byte an uninitialised block is filled with under the sanitizers.
constexpr unsigned char kUnsetByte = 0xBE;

// Size classes of the blocks kept for reuse: 64 bytes, 128, ... up to
// kLargestPooledBlock; a block of a class holds the class's size.
constexpr int32_t kClasses = std::countr_zero(kLargestPooledBlock / kMinBlockSize) + 1;

struct Block {
  std::byte* data = nullptr;
  size_t size = 0;      // what MemSize reports: max(size asked, 64)
  size_t capacity = 0;  // what the block holds: its class's size, or size when it is not of a class
};

// Fresh blocks of this size and more are asked for in huge pages where the
// system gives them on request (transparent huge pages, madvise): a block of
// megabytes then costs a few page faults instead of one per 4 KB page, which
// on a virtual machine is most of what filling it costs. Not under the
// sanitizers, whose allocators map memory their own way.
constexpr size_t kHugePage = size_t{2} << 20;
#if defined(MADV_HUGEPAGE) && !defined(EK_MEMORY_ASAN) && !defined(EK_MEMORY_TSAN)
constexpr bool kHugePages = true;
#else
constexpr bool kHugePages = false;
#endif

// A fresh block of the capacity from the system, its first `size` bytes
// zeros when asked.
std::byte* SystemBlock(size_t capacity, size_t size, bool zero) {
  if (kHugePages && capacity >= kHugePage) {
    const size_t bytes = (capacity + kHugePage - 1) / kHugePage * kHugePage;
    void* p = std::aligned_alloc(kHugePage, bytes);
    if (p == nullptr) return nullptr;
    ::madvise(p, bytes, MADV_HUGEPAGE);  // a request: without huge pages the block is as good
    if (zero) std::memset(p, 0, size);
    return static_cast<std::byte*>(p);
  }
  return static_cast<std::byte*>(zero ? std::calloc(capacity, 1) : std::malloc(capacity));
}

// Its class, or −1 for a block too large to keep.
int32_t ClassOf(size_t capacity) {
  if (capacity > kLargestPooledBlock) return -1;
  return std::countr_zero(capacity / kMinBlockSize);
}

size_t CapacityFor(size_t size) { return size > kLargestPooledBlock ? size : std::bit_ceil(size); }

struct Memory {
  std::mutex lock;
  HandleTable<Block> blocks;
  std::vector<std::byte*> kept[kClasses];
  size_t keptBytes = 0;
};

// Never destroyed: blocks may still be released while the program ends.
Memory& State() {
  static Memory* memory = new Memory;
  return *memory;
}

MemHandle Allocate(size_t asked, bool zero) {
  if (seam::RefusedAllocation(asked)) return 0;
  const size_t size = std::max(asked, kMinBlockSize);
  const size_t capacity = CapacityFor(size);
  const int32_t c = ClassOf(capacity);
  Memory& m = State();
  std::byte* data = nullptr;
  {
    const std::lock_guard<std::mutex> hold(m.lock);
    if (c >= 0 && !m.kept[c].empty()) {
      data = m.kept[c].back();
      m.kept[c].pop_back();
      m.keptBytes -= capacity;
    }
  }
  if (data != nullptr) {
    EK_UNPOISON(data, size);
    if (zero) {
      std::memset(data, 0, size);
    } else if (kFillUninitialised) {
      std::memset(data, kUnsetByte, size);
    }
  } else {
    // A fresh block: the system's zeros cost nothing on pages it maps anew.
    data = SystemBlock(capacity, size, zero);
    if (data == nullptr) {
      // The blocks kept for reuse go back to the system before the request
      // is refused: they may be just what it lacks.
      MemTrimPool();
      data = SystemBlock(capacity, size, zero);
    }
    if (data == nullptr) return 0;
    if (!zero && kFillUninitialised) std::memset(data, kUnsetByte, size);
    EK_POISON(data + size, capacity - size);
  }
  try {
    const std::lock_guard<std::mutex> hold(m.lock);
    return m.blocks.Add(Block{data, size, capacity});
  } catch (const std::bad_alloc&) {
    // No room for the block's entry: the block goes back, refused.
    EK_UNPOISON(data, capacity);
    std::free(data);
    return 0;
  }
}

}  // namespace

MemHandle MemAllocate(size_t size) { return Allocate(size, true); }

MemHandle MemAllocateUninitialised(size_t size) { return Allocate(size, false); }

bool MemRelease(MemHandle handle) {
  Memory& m = State();
  Block b;
  {
    const std::lock_guard<std::mutex> hold(m.lock);
    if (!m.blocks.Remove(handle, &b)) return false;
    const int32_t c = ClassOf(b.capacity);
    if (c >= 0 && m.keptBytes + b.capacity <= kPoolBytes) {
      try {
        m.kept[c].push_back(b.data);
        EK_POISON(b.data, b.capacity);
        m.keptBytes += b.capacity;
        return true;
      } catch (const std::bad_alloc&) {
        // No room to keep it: it goes back to the system.
      }
    }
  }
  EK_UNPOISON(b.data, b.capacity);
  std::free(b.data);
  return true;
}

void MemPrefault(std::byte* data, size_t size) {
  if (data == nullptr || size == 0) return;
  constexpr size_t kPage = 4096;
  // The whole pages of the range; the partial ones at its ends are the
  // block's first and last pages, met at once by the fill anyway.
  const auto from = (reinterpret_cast<uintptr_t>(data) + kPage - 1) / kPage * kPage;
  const auto to = (reinterpret_cast<uintptr_t>(data) + size) / kPage * kPage;
  if (to <= from) return;
  // The system's part in one request where it takes one; then a write of
  // each page that leaves its byte as it is, which maps the pages for this
  // process's own addresses (on a virtual machine that keeps its own map of
  // them, that costs a fault of its own at each page's first write from
  // here, and it is on the threads that take the stretches too).
#if defined(MADV_POPULATE_WRITE)
  ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#endif
  for (uintptr_t page = from; page < to; page += kPage) {
    __atomic_fetch_or(reinterpret_cast<unsigned char*>(page), static_cast<unsigned char>(0), __ATOMIC_RELAXED);
  }
}

std::byte* MemData(MemHandle handle) {
  Memory& m = State();
  const std::lock_guard<std::mutex> hold(m.lock);
  const Block* b = m.blocks.Find(handle);
  return b == nullptr ? nullptr : b->data;
}

size_t MemSize(MemHandle handle) {
  Memory& m = State();
  const std::lock_guard<std::mutex> hold(m.lock);
  const Block* b = m.blocks.Find(handle);
  return b == nullptr ? 0 : b->size;
}

size_t MemLiveBlocks() {
  Memory& m = State();
  const std::lock_guard<std::mutex> hold(m.lock);
  return m.blocks.Size();
}

size_t MemPooledBytes() {
  Memory& m = State();
  const std::lock_guard<std::mutex> hold(m.lock);
  return m.keptBytes;
}

void MemTrimPool() {
  Memory& m = State();
  std::vector<std::byte*> kept[kClasses];
  {
    const std::lock_guard<std::mutex> hold(m.lock);
    for (int32_t c = 0; c < kClasses; ++c) kept[c].swap(m.kept[c]);
    m.keptBytes = 0;
  }
  for (int32_t c = 0; c < kClasses; ++c) {
    for (std::byte* p : kept[c]) {
      EK_UNPOISON(p, kMinBlockSize << c);
      std::free(p);
    }
  }
}

}  // namespace ek::platform
