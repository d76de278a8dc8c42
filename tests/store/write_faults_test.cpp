// Every write of a document save, a units file save and a translator file
// fails in turn (and every open and rename on the way, and the close and
// flush that end a document save): each time the user is told, the file on
// disk is the old one or the new one whole, nothing is left beside it, and
// no file stays open. The framework's save of a document
// under its name is also cut short after each of its operations by ending
// a child process there: the name always holds a whole document.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "resources/string_ids.h"
#include "store/document.h"
#include "store/language.h"
#include "store/ucstring.h"
#include "store/units.h"
#include "tests/fixtures/document_files.h"
#include "tests/store/document_fixture.h"
#include "tests/support/seams/file_faults.h"
#include "tests/support/temp_dir.h"

namespace ek {
namespace {

using platform::FileOperation;
using test::SetText;

class WriteFaultsTest : public test::DocumentFixture {
 protected:
  void SetUp() override {
    DocumentFixture::SetUp();
    shell.lenientBoxes = true;
  }

  size_t Entries() const {
    std::vector<platform::DirEntry> list;
    platform::ListDirectory(dir.path(), list);
    return list.size();
  }

  // For every kind of operation and n = 1, 2, ... until a save goes through:
  // the file holds `before`, open(path) does what the framework does before
  // the save (its own open is not under test), then save(path) runs with the
  // n-th operation failing, and close(path) ends it. A failed save must have
  // said so and left `before`; the save that goes through leaves `after`.
  void Loop(const std::string& name, const std::string& before, const std::string& after,
            const std::function<void(const std::string&)>& open, const std::function<bool(const std::string&)>& save,
            const std::function<void(const std::string&)>& close) {
    const std::string path = dir.File(name);
    for (FileOperation op : {FileOperation::kOpen, FileOperation::kWrite, FileOperation::kRename}) {
      for (int64_t n = 1;; ++n) {
        SCOPED_TRACE(testing::Message() << "operation " << static_cast<int>(op) << ", n = " << n);
        ASSERT_LT(n, 20) << "more operations than a save makes";
        dir.Write(name, before);
        const size_t entries = Entries();
        const size_t files = platform::OpenFileCount();
        open(path);
        shell.boxes.clear();
        platform::InjectFileFault(op, n);
        const bool saved = save(path);
        const bool struck = platform::FileFaultStruck();
        platform::ClearFileFaults();
        close(path);
        EXPECT_EQ(platform::OpenFileCount(), files) << "nothing is left open";
        EXPECT_EQ(Entries(), entries) << "nothing is left beside the file";
        if (!struck) {
          EXPECT_TRUE(saved);
          EXPECT_TRUE(shell.boxes.empty());
          EXPECT_TRUE(dir.Read(name) == after) << "the new file whole";
          break;
        }
        EXPECT_FALSE(saved);
        ASSERT_EQ(shell.boxes.size(), 1u) << "the user is told";
        const std::string text = test::Utf8(shell.boxes[0].text);
        EXPECT_NE(text.find("Errore in scrittura del file."), std::string::npos) << text;
        EXPECT_NE(text.find(name), std::string::npos) << text;
        EXPECT_TRUE(dir.Read(name) == before) << "the old file whole";
      }
    }
  }

  test::TempDir dir;
  FileHandle handle = 0;
};

// The framework's save of the document as a new file, or over one of this
// version.
void SaveOver(const std::string& path) {
  EXPECT_TRUE(fixtures::SaveDocumentFile(path, platform::PathExists(path) ? 2 : 0));
}

TEST_F(WriteFaultsTest, DocumentSave) {
  SetText(DocumentTitle(), kTitleUnits, "vecchio");
  SaveOver(dir.File("doc.EK"));
  const std::string before = dir.Read("doc.EK");
  SetText(DocumentTitle(), kTitleUnits, "nuovo, con un titolo piu' lungo");
  const double n = -1e6;
  BoxPacketPut(&n, 8, 1, 4010, 0);
  SaveOver(dir.File("doc.EK"));
  const std::string after = dir.Read("doc.EK");
  ASSERT_NE(before, after);
  Loop(
      "doc.EK", before, after,
      [&](const std::string& path) {
        OpenFile(handle, path.c_str(), kOpenExisting, kRead);
        int32_t refuse = 1;
        CheckDocFile(handle, path.c_str(), 2, refuse);
        EXPECT_EQ(refuse, 0);
        CloseFile(handle, path.c_str(), 0);
        CleanFlag() = 0;
      },
      [&](const std::string& path) {
        int32_t error = 1;
        SaveDOC(path.c_str(), error);
        EXPECT_EQ(CleanFlag(), error == 0 ? 1 : 0) << "a failed save leaves the document unsaved";
        return error == 0;
      },
      [&](const std::string&) {});
}

// Two documents, saved in turn under the name by the framework's save.
class DocumentSaveTest : public WriteFaultsTest {
 protected:
  void SetUp() override {
    WriteFaultsTest::SetUp();
    path = dir.File("doc.EK");
    SetText(DocumentTitle(), kTitleUnits, "vecchio");
    ASSERT_EQ(SaveDocumentFile(path.c_str()), kDocumentSaved);
    before = dir.Read("doc.EK");
    SetText(DocumentTitle(), kTitleUnits, "nuovo, con un titolo piu' lungo");
    const double n = -1e6;
    BoxPacketPut(&n, 8, 1, 4010, 0);
    ASSERT_EQ(SaveDocumentFile(path.c_str()), kDocumentSaved);
    after = dir.Read("doc.EK");
    ASSERT_NE(before, after);
  }
  // The name holds `before`, its backup an earlier one, and the document is
  // yet to be saved.
  void Reset() {
    // New files: a save that failed at its last rename leaves the backup a
    // second name of the document.
    platform::FileDelete(path);
    platform::FileDelete(path + ".Backup");
    dir.Write("doc.EK", before);
    dir.Write("doc.EK.Backup", "an earlier backup");
    CleanFlag() = 0;
    shell.boxes.clear();
  }
  // Whether the file at the name reads as a document.
  bool Opens() {
    FileHandle h = 0;
    OpenFile(h, path.c_str(), kOpenExisting, kRead);
    if (h == 0) return false;
    int32_t refuse = 1;
    CheckDocFile(h, path.c_str(), 1, refuse);
    std::vector<std::byte> image;
    const bool reads = refuse == 0 && ReadDocImage(h, image) && CheckDocImage(image);
    CloseFile(h, path.c_str(), 0);
    return reads;
  }

