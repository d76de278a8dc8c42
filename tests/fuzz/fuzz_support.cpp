/*
 * Runs one input of a fuzz target in a process whose shell, folder and scratch file are made once
 * and whose document state is reset for each input. RunInput calls Begin, the target's body and
 * Finish in that order, and a fatal error thrown by the shell ends in Fail, which aborts. The
 * answers to lists and file dialogs are shared variables that Begin clears; the counts of memory
 * blocks and open files taken at set-up are what Finish compares with. The other functions serve
 * the bodies: files in the run's folder, comparisons after a save, unit formatting and the
 * calculation the document's settings choose.
 */
#include "tests/fuzz/fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "bridge/bridge.h"
#include "resources/string_ids.h"
#include "run/run_driver.h"
#include "engine/section_model.h"
#include "engine/section_props.h"
#include "input/material_check.h"
#include "platform/file.h"
#include "platform/memory.h"
#include "run/section_reader.h"
#include "store/box.h"
#include "store/byte_appender.h"
#include "store/document.h"
#include "store/file_header.h"
#include "store/file_io.h"
#include "store/gv_block.h"
#include "store/material_record.h"
#include "store/memory_blocks.h"
#include "store/messages.h"
#include "store/process_state.h"
#include "store/ucstring.h"
#include "store/units.h"
#include "tests/fixtures/document_files.h"

// Declared by hand because the sanitizer runtime supplies it; a target linked without that runtime
// does not link.
extern "C" void __sanitizer_print_stack_trace();

namespace ek::fuzz {
namespace {

// The entry that a list picks (AnswerListsWith).
int32_t g_listChoice = 0;
// The path the file dialog answers with; empty stands for Cancel.
std::string g_fileChoice;

// The shell of a fuzz run: every box is answered (Yes to a question), lists
// pick the entry set for the input (none: cancelled), progress never
// cancels, and a fatal error stops the run.
class FuzzBackend final : public BridgeBackend {
 public:
  // Throws instead of returning, so the code that raised the error does not go on. The stack is
  // printed first because the throw unwinds it before RunInput catches the stop.
  void FatalError(std::string_view identifier) override {
    if (std::getenv("EK_FUZZ_VERBOSE") != nullptr) __sanitizer_print_stack_trace();
    throw FatalStop{std::string(identifier)};
  }
  int32_t ShowDlgInput(MaskPointer, int32_t) override { Fail("an input form opened while a file was read"); }
  int32_t ShowMaskInput(MaskPointer, int32_t) override { Fail("a grid dialog opened while a file was read"); }
  int32_t ShowMessageBox(uint32_t, std::string_view text, std::string_view, uint32_t type) override {
    // EK_FUZZ_VERBOSE=1 shows the boxes, to see why an input was refused.
    static const bool verbose = std::getenv("EK_FUZZ_VERBOSE") != nullptr;
    if (verbose) std::fprintf(stderr, "box: %.*s\n", static_cast<int>(text.size()), text.data());
    // Only the low four bits are compared, so other bits set in the type do not hide a question.
    return (type & 0xF) == kMbYesNo ? kIdYes : kIdOk;
  }
  void ShowErrorStream(uint32_t, int32_t) override {}
  int32_t ShowSelectList(const std::string*, int32_t count, int32_t, int32_t) override {
    // Entries count from 1. With three entries a choice of 3 picks the last, while 0 or 5 gives 0,
    // the cancelled answer.
    return g_listChoice >= 1 && g_listChoice <= count ? g_listChoice : 0;
  }
  int32_t Progress(std::string_view, int32_t, int32_t) override { return 0; }
  bool RunFileDialog(const FileDialogRequest&, std::string& path) override {
    path = g_fileChoice;
    return !path.empty();
  }
};

// The counts are the level every input must come back to, not limits.
struct Process {
  std::string folder;
  FileHandle scratch = 0;  // the shell's scratch file, open for the whole run
  size_t blocks = 0;
  size_t files = 0;
};

// The folder of the run, removed at the end (a process that libFuzzer ends
// on a finding leaves it behind).
std::string g_folder;

// Runs from atexit, where an exception would end the process, so the overload that reports through
// an error code is used.
void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
}

// The initialiser runs once, on the first call, and the object is never deleted, so references to
// it and to its folder stay valid. Fail may be called inside it because Fail does not come back
// here.
Process& TheProcess() {
  static Process* process = [] {
    static FuzzBackend backend;
    InstallBridgeBackend(&backend);
    auto* p = new Process;
    const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    // mkdtemp writes the final name over the X's in this buffer, so the string must be writable
    // and holds the real path afterwards.
    std::string pattern = std::string(base) + "/ek-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) Fail("no folder for the fuzz run's files");
    p->folder = pattern;
    g_folder = pattern;
    ::mkdir((p->folder + "/System").c_str(), 0700);
    ::mkdir((p->folder + "/System/System").c_str(), 0700);
    std::atexit(RemoveFolder);
    ResetProcessState();
    const std::string scratch = p->folder + "/scratch.TMP";
    OpenFile(p->scratch, scratch.c_str(), kCreateAlways, kReadWrite);
    if (p->scratch == 0) Fail("no scratch file");
    // Taken after the scratch file is opened, so that file belongs to the level and Finish does
    // not report it.
    p->blocks = platform::MemLiveBlocks();
    p->files = platform::OpenFileCount();
    return p;
  }();
  return *process;
}

}  // namespace

