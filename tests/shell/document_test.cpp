#include "shell/core/document.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

#include "platform/file.h"
#include "platform/file_dialog.h"
#include "shell/core/app.h"
#include "shell/core/text_helpers.h"
#include "store/document.h"
#include "shell/core/text_helpers.h"
#include "tests/shell/shell_fixture.h"

namespace ek {
namespace {

void SetTitle(const std::u16string& title) {
  char16_t* t = DocumentTitle();
  for (int32_t i = 0; i < kTitleUnits; ++i) t[i] = i < static_cast<int32_t>(title.size()) ? title[static_cast<size_t>(i)] : 0;
}

// Files larger than the limit cannot be written while the object lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

class DocumentTest : public test::ShellFixture {
 protected:
  DocumentTest() {
    EXPECT_TRUE(app.InitInstance(host, StartupOptions{ProgramFile(), {}}));
    doc = app.Document();
    host.notifies.clear();
  }
  ~DocumentTest() override {
    platform::SetFileDialogPort({});
    app.CloseAllDocuments();
    app.ExitInstance();
    EXPECT_TRUE(TempFilesLeft().empty()) << "no temporary file left at the end";
  }
  // The temporary files besides the program's scratch file.
  size_t ExtraTempFiles() const { return TempFilesLeft().size() - 1; }

  CEKApp app;
  test::FakeHost host{app};
  CDOCDoc* doc = nullptr;
  test::TempDir docs;
};

TEST_F(DocumentTest, SavingOverAFileKeepsItsOldBytesAsTheBackup) {
  const std::string x = docs.File("X.EK");
  SetTitle(u"zero");
  ASSERT_TRUE(doc->DoSave(x, true));
  EXPECT_FALSE(FileExists(x + ".Backup")) << "a new name has no backup";
  const std::string zero = docs.Read("X.EK");
  ASSERT_GT(zero.size(), 24u);

  SetTitle(u"one");
  ASSERT_TRUE(doc->DoSave(x, true));
  const std::string one = docs.Read("X.EK");
  EXPECT_NE(one, zero);
  EXPECT_EQ(docs.Read("X.EK.Backup"), zero);

  SetTitle(u"two");
  ASSERT_TRUE(doc->DoSave(x, true));
  EXPECT_EQ(docs.Read("X.EK.Backup"), one) << "after two saves the first one's bytes";
  EXPECT_EQ(doc->PathName(), x);
  EXPECT_EQ(doc->saveChecked, 1);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_TRUE(test::TempFilesIn(docs.path()).empty()) << "no new file left beside it";
  EXPECT_EQ(ExtraTempFiles(), 0u);
}

// Links to nothing under every name the next two seconds' tick counts give.
void PlantLinks(const std::string& folder, const std::string& target) {
  const auto now = static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
  for (uint32_t t = now; t < now + 2000; ++t) {
    char name[32];
    std::snprintf(name, sizeof name, "/~$%06X.TMP", static_cast<unsigned>(t & 0xFFFFFFu));
    ASSERT_EQ(::symlink(target.c_str(), (folder + name).c_str()), 0);
  }
}

TEST_F(DocumentTest, NamesTakenByLinksAreNeverWrittenThrough) {
  test::TempDir elsewhere;
  const std::string victim = elsewhere.File("victim");
  PlantLinks(docs.path(), victim);
  PlantLinks(temp.path(), victim);
  const std::string name = MakeTempFileName(".TMP");
  EXPECT_FALSE(EntryExists(name)) << name;
  ASSERT_TRUE(doc->DoSave(docs.File("X.EK"), true));
  ASSERT_TRUE(doc->DoSave(docs.File("X.EK"), true));
  EXPECT_FALSE(FileExists(victim)) << "nothing was created through a link";
  EXPECT_EQ(test::TempFilesIn(docs.path()).size(), 2000u) << "the links stay, no new file is left";
  EXPECT_EQ(ExtraTempFiles(), 2000u);
  for (const std::string& link : test::TempFilesIn(temp.path())) {
    if (temp.File(link) != app.scratchPath) ::unlink(temp.File(link).c_str());
  }
}

TEST_F(DocumentTest, AForeignFileIsNotOverwritten) {
  const std::string foreign = "This is a letter to a friend, not a document.";
  docs.Write("X.EK", foreign);
  docs.Write("X.EK.Backup", "the old backup");
  shell.AnswerBoxes({kIdOk});
  EXPECT_FALSE(doc->DoSave(docs.File("X.EK"), true));
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, docs.File("X.EK") + "\nFile incompatibile.");
  EXPECT_EQ(docs.Read("X.EK"), foreign);
  EXPECT_EQ(docs.Read("X.EK.Backup"), "the old backup");
  EXPECT_EQ(doc->saveChecked, 0);
  EXPECT_TRUE(doc->PathName().empty());
  EXPECT_TRUE(test::TempFilesIn(docs.path()).empty());
}

TEST_F(DocumentTest, AWriteThatFailsLeavesTheFileAndItsBackupAsTheyWere) {
  const std::string x = docs.File("X.EK");
  ASSERT_TRUE(doc->DoSave(x, true));
  const std::string old = docs.Read("X.EK");
  docs.Write("X.EK.Backup", "the old backup");
  SetTitle(u"a changed title that makes a new file");
  shell.AnswerBoxes({kIdOk});
  {
    FileSizeLimit limit(old.size() / 2);
    EXPECT_FALSE(doc->DoSave(x, true));
  }
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, x + "\nErrore in scrittura del file.");
  EXPECT_EQ(docs.Read("X.EK"), old) << "byte for byte";
  EXPECT_EQ(docs.Read("X.EK.Backup"), "the old backup");
  EXPECT_TRUE(test::TempFilesIn(docs.path()).empty()) << "the new file is removed";

