#include "resources/string_ids.h"
#include "shell/core/main_frame_core.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "shell/core/app.h"
#include "shell/core/document.h"
#include "shell/core/resource_tables.h"
#include "store/gv_block.h"
#include "store/process_state.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/fake_viewer.h"
#include "tests/support/scoped_env.h"
#include "tests/support/seams/seam_doubles.h"

namespace ek {
namespace {

// Brings the application up before each test and down after it. The start does not show the frame,
// so the link's record is still empty when a test begins.
class MainFrameCoreTest : public test::ShellFixture {
 protected:
  MainFrameCoreTest() {
    // The link has to be in place before InitInstance. It writes into the fixture's vector, which
    // the tests read afterwards.
    app.viewerLink = std::make_unique<test::RecordingLink>(link);
    EXPECT_TRUE(app.InitInstance(host, StartupOptions{ProgramFile(), {}}));
    frame = app.Frame();
    // The start sends notifications of its own; dropping them lets a test compare the whole list
    // with just what it caused.
    host.notifies.clear();
  }
  ~MainFrameCoreTest() override {
    // Documents go before the application ends. Both calls run in the destructor's body, while
    // host and link still exist.
    app.CloseAllDocuments();
    app.ExitInstance();
  }

  // Declared first and so destroyed last: the link inside app refers to this vector, and host
  // refers to app.
  std::vector<std::string> link;
  CEKApp app;
  test::FakeHost host{app};
  MainFrameCore* frame = nullptr;
};

TEST_F(MainFrameCoreTest, RedrawAsksTheAnalysisForItemTenAndAnnouncesNewDrawings) {
  EXPECT_EQ(GV().mainWindow, kMainWindowId) << "the frame's window is shared value 1";
  std::vector<MenuItem> asked;
  test::Seams().analisi = [&](MenuItem& item, CommandResult& result) {
    asked.push_back(item);
    EXPECT_EQ(result.fileHandle, 0) << "item 10 writes drawings only";
    EXPECT_EQ(host.waitDepth, 1) << "under the wait cursor";
    // This flag alone brings on the announcement checked below; the frame keeps the result in
    // lastDrawingResult.
    result.drawingsFlag = 1;
  };
  EXPECT_EQ(frame->OnDocNotify(kNotifyRedrawViews), 0);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].itemId, 10);
  EXPECT_EQ(asked[0].textId, 0);
  EXPECT_EQ(asked[0].commandId, 0);
  EXPECT_EQ(asked[0].parentId, 0);
  EXPECT_EQ(host.notifies, std::vector<int32_t>{kNotifyDrawingsChanged});
  EXPECT_EQ(link, std::vector<std::string>{"post 4 0"});
  EXPECT_EQ(frame->lastDrawingResult.drawingsFlag, 1);
  // Depth 1 inside the analysis and 0 here: the wait cursor is taken back once the redraw is over.
  EXPECT_EQ(host.waitDepth, 0);

  // Every other code does nothing (but a new document's, below).
  for (int32_t code : {2, 4, 5, 6, 7, 9}) EXPECT_EQ(frame->OnDocNotify(code), 0);
  // The counts are those from before the loop, so none of the six codes reached the analysis or
  // the link.
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(link.size(), 1u);
}

TEST_F(MainFrameCoreTest, ANewDocumentInPlaceOfOneTheViewerShowsIsRedrawn) {
  std::vector<int32_t> asked;
  test::Seams().analisi = [&](MenuItem& item, CommandResult& result) {
    asked.push_back(item.itemId);
    result.drawingsFlag = 1;
  };
  // Nothing drawn yet in this run and no viewer connected (the recording
  // link reaches none): no viewer shows anything to replace.
  app.OnFileNew();
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(link.empty());
  // Sets the state that the second OnFileNew depends on: from here on drawings have been
  // announced, so a new document has something to replace.
  frame->OnDocNotify(kNotifyRedrawViews);  // the drawings of a document opened
  app.OnFileNew();
  EXPECT_EQ(host.Count(kNotifyNewDocument), 2);
  // One 10 comes from the explicit redraw and one from the second OnFileNew; the first OnFileNew
  // added none.
  EXPECT_EQ(asked, (std::vector<int32_t>{10, 10})) << "the new document's views, as after an open";
  EXPECT_EQ(link, (std::vector<std::string>{"post 4 0", "post 4 0"}));
}

