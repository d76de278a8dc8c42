// Every write of a document save, a units file save and a translator file
// fails in turn (and every open and rename on the way): each time the user
// is told, the file on disk is the old one or the new one whole, nothing is
// left beside it, and no file stays open.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/file_dialog.h"
#include "platform/folders.h"
#include "store/document.h"
#include "store/language.h"
#include "store/ucstring.h"
#include "store/units.h"
#include "tests/fixtures/document_files.h"
#include "tests/store/document_fixture.h"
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
        OpenFile(handle, path.c_str(), kOpenAlways, kReadWrite);
        int32_t refuse = 1;
        CheckDocFile(handle, path.c_str(), 2, refuse);
        EXPECT_EQ(refuse, 0);
        CleanFlag() = 0;
      },
      [&](const std::string&) {
        int32_t error = 1;
        FileHandle temp = 0;
        SaveDOC(handle, temp, error);
        EXPECT_EQ(CleanFlag(), error == 0 ? 1 : 0) << "a failed save leaves the document unsaved";
        return error == 0;
      },
      [&](const std::string& path) { CloseFile(handle, path.c_str(), 0); });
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
  platform::SetFileDialogPort([this](const platform::FileDialogRequest&, std::string& path) {
    path = dir.File("testi.QRV");
    return true;
  });
  LanguageSwitch() = -1;
  // What the recording writes at the save: the header, two entries, their texts.
  auto record = [] {
    LanguageResource(0, nullptr, 0, 1);
    TextLayerMode() = 1;
    char16_t text[64];
    LoadUCString(16573, text, 64);
    LoadUCString(18511, text, 64);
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
