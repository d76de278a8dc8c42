// What the tests of the form and the unit dialogs share: caption texts served
// from a table (any other id from the string table), a length unit of
// centimetres, and the symbol and name a unit record holds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "bridge/bridge.h"
#include "shell/core/unit_dialogs.h"
#include "store/ucstring.h"
#include "tests/support/seams/seam_doubles.h"

namespace ek::test {

// The texts the shell loads come from the table while it lives.
inline void ServeCaptionTexts(const std::map<int32_t, std::u16string>& texts) {
  test::Seams().captionText = [&texts](int32_t id, char16_t* text, int32_t capacity) {
    const auto it = texts.find(id);
    if (it == texts.end()) {
      LoadUCString(id, text, capacity);
      return;
    }
    const size_t n = std::min(it->second.size(), static_cast<size_t>(capacity - 1));
    std::copy_n(it->second.begin(), n, text);
    text[n] = 0;
  };
}

// The length record in centimetres (factor 0.01, "cm"), as a user left it.
inline void UseCentimetres() {
  UnitRecord length = LoadUnitRecord(1100);
  length.factor = 0.01;
  length.symbolLength = 2;
  length.symbol[0] = u'c';
  length.symbol[1] = u'm';
  StoreUnitRecord(length, 1100);
}

// The record's symbol and name as ANSI texts, by their recorded lengths.
inline std::string RecordSymbol(const UnitRecord& r) {
  std::string s;
  WideToAnsiTrimmed(r.symbol, s, r.symbolLength);
  return s;
}
inline std::string RecordName(const UnitRecord& r) {
  std::string s;
  WideToAnsiTrimmed(r.name, s, r.nameLength);
  return s;
}

}  // namespace ek::test
