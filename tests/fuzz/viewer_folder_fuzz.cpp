// The viewer's drawing folder: files of any name in it, then the cleaning a
// start and every shown view do, and the request file naming drawings of any
// name. The cleaning removes exactly this program's drawings, the request
// file and the lock files of runs nobody holds; the request file always has
// its ten lines.
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cp1252.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "store/gv_block.h"
#include "store/viewer_files.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Whether the cleaning must delete a file of the name: the request file,
// this program's drawings, and the lock files of its runs (no other program
// holds one here).
bool IsDrawingOrRequest(const std::string& name) {
  const bool lock = name.size() == 10 && name.compare(0, 3, "EK_") == 0 && name.compare(6, 4, ".LCK") == 0 &&
                    std::all_of(name.begin() + 3, name.begin() + 6, [](char c) { return c >= '0' && c <= '9'; });
  return name == "VexShow" || lock ||
         (name.size() >= 7 && name.compare(0, 3, "EK_") == 0 && name.compare(name.size() - 4, 4, ".TXT") == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ek;
  return fuzz::RunInput([&] {
    // Up to eight names, separated by zero bytes.
    std::vector<std::string> names;
    std::string current;
    for (size_t i = 0; i < size && names.size() < 8; ++i) {
      if (data[i] == 0) {
        names.push_back(current);
        current.clear();
      } else if (current.size() < 200) {
        current += static_cast<char>(data[i]);
      }
    }
    if (names.size() < 8) names.push_back(current);
    const std::string folder = fuzz::Folder() + "/CadFiles";
    ::mkdir(folder.c_str(), 0700);
    GV().viewerDataFolder.Assign(fuzz::Folder().c_str());
    std::vector<std::string> made;
    for (const std::string& name : names) {
      if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) continue;
      const std::string path = folder + "/" + name;
      const platform::FileHandle h = platform::FileOpen(path, platform::kCreateAlways, platform::kAccessWrite);
      if (h == 0) continue;
      platform::FileClose(h);
      made.push_back(name);
    }
    CleanDrawingFolder();
    for (const std::string& name : made) {
      if (platform::PathExists(folder + "/" + name) == IsDrawingOrRequest(name)) {
        fuzz::Fail("the cleaning of the drawing folder got this name wrong:", name);
      }
    }
    VexShowRequest request;
    for (size_t i = 0; i < names.size(); ++i) {
      std::snprintf(request.names[i], sizeof request.names[i], "%s", names[i].c_str());
    }
    WriteVexShowRequest(request);
    const std::vector<uint8_t> file = fuzz::ReadFile(folder + "/VexShow");
    const std::string text(file.begin(), file.end());
    size_t lines = 0;
    for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    if (lines != 10 || text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0 ||
        std::count(text.begin(), text.end(), '\n') != 10) {
      fuzz::Fail("the request file does not have its ten lines");
    }
    for (const std::string& name : made) platform::FileDelete(folder + "/" + name);
    platform::FileDelete(folder + "/VexShow");
  });
}
