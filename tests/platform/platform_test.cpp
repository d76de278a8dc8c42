#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cp1252.h"
#include "platform/file.h"
#include "platform/file_dialog.h"
#include "platform/folders.h"
#include "platform/memory.h"
#include "platform/string_table.h"
#include "tests/support/temp_dir.h"

namespace ek::platform {
namespace {

TEST(Cp1252, RoundTripOfAccentsAndSymbols) {
  const std::u16string text = u"§²³·àèéìòù°µ€";
  const std::string ansi = Utf16ToCp1252(text);
  ASSERT_EQ(ansi.size(), text.size());
  EXPECT_EQ(ansi, std::string("\xA7\xB2\xB3\xB7\xE0\xE8\xE9\xEC\xF2\xF9\xB0\xB5\x80"));
  EXPECT_EQ(Cp1252ToUtf16(ansi), text);
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(ansi)), ansi);
}

TEST(Cp1252, UnmappableBecomesQuestionMark) {
  EXPECT_EQ(Utf16ToCp1252(u"a\u03B1b"), "a?b");     // Greek alpha
  EXPECT_EQ(Utf16ToCp1252(u"x\U0001F600y"), "x??y");  // each unit of a surrogate pair
  EXPECT_EQ(Utf8ToCp1252("m\xE2\x82\xAC\xCE\xB1"), "m\x80?");
  EXPECT_EQ(Utf8ToCp1252("bad\xFFz"), "bad?z");
  // The undefined bytes survive a round trip.
  EXPECT_EQ(Utf16ToCp1252(Cp1252ToUtf16("\x81\x8D\x8F\x90\x9D")), "\x81\x8D\x8F\x90\x9D");
}

TEST(StringTable, KnownIdAndMissingId) {
  EXPECT_EQ(StringResource(18402), u"Attenzione");
  EXPECT_EQ(StringResource(18201), u"[§V]");
  EXPECT_EQ(StringResource(18503), u"File dati di versione precedente.\nIl file dati è automaticamente convertito.");
  EXPECT_TRUE(StringResource(1).empty());
  EXPECT_TRUE(StringResource(99999).empty());
}

TEST(Memory, BlocksAreZeroedAtLeast64BytesWithNonZeroIds) {
  const size_t before = MemLiveBlocks();
  const MemHandle a = MemAllocate(0);
  const MemHandle b = MemAllocate(10);
  const MemHandle c = MemAllocate(1000);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(MemSize(a), 64u);
  EXPECT_EQ(MemSize(b), 64u);
  EXPECT_EQ(MemSize(c), 1000u);
  const std::byte* p = MemData(c);
  EXPECT_TRUE(std::all_of(p, p + 1000, [](std::byte x) { return x == std::byte{0}; }));
  EXPECT_TRUE(MemRelease(a));
  EXPECT_FALSE(MemRelease(a)) << "a released id is unknown";
  EXPECT_FALSE(MemRelease(0));
  EXPECT_EQ(MemData(a), nullptr);
  EXPECT_TRUE(MemRelease(b));
  EXPECT_TRUE(MemRelease(c));
  EXPECT_EQ(MemLiveBlocks(), before);
}

TEST(Files, DispositionsAndExclusiveOpen) {
  test::TempDir dir;
  const std::string path = dir.File("a.bin");
  EXPECT_EQ(FileOpen(path, kOpenExisting, kAccessRead), 0u) << "missing file";
  const FileHandle h = FileOpen(path, kCreateAlways, kAccessReadWrite);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(FileOpen(path, kOpenExisting, kAccessRead), 0u) << "locked by the first open";
  EXPECT_TRUE(FileWrite(h, "hello", 5));
  EXPECT_EQ(FileSize(h), 5);
  EXPECT_TRUE(FileSeek(h, 1));
  char buf[8] = {};
  EXPECT_EQ(FileRead(h, buf, 8), 4);
  EXPECT_EQ(std::string(buf, 4), "ello");
  EXPECT_TRUE(FileSeek(h, 2));
  EXPECT_TRUE(FileTruncateHere(h));
  EXPECT_EQ(FileSize(h), 2);
  EXPECT_TRUE(FileClose(h));
  EXPECT_FALSE(FileClose(h));
  const FileHandle again = FileOpen(path, kOpenExisting, kAccessRead);
  EXPECT_NE(again, 0u);
  EXPECT_TRUE(FileClose(again));
  EXPECT_EQ(FileOpen(path, kCreateNew, kAccessWrite), 0u) << "exists already";
  EXPECT_EQ(FileOpen(dir.path(), kOpenExisting, kAccessRead), 0u) << "a folder is not a file";
  EXPECT_EQ(FileOpen(std::string(300, 'x'), kOpenAlways, kAccessReadWrite), 0u) << "path too long";
  EXPECT_TRUE(FileDelete(path));
  EXPECT_FALSE(PathExists(path));
}

