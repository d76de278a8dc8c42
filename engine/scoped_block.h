// A zero-filled memory block of the application layer that is freed when it
// goes out of scope, so that the working lists of a routine are released on
// every way out (an error return, a fatal error that unwinds in the tests).
#pragma once

#include <cstdint>
#include <limits>

#include "bridge/bridge.h"
#include "store/memory_blocks.h"

namespace ek {

class ScopedBlock {
 public:
  explicit ScopedBlock(int64_t bytes) {
    if (bytes < 0 || bytes > std::numeric_limits<int32_t>::max()) FatalError("ScopedBlock");
    Allocate(block_, static_cast<int32_t>(bytes));
    data_ = BlockData(block_);
  }
  ~ScopedBlock() {
    if (block_ != 0) Deallocate(block_);
  }
  ScopedBlock(const ScopedBlock&) = delete;
  ScopedBlock& operator=(const ScopedBlock&) = delete;

  // The block's bytes; its address stays as long as the block lives, so it
  // is looked up once.
  template <typename T>
  T* As() const {
    return reinterpret_cast<T*>(data_);
  }

 private:
  MemBlock block_ = 0;
  std::byte* data_ = nullptr;
};

}  // namespace ek
