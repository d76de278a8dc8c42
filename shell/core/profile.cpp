/*
 * Keeps the program's settings in an ini file under the user's configuration folder. Reads go
 * through a cache of entries, which asks the parsed file once per entry and then answers from
 * memory; writes change the cache alone. FlushProfile loads the file again, sets just the changed
 * entries and saves it by renaming a new file over the old one, so nothing written is kept on disk
 * until it runs. Names and plain values are Windows-1252 in memory and UTF-8 in the file, while
 * paths keep their bytes. Window placements are stored as ten numbers through the same cache.
 */
#include "shell/core/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "platform/cp1252.h"
#include "platform/whole_read.h"
#include "store/ansi_text.h"
#include "store/process_state.h"

namespace ek {
namespace {

// The result is a view into the caller's text and lives no longer than it. A carriage return is
// taken off at the end only.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The section name of a "[name]" line.
bool HeaderName(std::string_view line, std::string_view& name) {
  line = Trim(line);
  // "[]" passes as a header with an empty name, so it still ends the section before it.
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
  name = Trim(line.substr(1, line.size() - 2));
  return true;
}

// The entry name and value of a "name=value" line (not a comment).
bool EntryLine(std::string_view line, std::string_view& name, std::string_view& value) {
  const std::string_view t = Trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '#' || t.front() == '[') return false;
  // The first equals sign splits the line, so a value may hold more of them: "a=b=c" is the entry
  // a with the value "b=c".
  const size_t eq = t.find('=');
  if (eq == std::string_view::npos) return false;
  name = Trim(t.substr(0, eq));
  value = Trim(t.substr(eq + 1));
  return !name.empty();
}

// Names compare as the program spells them: Windows-1252, regardless of case.
bool SameName(std::string_view utf8, std::string_view ansi) {
  return EqualNoCase(platform::Utf8ToCp1252(utf8), ansi);
}

// These characters would change how the written line is parsed: an entry named "a=b" would be read
// back as the entry a.
bool UsableName(std::string_view name) {
  return !name.empty() && name.find_first_of("[]=\r\n") == std::string_view::npos;
}

// Parents are made first by recursion, which stops at the root because a slash at position 0 is
// not followed. A path that exists but is no folder fails. EEXIST is accepted because another
// process may create the folder between the stat and the mkdir.
bool MakeFolders(const std::string& folder) {
  if (folder.empty()) return false;
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const size_t slash = folder.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash))) return false;
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// A write may take only part of the text or be interrupted by a signal, so the loop goes on from
// what was taken until all is written or a real error comes.
bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

// ---- the profile file -----------------------------------------------------------

ProfileLocation& ProfileSettings() {
  // The reset is registered once, at first use, and assigns into this same object, so references
  // handed out earlier stay valid and see the defaults again.
  static ProfileLocation location = [] {
    RegisterProcessReset([] { ProfileSettings() = ProfileLocation{}; });
    return ProfileLocation{};
  }();
  return location;
}

// XDG_CONFIG_HOME counts only as an absolute path; otherwise HOME with ".config" is taken. With
// neither, the result is empty, which readers treat as a missing file and FlushProfile as a
// failure. For HOME "/home/u", key K and title T it is "/home/u/.config/K/T.ini".
std::string ProfileFilePath() {
  std::string folder;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return {};
    folder = std::string(home) + "/.config";
  }
  const ProfileLocation& where = ProfileSettings();
  return folder + "/" + platform::Cp1252ToUtf8(where.registryKey) + "/" +
         platform::Cp1252ToUtf8(where.applicationTitle) + ".ini";
}

