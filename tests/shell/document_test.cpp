#include "bridge/bridge.h"
#include "shell/core/document.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <fcntl.h>
#include <sys/file.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/folders.h"
#include "shell/core/app.h"
#include "shell/core/temp_names.h"
#include "store/document.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/seams/file_faults.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/held_child.h"
#include "tests/support/unprivileged.h"
#include "tests/support/random_bytes.h"

namespace ek {
namespace {

void SetTitle(const std::u16string& title) {
  char16_t* t = DocumentTitle();
  for (int32_t i = 0; i < kTitleUnits; ++i) t[i] = i < static_cast<int32_t>(title.size()) ? title[static_cast<size_t>(i)] : 0;
}

// Another program that writes the file and holds it under its lock.
std::function<bool()> WriterHolding(const std::string& path) {
  return [path] {
    const int fd = ::open(path.c_str(), O_RDWR);
    return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  };
}

// Another program that only reads the file, holding it under an exclusive
// lock all the same.
std::function<bool()> ReaderHolding(const std::string& path) {
  return [path] {
    const int fd = ::open(path.c_str(), O_RDONLY);
    return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  };
}

class DocumentTest : public test::ShellFixture {
 protected:
  DocumentTest() {
    EXPECT_TRUE(app.InitInstance(host, StartupOptions{ProgramFile(), {}}));
    doc = app.Document();
    host.notifies.clear();
  }
  ~DocumentTest() override {
    shell.fileDialog = nullptr;
    app.CloseAllDocuments();
    app.ExitInstance();
    EXPECT_TRUE(TempFilesLeft().empty()) << "no temporary file left at the end";
  }
  // The temporary files besides the program's scratch file.
  size_t ExtraTempFiles() const { return TempFilesLeft().size() - 1; }
  // The path is refused as too long, with the message that names it, at
  // open and at Save As; the open document stays open under its path.
  void ExpectRefusedAsTooLong(const std::string& tooLong) {
    const std::string kept = doc->PathName();
    const std::string said = tooLong + "\nPercorso del file troppo lungo (al massimo 259 caratteri).";
    ASSERT_TRUE(shell.boxes.empty());
    shell.AnswerBoxes({kIdOk});
    EXPECT_FALSE(app.OpenDocumentFile(tooLong));
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].text, said);
    EXPECT_EQ(doc->PathName(), kept);
    EXPECT_EQ(doc->documentPresent, 1);

