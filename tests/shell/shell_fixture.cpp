/*
 * Builds the surroundings the shell's tests run in and starts the application inside them.
 * ShellFixture lays out the folders and redirects the environment first, then DocumentCommandsTest
 * wires the commands, starts the application with FakeHost and opens a document. Run then sends
 * menu items through the shell's own dispatch, and the teardown goes in reverse, documents before
 * the application.
 */
#include "tests/shell/shell_fixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "store/caption_text.h"
#include "input/dispatch.h"
#include "input/menu_tree.h"
#include "platform/file.h"
#include "shell/core/dynamic_menus.h"
#include "store/gv_block.h"
#include "tests/support/seams/seam_doubles.h"

namespace ek::test {

void InstallApplicationCommands() {
  SeamDoubles& seams = Seams();
  seams.input = [](MenuItem& item, CommandResult& result) {
    // The dispatcher gets its own copy, so nothing it writes reaches the const caller's item;
    // menuTreeNext below passes the item itself, because the walk advances it in place.
    MenuItem m = item;
    Input(m, result);
  };
  seams.analisi = [](MenuItem& item, CommandResult& result) {
    MenuItem m = item;
    Analisi(m, result);
  };
  seams.menuTreeNext = [](MenuItem& item, int32_t kind) { MenuTreeNext(item, kind); };
  seams.menuItemState = [](const MenuItem& item, int32_t& state, int32_t kind) { MenuItemState(item, state, kind); };
  seams.captionText = &CaptionText;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

DocumentCommandsTest::DocumentCommandsTest(const std::string& document) {
  InstallApplicationCommands();
  app.viewerLink = std::make_unique<RecordingLink>(link);
  host.showTextWindow = [this](const std::string& path, int32_t) { windows.push_back(FileText(path)); };
  EXPECT_TRUE(app.InitInstance(host, StartupOptions{ProgramFile(), {}}));
  // The document is opened from a copy, so a command that saves leaves the source file as it was.
  docs.Write("doc.EK", FileText(document));
  EXPECT_TRUE(app.OpenDocumentFile(docs.File("doc.EK")));
  // Drops what the start and the opening logged, so a test sees only the link traffic of its own
  // commands.
  link.clear();
}

DocumentCommandsTest::~DocumentCommandsTest() {
  app.CloseAllDocuments();
  app.ExitInstance();
}

void DocumentCommandsTest::Run(int32_t item) {
  MenuItem chosen;
  chosen.itemId = item;
  DispatchDynamicCommand(*app.Frame(), &host, chosen, kCalculationMenu);
}

void MakeProgramTree(const TempDir& tree) {
  // Parents stand before their children, so each call has one level to make.
  for (const char* folder : {"System", "System/Esempi", "System/System", "Drafmont", "CadFiles"}) {
    platform::MakeDirectory(tree.File(folder));
  }
  tree.Write("System/EK", "");
  tree.Write("Drafmont/VexData", tree.path() + "\r\nDrafmont\r\n");
}

std::vector<std::string> TempFilesIn(const std::string& folder) {
  std::vector<platform::DirEntry> entries;
  platform::ListDirectory(folder, entries);
  std::vector<std::string> names;
  for (const platform::DirEntry& e : entries) {
    // The shortest match is "~$.TMP", six characters. The size test must come before compare: for
    // a name of two, size() - 4 would wrap round and compare would throw.
    if (e.name.rfind("~$", 0) == 0 && e.name.size() >= 6 && e.name.compare(e.name.size() - 4, 4, ".TMP") == 0) {
      names.push_back(e.name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool FakeHost::CreateMainFrame() {
  // Read before the early return, so the value is recorded for a failed creation too.
  scratchAtFrame = GV().scratchFile;
  if (!createSucceeds) return false;
  // Set before OnCreate, so HasMainWindow already answers true to whatever the frame asks while it
  // is being created.
  frame = true;
  app_.Frame()->OnCreate();
  return true;
}

int FakeHost::Count(int32_t code) const {
  return static_cast<int>(std::count(notifies.begin(), notifies.end(), code));
}

ShellFixture::ShellFixture()
    : cwd_(platform::CurrentFolder()), configEnv_("XDG_CONFIG_HOME", config.path()), tempEnv_("TMPDIR", temp.path()) {
  MakeProgramTree(tree);
}

ShellFixture::~ShellFixture() { platform::SetCurrentFolder(cwd_); }

void ShellFixture::WriteIni(const std::string& text) const {
  platform::MakeDirectory(config.File("Lorvane Software"));
  config.Write("Lorvane Software/EK.ini", text);
}

}  // namespace ek::test
