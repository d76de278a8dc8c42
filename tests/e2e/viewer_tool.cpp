// ek_viewer_tool: plays EK's side for the viewer's end-to-end test.
//   ek_viewer_tool draw <data folder>
//       numbers a run in Drafmont/VexApp, then writes the section drawing of
//       a 300 x 500 rectangle with four bars as EK_nnn_SEZIONE.TXT into
//       CadFiles with the drawing writer, and the request file naming it;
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
#include <numbers>
#include <string>

#include "output/cad_drawing.h"
#include "output/vex_entities.h"
#include "output/vex_writer.h"
#include "platform/file.h"
#include "shell/core/console_backend.h"
#include "shell/core/viewer_link.h"
#include "shell/core/viewer_protocol.h"
#include "store/file_header.h"
#include "store/gv_block.h"
#include "store/viewer_files.h"

namespace {

using namespace ek;

int Fail(const std::string& why) {
  std::fprintf(stderr, "ek_viewer_tool: %s\n", why.c_str());
  return 1;
}

void Text(double x, double y, const char* text, int32_t anchor) {
  std::u16string units(text, text + std::strlen(text));
  CurrentDrawingState().textAnchor = anchor;
  WriteVexText(x, y, 0, units.data(), static_cast<int32_t>(units.size()));
}

// The section seen as the section drawing shows it, every point (x, y) as
// (-x, -y): the outline of the concrete, its two dimensions, the four bars
// of 20 mm with their centres 40 mm from the edges, the axes, and a legend.
void Section() {
  DrawingState& s = CurrentDrawingState();
  s.xmin = -0.15;
  s.xmax = 0.15;
  s.ymin = -0.25;
  s.ymax = 0.25;
  s.drawingSize = 0.5;
  // Axes.
  s.colour = 1;
  s.lineType = 1;
  s.sizeFactor = 0.75;
  WriteVexLine(0.2, 0, -0.2, 0);
  WriteVexLine(-0.175, -0.0075, -0.2, 0);
  WriteVexLine(-0.175, 0.0075, -0.2, 0);
  Text(-0.2, 0, "X", 8);
  WriteVexLine(0, 0.3, 0, -0.3);
  WriteVexLine(-0.0075, -0.275, 0, -0.3);
  WriteVexLine(0.0075, -0.275, 0, -0.3);
  Text(0, -0.3, "Y", 6);
  // The concrete: a closed outline and its dimensions.
  s.colour = 8;
  s.lineType = 2;
  s.sizeFactor = 1.0;
  const double x[] = {-0.15, 0.15, 0.15, -0.15};
  const double y[] = {-0.25, -0.25, 0.25, 0.25};
  WriteVexPolyline(x, y, 4, 1);
  s.sizeFactor = 0.5;
  const double width = 0.3;
  const double height = 0.5;
  WriteVexDimension(-0.15, -0.375, 0, &width, 1);
  WriteVexDimension(0.275, -0.25, std::numbers::pi / 2, &height, 1);
  // The bars.
  s.colour = 11;
  s.pointStyle = 1;
  s.sizeFactor = 0.75 * 0.02 / 0.016;
  for (const auto& [bx, by] : {std::pair{0.11, 0.21}, {-0.11, 0.21}, {-0.11, -0.21}, {0.11, -0.21}}) WriteVexPoint(bx, by, 0);
  // The legend.
  s.colour = 10;
  s.textStyle = 1;
  s.sizeFactor = 0.6;
  Text(0.6, 0, "SEZIONE IN CALCESTRUZZO", 3);
  s.sizeFactor = 1.0;
}

int Draw(const std::string& folder) {
  SetProgramIdentity();
  GV().viewerDataFolder.Assign(folder.c_str());
  int32_t run = 0;
  BumpVexCounter(run);
  DrawingCounter() = run;
  char name[64];
  std::snprintf(name, sizeof name, "EK_%03d_SEZIONE.TXT", run);
  const std::string path = folder + "/CadFiles/" + name;
  const platform::FileHandle file = platform::FileOpen(path, platform::kCreateAlways, platform::kAccessReadWrite);
  if (file == 0) return Fail("cannot create " + path);
  SetCadDrawingForTests([](int32_t) { Section(); });
  const std::string title = std::string(name, std::strlen(name) - 4);
  WriteVexDrawing(file, kViewEmpty, title.c_str(), static_cast<int32_t>(title.size()));
  platform::FileClose(file);
  VexShowRequest request;
  std::snprintf(request.names[0], sizeof request.names[0], "%s", name);
  WriteVexShowRequest(request);
  std::printf("%s\n", name);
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
  if (argc == 3 && std::strcmp(argv[1], "draw") == 0) return Draw(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "link") == 0) return Link(argv[2]);
  if (argc >= 3 && std::strcmp(argv[1], "send") == 0) return Send(argc - 2, argv + 2);
  return Fail("usage: ek_viewer_tool draw <data folder> | link <program tree> | send <code>...");
}
