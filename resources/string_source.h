// One source file of the string table (resources/strings*.txt): UTF-8 text,
// one string a line as "<id><TAB><text>", the escapes \n, \r, \t and \\ in the
// text; empty lines and lines that begin with '#' are passed over. A string
// the code names carries its name after the id: "<id> <name><TAB><text>",
// the name a C++ identifier that begins with 'k' and a capital letter
// ("18100 kBlankLine"); the build writes the names into
// resources/string_ids.h, the one declaration of each id the code uses.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace ek::resources {

// Adds the strings of one source file to the table. An id may stand only once
// in a file, and in two files only with the same text. False, with the line
// (1-based) and what is wrong, for a line that breaks these rules or whose
// text is not valid UTF-8 (overlong forms, surrogates and code points above
// U+10FFFF are not).
bool ReadStringSource(std::string_view source, std::map<uint32_t, std::u16string>& table, int& line,
                      std::string& error);

// The text as a source line spells it: UTF-8, with the escapes \n, \r, \t
// and \\. False for half of a surrogate pair, which no line can spell.
bool SourceText(std::u16string_view text, std::string& out);

// The same, with the names of the strings as well: a name names one id only,
// and an id named in two files bears the same name in both.
bool ReadStringSource(std::string_view source, std::map<uint32_t, std::u16string>& table,
                      std::map<uint32_t, std::string>& names, int& line, std::string& error);

}  // namespace ek::resources
