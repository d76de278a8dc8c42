// The program's side of the files it shares with the drawing viewer under
// the viewer's data folder (GVBlock::viewerDataFolder), as this program
// (GVBlock::programCode) in its run (the drawing counter): the counter file
// "Drafmont/VexApp" that numbers the runs, the run's lock, the names of the
// drawing files, the request file "CadFiles/VexShow", and the cleaning of
// the drawing folder. The files' names, layouts and readers are
// viewer/exchange/exchange_files.h, which the viewer links as well.
#pragma once

#include <cstdint>

#include "store/paths.h"
#include "viewer/exchange/exchange_files.h"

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

// Reads the last run of this program from the counter file's end (its last
// kVexCounterTailBytes bytes), opened without sharing; false when the file
// cannot be opened or read now.
bool ReadLastVexCounter(const PathRecord& path, int32_t& last);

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

// Writes "VexShow" in the drawing folder: the two numbers in 4 characters,
// then " n=" and the name of each of the 8 slots (none for a name that holds
// a line end); nothing when it cannot be created.
void WriteVexShowRequest(const VexShowRequest& request);

// Reads "VexShow" of the drawing folder, the form WriteVexShowRequest
// writes (ReadVexShowRequest of the exchange files).
VexShowRefusal ReadVexShowRequest(VexShowRequest& request, int32_t& line);

// Deletes the request file and the drawing files of the drawing folder,
// but for the drawings of runs that another running program holds, and the
// request file while it names one of them; then the lock files of runs that
// nobody holds any longer.
void CleanDrawingFolder();

}  // namespace ek
