/*
 * Copies the old value before setenv, which may invalidate getenv's pointer; an empty `old_` means
 * the variable was not set.
 */
#include "tests/support/scoped_env.h"

#include <cstdlib>

namespace ek::test {

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  if (const char* old = std::getenv(name)) old_ = old;
  ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (old_) {
    ::setenv(name_.c_str(), old_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

}  // namespace ek::test
