// The profile file as the program reads it at start and writes it at its
// end. It is read as its lines, kept as they are: saved and read again it
// gives the same entries. An integer is read only from a text that is one and
// fits 32 bits; a window placement that misses the screen falls back to
// the window's own, and none is larger than the screen; the margins read
// are margins of a paper that write and read back the same; the recent files are at most a list's length of paths. The
// program's writes (a recent file, a placement, the margins) go into the
// file as it stands: every other entry keeps its value, and the entries
// written read back as written. A path, whatever its bytes (those of the
// input), is written in a form that reads back byte for byte.
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cp1252.h"
#include "shell/core/app.h"
#include "shell/core/main_frame_core.h"
#include "shell/core/print_layout.h"
#include "shell/core/profile.h"
#include "store/ansi_text.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace ek;

constexpr const char* kSection = MainFrameCore::kPlacementSection;
constexpr int32_t kScreenWidth = 1920, kScreenHeight = 1080;

// The text without the blanks before it and the blanks and CR after it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The integer as the C library's own reader takes it, blanks around it and
// a "+" before its digits allowed.
bool IntegerOracle(std::string_view text, int32_t& value) {
  text = Trim(text);
  if (text.size() > 1 && text[0] == '+' && text[1] >= '0' && text[1] <= '9') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

void CheckInteger(std::string_view text) {
  int32_t value = 0, expected = 0;
  const bool read = ParseProfileInt(text, value);
  if (read != IntegerOracle(text, expected) || (read && value != expected)) {
    fuzz::Fail("an integer of the profile read wrong:", std::string(text));
  }
}

// The section and entry names the file seems to hold: the text in
// brackets of each line and the text before each "=", blanks removed; the
// file's UTF-8 as the program's Windows-1252.
struct Name {
  std::string section, entry;
};
std::vector<Name> NamesIn(std::string_view text) {
  std::vector<Name> names;
  std::string section;
  for (size_t from = 0; from <= text.size() && names.size() < 256;) {
    size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(from, end - from));
    from = end + 1;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      section = platform::Utf8ToCp1252(Trim(line.substr(1, line.size() - 2)));
      continue;
    }
    const size_t eq = line.find('=');
    if (eq != std::string_view::npos) names.push_back({section, platform::Utf8ToCp1252(Trim(line.substr(0, eq)))});
  }
  return names;
}

struct Found {
  bool found = false;
  std::string value;
  friend bool operator==(const Found&, const Found&) = default;
};
Found Lookup(const IniFile& file, const Name& name) {
  Found f;
  f.found = file.Find(name.section, name.entry, f.value);
  return f;
}

