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

}  // namespace ek::test
