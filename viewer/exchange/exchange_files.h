// The files the program and the drawing viewer exchange under the viewer's
// data folder: the drawing folder "CadFiles" with the request file
// "VexShow" that names the drawings to show, and the counter file
// "Drafmont/VexApp" that numbers the runs of the programs. Their names,
// their layouts and their readers; what the program alone writes and keeps
// (the run's lock, the drawing names, the cleaning) is the store's
// (store/viewer_files.h). Nothing here reads a global: the data folder and
// the program code are arguments.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace ek {

// The drawing folder ("<data>/CadFiles") and the counter file
// ("<data>/Drafmont/VexApp") of a data folder; false (path empty) when the
// data folder is empty or the path would be over 259 bytes.
bool DrawingFolderOf(std::string_view dataFolder, std::string& path);
bool CounterFileOf(std::string_view dataFolder, std::string& path);

// ---- the counter file --------------------------------------------------------

// The last run number of a program in a counter file's text: the numbers
// of the lines that begin with the program code and "="; 0 when there is none.
int32_t LastVexCounter(std::string_view code, const char* text, int32_t length);

// The run after the last one: numbers run from 1 to 999 and then start at 1
// again, since the counter file and the drawing names hold three digits.
inline int32_t NextRunNumber(int32_t last) { return last >= 1 && last < 999 ? last + 1 : 1; }

// The counter file is read from its end: no more than its last bytes, so
// that a file that only grows (or a damaged, huge one) never costs more than
// a small read.
inline constexpr int64_t kVexCounterTailBytes = 64 * 1024;

// What the end of the counter file tells.
struct VexCounterTail {
  int32_t last = 0;       // the last run of the program in it
  bool endsLine = true;   // its last byte ends a line (or it is empty)
};

// Reads the open counter file from its end: the file only grows, a line at
// every start, and the run stands in its last line of the program, so only
// its last kVexCounterTailBytes bytes are read (from the first line that
// begins within them), whatever its size. The position is left at the end
// of the file. False when it cannot be read.
bool ReadVexCounterTail(platform::FileHandle handle, std::string_view code, VexCounterTail& tail);

// Reads the last run of the program from the counter file at the path (its
// last kVexCounterTailBytes bytes), opened without sharing; false when the
// file cannot be opened or read now.
bool ReadLastVexCounter(const std::string& path, std::string_view code, int32_t& last);

// ---- the request file --------------------------------------------------------

// The in-memory image of the request file.
struct VexShowRequest {
  int32_t first = 0;   // always 0
  int32_t second = 1;  // always 1
  char names[8][260] = {};  // drawing file names without folder; empty slots name nothing
};
static_assert(sizeof(VexShowRequest) == 2088);

// Why ReadVexShowRequest refused the request file.
enum class VexShowRefusal : int32_t {
  kNone = 0,  // read
  kMissing,   // no drawing folder, or no request file in it
  kBusy,      // it cannot be opened now (another program holds it without
              // sharing, as while it writes it), or it ended before the size
              // it had when it opened (it changes as it is read): try again
  kTooLong,   // more bytes than its ten lines can hold
  kLines,     // not exactly ten lines, each ended by CR LF
  kNumbers,   // line 1 is not "   0" or line 2 not "   1"
  kSlot,      // a line 3-10 does not begin with its slot, " 1=" to " 8="
  kName,      // a name over 259 bytes, or holding '/', "..", or a control byte
  kUnreadable,  // it opened, so no one writes it, but a read of it failed: no
                // request, and none to wait for
};

// Reads "VexShow" of the drawing folder: two lines of the numbers in 4
// characters, then eight lines of " n=" and a name, each ended by CR LF.
// The file is opened without sharing, read whole and closed at once, so that
// the writer can replace or delete it right after. On a refusal the request
// keeps what it held and line is the first wrong line (1-10, 11 for bytes
// after the tenth; 0 for the whole file). An empty folder has no request.
VexShowRefusal ReadVexShowRequest(const std::string& drawingFolder, VexShowRequest& request, int32_t& line);

}  // namespace ek