// A host whose frame, once created, is shown, which connects the viewer
// link, as the window's host does.
class ShownFrameHost : public test::FakeHost {
 public:
  explicit ShownFrameHost(CDOCApp& app) : FakeHost(app), app_(app) {}
  // The base must succeed first, since OnShown is called on the frame it creates; a failure is
  // passed on without showing anything.
  bool CreateMainFrame() override {
    if (!FakeHost::CreateMainFrame()) return false;
    app_.Frame()->OnShown();
    return true;
  }

 private:
  CDOCApp& app_;
};

// A viewer that an earlier run left running (the fake, in a thread of the
// test) still shows that run's drawings; the program's own viewer link finds
// it at every start.
class ViewerLeftRunningTest : public test::ShellFixture {
 protected:
  // The body runs after the members are built, so the path is asked for with XDG_RUNTIME_DIR
  // already set to the temporary folder. That also requires runtime to stand before runtimeFolder.
  ViewerLeftRunningTest() { EXPECT_EQ(ViewerSocketPath(socketPath), 0); }

  test::TempDir runtime;
  test::ScopedEnv runtimeFolder{"XDG_RUNTIME_DIR", runtime.path()};
  test::TempDir docs;
  std::string socketPath;
};

// Whatever document a start ends with, a new one (no file named, or one
// that is no document) or one opened, the viewer that answered is told of
// its drawings: it shows the open document's section, never the earlier
// run's.
TEST_F(ViewerLeftRunningTest, EveryStartShowsTheViewerTheDrawingsOfTheDocumentItOpened) {
  {
    CEKApp first;  // writes the document; no viewer answers it
    test::FakeHost firstHost(first);
    ASSERT_TRUE(first.InitInstance(firstHost, StartupOptions{ProgramFile(), {}}));
    ASSERT_TRUE(first.Document()->OnSaveDocument(docs.File("a.EK")));
    first.CloseAllDocuments();
    first.ExitInstance();
  }
  // The name ends in .EK but the content is plain text, so the refusal has to come from reading
  // the file, not from its extension.
  docs.Write("lettera.EK", "Una lettera a un amico, non un documento.\r\n");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string said;  // the box of the start; empty: none
    int32_t notify;    // the document's notification
    const char* title;
  };
  // The second case ends like the first, with an untitled new document, but only after a box
  // giving the path and the message on two lines.
  const Case cases[] = {
      {"no file", {}, "", kNotifyNewDocument, "Senza nome"},
      {"not a document", {docs.File("lettera.EK")}, docs.File("lettera.EK") + "\nFile incompatibile.",
       kNotifyNewDocument, "Senza nome"},
      {"a document", {docs.File("a.EK")}, "", kNotifyRedrawViews, "a.EK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round stands for a separate run of the program, so state left in the process by the
    // round before must not carry over.
    ResetProcessState();
    // Has to listen before InitInstance, because ShownFrameHost connects the link while the frame
    // is being created. A new viewer per round also starts with no codes received.
    test::FakeViewer viewer(socketPath);
    ASSERT_TRUE(viewer.Listening());
    std::vector<int32_t> asked;
    test::Seams().analisi = [&](MenuItem& item, CommandResult& result) {
      asked.push_back(item.itemId);
      result.drawingsFlag = 1;
    };
    shell.boxes.clear();
    // The answer is supplied beforehand, as the box comes up inside InitInstance.
    if (!c.said.empty()) shell.AnswerBoxes({kIdOk});
    {
      CEKApp run;
      ShownFrameHost runHost(run);
      ASSERT_TRUE(run.InitInstance(runHost, StartupOptions{ProgramFile(), c.arguments}));
      std::vector<std::string> said;
      for (const auto& box : shell.boxes) said.push_back(box.text);
      EXPECT_EQ(said, c.said.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.said});
      EXPECT_EQ(run.Document()->Title(), c.title);
      // Order counts: the document's own notification comes first, then the drawings that the
      // redraw produced.
      EXPECT_EQ(runHost.notifies, (std::vector<int32_t>{c.notify, kNotifyDrawingsChanged}));
      EXPECT_EQ(asked, std::vector<int32_t>{kAnalysisRedrawViews}) << "the views of the open document";
      // The viewer receives in its own thread, so the codes may arrive after InitInstance returns;
      // wait for three, up to two seconds.
      EXPECT_TRUE(viewer.WaitForCodes(3, std::chrono::milliseconds(2000)));
      EXPECT_EQ(viewer.Codes(), (std::vector<int32_t>{kViewerProbe, kViewerHello, kViewerDataChanged}))
          << "the viewer found running is told of them";
      run.CloseAllDocuments();
      run.ExitInstance();
    }
    // The lambda refers to this round's asked, which ends with the loop body, so it is removed
    // first.
    test::Seams().analisi = nullptr;
  }
}

