// An environment variable set for the life of the object, then put back as
// it was (or removed when it was not set).
#pragma once

#include <optional>
#include <string>

namespace ek::test {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace ek::test
