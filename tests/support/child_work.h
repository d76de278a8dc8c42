// Work done in a child process, whose answer comes back through a pipe: as
// a plain child, or as the first process of a process-id namespace of its
// own, where the test chooses the id the next process takes.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace ek::test {

// Runs `work` in a child process; returns what the work returned (empty
// when all went as it expected, else what went wrong), or a text that says
// the child could not be made or ended before it answered.
std::string RunInChild(const std::function<std::string()>& work);

// What RunInOwnPidNamespace returns when this machine gives the test no
// namespace of its own (neither as the superuser nor in a user namespace).
inline constexpr std::string_view kNoPidNamespace = "no process-id namespace of our own";

// Runs `work` as process 1 of a new process-id namespace (in a user
// namespace of its own when the test is not the superuser), whose processes
// all end with it; returns as RunInChild does.
std::string RunInOwnPidNamespace(const std::function<std::string()>& work);

// Within that work: the next process or thread made takes the id, when it
// is free. False when the id cannot be chosen.
bool NextProcessIdIs(pid_t pid);

}  // namespace ek::test
