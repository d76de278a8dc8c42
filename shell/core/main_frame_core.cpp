#include "shell/core/main_frame_core.h"

#include "platform/cp1252.h"
#include "shell/core/app.h"
#include "shell/core/seams.h"
#include "store/file_failures.h"
#include "store/shared_values.h"
#include "store/units_core.h"

namespace ek {

bool IsUnitsDialogCommand(int32_t command) {
  return (command >= 21110 && command <= 21118) || command == 21120 || command == 21122 || command == 21125 ||
         command == 21129;
}

MainFrameCore::MainFrameCore(CDOCApp& app) : app_(app) {}

void MainFrameCore::OnCreate() {
  uint32_t window = kMainWindowId;
  StoreValueGV(&window, kSvMainWindow);
}

WindowPlacement MainFrameCore::RestorePlacement(const WindowPlacement& current, int32_t screenWidth,
                                                int32_t screenHeight) {
  WindowPlacementStore store;
  store.record.left = current.left;
  store.record.top = current.top;
  store.record.right = current.right;
  store.record.bottom = current.bottom;
  store.LoadPlacement(kPlacementSection, true, screenWidth, screenHeight);
  return store.record;
}

void MainFrameCore::OnShown() {
  // A viewer the link starts opens its window over this one.
  app_.ViewerLink().raiseFrame = [this] {
    if (ShellHost* host = app_.Host()) host->RaiseMainWindow();
  };
  app_.ViewerLink().Connect();
}

void MainFrameCore::OnDestroy(const WindowPlacement& current) {
  app_.ViewerLink().Disconnect();
  app_.ViewerLink().raiseFrame = nullptr;
  WindowPlacementStore store;
  store.SavePlacement(kPlacementSection, current);
}

int64_t MainFrameCore::OnDocNotify(int32_t code) {
  // A new document in place of one whose drawings the viewer shows is shown
  // as well (its section, empty). So is the first document of a run when a
  // viewer answers: the start cleaned the drawing folder, but a viewer left
  // running by an earlier run still shows what it loaded then. With no
  // drawings in this run and no viewer connected, none shows anything to
  // replace, and none is started for it.
  const bool replaced =
      code == kNotifyNewDocument && (lastDrawingResult.drawingsFlag != 0 || app_.ViewerLink().Connected());
  if (code != kNotifyRedrawViews && !replaced) return 0;
  ShellHost* host = app_.Host();
  if (host != nullptr) host->BeginWaitCursor();
  // Item 10 writes drawings only: no output file.
  MenuItem item;
  item.itemId = kAnalysisRedrawViews;
  CommandResult result;
  seam::Analisi(item, result);
  ShowCommandErrors("", result);
  if (host != nullptr) host->EndWaitCursor();
  return 0;
}

void MainFrameCore::ShowCommandErrors(const std::string& path, CommandResult& result) {
  // A file the command could not write ends what it would have shown: the
  // write error is shown instead, and neither a cut report nor drawings that
  // may be missing are.
  if (EndFileFailures()) {
    result.captionId = 0;
    result.drawingsFlag = 0;
  }
  if (result.drawingsFlag != 0) {
    if (ShellHost* host = app_.Host()) host->SendDocNotify(kNotifyDrawingsChanged);
    app_.ViewerLink().Post(kViewerDataChanged, 0);
    lastDrawingResult = result;
  }
  if (result.captionId > 0) {
    if (ShellHost* host = app_.Host()) host->ShowTextWindow(path, result.captionId);
  }
}

void MainFrameCore::ReplayLastDrawings() {
  lastDrawingResult.captionId = 0;
  CommandResult last = lastDrawingResult;
  ShowCommandErrors("", last);
}

bool MainFrameCore::UnitsCommandEnabled(int32_t command) const {
  ShellHost* host = app_.Host();
  return IsUnitsDialogCommand(command) && host != nullptr && host->HasUnitDialogs();
}

void MainFrameCore::OnUnitsCommand(int32_t command) {
  if (!IsUnitsDialogCommand(command)) return;
  ShellHost* host = app_.Host();
  if (host != nullptr && host->HasUnitDialogs()) host->RunUnitDialog(command);
  ReplayLastDrawings();
}

void MainFrameCore::OnUnitsFileCommand(int32_t command) {
  if (command == kCmdLoadUnits) {
    LoadSaveUnitsFile(0);
    ReplayLastDrawings();
  } else if (command == kCmdSaveUnits) {
    LoadSaveUnitsFile(1);
  }
}

std::string MainFrameCore::Caption(const std::string& documentTitle) const {
  return platform::Cp1252ToUtf8(app_.AppTitle()) + " - " + documentTitle;
}

}  // namespace ek
