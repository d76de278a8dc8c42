// A document of an older format (EK_LEGACY_FORMAT: 0, 1 or 2) as the
// framework opens it: the check (an older version, with its notice), the
// reader of the format, and then a save in the current format and a second
// open that must give the same document back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "store/file_header.h"
#include "tests/fixtures/document_files.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ek;
  return fuzz::RunInput([&] {
    FileHeader header;
    DocFileHeader(header);
    header.version = 1300;
    header.format = EK_LEGACY_FORMAT;
    const std::string path = fuzz::WriteFile("input.EK", fuzz::WithHeader(data, size, &header));
    if (fixtures::OpenDocumentFile(path)) fuzz::ExpectSaveAndReopenUnchanged("an older format");
  });
}
