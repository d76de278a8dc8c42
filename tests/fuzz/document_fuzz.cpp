// A document file (format 100) as the framework opens it: the check, the
// load, then the calculation its settings choose, and a save and a second
// open that must give the same document back.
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
    const std::string path = fuzz::WriteFile("input.EK", fuzz::WithHeader(data, size, &header));
    if (fuzz::OpenDocument(path)) {
      fuzz::ExpectSaveAndReopenUnchanged("document");
      fuzz::RunStoredAnalysis();
    }
  } catch (const fuzz::FatalStop& stop) {
    fuzz::Fail("fatal stop", stop.identifier);
  }
  fuzz::Finish();
  return 0;
}
