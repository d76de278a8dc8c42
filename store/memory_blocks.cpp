/*
 * Turns failures of the platform's memory calls into a fatal error or the end of the command, so
 * callers go on without testing results. Both ways of allocating share AllocateBlock, which
 * returns the size really obtained. GrowBlock builds on them and keeps that size as the new
 * capacity.
 */
#include "store/memory_blocks.h"

#include <cstring>

#include "bridge/bridge.h"

namespace ek {
namespace {

int32_t AllocateBlock(MemBlock& block, int32_t size, bool zero) {
  const size_t want = size > 0 ? static_cast<size_t>(size) : 0;
  block = zero ? platform::MemAllocate(want) : platform::MemAllocateUninitialised(want);
  // Memory the system has not got to give ends the command that asked for
  // it (bridge/fatal_error.h); a block smaller than asked is impossible.
  if (block == 0) RaiseMemoryShort("Allocate");
  if (platform::MemSize(block) < want) FatalError("Allocate");
  return static_cast<int32_t>(platform::MemSize(block));
}

}  // namespace

int32_t Allocate(MemBlock& block, int32_t size) { return AllocateBlock(block, size, true); }

int32_t AllocateUninitialised(MemBlock& block, int32_t size) { return AllocateBlock(block, size, false); }

void Deallocate(MemBlock& block) {
  if (block == 0 || !platform::MemRelease(block)) FatalError("Deallocate");
  // A second Deallocate then meets 0 and is fatal, instead of releasing a stale handle.
  block = 0;
}

int32_t Reallocate(MemBlock& block, int32_t size) {
  // The old block goes first, so the handle must not be 0 and a failed Allocate loses the
  // contents.
  Deallocate(block);
  return Allocate(block, size);
}

void GrowBlock(MemBlock& block, int32_t& capacity, int32_t needed, int32_t used) {
  if (needed <= capacity) return;
  MemBlock bigger = 0;
  // Obtained before the old block is freed: when memory is short, block and capacity stay as they
  // were.
  const int32_t size = Allocate(bigger, needed);
  if (used > 0) std::memcpy(BlockData(bigger), BlockData(block), static_cast<size_t>(used));
  if (block != 0) Deallocate(block);
  block = bigger;
  capacity = size;
}

std::byte* BlockData(MemBlock block) {
  if (block == 0) return nullptr;
  std::byte* p = platform::MemData(block);
  if (p == nullptr) FatalError("BlockData");
  return p;
}

int32_t BlockSize(MemBlock block) { return static_cast<int32_t>(platform::MemSize(block)); }

}  // namespace ek
