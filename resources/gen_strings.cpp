// Turns the UTF-8 string table (resources/strings*.txt) into a C++ source file
// holding the strings as UTF-16 literals, sorted by id, for the platform's
// string-resource lookup. The table may be split over several files; an id
// given in two files must carry the same text in both.
//
// usage: gen_strings <out.cpp> <strings.txt>...
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "resources/string_source.h"

namespace {

bool ReadTable(const char* path, std::map<uint32_t, std::u16string>& table) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "gen_strings: cannot open " << path << "\n";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  int line = 0;
  std::string error;
  if (!ek::resources::ReadStringSource(text.str(), table, line, error)) {
    std::cerr << path << ":" << line << ": " << error << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: gen_strings <out.cpp> <strings.txt>...\n";
    return 2;
  }
  std::map<uint32_t, std::u16string> table;
  for (int i = 2; i < argc; ++i) {
    if (!ReadTable(argv[i], table)) return 1;
  }
  std::ostringstream os;
  os << "// Generated from the string table; do not edit.\n"
        "#include \"platform/string_table.h\"\n\n"
        "namespace ek::platform {\n\n"
        "const StringTableEntry kStringTable[] = {\n";
  for (const auto& [id, text] : table) {
    os << "    {" << id << "u, u\"";
    for (char16_t u : text) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\x%04X", static_cast<unsigned>(u));
      os << buf;
    }
    os << "\", " << text.size() << "u},\n";
  }
  if (table.empty()) os << "    {0u, u\"\", 0u},\n";
  os << "};\n\nconst unsigned kStringTableSize = " << table.size() << "u;\n\n}  // namespace ek::platform\n";
  std::ofstream out(argv[1], std::ios::binary);
  out << os.str();
  return out ? 0 : 1;
}
