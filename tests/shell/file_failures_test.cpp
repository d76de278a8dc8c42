// A file that cannot be written during a command (a full temporary folder
// during a report, a full drawing folder during a calculation) stops only
// that command: its message, no report cut short, no drawings announced, no
// file left half written; the program goes on and the document saves as it
// would have before.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"
#include "shell/core/app.h"
#include "shell/core/document.h"
#include "store/caption_text.h"
#include "store/document.h"
#include "store/viewer_files.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/seams/file_faults.h"
#include "tests/support/seams/seam_doubles.h"

namespace ek {
namespace {

// Items of the "&Analisi" menu.
constexpr int32_t kStaticProperties = 1;
constexpr int32_t kShowData = 4;

class FileFailuresTest : public test::DocumentCommandsTest {
 protected:
  FileFailuresTest() : DocumentCommandsTest(EK_FIXTURES_DIR "/Metodo1-CaratteristicheStatiche.EK") {}
  ~FileFailuresTest() override { platform::ClearFileFaults(); }

  // The folder's files but the running program's own run lock.
  std::vector<std::string> Entries(const std::string& folder) const {
    std::vector<platform::DirEntry> list;
    platform::ListDirectory(folder, list);
    std::vector<std::string> names;
    for (const platform::DirEntry& e : list) {
      if (!e.name.ends_with(kRunLockSuffix)) names.push_back(e.name);
    }
    return names;
  }
};

TEST_F(FileFailuresTest, AFullFolderStopsOnlyTheCommandThatWritesThere) {
  struct Case {
    const char* name;
    std::string folder;
    int32_t item;
  };
  const Case cases[] = {
      {"report.EK", temp.path(), kShowData},                       // the report's own file
      {"calculation.EK", tree.File("CadFiles"), kStaticProperties},  // the drawings
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Edits not yet saved under the document's name, and a copy saved
    // elsewhere before the fault.
    char16_t* title = DocumentTitle();
    title[0] = u'Z';
    ASSERT_TRUE(app.Document()->DoSave(before.File(c.name), false));
    CleanFlag() = 0;
    windows.clear();
    link.clear();
    shell.boxes.clear();
    shell.AnswerBoxes({kIdOk});
    platform::InjectFullFolder(c.folder);
    Run(c.item);
    EXPECT_TRUE(platform::FileFaultStruck());
    platform::ClearFileFaults();

    ASSERT_EQ(shell.boxes.size(), 1u) << "the command says why it stopped";
    const std::string& text = shell.boxes[0].text;
    EXPECT_EQ(text.rfind(c.folder + "/", 0), 0u) << text;
    EXPECT_NE(text.find("\nErrore in scrittura del file."), std::string::npos) << text;
    EXPECT_EQ(shell.boxes[0].caption, "Errore");
    EXPECT_TRUE(windows.empty()) << "no report cut short";
    EXPECT_TRUE(link.empty()) << "no drawings announced";
    if (c.folder == temp.path()) {
      EXPECT_EQ(TempFilesLeft().size(), 1u) << "the scratch file only";
    } else {
      EXPECT_TRUE(Entries(c.folder).empty()) << "no drawing and no request left half written";
    }
    EXPECT_EQ(CleanFlag(), 0) << "the edits are still to be saved";
    EXPECT_EQ(app.Document()->documentPresent, 1);

    // The document saves afterwards as it saved before the fault.
    ASSERT_TRUE(app.Document()->DoSave(after.File(c.name), false));
    EXPECT_TRUE(after.Read(c.name) == before.Read(c.name)) << "byte for byte";
    // With room again the same command runs to its end.
    Run(c.item);
    EXPECT_EQ(shell.boxes.size(), 1u);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_FALSE(windows[0].empty());
  }
}

}  // namespace
}  // namespace ek
