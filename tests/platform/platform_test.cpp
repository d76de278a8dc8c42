#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define EK_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EK_TEST_ASAN 1
#endif
#endif
#if defined(EK_TEST_ASAN)
#include <sanitizer/asan_interface.h>
#endif

#include "platform/cp1252.h"
#include "platform/cpu_load.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "platform/memory.h"
#include "platform/screen_fit.h"
#include "platform/utf8.h"
#include "platform/whole_read.h"
#include "platform/string_table.h"
#include "resources/string_ids.h"
#include "tests/support/held_child.h"
#include "tests/support/scoped_env.h"
#include "tests/support/seams/file_faults.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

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

// The letters of a path as a message shows them: every character, one
// beyond the first plane as its surrogate pair; a byte of another encoding
// stands as U+FFFD, so no two paths look alike by losing a byte.
TEST(Utf8, PathsToUtf16AndBack) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"a.EK", u"a.EK"},
      {"\xCE\xA3\xCE\xB5\xCE\xBE\xE6\x96\x87.EK", u"\u03A3\u03B5\u03BE\u6587.EK"},
      {"\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u20AC\U0001F600"},
      {"perch\xC3\xA9", u"perch\u00E9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
  }
  EXPECT_EQ(Utf8ToUtf16("perch\xE9"), u"perch\uFFFD") << "Latin-1 on the disk";
  EXPECT_EQ(Utf8ToUtf16("\xC0\xAF\xED\xA0\x80x\xE6\x96"), u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDx\uFFFD\uFFFD")
      << "an overlong form, a surrogate, a cut sequence";
}

