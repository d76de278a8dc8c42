// A document of the older format 2 as the framework opens it: the check
// (an older version, with its notice), the reader of the format, and then a
// save in the current format and a second open that must give the same
// document back.
#include <cstddef>
#include <cstdint>

#include "store/file_header.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ek;
  fuzz::Begin();
  try {
    FileHeader header;
    DocFileHeader(header);
    header.version = 1300;
    header.format = 2;
    const std::string path = fuzz::WriteFile("input.EK", fuzz::WithHeader(data, size, &header));
    if (fuzz::OpenDocument(path)) fuzz::ExpectSaveAndReopenUnchanged("format 2");
  } catch (const fuzz::FatalStop& stop) {
    fuzz::Fail("fatal stop", stop.identifier);
  }
  fuzz::Finish();
  return 0;
}
