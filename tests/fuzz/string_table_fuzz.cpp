// A source file of the string table as the build reads it: what it accepts
// is valid UTF-16 text under unique ids, and writing the table out as a
// source file again gives the same table back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "resources/string_source.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The table as a source file: escapes for the line end, carriage return, tab
// and backslash.
std::string Source(const std::map<uint32_t, std::u16string>& table) {
  std::string out;
  for (const auto& [id, text] : table) {
    out += std::to_string(id) + "\t";
    std::string line;
    if (!ek::resources::SourceText(text, line)) ek::fuzz::Fail("the string table holds half of a surrogate pair");
    out += line;
    out += "\n";
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::map<uint32_t, std::u16string> table;
  int line = 0;
  std::string error;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!ek::resources::ReadStringSource(text, table, line, error)) return 0;
  std::map<uint32_t, std::u16string> again;
  if (!ek::resources::ReadStringSource(Source(table), again, line, error)) {
    ek::fuzz::Fail("the table written out again is refused:", error);
  }
  if (again != table) ek::fuzz::Fail("the table written out again reads differently");
  return 0;
}