TEST_F(MainFrameCoreTest, WithoutDrawingsNothingIsAnnouncedAndNothingReplayed) {
  // Leaves the result as it was handed in, so no drawings flag is set and the frame has nothing to
  // announce.
  test::Seams().analisi = [](MenuItem&, CommandResult&) {};
  frame->OnDocNotify(kNotifyRedrawViews);
  int dialogs = 0;
  host.unitsDialog = [&](int32_t command) {
    EXPECT_EQ(command, 21110);
    ++dialogs;
  };
  frame->OnUnitsCommand(21110);
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(host.notifies.empty());
  EXPECT_TRUE(link.empty()) << "before any drawings a unit dialog posts nothing";
  frame->OnUnitsFileCommand(21160);  // the file dialog is cancelled
  EXPECT_TRUE(link.empty());
}

TEST_F(MainFrameCoreTest, AfterDrawingsAUnitDialogAnnouncesThemAgainWithoutATextWindow) {
  std::vector<std::pair<std::string, int32_t>> windows;
  host.showTextWindow = [&](const std::string& path, int32_t caption) { windows.emplace_back(path, caption); };
  CommandResult result;
  result.captionId = kCaptionResults;
  result.drawingsFlag = 1;
  // With both a caption and the drawings flag set, one call opens the text window and posts to the
  // viewer.
  frame->ShowCommandErrors("/tmp/report.TMP", result);
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0], std::make_pair(std::string("/tmp/report.TMP"), kCaptionResults));
  EXPECT_EQ(link, std::vector<std::string>{"post 4 0"});

  frame->OnUnitsCommand(21129);  // no dialog exists yet: only the replay
  // The menu entry is disabled, yet the command called directly still replays the drawings.
  EXPECT_FALSE(frame->UnitsCommandEnabled(21129));
  // The kept result carries no caption, which is why the replay posts again without opening a
  // second window.
  EXPECT_EQ(frame->lastDrawingResult.captionId, 0);
  EXPECT_EQ(windows.size(), 1u) << "no text window";
  EXPECT_EQ(link, (std::vector<std::string>{"post 4 0", "post 4 0"}));
  EXPECT_EQ(host.Count(kNotifyDrawingsChanged), 2);

  frame->OnUnitsFileCommand(21161);  // save: cancelled, nothing replayed
  EXPECT_EQ(link.size(), 2u);
  frame->OnUnitsFileCommand(21160);  // load: cancelled, replayed
  EXPECT_EQ(link.size(), 3u);
  // The link's count runs 2 after the cancelled save, 3 after the cancelled load, and stays 3 for
  // a command outside the units range.
  frame->OnUnitsCommand(21119);  // not a units command
  EXPECT_EQ(link.size(), 3u);

  CommandResult none;
  frame->ShowCommandErrors("", none);
  EXPECT_EQ(link.size(), 3u) << "neither caption nor drawings: nothing";
  EXPECT_EQ(windows.size(), 1u);
}

