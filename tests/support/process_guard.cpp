/*
 * Turns whatever Release() finds left open into a test failure.
 */
#include "tests/support/process_guard.h"

#include <gtest/gtest.h>

namespace ek::test {

ProcessGuard::~ProcessGuard() {
  const std::string why = Release();
  EXPECT_TRUE(why.empty()) << why;
}

}  // namespace ek::test
