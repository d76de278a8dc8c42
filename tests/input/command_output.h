// What the commands hand to the reports and the drawings, where a test reads
// it back: the command's report file, and the viewer's data folder with its
// CadFiles/, in which every view request leaves "VexShow" naming the views
// drawn. Both in a fresh folder; the program identity names the drawings
// "EK_000_...", and the unit records are the start-up's, which the numbers of
// the drawings are written in.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/file.h"
#include "store/file_header.h"
#include "store/gv_block.h"
#include "store/units.h"
#include "store/viewer_files.h"
#include "tests/support/temp_dir.h"

namespace ek::test {

class CommandOutput {
 public:
  CommandOutput() {
    SetProgramIdentity();
    InitUnitRecords();
    file_ = Open("report.txt");
    EXPECT_TRUE(platform::MakeDirectory(dir_.File("CadFiles")));
    GV().viewerDataFolder.Assign(dir_.path().c_str());
  }
  ~CommandOutput() { platform::FileClose(file_); }
  CommandOutput(const CommandOutput&) = delete;
  CommandOutput& operator=(const CommandOutput&) = delete;

  // The handle a command's result carries.
  uint32_t file() const { return file_; }

  // The bytes written into the report file since the last take; it is
  // emptied.
  std::string TakeReport() const { return Take(file_); }

  // The names of the two slots of the view request written since the last
  // take ("" for an empty slot), each of them a drawing file written;
  // nothing when no view was asked for.
  std::vector<std::string> TakeViews() const {
    VexShowRequest request;
    int32_t line = 0;
    if (ReadVexShowRequest(request, line) != VexShowRefusal::kNone) return {};
    EXPECT_TRUE(platform::FileDelete(dir_.File("CadFiles/VexShow")));
    std::vector<std::string> names = {request.names[0], request.names[1]};
    for (const std::string& name : names) {
      if (!name.empty()) {
        EXPECT_TRUE(platform::PathExists(dir_.File("CadFiles/" + name))) << name;
      }
    }
    return names;
  }

  // What `write` puts into a report file of its own: the bytes the commands
  // are to write for the same chapters.
  std::string WrittenBy(const std::function<void()>& write) const {
    const uint32_t own = Open("expected.txt");
    const uint32_t current = GV().openFile.outputFile;
    GV().openFile.outputFile = own;
    write();
    GV().openFile.outputFile = current;
    const std::string bytes = Take(own);
    platform::FileClose(own);
    return bytes;
  }

 private:
  uint32_t Open(const std::string& name) const {
    const uint32_t handle = platform::FileOpen(dir_.File(name), platform::kCreateAlways, platform::kAccessReadWrite);
    EXPECT_NE(handle, 0u) << name;
    return handle;
  }

  static std::string Take(uint32_t handle) {
    platform::FileSeek(handle, 0);
    std::string bytes(static_cast<size_t>(platform::FileSize(handle)), '\0');
    platform::FileRead(handle, bytes.data(), bytes.size());
    platform::FileSeek(handle, 0);
    platform::FileTruncateHere(handle);
    return bytes;
  }

  TempDir dir_;
  uint32_t file_ = 0;
};

}  // namespace ek::test