  // Under a new name nothing is left at all.
  shell.AnswerBoxes({kIdOk});
  {
    FileSizeLimit limit(old.size() / 2);
    EXPECT_FALSE(doc->DoSave(docs.File("Y.EK"), true));
  }
  EXPECT_FALSE(FileExists(docs.File("Y.EK")));
  EXPECT_TRUE(test::TempFilesIn(docs.path()).empty());
  EXPECT_EQ(ExtraTempFiles(), 0u);
  // The document is still to be saved, and can be.
  ASSERT_TRUE(doc->DoSave(x, true));
  EXPECT_EQ(docs.Read("X.EK.Backup"), old);
}

TEST_F(DocumentTest, AnExchangeFileIsRefusedBeforeTheDocumentIsDiscarded) {
  SetTitle(u"Mio titolo");
  std::string exchange = "\xA7\xA7_First_Block__[\xA7 [TESTO] 12 3 4 5 6 7 8 9";
  docs.Write("scambio.EK", exchange);
  shell.AnswerBoxes({kIdOk});
  EXPECT_FALSE(app.OpenDocumentFile(docs.File("scambio.EK")));
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, "Questa funzione non legge file di questo tipo (FdS).");
  EXPECT_EQ(std::u16string(DocumentTitle()), u"Mio titolo") << "the document is kept";
  EXPECT_EQ(doc->documentPresent, 1);
  EXPECT_EQ(doc->Title(), "Senza nome");
  EXPECT_TRUE(host.notifies.empty()) << "neither a new document nor a redraw";
  // The kept document still saves under a new name.
  ASSERT_TRUE(doc->DoSave(docs.File("kept.EK"), true));
  EXPECT_TRUE(FileExists(docs.File("kept.EK")));
}

TEST_F(DocumentTest, NewSendsCodeOneAndOpenCodeEightEachOnce) {
  ASSERT_TRUE(doc->DoSave(docs.File("a.EK"), true));
  app.OnFileNew();
  EXPECT_EQ(host.notifies, std::vector<int32_t>{kNotifyNewDocument});
  EXPECT_EQ(doc->Title(), "Senza nome");
  EXPECT_TRUE(doc->PathName().empty());
  host.notifies.clear();
  ASSERT_TRUE(app.OpenDocumentFile(docs.File("a.EK")));
  EXPECT_EQ(host.notifies, std::vector<int32_t>{kNotifyRedrawViews});
  EXPECT_EQ(doc->Title(), "a.EK");
  EXPECT_EQ(host.waitDepth, 0);
  EXPECT_EQ(ExtraTempFiles(), 0u) << "no temporary file of the new document, the load or the save";
}

