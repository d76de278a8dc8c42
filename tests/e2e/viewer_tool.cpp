// ek_viewer_tool: plays EK's side for the viewer's end-to-end test.
//   ek_viewer_tool draw <program tree> [tiny]
//       starts the application layer as EK does from <program tree>/System
//       (a run numbered, the drawing folder cleaned), opens the example
//       Rettangolo-300x500.EK and shows its section view: the drawing
//       EK_nnn_SEZIONE.TXT and the request file naming it. Prints the name.
//       With "tiny", bar 1 stands at y = 1e-120 (a value far below what a
//       number field of a drawing writes);
//   ek_viewer_tool link <program tree>
//       connects as EK does (CADWindowLink), with <program tree>/System as the
//       program folder: the viewer is found or started and greeted; then the
//       data-changed code is posted. Prints the viewer's process ("pid N",
//       0 when it was found running); the connection ends with the tool;
//   ek_viewer_tool send <code>...
//       probes the viewer's socket and sends the codes in order on one
//       connection: hello and goodbye wait for their reply, 4 does not.
// Exit code 0 when everything was done, 1 otherwise (with a line on stderr).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "output/cad_drawing.h"
#include "output/result_views.h"
#include "shell/core/console_backend.h"
#include "shell/core/viewer_link.h"
#include "store/box.h"
#include "store/document.h"
#include "store/element_record.h"
#include "store/gv_block.h"
#include "store/startup.h"
#include "store/viewer_files.h"
#include "viewer/protocol/viewer_protocol.h"

namespace {

using namespace ek;

int Fail(const std::string& why) {
  std::fprintf(stderr, "ek_viewer_tool: %s\n", why.c_str());
  return 1;
}

// Starts the application layer as EK does from the tree, opens the example
// document and shows its section view: the drawing and its request file.
int Draw(const std::string& tree, bool tiny) {
  InstallBridgeBackend(&ConsoleBridgeBackend());
  StartupEnvironment environment;
  environment.programFile = tree + "/System/EK";
  ProgramStartup(0, environment);
  FileHandle none = 0;
  NewDocument(none);
  const std::string path = tree + "/System/Esempi/Rettangolo-300x500.EK";
  FileHandle file = 0;
  OpenFile(file, path.c_str(), kOpenExisting, kRead);
  if (file == 0) return Fail("cannot open " + path);
  int32_t error = 1;
  CheckDocFile(file, path.c_str(), 1, error);
  if (error == 0) {
    FileHandle temp = 0;
    LoadDOC(file, temp, error);
  }
  CloseFile(file, path.c_str(), 0);
  if (error != 0) return Fail("cannot read " + path);
  if (tiny) {
    int32_t size = 0, items = 0, state = 0;
    auto* bars = static_cast<BarElement*>(BoxPacketGet(size, items, kPkElementFirst + 3, state));
    if (bars == nullptr || bars->head.items < 1) return Fail("the example has no bars");
    BarRow bar = bars->bars[0];
    bar.y = 1e-120;
    bars->bars[0] = bar;
  }
  CommandResult result;
  ShowResultView(result, kViewSection, kViewNone);
  CloseDocument();
  VexShowRequest request;
  int32_t line = 0;
  if (result.drawingsFlag == 0 || ReadVexShowRequest(request, line) != VexShowRefusal::kNone) {
    return Fail("the section view was not written");
  }
  std::printf("%s\n", request.names[0]);
  return 0;
}

int Link(const std::string& tree) {
  InstallBridgeBackend(&ConsoleBridgeBackend());
  GV().programParent.Assign(tree.c_str());
  GV().programName.Assign("System");
  CADWindowLink link;
  link.Connect();
  if (!link.Connected()) return Fail("no viewer was found or started");
  std::printf("pid %d\n", static_cast<int>(link.LastStarted()));
  std::fflush(stdout);
  return link.Post(kViewerDataChanged, 0) == 1 ? 0 : Fail("code 4 was not posted");
}

int Send(int argc, char** argv) {
  std::string path;
  if (const int error = ViewerSocketPath(path); error != 0) return Fail(std::strerror(error));
  const int s = ProbeViewer(path);
  if (s < 0) return Fail("no viewer answers at " + path);
  int result = 0;
  for (int i = 0; i < argc; ++i) {
    ViewerFrame frame;
    frame.code = std::atoi(argv[i]);
    if (frame.code == kViewerHello || frame.code == kViewerGoodbye) {
      if (!AskViewer(s, frame.code)) result = Fail(std::string("no reply to ") + argv[i]);
    } else if (!SendViewerFrame(s, frame)) {
      result = Fail(std::string("cannot send ") + argv[i]);
    }
  }
  ::close(s);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "draw") == 0) return Draw(argv[2], false);
  if (argc == 4 && std::strcmp(argv[1], "draw") == 0 && std::strcmp(argv[3], "tiny") == 0) return Draw(argv[2], true);
  if (argc == 3 && std::strcmp(argv[1], "link") == 0) return Link(argv[2]);
  if (argc >= 3 && std::strcmp(argv[1], "send") == 0) return Send(argc - 2, argv + 2);
  return Fail("usage: ek_viewer_tool draw <program tree> | link <program tree> | send <code>...");
}
