// The viewer's request file as the viewer reads it: a file it accepts names
// drawings that stay inside the drawing folder, and writing the request it
// read gives the same file back.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "store/gv_block.h"
#include "store/viewer_files.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ek;
  return fuzz::RunInput([&] {
    ::mkdir((fuzz::Folder() + "/CadFiles").c_str(), 0700);
    GV().viewerDataFolder.Assign(fuzz::Folder().c_str());
    const std::string path = fuzz::WriteFile("CadFiles/VexShow", data, size);
    VexShowRequest request;
    int32_t line = -1;
    if (ReadVexShowRequest(request, line) == VexShowRefusal::kNone) {
      if (line != 0) fuzz::Fail("a request read with a line to blame");
      for (const auto& name : request.names) {
        const std::string n(name, strnlen(name, sizeof name));
        if (n.find('/') != std::string::npos || n.find("..") != std::string::npos) {
          fuzz::Fail("a request naming a file outside the drawing folder:", n);
        }
      }
      WriteVexShowRequest(request);
      if (fuzz::ReadFile(path) != std::vector<uint8_t>(data, data + size)) {
        fuzz::Fail("the request read and written again differs from the file");
      }
    }
  });
}
