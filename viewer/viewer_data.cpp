#include "viewer/viewer_data.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "platform/file.h"
#include "platform/whole_read.h"

namespace ek::viewer {
namespace {

constexpr int64_t kMaxDrawingBytes = int64_t{256} << 20;

enum class Read { kRead, kMissing, kBusy, kFailed };

// A file that is there but cannot be opened now is being written (held
// without sharing); a name that is there but not a file, such as a folder
// or the drawing folder itself ("."), names no file to wait for.
bool RegularFile(const std::string& path) {
  const std::string native = platform::NativePath(path);
  struct stat st {};
  return !native.empty() && ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The whole file, opened without sharing and closed at once. A file that
// opened, and so is no longer being written, but cannot be read whole (a
// read fails, or it is larger than the limit) is kFailed, with the reason
// in bytes: what came before the failure is not the file. A read that ends
// before the size the file had, with no error, met a file that changes as
// it is read (a writer that takes no lock): it is busy, and read again later.
Read ReadWhole(const std::string& path, int64_t limit, std::string& bytes) {
  bytes.clear();
  const platform::FileHandle file = platform::FileOpen(path, platform::kOpenExisting, platform::kAccessRead);
  if (file == 0) return RegularFile(path) ? Read::kBusy : Read::kMissing;
  std::vector<std::byte> content;
  const platform::WholeReadResult read = platform::ReadWholeOpenFile(file, content, limit);
  platform::FileClose(file);
  switch (read.outcome) {
    case platform::WholeRead::kWhole:
      bytes.assign(reinterpret_cast<const char*>(content.data()), content.size());
      return Read::kRead;
    case platform::WholeRead::kCut: return Read::kBusy;
    case platform::WholeRead::kTooLarge: bytes = "larger than a drawing file can be"; return Read::kFailed;
    case platform::WholeRead::kNotOpen:
    case platform::WholeRead::kFailed: break;
  }
  bytes = std::string("read failed: ") + std::strerror(read.error);
  return Read::kFailed;
}

}  // namespace

bool ReadPointerFile(const std::string& pointerFile, std::string& folder) {
  folder.clear();
  std::string bytes;
  Read read = ReadWhole(pointerFile, 4096, bytes);
  if (read == Read::kFailed) return false;
  if (read == Read::kBusy) {
    // Another program holds the file longer than a read waits for a writer:
    // it is read without the lock, and checked as at any read.
    std::vector<std::byte> content;
    if (platform::ReadBoundedFile(pointerFile, 4096, content) == platform::BoundedRead::kWhole) {
      bytes.assign(reinterpret_cast<const char*>(content.data()), content.size());
      read = Read::kRead;
    }
  }
  if (read != Read::kRead || bytes.size() <= 12) return false;
  bytes.resize(bytes.size() - 12);
  if (bytes.size() > platform::kMaxPath || bytes.find('\0') != std::string::npos) return false;
  folder = bytes;
  return true;
}

ViewerData::ViewerData(const std::string& dataFolder)
    : dataFolder_(dataFolder.size() > platform::kMaxPath ? std::string() : dataFolder.substr(0, dataFolder.find('\0'))) {}

std::string DrawingTitle(const std::string& file) {
  std::string title = file;
  const std::string code = std::string(kCountedProgram) + "_";
  if (title.size() > code.size() + 4 && title.compare(0, code.size(), code) == 0 && title[code.size() + 3] == '_') {
    title.erase(0, code.size() + 4);
  }
  if (title.size() > 4 && title.compare(title.size() - 4, 4, ".TXT") == 0) title.resize(title.size() - 4);
  return title;
}

LoadOutcome ViewerData::Load() {
  VexShowRequest request;
  int32_t line = 0;
  std::string folder;
  DrawingFolderOf(dataFolder_, folder);
  const VexShowRefusal refusal = ReadVexShowRequest(folder, request, line);
  if (refusal == VexShowRefusal::kBusy) return LoadOutcome::kBusy;
  if (refusal != VexShowRefusal::kNone) {
    refusal_ = refusal;
    refusedLine_ = line;
    return LoadOutcome::kRefused;
  }
  std::vector<ShownDrawing> drawings;
  for (const char* name : request.names) {
    if (name[0] == '\0') continue;
    ShownDrawing shown;
    shown.file = name;
    shown.title = DrawingTitle(shown.file);
    std::string bytes;
    switch (ReadWhole(folder + "/" + shown.file, kMaxDrawingBytes, bytes)) {
      case Read::kBusy: return LoadOutcome::kBusy;
      case Read::kMissing: shown.state = ShownDrawing::State::kMissing; break;
      case Read::kFailed:
        shown.state = ShownDrawing::State::kRefused;
        shown.error = bytes;
        break;
      case Read::kRead: {
        vexfile::VexDrawing drawing;
        vexfile::VexError error;
        if (vexfile::ParseVexFile(bytes, drawing, error)) {
          shown.scene = BuildScene(drawing);
        } else {
          shown.state = ShownDrawing::State::kRefused;
          shown.error = error.message;
        }
        break;
      }
    }
    drawings.push_back(std::move(shown));
  }
  drawings_ = std::move(drawings);
  refusal_ = VexShowRefusal::kNone;
  refusedLine_ = 0;
  return LoadOutcome::kShown;
}

int32_t ViewerData::LastRun() const {
  std::string path;
  int32_t run = 0;
  // Read from the file's end, as the program appends to it: a huge counter
  // file still tells its last run.
  if (!CounterFileOf(dataFolder_, path) || !ReadLastVexCounter(path, kCountedProgram, run)) return -1;
  // The counter's three characters number the runs from 1 to 999: anything
  // else ("EK=-1") is no run, not a file that cannot be read.
  return run >= 0 && run <= 999 ? run : 0;
}

}  // namespace ek::viewer
