#include "viewer/exchange/exchange_files.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/integer_text.h"
#include "platform/whole_read.h"

namespace ek {
namespace {

// The data folder and its tail; false (path empty) when the data folder is
// empty, leaves no room for the drawing folder's name, or the path is over
// 259 bytes.
bool UnderDataFolder(std::string_view dataFolder, std::string_view tail, std::string& path) {
  path.clear();
  if (dataFolder.empty() || dataFolder.size() + 9 > platform::kMaxPath) return false;
  std::string whole(dataFolder);
  whole += tail;
  if (whole.size() > platform::kMaxPath) return false;
  path = std::move(whole);
  return true;
}

}  // namespace

bool DrawingFolderOf(std::string_view dataFolder, std::string& path) {
  return UnderDataFolder(dataFolder, "/CadFiles", path);
}

bool CounterFileOf(std::string_view dataFolder, std::string& path) {
  return UnderDataFolder(dataFolder, "/Drafmont/VexApp", path);
}

int32_t LastVexCounter(std::string_view code, const char* text, int32_t length) {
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
      if (digits > 0 && platform::StringToInt4(value, text + from, digits) == 0) last = value;
    }
    start = end + 1;
  }
  return last;
}

bool ReadVexCounterTail(platform::FileHandle handle, std::string_view code, VexCounterTail& tail) {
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
  tail.last = LastVexCounter(code, text.data() + begin, static_cast<int32_t>(text.size() - begin));
  tail.endsLine = text.empty() || text.back() == '\n';
  return true;
}

bool ReadLastVexCounter(const std::string& path, std::string_view code, int32_t& last) {
  last = 0;
  const platform::FileHandle handle = platform::FileOpen(path, platform::kOpenExisting, platform::kAccessRead);
  if (handle == 0) return false;
  VexCounterTail tail;
  const bool read = ReadVexCounterTail(handle, code, tail);
  platform::FileClose(handle);
  if (read) last = tail.last;
  return read;
}

VexShowRefusal ReadVexShowRequest(const std::string& drawingFolder, VexShowRequest& request, int32_t& line) {
  line = 0;
  const std::string path = drawingFolder + "/VexShow";
  if (drawingFolder.empty() || path.size() > platform::kMaxPath) return VexShowRefusal::kMissing;
  if (!platform::PathExists(path)) return VexShowRefusal::kMissing;
  const platform::FileHandle handle = platform::FileOpen(path, platform::kOpenExisting, platform::kAccessRead);
  if (handle == 0) return platform::PathExists(path) ? VexShowRefusal::kBusy : VexShowRefusal::kMissing;
  // Two lines of 4 characters and eight of " n=" and a name, each with CR LF.
  constexpr auto kMaxBytes = static_cast<int64_t>(2 * 6 + 8 * (3 + platform::kMaxPath + 2));
  std::vector<std::byte> bytes;
  const platform::WholeRead outcome = platform::ReadWholeOpenFile(handle, bytes, kMaxBytes).outcome;
  platform::FileClose(handle);
  switch (outcome) {
    case platform::WholeRead::kWhole: break;
    case platform::WholeRead::kTooLarge: return VexShowRefusal::kTooLong;
    // A read that only ended before the size the file had met a file that
    // changes as it is read.
    case platform::WholeRead::kCut: return VexShowRefusal::kBusy;
    case platform::WholeRead::kNotOpen:
    case platform::WholeRead::kFailed: return VexShowRefusal::kUnreadable;
  }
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
    if (name.size() > platform::kMaxPath || control || name.find('/') != std::string_view::npos ||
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

}  // namespace ek