// Aborts rather than exits or throws, so that libFuzzer takes it as a crash and keeps the input.
// The texts are views without a closing zero, hence the explicit lengths.
void Fail(std::string_view what, std::string_view detail) {
  std::fprintf(stderr, "\n*** EK fuzz finding: %.*s %.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

const std::string& Folder() { return TheProcess().folder; }

void AnswerListsWith(int32_t index) { g_listChoice = index; }

void AnswerFileDialogsWith(const std::string& path) { g_fileChoice = path; }

// Clears the answers too, so a body must set its own after this call. The fields are filled after
// the reset, which would otherwise come on top of them.
void Begin() {
  Process& p = TheProcess();
  ResetProcessState();
  g_listChoice = 0;
  g_fileChoice.clear();
  // The scratch file the shell keeps for the whole run (the error window's).
  GV().scratchFile = p.scratch;
  SetProgramIdentity();
  InitPrintFont(PrintFont());
  InitUnitRecords();
  GVBlock& gv = GV();
  gv.programParent.Assign(p.folder.c_str());
  gv.programName.Assign("System");
  FileHandle none = 0;
  NewDocument(none);
}

// A body that returns early still reaches Finish, so it must have released its own blocks and
// files by then. Only FatalStop is caught here.
int RunInput(const std::function<void()>& body) {
  Begin();
  try {
    body();
  } catch (const FatalStop& stop) {
    Fail("fatal stop", stop.identifier);
  }
  Finish();
  return 0;
}

// The document is closed and the state reset before counting, since what they hold would otherwise
// count as left over. The test is for equality, so a count below the starting level fails as well.
void Finish() {
  Process& p = TheProcess();
  CloseDocument();
  ResetProcessState();
  if (platform::MemLiveBlocks() != p.blocks) Fail("a memory block was left allocated");
  if (platform::OpenFileCount() != p.files) Fail("a file was left open");
}

std::string WriteFile(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) Fail("cannot write", path);
  // The size is tested first, so an empty input with a null pointer gives an empty file without a
  // call to fwrite.
  if (size > 0 && std::fwrite(data, 1, size, f) != size) Fail("cannot write", path);
  std::fclose(f);
  return path;
}

std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  return WriteFile(name, bytes.data(), bytes.size());
}

// A file that cannot be opened gives the same empty result as an empty file.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  uint8_t buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

// The length never changes: an input shorter than a header is left as it is, so the readers also
// meet truncated files.
std::vector<uint8_t> WithHeader(const uint8_t* data, size_t size, const void* header) {
  std::vector<uint8_t> bytes(data, data + size);
  if (bytes.size() >= sizeof(FileHeader)) std::memcpy(bytes.data(), header, sizeof(FileHeader));
  return bytes;
}