    shell.fileDialog = [tooLong](const FileDialogRequest&, std::string& path) {
      path = tooLong;
      return true;
    };
    shell.AnswerBoxes({kIdOk});
    EXPECT_FALSE(doc->DoSave("", true));
    ASSERT_EQ(shell.boxes.size(), 2u);
    EXPECT_EQ(shell.boxes[1].text, said);
    EXPECT_EQ(doc->PathName(), kept);
  }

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
    test::FileSizeLimit limit(old.size() / 2);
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
    test::FileSizeLimit limit(old.size() / 2);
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

// File > Apri of a file that does not open, does not read or is cut short,
// or whose read fails (EIO at each read of the open in turn): its message,
// and the open document stays with its unsaved change, its name and its
// drawings.
TEST_F(DocumentTest, AFileThatCannotBeOpenedLeavesTheDocumentItsChangeAndItsDrawings) {
  ASSERT_TRUE(doc->DoSave(docs.File("a.EK"), true));
  const std::string whole = docs.Read("a.EK");
  SetTitle(u"cambiato");
  CleanFlag() = 0;
  tree.Write("CadFiles/EK_001_Sezione.TXT", "the section drawing");
  tree.Write("CadFiles/VexShow", "the request");
  host.notifies.clear();
  std::string chosen;
  shell.fileDialog = [&](const FileDialogRequest&, std::string& path) {
    path = chosen;
    return true;
  };
  struct Case {
    const char* name;
    std::string bytes;  // empty name: none written
    const char* message;
    int64_t failingRead = 0;  // the read of the open that fails (EIO); 0 none
  };
  // An open reads the file twice: its header, then all of it, once.
  constexpr int64_t kReadsOfAnOpen = 2;
  std::vector<Case> cases = {
      {"testo.EK", "Una lettera a un amico, non un documento.\r\n", "\nFile incompatibile."},
      {"vuoto.EK", "", "\nFile incompatibile."},
      {"tagliato.EK", whole.substr(0, whole.size() / 2), "\nFile incompatibile."},
      {"cartella.EK", "", "\nImpossibile aprire il file."},
      {"fifo.EK", "", "\nImpossibile aprire il file."},
      {"mancante.EK", "", "\nImpossibile aprire il file."},
  };
  for (int64_t n = 1; n <= kReadsOfAnOpen; ++n) cases.push_back({"guasto.EK", whole, "\nImpossibile aprire il file.", n});
  ASSERT_TRUE(platform::MakeDirectory(docs.File("cartella.EK")));
  ASSERT_EQ(::mkfifo(docs.File("fifo.EK").c_str(), 0600), 0);
  // A file this user may not read (the superuser reads every file).
  if (::geteuid() != 0) {
    docs.Write("chiuso.EK", whole);
    ASSERT_EQ(::chmod(docs.File("chiuso.EK").c_str(), 0), 0);
    cases.push_back({"chiuso.EK", "", "\nImpossibile aprire il file."});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << ", failing read " << c.failingRead);
    if (std::string(c.message) == "\nFile incompatibile." || c.failingRead > 0) docs.Write(c.name, c.bytes);
    chosen = docs.File(c.name);
    shell.boxes.clear();
    shell.AnswerBoxes({kIdNo, kIdOk});  // go on without saving; the message
    platform::InjectFileFault(platform::FileOperation::kRead, c.failingRead);
    app.OnFileOpen();
    const bool struck = platform::FileFaultStruck();
    platform::ClearFileFaults();
    EXPECT_EQ(struck, c.failingRead > 0);
    ASSERT_EQ(shell.boxes.size(), 2u);
    EXPECT_EQ(shell.boxes[0].text, "Salvare le modifiche a a.EK?");
    EXPECT_EQ(shell.boxes[1].text, docs.File(c.name) + c.message);
    EXPECT_EQ(std::u16string(DocumentTitle()), u"cambiato") << "the change is still there";
    EXPECT_EQ(CleanFlag(), 0);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->PathName(), docs.File("a.EK"));
    EXPECT_EQ(doc->documentPresent, 1);
    EXPECT_TRUE(host.notifies.empty()) << "neither a new document nor a redraw";
    EXPECT_EQ(tree.Read("CadFiles/EK_001_Sezione.TXT"), "the section drawing");
    EXPECT_EQ(tree.Read("CadFiles/VexShow"), "the request");
  }
  // The document kept is the one that saves.
  ASSERT_TRUE(doc->DoSave(docs.File("a.EK"), true));
  EXPECT_EQ(docs.Read("a.EK.Backup"), whole);
  // The rows above failed every read an open makes: the file is read no
  // more once the document it replaces is given up.
  platform::InjectFileFault(platform::FileOperation::kRead, 0);
  ASSERT_TRUE(app.OpenDocumentFile(docs.File("a.EK")));
  EXPECT_EQ(platform::FileOperationCount(platform::FileOperation::kRead), kReadsOfAnOpen);
  EXPECT_EQ(std::u16string(DocumentTitle()), u"cambiato");
}

