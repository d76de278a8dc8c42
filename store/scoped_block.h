// A memory block of the application layer freed when its owner goes out of
// scope, so that the working lists of a routine are released on every way
// out (an error return, a fatal error that unwinds in the tests).
#pragma once

#include <cstdint>
#include <limits>

#include "bridge/fatal_error.h"
#include "store/memory_blocks.h"

namespace ek {

class ScopedBlock {
 public:
  // No block yet.
  ScopedBlock() = default;
  // A zero-filled block of the bytes.
  explicit ScopedBlock(int64_t bytes) {
    if (bytes < 0 || bytes > std::numeric_limits<int32_t>::max()) FatalError("ScopedBlock");
    Allocate(block_, static_cast<int32_t>(bytes));
    data_ = BlockData(block_);
  }
  ~ScopedBlock() { Free(); }
  ScopedBlock(const ScopedBlock&) = delete;
  ScopedBlock& operator=(const ScopedBlock&) = delete;
  // The block goes with its owner: a routine gives back a result it made.
  ScopedBlock(ScopedBlock&& other) noexcept : block_(other.block_), data_(other.data_) {
    other.block_ = 0;
    other.data_ = nullptr;
  }
  ScopedBlock& operator=(ScopedBlock&& other) {
    if (this != &other) {
      Free();
      block_ = other.block_;
      data_ = other.data_;
      other.block_ = 0;
      other.data_ = nullptr;
    }
    return *this;
  }

  // In place of the block held, a block of the bytes left unset, for a
  // writer that writes every byte it reads; returns its bytes.
  void* Unset(int32_t bytes) {
    Free();
    AllocateUninitialised(block_, bytes);
    data_ = BlockData(block_);
    return data_;
  }
  // In place of the block held, the block that make(MemBlock&) makes in the
  // handle it is given (0 before); freed here even when make fails after
  // making it.
  template <typename Make>
  void MadeBy(Make&& make) {
    Free();
    make(block_);
    data_ = BlockData(block_);
  }
  // Frees the block held, if any.
  void Free() {
    if (block_ != 0) Deallocate(block_);
    data_ = nullptr;
  }

  // Gives the block up to the caller, who frees it (or hands it to the
  // store); its handle, 0 for none.
  MemBlock Release() {
    const MemBlock block = block_;
    block_ = 0;
    data_ = nullptr;
    return block;
  }

  // The handle of the block held (0 for none), for a routine that reads it.
  MemBlock Handle() const { return block_; }
  // The block's bytes; their address stays as long as the block is held, so
  // it is looked up once.
  template <typename T>
  T* As() const {
    return reinterpret_cast<T*>(data_);
  }

 private:
  MemBlock block_ = 0;
  std::byte* data_ = nullptr;
};

}  // namespace ek
