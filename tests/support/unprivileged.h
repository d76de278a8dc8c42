// Work done as an ordinary user would see the files: in a child process
// that, when the tests run as the superuser, has given up the powers that
// pass over a file's permissions. A folder or file the test makes read-only
// (chmod) is then read-only to that work too.
#pragma once

#include <functional>
#include <string>

namespace ek::test {

// Runs `work` in a child process without those powers; returns what the work
// returned (empty when all went as it expected, else what went wrong), or a
// text that says the child could not be made, could not give up its powers
// or ended before it answered.
std::string RunUnprivileged(const std::function<std::string()>& work);

}  // namespace ek::test