TEST(StringTable, KnownIdAndMissingId) {
  EXPECT_EQ(StringResource(kStrCaptionWarning), u"Attenzione");
  EXPECT_EQ(StringResource(kStrPlaceholderV), u"[§V]");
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

// A released block goes back into the pool and comes out again for a
// request of its size class, zero-filled when asked, unset otherwise; the
// live count counts only the blocks handed out, the pool never holds more
// than its bytes, and the trim gives everything back.
TEST(Memory, ReleasedBlocksAreReusedAndCountedExactly) {
  MemTrimPool();
  const size_t before = MemLiveBlocks();
  const MemHandle a = MemAllocate(3000);
  std::byte* p = MemData(a);
  std::fill(p, p + 3000, std::byte{0x5A});
  ASSERT_TRUE(MemRelease(a));
  EXPECT_EQ(MemLiveBlocks(), before);
  EXPECT_EQ(MemPooledBytes(), 4096u);  // the class of 3000 bytes

  const MemHandle b = MemAllocate(2500);  // the same class: the same block, zeroed
  EXPECT_NE(b, a) << "ids are not reused";
  EXPECT_EQ(MemData(b), p);
  EXPECT_EQ(MemSize(b), 2500u);
  EXPECT_TRUE(std::all_of(p, p + 2500, [](std::byte x) { return x == std::byte{0}; }));
  EXPECT_EQ(MemPooledBytes(), 0u);
  std::fill(p, p + 2500, std::byte{0x5A});
  ASSERT_TRUE(MemRelease(b));

  const MemHandle c = MemAllocateUninitialised(4096);
  EXPECT_EQ(MemData(c), p);
  EXPECT_EQ(MemSize(c), 4096u);
  const MemHandle d = MemAllocateUninitialised(10);
  EXPECT_EQ(MemSize(d), 64u);
  EXPECT_EQ(MemLiveBlocks(), before + 2);
  EXPECT_TRUE(MemRelease(c));
  EXPECT_TRUE(MemRelease(d));
  EXPECT_FALSE(MemRelease(c));

  // Beyond the largest class, and beyond the pool's bytes, back to the system.
  std::vector<MemHandle> big;
  for (size_t i = 0; i < kPoolBytes / kLargestPooledBlock + 2; ++i) big.push_back(MemAllocate(kLargestPooledBlock));
  big.push_back(MemAllocate(kLargestPooledBlock + 1));
  for (const MemHandle h : big) EXPECT_TRUE(MemRelease(h));
  EXPECT_LE(MemPooledBytes(), kPoolBytes);
  EXPECT_EQ(MemLiveBlocks(), before);
  MemTrimPool();
  EXPECT_EQ(MemPooledBytes(), 0u);
}

#if defined(EK_TEST_ASAN)
// Under AddressSanitizer a block kept for reuse is poisoned, and so are the
// bytes of a reused block past the size asked for.
TEST(Memory, KeptBlocksArePoisoned) {
  const MemHandle a = MemAllocate(1000);
  std::byte* p = MemData(a);
  ASSERT_TRUE(MemRelease(a));
  EXPECT_TRUE(__asan_address_is_poisoned(p));
  const MemHandle b = MemAllocate(600);
  ASSERT_EQ(MemData(b), p);
  EXPECT_FALSE(__asan_address_is_poisoned(p + 599));
  EXPECT_TRUE(__asan_address_is_poisoned(p + 600));
  EXPECT_TRUE(MemRelease(b));
}
#endif

// A fresh block of huge pages asked for zeroed is zeroed whatever the
// system's allocator hands out, old bytes of this process included: the
// release of a 12 MB block lifts the allocator's threshold for mapping
// blocks of their own, so the 4 MB blocks after it come from the heap, and
// once filled, released and trimmed they leave their bytes there for the
// next fresh blocks.
TEST(Memory, AFreshZeroedBlockOfHugePagesHoldsOnlyZeros) {
  MemTrimPool();
  const size_t before = MemLiveBlocks();
  const MemHandle large = MemAllocateUninitialised(size_t{12} << 20);
  ASSERT_NE(large, 0u);
  std::byte* p = MemData(large);
  std::fill(p, p + MemSize(large), std::byte{0xA5});
  ASSERT_TRUE(MemRelease(large));
  MemTrimPool();

  constexpr size_t kBlock = size_t{4} << 20;
  std::vector<MemHandle> used;
  for (int32_t i = 0; i < 4; ++i) {
    const MemHandle h = MemAllocateUninitialised(kBlock);
    ASSERT_NE(h, 0u);
    std::byte* q = MemData(h);
    std::fill(q, q + kBlock, std::byte{0xA5});
    used.push_back(h);
  }
  for (const MemHandle h : used) ASSERT_TRUE(MemRelease(h));
  MemTrimPool();
  ASSERT_EQ(MemPooledBytes(), 0u) << "the next blocks are fresh ones";

  // A block of the size of those filled above first, the one that lands
  // on their bytes, then the least that is asked for in huge pages and one
  // between, each held until the end so that every one is a fresh block.
  // (The sanitized builds take no huge pages: there the fresh blocks are the
  // allocator's own zeros, and the rule is guarded by the plain builds.)
  std::vector<MemHandle> zeroed;
  for (const size_t size : {kBlock, size_t{2} << 20, (size_t{3} << 20) + 1}) {
    const MemHandle h = MemAllocate(size);
    ASSERT_NE(h, 0u) << size;
    zeroed.push_back(h);
    ASSERT_EQ(MemSize(h), size);
    const std::byte* q = MemData(h);
    const auto set = std::count_if(q, q + size, [](std::byte x) { return x != std::byte{0}; });
    EXPECT_EQ(set, 0) << size;
  }
  for (const MemHandle h : zeroed) EXPECT_TRUE(MemRelease(h));
  EXPECT_EQ(MemLiveBlocks(), before);
  MemTrimPool();
}

// Taking the pages of a block ahead of its fill leaves every byte of it as
// it was, whatever the stretch (a fresh block of huge pages, ranges that
// start and end inside pages, a part of a page, nothing).
TEST(Memory, PrefaultLeavesTheBytesAsTheyWere) {
  const size_t size = (size_t{5} << 20) + 1234;
  const MemHandle fresh = MemAllocateUninitialised(size);
  std::byte* p = MemData(fresh);
  MemPrefault(p, size);
  for (size_t i = 0; i < size; ++i) p[i] = static_cast<std::byte>(i * 131 % 251);
  const struct {
    size_t from, bytes;
  } stretches[] = {{0, size}, {1, 4096}, {4095, 3 * 4096 + 7}, {100, 50}, {size - 10, 10}, {0, 0}};
  for (const auto& s : stretches) MemPrefault(p + s.from, s.bytes);
  MemPrefault(nullptr, 4096);
  size_t changed = 0;
  for (size_t i = 0; i < size; ++i) changed += p[i] != static_cast<std::byte>(i * 131 % 251);
  EXPECT_EQ(changed, 0u);
  EXPECT_TRUE(MemRelease(fresh));
}

// The work of the machine's processors is read off the system's first line
// of statistics, idle and waiting time left out; anything of another form
// is refused.
TEST(CpuLoad, TheMachinesWorkIsReadOffItsStatisticsLine) {
  constexpr int64_t kTick = 10'000'000;  // 100 ticks a second
  int64_t busy = 0;
  ASSERT_TRUE(MachineBusyFromStatLine("cpu  60508 7 16867 998439 452 3 580 11 0 0", kTick, busy));
  EXPECT_EQ(busy, (60508 + 7 + 16867 + 3 + 580 + 11) * kTick);
  ASSERT_TRUE(MachineBusyFromStatLine("cpu 1 2 3 4 5 6 7 8", kTick, busy)) << "the eight fields, nothing after";
  EXPECT_EQ(busy, (1 + 2 + 3 + 6 + 7 + 8) * kTick);
  for (const char* line : {"cpu0 1 2 3 4 5 6 7 8", "intr 1 2 3", "cpu  1 2 3", "cpu  1 -2 3 4 5 6 7 8",
                           "cpu  a 2 3 4 5 6 7 8", "cpu  999999999999999999 2 3 4 5 6 7 8", ""}) {
    EXPECT_FALSE(MachineBusyFromStatLine(line, kTick, busy)) << line;
  }
  EXPECT_FALSE(MachineBusyFromStatLine("cpu  1 2 3 4 5 6 7 8", 0, busy));
}

// The processors others kept busy are the machine's work less this
// process's over the wall time, within 0 and the processors; and a look
// can be taken on this system.
TEST(CpuLoad, OthersAreTheMachinesWorkLessOursOverTheTime) {
  const CpuSample before{1'000'000'000, 50'000'000'000, 2'000'000'000};
  struct Case {
    int64_t wall, machine, own;
    double others;
  } const cases[] = {
      {1'000'000'000, 3'000'000'000, 1'000'000'000, 2.0},   // 3 processors at work, one of them ours
      {500'000'000, 2'000'000'000, 0, 4.0},                 // four others over half a second
      {1'000'000'000, 1'000'000'000, 1'500'000'000, 0.0},   // ours counted past the machine's: none
      {1'000'000'000, 20'000'000'000, 0, 8.0},              // no more than the processors
      {0, 1'000'000'000, 0, 0.0},                           // no time between the looks
      {-1'000'000'000, 1'000'000'000, 0, 0.0},              // looks out of order
  };
  for (const Case& c : cases) {
    const CpuSample after{before.wall + c.wall, before.machineBusy + c.machine, before.ownBusy + c.own};
    EXPECT_DOUBLE_EQ(OthersBusyProcessors(before, after, 8), c.others) << c.wall << " " << c.machine << " " << c.own;
  }
  CpuSample first, second;
  ASSERT_TRUE(TakeCpuSample(first));
  volatile double sink = 0.0;
  for (int32_t i = 0; i < 1000000; ++i) sink = sink + i;
  ASSERT_TRUE(TakeCpuSample(second));
  EXPECT_GT(second.wall, first.wall);
  EXPECT_GE(second.machineBusy, first.machineBusy);
  EXPECT_GT(second.ownBusy, first.ownBusy);
  const double others = RecentOthersBusyProcessors(8);
  EXPECT_GE(others, 0.0);
  EXPECT_LE(others, 8.0);
}

// Threads allocating, writing and releasing blocks at once: every block is
// their own, and the live count comes back exactly.
TEST(Memory, ThreadsAllocateAndReleaseAtOnce) {
  const size_t before = MemLiveBlocks();
  std::vector<std::thread> threads;
  std::atomic<int32_t> wrong{0};
  for (int32_t t = 0; t < 8; ++t) {
    threads.emplace_back([t, &wrong] {
      std::vector<MemHandle> held;
      for (int32_t i = 0; i < 2000; ++i) {
        const size_t size = 64 + static_cast<size_t>((i * 37 + t * 11) % 5000);
        const MemHandle h = (i % 2 == 0) ? MemAllocate(size) : MemAllocateUninitialised(size);
        std::byte* p = MemData(h);
        if (i % 2 == 0 && p[size - 1] != std::byte{0}) ++wrong;
        std::fill(p, p + size, static_cast<std::byte>(t));
        held.push_back(h);
        if (held.size() > 20) {
          const MemHandle old = held.front();
          held.erase(held.begin());
          const std::byte* q = MemData(old);
          if (q[0] != static_cast<std::byte>(t) || q[MemSize(old) - 1] != static_cast<std::byte>(t)) ++wrong;
          if (!MemRelease(old)) ++wrong;
        }
      }
      for (const MemHandle h : held) {
        if (!MemRelease(h)) ++wrong;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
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

// A path reaches the file system as it is, whatever its letters: a name in
// Greek and Chinese opens, creates, lists and removes its own file, never
// the one named with as many '?' beside it, which stays as it was.
TEST(Files, NamesOutsideWindows1252ReachTheFileSystemUnchanged) {
  test::TempDir dir;
  const std::string name = "\xCE\xA3\xCE\xB5\xCE\xBE\xE6\x96\x87.EK";  // "Σεξ文.EK"
  dir.Write("????.EK", "the other file");
  const std::string path = dir.File(name);
  EXPECT_EQ(NativePath(path), path);
  const FileHandle h = FileOpen(path, kCreateAlways, kAccessWrite);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(FilePathOf(h), path);
  EXPECT_TRUE(FileWrite(h, "mine", 4));
  EXPECT_TRUE(FileClose(h));
  EXPECT_TRUE(FileSaveReplacing(path, "again", 5, ".Backup"));
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << "the file under its own name";
  EXPECT_EQ(dir.Read(name), "again");
  EXPECT_EQ(dir.Read(name + ".Backup"), "mine");
  EXPECT_EQ(dir.Read("????.EK"), "the other file");
  std::vector<DirEntry> entries;
  ASSERT_TRUE(ListDirectory(dir.path(), entries));
  std::vector<std::string> names;
  for (const DirEntry& e : entries) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"????.EK", name, name + ".Backup"}));
  // An accented name of Windows-1252 is no exception, and a folder of such
  // letters is current by its own name.
  const std::string accented = dir.File("perch\xC3\xA9");
  ASSERT_TRUE(MakeDirectory(accented));
  EXPECT_TRUE(IsDirectory(accented));
  const std::string before = CurrentFolder();
  ASSERT_TRUE(SetCurrentFolder(accented));
  EXPECT_EQ(CurrentFolder(), accented);
  ASSERT_TRUE(SetCurrentFolder(before));
  EXPECT_TRUE(FileDelete(path));
  EXPECT_FALSE(PathExists(path));
  EXPECT_EQ(dir.Read("????.EK"), "the other file");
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

// A run's temporary files, open or closed, stay while it runs; once it was
// killed the next start removes them and its lock; what is no run's stays,
// and a run's own end takes its files and lock along.
TEST(TempFiles, OnlyWhatAnEndedRunLeftIsRemoved) {
  test::TempDir dir;
  const test::ScopedEnv temp("TMPDIR", dir.path());
  std::string mine;
  const FileHandle kept = TempFileCreate(mine);
  ASSERT_NE(kept, 0u);
  ASSERT_TRUE(FileClose(kept)) << "closed, and still in use";
  dir.Write("~$0A1B2C.TMP", "no run's");
  const pid_t child = test::StartHeldChild([] {
    std::string open, closed;
    return TempFileCreate(open) != 0 && FileClose(TempFileCreate(closed));
  });
  ASSERT_GT(child, 0);
  const std::vector<std::string> running = test::FolderNames(dir.path());
  ASSERT_EQ(running.size(), 6u) << "each run's lock, its files and the file of no run";
  RemoveScratchFilesOfEndedRuns();
  EXPECT_EQ(test::FolderNames(dir.path()), running) << "the other run goes on";

  ASSERT_TRUE(test::KillHeldChild(child));
  const std::string own = mine.substr(dir.path().size() + 1);
  const std::string lock = own.substr(0, 5) + ".LCK";
  // What replacements of files cut short left beside them goes with them.
  const auto theirs = std::find_if(running.begin(), running.end(), [&](const std::string& name) {
    return name.substr(0, 5) != own.substr(0, 5) && name.size() == 12 && name.substr(8) == ".TMP" && name != "~$0A1B2C.TMP";
  });
  ASSERT_NE(theirs, running.end());
  for (const std::string& name : {*theirs, own, std::string("~$0A1B2C.TMP")}) dir.Write(name + ".~ABCDEF", "half");
  RemoveScratchFilesOfEndedRuns();
  std::vector<std::string> left = {lock, own, own + ".~ABCDEF", "~$0A1B2C.TMP", "~$0A1B2C.TMP.~ABCDEF"};
  std::sort(left.begin(), left.end());
  EXPECT_EQ(test::FolderNames(dir.path()), left);
  EndScratchRun();
  EXPECT_EQ(test::FolderNames(dir.path()), (std::vector<std::string>{"~$0A1B2C.TMP", "~$0A1B2C.TMP.~ABCDEF"}));
}

TEST(Files, OnlyRegularFilesOpenAndNothingWaits) {
  test::TempDir dir;
  dir.Write("real.txt", "abc");
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink(dir.File("real.txt").c_str(), dir.File("link.txt").c_str()), 0);
  // A FIFO would wait for a writer (or reader) for ever: it is refused at once.
  EXPECT_EQ(FileOpen(dir.File("fifo"), kOpenExisting, kAccessRead), 0u);
  EXPECT_EQ(FileOpen(dir.File("fifo"), kOpenAlways, kAccessReadWrite), 0u);
  EXPECT_EQ(FileOpen("/dev/null", kOpenExisting, kAccessRead), 0u) << "a device is not a file";
  EXPECT_EQ(FileOpenNoFollow(dir.File("fifo")), 0u);
  EXPECT_EQ(FileOpenNoFollow(dir.File("link.txt")), 0u) << "never through a link";
  EXPECT_EQ(FileOpenNoFollow(dir.path()), 0u);
  EXPECT_EQ(FileOpenNoFollow(dir.File("none")), 0u);
  const FileHandle linked = FileOpen(dir.File("link.txt"), kOpenExisting, kAccessRead);
  EXPECT_NE(linked, 0u) << "the ordinary open follows links";
  EXPECT_TRUE(FileClose(linked));
  const FileHandle h = FileOpenNoFollow(dir.File("real.txt"));
  ASSERT_NE(h, 0u);
  char buf[3];
  EXPECT_EQ(FileRead(h, buf, 3), 3) << "back in blocking mode, reads as usual";
  EXPECT_EQ(FileOpen(dir.File("real.txt"), kOpenExisting, kAccessReadWrite), 0u) << "locked against writers";
  EXPECT_TRUE(FileClose(h));
}

std::string ReadAll(const std::string& path) {
  const FileHandle h = FileOpen(path, kOpenExisting, kAccessRead, false);
  if (h == 0) return "<missing>";
  std::string s(static_cast<size_t>(FileSize(h)), '\0');
  FileRead(h, s.data(), s.size());
  FileClose(h);
  return s;
}

TEST(Files, ReplaceLeavesTheOldFileOrTheNewOneWhole) {
  test::TempDir dir;
  const std::string path = dir.File("doc.EK");
  const std::string old(5000, 'o');
  const std::string fresh(3000, 'n');
  dir.Write("doc.EK", old);
  ASSERT_EQ(::chmod(NativePath(path).c_str(), 0640), 0);
  auto entries = [&] {
    std::vector<DirEntry> list;
    ListDirectory(dir.path(), list);
    return list.size();
  };

  // Every open, write (or flush, or end of file) and rename on the way fails
  // in turn; the file is then the old one, and nothing is left beside it.
  for (FileOperation op : {FileOperation::kOpen, FileOperation::kWrite, FileOperation::kRename}) {
    for (int64_t n = 1;; ++n) {
      SCOPED_TRACE(n);
      dir.Write("doc.EK", old);
      const FileHandle h = FileOpen(path, kOpenAlways, kAccessReadWrite);
      ASSERT_NE(h, 0u);
      InjectFileFault(op, n);
      const bool replaced = FileReplace(h, path, fresh.data(), fresh.size());
      const bool struck = FileFaultStruck();
      ClearFileFaults();
      EXPECT_EQ(replaced, !struck);
      EXPECT_EQ(ReadAll(path), struck ? old : fresh);
      EXPECT_EQ(entries(), 1u);
      EXPECT_TRUE(FileClose(h));
      if (!struck) break;
    }
  }

  // After a replace the handle is the new file: locked, at its end, with the
  // old file's permissions.
  const FileHandle h = FileOpen(path, kOpenAlways, kAccessReadWrite);
  ASSERT_TRUE(FileReplace(h, path, "xyz", 3));
  EXPECT_EQ(FileTell(h), 3);
  EXPECT_TRUE(FileWrite(h, "!", 1));
  EXPECT_EQ(FileOpen(path, kOpenExisting, kAccessRead), 0u) << "still locked";
  EXPECT_TRUE(FileClose(h));
  EXPECT_EQ(ReadAll(path), "xyz!");
  struct stat st {};
  ASSERT_EQ(::stat(NativePath(path).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // A handle open for reading only is never written through.
  const FileHandle ro = FileOpen(path, kOpenExisting, kAccessRead);
  EXPECT_FALSE(FileReplace(ro, path, "abc", 3));
  EXPECT_TRUE(FileClose(ro));
  EXPECT_EQ(ReadAll(path), "xyz!");
  // A path that is not the open file: the bytes go in place.
  dir.Write("other", "0123456789");
  const FileHandle other = FileOpen(dir.File("other"), kOpenExisting, kAccessReadWrite);
  EXPECT_TRUE(FileReplace(other, path, "abc", 3));
  EXPECT_TRUE(FileClose(other));
  EXPECT_EQ(ReadAll(dir.File("other")), "abc");
  EXPECT_EQ(ReadAll(path), "xyz!");
}

TEST(Files, InjectedFaultsStrikeTheNthOperation) {
  test::TempDir dir;
  const FileHandle h = FileOpen(dir.File("a"), kCreateAlways, kAccessReadWrite);
  ASSERT_NE(h, 0u);
  InjectFileFault(FileOperation::kWrite, 2);
  EXPECT_TRUE(FileWrite(h, "1234", 4));
  EXPECT_FALSE(FileFaultStruck());
  EXPECT_FALSE(FileWrite(h, "abcdef", 6)) << "the second write";
  EXPECT_TRUE(FileFaultStruck());
  EXPECT_TRUE(FileWrite(h, "Z", 1)) << "only the n-th";
  EXPECT_EQ(FileOperationCount(FileOperation::kWrite), 3);
  EXPECT_EQ(FileSize(h), 8) << "half of the failed write reached the disk";
  EXPECT_TRUE(FileClose(h));
  InjectFileFault(FileOperation::kOpen, 1);
  EXPECT_EQ(FileOpen(dir.File("a"), kOpenExisting, kAccessRead), 0u);
  const FileHandle again = FileOpen(dir.File("a"), kOpenExisting, kAccessRead);
  EXPECT_NE(again, 0u);
  EXPECT_TRUE(FileClose(again));
  InjectFileFault(FileOperation::kRename, 1);
  EXPECT_FALSE(FileRename(dir.File("a"), dir.File("b")));
  EXPECT_TRUE(FileRename(dir.File("a"), dir.File("b")));
  // A read that fails is -1, never a short count taken for the file's end.
  const FileHandle read = FileOpen(dir.File("b"), kOpenExisting, kAccessRead);
  ASSERT_NE(read, 0u);
  char bytes[16];
  std::vector<std::byte> whole;
  InjectFileFault(FileOperation::kRead, 2);
  EXPECT_EQ(FileRead(read, bytes, 2), 2);
  EXPECT_EQ(FileRead(read, bytes, 2), -1) << "the second read";
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(FileRead(read, bytes, sizeof bytes), 6) << "only the n-th";
  InjectFileFault(FileOperation::kRead, 1);
  const WholeReadResult failed = ReadWholeOpenFile(read, whole, 100);
  EXPECT_EQ(failed.outcome, WholeRead::kFailed);
  EXPECT_EQ(failed.error, EIO);
  EXPECT_TRUE(whole.empty());
  EXPECT_TRUE(ReadWholeOpenFile(read, whole, 100).Whole());
  EXPECT_EQ(whole.size(), 8u);
  EXPECT_TRUE(FileClose(read));
  ClearFileFaults();
  EXPECT_EQ(FileOperationCount(FileOperation::kRename), 0);
}

// A whole read of an open file says how it ended, and for a read the system
// refused its error number, whatever errno held before: the caller asks it,
// not errno. A file over the limit is refused with no read made; nothing of
// a read that did not end whole is kept.
TEST(Files, AWholeReadTellsHowItEndedAndTheErrorOfTheReadThatFailed) {
  test::TempDir dir;
  dir.Write("a", "12345678");
  const FileHandle file = FileOpen(dir.File("a"), kOpenExisting, kAccessRead);
  ASSERT_NE(file, 0u);
  struct Case {
    const char* name;
    int64_t limit;
    int refused;  // the error the first read is refused with; 0 none
    WholeRead outcome;
    size_t bytes;
    int64_t reads;
  };
  const Case cases[] = {
      {"whole", 8, 0, WholeRead::kWhole, 8, 1},
      {"of the limit and more", 100, 0, WholeRead::kWhole, 8, 1},
      {"a read refused (EIO)", 8, EIO, WholeRead::kFailed, 0, 1},
      {"a read refused (ENXIO)", 8, ENXIO, WholeRead::kFailed, 0, 1},
      {"one byte over the limit", 7, 0, WholeRead::kTooLarge, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::byte> out(3);
    InjectFileFault(FileOperation::kRead, c.refused == 0 ? 0 : 1, c.refused);
    errno = EACCES;  // an earlier call's error, which no read of this one gave
    const WholeReadResult read = ReadWholeOpenFile(file, out, c.limit);
    EXPECT_EQ(read.outcome, c.outcome);
    EXPECT_EQ(read.error, c.refused);
    EXPECT_EQ(read.Whole(), c.outcome == WholeRead::kWhole);
    EXPECT_EQ(out.size(), c.bytes);
    EXPECT_EQ(FileOperationCount(FileOperation::kRead), c.reads);
    EXPECT_EQ(FileFaultStruck(), c.refused != 0);
    ClearFileFaults();
  }
  EXPECT_TRUE(FileClose(file));

  std::vector<std::byte> out(3);
  for (const FileHandle none : {FileHandle{0}, file}) {
    const WholeReadResult read = ReadWholeOpenFile(none, out, 100);
    EXPECT_EQ(read.outcome, WholeRead::kNotOpen) << "handle " << none;
    EXPECT_EQ(read.error, 0);
    EXPECT_TRUE(out.empty());
  }

  // A file that reads shorter than its size, with no error (a writer that
  // takes no lock is changing it): a file of the system's own that always
  // does stands for it.
  for (const char* shorter : {"/sys/devices/system/cpu/online", "/sys/devices/system/cpu/possible"}) {
    const FileHandle sys = FileOpen(shorter, kOpenExisting, kAccessRead, false);
    if (sys == 0) continue;
    char bytes[64];
    const bool cut = FileSize(sys) > FileRead(sys, bytes, sizeof bytes);
    if (cut) {
      errno = EACCES;
      const WholeReadResult read = ReadWholeOpenFile(sys, out, int64_t{1} << 20);
      EXPECT_EQ(read.outcome, WholeRead::kCut) << shorter;
      EXPECT_EQ(read.error, 0);
      EXPECT_TRUE(out.empty());
    }
    EXPECT_TRUE(FileClose(sys));
    if (cut) break;
  }
}

TEST(Files, SaveReplacingKeepsTheOldFileAsItsBackupAndRemovesOnlyItsOwnLeftovers) {
  test::TempDir dir;
  test::TempDir elsewhere;
  const std::string path = dir.File("doc.EK");
  ASSERT_TRUE(FileSaveReplacing(path, "one", 3, ".Backup"));
  EXPECT_EQ(test::FolderNames(dir.path()), std::vector<std::string>{"doc.EK"}) << "a new file has no backup";
  ASSERT_TRUE(FileSaveReplacing(path, "two", 3, ".Backup"));
  EXPECT_EQ(ReadAll(path), "two");
  EXPECT_EQ(ReadAll(path + ".Backup"), "one");

  // What unfinished saves of doc.EK leave beside it goes; every other name stays:
  // another file's, a name one digit short or in small letters, a link, a
  // file some save still holds locked, and the old temporary names.
  for (const char* name : {"doc.EK.~0A1B2C", "doc.EK.~FFFFFF"}) dir.Write(name, "half");
  for (const char* name : {"other.EK.~0A1B2C", "doc.EK.~0A1B2", "doc.EK.~0a1b2c", "doc.EK.~0A1B2C3", "~$0A1B2C.TMP"}) {
    dir.Write(name, "not a leftover");
  }
  elsewhere.Write("victim", "theirs");
  ASSERT_EQ(::symlink(elsewhere.File("victim").c_str(), dir.File("doc.EK.~ABCDEF").c_str()), 0);
  dir.Write("doc.EK.~123456", "being written");
  const FileHandle held = FileOpen(dir.File("doc.EK.~123456"), kOpenExisting, kAccessRead, true);
  ASSERT_NE(held, 0u);
  const std::vector<std::string> others = {"doc.EK",          "doc.EK.Backup",  "doc.EK.~0A1B2",  "doc.EK.~0A1B2C3",
                                           "doc.EK.~0a1b2c", "doc.EK.~123456", "doc.EK.~ABCDEF", "other.EK.~0A1B2C",
                                           "~$0A1B2C.TMP"};
  RemoveUnfinishedSaves(path);
  EXPECT_EQ(test::FolderNames(dir.path()), others);
  EXPECT_EQ(ReadAll(elsewhere.File("victim")), "theirs");
  // A save removes them too, and the third save's backup is the second.
  dir.Write("doc.EK.~0A1B2C", "half");
  ASSERT_TRUE(FileSaveReplacing(path, "three", 5, ".Backup"));
  EXPECT_EQ(test::FolderNames(dir.path()), others);
  EXPECT_EQ(ReadAll(path + ".Backup"), "two");
  EXPECT_TRUE(FileClose(held));
  RemoveUnfinishedSaves(path);
  const std::vector<std::string> after = test::FolderNames(dir.path());
  EXPECT_EQ(std::count(after.begin(), after.end(), "doc.EK.~123456"), 0) << "once no one holds it";
}

TEST(Files, SaveReplacingCopiesTheBackupWhereTheFileSystemHasNoHardLinks) {
  test::TempDir dir;
  const std::string path = dir.File("doc.EK");
  dir.Write("doc.EK", "old");
  // The first name operation of the save is the backup's link.
  InjectFileFault(FileOperation::kRename, 1, EPERM);
  ASSERT_TRUE(FileSaveReplacing(path, "new", 3, ".Backup"));
  EXPECT_TRUE(FileFaultStruck());
  ClearFileFaults();
  EXPECT_EQ(ReadAll(path), "new");
  EXPECT_EQ(ReadAll(path + ".Backup"), "old");
  struct stat st {};
  ASSERT_EQ(::stat(NativePath(path + ".Backup").c_str(), &st), 0);
  EXPECT_EQ(st.st_nlink, 1u) << "a copy, not a link";
  EXPECT_EQ(test::FolderNames(dir.path()), (std::vector<std::string>{"doc.EK", "doc.EK.Backup"}));
}

TEST(Files, SaveReplacingRefusesWhatIsNotARegularFileItMayWrite) {
  test::TempDir dir;
  ASSERT_TRUE(MakeDirectory(dir.File("folder.EK")));
  EXPECT_FALSE(FileSaveReplacing(dir.File("folder.EK"), "x", 1, ".Backup"));
  ASSERT_EQ(::mkfifo(NativePath(dir.File("fifo.EK")).c_str(), 0600), 0);
  EXPECT_FALSE(FileSaveReplacing(dir.File("fifo.EK"), "x", 1, ".Backup"));
  ASSERT_EQ(::symlink("loop.EK", dir.File("loop.EK").c_str()), 0);
  EXPECT_FALSE(FileSaveReplacing(dir.File("loop.EK"), "x", 1, ".Backup")) << "a link to itself";
  std::vector<std::string> names = {"fifo.EK", "folder.EK", "loop.EK"};
  // A file this user may not write is not replaced (the superuser may write any).
  if (::geteuid() != 0) {
    dir.Write("read-only.EK", "kept");
    ASSERT_EQ(::chmod(NativePath(dir.File("read-only.EK")).c_str(), 0444), 0);
    EXPECT_FALSE(FileSaveReplacing(dir.File("read-only.EK"), "x", 1, ".Backup"));
    EXPECT_EQ(ReadAll(dir.File("read-only.EK")), "kept");
    names.push_back("read-only.EK");
  }
  EXPECT_EQ(test::FolderNames(dir.path()), names) << "nothing is left beside them";
}

TEST(Files, AFullFolderRefusesWritesUnderItOnly) {
  test::TempDir dir;
  test::TempDir other;
  ASSERT_TRUE(MakeDirectory(dir.File("full")));
  const FileHandle inside = FileOpen(dir.File("full/a"), kCreateAlways, kAccessReadWrite);
  const FileHandle outside = FileOpen(other.File("a"), kCreateAlways, kAccessReadWrite);
  ASSERT_NE(inside, 0u);
  ASSERT_NE(outside, 0u);
  InjectFullFolder(dir.File("full"));
  EXPECT_FALSE(FileWrite(inside, "abcdef", 6));
  EXPECT_EQ(FileSize(inside), 3) << "half of it, as a full disk takes";
  EXPECT_TRUE(FileFaultStruck());
  EXPECT_TRUE(FileWrite(outside, "abcdef", 6));
  EXPECT_FALSE(FileSaveReplacing(dir.File("full/b"), "x", 1, ""));
  EXPECT_EQ(test::FolderNames(dir.File("full")), std::vector<std::string>{"a"}) << "the new file beside is removed";
  ClearFileFaults();
  EXPECT_TRUE(FileWrite(inside, "g", 1));
  EXPECT_TRUE(FileClose(inside));
  EXPECT_TRUE(FileClose(outside));
}

// The save ends in a child process right after its first operation, the
// making of its new file beside the old one, which it leaves behind.
void SaveEndedAfterItsNewFile(const std::string& path) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InjectCrashAfter(1);
    FileSaveReplacing(path, "cut short", 9, ".Backup");
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), kCrashExitCode);
}

// Files whose names are as long as the folder allows are saved and replaced
// under their names, their new files and backups beside them under names
// the folder can hold; what an unfinished save of one left goes at its next
// save, what one of another file of the same start left stays.
TEST(Files, TheLongestNamesAreSavedAndReplacedUnderTheirNames) {
  test::TempDir dir;
  const std::string start = CurrentFolder();
  // A name alone is a path that fits a path record.
  ASSERT_TRUE(SetCurrentFolder(dir.path()));
  std::string accented = "a";  // 254 bytes on the disk
  for (int i = 0; i < 125; ++i) accented += "\xC3\xA8";
  accented += ".EK";
  for (const std::string& name : {std::string(244, 'a') + ".EK", std::string(245, 'b') + ".EK",
                                  std::string(252, 'c') + ".EK", accented}) {
    SCOPED_TRACE(NativePath(name).size());
    ASSERT_TRUE(FileSaveReplacing(name, "one", 3, ".Backup"));
    ASSERT_TRUE(FileSaveReplacing(name, "two", 3, ".Backup"));
    EXPECT_EQ(ReadAll(name), "two");
    std::vector<std::string> names = test::FolderNames(dir.path());
    ASSERT_EQ(names.size(), 2u) << "the file and its backup";
    const std::string backup = names[0] == name ? names[1] : names[0];
    EXPECT_EQ(ReadAll(backup), "one");
    EXPECT_EQ(backup.substr(backup.size() - 7), ".Backup");
    if (NativePath(name).size() <= 248) {
      EXPECT_EQ(backup, name + ".Backup");
    }

    const FileHandle h = FileOpen(name, kOpenExisting, kAccessReadWrite);
    ASSERT_NE(h, 0u);
    EXPECT_TRUE(FileReplace(h, name, "three", 5));
    EXPECT_TRUE(FileClose(h));
    EXPECT_EQ(ReadAll(name), "three");

    std::string other = name;
    other[other.size() - 4] = 'z';
    SaveEndedAfterItsNewFile(name);
    SaveEndedAfterItsNewFile(other);
    names = test::FolderNames(dir.path());
    ASSERT_EQ(names.size(), 4u) << "the two new files left";
    for (const std::string& n : names) EXPECT_TRUE(PathExists(n)) << "a name of whole characters: " << n;
    RemoveUnfinishedSaves(name);
    names = test::FolderNames(dir.path());
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(std::count(names.begin(), names.end(), name), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), backup), 1);
    RemoveUnfinishedSaves(other);
    EXPECT_EQ(test::FolderNames(dir.path()).size(), 2u) << "the other file's, at its own save";
    for (const std::string& n : test::FolderNames(dir.path())) EXPECT_TRUE(FileDelete(n));
  }
  ASSERT_TRUE(SetCurrentFolder(start));
}

// A path of as many bytes as a path record holds, 259, a folder and a name
// together, is the file's own: created, written, read back, replaced and
// deleted under it. One byte more is refused by each, and nothing is made.
TEST(Files, APathOfTheMostBytesIsTheFilesAndOneMoreIsRefused) {
  test::TempDir dir;
  // The folder's name leaves 100 bytes for the file's: 259 = folder + "/" + 100.
  ASSERT_LE(dir.path().size(), 156u) << dir.path();
  const std::string folder = dir.File(std::string(157 - dir.path().size(), 'd'));
  ASSERT_TRUE(MakeDirectory(folder));
  const std::string longest = folder + "/" + std::string(97, 'n') + ".EK";
  const std::string oneMore = folder + "/" + std::string(98, 'n') + ".EK";
  ASSERT_EQ(longest.size(), kMaxPath);
  ASSERT_EQ(oneMore.size(), kMaxPath + 1);

  EXPECT_EQ(NativePath(longest), longest);
  const FileHandle made = FileOpen(longest, kCreateNew, kAccessWrite);
  ASSERT_NE(made, 0u);
  EXPECT_TRUE(FileWrite(made, "259 bytes", 9));
  EXPECT_TRUE(FileClose(made));
  EXPECT_EQ(ReadAll(longest), "259 bytes");
  const FileHandle again = FileOpenNoFollow(longest);
  ASSERT_NE(again, 0u);
  char read[9] = {};
  EXPECT_EQ(FileRead(again, read, 9), 9);
  EXPECT_EQ(std::string(read, 9), "259 bytes");
  EXPECT_TRUE(FileClose(again));
  EXPECT_TRUE(FileSaveReplacing(longest, "replaced", 8, ".Backup"));
  EXPECT_EQ(ReadAll(longest), "replaced");
  EXPECT_EQ(test::FolderNames(folder).size(), 2u) << "the file and its backup";

  EXPECT_EQ(NativePath(oneMore), "");
  EXPECT_EQ(FileOpen(oneMore, kCreateNew, kAccessWrite), 0u);
  EXPECT_EQ(FileOpen(oneMore, kOpenAlways, kAccessReadWrite), 0u);
  EXPECT_FALSE(FileSaveReplacing(oneMore, "x", 1, ".Backup"));
  EXPECT_EQ(errno, ENAMETOOLONG);
  EXPECT_EQ(test::FolderNames(folder).size(), 2u) << "nothing made under the longer path";

  EXPECT_TRUE(FileDelete(longest));
  EXPECT_FALSE(PathExists(longest));
}

// A save flushes its new file to the disk before the file takes the name:
// that flush failing fails the save, and nothing new is left.
TEST(Files, SaveReplacingFlushesTheNewFileBeforeItTakesTheName) {
  test::TempDir dir;
  const std::string path = dir.File("doc.EK");
  // The operations of the write kind of a save: the mode it takes from an
  // old file, the bytes, the flush.
  struct Case {
    const char* name;
    const char* old;
    int64_t flush;
  };
  for (const Case& c : {Case{"a new file", nullptr, 2}, Case{"over an old one", "old", 3}}) {
    SCOPED_TRACE(c.name);
    if (c.old != nullptr) dir.Write("doc.EK", c.old);
    InjectFileFault(FileOperation::kWrite, c.flush);
    EXPECT_FALSE(FileSaveReplacing(path, "new", 3, ".Backup"));
    EXPECT_TRUE(FileFaultStruck());
    ClearFileFaults();
    EXPECT_EQ(ReadAll(path), c.old != nullptr ? c.old : "<missing>");
    EXPECT_EQ(test::FolderNames(dir.path()).size(), c.old != nullptr ? 1u : 0u) << "nothing new is left";
  }
}

// Reads share a file: with another process reading it and with another read
// of this one. A writer holding the file is waited for, a step at a time,
// up to kReadLockWaitSteps steps: one that lets go in time gives way to the
// read, one that does not fails it. A writer neither waits for a reader nor
// shares the file with one.
TEST(Files, ReadsShareAFileAndWaitAMomentForAWriter) {
  test::TempDir dir;
  const std::string path = dir.File("VexData");
  dir.Write("VexData", "/home/ek\r\nDrafmont\r\n");
  const std::string native = NativePath(path);
  int steps = 0;
  SetReadLockWaitHook([&](int) { ++steps; });

  // Another process reads the file (it holds a reader's lock).
  test::ScopedHeldChild reader([&] {
    const int fd = ::open(native.c_str(), O_RDONLY);
    return fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) == 0;
  });
  ASSERT_GT(reader.Pid(), 0);
  const FileHandle first = FileOpen(path, kOpenExisting, kAccessRead);
  EXPECT_NE(first, 0u) << "read beside another process's read";
  const FileHandle second = FileOpen(path, kOpenExisting, kAccessRead);
  EXPECT_NE(second, 0u) << "and beside a read of this one";
  EXPECT_EQ(steps, 0) << "no reader is waited for";
  EXPECT_EQ(FileOpen(path, kOpenExisting, kAccessReadWrite), 0u) << "no write while others read";
  EXPECT_EQ(steps, 0) << "nor does a writer wait";
  if (first != 0) {
    EXPECT_TRUE(FileClose(first));
  }
  if (second != 0) {
    EXPECT_TRUE(FileClose(second));
  }
  EXPECT_TRUE(reader.Kill());

  // A writer (another open of the file, holding the writer's lock).
  const int writer = ::open(native.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
  SetReadLockWaitHook([&](int step) {
    steps = step;
    if (step == 3) ::flock(writer, LOCK_UN);
  });
  const FileHandle waited = FileOpen(path, kOpenExisting, kAccessRead);
  EXPECT_NE(waited, 0u) << "the writer let go at the third step";
  EXPECT_EQ(steps, 3);
  if (waited != 0) {
    EXPECT_TRUE(FileClose(waited));
  }

  ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
  steps = 0;
  SetReadLockWaitHook([&](int step) { steps = step; });
  EXPECT_EQ(FileOpen(path, kOpenExisting, kAccessRead), 0u) << "a writer that holds on";
  EXPECT_EQ(steps, kReadLockWaitSteps) << "every step waited, and no more";
  EXPECT_EQ(FileOpenNoFollow(path), 0u) << "the import's read waits as long";
  EXPECT_EQ(steps, kReadLockWaitSteps);
  ::close(writer);
  SetReadLockWaitHook({});
  const FileHandle after = FileOpenNoFollow(path);
  EXPECT_NE(after, 0u);
  if (after != 0) {
    EXPECT_TRUE(FileClose(after));
  }
}

// A temporary folder this user cannot make files in gives way to the
// system's, as an unset one does; one it can write stays.
TEST(Files, ATemporaryFolderThatCannotBeWrittenGivesWayToTheSystems) {
  test::TempDir dir;
  ASSERT_TRUE(MakeDirectory(dir.File("closed")));
  ASSERT_EQ(::chmod(dir.File("closed").c_str(), 0555), 0);
  const std::string said = test::RunUnprivileged([&]() -> std::string {
    test::ScopedEnv open("TMPDIR", dir.path());
    if (TempFolder() != dir.path()) return "a folder it can write is not taken: " + TempFolder();
    test::ScopedEnv closed("TMPDIR", dir.File("closed"));
    if (TempFolder() != "/tmp") return "the read-only folder is taken: " + TempFolder();
    std::string made;
    const FileHandle h = TempFileCreate(made);
    if (h == 0) return "no temporary file in the system's folder";
    FileClose(h);
    FileDelete(made);
    if (made.rfind("/tmp/", 0) != 0) return "the temporary file went to " + made;
    return {};
  });
  EXPECT_EQ(said, "");
  ASSERT_EQ(::chmod(dir.File("closed").c_str(), 0755), 0);
}

// A folder that cannot be opened for its flush once the new file took the
// name (one this user may write and search but not read) fails the save,
// as a flush that fails: the new file is there, but may not be on the disk.
TEST(Files, AFolderThatCannotBeOpenedForItsFlushFailsTheSave) {
  test::TempDir dir;
  ASSERT_TRUE(MakeDirectory(dir.File("docs")));
  const std::string path = dir.File("docs/doc.EK");
  ASSERT_TRUE(FileSaveReplacing(path, "old", 3, ".Backup"));
  ASSERT_EQ(::chmod(dir.File("docs").c_str(), 0300), 0);
  const std::string said = test::RunUnprivileged([&]() -> std::string {
    errno = 0;
    if (FileSaveReplacing(path, "new", 3, ".Backup")) return "the save is said done";
    if (errno != EACCES) return "errno " + std::to_string(errno);
    return {};
  });
  ASSERT_EQ(::chmod(dir.File("docs").c_str(), 0700), 0);
  EXPECT_EQ(said, "");
  EXPECT_EQ(ReadAll(path), "new") << "the new file took the name";
  EXPECT_EQ(ReadAll(path + ".Backup"), "old");
}

// A close of the new file or a flush of its folder that fails once the file
// is in place fails the replacement: the new file is there, but may not be
// on the disk. Before the rename, the failed close leaves the old file. A
// new file where none stood is taken away again: no file is left there.
TEST(Files, AFailedCloseOrFlushOfTheFolderIsAFailure) {
  test::TempDir dir;
  const std::string path = dir.File("doc.EK");
  struct Case {
    const char* name;
    bool save;  // FileSaveReplacing, else FileReplace
    int64_t nth;
    const char* after;  // nullptr: no file before, none after
  };
  const Case cases[] = {
      {"save, the close", true, 1, "new"},     {"save, the folder's flush", true, 2, "new"},
      {"replace, the close", false, 1, "old"}, {"replace, the folder's flush", false, 2, "new"},
      {"a new file, the close", true, 1, nullptr}, {"a new file, the folder's flush", true, 2, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.after != nullptr) {
      dir.Write("doc.EK", "old");
    } else {
      FileDelete(path);
    }
    FileStamp written;
    const FileHandle h = c.save ? 0 : FileOpen(path, kOpenExisting, kAccessReadWrite);
    InjectFileFault(FileOperation::kFinish, c.nth);
    errno = 0;
    const bool done = c.save ? FileSaveReplacing(path, "new", 3, "", &written) : FileReplace(h, path, "new", 3);
    const int error = errno;
    EXPECT_TRUE(FileFaultStruck());
    ClearFileFaults();
    EXPECT_FALSE(done);
    EXPECT_EQ(error, EIO);
    if (h != 0) {
      EXPECT_TRUE(FileClose(h));
    }
    if (c.after == nullptr) {
      EXPECT_TRUE(test::FolderNames(dir.path()).empty()) << "no file where there was none";
      EXPECT_LT(written.size, 0) << "no stamp of a file that is not there";
      continue;
    }
    EXPECT_EQ(ReadAll(path), c.after);
    EXPECT_EQ(test::FolderNames(dir.path()), std::vector<std::string>{"doc.EK"});
  }
}

// A file replaced keeps its group and permissions, whichever way it is
// replaced.
TEST(Files, AReplacedFileKeepsItsGroupAndPermissions) {
  // A group of this user's other than the one its new files get.
  gid_t other = ::getegid() + 4242;
  if (::geteuid() != 0) {
    std::vector<gid_t> groups(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
    groups.resize(static_cast<size_t>(std::max(::getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
    const auto found = std::find_if(groups.begin(), groups.end(), [](gid_t g) { return g != ::getegid(); });
    if (found == groups.end()) GTEST_SKIP() << "this user has one group only";
    other = *found;
  }
  test::TempDir dir;
  const std::string path = dir.File("units.UdM");
  for (const bool save : {true, false}) {
    SCOPED_TRACE(save ? "saved" : "replaced through its handle");
    dir.Write("units.UdM", "old");
    ASSERT_EQ(::chown(NativePath(path).c_str(), static_cast<uid_t>(-1), other), 0);
    ASSERT_EQ(::chmod(NativePath(path).c_str(), 0640), 0);
    if (save) {
      ASSERT_TRUE(FileSaveReplacing(path, "new", 3, ""));
    } else {
      const FileHandle h = FileOpen(path, kOpenExisting, kAccessReadWrite);
      ASSERT_NE(h, 0u);
      EXPECT_TRUE(FileReplace(h, path, "new", 3));
      EXPECT_TRUE(FileClose(h));
    }
    EXPECT_EQ(ReadAll(path), "new");
    struct stat st {};
    ASSERT_EQ(::stat(NativePath(path).c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, other);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
  }
}

TEST(Files, AnArmedCrashEndsTheProcessRightAfterItsOperation) {
  test::TempDir dir;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InjectCrashAfter(2);
    const FileHandle h = FileOpen(dir.File("a"), kCreateNew, kAccessWrite);  // 1: the open
    FileWrite(h, "first", 5);                                                   // 2: this write
    FileWrite(h, "second", 6);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kCrashExitCode);
  EXPECT_EQ(dir.Read("a"), "first");
}

// A window opens within the screen's available area, its frame included:
// one that lies within stays, one larger than the area is cut to it, one
// that runs past an edge moves in.
TEST(ScreenFit, AWindowOpensWithinTheAvailableArea) {
  const ScreenRect area{0, 0, 800, 560};  // 800 x 600 less a panel of 40 at the bottom
  const FrameMargins frame{2, 19, 2, 2};
  struct Case {
    const char* name;
    ScreenRect wanted;
    ScreenRect fitted;
  };
  const Case cases[] = {
      {"within", {100, 75, 600, 450}, {100, 75, 600, 450}},
      {"the viewer's 900 x 700", {50, 69, 900, 700}, {2, 19, 796, 539}},
      {"past the bottom", {206, 52, 390, 574}, {206, 19, 390, 539}},
      {"past the right edge and the top", {500, -10, 400, 300}, {398, 19, 400, 300}},
      {"in a corner, the frame touching the edges", {2, 19, 796, 539}, {2, 19, 796, 539}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FitWithin(c.wanted, frame, area), c.fitted);
  }
  EXPECT_EQ(LargestClient(frame, area), (ScreenRect{2, 19, 796, 539}));
  const ScreenRect offset{1280, 24, 1024, 744};  // a second screen, a panel at its top
  EXPECT_EQ(FitWithin({1200, 0, 300, 200}, {}, offset), (ScreenRect{1280, 24, 300, 200}));
}

TEST(Folders, PrivateFolderIsTheUsersOwnAndClosedToOthers) {
  test::TempDir dir;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string savedRuntime = runtime == nullptr ? "" : runtime;
  ::setenv("TMPDIR", dir.path().c_str(), 1);
  ASSERT_TRUE(MakeDirectory(dir.File("run")));
  ASSERT_EQ(::chmod(dir.File("run").c_str(), 0700), 0);
  ::setenv("XDG_RUNTIME_DIR", dir.File("run").c_str(), 1);
  EXPECT_EQ(PrivateFolder("EK"), dir.File("run"));

  // A runtime folder open to others is not taken: the folder of our own in
  // the temporary folder is made instead, closed to others.
  ASSERT_EQ(::chmod(dir.File("run").c_str(), 0755), 0);
  const std::string own = dir.File("EK-" + std::to_string(::geteuid()));
  EXPECT_EQ(PrivateFolder("EK"), own);
  struct stat st {};
  ASSERT_EQ(::lstat(own.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(PrivateFolder("EK"), own) << "found again";

  // Someone else's doing in the temporary folder is refused: a folder open
  // to others, a link to a folder, a file.
  ASSERT_EQ(::chmod(own.c_str(), 0777), 0);
  EXPECT_EQ(PrivateFolder("EK"), "");
  ASSERT_EQ(::rmdir(own.c_str()), 0);
  ASSERT_EQ(::symlink(dir.File("run").c_str(), own.c_str()), 0);
  EXPECT_EQ(PrivateFolder("EK"), "");
  ASSERT_EQ(::unlink(own.c_str()), 0);
  dir.Write("EK-" + std::to_string(::geteuid()), "x");
  EXPECT_EQ(PrivateFolder("EK"), "");

  ::unsetenv("TMPDIR");
  if (runtime != nullptr) ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
}

// A runtime folder whose name Windows-1252 cannot hold is reached through
// the name with '?' in its place: that folder is the one checked.
// The runtime folder is taken by its own name, whatever its letters, and
// only while it is private; a folder named with '?' beside it is no stand-in.
TEST(Folders, PrivateFolderChecksTheFolderItReturns) {
  test::TempDir dir;
  const test::ScopedEnv temp("TMPDIR", dir.path());
  ASSERT_EQ(::mkdir((dir.path() + "/run\xCE\xB1").c_str(), 0700), 0);  // "run" and a Greek alpha
  ASSERT_EQ(::mkdir(dir.File("run?").c_str(), 0755), 0);                // open to others
  const test::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path() + "/run\xCE\xB1");
  EXPECT_EQ(PrivateFolder("EK"), dir.path() + "/run\xCE\xB1");
  ASSERT_EQ(::chmod((dir.path() + "/run\xCE\xB1").c_str(), 0755), 0);
  EXPECT_EQ(PrivateFolder("EK"), dir.File("EK-" + std::to_string(::geteuid())));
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

}  // namespace
}  // namespace ek::platform
