// The check that the PDF file a print wrote is whole, before it goes under
// the user's name: any bytes are judged without reading beyond them; a file
// judged whole begins with "%PDF-" and ends, but for blanks, with "%%EOF"
// after "startxref" and its offset, where the offset holds "xref"; blanks
// added after its end keep it whole, and the file cut before its "%%EOF"
// is not.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "shell/core/print_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto* first = reinterpret_cast<const std::byte*>(data);
  std::vector<std::byte> bytes(first, first + size);
  if (!ek::PdfIsWhole(bytes)) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.substr(0, 5) != "%PDF-") ek::fuzz::Fail("a PDF taken as whole without its header");
  const size_t eof = text.rfind("%%EOF");
  if (eof == std::string_view::npos) ek::fuzz::Fail("a PDF taken as whole without its end");
  const size_t start = text.rfind("startxref", eof);
  if (start == std::string_view::npos) ek::fuzz::Fail("a PDF taken as whole without startxref");
  size_t at = start + 9;
  while (at < eof && (text[at] < '0' || text[at] > '9')) ++at;
  size_t offset = 0;
  while (at < eof && text[at] >= '0' && text[at] <= '9') offset = offset * 10 + static_cast<size_t>(text[at++] - '0');
  if (offset >= start || text.substr(offset, 4) != "xref") {
    ek::fuzz::Fail("a PDF taken as whole whose offset does not hold its table");
  }
  bytes.push_back(std::byte{' '});
  if (!ek::PdfIsWhole(bytes)) ek::fuzz::Fail("a whole PDF no longer whole with a blank after its end");
  bytes.resize(eof + 4);
  if (ek::PdfIsWhole(bytes)) ek::fuzz::Fail("a PDF cut inside its %%EOF still taken as whole");
  return 0;
}
