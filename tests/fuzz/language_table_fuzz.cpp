// A language table file as the report language loads it, then the texts of
// its entries and the placeholder fillers while the text layer translates,
// and the walk of the language list over it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "resources/string_ids.h"
#include "store/file_header.h"
#include "store/language.h"
#include "store/ucstring.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ek;
  return fuzz::RunInput([&] {
    FileHeader header;
    LngFileHeader(header);
    const std::vector<uint8_t> bytes = fuzz::WithHeader(data, size, &header);
    fuzz::WriteFile("System/System/EK-Inglese.LNG", bytes);
    LanguageLoad(kLanguageEnglish);
    TextLayerMode() = 2;
    // The ids the file names, and the placeholders' own.
    int32_t n = 0;
    if (bytes.size() >= 28) std::memcpy(&n, bytes.data() + 24, 4);
    for (int32_t i = 0; i < n && i < 64 && 28 + 12 * static_cast<size_t>(i) + 12 <= bytes.size(); ++i) {
      int32_t id = 0;
      std::memcpy(&id, bytes.data() + 28 + 12 * i + 8, 4);
      char16_t text[256];
      LoadUCString(id, text, 256);
      LoadUCString(id, text, 3);
      const int32_t values[2] = {7, -12};
      InsertIValuesToUCString(text, 256, values, 2);
    }
    char16_t text[256];
    const int32_t seven = 7;
    for (int32_t id : {kStrBarAreaNegative, kStrIncompatible, kGraphText, kMsgTooManyLoadConditions}) {
      LoadUCString(id, text, 256);
      InsertIValuesToUCString(text, 256, &seven, 1);
      LoadUCString(id, text, 256);
      const double value = 2.5;
      InsertRValuesToUCString(text, 256, &value, 1, 3, 2);
      LoadUCString(id, text, 256);
      InsertUCStringToUCString(text, 256, u"testo", 6);
    }
    fuzz::FormatWithEveryUnit();
    TextLayerMode() = 0;
    int32_t id = 0;
    for (int i = 0; i < 8; ++i) {
      LanguageNext(id);
      if (id == 0) break;
    }
  });
}
