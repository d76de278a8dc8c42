#include "store/startup.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/folders.h"
#include "bridge/bridge.h"
#include "platform/whole_read.h"
#include "store/file_io.h"
#include "store/paths.h"
#include "store/document.h"
#include "store/file_header.h"
#include "store/units.h"
#include "store/viewer_files.h"

namespace ek {
namespace {

constexpr int32_t kBannerUnits = 128;

// The banner text blank-padded to 128 characters.
void PrepareBanner(char (&banner)[kBannerUnits]) {
  std::memset(banner, ' ', sizeof banner);
  const size_t n = std::min(std::strlen(kReportBannerText), sizeof banner - 1);
  std::memcpy(banner, kReportBannerText, n);
}

// One unit per character, a zero after the text, blanks to the end.
void WidenBanner(const char (&banner)[kBannerUnits], char16_t* out) {
  const size_t n = std::min(std::strlen(kReportBannerText), sizeof banner - 1);
  for (size_t i = 0; i < static_cast<size_t>(kBannerUnits); ++i) {
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(banner[i]));
  }
  out[n] = 0;
}

// Reads the viewer's pointer file into the data folder record; fatal when it
// is missing, no regular file, or its size does not fit the record. A larger
// file is refused before a byte of it is read.
//
// The read waits a moment for a writer that holds the file (the viewer's
// installation rewriting it). Another program may hold it far longer, and the
// file belongs to the viewer, not to this program: after that wait it is read
// without the lock, and what it holds is checked as at any read.
void ReadViewerPointer(const PathRecord& parent) {
  PathRecord pointer;
  GetFileCName(pointer, parent, kPieceVexData);
  FileHandle handle = 0;
  OpenFile(handle, pointer.text, kOpenExisting, kRead);
  std::vector<std::byte> bytes;
  bool read = false;
  if (handle != 0) {
    read = platform::ReadWholeOpenFile(handle, bytes, kPointerMaxBytes).Whole();
    CloseFile(handle, pointer.text, 0);
  } else {
    const std::string_view path(pointer.text, static_cast<size_t>(pointer.Length()));
    read = platform::ReadBoundedFile(path, kPointerMaxBytes, bytes) == platform::BoundedRead::kWhole;
  }
  const auto size = static_cast<int32_t>(bytes.size());
  if (!read || size < kPointerMinBytes) FatalError("GetDirectoryInstall");
  PathRecord& folder = GV().viewerDataFolder;
  folder = PathRecord{};
  // The last 12 bytes are not part of the folder.
  std::memcpy(folder.text, bytes.data(), static_cast<size_t>(size - kPointerTrailerBytes));
  if (folder.Length() == 0) FatalError("GetDirectoryInstall");
}

}  // namespace

char16_t* ReportBanner() { return GV().reportBanner; }

void GetDirectoryInstall(const std::string& programFile) {
  // The program's own file stands for the search for "EK.exe".
  const std::string file = programFile.empty() ? platform::OwnExecutablePath() : programFile;
  if (file.empty() || !platform::PathExists(file) || platform::IsDirectory(file)) FatalError("GetDirectoryInstall");
  const size_t slash = file.rfind('/');
  if (slash == std::string::npos) FatalError("GetDirectoryInstall");
  const std::string folder = file.substr(0, slash);
  // The program's own paths (".../Drafmont/VexData" next to the folder, its
  // "Esempi" and "System" subfolders) must fit a path record.
  if (folder.size() + 10 + 7 >= static_cast<size_t>(kPathRecordSize)) FatalError("GetDirectoryInstall");
  // The program folder must be named System, in any case.
  std::string tail = folder.size() >= 7 ? folder.substr(folder.size() - 7) : folder;
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
  if (tail != "/SYSTEM") FatalError("GetDirectoryInstall_System");
  const size_t split = folder.rfind('/');
  GVBlock& gv = GV();
  gv.programParent.Assign(folder.data(), split);
  gv.programName.Assign(folder.data() + split + 1, folder.size() - split - 1);
  ReadViewerPointer(gv.programParent);
}

void StartupFileName(StartupRecord& record, PathRecord& folder, PathRecord& fileName, const char* commandLine) {
  record = StartupRecord{};
  folder = PathRecord{};
  fileName = PathRecord{};
  // The start of the command line, up to its terminator; not used further.
  char (&copy)[128] = GV().commandLine;
  std::memset(copy, 0, sizeof copy);
  if (commandLine != nullptr) {
    size_t n = 0;
    while (n < sizeof copy - 1 && commandLine[n] != '\0') ++n;
    std::memcpy(copy, commandLine, n);
  }
  record.importFlag = 1;
  // The exchange folder is one that only the user can reach: a shared folder
  // would let anyone on the machine plant the file the start reads. Without
  // such a folder the folder stays empty and nothing is imported.
  const GVBlock& gv = GV();
  const std::string code(gv.programCode, static_cast<size_t>(LenCString(gv.programCode, 8)));
  const std::string privateFolder = platform::PrivateFolder(code.empty() ? "EK" : code);
  folder.Assign(privateFolder.data(), privateFolder.size());
  fileName.Assign(kStartupFileName);
}

void ProgramStartup(uint32_t resourceHandle, const StartupEnvironment& environment) {
  char banner[kBannerUnits];
  PrepareBanner(banner);
  GV() = GVBlock{};
  GVBlock& gv = GV();
  gv.resourceHandle = resourceHandle;
  SetProgramIdentity();
  InitPrintFont(PrintFont());
  InitUnitRecords();
  WidenBanner(banner, gv.reportBanner);
  GetDirectoryInstall(environment.programFile);
  PathRecord examples;
  GetFileCName(examples, gv.programParent, kPieceProgramEsempi);
  // A missing examples folder leaves the current folder where it was.
  platform::SetCurrentFolder(std::string_view(examples.text, static_cast<size_t>(examples.Length())));
  StartupFileName(gv.startup, gv.startupFolder, gv.startupFile, environment.commandLine.c_str());
  BumpVexCounter(gv.drawingCounter);
  // The run is this program's alone while it runs: the cleaning of another
  // program on the same folders leaves its drawings alone, and this one's
  // cleaning leaves theirs.
  ClaimDrawingRun();
  CleanDrawingFolder();
}

void LoadStartupDocument(int32_t& flag) {
  flag = 1;
  GVBlock& gv = GV();
  if (gv.startup.importFlag == 0 || gv.startupFolder.Length() == 0) return;
  std::string full(gv.startupFolder.text, static_cast<size_t>(gv.startupFolder.Length()));
  full += '/';
  full.append(gv.startupFile.text, static_cast<size_t>(gv.startupFile.Length()));
  PathRecord path;
  if (!path.Assign(full.data(), full.size())) return;
  // Only a regular file is read, never through a link and without waiting on
  // a FIFO or a device put in its place.
  const FileHandle handle = platform::FileOpenNoFollow(std::string_view(path.text, static_cast<size_t>(path.Length())));
  if (handle == 0) return;
  gv.openFile.fileMode = kFileModeExchange;
  FileHandle temp = 0;
  LoadDOC(handle, temp, flag);
  CloseFile(handle, path.text, 0);
}

}  // namespace ek
