// The application's memory blocks: handles to blocks of bytes that the
// platform owns. A failure here is a fatal internal error named after the
// routine (an unknown handle), but for a block that cannot be had: inside a
// command that ends the command (MemoryShort, bridge/fatal_error.h), with
// the handle left 0, and outside one the fatal "Allocate".
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/memory.h"

namespace ek {

using MemBlock = platform::MemHandle;

// A zero-filled block of max(size, 64) bytes; returns its size.
int32_t Allocate(MemBlock& block, int32_t size);
// The same with the bytes left unset, for a caller that writes every byte
// it reads (platform/memory.h).
int32_t AllocateUninitialised(MemBlock& block, int32_t size);
// Frees the block and sets the handle to 0; 0 or an unknown handle is fatal.
void Deallocate(MemBlock& block);
// Deallocate, then Allocate; the old contents are not kept.
int32_t Reallocate(MemBlock& block, int32_t size);
// When needed is above capacity: a block of exactly needed bytes (at least
// 64) in place of the block (0 for none), holding its first `used` bytes;
// capacity becomes the new size. Otherwise nothing changes.
void GrowBlock(MemBlock& block, int32_t& capacity, int32_t needed, int32_t used);

// The bytes of a block (nullptr for 0); an unknown handle is fatal.
std::byte* BlockData(MemBlock block);
template <typename T>
T* BlockAs(MemBlock block) {
  return reinterpret_cast<T*>(BlockData(block));
}
int32_t BlockSize(MemBlock block);

}  // namespace ek
