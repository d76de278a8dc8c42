// Files shared with the drawing viewer under its data folder: the counter
// file "Drafmont/VexApp" that numbers the runs of the program, the names of
// the drawing files, the request file "CadFiles/VexShow", and the cleaning
// of the drawing folder.
#pragma once

#include <cstdint>

#include "store/files.h"

namespace ek {

// The number of the current program run (in the GVBlock); every drawing
// file name of the run carries it.
int32_t& DrawingCounter();

// The viewer's drawing folder ("/CadFiles") and counter file
// ("/Drafmont/VexApp") under its data folder; false when no data folder is set.
bool DrawingFolderPath(PathRecord& path);
bool VexCounterFilePath(PathRecord& path);

// The last run number of this program in a counter file's text: the numbers
// of the lines that begin with the program code and "="; 0 when there is none.
int32_t LastVexCounter(const char* text, int32_t length);

// The run after the last one: numbers run from 1 to 999 and then start at 1
// again, since the counter file and the drawing names hold three digits.
inline int32_t NextRunNumber(int32_t last) { return last >= 1 && last < 999 ? last + 1 : 1; }

// The counter file is read from its end: no more than its last bytes, so
// that a file that only grows (or a damaged, huge one) never costs more than
// a small read.
inline constexpr int64_t kVexCounterTailBytes = 64 * 1024;

// Opens or creates the counter file, appends the line of the next run (after
// a line end when the file's last line has none) and returns its number (0
// when the file cannot be opened or read). The last run is that of the last
// line of this program within the file's last kVexCounterTailBytes bytes.
void BumpVexCounter(int32_t& run);
// When the counter file is missing: creates it with the next run's line and
// makes that the drawing counter (and claims it, ClaimDrawingRun). An
// existing file is left alone.
void CreateVexCounterFile();

// Programs that share the data folder (two started from one program tree)
// tell each other their runs: each holds, while it runs, the lock of its
// run's lock file "CadFiles/<code>_nnn.LCK", and the cleaning of the drawing
// folder leaves the drawings of runs locked elsewhere alone. The lock goes
// when the program ends, however it ends.
inline constexpr const char* kRunLockSuffix = ".LCK";
// Takes the lock of the drawing counter's run. When another running program
// holds that run, the counter file gives the next one (BumpVexCounter; when
// it gives none, the number after), which becomes the drawing counter, until
// a free run is found. A lock held before, of another run, is given up.
void ClaimDrawingRun();
// Gives the run's lock up and removes its lock file (at the program's end).
void ReleaseDrawingRun();
// True when another running program holds the run's lock.
bool RunHeldElsewhere(int32_t run);

// The name stem of a drawing file: program code, "_", the three-digit run
// number, "_", the caption's text in Windows-1252; zero-terminated and cut to
// capacity - 1 bytes. length excludes the terminator.
void VexFileName(int32_t captionId, char* name, int32_t capacity, int32_t& length);

// The in-memory image of the request file.
struct VexShowRequest {
  int32_t first = 0;   // always 0
  int32_t second = 1;  // always 1
  char names[8][260] = {};  // drawing file names without folder; empty slots name nothing
};
static_assert(sizeof(VexShowRequest) == 2088);

// Writes "VexShow" in the drawing folder: the two numbers in 4 characters,
// then " n=" and the name of each of the 8 slots (none for a name that holds
// a line end); nothing when it cannot be created.
void WriteVexShowRequest(const VexShowRequest& request);

// Why ReadVexShowRequest refused the request file.
enum class VexShowRefusal : int32_t {
  kNone = 0,  // read
  kMissing,   // no drawing folder, or no request file in it
  kBusy,      // open without sharing elsewhere (being written): try again
  kTooLong,   // more bytes than its ten lines can hold
  kLines,     // not exactly ten lines, each ended by CR LF
  kNumbers,   // line 1 is not "   0" or line 2 not "   1"
  kSlot,      // a line 3-10 does not begin with its slot, " 1=" to " 8="
  kName,      // a name over 259 bytes, or holding '/', "..", or a control byte
};

// Reads "VexShow" of the drawing folder, the form WriteVexShowRequest
// writes. The file is opened without sharing, read whole and closed at once,
// so that the writer can replace or delete it right after. On a refusal the
// request keeps what it held and line is the first wrong line (1-10, 11 for
// bytes after the tenth; 0 for the whole file).
VexShowRefusal ReadVexShowRequest(VexShowRequest& request, int32_t& line);

// Deletes the request file and the drawing files of the drawing folder,
// but for the drawings of runs that another running program holds, and the
// request file while it names one of them; then the lock files of runs that
// nobody holds any longer.
void CleanDrawingFolder();

}  // namespace ek