// The document as bytes that can be compared. Packets go in by ascending code, not by their place
// in the box, so a save that only reorders them makes no difference.
std::vector<uint8_t> SavedImage() {
  std::vector<std::byte> out;
  AppendBytes(out, &DocSettings(), sizeof(DocumentSettings));
  AppendBytes(out, DocumentTitle(), kTitleUnits * 2);
  AppendBytes(out, &PrintFont(), sizeof(PrintFontRecord));
  AppendUdMBlock(out);
  const Box& box = DocumentBox();
  for (int32_t code = 1000; code < 6000; ++code) {
    if (PacketCodeKind(code) != 1) continue;
    const int32_t index = BoxFindPacket(box, code);
    if (index == 0) continue;
    const PacketDescriptor& d = BoxDescriptorAt(box, index);
    AppendInt(out, d.code);
    AppendInt(out, d.size);
    AppendInt(out, d.items);
    AppendInt(out, d.state);
    // The packet's content goes in, not its block handle, which may differ after a reopen.
    AppendBytes(out, BlockData(d.data), static_cast<size_t>(d.size));
  }
  const auto* p = reinterpret_cast<const uint8_t*>(out.data());
  return std::vector<uint8_t>(p, p + out.size());
}

// The first image is taken before the file is opened again, because that replaces the current
// document. On return the reopened document is the current one.
void ExpectSaveAndReopenUnchanged(const char* reader) {
  const std::vector<uint8_t> loaded = SavedImage();
  const std::string path = Folder() + "/saved.EK";
  if (!fixtures::SaveDocumentFile(path)) Fail("the document read by this reader cannot be saved:", reader);
  if (!fixtures::OpenDocumentFile(path)) {
    if (std::getenv("EK_FUZZ_VERBOSE") != nullptr) std::filesystem::copy_file(path, "ek-fuzz-saved.EK",
                                                                              std::filesystem::copy_options::overwrite_existing);
    Fail("the document read by this reader, once saved, cannot be opened again:", reader);
  }
  const std::vector<uint8_t> reopened = SavedImage();
  if (reopened != loaded) {
    // When one image is the beginning of the other, the position is the shorter length: 4 for
    // images of 4 and 6 bytes that agree so far.
    size_t at = 0;
    while (at < loaded.size() && at < reopened.size() && loaded[at] == reopened[at]) ++at;
    Fail("the document read by this reader comes back changed after a save:",
         std::string(reader) + ", first difference at byte " + std::to_string(at) + " of the image (" +
             std::to_string(loaded.size()) + " and " + std::to_string(reopened.size()) + " bytes)");
  }
}

// Compares no results: it makes the formatting code run with the unit records the input left.
// Group 0 both starts and ends the walk.
void FormatWithEveryUnit() {
  int32_t group = 0;
  const double values[3] = {-12345.678, 0.5, 1e-3};
  for (UnitGroupNext(group); group != 0; UnitGroupNext(group)) {
    for (double value : values) {
      char16_t text[128];
      const int32_t width = 14, storage = kStorageReal8, bytes = 8, trim = 1;
      MKRowToUCString(text, 128, kStrIncompatible, &value, &width, &storage, &bytes, &group, &trim, 1);
    }
    char16_t symbol[16];
    int32_t length = 0;
    ValuesUdM(group, symbol, length);
  }
  for (int32_t composite : {-1100, -1211, -2312, -1430, -3541, -1250, -2852}) {
    double factor = 0.0;
    int32_t mode = 0, digits = 0, plus = 0;
    ParametriUdM(composite, factor, mode, digits, plus);
    char16_t field[20];
    Real8ToUStringSigned(values[0] / factor, field, 20, mode, digits, plus);
  }
}

