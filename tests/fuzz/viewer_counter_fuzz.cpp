// The viewer's counter file as a program start reads it: the run number it
// gives must have three digits, the line appended must be the only change,
// and the drawing names of the run must carry the number.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "resources/string_ids.h"
#include "store/gv_block.h"
#include "store/viewer_files.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ek;
  return fuzz::RunInput([&] {
    ::mkdir((fuzz::Folder() + "/Drafmont").c_str(), 0700);
    const std::string path = fuzz::WriteFile("Drafmont/VexApp", data, size);
    GV().viewerDataFolder.Assign(fuzz::Folder().c_str());
    int32_t run = -1;
    BumpVexCounter(run);
    if (run < 1 || run > 999) fuzz::Fail("a run number outside 1-999:", std::to_string(run));
    std::vector<uint8_t> expected(data, data + size);
    if (size > 0 && data[size - 1] != '\n') expected.insert(expected.end(), {'\r', '\n'});
    char line[16];
    std::snprintf(line, sizeof line, "EK=%3d\r\n", static_cast<int>(run));
    expected.insert(expected.end(), line, line + 8);
    const std::vector<uint8_t> after = fuzz::ReadFile(path);
    if (after != expected) fuzz::Fail("the counter file changed beyond its new line");
    if (LastVexCounter(reinterpret_cast<const char*>(after.data()), static_cast<int32_t>(after.size())) != run) {
      fuzz::Fail("the line appended is not the last run read");
    }
    DrawingCounter() = run;
    CreateVexCounterFile();
    char name[260];
    int32_t length = 0;
    VexFileName(kPageSteelSection, name, sizeof name, length);
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(run));
    if (length < 7 || std::string(name, 7) != std::string("EK_") + digits + "_") {
      fuzz::Fail("a drawing name without its run number:", name);
    }
  });
}
