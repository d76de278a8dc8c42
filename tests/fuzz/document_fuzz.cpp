// A document file (format 100) as the framework opens it: the check, the
// load, a save and a second open that must give the same document back, then
// the calculation its settings choose.
//
// The calculation runs at a few points, so that an input takes milliseconds;
// an input whose last byte of the header is odd runs it at the least counts
// the program accepts instead (100 points, 20 levels), where the curves have
// as many angles and levels as a user's. The header is written over that
// byte, so it chooses the counts alone and the document stays the same.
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
    const bool least = size >= sizeof header && (data[sizeof header - 1] & 1) != 0;
    const std::string path = fuzz::WriteFile("input.EK", fuzz::WithHeader(data, size, &header));
    if (fixtures::OpenDocumentFile(path)) {
      fuzz::ExpectSaveAndReopenUnchanged("document");
      fuzz::RunStoredAnalysis(least ? fuzz::kLeastPoints : fuzz::kFewPoints);
    }
  });
}