TEST_F(MainFrameCoreTest, CaptionPlacementAndTheViewerAtCreationAndEnd) {
  EXPECT_EQ(frame->Caption("Rettangolo-300x500.EK"), "EK - Rettangolo-300x500.EK");
  frame->OnShown();
  EXPECT_EQ(link, std::vector<std::string>{"connect"});
  WindowPlacement current;
  current.left = 100;
  current.top = 100;
  current.right = 900;
  current.bottom = 700;
  // No placement has been stored yet, so the current rectangle comes back, with only the show
  // command changed to hidden.
  WindowPlacement wp = frame->RestorePlacement(current, 1920, 1080);
  EXPECT_EQ(wp.showCmd, kSwHide) << "restored hidden, shown afterwards";
  EXPECT_EQ(wp.left, 100);
  EXPECT_EQ(wp.minX, -1);
  current.showCmd = kSwShowMaximized;
  current.left = 10;
  current.top = 20;
  current.right = 810;
  current.bottom = 620;
  // Stores the placement and disconnects the viewer. The restore below is given a default
  // placement, so 10 and 620 can only come from what was stored here.
  frame->OnDestroy(current);
  EXPECT_EQ(link.back(), "disconnect");
  wp = frame->RestorePlacement(WindowPlacement{}, 1920, 1080);
  EXPECT_EQ(wp.showCmd, kSwHide);
  EXPECT_EQ(wp.left, 10);
  EXPECT_EQ(wp.bottom, 620);
}

TEST(ResourceTables, TheMainMenuHoldsThePopupsAndItemsInOrder) {
  const MenuTree& menu = MainMenuResource();
  std::vector<std::string> titles;
  for (const MenuNode& popup : menu.popups) titles.push_back(popup.text);
  EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Edita", "&Inserisci", "&Analisi", "Unità", "&Strumenti",
                                              "&?"}));
  // Flattens one popup level into numbers: -1 for a separator, -2 for a nested popup, otherwise
  // the command. Nested items are compared by a call of their own.
  auto commands = [](const MenuNode& popup) {
    std::vector<int32_t> c;
    for (const MenuNode& item : popup.items) c.push_back(item.separator ? -1 : item.popup ? -2 : item.command);
    return c;
  };
  EXPECT_EQ(commands(menu.popups[0]),
            (std::vector<int32_t>{57600, 57601, 57603, 57604, -2, 57607, 57609, 57605, -1, 57616, -1, 57665}));
  EXPECT_EQ(menu.popups[0].items[0].text, "&Nuovo\tCtrl+N");
  EXPECT_EQ(menu.popups[0].items[4].text, "Lingua");
  EXPECT_EQ(commands(menu.popups[0].items[4]), std::vector<int32_t>{21188});
  EXPECT_EQ(commands(menu.popups[1]), (std::vector<int32_t>{57643, -1, 57635, 57634, 57637}));
  EXPECT_EQ(commands(menu.popups[2]), std::vector<int32_t>{21138});
  EXPECT_EQ(commands(menu.popups[3]), std::vector<int32_t>{21139});
  EXPECT_EQ(commands(menu.popups[4]), std::vector<int32_t>{-2});
  EXPECT_EQ(menu.popups[4].items[0].text, "&Unità di Misura");
  EXPECT_EQ(commands(menu.popups[4].items[0]), (std::vector<int32_t>{21160, 21161, -1}));
  EXPECT_EQ(commands(menu.popups[5]), (std::vector<int32_t>{59392, 59393}));
  EXPECT_EQ(commands(menu.popups[6]), std::vector<int32_t>{57664});
  EXPECT_EQ(FindMenuCommand(menu, 57664)->text, "Informazioni su EK");
  EXPECT_EQ(FindMenuCommand(menu, 12345), nullptr);
}

