/*
 * Reads one source of the string table into maps by id, and spells a stored text back as its
 * source line would. ReadStringSource takes each line through ReadHead for the id and name,
 * Unescape, then DecodeUtf8, and enters the UTF-16 result. It stops at the first bad line, and
 * what earlier lines added stays in the maps. The caller passes the same maps for source after
 * source, which is how clashes between files are found. SourceText runs the other way, through
 * AppendUtf8.
 */
#include "resources/string_source.h"

namespace ek::resources {
namespace {

// Appends the UTF-16 form of in. The lead byte gives the sequence length and its top bits, and
// each continuation byte adds six more: E2 82 AC gives 2, then 130, then 8364 (U+20AC). On failure
// out keeps what was decoded before the bad sequence.
bool DecodeUtf8(const std::string& in, std::u16string& out, std::string& err) {
  size_t i = 0;
  while (i < in.size()) {
    const auto c = static_cast<unsigned char>(in[i]);
    uint32_t cp = 0;
    size_t extra = 0;
    uint32_t least = 0;  // the smallest code point of the sequence's length
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
      least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
      least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
      least = 0x10000;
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
    // Tested after the bits are joined, since an overlong form looks well-formed byte by byte: C0
    // 80 yields 0, below the least of 0x80.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      err = "invalid UTF-8 code point";
      return false;
    }
    i += extra + 1;
    // Above U+FFFF a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, giving D83D and
    // DE00.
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

// Works on bytes before decoding, which is sound because a backslash byte never occurs inside a
// multi-byte UTF-8 sequence.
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
      case 'r': out.push_back('\r'); break;
      case '\\': out.push_back('\\'); break;
      default:
        err = std::string("unknown escape \\") + e;
        return false;
    }
  }
  return true;
}

// A name of the code: 'k', a capital letter, then letters, digits and '_'.
bool IsStringName(const std::string& name) {
  if (name.size() < 2 || name.size() > 64 || name[0] != 'k' || name[1] < 'A' || name[1] > 'Z') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// The name and id of a line's head "<id>" or "<id> <name>"; false with what is wrong.
bool ReadHead(const std::string& head, std::string& idText, std::string& name, std::string& err) {
  const size_t space = head.find(' ');
  idText = head.substr(0, space);
  name = space == std::string::npos ? std::string() : head.substr(space + 1);
  // Nine digits at most keep the value under 2^32, so std::stoul cannot throw and the cast to
  // uint32_t loses nothing.
  if (idText.empty() || idText.find_first_not_of("0123456789") != std::string::npos || idText.size() > 9) {
    err = "bad id";
    return false;
  }
  // A space with nothing after it leaves an empty name, which is refused too.
  if (space != std::string::npos && !IsStringName(name)) {
    err = "bad name \"" + name + "\"";
    return false;
  }
  return true;
}

// Does no checking: SourceText must pass a code point that is not a surrogate.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace


bool ReadStringSource(std::string_view source, std::map<uint32_t, std::u16string>& table, int& lineNo,
                      std::string& error) {
  // The names are still checked against each other within this source, then dropped.
  std::map<uint32_t, std::string> names;
  return ReadStringSource(source, table, names, lineNo, error);
}

bool ReadStringSource(std::string_view source, std::map<uint32_t, std::u16string>& table,
                      std::map<uint32_t, std::string>& names, int& lineNo, std::string& error) {
  std::map<uint32_t, std::u16string> own;
  lineNo = 0;
  size_t at = 0;
  while (at < source.size()) {
    const size_t end = source.find('\n', at);
    std::string line(source.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    at = end == std::string_view::npos ? source.size() : end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    std::string err;
    if (tab == std::string::npos || tab == 0) {
      err = "expected <id><TAB><text>";
    } else {
      std::string idText;
      std::string name;
      if (ReadHead(line.substr(0, tab), idText, name, err)) {
        const auto id = static_cast<uint32_t>(std::stoul(idText));
        std::string raw;
        std::u16string text;
        if (Unescape(line.substr(tab + 1), raw, err) && DecodeUtf8(raw, text, err)) {
          // own sees this source alone, so a repeated id fails even with the same text; table
          // spans the sources and accepts a repeat whose text agrees. Ids compare as numbers: 007
          // and 7 clash.
          if (!own.emplace(id, text).second) {
            err = "duplicate id " + idText;
          } else {
            const auto [it, added] = table.emplace(id, text);
            if (!added && it->second != text) err = "id " + idText + " has another text in an earlier file";
          }
        }
        if (err.empty() && !name.empty()) {
          for (const auto& [other, otherName] : names) {
            if (otherName == name && other != id) err = "the name " + name + " names id " + std::to_string(other) + " too";
          }
          // own has already refused a second line for this id, so a differing name here comes from
          // an earlier call.
          const auto [it, added] = names.emplace(id, name);
          if (err.empty() && !added && it->second != name) {
            err = "id " + idText + " is named " + it->second + " in an earlier file";
          }
        }
      }
    }
    if (!err.empty()) {
      error = err;
      return false;
    }
  }
  return true;
}

bool SourceText(std::u16string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Joins the pair and steps over its low half: D83D DE00 gives 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00u);
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      return false;
    }
    switch (cp) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\\': out += "\\\\"; break;
      default: AppendUtf8(out, cp); break;
    }
  }
  return true;
}

}  // namespace ek::resources
