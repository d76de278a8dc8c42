// Turns the UTF-8 string table (resources/strings*.txt) into a C++ source file
// holding the strings as UTF-16 literals, sorted by id, for the platform's
// string-resource lookup, and a header of the names the table gives its
// strings ("inline constexpr int32_t kBlankLine = 18100;"), the one
// declaration of each id the code names. The table may be split over several
// files; an id given in two files must carry the same text in both. The
// header is written only when its text changes, so that a new or changed
// string rebuilds only the users of the names.
//
// usage: gen_strings <out.cpp> <out.h> <strings.txt>...
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "resources/string_source.h"

namespace {

bool ReadTable(const char* path, std::map<uint32_t, std::u16string>& table, std::map<uint32_t, std::string>& names) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "gen_strings: cannot open " << path << "\n";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  int line = 0;
  std::string error;
  if (!ek::resources::ReadStringSource(text.str(), table, names, line, error)) {
    std::cerr << path << ":" << line << ": " << error << "\n";
    return false;
  }
  return true;
}


std::string NamesHeader(const std::map<uint32_t, std::u16string>& table, const std::map<uint32_t, std::string>& names) {
  std::ostringstream os;
  os << "// Generated from the string table (resources/strings*.txt); do not edit.\n"
        "// The names of the strings the code names, each given on its string's line\n"
        "// of the table: the one declaration of each id.\n"
        "#pragma once\n\n"
        "#include <cstdint>\n\n"
        "namespace ek {\n\n";
  std::string text;
  for (const auto& [id, name] : names) {
    // The text as its source line spells it, for the comment (a text read
    // from a source holds no half of a surrogate pair).
    ek::resources::SourceText(table.at(id), text);
    os << "inline constexpr int32_t " << name << " = " << id << ";  // \"" << text << "\"\n";
  }
  os << "\n}  // namespace ek\n";
  return os.str();
}

// Writes the file unless it holds the text already.
bool WriteIfChanged(const char* path, const std::string& text) {
  {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::ostringstream old;
      old << in.rdbuf();
      if (old.str() == text) return true;
    }
  }
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: gen_strings <out.cpp> <out.h> <strings.txt>...\n";
    return 2;
  }
  std::map<uint32_t, std::u16string> table;
  std::map<uint32_t, std::string> names;
  for (int i = 3; i < argc; ++i) {
    if (!ReadTable(argv[i], table, names)) return 1;
  }
  if (!WriteIfChanged(argv[2], NamesHeader(table, names))) {
    std::cerr << "gen_strings: cannot write " << argv[2] << "\n";
    return 1;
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
