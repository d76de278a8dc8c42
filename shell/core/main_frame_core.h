// The main frame's work that needs no toolkit: its notification message, the
// reaction to a command's result, the units commands, its caption and its
// placement in the profile. The window itself is the toolkit's.
#pragma once

#include <cstdint>
#include <string>

#include "commands/command_result.h"
#include "shell/core/profile.h"

namespace ek {

class CDOCApp;

// The main window's id as the application layer keeps it (shared value 1).
inline constexpr uint32_t kMainWindowId = 1;
// The item of the analysis dispatcher that redraws the result views, which
// the frame itself asks for.
inline constexpr int32_t kAnalysisRedrawViews = 10;

class MainFrameCore {
 public:
  explicit MainFrameCore(CDOCApp& app);

  // The frame was created: its window becomes shared value 1.
  void OnCreate();
  // The placement to give the new frame: the profile's "MainDOC" over the
  // frame's current one, hidden (the frame is shown afterwards).
  WindowPlacement RestorePlacement(const WindowPlacement& current, int32_t screenWidth, int32_t screenHeight);
  // The frame is shown: the viewer link connects (starting the viewer, after
  // which the host raises the main window again).
  void OnShown();
  // The frame goes: the viewer says goodbye (and the link raises no window
  // any more) and the placement is kept.
  void OnDestroy(const WindowPlacement& current);

  // The notification message; returns 0. Code 8 redraws the result views;
  // so does code 1 (a new document) once the viewer has been told of
  // drawings in this run, or while a viewer is connected, so that it does
  // not go on showing those of a document that is not open (the one given
  // up, or one of an earlier run that the viewer still holds).
  int64_t OnDocNotify(int32_t code);
  // After a command: drawings changed (code 5, the viewer told, the result
  // kept), then the host's text window of the caption id on the path.
  void ShowCommandErrors(const std::string& path, CommandResult& result);
  // 21110-21129: the host's unit dialog, then the last drawings are
  // announced again.
  void OnUnitsCommand(int32_t command);
  // Whether the host has the unit dialogs.
  bool UnitsCommandEnabled(int32_t command) const;
  // 21160 load (then as after a unit dialog), 21161 save.
  void OnUnitsFileCommand(int32_t command);

  // "EK - <title>", UTF-8 (the title is, shell/core/document.h).
  std::string Caption(const std::string& documentTitle) const;

  CommandResult lastDrawingResult;

  static constexpr const char* kPlacementSection = "MainDOC";

 private:
  void ReplayLastDrawings();
  CDOCApp& app_;
};

// The units commands that open a unit dialog.
bool IsUnitsDialogCommand(int32_t command);

}  // namespace ek
