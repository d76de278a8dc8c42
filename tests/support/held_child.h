// A child process that does a piece of work and then stays, as another
// program running beside the test, until the test kills it.
#pragma once

#include <sys/types.h>

#include <functional>

namespace ek::test {

// Forks a child that runs `work` and then waits until it is killed; returns
// the child's id once the work is done, or -1 when no child could be made
// or the work failed (that child is then gone).
pid_t StartHeldChild(const std::function<bool()>& work);
// Kills the child (SIGKILL) and waits for its end; true when the kill ended it.
bool KillHeldChild(pid_t child);

// A held child killed at the latest when the object goes, so that a test
// that stops at a failed assertion leaves no process behind.
class ScopedHeldChild {
 public:
  explicit ScopedHeldChild(const std::function<bool()>& work) : pid_(StartHeldChild(work)) {}
  ~ScopedHeldChild() { Kill(); }
  ScopedHeldChild(const ScopedHeldChild&) = delete;
  ScopedHeldChild& operator=(const ScopedHeldChild&) = delete;
  pid_t Pid() const { return pid_; }
  // As KillHeldChild; false when there is no child (any more).
  bool Kill() {
    const pid_t child = pid_;
    pid_ = -1;
    return child > 0 && KillHeldChild(child);
  }

 private:
  pid_t pid_;
};

}  // namespace ek::test
