// Memory that runs short in a command ends the command, not the program:
// the n-th block of a calculation refused in turn, the user told once, the
// document with its unsaved changes kept and saved afterwards byte for
// byte as before, and the same command run again to its end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/workers.h"
#include "platform/file.h"
#include "platform/memory.h"
#include "platform/utf8.h"
#include "shell/core/document.h"
#include "shell/core/memory_short.h"
#include "shell/core/progress_state.h"
#include "store/document.h"
#include "store/document_settings.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/seams/engine_seams.h"
#include "tests/support/seams/memory_faults.h"

namespace ek {
namespace {

// Items of the "&Analisi" menu.
constexpr int32_t kBending = 2;
constexpr int32_t kShowResults = 5;

// The box's text, in the boxes' code page.
constexpr char kMemoryShort[] = "Memoria insufficiente: il comando \xE8 stato interrotto.";

// The reference document of the ultimate limit state: a type-7 domain
// (20 levels) with its additional eccentricity, whose form the calculation
// shows first and which is confirmed as it stands; the domain is spread
// over three threads whatever its size, so that workers meet the refusals
// too.
class MemoryShortTest : public test::DocumentCommandsTest {
 protected:
  MemoryShortTest() : DocumentCommandsTest(EK_FIXTURES_DIR "/Metodo3-SLU.EK") {
    shell.maskHandler = [](MaskPointer, int32_t, bool) { return kDlgOk; };
    SetEngineThreads(3);
    SetWorkPerWorker(0.0);
  }
  ~MemoryShortTest() override { platform::ClearAllocationFaults(); }