  std::string path;
  std::string before;
  std::string after;
  const std::vector<std::string> both = {"doc.EK", "doc.EK.Backup"};
};

TEST_F(DocumentSaveTest, EachFailedOperationLeavesTheOldFileAndItsBackup) {
  for (FileOperation op : {FileOperation::kOpen, FileOperation::kRead, FileOperation::kWrite, FileOperation::kRename}) {
    for (int64_t n = 1;; ++n) {
      SCOPED_TRACE(testing::Message() << "operation " << static_cast<int>(op) << ", n = " << n);
      ASSERT_LT(n, 20) << "more operations than a save makes";
      Reset();
      const size_t files = platform::OpenFileCount();
      platform::InjectFileFault(op, n);
      const DocumentSaveResult result = SaveDocumentFile(path.c_str());
      const bool struck = platform::FileFaultStruck();
      platform::ClearFileFaults();
      EXPECT_EQ(platform::OpenFileCount(), files) << "nothing is left open";
      EXPECT_EQ(test::FolderNames(dir.path()), both) << "nothing is left beside the file";
      EXPECT_TRUE(Opens());
      if (result == kDocumentRefused) {
        // The check's open failed: the file there is not read, so the save
        // asks before it goes over it; No (the lenient answer) leaves it.
        // The read of its header failed: it is not gone over unread, and
        // the user is told.
        EXPECT_TRUE(struck);
        ASSERT_EQ(shell.boxes.size(), 1u) << "the user is asked or told";
        if (op == FileOperation::kRead) {
          EXPECT_EQ(n, 1);
          EXPECT_EQ(test::Utf8(shell.boxes[0].text), path + "\nImpossibile aprire il file.");
        } else {
          EXPECT_EQ(op, FileOperation::kOpen);
          EXPECT_EQ(test::Utf8(shell.boxes[0].text),
                    path + "\nIl file è stato modificato da un altro programma. Sovrascriverlo?");
        }
        EXPECT_TRUE(dir.Read("doc.EK") == before) << "the old file whole";
        EXPECT_EQ(dir.Read("doc.EK.Backup"), "an earlier backup");
        EXPECT_EQ(CleanFlag(), 0) << "the document is still to be saved";
        continue;
      }
      if (result == kDocumentSaved) {
        EXPECT_TRUE(dir.Read("doc.EK") == after) << "the new file whole";
        EXPECT_TRUE(dir.Read("doc.EK.Backup") == before) << "the old one its backup";
        EXPECT_EQ(CleanFlag(), 1);
        if (!struck) break;
        continue;
      }
      EXPECT_TRUE(struck);
      EXPECT_EQ(result, kDocumentNotWritten);
      ASSERT_EQ(shell.boxes.size(), 1u) << "the user is told";
      // The backup is made by the first two renames (a link of the old
      // file, renamed to the backup's name): the box names the file that
      // could not be written.
      const bool backupFailed = op == FileOperation::kRename && n <= 2;
      EXPECT_EQ(shell.boxes[0].text, (backupFailed ? path + ".Backup" : path) + "\nErrore in scrittura del file.");
      EXPECT_TRUE(dir.Read("doc.EK") == before) << "the old file whole";
      // Only the last rename comes after the backup is made: the backup is
      // then the old file too.
      const std::string backup = dir.Read("doc.EK.Backup");
      EXPECT_TRUE(backup == "an earlier backup" || (op == FileOperation::kRename && backup == before));
      EXPECT_EQ(CleanFlag(), 0) << "the document is still to be saved";
    }
  }
}

// The close of the new file and the flush of its folder, once it is under
// the name, fail in turn: the user is told the save may not be on the disk
// and the document stays to be saved; the name holds the new document.
TEST_F(DocumentSaveTest, AFailedCloseOrFlushOnceTheNewFileIsInPlaceIsSaid) {
  for (int64_t n = 1;; ++n) {
    SCOPED_TRACE(testing::Message() << "n = " << n);
    ASSERT_LT(n, 5) << "more operations than a save finishes with";
    Reset();
    platform::InjectFileFault(FileOperation::kFinish, n);
    const DocumentSaveResult result = SaveDocumentFile(path.c_str());
    const bool struck = platform::FileFaultStruck();
    platform::ClearFileFaults();
    EXPECT_TRUE(dir.Read("doc.EK") == after) << "the new file is the file";
    EXPECT_TRUE(dir.Read("doc.EK.Backup") == before);
    EXPECT_EQ(test::FolderNames(dir.path()), both);
    if (!struck) {
      EXPECT_EQ(n, 3) << "both the close and the flush were failed";
      EXPECT_EQ(result, kDocumentSaved);
      EXPECT_EQ(CleanFlag(), 1);
      break;
    }
    EXPECT_EQ(result, kDocumentNotWritten);
    ASSERT_EQ(shell.boxes.size(), 1u) << "the user is told";
    EXPECT_EQ(shell.boxes[0].text, path + "\nErrore in scrittura del file.");
    EXPECT_EQ(CleanFlag(), 0) << "the document is still to be saved";
  }
}

TEST_F(DocumentSaveTest, ASaveEndedAfterAnyOfItsOperationsLeavesAWholeDocumentUnderTheName) {
  for (int64_t n = 1;; ++n) {
    SCOPED_TRACE(testing::Message() << "ended after operation " << n);
    ASSERT_LT(n, 40) << "more operations than a save makes";
    Reset();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      platform::InjectCrashAfter(n);
      ::_exit(SaveDocumentFile(path.c_str()) == kDocumentSaved ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const bool ended = WEXITSTATUS(status) == platform::kCrashExitCode;
    ASSERT_TRUE(ended || WEXITSTATUS(status) == 0);
    const std::string now = dir.Read("doc.EK");
    EXPECT_TRUE(now == before || now == after) << "the old document or the new one, whole";
    EXPECT_TRUE(Opens());
    const std::string backup = dir.Read("doc.EK.Backup");
    EXPECT_TRUE(backup == "an earlier backup" || backup == before);
    if (now == after) {
      EXPECT_TRUE(backup == before) << "once the new one is in place the old one is its backup";
    }
    // Opening or saving it again removes what the ended save left beside it.
    platform::RemoveUnfinishedSaves(path);
    EXPECT_EQ(test::FolderNames(dir.path()), both);
    if (!ended) {
      EXPECT_TRUE(now == after);
      break;
    }
  }
}

TEST_F(WriteFaultsTest, UnitsFileSave) {
  auto save = [&](const std::string& path) {
    OpenFile(handle, path.c_str(), kOpenAlways, kReadWrite);
    const bool saved = SaveUdMFile(handle, path.c_str());
    CloseFile(handle, path.c_str(), 0);
    return saved;
  };
  ASSERT_TRUE(save(dir.File("u.UdM")));
  const std::string before = dir.Read("u.UdM");
  UnitGroupRecord(1100)->factor = 0.001;
  UnitGroupRecord(1100)->symbolLength = 2;
  SetText(UnitGroupRecord(1100)->symbol, 16, "mm");
  ASSERT_TRUE(save(dir.File("u.UdM")));
  const std::string after = dir.Read("u.UdM");
  ASSERT_NE(before, after);
  Loop(
      "u.UdM", before, after, [&](const std::string& path) { OpenFile(handle, path.c_str(), kOpenAlways, kReadWrite); },
      [&](const std::string& path) { return SaveUdMFile(handle, path.c_str()); },
      [&](const std::string& path) { CloseFile(handle, path.c_str(), 0); });
}

TEST_F(WriteFaultsTest, TranslatorFile) {
  GV().programParent.Assign(dir.path().c_str());
  GV().programName.Assign("System");
  shell.fileDialog = [this](const FileDialogRequest&, std::string& path) {
    path = dir.File("testi.QRV");
    return true;
  };
  LanguageSwitch() = -1;
  // What the recording writes at the save: the header, two entries, their texts.
  auto record = [] {
    LanguageResource(0, nullptr, 0, 1);
    TextLayerMode() = 1;
    char16_t text[64];
    LoadUCString(kLanguageFrench, text, 64);
    LoadUCString(kStrIncompatible, text, 64);
    TextLayerMode() = 0;
  };
  record();
  LanguageResource(0, nullptr, 0, 3);
  const std::string after = dir.Read("testi.QRV");
  ASSERT_GT(after.size(), 28u);
  // The recording creates its file empty when it starts; that is the old file.
  Loop(
      "testi.QRV", "", after, [&](const std::string&) { record(); },
      [&](const std::string&) {
        LanguageResource(0, nullptr, 0, 3);
        return shell.boxes.empty();
      },
      [&](const std::string&) { EXPECT_EQ(LanguageRecordedCount(), 0) << "the recording ended"; });
}

}  // namespace
}  // namespace ek