bool SamePlacement(const WindowPlacement& a, const WindowPlacement& b) {
  return a.flags == b.flags && a.showCmd == b.showCmd && a.minX == b.minX && a.minY == b.minY && a.maxX == b.maxX &&
         a.maxY == b.maxY && a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

constexpr const char* kRecentSection = "Recent File List";
constexpr const char* kRecentPath = "/home/utente/Travi/Trave 1.EK";

bool Written(const Name& name) {
  if (EqualNoCase(name.section, kRecentSection)) return true;
  if (EqualNoCase(name.section, kPrintSection) && EqualNoCase(name.entry, kMarginsEntry)) return true;
  if (!EqualNoCase(name.section, kSection)) return false;
  for (const char* entry : kPlacementEntries) {
    if (EqualNoCase(name.entry, entry)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::RunInput([&] {
    const std::string config = fuzz::Folder() + "/config";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const std::string path = ProfileFilePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    fuzz::WriteFile("config/" + std::filesystem::relative(path, config).string(), data, size);

    // Read as its lines, kept as they are.
    IniFile file;
    if (!file.Load(path)) {
      if (size < 65536) fuzz::Fail("a profile of a few bytes cannot be read");
      return;
    }
    IniFile parsed;
    parsed.Parse(input);
    if (parsed.Text() != file.Text()) fuzz::Fail("the profile read from its file differs from its text parsed");
    const std::string copy = fuzz::Folder() + "/copy/EK.ini";
    if (!file.Save(copy)) fuzz::Fail("the profile read cannot be saved");
    IniFile again;
    if (!again.Load(copy)) fuzz::Fail("the profile saved cannot be read again");

    const std::vector<Name> names = NamesIn(input);
    std::vector<Found> before;
    for (const Name& name : names) {
      before.push_back(Lookup(file, name));
      if (Lookup(again, name) != before.back()) fuzz::Fail("an entry of the profile saved and read again changed");
      if (before.back().found) CheckInteger(before.back().value);
    }
    CheckInteger(input.substr(0, input.find('\n')));

    // The program's reads at start.
    WindowPlacementStore store;
    store.record.left = 100;
    store.record.top = 50;
    store.record.right = 900;
    store.record.bottom = 650;
    const WindowPlacement defaults = store.record;
    store.LoadPlacement(kSection, true, kScreenWidth, kScreenHeight);
    const WindowPlacement& got = store.record;
    if (got.showCmd != kSwHide || got.length != sizeof(WindowPlacement)) fuzz::Fail("a hidden placement that shows");
    const bool onScreen = std::max(got.left, 0) < std::min(got.right, kScreenWidth) &&
                          std::max(got.top, 0) < std::min(got.bottom, kScreenHeight) &&
                          got.right - got.left <= kScreenWidth && got.bottom - got.top <= kScreenHeight;
    WindowPlacement hidden = defaults;
    hidden.showCmd = kSwHide;
    if (!onScreen && !SamePlacement(got, hidden)) {
      fuzz::Fail("a placement off the screen or larger than it that is not the window's own");
    }
    const PrintMargins margins = LoadPrintMargins();
    for (const int32_t m : {margins.left, margins.top, margins.right, margins.bottom}) {
      if (m < 0 || m > kMaxMargin) fuzz::Fail("a margin that no paper has:", std::to_string(m));
    }
    const PrintMargins back = ParseMarginsText(MarginsText(margins));
    if (back.left != margins.left || back.top != margins.top || back.right != margins.right ||
        back.bottom != margins.bottom) {
      fuzz::Fail("margins read that do not write and read back the same");
    }

    RecentFileList recent;
    recent.Load();
    if (recent.Paths().size() > RecentFileList::kSize) fuzz::Fail("more recent files than the list holds");
    for (const std::string& p : recent.Paths()) {
      if (p.empty()) fuzz::Fail("an empty recent file");
    }

    // A path of any bytes reads back as it was written.
    std::string pathBack;
    if (!PathFromValueText(PathValueText(input), pathBack) || pathBack != input) {
      fuzz::Fail("a path written does not read back byte for byte:", PathValueText(input));
    }

    // The program's writes, into the file as it stands: a recent file named
    // by the input's first bytes among them.
    recent.Add("/" + std::string(input.substr(0, 64)));
    recent.Add(kRecentPath);
    if (!recent.Write()) fuzz::Fail("the recent files cannot be written");
    WindowPlacement placement;
    placement.showCmd = kSwShowMaximized;
    placement.left = 10;
    placement.top = 20;
    placement.right = 1010;
    placement.bottom = 720;
    store.SavePlacement(kSection, placement);
    StorePrintMargins({1000, 1500, 2000, 2500});
    if (!ProfileStore().FlushProfile()) fuzz::Fail("the profile cannot be written back");
    IniFile after;
    if (!after.Load(path)) fuzz::Fail("the profile written back cannot be read");
    for (size_t i = 0; i < names.size(); ++i) {
      if (!Written(names[i]) && Lookup(after, names[i]) != before[i]) {
        fuzz::Fail("an entry the program did not write changed:", names[i].section + "/" + names[i].entry);
      }
    }
    std::string value;
    if (!after.Find(kPrintSection, kMarginsEntry, value) || value != "1000,2000,1500,2500") {
      fuzz::Fail("the margins written read back as", value);
    }
    RecentFileList recentAgain;
    recentAgain.Load();
    // A second line of an entry removed (a profile holding an entry twice)
    // may follow them.
    const std::vector<std::string>& readBack = recentAgain.Paths();
    if (readBack.size() < recent.Paths().size() ||
        !std::equal(recent.Paths().begin(), recent.Paths().end(), readBack.begin())) {
      fuzz::Fail("the recent files written read back otherwise");
    }
    ProfileStore() = CLVProfileSectionList{};
    WindowPlacementStore next;
    next.LoadPlacement(kSection, false, kScreenWidth, kScreenHeight);
    if (!SamePlacement(next.record, placement)) fuzz::Fail("the placement written reads back otherwise");
  });
}
