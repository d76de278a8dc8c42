#include "store/viewer_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "platform/file_lock.h"
#include "platform/folders.h"
#include "store/file_io.h"
#include "store/gv_block.h"
#include "store/paths.h"
#include "store/process_state.h"
#include "store/ucstring.h"

namespace ek {
namespace {

std::string ProgramCode() {
  const GVBlock& gv = GV();
  return std::string(gv.programCode, static_cast<size_t>(LenCString(gv.programCode, 5)));
}

// Reads the open counter file, appends the next run's line, ends the file
// there and closes it; returns the run number (0 when the file cannot be
// read, as for one that cannot be opened).
int32_t AppendNextRun(FileHandle handle, const PathRecord& path) {
  VexCounterTail tail;
  if (!ReadVexCounterTail(handle, ProgramCode(), tail)) {
    CloseFile(handle, path.text, 0);
    return 0;
  }
  const int32_t run = NextRunNumber(tail.last);
  // A last line without its line end (another program's, or one cut short)
  // is ended first: the new line must begin a line to be read next time.
  std::string line = tail.endsLine ? "" : "\r\n";
  line += ProgramCode() + "=";
  char field[3];
  Int4ToString(run, field, 3);
  line.append(field, 3);
  line += "\r\n";
  // At the current position, the end of the file after the reading (which
  // may lie beyond what a 1-based position of 32 bits reaches).
  WriteFile(handle, 0, line.data(), static_cast<int32_t>(line.size()));
  TruncateFile(handle, 0);
  CloseFile(handle, path.text, 0);
  return run;
}

bool AppendToPath(PathRecord& path, const char* tail) {
  std::string s(path.text, static_cast<size_t>(path.Length()));
  s += tail;
  return path.Assign(s.data(), s.size());
}

// ---- the run's lock ----------------------------------------------------------

// The lock this program holds on its run's lock file while it runs.
struct HeldRunLock {
  platform::FileLock lock;
  int32_t run = -1;
};

HeldRunLock& HeldRun() {
  static HeldRunLock held = [] {
    RegisterProcessReset(ReleaseDrawingRun);
    return HeldRunLock{};
  }();
  return held;
}

// "CadFiles/<code>_nnn.LCK" of a run.
bool RunLockPath(int32_t run, PathRecord& path) {
  if (run < 0 || run > 999 || !DrawingFolderPath(path)) return false;
  char tail[32];
  std::snprintf(tail, sizeof tail, "/%s_%03d%s", ProgramCode().c_str(), static_cast<int>(run), kRunLockSuffix);
  return AppendToPath(path, tail);
}

// The run a file of the drawing folder belongs to: "<code>_nnn_..." (a
// drawing) or "<code>_nnn.LCK" (a lock file); -1 for any other name.
int32_t RunOfName(const std::string& name, char after) {
  const std::string code = ProgramCode() + "_";
  if (name.size() < code.size() + 4 || name.compare(0, code.size(), code) != 0 || name[code.size() + 3] != after) {
    return -1;
  }
  int32_t run = 0;
  for (size_t i = code.size(); i < code.size() + 3; ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    run = run * 10 + (name[i] - '0');
  }
  return run;
}

}  // namespace

bool ReadLastVexCounter(const PathRecord& path, int32_t& last) {
  return ReadLastVexCounter(std::string(path.text, static_cast<size_t>(path.Length())), ProgramCode(), last);
}

int32_t& DrawingCounter() { return GV().drawingCounter; }

namespace {

// A path of the exchange files into a path record (cleared when there is none).
bool ToPathRecord(bool made, const std::string& madePath, PathRecord& path) {
  path = PathRecord{};
  return made && path.Assign(madePath.data(), madePath.size());
}

std::string_view DataFolder() {
  const PathRecord& base = GV().viewerDataFolder;
  return std::string_view(base.text, static_cast<size_t>(base.Length()));
}

}  // namespace

bool DrawingFolderPath(PathRecord& path) {
  std::string folder;
  return ToPathRecord(DrawingFolderOf(DataFolder(), folder), folder, path);
}

bool VexCounterFilePath(PathRecord& path) {
  std::string file;
  return ToPathRecord(CounterFileOf(DataFolder(), file), file, path);
}

int32_t LastVexCounter(const char* text, int32_t length) { return LastVexCounter(ProgramCode(), text, length); }

void ClaimDrawingRun() {
  HeldRunLock& held = HeldRun();
  int32_t& run = DrawingCounter();
  // Two programs never share a run: one that another running program holds
  // (two starts that found the counter file busy, run numbers that went
  // round) gives way to the counter's next run.
  for (int32_t round = 0; round < 1000; ++round) {
    if (held.lock.Held() && held.run == run) return;
    ReleaseDrawingRun();
    PathRecord path;
    if (!RunLockPath(run, path)) return;
    const platform::LockOutcome outcome = held.lock.Acquire(path.text);
    if (outcome == platform::LockOutcome::kHeld) {
      held.run = run;
      return;
    }
    // Where no lock file can be made, no drawing can be written either.
    if (outcome == platform::LockOutcome::kFailed) return;
    int32_t next = 0;
    BumpVexCounter(next);
    run = next != 0 && next != run ? next : NextRunNumber(run);
  }
}

void ReleaseDrawingRun() {
  HeldRun().lock.Release(true);
  HeldRun().run = -1;
}

bool RunHeldElsewhere(int32_t run) {
  const HeldRunLock& held = HeldRun();
  if (held.lock.Held() && held.run == run) return false;
  PathRecord path;
  return RunLockPath(run, path) && platform::FileLockBusy(path.text);
}

void BumpVexCounter(int32_t& run) {
  run = 0;
  PathRecord path;
  if (!VexCounterFilePath(path)) return;
  FileHandle handle = 0;
  OpenFile(handle, path.text, kOpenAlways, kReadWrite);
  if (handle == 0) return;
  run = AppendNextRun(handle, path);
}

void CreateVexCounterFile() {
  PathRecord path;
  if (!VexCounterFilePath(path)) return;
  FileHandle handle = 0;
  OpenFile(handle, path.text, kOpenExisting, kRead);
  if (handle != 0) {
    CloseFile(handle, path.text, 0);
    return;
  }
  DrawingCounter() = 0;
  OpenFile(handle, path.text, kOpenAlways, kReadWrite);
  if (handle != 0) DrawingCounter() = AppendNextRun(handle, path);
  // The run changed: its lock follows it.
  ClaimDrawingRun();
}

void VexFileName(int32_t captionId, char* name, int32_t capacity, int32_t& length) {
  length = 0;
  if (capacity <= 0) return;
  std::string stem = ProgramCode() + "_000_";
  char field[3];
  Int4ToString(DrawingCounter(), field, 3);
  for (int32_t i = 0; i < 3; ++i) {
    stem[stem.size() - 4 + static_cast<size_t>(i)] = (i < 2 && field[i] == ' ') ? '0' : field[i];
  }
  char16_t caption[260];
  const int32_t units = LoadUCString(captionId, caption, 260);
  std::string ansi(static_cast<size_t>(units), '\0');
  const int32_t bytes = UCStringToAnsi(caption, ansi.data(), units);
  ansi.resize(static_cast<size_t>(std::max(bytes, 0)));
  stem += ansi;
  length = static_cast<int32_t>(std::min<size_t>(stem.size(), static_cast<size_t>(capacity - 1)));
  std::memcpy(name, stem.data(), static_cast<size_t>(length));
  name[length] = '\0';
}

void WriteVexShowRequest(const VexShowRequest& request) {
  PathRecord folder;
  if (!DrawingFolderPath(folder)) return;
  PathRecord path = folder;
  if (!AppendToPath(path, "/VexShow")) return;
  FileHandle handle = 0;
  OpenFile(handle, path.text, kCreateAlways, kWrite);
  if (handle == 0) return;
  OpenFileState& state = GV().openFile;
  const FileHandle previous = state.outputFile;
  state.outputFile = handle;
  char line[4 + 260];
  Int4ToString(request.first, line, 4);
  WriteTextLine(line, 4);
  Int4ToString(request.second, line, 4);
  WriteTextLine(line, 4);
  for (int32_t slot = 0; slot < 8; ++slot) {
    Int4ToString(slot + 1, line, 2);
    line[2] = '=';
    int32_t n = LenCString(request.names[slot], 260);
    // The file is read line by line: a name holding a line end cannot be
    // named in it, and its slot stays empty.
    if (std::memchr(request.names[slot], '\r', static_cast<size_t>(n)) != nullptr ||
        std::memchr(request.names[slot], '\n', static_cast<size_t>(n)) != nullptr) {
      n = 0;
    }
    std::memcpy(line + 3, request.names[slot], static_cast<size_t>(n));
    WriteTextLine(line, 3 + n);
  }
  state.outputFile = previous;
  CloseFile(handle, path.text, 0);
}

VexShowRefusal ReadVexShowRequest(VexShowRequest& request, int32_t& line) {
  PathRecord folder;
  DrawingFolderPath(folder);
  return ReadVexShowRequest(std::string(folder.text), request, line);
}

void CleanDrawingFolder() {
  PathRecord folder;
  if (!DrawingFolderPath(folder)) return;
  // Whether each run met holds its lock elsewhere, asked once per run.
  std::map<int32_t, bool> elsewhere;
  const auto inUse = [&elsewhere](int32_t run) {
    if (run < 0) return false;
    const auto known = elsewhere.find(run);
    return known != elsewhere.end() ? known->second : elsewhere.emplace(run, RunHeldElsewhere(run)).first->second;
  };
  CleanViewerFolder(folder, [&inUse](const std::string& name) {
    if (name != "VexShow") return inUse(RunOfName(name, '_'));
    // The request stays while it names a drawing of another running program
    // (or while it is being written, or cannot be read to tell).
    VexShowRequest request;
    int32_t line = 0;
    const VexShowRefusal refusal = ReadVexShowRequest(request, line);
    if (refusal == VexShowRefusal::kBusy || refusal == VexShowRefusal::kUnreadable) return true;
    if (refusal != VexShowRefusal::kNone) return false;
    return std::any_of(std::begin(request.names), std::end(request.names),
                       [&inUse](const char* file) { return inUse(RunOfName(file, '_')); });
  });
  // The lock files of programs that no longer run (one that ended without
  // removing its own: a crash).
  std::vector<platform::DirEntry> entries;
  if (!platform::ListDirectory(folder.text, entries)) return;
  const std::string suffix = kRunLockSuffix;
  for (const platform::DirEntry& entry : entries) {
    const std::string& name = entry.name;
    if (entry.isDirectory || RunOfName(name, '.') < 0 || name.size() != ProgramCode().size() + 4 + suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    PathRecord path = folder;
    if (AppendToPath(path, ("/" + name).c_str())) platform::DeleteUnlockedFile(path.text);
  }
}

}  // namespace ek
