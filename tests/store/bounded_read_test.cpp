/*
 * Checks, case by case, what a size-limited read of a whole file does with different kinds of
 * path. A table pairs a callback that makes the path in a temporary folder with the outcome and
 * the bytes expected back. The loop runs the callback, reads the path under a limit of 16 bytes,
 * then compares outcome, bytes and the count of open files.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/whole_read.h"
#include "tests/support/temp_dir.h"

namespace ek {
namespace {

// Makes a file of the size without writing its bytes (a hole).
bool MakeSparse(const std::string& path, off_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // A failed open skips both ftruncate and close, and the helper answers false.
  const bool made = fd >= 0 && ::ftruncate(fd, size) == 0;
  if (fd >= 0) ::close(fd);
  return made;
}

TEST(BoundedRead, OnlyARegularFileWithinItsLimitIsRead) {
  test::TempDir dir;
  constexpr int64_t kLimit = 16;
  struct Case {
    const char* name;
    std::function<bool(const std::string&)> make;
    platform::BoundedRead outcome;
    std::string bytes;
  };
  // Gives back a callback that owns a copy of the bytes, since the parameter is gone by the time
  // the loop runs it. The folder and its slash are cut off because Write is given a name inside
  // the folder.
  const auto text = [&dir](const std::string& bytes) {
    return [&dir, bytes](const std::string& path) {
      dir.Write(path.substr(dir.path().size() + 1), bytes);
      return true;
    };
  };
  const Case cases[] = {
      {"missing", [](const std::string&) { return true; }, platform::BoundedRead::kMissing, ""},
      {"empty", text(""), platform::BoundedRead::kWhole, ""},
      {"at the limit", text(std::string(16, 'a')), platform::BoundedRead::kWhole, std::string(16, 'a')},
      {"one byte over", text(std::string(17, 'a')), platform::BoundedRead::kTooLarge, ""},
      {"3 GB", [](const std::string& p) { return MakeSparse(p, off_t{3} << 30); }, platform::BoundedRead::kTooLarge, ""},
      {"FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, platform::BoundedRead::kRefused, ""},
      {"folder", [](const std::string& p) { return platform::MakeDirectory(p); }, platform::BoundedRead::kRefused, ""},
      {"link to a file",
       [&dir](const std::string& p) {
         dir.Write("target", "linked");
         return ::symlink(dir.File("target").c_str(), p.c_str()) == 0;
       },
       platform::BoundedRead::kWhole, "linked"},
      {"link to nothing", [&dir](const std::string& p) { return ::symlink(dir.File("none").c_str(), p.c_str()) == 0; },
       platform::BoundedRead::kMissing, ""},
  };
  // The small cases come first and stop the test at once: a broken limit
  // fails at "one byte over" instead of reading the 3 GB file whole.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(std::string("file ") + c.name);
    ASSERT_TRUE(c.make(path));
    // Three stale bytes go in, so a refused or missing file must leave the vector empty, not
    // merely untouched.
    std::vector<std::byte> out(3, std::byte{'x'});
    ASSERT_EQ(platform::ReadBoundedFile(path, kLimit, out), c.outcome);
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(out.data()), out.size()), c.bytes);
    EXPECT_EQ(platform::OpenFileCount(), 0u);
  }
}

}  // namespace
}  // namespace ek
