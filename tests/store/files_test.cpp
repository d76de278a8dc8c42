/*
 * Exercises the storage services through their public calls: memory blocks, files addressed by
 * one-based byte positions, fixed-size path records and the file dialog. Each test builds a
 * ProcessGuard first and, where messages or dialogs may appear, a ScriptedBackend that records
 * boxes and supplies the answers. Misuse by the caller is expected to end in a fatal error, which
 * FatalIdentifier turns into the name of the failing service. A full disk takes another path: the
 * handle is marked as failed, the close tidies up, and EndFileFailures reports it later. File
 * contents are checked on disk through a TempDir, so the order of writes, closes and reads
 * matters.
 */
#include "bridge/bridge.h"
#include "store/file_dialogs.h"
#include "store/file_failures.h"
#include "store/file_io.h"
#include "store/memory_blocks.h"
#include "store/paths.h"

#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "store/gv_block.h"
#include "tests/support/process_guard.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/seams/file_faults.h"
#include "tests/support/temp_dir.h"

namespace ek {
namespace {

TEST(MemoryServices, AllocateGivesZeroed64ByteBlocks) {
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  MemBlock b = 0;
  // A request for 0 bytes still gives a real block: the result is the granted size, 64, and not
  // the size asked for. Reallocating to 10 bytes reports 64 as well.
  EXPECT_EQ(Allocate(b, 0), 64);
  EXPECT_NE(b, 0u);
  EXPECT_EQ(Reallocate(b, 10), 64);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(BlockAs<unsigned char>(b)[i], 0);
  Deallocate(b);
  EXPECT_EQ(b, 0u);
  // The first Deallocate set the handle to 0, so a second release is caught as a fatal error and
  // cannot free a block twice. A value that was never handed out, such as 0xFFFFFFF0, ends the
  // same way.
  EXPECT_EQ(test::FatalIdentifier([&] { Deallocate(b); }), "Deallocate");
  MemBlock unknown = 0xFFFFFFF0u;
  EXPECT_EQ(test::FatalIdentifier([&] { Deallocate(unknown); }), "Deallocate");
}

TEST(FileServices, PositionsAreOneBasedAndReadsAreExact) {
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  test::TempDir dir;
  const std::string path = dir.File("f.bin");
  FileHandle h = 0;
  OpenFile(h, path.c_str(), kCreateAlways, kReadWrite);
  ASSERT_NE(h, 0u);
  WriteFile(h, 1, "abcdef", 6);
  char c[3] = {};
  ReadFile(h, 1, c, 1);
  EXPECT_EQ(c[0], 'a');
  // Bytes 4 and 5 of "abcdef" are "de", which leaves the position at 6. The read at position 0
  // that follows therefore gets 'f'.
  ReadFile(h, 4, c, 2);
  EXPECT_EQ(std::string(c, 2), "de");
  ReadFile(h, 0, c, 1);  // 0: the current position
  EXPECT_EQ(c[0], 'f');
  // Byte 6 exists but byte 7 does not, so a request for 2 bytes is fatal; a short read is not
  // handed back to the caller.
  EXPECT_EQ(test::FatalIdentifier([&] { ReadFile(h, 6, c, 2); }), "ReadFile") << "past the end";
  TruncateFile(h, 3);  // the file ends before byte 3
  int32_t size = 0;
  GetFileSize(h, size);
  EXPECT_EQ(size, 2);
  // From position 2 a move of -1 leads to position 1, so the next two bytes are the whole
  // remaining file, "ab".
  SetFilePointer(h, 2);
  MoveFilePointer(h, -1);
  ReadFile(h, 0, c, 2);
  EXPECT_EQ(std::string(c, 2), "ab");
  // A refused open is not fatal: the handle stays 0 and the caller has to test it. Here the first
  // handle is still open on the same path.
  FileHandle second = 0;
  OpenFile(second, path.c_str(), kOpenExisting, kRead);
  EXPECT_EQ(second, 0u) << "opened without sharing";
  // A last argument of 1 deletes the file once it is closed; 0 leaves it in place.
  CloseFile(h, path.c_str(), 1);
  EXPECT_FALSE(platform::PathExists(path));
  EXPECT_EQ(test::FatalIdentifier([&] { CloseFile(h, path.c_str(), 0); }), "CloseFile");
  EXPECT_EQ(test::FatalIdentifier([&] { MoveFilePointer(h, 1); }), "MoveFilePointer");
}

TEST(FileServices, AFailedWriteIsToldOnceAndRemovesOnlyAFileItWasMaking) {
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  test::TempDir dir;
  const std::string made = dir.File("report.txt");
  const std::string kept = dir.File("counter.txt");
  dir.Write("counter.txt", "kept");
  FileHandle report = 0;
  FileHandle counter = 0;
  OpenFile(report, made.c_str(), kCreateAlways, kWrite);
  OpenFile(counter, kept.c_str(), kOpenAlways, kReadWrite);
  ASSERT_NE(report, 0u);
  ASSERT_NE(counter, 0u);
  // The simulated full folder lets part of a write through: 2 of the 4 bytes arrive, giving "ab"
  // in the report and "keptmo" in the counter file.
  platform::InjectFullFolder(dir.path());
  WriteFile(report, 1, "abcd", 4);
  WriteFile(counter, 5, "more", 4);
  platform::ClearFileFaults();
  // The mark belongs to the handle and outlasts the fault: both files still count as failed after
  // the faults were cleared.
  EXPECT_TRUE(FileFailed(report));
  EXPECT_TRUE(FileFailed(counter));
  // Nothing more goes into a file whose write failed, though the disk has room again.
  WriteFile(report, 0, "later", 5);
  // Truncating before byte 1 would leave an empty file, so the "ab" read next shows that a failed
  // file ignores this call too.
  TruncateFile(report, 1);
  EXPECT_EQ(dir.Read("report.txt"), "ab");
  EXPECT_TRUE(shell.boxes.empty()) << "nothing is shown while the command runs";
  // Both closes pass 0, no deletion asked for. The report vanishes because its write failed on a
  // file opened with kCreateAlways, while the counter file existed before its kOpenAlways open.
  CloseFile(report, made.c_str(), 0);
  CloseFile(counter, kept.c_str(), 0);
  EXPECT_FALSE(platform::PathExists(made)) << "the file being made is removed";
  EXPECT_EQ(dir.Read("counter.txt"), "keptmo") << "a file that was there before stays";
  shell.AnswerBoxes({kIdOk});
  // The first call shows the pending message and returns true; it also clears it, so the second
  // call returns false and adds no box.
  EXPECT_TRUE(EndFileFailures());
  ASSERT_EQ(shell.boxes.size(), 1u) << "one message, for the first file that failed";
  EXPECT_EQ(shell.boxes[0].text, made + "\nErrore in scrittura del file.");
  EXPECT_EQ(shell.boxes[0].caption, "Errore");
  EXPECT_FALSE(EndFileFailures());
  EXPECT_EQ(shell.boxes.size(), 1u);

  // What cannot come from the disk stays an internal error: an unknown
  // handle, a negative count, a file open for reading only.
  FileHandle readOnly = 0;
  OpenFile(readOnly, kept.c_str(), kOpenExisting, kRead);
  ASSERT_NE(readOnly, 0u);
  EXPECT_EQ(test::FatalIdentifier([] { WriteFile(0xFFFFFF0u, 1, "x", 1); }), "WriteFile");
  // Caller errors do not mark the handle: after these refused calls FileFailed is still false and
  // the file can be closed normally.
  EXPECT_EQ(test::FatalIdentifier([&] { WriteFile(readOnly, 1, "x", -1); }), "WriteFile");
  EXPECT_EQ(test::FatalIdentifier([&] { WriteFile(readOnly, 1, "x", 1); }), "WriteFile");
  EXPECT_EQ(test::FatalIdentifier([] { TruncateFile(0xFFFFFF0u, 0); }), "TruncateFile");
  EXPECT_EQ(test::FatalIdentifier([&] { TruncateFile(readOnly, 0); }), "TruncateFile");
  EXPECT_FALSE(FileFailed(readOnly));
  CloseFile(readOnly, kept.c_str(), 0);
  EXPECT_EQ(dir.Read("counter.txt"), "keptmo");
}

TEST(FileServices, CloseWithDeleteOfAFileThatCannotBeDeletedIsFatal) {
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  test::TempDir dir;
  const std::string path = dir.File("g.bin");
  FileHandle h = 0;
  OpenFile(h, path.c_str(), kCreateAlways, kWrite);
  ASSERT_NE(h, 0u);
  const std::string other = dir.File("missing");
  // The handle is closed before the deletion is tried, so the fatal error about the missing path
  // leaves no open file behind. The unshared open that follows depends on this.
  EXPECT_EQ(test::FatalIdentifier([&] { CloseFile(h, other.c_str(), 1); }), "CloseFile");
  FileHandle g = 0;
  OpenFile(g, path.c_str(), kOpenExisting, kRead);
  ASSERT_NE(g, 0u) << "the handle was closed before the failed delete";
  // A delete argument of 2 is refused before anything is closed, which is why the same handle can
  // still be closed with 0 afterwards.
  EXPECT_EQ(test::FatalIdentifier([&] { CloseFile(g, path.c_str(), 2); }), "CloseFile");
  CloseFile(g, path.c_str(), 0);
}

TEST(Paths, GetFileCNameAppendsItsPieces) {
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  GV().programName.Assign("System");
  PathRecord base, out;
  base.Assign("/opt/EK");
  // The result is the length of the built path: 7 for "/opt/EK" and 7 for each "/System", together
  // 21.
  EXPECT_EQ(GetFileCName(out, base, 100), 21);
  EXPECT_STREQ(out.text, "/opt/EK/System/System");
  GetFileCName(out, base, 400);
  EXPECT_STREQ(out.text, "/opt/EK/System/Esempi");
  GetFileCName(out, base, 22);
  EXPECT_STREQ(out.text, "/opt/EK/Drafmont/VexData");
  GetFileCName(out, base, 17);
  EXPECT_STREQ(out.text, "/opt/EK/CadFiles");
  EXPECT_EQ(test::FatalIdentifier([&] { GetFileCName(out, base, 5); }), "GetFileCName");
  // 250 bytes plus the 14 of "/System/System" make 264, more than the 259 a record can hold.
  base.Assign(std::string(250, 'a').c_str());
  EXPECT_EQ(test::FatalIdentifier([&] { GetFileCName(out, base, 100); }), "GetFileCName") << "longer than a path record";
  GV().programName = PathRecord{};
}

// A path record holds 259 bytes and its terminator: a text of 259 bytes is
// kept whole, one of 260 or more is refused and leaves the record empty
// (never a full record without a terminator, whose length reads 0). The
// same edge for a built path: 252 bytes and "/System" fit, 253 do not.
TEST(Paths, ARecordHoldsAtMost259Bytes) {
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  const struct {
    size_t bytes;
    bool kept;
  } cases[] = {{0, true}, {1, true}, {258, true}, {259, true}, {260, false}, {261, false}, {400, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::string text(c.bytes, 'p');
    PathRecord record;
    // The record starts with a text so that a refused Assign must be seen to empty it, and not
    // merely to leave it alone.
    record.Assign("old");
    EXPECT_EQ(record.Assign(text.data(), text.size()), c.kept);
    EXPECT_EQ(record.Length(), c.kept ? static_cast<int32_t>(c.bytes) : 0);
    // strnlen stops at the record's size, so even a record lacking its terminator would give a
    // failed check and not a read past the array.
    EXPECT_EQ(std::string(record.text, strnlen(record.text, kPathRecordSize)), c.kept ? text : std::string());
    EXPECT_EQ(record.text[kPathRecordSize - 1], '\0');
  }

  PathRecord base, out;
  ASSERT_TRUE(base.Assign(std::string(252, 'a').c_str()));
  EXPECT_EQ(GetFileCName(out, base, kPieceSystem), 259);
  EXPECT_EQ(out.Length(), 259);
  EXPECT_EQ(std::string(out.text), std::string(252, 'a') + "/System");
  ASSERT_TRUE(base.Assign(std::string(253, 'a').c_str()));
  EXPECT_EQ(test::FatalIdentifier([&] { GetFileCName(out, base, kPieceSystem); }), "GetFileCName");
}

TEST(Paths, LengthsWithinCapacity) {
  test::ProcessGuard guard;
  const char16_t full[3] = {u'a', u'b', u'c'};
  EXPECT_EQ(LenUCString(full, 3), 0) << "no terminator: empty";
  EXPECT_EQ(LenUCString(u"ab", 3), 2);
  // The capacity counts the terminator: with 4 the zero after "abc" is within reach, with 3 it is
  // not and the length is 0.
  EXPECT_EQ(LenCString("abc", 4), 3);
  EXPECT_EQ(LenCString("abc", 3), 0);
}

TEST(FileDialogs, FiltersTitleAndResult) {
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  FileDialogRequest seen;
  // Stands in for the user: it keeps a copy of the request and picks a path of 13 characters,
  // which needs 14 bytes with its terminator. That fits the 64-byte buffer but not the 8-byte one.
  shell.fileDialog = [&seen](const FileDialogRequest& r, std::string& out) {
    seen = r;
    out = "/home/u/a.SEZ";
    return true;
  };
  char path[64] = "old";
  EXPECT_EQ(FileDialog(0, 0, 17061, 17062, 17061, path, 64, 0, 1), 1);
  EXPECT_STREQ(path, "/home/u/a.SEZ");
  ASSERT_EQ(seen.filters.size(), 2u);
  EXPECT_EQ(seen.filters[0].first, u"Sezioni in c.a. (*.SEZ)");
  EXPECT_EQ(seen.filters[0].second, u"*.SEZ");
  EXPECT_EQ(seen.filters[1].first, u"Tutti i file (*.*)");
  EXPECT_EQ(seen.filters[1].second, u"*.*");
  EXPECT_TRUE(seen.mustExist);
  char small[8] = "x";
  shell.AnswerBoxes({kIdOk});
  EXPECT_EQ(FileDialog(0, 0, 17061, 17062, 17061, small, 8, 0, 1), 0) << "does not fit";
  // A refused name empties the buffer, so the earlier "x" cannot be mistaken for a chosen path.
  EXPECT_STREQ(small, "");
  ASSERT_EQ(shell.boxes.size(), 1u) << "a name that does not fit is refused with a message, never cut";
  EXPECT_EQ(shell.boxes[0].text, "/home/u/a.SEZ\nPercorso del file troppo lungo (al massimo 259 caratteri).");
  EXPECT_EQ(FileDialog(0, 0, 17061, 17062, 17061, path, 64, 1, 9), 9);
  EXPECT_EQ(FileDialog(0, 0, 17061, 17062, 17061, path, 64, 1, 2), 1);
  EXPECT_TRUE(seen.save);
  EXPECT_TRUE(seen.overwritePrompt);
}

}  // namespace
}  // namespace ek
