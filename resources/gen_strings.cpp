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

namespace {

bool DecodeUtf8(const std::string& in, std::u16string& out, std::string& err) {
  size_t i = 0;
  while (i < in.size()) {
    const auto c = static_cast<unsigned char>(in[i]);
    uint32_t cp = 0;
    size_t extra = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      err = "invalid UTF-8 lead byte";
      return false;
    }
    for (size_t k = 1; k <= extra; ++k) {
      if (i + k >= in.size()) {
        err = "truncated UTF-8 sequence";
        return false;
      }
      const auto cc = static_cast<unsigned char>(in[i + k]);
      if ((cc & 0xC0) != 0x80) {
        err = "invalid UTF-8 continuation byte";
        return false;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    i += extra + 1;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return true;
}

bool Unescape(const std::string& in, std::string& out, std::string& err) {
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      out.push_back(in[i]);
      continue;
    }
    if (i + 1 >= in.size()) {
      err = "backslash at end of line";
      return false;
    }
    const char e = in[++i];
    switch (e) {
      case 'n': out.push_back('\n'); break;
      case 't': out.push_back('\t'); break;
      case '\\': out.push_back('\\'); break;
      default:
        err = std::string("unknown escape \\") + e;
        return false;
    }
  }
  return true;
}

bool ReadTable(const char* path, std::map<uint32_t, std::u16string>& table) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "gen_strings: cannot open " << path << "\n";
    return false;
  }
  std::map<uint32_t, std::u16string> own;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    std::string err;
    if (tab == std::string::npos || tab == 0) {
      err = "expected <id><TAB><text>";
    } else {
      const std::string idText = line.substr(0, tab);
      if (idText.find_first_not_of("0123456789") != std::string::npos || idText.size() > 9) {
        err = "bad id";
      } else {
        const auto id = static_cast<uint32_t>(std::stoul(idText));
        std::string raw;
        std::u16string text;
        if (Unescape(line.substr(tab + 1), raw, err) && DecodeUtf8(raw, text, err)) {
          if (!own.emplace(id, text).second) {
            err = "duplicate id " + idText;
          } else {
            const auto [it, added] = table.emplace(id, text);
            if (!added && it->second != text) err = "id " + idText + " has another text in an earlier file";
          }
        }
      }
    }
    if (!err.empty()) {
      std::cerr << path << ":" << lineNo << ": " << err << "\n";
      return false;
    }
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
