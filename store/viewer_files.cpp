#include "store/viewer_files.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "store/byte_reader.h"
#include "store/gv_block.h"
#include "store/ucstring.h"

namespace ek {
namespace {

std::string ProgramCode() {
  const GVBlock& gv = GV();
  return std::string(gv.programCode, static_cast<size_t>(LenCString(gv.programCode, 5)));
}

// Reads the open counter file, appends the next run's line, ends the file
// there and closes it; returns the run number.
int32_t AppendNextRun(FileHandle handle, const PathRecord& path) {
  int32_t size = 0;
  GetFileSize(handle, size);
  std::vector<char> text(static_cast<size_t>(std::max(size, 0)));
  if (size > 0) ReadFile(handle, 1, text.data(), size);
  const int32_t run = NextRunNumber(LastVexCounter(text.data(), size));
  // A last line without its line end (another program's, or one cut short)
  // is ended first: the new line must begin a line to be read next time.
  std::string line = size > 0 && text[static_cast<size_t>(size) - 1] != '\n' ? "\r\n" : "";
  line += ProgramCode() + "=";
  char field[3];
  Int4ToString(run, field, 3);
  line.append(field, 3);
  line += "\r\n";
  WriteFile(handle, size + 1, line.data(), static_cast<int32_t>(line.size()));
  TruncateFile(handle, 0);
  CloseFile(handle, path.text, 0);
  return run;
}

bool AppendToPath(PathRecord& path, const char* tail) {
  std::string s(path.text, static_cast<size_t>(path.Length()));
  s += tail;
  return path.Assign(s.data(), s.size());
}

}  // namespace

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
  if (handle == 0) return;
  DrawingCounter() = AppendNextRun(handle, path);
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
  CleanViewerFolder(folder);
}

}  // namespace ek