// Whole lists are compared, so order matters too. A command may have several keys: 57643 answers
// to both Ctrl+Z and Alt+Backspace.
TEST(ResourceTables, AcceleratorsToolbarAndTemplate) {
  std::vector<std::pair<std::string, int32_t>> keys;
  for (const Accelerator& a : AcceleratorResource()) keys.emplace_back(a.key, a.command);
  const std::vector<std::pair<std::string, int32_t>> expected = {
      {"Ctrl+N", 57600},    {"Ctrl+A", 57601},   {"Ctrl+S", 57603},   {"Ctrl+P", 57607},  {"Ctrl+Z", 57643},
      {"Alt+Backspace", 57643}, {"Ctrl+X", 57635}, {"Shift+Del", 57635}, {"Ctrl+C", 57634}, {"Ctrl+Ins", 57634},
      {"Ctrl+V", 57637},    {"Shift+Ins", 57637}, {"F6", 57680},      {"Shift+F6", 57681}};
  EXPECT_EQ(keys, expected);

  std::vector<std::pair<int32_t, int32_t>> buttons;
  for (const ToolbarButton& b : ToolbarResource()) buttons.emplace_back(b.command, b.image);
  // A separator is {0, -1} and takes no image number: 57603 is the fourth entry but has image 2.
  EXPECT_EQ(buttons, (std::vector<std::pair<int32_t, int32_t>>{
                         {57600, 0}, {57601, 1}, {0, -1}, {57603, 2}, {0, -1}, {57607, 3}, {57664, 4}}));

  // The fields are told apart by position, so the empty second one must be kept; dropping it would
  // shift the filter and type names by one.
  const DocTemplateStrings t = ParseTemplateString("EK\n\nEK\nEK Files (*.ek)\n.EK\nEK.Document\nEK Document");
  EXPECT_EQ(t.windowTitle, "EK");
  EXPECT_EQ(t.docName, "");
  EXPECT_EQ(t.filterName, "EK Files (*.ek)");
  EXPECT_EQ(t.filterExt, ".EK");
  EXPECT_EQ(t.fileTypeId, "EK.Document");
  EXPECT_EQ(t.fileTypeName, "EK Document");
}

TEST(ResourceTables, MalformedTablesAreRefusedWithTheLine) {
  MenuTree menu;
  std::string error;
  // Two blanks make one level, so three fit none.
  EXPECT_FALSE(ParseMenuText("POPUP\tA\n   1\tx\n", menu, error));
  EXPECT_EQ(error, "line 2: odd indentation");
  // Four blanks mean level two, but an item directly under a top popup belongs at level one.
  EXPECT_FALSE(ParseMenuText("POPUP\tA\n    1\tx\n", menu, error));
  EXPECT_EQ(error, "line 2: an item deeper than its popup");
  // Refused in turn: an item outside any popup, a command that is not a number, and an item
  // without a text.
  EXPECT_FALSE(ParseMenuText("1\tx\n", menu, error));
  EXPECT_FALSE(ParseMenuText("POPUP\tA\n  x1\ty\n", menu, error));
  EXPECT_FALSE(ParseMenuText("POPUP\tA\n  1\n", menu, error));
  // Comments and blank lines are skipped and the last line needs no line end. Command 8 steps back
  // to two blanks, so it belongs to A, whose three items are the separator, B and 8.
  EXPECT_TRUE(ParseMenuText("# c\n\nPOPUP\tA\n  SEPARATOR\n  POPUP\tB\n    7\tz\n  8\tw", menu, error)) << error;
  ASSERT_EQ(menu.popups.size(), 1u);
  EXPECT_EQ(menu.popups[0].items.size(), 3u);
  EXPECT_EQ(menu.popups[0].items[2].command, 8);
  std::vector<Accelerator> table;
  EXPECT_FALSE(ParseAcceleratorText("Ctrl+N 57600\n", table, error));
  std::vector<ToolbarButton> buttons;
  EXPECT_FALSE(ParseToolbarText("57600\nnew\n", buttons, error));
  EXPECT_EQ(error, "line 2: expected a command or SEPARATOR");
}

}  // namespace
}  // namespace ek
