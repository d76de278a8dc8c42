// The program-lifetime values of the application layer. Start-up clears the
// whole block before anything else runs; each module keeps its values here.
#pragma once

#include <cstdint>

#include "store/file_io.h"
#include "store/paths.h"

namespace ek {

// What the report writers and the drawing writer are writing into.
struct OpenFileState {
  FileHandle drawingFile = 0;  // the drawing file being written
  FileHandle outputFile = 0;   // where report lines go (WriteTextLine)
  int32_t fileMode = 0;        // 1 new document, 2 document file, 3 exchange file
};

// The start-up import: a flag to make its folder current (always 0), the
// import flag (1), and words that stay 0.
struct StartupRecord {
  int32_t makeFolderCurrent = 0;
  int32_t importFlag = 0;
  int32_t spare[8] = {};
};
static_assert(sizeof(StartupRecord) == 40);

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
  int32_t languageSwitch = 0;    // 1 language tables used, 0 not (until the first document), -1 recording
  char16_t reportBanner[128] = {};  // the banner of the data reports: text, a zero, blanks
  StartupRecord startup;         // the start-up import
  PathRecord startupFolder;      // its folder
  PathRecord startupFile;        // its file name
  char commandLine[128] = {};    // the start of the command line, zero-terminated
  int32_t menuGraphNumber = 0;   // the load condition of the submenu item walked last
  int32_t printSelection[2] = {0, 0};  // print the data part, print the results part (non-zero = yes)
};

// The one block of the process.
GVBlock& GV();

}  // namespace ek
