// The engine asks the system for its processors once in a process: the
// system answers by reading a file (the processors online), and the thread
// counts and the machine's load are looked at several times in every N-M
// curve.
//
// The count is taken where the standard library asks the C library for it
// (get_nprocs): this program's own get_nprocs stands in front of the C
// library's, as the dynamic linker lets a program's symbol do, counts the
// call and hands it on.
#include <dlfcn.h>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "engine/workers.h"
#include "tests/engine/engine_fixture.h"

namespace {

std::atomic<int> g_processorQueries{0};

}  // namespace

extern "C" int get_nprocs() noexcept {
  g_processorQueries.fetch_add(1, std::memory_order_relaxed);
  using Query = int (*)();
  static const auto system = reinterpret_cast<Query>(dlsym(RTLD_NEXT, "get_nprocs"));
  return system != nullptr ? system() : 1;
}

namespace ek {
namespace {

class ProcessorCountTest : public test::EngineTest {};

TEST_F(ProcessorCountTest, TheSystemIsAskedOnceInAProcess) {
  // The count above reaches the standard library's question.
  const int seen = g_processorQueries.load();
  EXPECT_GT(std::thread::hardware_concurrency(), 0u);
  ASSERT_EQ(g_processorQueries.load(), seen + 1);

  SetEngineThreads(0);  // the machine's count, not a pinned one
  EngineThreads();      // the first question in the process, when none came before
  const int before = g_processorQueries.load();
  for (int i = 0; i < 10; ++i) {
    EXPECT_GE(EngineThreads(), 1);
    EXPECT_GE(WorkersForWork(100, 1e9), 1);  // weighs the machine's load by its processors
    PrepareEngineThreads(1);
  }
  EXPECT_EQ(g_processorQueries.load(), before);
}

}  // namespace
}  // namespace ek