void ExpectUnitsBlockRoundTrip() {
  std::vector<std::byte> block;
  AppendUdMBlock(block);
  ByteReader reader(block.data(), static_cast<int64_t>(block.size()));
  UnitRecordSet set;
  GetUnitRecords(set);
  // The set starts as the current records, so the comparison below shows only what parsing
  // changed. The block must also be used up to its last byte.
  if (!ParseUdMBlock(reader, set) || !reader.AtEnd()) Fail("the units block written from valid records is refused");
  UnitRecordSet now;
  GetUnitRecords(now);
  if (std::memcmp(&set, &now, sizeof set) != 0) Fail("the units block written and read back changes the records");
}

namespace {

// The part of the data check that exists so far: every material a
// calculation would use passes its checks. The calculations take the data
// check's word for the rest; a document it refuses is never calculated.
bool MaterialsPassTheirChecks() {
  MessageList list;
  MsgListInit(list);
  for (int32_t code = kPkMaterialFirst; code <= kPkConfinedMaterial; ++code) {
    int32_t size = 0, items = 0, state = 0;
    const void* data = BoxPacketGet(size, items, code, state);
    // A packet smaller than a record is skipped, since the copy below would read past its end.
    if (data == nullptr || size < static_cast<int32_t>(sizeof(MaterialRecord))) continue;
    MaterialRecord record;
    std::memcpy(&record, data, sizeof record);
    // The page is found by offset from the first material, so the codes and the pages must keep
    // the same order.
    InputMAT_Check(list, record, kPageStructuralSteel + (code - kPkMaterialFirst));
  }
  const bool passed = list.errors == 0;
  MsgListFree(list);
  return passed;
}

}  // namespace

// Writes the counts into the live document's settings and leaves them there, so any comparison of
// the saved document must come before this call.
bool RunStoredAnalysis(const AnalysisCounts& counts) {
  if (!MaterialsPassTheirChecks()) return false;
  DocumentSettings& s = DocSettings();
  s.words[kWordDomainPoints] = counts.domainPoints;
  s.words[kWordCurvePoints] = counts.curvePoints;
  s.words[kWordLevels3D] = counts.levels;
  int32_t flags[6];
  // Kept and put back at the end, so that building and calculating leave the flags as they were
  // for later drawings and reports.
  std::memcpy(flags, GroupPresentFlags(), sizeof flags);
  auto model = std::make_unique<SectionModel>();
  // Each call starts from a zeroed model. The calculations build a second time so as not to start
  // from the model used for the homogenised properties.
  auto build = [&] {
    std::memset(model.get(), 0, sizeof *model);
    return BuildSectionModel(*model, 1) == 0;
  };
  int32_t error = 0;
  bool ran = false;
  if (build()) {
    StoreHomogenisedProperties(*model);
    const int32_t method = s.calcMethod;
    const int32_t type = s.analysisType;
    if (method == kMethodStaticProperties) {
      // Build comes last in the conditions below, so it runs only for a method and type that fit.
      // Other pairs, such as kMethodMta with type 3, calculate nothing and return false.
      ran = true;
    } else if (method == kMethodMta && (type == 1 || type == 2) && build()) {
      ComputeLoadConditionStresses(*model, error);
      ran = error == 0;
    } else if ((method == kMethodMta || method == kMethodSlu) && type >= 4 && type <= 7 && build()) {
      RunAnalysis(*model, error);
      ran = error == 0;
    }
  }
  std::memcpy(GroupPresentFlags(), flags, sizeof flags);
  return ran;
}

// The method counts only for types 1 to 3: type 2 gives a load condition view under kMethodMta,
// but the section alone under another method. A second view of kViewNone means there is just one
// to draw.
std::pair<ViewKind, ViewKind> ViewsOf(const DocumentSettings& s) {
  if (s.calcMethod == kMethodMta && s.analysisType >= 1 && s.analysisType <= 3) {
    return {kViewSection, kViewLoadConditionFirst};
  }
  if (s.analysisType == 7) return {kViewDomain2D, kViewDomain3D};
  if (s.analysisType >= 4 && s.analysisType <= 6) return {kViewSection, kViewDomain2D};
  return {kViewSection, kViewNone};
}

}  // namespace ek::fuzz
