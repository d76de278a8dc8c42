// The shell's settings: the profile file, the one in-memory cache through
// which every window and dialog reads and writes its settings, and the
// store of window placements on top of it.
//
// The profile is an INI file, "$XDG_CONFIG_HOME/<registry key>/<title>.ini"
// ("~/.config/Lorvane Software/EK.ini"): "[section]" lines and "entry=value"
// lines, UTF-8, section and entry names compared regardless of case. Each
// value is read from the file at most once per run (at its first read, with
// that caller's default); writes stay in memory until FlushProfile, which
// merges the changed entries into the file as it then stands (every other
// line kept) through a new file that is renamed over the old one.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/whole_read.h"

namespace ek {

// ---- the profile file -----------------------------------------------------------

// Where the profile lives: the registry key names the folder under the
// configuration folder, the application title the file.
struct ProfileLocation {
  std::string registryKey = "Lorvane Software";
  std::string applicationTitle = "EK";
};
ProfileLocation& ProfileSettings();
// "$XDG_CONFIG_HOME" (an absolute path), else "$HOME/.config", then the key
// and "<title>.ini"; empty when neither variable gives a folder.
std::string ProfileFilePath();

// A profile holds a few kilobytes of settings; a larger file is damaged.
inline constexpr int64_t kMaxProfileBytes = int64_t{4} << 20;

// The lines of an INI file, kept as they are so that a rewrite changes only
// the entries set. Names and values cross this interface as Windows-1252
// text and are kept as UTF-8 in the file; paths cross as they are (UTF-8).
class IniFile {
 public:
  // Reads the file (the path in the file system's own UTF-8); a missing
  // file gives an empty profile. False, with an empty profile, when the file
  // cannot be read: not a regular file (a folder, a FIFO), unreadable, or
  // larger than kMaxProfileBytes (damaged: it is refused without being read).
  // The outcome tells which.
  bool Load(const std::string& path, platform::BoundedRead* outcome = nullptr);
  void Parse(std::string_view text);
  // The value of the first entry of that name in the first section of that
  // name, blanks around it removed; false when there is none. A path
  // (verbatim) crosses as the file's own UTF-8 bytes, byte for byte as it
  // was set (see PathValueText), any other value as Windows-1252.
  bool Find(std::string_view section, std::string_view entry, std::string& value, bool verbatim = false) const;
  // Sets the entry (its line rewritten with this spelling of the name), or
  // appends it to the section, or the section and the entry at the end.
  // Names holding '[', ']', '=' or a line break are not written, nor values
  // holding a line break, except a path (verbatim), which is written in the
  // form that reads back whole.
  void Set(std::string_view section, std::string_view entry, std::string_view value, bool verbatim = false);
  // Removes the entry's line when there is one.
  void Remove(std::string_view section, std::string_view entry);
  std::string Text() const;
  // Writes a new file beside the path (mode 0600) and renames it over the
  // path; the folder is created when missing. False when any step failed
  // (the old file is then unchanged and the new one removed).
  bool Save(const std::string& path) const;