TEST_F(DocumentTest, ASaveKeepsTheModeOfTheFileItReplacesAndWritesThroughALink) {
  const std::string x = docs.File("X.EK");
  SetTitle(u"zero");
  ASSERT_TRUE(doc->DoSave(x, true));
  ASSERT_EQ(::chmod(x.c_str(), 0600), 0);
  const std::string zero = docs.Read("X.EK");
  SetTitle(u"one");
  ASSERT_TRUE(doc->DoSave(x, true));
  struct stat st {};
  ASSERT_EQ(::stat(x.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u) << "a 0600 document stays 0600";
  ASSERT_EQ(::stat((x + ".Backup").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u) << "and so does its backup";
  EXPECT_EQ(docs.Read("X.EK.Backup"), zero);
  const std::string one = docs.Read("X.EK");

  // A link named like the document, to the file in another folder by a
  // relative path: the file it leads to is written, its backup beside it,
  // and the link stays a link.
  test::TempDir other;
  const std::string folder = docs.path().substr(docs.path().rfind('/') + 1);
  ASSERT_EQ(::symlink(("../" + folder + "/X.EK").c_str(), other.File("link.EK").c_str()), 0);
  SetTitle(u"two");
  ASSERT_TRUE(doc->DoSave(other.File("link.EK"), true));
  ASSERT_EQ(::lstat(other.File("link.EK").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays";
  EXPECT_NE(docs.Read("X.EK"), one) << "its target is the new document";
  EXPECT_EQ(other.Read("link.EK"), docs.Read("X.EK"));
  EXPECT_EQ(docs.Read("X.EK.Backup"), one) << "the backup beside the target";
  EXPECT_FALSE(EntryExists(other.File("link.EK.Backup")));
  std::vector<platform::DirEntry> entries;
  platform::ListDirectory(docs.path(), entries);
  EXPECT_EQ(entries.size(), 2u) << "the document and its backup, nothing else";
  platform::ListDirectory(other.path(), entries);
  EXPECT_EQ(entries.size(), 1u);
  EXPECT_EQ(doc->PathName(), other.File("link.EK"));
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

// The document's file changed by another program since the document last
// read or wrote it: the save asks first, No leaves that file and the
// document to be saved, Yes saves with the other version as the backup. A
// file that is as the document left it, or gone, asks nothing.
TEST_F(DocumentTest, ASaveOverTheFileAnotherProgramChangedAsksFirst) {
  const std::string x = docs.File("X.EK");
  SetTitle(u"theirs");
  ASSERT_TRUE(doc->DoSave(docs.File("theirs.EK"), true));
  const std::string theirs = docs.Read("theirs.EK");
  const auto replaced = [&] {
    docs.Write("new", theirs);
    ASSERT_EQ(::rename(docs.File("new").c_str(), x.c_str()), 0);
  };
  // The same file written again in place, an hour before now.
  const auto rewritten = [&] {
    std::FILE* f = std::fopen(x.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(theirs.data(), 1, theirs.size(), f), theirs.size());
    ASSERT_EQ(std::fclose(f), 0);
    struct timespec times[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, x.c_str(), times, 0), 0);
  };
  struct Case {
    const char* name;
    std::function<void()> change;
    bool asks;
  };
  const Case cases[] = {
      {"as the document left it", [] {}, false},
      {"replaced by another program's save", replaced, true},
      {"written again in place", rewritten, true},
      {"removed", [&] { ASSERT_EQ(::unlink(x.c_str()), 0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetTitle(u"ours");
    ASSERT_TRUE(doc->DoSave(x, true));
    c.change();
    SetTitle(u"ours, changed");
    CleanFlag() = 0;
    shell.boxes.clear();
    if (c.asks) {
      const std::string backup = docs.Read("X.EK.Backup");
      shell.AnswerBoxes({kIdNo});
      EXPECT_FALSE(doc->DoSave(x, true));
      ASSERT_EQ(shell.boxes.size(), 1u);
      EXPECT_EQ(test::Utf8(shell.boxes[0].text),
                x + "\nIl file è stato modificato da un altro programma. Sovrascriverlo?");
      EXPECT_EQ(shell.boxes[0].type, kMbYesNo);
      EXPECT_EQ(docs.Read("X.EK"), theirs) << "their file untouched";
      EXPECT_EQ(docs.Read("X.EK.Backup"), backup);
      EXPECT_EQ(CleanFlag(), 0) << "the document still to be saved";
      shell.AnswerBoxes({kIdYes});
    }
    EXPECT_TRUE(doc->DoSave(x, true));
    EXPECT_EQ(shell.boxes.size(), c.asks ? 2u : 0u);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_NE(docs.Read("X.EK"), theirs);
    if (c.asks) {
      EXPECT_EQ(docs.Read("X.EK.Backup"), theirs) << "their version kept as the backup";
    }
  }
  // A document read from the file asks in the same way.
  ASSERT_TRUE(app.OpenDocumentFile(x));
  replaced();
  shell.AnswerBoxes({kIdNo});
  EXPECT_FALSE(doc->DoFileSave());
  EXPECT_EQ(docs.Read("X.EK"), theirs);
}

// The document's own file emptied, or overwritten with bytes of another
// kind, by another program: Ctrl+S asks whether to overwrite it, and after
// "Sì" replaces it, its bytes kept as the backup, with no further word.
TEST_F(DocumentTest, AFileAnotherProgramEmptiedOrFilledWithForeignBytesIsReplacedOnceTheUserAgrees) {
  const std::string random = test::PseudoRandomBytes(3000, 777);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {{"zero bytes", ""}, {"random bytes", random}};
  const std::string x = docs.File("X.EK");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetTitle(u"ours");
    ASSERT_TRUE(doc->DoSave(x, true));
    std::FILE* f = std::fopen(x.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(c.bytes.data(), 1, c.bytes.size(), f), c.bytes.size());
    ASSERT_EQ(std::fclose(f), 0);
    SetTitle(u"ours, changed");
    CleanFlag() = 0;
    shell.boxes.clear();
    shell.AnswerBoxes({kIdYes});
    EXPECT_TRUE(doc->DoFileSave());
    ASSERT_EQ(shell.boxes.size(), 1u) << "the question, and no other word";
    EXPECT_EQ(test::Utf8(shell.boxes[0].text), x + "\nIl file è stato modificato da un altro programma. Sovrascriverlo?");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->saveChecked, 1);
    EXPECT_EQ(docs.Read("X.EK.Backup"), c.bytes) << "their bytes kept as the backup";
    ASSERT_TRUE(app.OpenDocumentFile(x)) << "the document is under the name";
    EXPECT_EQ(std::u16string(DocumentTitle()), u"ours, changed");
  }
}

// A file under the name that cannot be read as the save begins (another
// program writes it and holds it) and that this document did not last read
// or write as it stands (copies saved there): its header cannot be checked,
// nor can it be told unchanged, so the save asks first, as for a file
// another program changed. No leaves the file, its backup and the document
// to be saved; Yes saves over it.
TEST_F(DocumentTest, ASaveOverAFileThatCannotBeReadAsksFirst) {
  const std::string x = docs.File("X.EK");
  SetTitle(u"theirs");
  ASSERT_TRUE(doc->DoSave(x, false));
  SetTitle(u"ours");
  ASSERT_TRUE(doc->DoSave(x, false));
  const std::string theirs = docs.Read("X.EK");
  const std::string backup = docs.Read("X.EK.Backup");
  test::ScopedHeldChild writer(WriterHolding(x));
  ASSERT_GT(writer.Pid(), 0);
  platform::SetReadLockWaitHook([](int) {});  // the read's wait for the writer, without its pauses
  SetTitle(u"ours, changed");
  CleanFlag() = 0;
  shell.AnswerBoxes({kIdNo});
  EXPECT_FALSE(doc->DoSave(x, true));
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(test::Utf8(shell.boxes[0].text), x + "\nIl file è stato modificato da un altro programma. Sovrascriverlo?");
  EXPECT_EQ(shell.boxes[0].type, kMbYesNo);
  EXPECT_EQ(docs.Read("X.EK"), theirs) << "the file untouched";
  EXPECT_EQ(docs.Read("X.EK.Backup"), backup);
  EXPECT_EQ(CleanFlag(), 0) << "the document still to be saved";
  shell.AnswerBoxes({kIdYes});
  EXPECT_TRUE(doc->DoSave(x, true));
  EXPECT_EQ(shell.boxes.size(), 2u) << "asked once more, and no other word";
  EXPECT_NE(docs.Read("X.EK"), theirs);
  EXPECT_EQ(docs.Read("X.EK.Backup"), theirs) << "the file replaced kept as the backup";
  EXPECT_FALSE(doc->IsModified());
  platform::SetReadLockWaitHook({});
  EXPECT_TRUE(writer.Kill());
}

// The document's own file, which another program holds under an exclusive
// lock only to read it: as long as its size and time are those this
// document last read or wrote, it is not taken as changed, and Ctrl+S saves
// over it with no question (its header checked as it stands, it is kept as
// the backup); once another program wrote it, the question comes, and No
// leaves it as they wrote it.
TEST_F(DocumentTest, ASaveOverItsOwnFileHeldByAReaderAsksOnlyOnceItChanged) {
  const std::string x = docs.File("X.EK");
  struct Case {
    const char* name;
    bool opened;  // the document read the file, else it wrote it
    bool changed;
  };
  const Case cases[] = {
      {"written by the document, unchanged", false, false},
      {"read by the document, unchanged", true, false},
      {"written by the document, then written again by another program", false, true},
  };
  platform::SetReadLockWaitHook([](int) {});  // the read's wait for the holder, without its pauses
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetTitle(u"ours");
    ASSERT_TRUE(doc->DoSave(x, true));
    if (c.opened) {
      ASSERT_TRUE(app.OpenDocumentFile(x));
    }
    const std::string before = docs.Read("X.EK");
    const std::string theirs = before + "their last bytes";
    if (c.changed) docs.Write("X.EK", theirs);
    test::ScopedHeldChild reader(ReaderHolding(x));
    ASSERT_GT(reader.Pid(), 0);
    SetTitle(u"ours, changed");
    CleanFlag() = 0;
    shell.boxes.clear();
    if (c.changed) shell.AnswerBoxes({kIdNo});
    EXPECT_EQ(doc->DoFileSave(), !c.changed);
    if (c.changed) {
      ASSERT_EQ(shell.boxes.size(), 1u) << "the question, and no other word";
      EXPECT_EQ(test::Utf8(shell.boxes[0].text),
                x + "\nIl file è stato modificato da un altro programma. Sovrascriverlo?");
      EXPECT_TRUE(docs.Read("X.EK") == theirs) << "their file untouched";
      EXPECT_EQ(CleanFlag(), 0) << "the document still to be saved";
    } else {
      EXPECT_TRUE(shell.boxes.empty()) << "saved with no question";
      EXPECT_EQ(CleanFlag(), 1);
      EXPECT_TRUE(docs.Read("X.EK") != before) << "the document saved";
      EXPECT_TRUE(docs.Read("X.EK.Backup") == before) << "the file replaced kept as the backup";
    }
    EXPECT_TRUE(reader.Kill());
  }
  platform::SetReadLockWaitHook({});
}

// The document's file replaced by another program, which then holds it as
// its writer: the save asks once whether to overwrite it, and "Sì" is the
// answer also for the file that cannot be read; the store does not ask again.
TEST_F(DocumentTest, ASaveOverAChangedFileHeldByAWriterAsksOnlyOnce) {
  const std::string x = docs.File("X.EK");
  SetTitle(u"theirs");
  ASSERT_TRUE(doc->DoSave(docs.File("theirs.EK"), true));
  const std::string theirs = docs.Read("theirs.EK");
  SetTitle(u"ours");
  ASSERT_TRUE(doc->DoSave(x, true));
  docs.Write("new", theirs);
  ASSERT_EQ(::rename(docs.File("new").c_str(), x.c_str()), 0);
  test::ScopedHeldChild writer(WriterHolding(x));
  ASSERT_GT(writer.Pid(), 0);
  platform::SetReadLockWaitHook([](int) {});  // the read's wait for the writer, without its pauses
  SetTitle(u"ours, changed");
  CleanFlag() = 0;
  shell.boxes.clear();
  shell.AnswerBoxes({kIdYes});
  EXPECT_TRUE(doc->DoSave(x, true));
  ASSERT_EQ(shell.boxes.size(), 1u) << "one question, answered once";
  EXPECT_EQ(test::Utf8(shell.boxes[0].text), x + "\nIl file è stato modificato da un altro programma. Sovrascriverlo?");
  EXPECT_EQ(shell.boxes[0].type, kMbYesNo);
  EXPECT_NE(docs.Read("X.EK"), theirs);
  EXPECT_EQ(docs.Read("X.EK.Backup"), theirs) << "their version kept as the backup";
  EXPECT_FALSE(doc->IsModified());
  platform::SetReadLockWaitHook({});
  EXPECT_TRUE(writer.Kill());
}

// "Salva" of a document whose file, or whose folder, this user cannot write
// says so, then asks for a new name (Save As), which the document takes. A
// folder that takes the new file but cannot be opened to flush it (it may be
// written and searched, not read) fails the save as a failed flush does:
// "Errore in scrittura del file.", the document still to be saved.
TEST_F(DocumentTest, WhatCannotTakeASaveIsSaidFirst) {
  ASSERT_TRUE(platform::MakeDirectory(docs.File("chiusa")));
  ASSERT_TRUE(platform::MakeDirectory(docs.File("cieca")));
  struct Case {
    const char* name;
    const char* file;    // the document's file
    const char* folder;  // its folder, made read-only (or blind) for the save
    mode_t fileMode;
    mode_t folderMode;
    const char* said;
  };
  const Case cases[] = {
      {"a read-only file", "sola.EK", "", 0444, 0, "\nFile di sola lettura: salvare il documento con un altro nome."},
      {"a read-only folder", "chiusa/a.EK", "chiusa", 0644, 0555,
       "\nCartella di sola lettura: salvare il documento con un altro nome."},
  };
  std::string chosen;
  bool dialog = false;
  shell.fileDialog = [&](const FileDialogRequest& request, std::string& path) {
    dialog = request.save;
    path = chosen;
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = docs.File(c.file);
    ASSERT_TRUE(doc->DoSave(file, true));
    ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
    if (*c.folder != '\0') {
      ASSERT_EQ(::chmod(docs.File(c.folder).c_str(), c.folderMode), 0);
    }
    chosen = docs.File(std::string("nuovo-") + (*c.folder != '\0' ? c.folder : "file") + ".EK");
    const std::string said = test::RunUnprivileged([&]() -> std::string {
      SetTitle(u"changed");
      CleanFlag() = 0;
      shell.boxes.clear();
      dialog = false;
      shell.AnswerBoxes({kIdOk});
      if (!doc->DoFileSave()) return "not saved";
      if (shell.boxes.size() != 1) return std::to_string(shell.boxes.size()) + " boxes";
      if (shell.boxes[0].text != file + c.said) return "said: " + shell.boxes[0].text;
      if (shell.boxes[0].caption != "Attenzione") return "captioned " + shell.boxes[0].caption;
      if (!dialog) return "no Save As";
      if (doc->PathName() != chosen) return "the document is " + doc->PathName();
      return {};
    });
    if (*c.folder != '\0') {
      ASSERT_EQ(::chmod(docs.File(c.folder).c_str(), 0755), 0);
    }
    EXPECT_EQ(said, "");
    EXPECT_TRUE(FileExists(chosen)) << "saved under the new name";
  }

  const std::string blind = docs.File("cieca/a.EK");
  ASSERT_TRUE(doc->DoSave(blind, true));
  const std::string old = docs.Read("cieca/a.EK");
  ASSERT_EQ(::chmod(docs.File("cieca").c_str(), 0300), 0);
  const std::string said = test::RunUnprivileged([&]() -> std::string {
    SetTitle(u"changed");
    CleanFlag() = 0;
    shell.boxes.clear();
    shell.AnswerBoxes({kIdOk});
    if (doc->DoFileSave()) return "said saved";
    if (shell.boxes.size() != 1) return std::to_string(shell.boxes.size()) + " boxes";
    if (shell.boxes[0].text != blind + "\nErrore in scrittura del file.") return "said: " + shell.boxes[0].text;
    if (CleanFlag() != 0) return "the document is marked saved";
    return {};
  });
  ASSERT_EQ(::chmod(docs.File("cieca").c_str(), 0755), 0);
  EXPECT_EQ(said, "");
  EXPECT_NE(docs.Read("cieca/a.EK"), old) << "the new file took the name";
  EXPECT_EQ(docs.Read("cieca/a.EK.Backup"), old);
}

// Ctrl+S over the document's file whose backup cannot be written, its name
// taken by a folder, or by a backup of another user's in a folder that keeps
// each one's files to their owner: the save fails and names the file it
// could not write, the backup; the file, what stands at the backup's name
// and the folder are as they were, the document still to be saved.
TEST_F(DocumentTest, ASaveWhoseBackupCannotBeWrittenNamesTheBackup) {
  struct Case {
    const char* name;
    bool others;  // another user's backup in a folder of another user's, sticky and open to all
  };
  const Case cases[] = {{"a folder of the backup's name", false}, {"another user's backup", true}};
  constexpr uid_t kOther = 4242;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = c.others ? "comune" : "propria";
    const std::string folder = docs.File(name);
    ASSERT_TRUE(platform::MakeDirectory(folder));
    const std::string x = folder + "/X.EK";
    const std::string backup = x + ".Backup";
    SetTitle(u"ours");
    ASSERT_TRUE(doc->DoSave(x, true));
    const std::string before = docs.Read(name + "/X.EK");
    if (c.others) {
      docs.Write(name + "/X.EK.Backup", "their backup");
      if (::chown(backup.c_str(), kOther, kOther) != 0 || ::chown(folder.c_str(), kOther, kOther) != 0) {
        std::printf("  (%s left out: this user cannot give a file to another)\n", c.name);
        continue;
      }
      ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    } else {
      ASSERT_TRUE(platform::MakeDirectory(backup));
    }
    const std::string said = test::RunUnprivileged([&]() -> std::string {
      SetTitle(u"ours, changed");
      CleanFlag() = 0;
      shell.boxes.clear();
      shell.AnswerBoxes({kIdOk});
      if (doc->DoFileSave()) return "said saved";
      if (shell.boxes.size() != 1) return std::to_string(shell.boxes.size()) + " boxes";
      if (shell.boxes[0].text != backup + "\nErrore in scrittura del file.") return "said: " + shell.boxes[0].text;
      if (CleanFlag() != 0) return "the document is marked saved";
      return {};
    });
    EXPECT_EQ(said, "");
    EXPECT_TRUE(docs.Read(name + "/X.EK") == before) << "the file as it was";
    if (c.others) {
      EXPECT_EQ(docs.Read(name + "/X.EK.Backup"), "their backup");
    } else {
      EXPECT_TRUE(platform::IsDirectory(backup));
    }
    EXPECT_EQ(test::FolderNames(folder), (std::vector<std::string>{"X.EK", "X.EK.Backup"})) << "nothing left beside";
  }
}

// A path longer than a path record holds is refused with a message that
// says so, at open and at Save As; the document stays as it was.
TEST_F(DocumentTest, APathTooLongIsRefusedWithAMessageThatSaysSo) {
  ASSERT_TRUE(doc->DoSave(docs.File("a.EK"), true));
  const std::string tooLong = docs.path() + "/" + std::string(260 - docs.path().size(), 'x') + ".EK";
  ASSERT_GT(tooLong.size(), platform::kMaxPath);
  ASSERT_EQ(doc->PathName(), docs.File("a.EK"));
  ExpectRefusedAsTooLong(tooLong);
  EXPECT_EQ(test::FolderNames(docs.path()), std::vector<std::string>{"a.EK"});
}

// A document whose folder and name make as many bytes as a path record
// holds, 259, saves, opens as it was saved and saves again over itself;
// a path of one byte more is refused with the message that says so, at
// open and at Save As.
TEST_F(DocumentTest, APathOfTheMostBytesSavesAndOpensAndOneMoreIsRefused) {
  // The folder's name leaves 100 bytes for the document's: 259 = folder + "/" + 100.
  ASSERT_LE(docs.path().size(), 156u) << docs.path();
  const std::string folder = docs.File(std::string(157 - docs.path().size(), 'd'));
  ASSERT_TRUE(platform::MakeDirectory(folder));
  const std::string longest = folder + "/" + std::string(97, 'n') + ".EK";
  const std::string oneMore = folder + "/" + std::string(98, 'n') + ".EK";
  ASSERT_EQ(longest.size(), 259u);
  ASSERT_EQ(oneMore.size(), 260u);
  const std::string inDocs = longest.substr(docs.path().size() + 1);

  SetTitle(u"Trave a L");
  ASSERT_TRUE(doc->DoSave(longest, true));
  const std::string saved = docs.Read(inDocs);
  ASSERT_GT(saved.size(), 24u);
  SetTitle(u"changed");
  ASSERT_TRUE(app.OpenDocumentFile(longest));
  EXPECT_EQ(std::u16string(DocumentTitle()), u"Trave a L");
  EXPECT_EQ(doc->PathName(), longest);
  ASSERT_TRUE(doc->DoFileSave());
  EXPECT_EQ(docs.Read(inDocs), saved) << "the document as it was opened";
  EXPECT_EQ(test::FolderNames(folder).size(), 2u) << "the document and its backup";
  EXPECT_TRUE(shell.boxes.empty());

  ExpectRefusedAsTooLong(oneMore);
  EXPECT_EQ(test::FolderNames(folder).size(), 2u) << "nothing made under the longer path";
}

// A document of a name as long as the folder holds opens and saves under
// its name, its backup beside it.
TEST_F(DocumentTest, ADocumentOfTheLongestNameSavesUnderItsName) {
  ASSERT_TRUE(platform::SetCurrentFolder(docs.path()));  // the name alone is its path
  const std::string name = std::string(252, 'n') + ".EK";
  ASSERT_TRUE(doc->DoSave(name, true));
  ASSERT_TRUE(app.OpenDocumentFile(name));
  SetTitle(u"changed");
  ASSERT_TRUE(doc->DoSave(name, true));
  EXPECT_EQ(test::FolderNames(docs.path()).size(), 2u) << "the document and its backup";
  EXPECT_EQ(ExtraTempFiles(), 0u);
}

TEST_F(DocumentTest, SaveAsProposesTheTitleCutAndAddsTheExtension) {
  FileDialogRequest asked;
  std::string answer = docs.File("nuovo");
  shell.fileDialog = [&](const FileDialogRequest& request, std::string& path) {
    asked = request;
    path = answer;
    return !answer.empty();
  };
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
