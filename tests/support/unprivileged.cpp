#include "tests/support/unprivileged.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace ek::test {
namespace {

// The powers over the permissions of files (CAP_DAC_OVERRIDE,
// CAP_DAC_READ_SEARCH, CAP_FOWNER) leave the effective, permitted and
// inheritable sets of the process; true when it holds none of them after.
bool DropFilePowers() {
  if (::geteuid() != 0) return true;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  const __u32 powers = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
  data[0].effective &= ~powers;
  data[0].permitted &= ~powers;
  data[0].inheritable &= ~powers;
  return ::syscall(SYS_capset, &header, data) == 0;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string RunUnprivileged(const std::function<std::string()>& work) {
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
    const std::string said = DropFilePowers() ? "-" + work() : "-the child kept its powers over files";
    ::_exit(WriteAll(answer[1], said) ? 0 : 2);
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

}  // namespace ek::test