TEST_F(DocumentTest, AFileDamagedAfterItsHeaderGivesANewDocument) {
  ASSERT_TRUE(doc->DoSave(docs.File("a.EK"), true));
  const std::string whole = docs.Read("a.EK");
  docs.Write("cut.EK", whole.substr(0, 100));
  app.OnFileNew();
  host.notifies.clear();
  shell.AnswerBoxes({kIdOk});
  EXPECT_FALSE(app.OpenDocumentFile(docs.File("cut.EK")));
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, docs.File("cut.EK") + "\nFile incompatibile.");
  EXPECT_EQ(host.notifies, std::vector<int32_t>{kNotifyNewDocument}) << "a new, empty document in its place";
  EXPECT_EQ(doc->documentPresent, 1);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(doc->Title(), "Senza nome");
}

TEST_F(DocumentTest, AChangedDocumentAsksBeforeItGoes) {
  CleanFlag() = 0;
  shell.AnswerBoxes({kIdCancel});
  EXPECT_FALSE(app.SaveAllModified()) << "Cancel keeps the program open";
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, "Salvare le modifiche a Senza nome?");
  EXPECT_EQ(shell.boxes[0].caption, "EK");
  EXPECT_EQ(shell.boxes[0].type, kMbYesNoCancel | kMbIconQuestion);
  EXPECT_EQ(doc->documentPresent, 1);
  EXPECT_TRUE(doc->IsModified());

  shell.AnswerBoxes({kIdNo});
  EXPECT_TRUE(app.SaveAllModified()) << "No discards";

  // Yes saves, here under the document's own name.
  ASSERT_TRUE(doc->DoSave(docs.File("b.EK"), true));
  CleanFlag() = 0;
  SetTitle(u"changed");
  shell.AnswerBoxes({kIdYes});
  EXPECT_TRUE(app.SaveAllModified());
  EXPECT_EQ(shell.boxes.back().text, "Salvare le modifiche a b.EK?");
  EXPECT_TRUE(FileExists(docs.File("b.EK.Backup")));
  EXPECT_FALSE(doc->IsModified());
  EXPECT_TRUE(app.SaveAllModified()) << "clean: no question";
}

TEST_F(DocumentTest, SaveAsProposesTheTitleCutAndAddsTheExtension) {
  platform::FileDialogRequest asked;
  std::string answer = docs.File("nuovo");
  platform::SetFileDialogPort([&](const platform::FileDialogRequest& request, std::string& path) {
    asked = request;
    path = answer;
    return !answer.empty();
  });
  ASSERT_TRUE(doc->DoSave("", true));
  EXPECT_TRUE(asked.save);
  EXPECT_EQ(asked.title, u"Salva con nome");
  EXPECT_EQ(asked.initialPath, "Senza.EK") << "the title up to its first blank";
  ASSERT_EQ(asked.filters.size(), 1u);
  EXPECT_EQ(asked.filters[0].second, u"*.EK");
  EXPECT_EQ(doc->PathName(), docs.File("nuovo.EK"));
  EXPECT_EQ(app.recentFiles.Paths().front(), docs.File("nuovo.EK"));

  // "Salva" now writes to the document's own path without asking.
  asked = {};
  ASSERT_TRUE(doc->DoFileSave());
  EXPECT_FALSE(asked.save);
  EXPECT_TRUE(FileExists(docs.File("nuovo.EK.Backup")));

  // Cancelling the dialog saves nothing.
  answer.clear();
  EXPECT_FALSE(doc->DoSave("", true));
  EXPECT_EQ(asked.initialPath, docs.File("nuovo.EK"));
  EXPECT_EQ(doc->PathName(), docs.File("nuovo.EK"));

  EXPECT_EQ(ProposedSaveName("Sezione#1 a", ".EK"), "Sezione.EK");
  EXPECT_EQ(ProposedSaveName("a;b", ".EK"), "a.EK");
  EXPECT_EQ(ProposedSaveName("x\\y", ".EK"), "x.EK");
  EXPECT_EQ(ProposedSaveName("Trave", ".EK"), "Trave.EK");
}

}  // namespace
}  // namespace ek
