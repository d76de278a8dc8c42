// A document file (format 100) as the framework opens it: the check, the
// load, a save and a second open that must give the same document back, then
// the calculation its settings choose, the drawings of the views it shows and
// its data and results reports. Every drawing is read back by the viewer's
// reader: one that the viewer would refuse is a finding.
//
// The calculation runs at a few points, so that an input takes milliseconds;
// an input whose last byte of the header is odd runs it at the least counts
// the program accepts instead (100 points, 20 levels), where the curves have
// as many angles and levels as a user's. The header is written over that
// byte, so it chooses the counts alone and the document stays the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "input/dispatch.h"
#include "output/cad_drawing.h"
#include "output/report_data.h"
#include "output/report_results.h"
#include "store/command_state.h"
#include "store/document.h"
#include "store/file_header.h"
#include "store/file_io.h"
#include "store/gv_block.h"
#include "tests/fixtures/document_files.h"
#include "tests/fuzz/fuzz_support.h"
#include "viewer/vexfile/vex_file.h"

namespace {

using namespace ek;

// Writes the drawing of the view as the program writes a view's file and
// reads it back as the viewer does.
void ExpectDrawingRead(ViewKind view) {
  const std::string path = fuzz::Folder() + "/drawing.TXT";
  FileHandle file = 0;
  OpenFile(file, path.c_str(), kCreateAlways, kReadWrite);
  if (file == 0) fuzz::Fail("no file for a drawing");
  CurrentLoadCondition() = view == kViewLoadConditionFirst ? 1 : 0;
  WriteVexDrawing(file, view, "T", 1);
  CloseFile(file, path.c_str(), 0);
  const std::vector<uint8_t> bytes = fuzz::ReadFile(path);
  vexfile::VexDrawing drawing;
  vexfile::VexError error;
  if (!vexfile::ParseVexFile(std::string(bytes.begin(), bytes.end()), drawing, error)) {
    fuzz::Fail("a drawing the viewer's reader refuses:", "view " + std::to_string(view) + ", " + error.message);
  }
}

// The views the calculation shows (only the section without its results),
// then the data and, with the results, the results report.
void DrawAndReport(bool calculated) {
  const DocumentSettings settings = DocSettings();
  const auto [first, second] = fuzz::ViewsOf(settings);
  if (calculated) {
    ResultsFlags() = settings.calcMethod == kMethodStaticProperties ? kResultsStatic : kResultsBending;
    ExpectDrawingRead(first);
    if (second != kViewNone) ExpectDrawingRead(second);
  } else {
    ExpectDrawingRead(kViewSection);
  }
  CurrentLoadCondition() = 0;

  const std::string path = fuzz::Folder() + "/report.txt";
  FileHandle out = 0;
  OpenFile(out, path.c_str(), kCreateAlways, kReadWrite);
  if (out == 0) fuzz::Fail("no file for a report");
  GV().openFile.outputFile = out;
  ReportDataChapter(1);
  if (calculated) ReportResultsChapterChecked(1);
  GV().openFile.outputFile = 0;
  CloseFile(out, path.c_str(), 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::RunInput([&] {
    FileHeader header;
    DocFileHeader(header);
    const bool least = size >= sizeof header && (data[sizeof header - 1] & 1) != 0;
    const std::string path = fuzz::WriteFile("input.EK", fuzz::WithHeader(data, size, &header));
    if (fixtures::OpenDocumentFile(path)) {
      fuzz::ExpectSaveAndReopenUnchanged("document");
      DrawAndReport(fuzz::RunStoredAnalysis(least ? fuzz::kLeastPoints : fuzz::kFewPoints));
    }
  });
}
