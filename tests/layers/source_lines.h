// What the tests of the sources read of a line.
#pragma once

#include <string>

namespace ek::test {

// The line without its "//" comment (a "//" inside a literal stays).
inline std::string WithoutComment(const std::string& line) {
  bool quoted = false;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    if (line[i] == '\\' && quoted) {
      ++i;
    } else if (line[i] == '"') {
      quoted = !quoted;
    } else if (!quoted && line[i] == '/' && line[i + 1] == '/') {
      return line.substr(0, i);
    }
  }
  return line;
}

}  // namespace ek::test