  // The boxes' texts since the last call.
  std::vector<std::string> Said() {
    std::vector<std::string> texts;
    for (const test::RecordedBox& b : shell.boxes) texts.push_back(b.text);
    shell.boxes.clear();
    return texts;
  }
};

TEST_F(MemoryShortTest, MemoryRefusedToACalculationEndsItAndKeepsTheChangedDocument) {
  // Changes not yet saved, and a copy of the document as they made it.
  DocumentTitle()[0] = u'Z';
  ASSERT_TRUE(app.Document()->DoSave(before.File("doc.EK"), false));
  CleanFlag() = 0;
  const std::string saved = before.Read("doc.EK");

  // The blocks a whole run asks for, and its report.
  platform::InjectAllocationFault(0);
  Run(kBending);
  ASSERT_TRUE(Said().empty());
  ASSERT_NE(ResultsFlags() & kResultsBending, 0);
  const int64_t blocks = platform::AllocationCount();
  ASSERT_GT(blocks, 50);
  Run(kShowResults);
  ASSERT_EQ(windows.size(), 1u);
  const std::string report = windows[0];

  // Each block of the run in turn; for some, memory stays short from then
  // on, as memory that has run out does, and the box is still said.
  int64_t struck = 0;
  for (int64_t n = 1; n <= blocks; ++n) {
    for (const bool stays : {false, true}) {
      if (stays && n % 10 != 0) continue;
      SCOPED_TRACE("block " + std::to_string(n) + (stays ? ", memory short from then on" : ""));
      windows.clear();
      link.clear();
      shell.AnswerBoxes({kIdOk});
      const size_t files = platform::OpenFileCount();
      platform::InjectAllocationFault(n, stays);
      Run(kBending);
      EXPECT_EQ(platform::OpenFileCount(), files) << "no file left open";
      const bool refused = platform::AllocationFaultStruck();
      platform::ClearAllocationFaults();
      // The blocks of a run vary by a few with the threads' shares.
      if (!refused) {
        EXPECT_GT(n, blocks - 10);
        shell.boxAnswers.clear();
        continue;
      }
      ++struck;
      EXPECT_EQ(Said(), std::vector<std::string>{kMemoryShort});
      EXPECT_FALSE(CalculationRunning()) << "the progress window closed";
      EXPECT_TRUE(windows.empty());
      EXPECT_TRUE(link.empty()) << "no drawings announced";
      EXPECT_EQ(TempFilesLeft().size(), 1u) << "the scratch file only";
      EXPECT_EQ(CleanFlag(), 0) << "the changes are still to be saved";
      ASSERT_EQ(app.Document()->documentPresent, 1);
      ASSERT_TRUE(app.Document()->DoSave(after.File("doc.EK"), false));
      EXPECT_TRUE(after.Read("doc.EK") == saved) << "the document saves as before, byte for byte";
      CleanFlag() = 0;  // a copy saved elsewhere leaves the document clean
      // Results are those of the run before, whole (memory refused before
      // the run began), or none: never a domain cut short.
      if ((ResultsFlags() & kResultsBending) != 0) {
        Run(kShowResults);
        EXPECT_TRUE(Said().empty());
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_TRUE(windows[0] == report) << "the results of the run before";
      }
    }
  }
  EXPECT_GT(struck, blocks - 10);

  // With memory enough the run ends, and its report is there.
  Run(kBending);
  EXPECT_TRUE(Said().empty());
  EXPECT_NE(ResultsFlags() & kResultsBending, 0);
  Run(kShowResults);
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_NE(windows[0].find("N-Mx-My"), std::string::npos);
}

// Memory refused to an open, block by block: the file is left as it was and
// closed, no scratch file stays, and the program has a whole document: the
// one open before (memory refused while the file was checked), a new one
// (refused while it loaded), or the file's, opened whole under its name
// (refused to its drawings); never one loaded in part, nor one under the
// name of another. Refused to a save, the file on disk keeps its old bytes
// and the changes stay to be saved.
TEST_F(MemoryShortTest, MemoryRefusedToAnOpenOrASaveLeavesTheFileAndADocumentWhole) {
  const std::string other = test::FileText(std::string(EK_FIXTURES_DIR) + "/Gruppo6-Trefoli.EK");
  docs.Write("other.EK", other);
  const std::string open = docs.File("doc.EK");
  platform::InjectAllocationFault(0);
  ASSERT_TRUE(app.OpenDocumentFile(docs.File("other.EK")));
  const int64_t opening = platform::AllocationCount();
  ASSERT_GT(opening, 0);
  const std::u16string otherTitle = DocumentTitle();
  ASSERT_TRUE(app.OpenDocumentFile(open));
  const std::u16string title = DocumentTitle();
  ASSERT_NE(title, otherTitle);
  int64_t struck = 0;
  for (int64_t n = 1; n <= opening; ++n) {
    SCOPED_TRACE("block " + std::to_string(n) + " of the open");
    shell.AnswerBoxes({kIdOk});
    const size_t files = platform::OpenFileCount();
    platform::InjectAllocationFault(n);
    const bool opened = app.OpenDocumentFile(docs.File("other.EK"));
    const bool refused = platform::AllocationFaultStruck();
    platform::ClearAllocationFaults();
    EXPECT_EQ(platform::OpenFileCount(), files) << "no file left open";
    EXPECT_EQ(TempFilesLeft().size(), 1u) << "the scratch file only";
    EXPECT_EQ(docs.Read("other.EK"), other);
    ASSERT_EQ(app.Document()->documentPresent, 1) << "a whole document";
    const std::string& path = app.Document()->PathName();
    const bool whole = opened && path == docs.File("other.EK") && DocumentTitle() == otherTitle;
    if (!refused) {
      shell.boxAnswers.clear();
      EXPECT_TRUE(whole);
    } else {
      ++struck;
      EXPECT_EQ(Said(), std::vector<std::string>{kMemoryShort});
      const bool kept = !opened && path == open && DocumentTitle() == title;
      const bool fresh = !opened && path.empty() && DocumentTitle()[0] == u'\0';
      EXPECT_TRUE(kept || fresh || whole) << "the document open before, a new one or the file's whole, not "
                                          << path << " titled " << platform::Utf16ToUtf8(DocumentTitle());
    }
    ASSERT_TRUE(app.OpenDocumentFile(open));
  }
  EXPECT_EQ(struck, opening);

  // A save of the changed document.
  DocumentTitle()[0] = u'Z';
  CleanFlag() = 0;
  const std::string old = docs.Read("doc.EK");
  platform::InjectAllocationFault(0);
  ASSERT_TRUE(app.Document()->DoSave(before.File("doc.EK"), false));
  const int64_t saving = platform::AllocationCount();
  ASSERT_GT(saving, 0);
  CleanFlag() = 0;
  for (int64_t n = 1; n <= saving; ++n) {
    SCOPED_TRACE("block " + std::to_string(n) + " of the save");
    shell.AnswerBoxes({kIdOk});
    platform::InjectAllocationFault(n);
    const bool saved = app.Document()->DoSave(open, true);
    const bool refused = platform::AllocationFaultStruck();
    platform::ClearAllocationFaults();
    if (!refused) {
      shell.boxAnswers.clear();
      ADD_FAILURE() << "the save asked for fewer blocks than before";
      break;
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(Said(), std::vector<std::string>{kMemoryShort});
    EXPECT_TRUE(docs.Read("doc.EK") == old) << "the file keeps its old bytes";
    EXPECT_EQ(test::FolderNames(docs.path()), (std::vector<std::string>{"doc.EK", "other.EK"})) << "nothing left beside";
    EXPECT_EQ(CleanFlag(), 0) << "the changes are still to be saved";
  }
  ASSERT_TRUE(app.Document()->DoSave(open, true));
  EXPECT_TRUE(docs.Read("doc.EK") == before.Read("doc.EK"));
}

}  // namespace
}  // namespace ek