// A missing file is a success with no lines, so that a first save can create it. False means there
// is something at the path that was not read; the lines are then empty, and a caller that saved
// them would wipe out the file's content.
bool IniFile::Load(const std::string& path, platform::BoundedRead* outcome) {
  lines_.clear();
  platform::BoundedRead read = platform::BoundedRead::kMissing;
  std::vector<std::byte> bytes;
  // The path is the file system's own (UTF-8), under the user's home, which
  // need not fit the documents' Windows-1252 paths.
  if (!path.empty()) read = platform::ReadBoundedNativeFile(path, kMaxProfileBytes, bytes);
  if (outcome != nullptr) *outcome = read;
  if (read == platform::BoundedRead::kWhole) Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return read == platform::BoundedRead::kWhole || read == platform::BoundedRead::kMissing;
}

// Every line is kept, comments and unknown ones included, so that a save gives them back. The
// carriage return of a line end is dropped, and a CR LF file is therefore saved with LF alone.
void IniFile::Parse(std::string_view text) {
  lines_.clear();
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(from, end - from));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(std::move(line));
    from = end + 1;
  }
}

// The first section of the name is the one used; a later one with the same name is not looked at.
// For the lines "[A]", "x=1", "" and "[B]", section A gives header 0 and end 2, so a line inserted
// at end lands before the blank one.
bool IniFile::SectionRange(std::string_view section, size_t& header, size_t& end) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    std::string_view name;
    if (!HeaderName(lines_[i], name) || !SameName(name, section)) continue;
    header = i;
    end = i + 1;
    // The section's lines end at the next header; trailing blank lines stay
    // before it.
    size_t last = i + 1;
    for (size_t j = i + 1; j < lines_.size(); ++j) {
      std::string_view other;
      if (HeaderName(lines_[j], other)) break;
      if (!Trim(lines_[j]).empty()) last = j + 1;
    }
    end = last;
    return true;
  }
  return false;
}

bool IniFile::Find(std::string_view section, std::string_view entry, std::string& value, bool verbatim) const {
  size_t header = 0, end = 0;
  if (!SectionRange(section, header, end)) return false;
  for (size_t i = header + 1; i < end; ++i) {
    std::string_view name, text;
    if (EntryLine(lines_[i], name, text) && SameName(name, entry)) {
      // A path is unescaped but not converted, since a file name's bytes must come back exactly. A
      // value that PathFromValueText refuses counts as not found.
      if (verbatim) return PathFromValueText(text, value);
      value = platform::Utf8ToCp1252(text);
      return true;
    }
  }
  return false;
}

void IniFile::Set(std::string_view section, std::string_view entry, std::string_view value, bool verbatim) {
  if (!UsableName(section) || !UsableName(entry)) return;
  // A line break in a plain value would split the entry into two lines at the next load, so the
  // value is refused and the old one stays. A verbatim value needs no such test, as PathValueText
  // escapes its line breaks.
  if (!verbatim && value.find_first_of("\r\n") != std::string_view::npos) return;
  const std::string line =
      platform::Cp1252ToUtf8(entry) + "=" + (verbatim ? PathValueText(value) : platform::Cp1252ToUtf8(value));
  size_t header = 0, end = 0;
  if (!SectionRange(section, header, end)) {
    // A blank line sets the new section apart, unless the file is empty or already ends with one.
    if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
    lines_.push_back("[" + platform::Cp1252ToUtf8(section) + "]");
    lines_.push_back(line);
    return;
  }
  for (size_t i = header + 1; i < end; ++i) {
    std::string_view name, text;
    if (EntryLine(lines_[i], name, text) && SameName(name, entry)) {
      lines_[i] = line;
      return;
    }
  }
  // end is just past the section's last line that is not blank, so the new entry joins its section
  // and not the next one.
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(end), line);
}

