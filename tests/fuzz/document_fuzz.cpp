// A document file (format 100) as the framework opens it: the check, the
// load, then the calculation its settings choose, and a save and a second
// open that must give the same document back.
#include <cstddef>
#include <cstdint>

#include "store/file_header.h"
#include "tests/fixtures/document_files.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ek;
  return fuzz::RunInput([&] {
    FileHeader header;
    DocFileHeader(header);
    const std::string path = fuzz::WriteFile("input.EK", fuzz::WithHeader(data, size, &header));
    if (fixtures::OpenDocumentFile(path)) {
      fuzz::ExpectSaveAndReopenUnchanged("document");
      fuzz::RunStoredAnalysis();
    }
  });
}
