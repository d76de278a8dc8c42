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
#include "store/byte_reader.h"
#include "store/gv_block.h"
#include "store/process_state.h"
#include "store/ucstring.h"

namespace ek {
namespace {

std::string ProgramCode() {
  const GVBlock& gv = GV();
  return std::string(gv.programCode, static_cast<size_t>(LenCString(gv.programCode, 5)));
}

// What the end of the counter file tells.
struct CounterTail {
  int32_t last = 0;       // the last run of this program in it
  bool endsLine = true;   // its last byte ends a line (or it is empty)
};

// Reads the open counter file from its end: the file only grows, a line at
// every start, and the run stands in its last line of this program, so only
// its last kVexCounterTailBytes bytes are read (from the first line that
// begins within them), whatever its size. The position is left at the end
// of the file. False when it cannot be read.
bool ReadCounterTail(FileHandle handle, CounterTail& tail) {
  const int64_t size = platform::FileSize(handle);
  if (size < 0) return false;
  // One byte more tells whether the first line of the tail begins a line.
  const int64_t from = std::max<int64_t>(0, size - kVexCounterTailBytes - 1);
  std::vector<char> text(static_cast<size_t>(size - from));
  if (!platform::FileSeek(handle, from) ||
      platform::FileRead(handle, text.data(), text.size()) != static_cast<int64_t>(text.size())) {
    return false;
  }
  size_t begin = 0;
  if (from > 0) {
    const auto end = std::find(text.begin(), text.end(), '\n');
    begin = end == text.end() ? text.size() : static_cast<size_t>(end - text.begin()) + 1;
  }
  tail.last = LastVexCounter(text.data() + begin, static_cast<int32_t>(text.size() - begin));
  tail.endsLine = text.empty() || text.back() == '\n';
  return true;
}

// Reads the open counter file, appends the next run's line, ends the file
// there and closes it; returns the run number (0 when the file cannot be
// read, as for one that cannot be opened).
int32_t AppendNextRun(FileHandle handle, const PathRecord& path) {
  CounterTail tail;
  if (!ReadCounterTail(handle, tail)) {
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
  last = 0;
  const FileHandle handle = platform::FileOpen(path.text, platform::kOpenExisting, platform::kAccessRead);
  if (handle == 0) return false;
  CounterTail tail;
  const bool read = ReadCounterTail(handle, tail);
  platform::FileClose(handle);
  if (read) last = tail.last;
  return read;
}

int32_t& DrawingCounter() { return GV().drawingCounter; }

bool DrawingFolderPath(PathRecord& path) {
  path = PathRecord{};
  const PathRecord& base = GV().viewerDataFolder;
  if (base.Length() == 0 || base.Length() + 9 > kPathRecordSize - 1) return false;
  GetFileCName(path, base, kPieceCadFiles);
  return true;
}

bool VexCounterFilePath(PathRecord& path) {
  path = PathRecord{};
  const PathRecord& base = GV().viewerDataFolder;
  if (base.Length() == 0 || base.Length() + 9 > kPathRecordSize - 1) return false;
  GetFileCName(path, base, kPieceDrafmont);
  return AppendToPath(path, "/VexApp");
}

int32_t LastVexCounter(const char* text, int32_t length) {
  const std::string code = ProgramCode();
  const auto n = static_cast<int32_t>(code.size());
  int32_t last = 0;
  if (n == 0) return 0;
  // Only a line that begins with the code and "=" is this program's; the
  // number is the (at most) three characters after the "=" on that line.
  for (int32_t start = 0; start < length;) {
    int32_t end = start;
    while (end < length && text[end] != '\n') ++end;
    if (end - start > n && std::memcmp(text + start, code.data(), static_cast<size_t>(n)) == 0 &&
        text[start + n] == '=') {
      const int32_t from = start + n + 1;
      int32_t digits = std::min(3, end - from);
      // A line end inside the field belongs to the line, not the number.
      while (digits > 0 && (text[from + digits - 1] == '\r')) --digits;
      int32_t value = 0;
      if (digits > 0 && StringToInt4(value, text + from, digits) == 0) last = value;
    }
    start = end + 1;
  }
  return last;
}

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
  line = 0;
  PathRecord path;
  if (!DrawingFolderPath(path) || !AppendToPath(path, "/VexShow")) return VexShowRefusal::kMissing;
  if (!platform::PathExists(path.text)) return VexShowRefusal::kMissing;
  const platform::FileHandle handle = platform::FileOpen(path.text, platform::kOpenExisting, platform::kAccessRead);
  if (handle == 0) return platform::PathExists(path.text) ? VexShowRefusal::kBusy : VexShowRefusal::kMissing;
  // Two lines of 4 characters and eight of " n=" and a name, each with CR LF.
  constexpr int64_t kMaxBytes = 2 * 6 + 8 * (3 + (kPathRecordSize - 1) + 2);
  const int64_t size = platform::FileSize(handle);
  std::vector<std::byte> bytes;
  const bool whole = size <= kMaxBytes && ReadWholeFile(handle, bytes, kMaxBytes);
  platform::FileClose(handle);
  if (size > kMaxBytes) return VexShowRefusal::kTooLong;
  if (!whole) return VexShowRefusal::kBusy;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  VexShowRequest read;
  size_t start = 0;
  for (int32_t number = 1; number <= 10; ++number) {
    line = number;
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) return VexShowRefusal::kLines;
    const std::string_view content = text.substr(start, end - start);
    start = end + 2;
    if (number <= 2) {
      if (content != (number == 1 ? "   0" : "   1")) return VexShowRefusal::kNumbers;
      continue;
    }
    const char slot[4] = {' ', static_cast<char>('0' + number - 2), '=', '\0'};
    if (content.substr(0, 3) != slot) return VexShowRefusal::kSlot;
    const std::string_view name = content.substr(3);
    const bool control = std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
    if (name.size() > kPathRecordSize - 1 || control || name.find('/') != std::string_view::npos ||
        name.find("..") != std::string_view::npos) {
      return VexShowRefusal::kName;
    }
    std::memcpy(read.names[number - 3], name.data(), name.size());
  }
  line = 0;
  if (start != text.size()) {
    line = 11;
    return VexShowRefusal::kLines;
  }
  request = read;
  return VexShowRefusal::kNone;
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
    // (or while it is being written).
    VexShowRequest request;
    int32_t line = 0;
    const VexShowRefusal refusal = ReadVexShowRequest(request, line);
    if (refusal == VexShowRefusal::kBusy) return true;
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
