// A program start on a tree whose viewer pointer file and start-up import
// file hold anything: the start either takes the pointer or stops with its
// own fatal error, and the import never loads a document (an exchange file
// is refused, anything else is not read).
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "store/box.h"
#include "store/document.h"
#include "store/gv_block.h"
#include "store/startup.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ek;
  const std::string cwd = platform::CurrentFolder();
  return fuzz::RunInput([&] {
    // The input: the pointer file's bytes after the data folder's name, a
    // zero byte, then the import file. The data folder stays inside this
    // run's folder: its name takes no separator from the input.
    const uint8_t* zero = std::find(data, data + size, uint8_t{0});
    std::vector<uint8_t> pointer;
    const std::string base = fuzz::Folder() + "/v";
    pointer.insert(pointer.end(), base.begin(), base.end());
    for (const uint8_t* p = data; p != zero; ++p) pointer.push_back(*p == '/' ? '_' : *p);
    const std::vector<uint8_t> import(zero == data + size ? zero : zero + 1, data + size);
    ::mkdir((fuzz::Folder() + "/Drafmont").c_str(), 0700);
    ::mkdir((fuzz::Folder() + "/run").c_str(), 0700);
    fuzz::WriteFile("System/EK", nullptr, 0);
    fuzz::WriteFile("Drafmont/VexData", pointer);
    ::setenv("XDG_RUNTIME_DIR", (fuzz::Folder() + "/run").c_str(), 1);
    bool started = true;
    // The start clears every program-lifetime value; the shell's scratch
    // file comes after it.
    const FileHandle scratch = GV().scratchFile;
    try {
      ProgramStartup(0, {fuzz::Folder() + "/System/EK", "EK"});
    } catch (const fuzz::FatalStop& stop) {
      if (stop.identifier != "GetDirectoryInstall") throw;
      started = false;  // a pointer that does not fit its record
    }
    GV().scratchFile = scratch;
    if (started) {
      if (std::string(GV().startupFolder.text) != fuzz::Folder() + "/run") fuzz::Fail("the import folder moved");
      fuzz::WriteFile("run/AAAA.fds", import);
      FileHandle none = 0;
      NewDocument(none);
      int32_t flag = 0;
      LoadStartupDocument(flag);
      if (flag != 1 || DocumentBox().count != 0) fuzz::Fail("the start-up import loaded something");
    }
    platform::SetCurrentFolder(cwd);
  });
}
