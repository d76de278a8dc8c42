// One guard around every test and benchmark: it resets the process state on
// entry and, on exit, resets it again and checks that every memory block and
// file the test opened is closed again.
#pragma once

#include <cstddef>
#include <string>

namespace ek::test {

// The guard's work without a reporter: Release() resets the process state and
// describes what was left open (empty when nothing was).
class ProcessGuardBase {
 public:
  ProcessGuardBase();
  ProcessGuardBase(const ProcessGuardBase&) = delete;
  ProcessGuardBase& operator=(const ProcessGuardBase&) = delete;

  std::string Release();

 protected:
  ~ProcessGuardBase() = default;

 private:
  size_t blocks_ = 0;
  size_t files_ = 0;
};

// The tests' guard: what was left open fails the test.
class ProcessGuard final : public ProcessGuardBase {
 public:
  ~ProcessGuard();
};

}  // namespace ek::test
