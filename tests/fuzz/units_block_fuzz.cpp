// The units block of a document, read on its own: the records it gives must
// serve every number format and be written and read back unchanged.
#include <cstddef>
#include <cstdint>

#include "store/units.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ek;
  return fuzz::RunInput([&] {
    ByteReader reader(reinterpret_cast<const std::byte*>(data), static_cast<int64_t>(size));
    UnitRecordSet set;
    GetUnitRecords(set);
    if (ParseUdMBlock(reader, set)) {
      SetUnitRecords(set);
      fuzz::FormatWithEveryUnit();
      fuzz::ExpectUnitsBlockRoundTrip();
    }
  });
}
