// The program-lifetime values of the application layer. Start-up clears the
// whole block before anything else runs; each module keeps its values here.
#pragma once

#include <cstdint>

#include "store/files.h"

namespace ek {

// What the report writers and the drawing writer are writing into.
struct OpenFileState {
  FileHandle drawingFile = 0;  // the drawing file being written
  FileHandle outputFile = 0;   // where report lines go (WriteTextLine)
  int32_t fileMode = 0;        // 1 new document, 2 document file, 3 exchange file
};

struct GVBlock {
  uint32_t mainWindow = 0;      // owner of the message boxes (shared value 1)
  uint32_t resourceHandle = 0;  // the program's resource handle
  FileHandle scratchFile = 0;   // the program-lifetime scratch file (shared value 13)
  int32_t constant8 = 0;        // shared value -2
  int32_t version = 0;          // carried by the file headers
  int32_t formatWord1 = 0;
  int32_t formatWord2 = 0;
  char programCodeWord[4] = {};  // the program code, blank-padded
  char programCode[8] = {};      // the program code, zero-terminated ("EK")
  PathRecord programParent;      // the program folder's parent
  PathRecord programName;        // the program folder's own name
  PathRecord viewerDataFolder;   // the viewer's data folder
  OpenFileState openFile;
  int32_t drawingCounter = 0;    // the run number of the viewer's drawing files
};

// The one block of the process.
GVBlock& GV();

}  // namespace ek
