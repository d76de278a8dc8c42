/*
 * Checks that a lock tied to a file has one holder at a time, and that the file and the lock can
 * outlive each other. Acquire makes the file when missing and tells a lock held elsewhere (kBusy)
 * from a path it cannot use (kFailed). FileLockBusy and DeleteUnlockedFile look at the same path
 * without a FileLock of their own. Each test works in its own temporary folder.
 */
#include "platform/file_lock.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "tests/support/held_child.h"
#include "tests/support/temp_dir.h"

namespace ek::platform {
namespace {

TEST(FileLock, OneHolderAtATimeAndTheFileGoesOnlyWhenFree) {
  test::TempDir dir;
  const std::string path = dir.File("EK_007.LCK");
  EXPECT_FALSE(FileLockBusy(path)) << "no file: nobody holds it";
  FileLock first;
  ASSERT_EQ(first.Acquire(path), LockOutcome::kHeld);
  EXPECT_TRUE(first.Held());
  EXPECT_TRUE(PathExists(path)) << "made when missing";
  FileLock second;
  // Both locks are in this one process, so a lock owned per process, as fcntl's record locks are,
  // would let the second in.
  EXPECT_EQ(second.Acquire(path), LockOutcome::kBusy);
  EXPECT_FALSE(second.Held());
  EXPECT_TRUE(FileLockBusy(path));
  EXPECT_FALSE(DeleteUnlockedFile(path)) << "held: it stays";
  EXPECT_TRUE(PathExists(path));

  // The argument says whether the file goes with the lock: false leaves it for the next Acquire,
  // true deletes it.
  first.Release(false);
  EXPECT_FALSE(FileLockBusy(path));
  EXPECT_TRUE(PathExists(path)) << "released without removal";
  ASSERT_EQ(second.Acquire(path), LockOutcome::kHeld);
  second.Release(true);
  EXPECT_FALSE(PathExists(path)) << "removed by its holder";

  ASSERT_EQ(first.Acquire(path), LockOutcome::kHeld);
  first.Release(false);
  EXPECT_TRUE(DeleteUnlockedFile(path));
  EXPECT_FALSE(PathExists(path));
  EXPECT_FALSE(DeleteUnlockedFile(path)) << "nothing left to delete";
}

TEST(FileLock, TheLockOfAHolderThatWasKilledIsFree) {
  test::TempDir dir;
  const std::string path = dir.File("EK_001.LCK");
  FileLock lock;
  const pid_t child = test::StartHeldChild([&] { return lock.Acquire(path) == LockOutcome::kHeld; });
  ASSERT_GT(child, 0);
  EXPECT_TRUE(FileLockBusy(path)) << "held by the other process";
  FileLock mine;
  EXPECT_EQ(mine.Acquire(path), LockOutcome::kBusy);
  // No Release runs in a killed process; the lock must end with the process itself.
  ASSERT_TRUE(test::KillHeldChild(child));
  EXPECT_TRUE(PathExists(path)) << "a crash leaves the file";
  EXPECT_FALSE(FileLockBusy(path)) << "but not its lock";
  EXPECT_EQ(mine.Acquire(path), LockOutcome::kHeld);
}

TEST(FileLock, WhatIsNoRegularFileIsNeverTakenNorDeleted) {
  test::TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo.LCK").c_str(), 0600), 0);
  ASSERT_TRUE(MakeDirectory(dir.File("folder.LCK")));
  // The link dangles on purpose: an open that followed it and created what was missing would make
  // "target", which is looked for after the loop.
  ASSERT_EQ(::symlink(dir.File("target").c_str(), dir.File("link.LCK").c_str()), 0);
  for (const char* name : {"fifo.LCK", "folder.LCK", "link.LCK"}) {
    SCOPED_TRACE(name);
    FileLock lock;
    EXPECT_EQ(lock.Acquire(dir.File(name)), LockOutcome::kFailed);
    EXPECT_TRUE(FileLockBusy(dir.File(name))) << "nothing can be told of it: taken as held";
    EXPECT_FALSE(DeleteUnlockedFile(dir.File(name)));
  }
  EXPECT_FALSE(PathExists(dir.File("target"))) << "the link was not followed";
  FileLock lock;
  // Acquire makes a missing file but not a missing folder, and this is a failure, not a busy lock.
  EXPECT_EQ(lock.Acquire(dir.File("missing/EK_001.LCK")), LockOutcome::kFailed);
}

}  // namespace
}  // namespace ek::platform
