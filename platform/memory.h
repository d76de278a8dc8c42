// Memory blocks addressed by non-zero 32-bit ids.
//
// Every routine may be called from any thread; a block itself belongs to one
// thread at a time, as its owner hands it on. Released blocks of up to
// kLargestPooledBlock bytes are kept, up to kPoolBytes in all, and handed out
// again to later requests of their size class instead of going back to the
// system each time: a calculation that allocates and releases the same
// working lists many times then costs neither the system's allocator nor its
// page faults. MemLiveBlocks() counts the blocks handed out and not released
// (never those kept for reuse), so the leak checks of the tests stay exact.
//
// Fresh blocks of 2 MB and more are asked for in huge pages where the
// system gives them on request (memory.cpp).
//
// Under AddressSanitizer a kept block is poisoned until it is handed out
// again, and only its max(size, 64) bytes are unpoisoned then: a use after
// release, or past the size asked for, is still reported. Under the
// sanitizers an uninitialised block is filled with a pattern rather than
// left as it comes, so that a reader that counts on zeros there fails the
// tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ek::platform {

using MemHandle = uint32_t;

// The smallest block handed out, whatever size is asked.
inline constexpr size_t kMinBlockSize = 64;

// The largest block kept for reuse, and the most bytes (counted by size
// class) kept at once: room for the blocks of the largest 3D domain and of
// the surface geometry of its coefficients, so that the next run and every
// report of its results take warm blocks instead of fresh pages (a fresh
// page costs the system more to zero and map than it costs to fill).
inline constexpr size_t kLargestPooledBlock = size_t{16} << 20;
inline constexpr size_t kPoolBytes = size_t{64} << 20;

// A zero-filled block of max(size, 64) bytes, 16-byte aligned; 0 when the
// allocation fails.
MemHandle MemAllocate(size_t size);

// The same block with its bytes left unset (a block kept for reuse holds
// what its last owner left in it): for a caller that writes every byte
// before it reads it.
MemHandle MemAllocateUninitialised(size_t size);

// Frees the block (it may be kept for reuse); false for 0 or an unknown id.
bool MemRelease(MemHandle handle);

// The block's bytes, or nullptr for 0 or an unknown id. The address stays
// the same as long as the block lives.
std::byte* MemData(MemHandle handle);

// The block's size in bytes, max(size, 64) of the request (0 for an unknown id).
size_t MemSize(MemHandle handle);

// Makes the pages of bytes [data, data + size) of a block resident and
// writable, the bytes as they were: the system zeroes and maps a fresh
// page at its first write, which on a virtual machine costs far more than
// writing it (twice over where the machine keeps a map of its own), so a
// caller that fills a large fresh block on several threads has them take
// its pages first, each its own stretch, rather than leave one thread to
// meet them alone as the fill goes.
void MemPrefault(std::byte* data, size_t size);

// The stretch of a block that one thread best takes in MemPrefault: a huge
// page (2 MB, the block's pages being huge ones where the system gives
// them), or less for a block too small to be in huge pages.
inline constexpr size_t kPrefaultStretch = size_t{2} << 20;

// Number of live blocks (for leak checks in tests).
size_t MemLiveBlocks();

// The bytes (by size class) of the released blocks kept for reuse, and the
// release of all of them to the system (the process reset calls it).
size_t MemPooledBytes();
void MemTrimPool();

}  // namespace ek::platform
