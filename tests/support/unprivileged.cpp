#include "tests/support/unprivileged.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "tests/support/child_work.h"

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

}  // namespace

std::string RunUnprivileged(const std::function<std::string()>& work) {
  return RunInChild([&work]() -> std::string {
    return DropFilePowers() ? work() : "the child kept its powers over files";
  });
}

}  // namespace ek::test