 private:
  // Index of the section's header line and of the line after its last line.
  bool SectionRange(std::string_view section, size_t& header, size_t& end) const;
  std::vector<std::string> lines_;
};

// A path in the profile comes back byte for byte. The reader removes the
// blanks and tabs around every value and a value ends at its line, so a
// path is written as it is only when it reads back so: when it neither
// begins nor ends with a blank or a tab, holds no line feed or carriage
// return and does not begin with a double quote. Any other path is written
// between double quotes, inside which a backslash, a double quote, a tab, a
// line feed and a carriage return are written \\, \", \t, \n and \r and
// every other byte as it is. A value read as a path that begins and ends
// with a double quote, and between them has a backslash only at the start
// of one of those five escapes and no double quote of its own, is read back
// unescaped; every other value is the path as it stands, so that a file of
// earlier runs (written without quotes, its paths absolute) reads as it did.
// A value holding a carriage return of its own (which no writer writes) is
// no path: false.
std::string PathValueText(std::string_view path);
bool PathFromValueText(std::string_view text, std::string& path);

// The integer of a profile text: blanks, an optional sign and decimal digits
// that fit 32 bits; false for anything else.
bool ParseProfileInt(std::string_view text, int32_t& value);

// The profile file's own reads under the application's key: the file's
// value, or the default when it has none (or, for an integer, when its text
// is not one), or when the file cannot be read (Load). The file is read once
// and again only when it changed since. A file that cannot be read is told
// once on standard error, and the exit does not write over it.
int32_t GetProfileInt(std::string_view section, std::string_view entry, int32_t defaultValue);
std::string GetProfileString(std::string_view section, std::string_view entry, std::string_view defaultText);
// A path of the profile file (UTF-8, as IniFile::Find verbatim); empty when there is none.
std::string GetProfilePath(std::string_view section, std::string_view entry);

// ---- the cache -------------------------------------------------------------------

struct CLVProfileEntry {
  std::string name;   // as first asked for
  int32_t state = -1;  // -1 not yet read, 0 text, 1 integer
  std::string text;
  int32_t value = 0;
  int32_t changed = 0;  // set by every write; only changed entries are written back
};

struct CLVProfileSection {
  std::string name;  // as first asked for
  std::deque<CLVProfileEntry> entries;  // in the order of their creation

  CLVProfileEntry& FindOrAddEntry(std::string_view entryName);
  // Writes the changed entries of this section into the file's lines.
  void FlushEntries(IniFile& file) const;
};

class CLVProfileSectionList {
 public:
  CLVProfileEntry& FindProfileEntry(std::string_view section, std::string_view entry);
  int32_t GetProfileIntCached(std::string_view section, std::string_view entry, int32_t defaultValue);
  void WriteProfileIntCached(std::string_view section, std::string_view entry, int32_t value);
  std::string GetProfileStringCached(std::string_view section, std::string_view entry, std::string_view defaultText);
  bool WriteProfileStringCached(std::string_view section, std::string_view entry, std::string_view text);
  // Merges every changed entry into the profile file; false when the file
  // could not be written. The changed flags stay set.
  bool FlushProfile();

  const std::deque<CLVProfileSection>& Sections() const { return sections_; }

 private:
  std::deque<CLVProfileSection> sections_;  // in the order of their creation
};

// The one store of the process, empty at start (and after the process-state reset).
CLVProfileSectionList& ProfileStore();

// ---- window placements -------------------------------------------------------

// Show commands and the placement flag the shell uses.
enum : uint32_t {
  kSwHide = 0,
  kSwShowNormal = 1,
  kSwShowMinimized = 2,
  kSwShowMaximized = 3,
  kSwShow = 5,
  kWpfRestoreToMaximized = 2,
};

// A window's placement as the profile keeps it; rectangles exclude right and bottom.
struct WindowPlacement {
  uint32_t length = 44;
  uint32_t flags = 0;
  uint32_t showCmd = kSwShow;
  int32_t minX = -1;
  int32_t minY = -1;
  int32_t maxX = -1;
  int32_t maxY = -1;
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};
static_assert(sizeof(WindowPlacement) == 44);

// The ten profile entries of a placement, in the order they are read and written.
extern const char* const kPlacementEntries[10];

class WindowPlacementStore {
 public:
  // The defaults: flags 0, show command 5, positions -1; the caller sets the
  // normal rectangle to the window's current one.
  WindowPlacement record;

  // Takes the window's placement and writes the ten entries (cached).
  void SavePlacement(std::string_view section, const WindowPlacement& current);
  // Reads the ten entries with the record's values as defaults. A normal
  // rectangle that has no point in common with the primary screen
  // (0, 0, width, height), or a coordinate beyond +-32767, puts the whole
  // record back to the defaults; a rectangle wider or higher than the screen
  // keeps, in that direction, only its part on the screen. With the hide
  // flag the show command becomes 0.
  void LoadPlacement(std::string_view section, bool hide, int32_t screenWidth, int32_t screenHeight);
};

}  // namespace ek
