// The recording of report texts: the entries of a file in the layout of the
// language tables give the texts that are recorded (each id once, long texts
// cut); the translator file written at the save must then read back as a
// table of the same entries, without translations.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "resources/string_ids.h"
#include "store/file_header.h"
#include "store/language.h"
#include "store/ucstring.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ek;
  return fuzz::RunInput([&] {
    const std::string translator = fuzz::Folder() + "/testi.QRV";
    fuzz::AnswerFileDialogsWith(translator);
    LanguageSwitch() = -1;
    LanguageResource(0, nullptr, 0, 1);
    TextLayerMode() = 1;
    // Entries {a, b, id} from byte 24, then the texts; each source text is
    // recorded as a report would load it.
    int32_t n = 0;
    if (size >= 28) std::memcpy(&n, data + 24, 4);
    size_t text = 28 + 12 * static_cast<size_t>(n < 0 || n > 4096 ? 0 : n);
    for (int32_t i = 0; i < n && i < 4096 && 28 + 12 * static_cast<size_t>(i) + 12 <= size; ++i) {
      int32_t entry[3];
      std::memcpy(entry, data + 28 + 12 * i, 12);
      const size_t units = entry[0] < 0 ? 0 : static_cast<size_t>(entry[0]) % 2000;
      std::vector<char16_t> source(units + 1, 0);
      for (size_t k = 0; k < units && text + 2 * k + 1 < size; ++k) {
        std::memcpy(&source[k], data + text + 2 * k, 2);
      }
      text += 2 * units;
      LanguageResource(entry[2], source.data(), static_cast<int32_t>(source.size()), 2);
    }
    const int32_t recorded = LanguageRecordedCount();
    TextLayerMode() = 0;
    LanguageResource(0, nullptr, 0, 3);
    // The translator file read as a language table.
    const std::vector<uint8_t> written = fuzz::ReadFile(translator);
    if (written.size() < 28) fuzz::Fail("no translator file was written");
    fuzz::WriteFile("System/System/EK-Tedesco.LNG", written);
    LanguageSwitch() = 1;
    LanguageLoad(kLanguageGerman);
    if (LanguageTableCount() != recorded) fuzz::Fail("the translator file does not read back as its entries");
  });
}