// Takes out the first matching line, the one Find would read. The section's header stays even when
// its last entry goes.
void IniFile::Remove(std::string_view section, std::string_view entry) {
  size_t header = 0, end = 0;
  if (!SectionRange(section, header, end)) return;
  for (size_t i = header + 1; i < end; ++i) {
    std::string_view name, text;
    if (EntryLine(lines_[i], name, text) && SameName(name, entry)) {
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

std::string IniFile::Text() const {
  std::string text;
  for (const std::string& line : lines_) {
    text += line;
    text += '\n';
  }
  return text;
}

// The new file is made in the profile's own folder because a rename replaces a file in one step
// only within one file system. On any failure after its creation the new file is deleted and the
// profile is left as it was.
bool IniFile::Save(const std::string& path) const {
  const size_t slash = path.find_last_of('/');
  if (path.empty() || slash == std::string::npos || !MakeFolders(path.substr(0, slash))) return false;
  const std::string folder = path.substr(0, slash);
  // A new file beside the profile, created afresh (never an existing name,
  // never through a link), then renamed over it: the old file stays whole
  // until the new one is complete.
  std::string fresh;
  int fd = -1;
  auto count = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  // The clock gives the first name and each further attempt moves on by 7919, masked to the six
  // hex digits of the name. Only a name already taken is worth another try; any other error would
  // come again and ends the save.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt, count += 7919) {
    char name[32];
    std::snprintf(name, sizeof name, "/~$%06X.TMP", static_cast<unsigned>(count & 0xFFFFFFu));
    fresh = folder + name;
    fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  // The data is flushed to disk before the rename, so that a crash cannot leave the profile's name
  // on a file whose content never arrived.
  const bool written = WriteAll(fd, Text()) && ::fsync(fd) == 0;
  // The close is a statement of its own so that the descriptor is released after a failed write as
  // well, and its own error still stops the rename.
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || std::rename(fresh.c_str(), path.c_str()) != 0) {
    ::unlink(fresh.c_str());
    return false;
  }
  return true;
}

namespace {

// The escapes of a quoted path: the byte, and the letter after the backslash.
constexpr std::pair<char, char> kPathEscapes[] = {{'\\', '\\'}, {'"', '"'}, {'\t', 't'}, {'\n', 'n'}, {'\r', 'r'}};

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string PathValueText(std::string_view path) {
  // Quoting is needed where the plain form would not survive reading: blanks at the ends would be
  // trimmed, a leading quote would be taken for the quoted form, and a line break would split the
  // line. Other paths, backslashes included, are written unchanged.
  const bool asItIs = path.empty() || (!IsBlankOrTab(path.front()) && !IsBlankOrTab(path.back()) &&
                                       path.front() != '"' && path.find_first_of("\r\n") == std::string_view::npos);
  if (asItIs) return std::string(path);
  std::string text = "\"";
  for (const char c : path) {
    const auto* escape = std::find_if(std::begin(kPathEscapes), std::end(kPathEscapes),
                                      [c](const std::pair<char, char>& e) { return e.first == c; });
    if (escape != std::end(kPathEscapes)) {
      text += '\\';
      text += escape->second;
    } else {
      text += c;
    }
  }
  return text + "\"";
}

bool PathFromValueText(std::string_view text, std::string& path) {
  if (text.find('\r') != std::string_view::npos) return false;
  // The text as it stands is the answer unless the whole quoted form proves well formed; each
  // early return of true below leaves it so. For example, "a\qb" in quotes keeps its quotes and
  // backslash, as q is no escape.
  path.assign(text);
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return true;
  std::string unescaped;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') return true;  // not the writer's form: the value as it stands
    if (c != '\\') {
      unescaped += c;
      continue;
    }
    // A backslash right before the closing quote has no letter of its own. The zero byte matches
    // no escape, so that quote is not taken for an escaped one and the value stays as it stands.
    const char next = i + 2 < text.size() ? text[i + 1] : '\0';
    const auto* escape = std::find_if(std::begin(kPathEscapes), std::end(kPathEscapes),
                                      [next](const std::pair<char, char>& e) { return e.second == next; });
    if (escape == std::end(kPathEscapes)) return true;
    unescaped += escape->first;
    ++i;
  }
  path = std::move(unescaped);
  return true;
}

// The whole text must be one number: "12x" fails, where a scan would give 12. On failure value is
// left untouched, so the caller's default holds.
bool ParseProfileInt(std::string_view text, int32_t& value) {
  text = Trim(text);
  if (text.empty()) return false;
  bool negative = false;
  size_t i = 0;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    ++i;
  }
  if (i >= text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    // Leaves before a long run of digits can overflow, yet lets 2147483648 pass, since with a
    // minus sign it fits. Without the sign the range test below refuses it.
    if (v > int64_t{1} << 31) return false;
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

namespace {

// What identifies the file read: a file written anew (renamed over it, or
// rewritten in place) differs in one of these.
struct FileStamp {
  // Stamps of a missing file are all equal, so an absent profile is not looked for again by a load
  // at each read.
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modified = 0;  // nanoseconds
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path) {
  FileStamp stamp;
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.modified = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  return stamp;
}

// The profile file as this run's reads found it. It is read at the first
// read and again only when the file at the path is no longer the one read:
// a start reads it once, whatever the number of entries it asks for.
struct ProfileReadCache {
  std::string path;
  FileStamp stamp;
  bool loaded = false;
  bool readable = false;
  IniFile file;
  std::string noticed;  // the path whose refusal was told on standard error
};

ProfileReadCache& ReadCache() {
  static ProfileReadCache cache = [] {
    RegisterProcessReset([] { ReadCache() = ProfileReadCache{}; });
    return ProfileReadCache{};
  }();
  return cache;
}

// The profile to read values from; nullptr when the file cannot be read
// (every value is then its default).
const IniFile* ProfileForReading() {
  ProfileReadCache& cache = ReadCache();
  const std::string path = ProfileFilePath();
  // The stamp is taken before the load. If the file is replaced between the two, the kept stamp is
  // the older one and the next read notices the difference and loads again; the other order would
  // hide the change.
  const FileStamp stamp = StampOf(path);
  if (!cache.loaded || cache.path != path || !(cache.stamp == stamp)) {
    platform::BoundedRead outcome = platform::BoundedRead::kMissing;
    cache.readable = cache.file.Load(path, &outcome);
    cache.path = path;
    cache.stamp = stamp;
    cache.loaded = true;
    // Told once for a path, even if the file changes and is refused again. As loaded is set on a
    // refusal too, the load is repeated only when the stamp or the path changes.
    if (!cache.readable && cache.noticed != path) {
      // Not a message of the program's: the defaults are what the user sees.
      // The line tells why the settings are not those of the file, and that
      // the file is kept as it is (the exit does not write over it).
      cache.noticed = path;
      std::fprintf(stderr, "EK: %s: %s; the settings of this run are not written into it.\n", path.c_str(),
                   outcome == platform::BoundedRead::kTooLarge ? "profile larger than its limit, not read"
                                                     : "profile not a regular file or not readable");
      std::fflush(stderr);
    }
  }
  return cache.readable ? &cache.file : nullptr;
}

}  // namespace

int32_t GetProfileInt(std::string_view section, std::string_view entry, int32_t defaultValue) {
  const IniFile* file = ProfileForReading();
  std::string text;
  int32_t value = 0;
  // A missing entry, a text that is no number and an unreadable file all end in the default.
  if (file != nullptr && file->Find(section, entry, text) && ParseProfileInt(text, value)) return value;
  return defaultValue;
}

std::string GetProfileString(std::string_view section, std::string_view entry, std::string_view defaultText) {
  const IniFile* file = ProfileForReading();
  std::string text;
  // An entry present with nothing after its equals sign gives an empty text, not the default.
  if (file != nullptr && file->Find(section, entry, text)) return text;
  return std::string(defaultText);
}

std::string GetProfilePath(std::string_view section, std::string_view entry) {
  const IniFile* file = ProfileForReading();
  std::string text;
  if (file != nullptr && file->Find(section, entry, text, true)) return text;
  return {};
}

// ---- the cache -------------------------------------------------------------------

CLVProfileEntry& CLVProfileSection::FindOrAddEntry(std::string_view entryName) {
  for (CLVProfileEntry& entry : entries) {
    if (EqualNoCase(entry.name, entryName)) return entry;
  }
  CLVProfileEntry& entry = entries.emplace_back();
  entry.name = entryName;
  return entry;
}

void CLVProfileSection::FlushEntries(IniFile& file) const {
  for (const CLVProfileEntry& entry : entries) {
    // Entries that were only read, defaults among them, stay out of the file. The state tells
    // which field holds the value: 0 the text, 1 the number. The changed mark is not cleared here,
    // so a later flush sets the same entries again.
    if (entry.changed == 0) continue;
    if (entry.state == 0) file.Set(name, entry.name, entry.text);
    if (entry.state == 1) file.Set(name, entry.name, std::to_string(entry.value));
  }
}

// A name not met before is added, for a read as well as a write; an entry added by a read is not
// written unless it is changed later.
CLVProfileEntry& CLVProfileSectionList::FindProfileEntry(std::string_view section, std::string_view entry) {
  for (CLVProfileSection& s : sections_) {
    if (EqualNoCase(s.name, section)) return s.FindOrAddEntry(entry);
  }
  CLVProfileSection& s = sections_.emplace_back();
  s.name = section;
  return s.FindOrAddEntry(entry);
}

int32_t CLVProfileSectionList::GetProfileIntCached(std::string_view section, std::string_view entry,
                                                   int32_t defaultValue) {
  CLVProfileEntry& e = FindProfileEntry(section, entry);
  // State -1 means not yet read. The result is kept even when it is the default, so a later call
  // with another default gets the first one. An entry must be used as one kind: one already held
  // as text is not read again as a number.
  if (e.state == -1) {
    e.state = 1;
    e.value = GetProfileInt(section, entry, defaultValue);
  }
  return e.value;
}

void CLVProfileSectionList::WriteProfileIntCached(std::string_view section, std::string_view entry, int32_t value) {
  CLVProfileEntry& e = FindProfileEntry(section, entry);
  e.state = 1;
  e.value = value;
  e.changed = 1;
}

std::string CLVProfileSectionList::GetProfileStringCached(std::string_view section, std::string_view entry,
                                                          std::string_view defaultText) {
  CLVProfileEntry& e = FindProfileEntry(section, entry);
  if (e.state == -1) {
    e.state = 0;
    e.text = GetProfileString(section, entry, defaultText);
  }
  return e.text;
}

bool CLVProfileSectionList::WriteProfileStringCached(std::string_view section, std::string_view entry,
                                                     std::string_view text) {
  CLVProfileEntry& e = FindProfileEntry(section, entry);
  // Replaces whatever was cached, without reading the file first. The return value says nothing
  // about the disk, which is touched only by FlushProfile.
  e.state = 0;
  e.text = text;
  e.changed = 1;
  return true;
}

bool CLVProfileSectionList::FlushProfile() {
  bool any = false;
  for (const CLVProfileSection& s : sections_) {
    for (const CLVProfileEntry& e : s.entries) any = any || e.changed != 0;
  }
  if (!any) return true;
  const std::string path = ProfileFilePath();
  IniFile file;
  // The file is loaded afresh and not taken from the read cache, so changes made to other entries
  // since then survive. One that exists but cannot be read ends the flush here, before anything is
  // written over it.
  if (path.empty() || !file.Load(path)) return false;
  for (const CLVProfileSection& s : sections_) s.FlushEntries(file);
  return file.Save(path);
}

CLVProfileSectionList& ProfileStore() {
  static CLVProfileSectionList store = [] {
    // The reset empties the store, so changes not flushed before it are lost.
    RegisterProcessReset([] { ProfileStore() = CLVProfileSectionList{}; });
    return CLVProfileSectionList{};
  }();
  return store;
}

// ---- window placements -------------------------------------------------------

const char* const kPlacementEntries[10] = {
    "wp.showCmd",          "wp.flags", "wp.ptMinPosition.x", "wp.ptMinPosition.y", "wp.ptMaxPosition.x",
    "wp.ptMaxPosition.y", "wp.left",  "wp.right",           "wp.top",             "wp.bottom"};

namespace {

// The record's fields in the order of kPlacementEntries.
int32_t* PlacementField(WindowPlacement& wp, int index) {
  // The pointer leads into wp itself, so the same mapping serves saving and loading. The order is
  // left, right, top, bottom, as in kPlacementEntries; changing one without the other would store
  // a side under another's name.
  switch (index) {
    case 0: return reinterpret_cast<int32_t*>(&wp.showCmd);
    case 1: return reinterpret_cast<int32_t*>(&wp.flags);
    case 2: return &wp.minX;
    case 3: return &wp.minY;
    case 4: return &wp.maxX;
    case 5: return &wp.maxY;
    case 6: return &wp.left;
    case 7: return &wp.right;
    case 8: return &wp.top;
    default: return &wp.bottom;
  }
}

}  // namespace

void WindowPlacementStore::SavePlacement(std::string_view section, const WindowPlacement& current) {
  // The record also serves as the defaults of a later LoadPlacement. The ten values go to the
  // cache and reach the file at the next flush.
  record = current;
  record.length = sizeof(WindowPlacement);
  for (int i = 0; i < 10; ++i) {
    ProfileStore().WriteProfileIntCached(section, kPlacementEntries[i], *PlacementField(record, i));
  }
}

void WindowPlacementStore::LoadPlacement(std::string_view section, bool hide, int32_t screenWidth,
                                         int32_t screenHeight) {
  // Taken before the loop overwrites the record, whose old values are both the default of each
  // entry and the fallback for the whole.
  const WindowPlacement defaults = record;
  for (int i = 0; i < 10; ++i) {
    int32_t* field = PlacementField(record, i);
    *field = ProfileStore().GetProfileIntCached(section, kPlacementEntries[i], *field);
  }
  // The entries come from a file: a rectangle no window can have (beyond
  // the 16 bits of the display's coordinates) is damaged, and one wider or
  // higher than the screen keeps only its part on the screen in that
  // direction, as no window opens larger than the screen.
  constexpr int32_t kFarthest = 32767;
  // The 64-bit step matters for the lowest 32-bit value, whose absolute value does not fit 32
  // bits. A rectangle that passes has sides no more than 65534 apart, so the subtractions below
  // cannot overflow on it.
  const bool possible = std::max({std::abs(int64_t{record.left}), std::abs(int64_t{record.top}),
                                  std::abs(int64_t{record.right}), std::abs(int64_t{record.bottom})}) <= kFarthest;
  // Some part must lie on the screen in both directions. On a screen 1920 wide, left -100 and
  // right 500 pass (0 < 500), while left 2000 fails (2000 < 1920 is false).
  const bool meets = possible && std::max(record.left, 0) < std::min(record.right, screenWidth) &&
                     std::max(record.top, 0) < std::min(record.bottom, screenHeight);
  // All ten fields go back together, the show command and flags too, so a damaged rectangle is not
  // mixed with good values.
  if (!meets) record = defaults;
  // At a width of 1920, left -50 and right 2000 become 0 and 1920. A window that hangs over the
  // edge but is no wider than the screen keeps its place.
  if (screenWidth > 0 && record.right - record.left > screenWidth) {
    record.left = std::max(record.left, 0);
    record.right = std::min(record.right, screenWidth);
  }
  if (screenHeight > 0 && record.bottom - record.top > screenHeight) {
    record.top = std::max(record.top, 0);
    record.bottom = std::min(record.bottom, screenHeight);
  }
  record.length = sizeof(WindowPlacement);
  // Comes last so that it overrides the stored show command; the cached entry is not changed by
  // it.
  if (hide) record.showCmd = kSwHide;
}

}  // namespace ek
