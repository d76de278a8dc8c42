// The viewer's side of the files it shares with the program: the pointer
// file that names its data folder, the counter file of the runs, and the
// request file with the drawings it names. A pointer is read as its text
// less the 12 bytes of its end; the last run is a number of 0-999 for a
// counter file that can be read; a request read by the exchange files' reader shows
// one drawing per name, missing, refused by the drawing reader or shown,
// and a request refused changes nothing of what is shown.
//
// The input: the pointer file, the counter file, the request file, then the
// drawing files under the names of the request in turn, separated by zero
// bytes.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/file.h"
#include "tests/fuzz/fuzz_support.h"
#include "viewer/drawing_scene.h"
#include "viewer/exchange/exchange_files.h"
#include "viewer/vexfile/vex_file.h"
#include "viewer/viewer_data.h"

namespace {

using namespace ek;

std::vector<std::string> Parts(const uint8_t* data, size_t size) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      parts.emplace_back();
    } else {
      parts.back() += static_cast<char>(data[i]);
    }
  }
  return parts;
}

// Writes the file as the program does (its path Windows-1252); false when
// no file of that name can be made (a name such as ".", or one longer than
// the system's names).
bool TryWrite(const std::string& path, const std::string& bytes) {
  const platform::FileHandle file = platform::FileOpen(path, platform::kCreateAlways, platform::kAccessWrite);
  if (file == 0) return false;
  const bool written = platform::FileWrite(file, bytes.data(), bytes.size());
  return platform::FileClose(file) && written;
}

void CheckPointer(const std::string& pointerFile, const std::string& bytes) {
  std::string folder;
  const bool read = viewer::ReadPointerFile(pointerFile, folder);
  const bool fits = bytes.size() > 12 && bytes.size() - 12 <= platform::kMaxPath;
  const std::string expected = fits ? bytes.substr(0, bytes.size() - 12) : std::string();
  if (read != fits || (read && folder != expected)) {
    fuzz::Fail("the pointer file's folder is not its text less its end:", folder);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::RunInput([&] {
    const std::vector<std::string> parts = Parts(data, size);
    const auto part = [&](size_t i) { return i < parts.size() ? parts[i] : std::string(); };
    const std::string& root = fuzz::Folder();
    const std::string folder = root + "/data";
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    ::mkdir(folder.c_str(), 0700);
    ::mkdir((folder + "/Drafmont").c_str(), 0700);
    ::mkdir((folder + "/CadFiles").c_str(), 0700);

    CheckPointer(fuzz::WriteFile("VexData", reinterpret_cast<const uint8_t*>(part(0).data()), part(0).size()),
                 part(0));

    viewer::ViewerData viewerData(folder);
    TryWrite(folder + "/Drafmont/VexApp", part(1));
    const int32_t run = viewerData.LastRun();
    if (run < 0 || run > 999) fuzz::Fail("a last run outside 0-999 from a counter file that can be read:",
                                         std::to_string(run));

    // The drawings under the names the store's reader takes from the request.
    TryWrite(folder + "/CadFiles/VexShow", part(2));
    VexShowRequest request;
    int32_t line = 0;
    const VexShowRefusal refusal = ReadVexShowRequest(folder + "/CadFiles", request, line);
    std::map<std::string, std::string> files;  // what each name holds at the end
    size_t next = 3;
    if (refusal == VexShowRefusal::kNone) {
      for (const auto& name : request.names) {
        if (name[0] == '\0' || next >= parts.size()) continue;
        if (TryWrite(folder + "/CadFiles/" + name, parts[next])) files[name] = parts[next];
        ++next;
      }
    }

    const viewer::LoadOutcome outcome = viewerData.Load();
    if (refusal != VexShowRefusal::kNone) {
      if (outcome != viewer::LoadOutcome::kRefused || viewerData.Refusal() != refusal ||
          viewerData.RefusedLine() != line || !viewerData.Drawings().empty()) {
        fuzz::Fail("a request that the store's reader refuses is not refused by the viewer, with its line");
      }
      return;
    }
    if (outcome != viewer::LoadOutcome::kShown) fuzz::Fail("a request read by the store's reader is not shown");
    size_t shown = 0;
    for (const auto& name : request.names) {
      if (name[0] == '\0') continue;
      if (shown >= viewerData.Drawings().size()) fuzz::Fail("a named drawing is not shown");
      const viewer::ShownDrawing& d = viewerData.Drawings()[shown++];
      if (d.file != name) fuzz::Fail("the drawings are not shown in the order of the request");
      const auto file = files.find(name);
      vexfile::VexDrawing drawing;
      vexfile::VexError error;
      using State = viewer::ShownDrawing::State;
      const State expected = file == files.end()                                        ? State::kMissing
                             : vexfile::ParseVexFile(file->second, drawing, error) ? State::kShown
                                                                                        : State::kRefused;
      if (d.state != expected || (expected == State::kRefused && d.error != error.message) ||
          (expected == State::kShown && d.scene.items.size() != viewer::BuildScene(drawing).items.size())) {
        fuzz::Fail("a drawing shown in another state than its file's:", d.file);
      }
    }
    if (shown != viewerData.Drawings().size()) fuzz::Fail("a drawing shown that the request does not name");

    // Without its request file the viewer refuses and keeps what it shows.
    const size_t before = viewerData.Drawings().size();
    std::remove((folder + "/CadFiles/VexShow").c_str());
    if (viewerData.Load() != viewer::LoadOutcome::kRefused || viewerData.Refusal() != VexShowRefusal::kMissing ||
        viewerData.Drawings().size() != before) {
      fuzz::Fail("a missing request changed what the viewer shows");
    }
  });
}
