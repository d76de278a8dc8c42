// A units file (".UdM") as the units command loads it; the records it gives
// must serve every number format, and a save and a second load of them must
// give the same records back.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "store/file_header.h"
#include "store/file_io.h"
#include "store/units.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ek;
  return fuzz::RunInput([&] {
    FileHeader header;
    UdMFileHeader(header);
    const std::string path = fuzz::WriteFile("input.UdM", fuzz::WithHeader(data, size, &header));
    FileHandle h = 0;
    OpenFile(h, path.c_str(), kOpenExisting, kRead);
    const bool loaded = LoadUdMFile(h, path.c_str());
    CloseFile(h, path.c_str(), 0);
    if (loaded) {
      fuzz::FormatWithEveryUnit();
      UnitRecordSet before;
      GetUnitRecords(before);
      const std::string saved = fuzz::Folder() + "/saved.UdM";
      OpenFile(h, saved.c_str(), kCreateAlways, kReadWrite);
      if (!SaveUdMFile(h, saved.c_str())) fuzz::Fail("the records of a loaded units file cannot be saved");
      CloseFile(h, saved.c_str(), 0);
      InitUnitRecords();
      OpenFile(h, saved.c_str(), kOpenExisting, kRead);
      if (!LoadUdMFile(h, saved.c_str())) fuzz::Fail("a units file saved from loaded records is refused");
      CloseFile(h, saved.c_str(), 0);
      UnitRecordSet after;
      GetUnitRecords(after);
      if (std::memcmp(&before, &after, sizeof before) != 0) fuzz::Fail("a units file saved and loaded again differs");
    }
  });
}
