/*
 * Parent and child share a pipe on which the child sends one byte, 'y' or 'n', when its work is
 * done; StartHeldChild() blocks until then.
 */
#include "tests/support/held_child.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace ek::test {

pid_t StartHeldChild(const std::function<bool()>& work) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    const char byte = work() ? 'y' : 'n';
    if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char byte = 0;
  // With the parent's write end closed, a child that dies early gives end of file here instead of
  // an endless wait.
  const bool told = child > 0 && ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  if (child > 0 && (!told || byte != 'y')) {
    KillHeldChild(child);
    return -1;
  }
  return child;
}

bool KillHeldChild(pid_t child) {
  ::kill(child, SIGKILL);
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace ek::test
