// Program start-up: identity, print font, unit records, the report banner,
// the program folders and the viewer's data folder, the current folder, the
// start-up import file, the viewer's drawing counter and drawing folder.
//
// The program must run from a folder named System (any case), whose parent P
// holds the viewer's pointer file P/Drafmont/VexData: the text of that file
// without its last 12 bytes is the viewer's data folder. The current folder
// becomes the program folder's Esempi subfolder; the language tables lie in
// its System subfolder.
#pragma once

#include <cstdint>
#include <string>

#include "store/gv_block.h"
#include "store/paths.h"

namespace ek {

// What the start-up takes from the process; empty fields stand for the
// running process (its executable from /proc/self/exe, no command line).
struct StartupEnvironment {
  std::string programFile;  // the program's executable (its path, UTF-8)
  std::string commandLine;  // the process's command line (UTF-8, as the system gives it)
};

// The start-up import's fixed file name; its folder is the user's private
// folder (platform::PrivateFolder with the program code).
inline constexpr const char* kStartupFileName = "AAAA.fds";
// Size limits of the viewer's pointer file: the folder text and its 12
// trailing bytes must fit a path record, and the folder must not be empty.
inline constexpr int32_t kPointerTrailerBytes = 12;
inline constexpr int32_t kPointerMinBytes = kPointerTrailerBytes + 1;
inline constexpr int32_t kPointerMaxBytes = kPathRecordSize;

// Called once, before anything else of the application layer: clears the
// GVBlock and sets every program-lifetime value. A program that cannot find
// itself, that does not run from a folder named System, or whose viewer
// pointer file is missing or does not fit its record, stops with the fatal
// "GetDirectoryInstall" or "GetDirectoryInstall_System".
void ProgramStartup(uint32_t resourceHandle, const StartupEnvironment& environment = {});

// The report banner: 128 units, the text (49 units), a zero, then blanks.
char16_t* ReportBanner();
// The banner's text as it is widened into ReportBanner.
inline constexpr const char* kReportBannerText = " EK versione 13.20 - Lorvane Software (1996-2026)";

// Finds the program folder's parent and name and the viewer's data folder
// (part of ProgramStartup).
void GetDirectoryInstall(const std::string& programFile = {});

// Clears and sets the start-up record, folder and file name; copies the
// first 128 bytes of the command line, up to its terminator (part of
// ProgramStartup).
void StartupFileName(StartupRecord& record, PathRecord& folder, PathRecord& fileName, const char* commandLine);

// Called after the first document exists: flag 1, then, when the start-up
// import file opens, the flag of LoadDOC on it as an exchange file.
void LoadStartupDocument(int32_t& flag);

}  // namespace ek
