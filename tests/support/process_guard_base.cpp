/*
 * Compares the counts of live blocks and open files with those taken at construction. Both pairs
 * are read just after ResetProcessState(), so what a reset itself leaves alive cancels out. A
 * count below the start is reported too.
 */
#include "tests/support/process_guard.h"

#include "platform/file.h"
#include "platform/memory.h"
#include "store/process_state.h"

namespace ek::test {

ProcessGuardBase::ProcessGuardBase() {
  ResetProcessState();
  blocks_ = platform::MemLiveBlocks();
  files_ = platform::OpenFileCount();
}

std::string ProcessGuardBase::Release() {
  ResetProcessState();
  const size_t blocks = platform::MemLiveBlocks();
  const size_t files = platform::OpenFileCount();
  std::string why;
  if (blocks != blocks_) {
    why += std::to_string(blocks) + " memory blocks live where " + std::to_string(blocks_) + " were at the start. ";
  }
  if (files != files_) {
    why += std::to_string(files) + " files open where " + std::to_string(files_) + " were at the start.";
  }
  return why;
}

}  // namespace ek::test