TEST(Files, AccentedNamesReachTheFileSystemAsUtf8) {
  test::TempDir dir;
  const std::string ansi = dir.path() + "/perch\xE9.EK";
  const FileHandle h = FileOpen(ansi, kCreateAlways, kAccessWrite);
  ASSERT_NE(h, 0u);
  EXPECT_TRUE(FileClose(h));
  struct stat st {};
  EXPECT_EQ(::stat((dir.path() + "/perch\xC3\xA9.EK").c_str(), &st), 0);
  std::vector<DirEntry> entries;
  ASSERT_TRUE(ListDirectory(dir.path(), entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "perch\xE9.EK");
}

TEST(Files, TemporaryFilesAreNewPrivateAndNamedAsWindowsDoes) {
  test::TempDir dir;
  ::setenv("TMPDIR", dir.path().c_str(), 1);
  std::string path;
  const FileHandle h = TempFileCreate(path);
  ::unsetenv("TMPDIR");
  ASSERT_NE(h, 0u);
  const std::string name = path.substr(path.rfind('/') + 1);
  ASSERT_EQ(name.size(), 12u);
  EXPECT_EQ(name.substr(0, 2), "~$");
  EXPECT_EQ(name.substr(8), ".TMP");
  EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF", 2), 8u);
  EXPECT_EQ(path.substr(0, dir.path().size()), dir.path());
  struct stat st {};
  ASSERT_EQ(::stat(NativePath(path).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(FileClose(h));
}

TEST(Folders, ListingCurrentFolderAndOwnExecutable) {
  test::TempDir dir;
  dir.Write("f.txt", "x");
  ASSERT_TRUE(MakeDirectory(dir.File("sub")));
  std::vector<DirEntry> entries;
  ASSERT_TRUE(ListDirectory(dir.path(), entries));
  std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "f.txt");
  EXPECT_FALSE(entries[0].isDirectory);
  EXPECT_EQ(entries[1].name, "sub");
  EXPECT_TRUE(entries[1].isDirectory);
  EXPECT_FALSE(ListDirectory(dir.File("none"), entries));

  const std::string before = CurrentFolder();
  ASSERT_TRUE(SetCurrentFolder(dir.path()));
  EXPECT_EQ(CurrentFolder(), dir.path());
  ASSERT_TRUE(SetCurrentFolder(before));

  const std::string exe = OwnExecutablePath();
  EXPECT_EQ(exe.substr(exe.rfind('/') + 1), "platform_tests");
}

TEST(FileDialogPort, ScriptedAnswerAndCancelWithoutPort) {
  std::string path = "stale";
  EXPECT_FALSE(RunFileDialog(FileDialogRequest{}, path));
  EXPECT_TRUE(path.empty());
  FileDialogRequest seen;
  SetFileDialogPort([&seen](const FileDialogRequest& r, std::string& out) {
    seen = r;
    out = "/data/a.SEZ";
    return true;
  });
  FileDialogRequest req;
  req.title = u"Apri";
  req.filters = {{u"Sezioni in c.a. (*.SEZ)", u"*.SEZ"}};
  EXPECT_TRUE(RunFileDialog(req, path));
  EXPECT_EQ(path, "/data/a.SEZ");
  EXPECT_EQ(seen.title, u"Apri");
  SetFileDialogPort({});
}

}  // namespace
}  // namespace ek::platform
