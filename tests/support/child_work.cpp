#include "tests/support/child_work.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace ek::test {
namespace {

bool WriteAll(int fd, std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool WriteFile(const char* path, std::string_view text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, text);
  return ::close(fd) == 0 && written;
}

// This process's children are made in a new process-id namespace: as the
// superuser, or else in a new user namespace in which this user is its
// superuser, which the namespace's ids then obey.
bool UnshareProcessIds() {
  if (::unshare(CLONE_NEWPID) == 0) return true;
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) return false;
  return WriteFile("/proc/self/setgroups", "deny") && WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
         WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

}  // namespace

std::string RunInChild(const std::function<std::string()>& work) {
  int answer[2];
  if (::pipe(answer) != 0) return "no pipe for the child";
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(answer[0]);
    ::close(answer[1]);
    return "no child";
  }
  if (child == 0) {
    ::close(answer[0]);
    // "-" first: an answer at all, then what the work said.
    ::_exit(WriteAll(answer[1], "-" + work()) ? 0 : 2);
  }
  ::close(answer[1]);
  std::string said;
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(answer[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    said.append(buffer, static_cast<size_t>(n));
  }
  ::close(answer[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (said.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child ended without an answer";
  return said.substr(1);
}

std::string RunInOwnPidNamespace(const std::function<std::string()>& work) {
  return RunInChild([&work]() -> std::string {
    if (!UnshareProcessIds()) return std::string(kNoPidNamespace);
    return RunInChild(work);  // its first child is the namespace's process 1
  });
}

bool NextProcessIdIs(pid_t pid) {
  return pid > 1 && WriteFile("/proc/sys/kernel/ns_last_pid", std::to_string(pid - 1));
}

}  // namespace ek::test
