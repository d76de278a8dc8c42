#include "resources/string_ids.h"
#include "shell/core/app.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <functional>
#include <string>

#include "platform/cp1252.h"
#include "platform/file.h"
#include "shell/core/document.h"
#include "shell/core/main_frame_core.h"
#include "shell/core/profile.h"
#include "shell/core/temp_names.h"
#include "store/document.h"
#include "store/file_header.h"
#include "store/gv_block.h"
#include "store/language.h"
#include "store/process_state.h"
#include "store/shared_values.h"
#include "store/startup.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/held_child.h"
#include "tests/support/unprivileged.h"

namespace ek {
namespace {

void Put(std::string& s, int32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }

// An empty language table: its header and no entries.
std::string EmptyLanguageTable() {
  std::string s;
  for (int32_t v : {kHeaderMagic, kProgramIdentity, kLanguageKind, 100, 0, 0, 0}) Put(s, v);
  return s;
}

// "~$", six upper-case hexadecimal digits, ".TMP".
bool IsTempName(const std::string& name) {
  if (name.size() != 12 || name.compare(0, 2, "~$") != 0 || name.compare(8, 4, ".TMP") != 0) return false;
  for (size_t i = 2; i < 8; ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

const MenuNode* PopupLedBy(const MenuTree& menu, int32_t firstCommand) {
  for (const MenuNode& top : menu.popups) {
    for (const MenuNode& item : top.items) {
      if (item.popup && !item.items.empty() && item.items.front().command == firstCommand) return &item;
    }
  }
  return nullptr;
}

const MenuNode* PopupNamed(const MenuTree& menu, const std::string& text) {
  for (const MenuNode& top : menu.popups) {
    for (const MenuNode& item : top.items) {
      if (item.popup && item.text == text) return &item;
    }
  }
  return nullptr;
}

class AppTest : public test::ShellFixture {
 protected:
  ~AppTest() override {
    app.CloseAllDocuments();
    if (app.scratchOpen != 0) app.ExitInstance();
  }
  bool Start(std::vector<std::string> arguments = {}) {
    return app.InitInstance(host, StartupOptions{ProgramFile(), std::move(arguments)});
  }
  void Stop() {
    app.CloseAllDocuments();
    app.ExitInstance();
  }
  // A document file written by a first run of the program.
  void WriteDocument(const std::string& path) {
    CEKApp first;
    test::FakeHost firstHost(first);
    ASSERT_TRUE(first.InitInstance(firstHost, StartupOptions{ProgramFile(), {}}));
    ASSERT_TRUE(first.Document()->OnSaveDocument(path));
    first.CloseAllDocuments();
    first.ExitInstance();
    ASSERT_TRUE(FileExists(path));
  }

  CEKApp app;
  test::FakeHost host{app};
};

TEST_F(AppTest, StartsWithTheScratchFileBeforeTheFirstDocumentAndRemovesItAtExit) {
  host.dpi = 120;
  ASSERT_TRUE(Start());
  EXPECT_EQ(TheApp(), &app);
  EXPECT_EQ(app.programFolder, tree.File("System") + "/");
  EXPECT_EQ(app.templateResourceId, 128);
  EXPECT_EQ(app.displayScale, 125);
  EXPECT_EQ(app.Template().filterExt, ".EK");
  EXPECT_EQ(app.Template().filterName, "EK Files (*.ek)");
  EXPECT_EQ(ProfileSettings().registryKey, "Lorvane Software");

  // Shared value 13 held the scratch file when the frame and its first
  // document were made.
  EXPECT_NE(host.scratchAtFrame, 0u);
  EXPECT_EQ(host.scratchAtFrame, app.scratchFile);
  EXPECT_EQ(GV().scratchFile, app.scratchFile);
  EXPECT_EQ(app.scratchOpen, 1);
  EXPECT_EQ(GV().mainWindow, kMainWindowId);
  EXPECT_TRUE(host.acceptsDrops);
  EXPECT_EQ(host.menuChanges, 1);
  EXPECT_EQ(host.Count(kNotifyNewDocument), 1);
  EXPECT_EQ(host.Count(kNotifyRedrawViews), 0) << "no start-up import";

  const std::vector<std::string> scratch = TempFilesLeft();
  ASSERT_EQ(scratch.size(), 1u) << "only the scratch file: the new document's temporary file is gone";
  EXPECT_TRUE(IsTempName(scratch[0])) << scratch[0];
  EXPECT_EQ(app.scratchPath, temp.File(scratch[0]));
  struct stat st {};
  ASSERT_EQ(::stat(app.scratchPath.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(platform::FileOpen(app.scratchPath, platform::kOpenExisting, platform::kAccessRead), 0u)
      << "another open of the scratch file fails while the program runs";

  // The frame goes (its placement kept), then the program ends.
  WindowPlacement wp;
  wp.left = 10;
  wp.top = 20;
  wp.right = 810;
  wp.bottom = 620;
  app.Frame()->OnDestroy(wp);
  Stop();
  EXPECT_TRUE(TempFilesLeft().empty());
  EXPECT_EQ(app.scratchOpen, 0);
  const std::string ini = ReadIni();
  EXPECT_NE(ini.find("[MainDOC]\nwp.showCmd=5\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("wp.bottom=620\n"), std::string::npos) << ini;
}

TEST_F(AppTest, TheDisplayScaleRoundsAsTheSystemDoes) {
  host.dpi = 97;
  ASSERT_TRUE(Start());
  EXPECT_EQ(app.displayScale, 101) << "9700 / 96 = 101.04";
}

TEST_F(AppTest, WithoutLanguageTablesTheLanguageMenuHoldsItalianAlone) {
  ASSERT_TRUE(Start());
  ASSERT_EQ(app.printLanguages, std::vector<int32_t>{kLanguageItalian});
  const MenuNode* lingua = PopupNamed(app.mainMenu, "Lingua");
  ASSERT_NE(lingua, nullptr);
  ASSERT_EQ(lingua->items.size(), 1u) << "the placeholder is gone";
  EXPECT_EQ(lingua->items[0].command, 21189);
  EXPECT_EQ(lingua->items[0].text, "Italiano");
}

TEST_F(AppTest, EachLanguageTableAddsItsLanguageAndAChoiceIsStoredAndCheckedAlone) {
  tree.Write("System/System/EK-Inglese.LNG", EmptyLanguageTable());
  tree.Write("System/System/EK-Spagnolo.LNG", EmptyLanguageTable());
  ASSERT_TRUE(Start());
  const MenuNode* lingua = PopupNamed(app.mainMenu, "Lingua");
  ASSERT_NE(lingua, nullptr);
  ASSERT_EQ(lingua->items.size(), 3u);
  const char* const names[] = {"Italiano", "Inglese", "Spagnolo"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(lingua->items[i].command, 21189 + static_cast<int32_t>(i));
    EXPECT_EQ(lingua->items[i].text, names[i]);
  }

  app.OnPrintLanguage(21191);
  int32_t language = 0;
  LoadValueGV(&language, -kSvPrintLanguage);
  EXPECT_EQ(language, kLanguageSpanish);
  for (int32_t command = 21189; command <= 21191; ++command) {
    bool enabled = false, checked = false;
    app.OnUpdatePrintLanguage(command, enabled, checked);
    EXPECT_TRUE(enabled) << command << ": every language can be chosen";
    EXPECT_EQ(checked, command == 21191) << command;
  }
  bool enabled = true, checked = true;
  app.OnUpdatePrintLanguage(21192, enabled, checked);
  EXPECT_FALSE(enabled);
  app.OnPrintLanguage(21192);  // no such item: nothing
  LoadValueGV(&language, -kSvPrintLanguage);
  EXPECT_EQ(language, kLanguageSpanish);
}

TEST_F(AppTest, TheUnitsPopupTakesTheUnitItems) {
  ASSERT_TRUE(Start());
  const MenuNode* units = PopupLedBy(app.mainMenu, 21160);
  ASSERT_NE(units, nullptr);
  std::vector<int32_t> commands;
  for (const MenuNode& item : units->items) commands.push_back(item.separator ? -1 : item.command);
  const std::vector<int32_t> expected = {21160, 21161, -1,    21111, 21110, 21112, -1,    21113,
                                         21114, 21115, 21116, 21117, 21118, 21120, 21122, 21125, 21129};
  EXPECT_EQ(commands, expected);
  EXPECT_EQ(units->items[3].text, "&Angolo");
}

TEST_F(AppTest, AStartupImportIsRefusedAndRedrawsNothing) {
  StartupRecord record;
  PathRecord folder, file;
  StartupFileName(record, folder, file, "");
  ASSERT_GT(folder.Length(), 0);
  const std::string import = std::string(folder.text) + "/" + file.text;
  ASSERT_EQ(std::string(file.text), "AAAA.fds");
  {
    const std::string text = "any text at all";
    FILE* f = std::fopen(import.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  shell.AnswerBoxes({kIdOk});
  ASSERT_TRUE(Start());
  std::remove(import.c_str());
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, "Questa funzione non legge file di questo tipo (FdS).");
  EXPECT_EQ(shell.boxes[0].caption, "Errore");
  EXPECT_EQ(host.Count(kNotifyRedrawViews), 0);
}

TEST_F(AppTest, AScratchFileThatCannotBeMadeFailsTheStart) {
  const std::string longFolder = temp.File(std::string(249 - temp.path().size(), 'd'));
  ASSERT_EQ(longFolder.size(), 250u);
  ASSERT_TRUE(platform::MakeDirectory(longFolder));
  test::ScopedEnv longTemp("TMPDIR", longFolder);
  shell.AnswerBoxes({kIdOk});
  testing::internal::CaptureStderr();
  EXPECT_FALSE(Start());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "EK: avvio non riuscito.\n");
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].caption, "EK");
  const std::string head = "ATTENZIONE! Impossibile aprire il file \"" + longFolder + "/";
  const std::string& text = shell.boxes[0].text;
  ASSERT_EQ(text.size(), head.size() + 12 + 2) << text;
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_TRUE(IsTempName(text.substr(head.size(), 12))) << text;
  EXPECT_EQ(text.substr(text.size() - 2), "\".");
  EXPECT_EQ(app.scratchOpen, 0);
  EXPECT_FALSE(host.frame) << "no window was made";
}

TEST_F(AppTest, ADocumentOnTheCommandLineIsOpenedAndEntersTheRecentFiles) {
  test::TempDir docs;
  WriteDocument(docs.File("Sezione.EK"));
  // A relative name is taken from the folder the program started in.
  ASSERT_TRUE(platform::SetCurrentFolder(docs.path()));
  ASSERT_TRUE(Start({"Sezione.EK"}));
  EXPECT_EQ(app.Document()->PathName(), docs.File("Sezione.EK"));
  EXPECT_EQ(app.Document()->Title(), "Sezione.EK");
  EXPECT_EQ(app.Frame()->Caption(app.Document()->Title()), "EK - Sezione.EK");
  EXPECT_EQ(host.Count(kNotifyRedrawViews), 1);
  EXPECT_EQ(host.Count(kNotifyNewDocument), 0);
  EXPECT_EQ(TempFilesLeft().size(), 1u) << "the load's temporary file is gone";
  Stop();
  EXPECT_NE(ReadIni().find("[Recent File List]\nFile1=" + docs.File("Sezione.EK") + "\n"), std::string::npos)
      << ReadIni();
}

// A document of the command line that does not open says why, and the
// program starts with a new document, as after File > Apri.
TEST_F(AppTest, ADocumentThatCannotBeOpenedIsSaidAndTheProgramStartsWithANewDocument) {
  const std::string missing = temp.File("missing.EK");
  const std::string tooLong = temp.File(std::string(260 - temp.path().size(), 'x') + ".EK");
  struct Case {
    std::string path;
    std::string said;
  };
  const Case cases[] = {
      {missing, missing + "\nImpossibile aprire il file."},
      {tooLong, tooLong + "\nPercorso del file troppo lungo (al massimo 259 caratteri)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CEKApp run;
    test::FakeHost runHost(run);
    shell.boxes.clear();
    shell.AnswerBoxes({kIdOk});
    testing::internal::CaptureStderr();
    EXPECT_TRUE(run.InitInstance(runHost, StartupOptions{ProgramFile(), {c.path}}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no failed start";
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].text, c.said);
    EXPECT_TRUE(runHost.frame);
    EXPECT_EQ(runHost.Count(kNotifyNewDocument), 1);
    EXPECT_EQ(run.Document()->documentPresent, 1);
    EXPECT_TRUE(run.Document()->PathName().empty());
    EXPECT_EQ(run.Document()->Title(), "Senza nome");
    EXPECT_EQ(TempFilesLeft().size(), 1u) << "the scratch file alone";
    run.CloseAllDocuments();
    run.ExitInstance();
  }
}

// A run ended by a kill leaves its temporary files behind; the next start
// removes them, and a run's own end leaves nothing in the folder.
TEST_F(AppTest, AStartRemovesWhatAKilledRunLeftInTheTemporaryFolder) {
  const pid_t child = test::StartHeldChild([this] { return Start(); });
  ASSERT_GT(child, 0);
  ASSERT_TRUE(test::KillHeldChild(child));
  const std::vector<std::string> killed = TempFilesLeft();
  ASSERT_FALSE(killed.empty()) << "what the killed run left";

  ASSERT_TRUE(Start());
  EXPECT_EQ(TempFilesLeft(), std::vector<std::string>{app.scratchPath.substr(temp.path().size() + 1)});
  Stop();
  for (const std::string& name : test::FolderNames(temp.path())) {
    EXPECT_NE(name.substr(0, 2), "~$") << "a file of the run left: " << name;
  }
}

TEST_F(AppTest, RecentFilesComeFromTheProfileAndAFailedOneLeavesTheList) {
  test::TempDir docs;
  WriteDocument(docs.File("a.EK"));
  WriteIni("[Recent File List]\nFile1=" + docs.File("gone.EK") + "\nFile2=" + docs.File("a.EK") + "\n");
  ASSERT_TRUE(Start());
  ASSERT_EQ(app.recentFiles.Paths().size(), 2u);
  shell.AnswerBoxes({kIdOk});
  app.OnRecentFile(kCmdRecentFirst);
  ASSERT_EQ(app.recentFiles.Paths().size(), 1u) << "the file that failed to open";
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, docs.File("gone.EK") + "\nImpossibile aprire il file.");
  app.OnRecentFile(kCmdRecentFirst);
  EXPECT_EQ(app.Document()->PathName(), docs.File("a.EK"));
  EXPECT_EQ(app.recentFiles.Paths().size(), 1u);
  Stop();
  EXPECT_EQ(ReadIni(), "[Recent File List]\nFile1=" + docs.File("a.EK") + "\n");
}

// A name outside Windows-1252 is the file it names all the way: from the
// command line to the open, the title and the caption, through Salva and
// Salva con nome, into the profile's recent list and back from it; a file
// named with as many '?' beside it is never opened nor written. A name that
// a path record cannot hold whole is refused with a message, never cut.
TEST_F(AppTest, ANameOutsideWindows1252IsTheFileItNamesFromTheCommandLineToTheRecentList) {
  test::TempDir docs;
  const std::string greek = "\xCE\xA3\xCE\xB5\xCE\xBE\xE6\x96\x87.EK";  // "Σεξ文.EK"
  const std::string omega = "\xCE\xA9mega.EK";                          // "Ωmega.EK"
  WriteDocument(docs.File(greek));
  WriteDocument(docs.File("????.EK"));
  docs.Write("?mega.EK", "");
  ASSERT_TRUE(platform::FileDelete(docs.File("?mega.EK")));
  const std::string other = docs.Read("????.EK");
  ASSERT_FALSE(other.empty());

  ASSERT_TRUE(Start({docs.File(greek)}));
  EXPECT_EQ(app.Document()->PathName(), docs.File(greek));
  EXPECT_EQ(app.Document()->Title(), greek);
  EXPECT_EQ(app.Frame()->Caption(app.Document()->Title()), "EK - " + greek);

  ASSERT_TRUE(app.Document()->DoFileSave());
  EXPECT_FALSE(docs.Read(greek + ".Backup").empty()) << "Salva replaced the file of the name";

  std::string chosen = docs.File(omega);
  shell.fileDialog = [&chosen](const FileDialogRequest&, std::string& path) {
    path = chosen;
    return true;
  };
  ASSERT_TRUE(app.Document()->DoSave("", true));
  EXPECT_EQ(app.Document()->PathName(), docs.File(omega));
  EXPECT_EQ(app.Document()->Title(), omega);
  EXPECT_FALSE(docs.Read(omega).empty());
  EXPECT_FALSE(platform::PathExists(docs.File("?mega.EK")));

  // 130 Greek letters are 260 bytes: no record holds the name, and no file
  // is made under a part of it.
  std::string longName;
  for (int i = 0; i < 130; ++i) longName += "\xCE\xB1";
  chosen = docs.File(longName + ".EK");
  shell.AnswerBoxes({kIdOk});
  EXPECT_FALSE(app.Document()->DoSave("", true));
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, platform::Utf8ToCp1252(chosen) +
                                     "\nPercorso del file troppo lungo (al massimo 259 caratteri).");
  EXPECT_EQ(app.Document()->PathName(), docs.File(omega));
  Stop();
  EXPECT_NE(ReadIni().find("[Recent File List]\nFile1=" + docs.File(omega) + "\nFile2=" + docs.File(greek) + "\n"),
            std::string::npos)
      << "the paths as they are: " << ReadIni();
  std::vector<std::string> names = test::FolderNames(docs.path());
  EXPECT_EQ(names, (std::vector<std::string>{"????.EK", greek, greek + ".Backup", omega}));

  // The next run opens the document from its recent entry.
  CEKApp again;
  test::FakeHost againHost(again);
  ASSERT_TRUE(again.InitInstance(againHost, StartupOptions{ProgramFile(), {}}));
  ASSERT_EQ(again.recentFiles.Paths(), (std::vector<std::string>{docs.File(omega), docs.File(greek)}));
  EXPECT_EQ(again.recentFiles.MenuText(1).substr(0, 3), "&2 ");
  again.OnRecentFile(kCmdRecentFirst + 1);
  EXPECT_EQ(again.Document()->PathName(), docs.File(greek));
  EXPECT_EQ(again.Document()->Title(), greek);
  again.CloseAllDocuments();
  again.ExitInstance();
  EXPECT_EQ(docs.Read("????.EK"), other) << "the file of the '?' name, byte for byte";
}

// A recent name is the file it names across a restart, whatever it holds:
// a blank or a tab at its end (which the profile's reader would take off,
// and "Trave 1.EK" lies beside them to be opened in their place), an '&'
// (the menu's mark of the next letter), '=', '[' and '\' (the profile's own
// signs), a tab (where the menu's shortcut would begin) and a line break
// (where the profile's line would end). Each entry shows the whole name and
// opens exactly its file; a profile value of a line break of its own, which
// no writer writes, is left out and replaced by the next write.
TEST_F(AppTest, EveryRecentNameComesBackWholeAcrossARestartShowsWholeAndOpensItsOwnFile) {
  struct Case {
    const char* name;
    const char* shown;  // the end of the entry's menu text
  };
  const Case cases[] = {
      {"Trave 1.EK ", "/Trave 1.EK "},
      {"Trave 1.EK\t", "/Trave 1.EK\xE2\x86\x92"},
      {"R&S.EK", "/R&&S.EK"},
      {"a=b.EK", "/a=b.EK"},
      {"[MainDOC].EK", "/[MainDOC].EK"},
      {"c\\d.EK", "/c\\d.EK"},
      {"tab\there.EK", "/tab\xE2\x86\x92here.EK"},
      {"line\nbreak.EK", "/line\xE2\x8F\x8E" "break.EK"},
  };
  test::TempDir docs;
  WriteDocument(docs.File("Trave 1.EK"));
  for (const Case& c : cases) WriteDocument(docs.File(c.name));
  WriteIni("[Recent File List]\nFile1=/a/x\ry.EK\nFile2=/a/b.EK\n");
  RecentFileList old;
  old.Load();
  EXPECT_EQ(old.Paths(), std::vector<std::string>{"/a/b.EK"}) << "a carriage return of its own: no path";
  // Four names a run: each opened in the first run, the list read by the next.
  for (size_t first = 0; first < std::size(cases); first += RecentFileList::kSize) {
    {
      CEKApp run;
      test::FakeHost runHost(run);
      ASSERT_TRUE(run.InitInstance(runHost, StartupOptions{ProgramFile(), {}}));
      for (size_t i = first; i < first + RecentFileList::kSize; ++i) {
        ASSERT_TRUE(run.OpenDocumentFile(docs.File(cases[i].name))) << cases[i].name;
      }
      run.CloseAllDocuments();
      run.ExitInstance();
    }
    ResetProcessState();
    CEKApp next;
    test::FakeHost nextHost(next);
    ASSERT_TRUE(next.InitInstance(nextHost, StartupOptions{ProgramFile(), {}}));
    ASSERT_EQ(next.recentFiles.Paths().size(), RecentFileList::kSize) << ReadIni();
    for (size_t k = 0; k < RecentFileList::kSize; ++k) {
      const Case& c = cases[first + RecentFileList::kSize - 1 - k];  // newest first
      SCOPED_TRACE(c.name);
      EXPECT_EQ(next.recentFiles.Paths()[k], docs.File(c.name));
      const std::string text = next.recentFiles.MenuText(k);
      EXPECT_EQ(text.substr(0, 3), "&" + std::to_string(k + 1) + " ");
      ASSERT_GE(text.size(), std::strlen(c.shown));
      EXPECT_EQ(text.substr(text.size() - std::strlen(c.shown)), c.shown) << text;
    }
    // The oldest entry each time: the one opened goes to the top.
    for (size_t i = first; i < first + RecentFileList::kSize; ++i) {
      SCOPED_TRACE(cases[i].name);
      next.OnRecentFile(kCmdRecentLast);
      EXPECT_TRUE(shell.boxes.empty()) << shell.boxes.front().text;
      EXPECT_EQ(next.Document()->PathName(), docs.File(cases[i].name));
    }
    next.CloseAllDocuments();
    next.ExitInstance();
    ResetProcessState();
  }
  EXPECT_EQ(ReadIni().find("/a/"), std::string::npos) << "the entries of the first file replaced: " << ReadIni();
}

TEST_F(AppTest, AProfileThatCannotBeReadStartsWithTheDefaultsAndIsLeftAsItIs) {
  // What stood in place of the profile, made before the start; and whether
  // it is still the same thing after the exit.
  struct Case {
    const char* name;
    std::function<void()> make;
    std::function<bool(const struct stat&)> same;
  };
  const std::string ini = IniPath();
  const std::string head = "[Recent File List]\nFile1=/a.EK\n[MainDOC]\nwp.showCmd=3\nwp.left=10\n";
  const off_t huge = off_t{200} << 20;
  const Case cases[] = {
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0); },
       [](const struct stat& st) { return S_ISFIFO(st.st_mode); }},
      {"folder", [&] { ASSERT_TRUE(platform::MakeDirectory(ini)); },
       [](const struct stat& st) { return S_ISDIR(st.st_mode); }},
      {"200 MB of settings",
       [&] {
         WriteIni(head);
         ASSERT_EQ(::truncate(ini.c_str(), huge), 0);
       },
       [&](const struct stat& st) {
         std::string start(head.size(), '\0');
         std::FILE* f = std::fopen(ini.c_str(), "rb");
         const bool read = f != nullptr && std::fread(start.data(), 1, start.size(), f) == start.size();
         if (f != nullptr) std::fclose(f);
         return S_ISREG(st.st_mode) && st.st_size == huge && read && start == head;
       }},
  };
  platform::MakeDirectory(config.File("Lorvane Software"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    {
      CEKApp run;
      test::FakeHost runHost(run);
      testing::internal::CaptureStderr();
      ASSERT_TRUE(run.InitInstance(runHost, StartupOptions{ProgramFile(), {}}));
      EXPECT_TRUE(run.recentFiles.Paths().empty()) << "the defaults";
      WindowPlacement current;
      current.left = 50;
      current.top = 60;
      current.right = 850;
      current.bottom = 660;
      const WindowPlacement wp = run.Frame()->RestorePlacement(current, 1920, 1080);
      EXPECT_EQ(wp.left, 50);
      EXPECT_EQ(wp.showCmd, kSwHide) << "hidden until shown, as always";
      run.recentFiles.Add("/b.EK");
      run.Frame()->OnDestroy(current);
      run.CloseAllDocuments();
      shell.boxes.clear();
      shell.AnswerBoxes({kIdOk});
      run.ExitInstance();
      const std::string said = testing::internal::GetCapturedStderr();
      EXPECT_NE(said.find(ini), std::string::npos) << said;
      ASSERT_EQ(shell.boxes.size(), 1u) << "the settings of the run, not written, said once";
      EXPECT_EQ(shell.boxes[0].text, ini + "\nErrore in scrittura del file.");
    }
    struct stat st {};
    ASSERT_EQ(::lstat(ini.c_str(), &st), 0);
    EXPECT_TRUE(c.same(st)) << "left as it was";
    EXPECT_TRUE(test::TempFilesIn(config.File("Lorvane Software")).empty()) << "no new file left beside it";
    ASSERT_TRUE(::unlink(ini.c_str()) == 0 || ::rmdir(ini.c_str()) == 0);
    ResetProcessState();
  }
}

// The settings file that cannot be written at the exit (EK.ini a folder, or
// the folder that holds it read-only) loses the window's place and the
// recent documents of the run: the exit says so in one box that names the
// file, and leaves what stands there as it was, whether the run changed
// both or only one of them. A file that can be written takes them without a
// word. The box comes once the run has cleaned up:
// while it is up, nothing of the run is left in the temporary folder (its
// scratch file, its lock) nor the lock of its drawings, which an end of the
// program there (a kill, the display gone) would leave behind.
TEST_F(AppTest, ASettingsFileThatCannotBeWrittenIsSaidOnceAtTheExit) {
  const std::string ini = IniPath();
  const std::string folder = config.File("Lorvane Software");
  const std::string before = "[MainDOC]\nwp.left=10\n";
  ASSERT_TRUE(platform::MakeDirectory(folder));
  // A run that opened a document, closed its window, or both; what its exit
  // said in boxes, one a line, or what went wrong.
  const auto exitSays = [&](bool answer, bool opened = true, bool closed = true) -> std::string {
    CEKApp run;
    test::FakeHost runHost(run);
    if (!run.InitInstance(runHost, StartupOptions{ProgramFile(), {}})) return "no start";
    if (opened) run.recentFiles.Add("/b.EK");
    if (closed) {
      WindowPlacement current;
      current.right = 800;
      current.bottom = 600;
      run.Frame()->OnDestroy(current);
    }
    run.CloseAllDocuments();
    shell.boxes.clear();
    if (answer) shell.AnswerBoxes({kIdOk});
    std::string left;
    shell.whileBoxUp = [&] {
      for (const std::string& name : test::FolderNames(temp.path())) {
        if (name.starts_with("~$")) left += " " + name;
      }
      for (const std::string& name : test::FolderNames(tree.File("CadFiles"))) {
        if (name.ends_with(".LCK")) left += " CadFiles/" + name;
      }
    };
    run.ExitInstance();
    shell.whileBoxUp = nullptr;
    std::string said;
    for (const test::RecordedBox& box : shell.boxes) said += box.caption + ": " + box.text + "|";
    if (!left.empty()) said += "left while the box is up:" + left;
    return said;
  };
  const std::string box = "Errore: " + ini + "\nErrore in scrittura del file.|";

  WriteIni(before);
  EXPECT_EQ(exitSays(false), "") << "a file that can be written";
  EXPECT_NE(ReadIni().find("File1=/b.EK"), std::string::npos) << ReadIni();
  ResetProcessState();

  ASSERT_EQ(::unlink(ini.c_str()), 0);
  ASSERT_TRUE(platform::MakeDirectory(ini));
  // What the run changed: the box of the one must not stand in for the other.
  struct Changed {
    const char* name;
    bool opened, closed;
  };
  for (const Changed& c : {Changed{"the recent documents and the window", true, true},
                           Changed{"the recent documents alone, the window left where it was", true, false},
                           Changed{"the window alone", false, true}}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(exitSays(true, c.opened, c.closed), box) << "EK.ini a folder, the run changed " << c.name;
    testing::internal::GetCapturedStderr();
    struct stat st {};
    ASSERT_EQ(::lstat(ini.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << "the folder stays";
    ResetProcessState();
  }
  ASSERT_EQ(::rmdir(ini.c_str()), 0);

  // As a user who may not write the folder (the superuser may write any).
  WriteIni(before);
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  const std::string said = test::RunUnprivileged([&]() -> std::string {
    const std::string got = exitSays(true);
    return got == box ? std::string() : "the exit said \"" + got + "\"";
  });
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  EXPECT_EQ(said, "") << "its folder read-only";
  EXPECT_EQ(ReadIni(), before) << "the file as it was";
  EXPECT_TRUE(test::TempFilesIn(folder).empty()) << "no new file left beside it";
}

TEST(RecentFileList, NewestFirstAtMostFourAndLongPathsShortened) {
  RecentFileList list;
  for (const char* p : {"/a/1.EK", "/a/2.EK", "/a/3.EK", "/a/4.EK", "/a/2.EK", "/a/5.EK"}) list.Add(p);
  EXPECT_EQ(list.Paths(), (std::vector<std::string>{"/a/5.EK", "/a/2.EK", "/a/4.EK", "/a/3.EK"}));
  EXPECT_EQ(list.MenuText(0), "&1 /a/5.EK");
  list.Add("/home/utente/progetti/ponti/2024/travi/Rettangolo-300x500.EK");
  EXPECT_EQ(list.MenuText(0), "&1 /home/.../ponti/2024/travi/Rettangolo-300x500.EK") << "48 characters";
  list.Add("/home/utente/una-cartella-dal-nome-molto-lungo-davvero/Sezione.EK");
  EXPECT_EQ(list.MenuText(0), "&1 /home/.../Sezione.EK");
  EXPECT_EQ(list.MenuText(9), "");
  list.Remove(0);
  EXPECT_EQ(list.Paths().size(), 3u);
}

}  // namespace
}  // namespace ek
