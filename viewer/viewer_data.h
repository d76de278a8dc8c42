// What the viewer shows: the drawings that the request file "VexShow" of
// the drawing folder names, read from the viewer's data folder, and the run
// of the program that wrote them. Every file is opened without sharing,
// read whole and closed at once, so that the program can replace or delete
// it right after; a file the program is writing is busy and read again
// later. No toolkit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "viewer/drawing_scene.h"
#include "viewer/exchange/exchange_files.h"

namespace ek::viewer {

// The program whose drawings and runs the viewer shows.
inline constexpr char kCountedProgram[] = "EK";

// The data folder that the pointer file "VexData" names: its text less its
// last 12 bytes (CR LF, "Drafmont", CR LF), Windows-1252. False when the file
// cannot be read, or leaves no folder or a path over 259 bytes. A file that
// another program holds as its writer is read all the same, once a read has
// waited a moment for it.
bool ReadPointerFile(const std::string& pointerFile, std::string& folder);

struct ShownDrawing {
  std::string file;   // its name in the drawing folder (Windows-1252)
  std::string title;  // the caption: the name after "EK_nnn_", without ".TXT"
  enum class State { kShown, kMissing, kRefused } state = State::kShown;
  DrawingScene scene;
  // kRefused: the reader's reason, naming the line; or why the file, which
  // opened, could not be read whole (a read that failed, or a size beyond
  // any drawing's): such a drawing is never shown cut short.
  std::string error;
};

enum class LoadOutcome {
  kShown,    // the drawings are those of the request
  kBusy,     // a file is being written: nothing changed, try again
  kRefused,  // the request file is missing or refused: nothing changed
};

class ViewerData {
 public:
  // Takes the data folder whose exchange files it reads (none for one over
  // 259 bytes; a zero byte ends it).
  explicit ViewerData(const std::string& dataFolder);

  LoadOutcome Load();
  // Why the last Load refused the request, and its line.
  VexShowRefusal Refusal() const { return refusal_; }
  int32_t RefusedLine() const { return refusedLine_; }
  const std::vector<ShownDrawing>& Drawings() const { return drawings_; }

  // The last run number of the counted program in "Drafmont/VexApp"; 0
  // when it has none (a last number that is not a run, such as -1, is
  // none), -1 when the file cannot be read now.
  int32_t LastRun() const;

 private:
  std::string dataFolder_;
  std::vector<ShownDrawing> drawings_;
  VexShowRefusal refusal_ = VexShowRefusal::kNone;
  int32_t refusedLine_ = 0;
};

// The title of a drawing file name: "EK_007_SEZIONE.TXT" gives "SEZIONE".
std::string DrawingTitle(const std::string& file);

}  // namespace ek::viewer
