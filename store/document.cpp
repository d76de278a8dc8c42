#include "store/document.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "platform/on_unwind.h"
#include "resources/string_ids.h"
#include "store/box.h"
#include "store/byte_appender.h"
#include "store/element_record.h"
#include "store/file_io.h"
#include "store/file_reads.h"
#include "store/gv_block.h"
#include "store/language.h"
#include "store/legacy_doc.h"
#include "store/material_record.h"
#include "store/memory_blocks.h"
#include "store/messages.h"
#include "store/paths.h"
#include "store/process_state.h"
#include "store/stored_reals.h"
#include "store/ucstring.h"
#include "store/units.h"
#include "store/viewer_files.h"

namespace ek {
namespace {

struct DocumentGlobals {
  char16_t title[kTitleUnits];
  int32_t resultsFlags;
  int32_t cleanFlag;
  FileHeader header;
  DocumentSettings settings;
  double drawingScale;
};

DocumentGlobals& Globals() {
  static DocumentGlobals globals{};
  return globals;
}

PrintFontRecord g_font{};
PathRecord g_checkedPath;  // the file of the last check, named in the messages
// The header the last check accepted of a document file (zeros when it
// accepted none): the image loaded must begin with it, or the file changed
// after its check.
std::byte g_checkedHeader[sizeof(FileHeader)] = {};
void (*g_resets[16])() = {};

void RefuseFile(int32_t id) { MsgBoxPath(id, kBoxError, g_checkedPath.text, kPathRecordSize); }

// Whether the image begins with the header the check accepted.
bool BeginsAsChecked(const std::vector<std::byte>& file) {
  return file.size() >= sizeof g_checkedHeader && std::memcmp(file.data(), g_checkedHeader, sizeof g_checkedHeader) == 0;
}

// A path handed in: its text up to its terminator, within a path record.
std::string_view PathText(const char* path) {
  return path == nullptr ? std::string_view() : std::string_view(path, ::strnlen(path, kPathRecordSize));
}

// Fixed record sizes of the saved packets that are stored as they are;
// 0 for the packets whose stored form has its own checks.
int32_t FixedRecordSize(int32_t code) {
  switch (code) {
    case kPkShearData: return 160;
    case kPkConfinedConcrete: return 96;
    case kPkFirstPhaseActions: return 24;
    case kPkReferenceAxialForce: return 8;
    case kPkHomogenisation: return 48;
    default: return code >= kPkImposedStrainFirst && code <= kPkImposedStrainLast ? 24 : 0;
  }
}

// Whether a packet read from a file fits the code's record or rows before it
// is put: only saved codes; a fixed record exactly its size (or empty); the
// packed records and text rows are checked when they are expanded.
bool PacketFits(int32_t code, int32_t size, int32_t items) {
  if (PacketCodeKind(code) != 1 || size < 0 || items < 0) return false;
  const int32_t fixed = FixedRecordSize(code);
  if (fixed != 0) return (size == fixed || size == 0) && items <= 1;
  if (TextRowLayoutOf(code) != nullptr) return size != 0 || items == 0;
  return items <= 1;  // element and material records
}

// Everything of a document file after its header, read and checked in full
// before any of it replaces the document in memory.
struct LoadedDocument {
  DocumentSettings settings;
  char16_t title[kTitleUnits];
  PrintFontRecord font;
  UnitRecordSet units;
  Box box;
};

bool InRange(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }


// The settings words that choose a law, a method, a reference system, a
// print language or a size of the results must hold one of their values: the
// calculations, reports and language tables take them as given, and an
// unknown one there is an internal error, a huge point count an unbounded
// allocation. The reals must be numbers. A file that breaks them is not valid.
bool SettingsAreValid(const DocumentSettings& s) {
  const int32_t* w = s.words;
  return InRange(s.calcMethod, kMethodStaticProperties, kMethodSlu) &&
         InRange(s.analysisType, kAnalysisNone, kAnalysisDomainNMxMy3D) && InRange(s.referenceSystem, 1, 3) &&
         s.reserved196 != 1 &&
         InRange(s.printLanguage, kLanguageItalian, kLanguageGerman) &&
         IsSteelLaw(w[kWordSteelLaw]) && IsConcreteLaw(w[kWordConcreteLaw]) && IsBarLaw(w[kWordBarLaw]) &&
         IsTendonLaw(w[kWordTendonLaw]) &&
         InRange(w[kWordDomainPoints], kMinDomainPoints, kMaxDomainPoints) &&
         InRange(w[kWordCurvePoints], kMinCurvePoints, kMaxDomainPoints) &&
         InRange(w[kWordLevels3D], kMinDomainLevels, kMaxDomainLevels) && SettingsRealsAreFinite(s);
}

bool ParseDocumentBody(const std::vector<std::byte>& file, LoadedDocument& doc) {
  ByteReader r(file.data(), static_cast<int64_t>(file.size()));
  if (!r.Skip(sizeof(FileHeader)) || !r.Bytes(&doc.settings, sizeof doc.settings)) return false;
  if (!SettingsAreValid(doc.settings)) return false;
  int32_t t = 0;
  if (!r.Int(t) || t < 0 || t % 2 != 0 || !r.Has(t)) return false;
  const int32_t units = std::min(t / 2, kTitleUnits - 1);
  std::memset(doc.title, 0, sizeof doc.title);
  std::memcpy(doc.title, r.Here(), static_cast<size_t>(units) * 2);
  EndTitleAtItsTerminator(doc.title);
  r.Skip(t);
  if (!r.Bytes(&doc.font, sizeof doc.font)) return false;
  GetUnitRecords(doc.units);
  if (!ParseUdMBlock(r, doc.units)) return false;
  int32_t count = 0;
  if (!r.Int(count) || count < 0 || int64_t{count} * 16 > r.Remaining()) return false;
  for (int32_t i = 0; i < count; ++i) {
    int32_t head[4];  // size, items, code, state
    if (!r.Bytes(head, sizeof head) || !PacketFits(head[2], head[0], head[1]) || !r.Has(head[0])) return false;
    BoxPut(doc.box, r.Here(), head[0], head[1], head[2], head[3]);
    r.Skip(head[0]);
  }
  return ExpandPackets(doc.box) && StoredRealsAreFinite(doc.box) && HomogenisedModuliAreFinite(doc.box);
}

// Reads a format-100 document; false (nothing changed) when it is not valid.
bool LoadDocBody(const std::vector<std::byte>& file) {
  LoadedDocument doc{};
  BoxInit(doc.box);
  const platform::OnUnwind unwind{[&] { BoxFree(doc.box); }};
  if (!ParseDocumentBody(file, doc)) {
    BoxFree(doc.box);
    return false;
  }
  DocumentGlobals& g = Globals();
  g.settings = doc.settings;
  std::memcpy(g.title, doc.title, sizeof g.title);
  g_font = doc.font;
  SetUnitRecords(doc.units);
  Box& box = DocumentBox();
  if (box.descriptors != 0) BoxFree(box);
  box = doc.box;
  return true;
}

// The file image of the document, its packets taken from a box in stored form.
void AppendDocument(std::vector<std::byte>& out, const Box& box) {
  const DocumentGlobals& g = Globals();
  AppendBytes(out, &g.header, sizeof g.header);
  AppendBytes(out, &g.settings, sizeof g.settings);
  const int32_t t = 2 * LenUCString(g.title, kTitleUnits);
  AppendInt(out, t);
  AppendBytes(out, g.title, static_cast<size_t>(t));
  AppendBytes(out, &g_font, sizeof g_font);
  AppendUdMBlock(out);
  int32_t saved = 0;
  for (int32_t i = 1; i <= box.count; ++i) {
    int32_t isSaved = 0;
    BoxPacketControl(BoxDescriptorAt(box, i).code, isSaved);
    saved += isSaved;
  }
  AppendInt(out, saved);
  for (int32_t i = 1; i <= box.count; ++i) {
    const PacketDescriptor& d = BoxDescriptorAt(box, i);
    if (PacketCodeKind(d.code) != 1) continue;
    AppendInt(out, d.size);
    AppendInt(out, d.items);
    AppendInt(out, d.code);
    AppendInt(out, d.state);
    AppendBytes(out, BlockData(d.data), static_cast<size_t>(d.size));
  }
}

// A copy of every packet of the box, in its order.
void CopyBox(const Box& from, Box& to) {
  BoxInit(to);
  const platform::OnUnwind unwind{[&] { BoxFree(to); }};
  for (int32_t i = 1; i <= from.count; ++i) {
    const PacketDescriptor& d = BoxDescriptorAt(from, i);
    BoxPut(to, BlockData(d.data), d.size, d.items, d.code, d.state);
  }
}

// Puts the element, material and text-row packets again in the order the
// packing passes put them, so the store ends in the order of the file.
void MovePackedPacketsLast(Box& box) {
  std::vector<int32_t> codes;
  for (int32_t code = kPkElementFirst; code <= kPkElementLast; ++code) codes.push_back(code);
  for (int32_t code = kPkMaterialFirst; code <= kPkConfinedMaterial; ++code) codes.push_back(code);
  for (const TextRowLayout& l : kTextRowPackets) codes.push_back(l.code);
  for (int32_t code : codes) {
    int32_t size = 0;
    int32_t items = 0;
    int32_t state = 0;
    const void* data = BoxGet(box, size, items, code, state);
    if (data == nullptr || size == 0) continue;
    std::vector<std::byte> copy(static_cast<const std::byte*>(data), static_cast<const std::byte*>(data) + size);
    BoxPut(box, copy.data(), size, items, code, state);
  }
}

}  // namespace

void SetNewDocumentSettings(DocumentSettings& s) {
  std::memset(&s, 0, sizeof s);
  s.calcMethod = kMethodSlu;
  s.analysisType = kAnalysisNone;
  s.referenceSystem = 2;
  s.words[kWordSteelLaw] = kLawSteelHorizontal;
  s.words[kWordConcreteLaw] = kLawConcreteParabolaRectangle;
  s.words[kWordBarLaw] = kLawBarHorizontal;
  s.words[kWordTendonLaw] = kLawTendonBilinear;
  s.words[kWordLeverArm] = 2;
  s.words[kWordDomainPoints] = 100;
  s.words[kWordCurvePoints] = 100;
  s.words[kWordLevels3D] = 20;
  s.words[kWordHomogenisation] = 1;
  s.printLanguage = kLanguageItalian;
  s.concreteStrengthCoefficient = 0.85;
  s.fckFactor = 0.83;
  s.reserved352 = 0.5;
}

void InitPrintFont(PrintFontRecord& font) {
  std::memset(&font, 0, sizeof font);
  font.height = 100;
  font.weight = 400;
  font.charSet = 1;
  std::memcpy(font.faceName, "Courier New", 11);
  std::memset(font.faceName + 12, ' ', 20);
}

PrintFontRecord& PrintFont() { return g_font; }

void EndTitleAtItsTerminator(char16_t* title) {
  const int32_t length = LenUCString(title, kTitleUnits);
  std::fill(title + length, title + kTitleUnits, u'\0');
}

char16_t* DocumentTitle() { return Globals().title; }
int32_t& ResultsFlags() { return Globals().resultsFlags; }
int32_t& CleanFlag() { return Globals().cleanFlag; }
FileHeader& DocumentHeader() { return Globals().header; }
double& SectionDrawingScale() { return Globals().drawingScale; }
DocumentSettings& DocSettings() { return Globals().settings; }

void RegisterDocumentReset(void (*reset)()) {
  for (auto& slot : g_resets) {
    if (slot == reset) return;
    if (slot == nullptr) {
      slot = reset;
      return;
    }
  }
  FatalError("RegisterDocumentReset");
}

namespace state_reset {
void DocumentState() {
  Globals() = DocumentGlobals{};
  g_font = PrintFontRecord{};
  g_checkedPath = PathRecord{};
  std::memset(g_checkedHeader, 0, sizeof g_checkedHeader);
}
}  // namespace state_reset

void NewDocument(FileHandle&) {
  // A store still held (no close before) is released rather than lost.
  Box& box = DocumentBox();
  if (box.descriptors != 0) BoxFree(box);
  BoxInit(box);
  LanguageTableNew();
  NewDocumentDefaults();
  if (LanguageSwitch() != -1) LanguageSwitch() = 1;
}

void NewDocumentDefaults() {
  CreateVexCounterFile();
  DocumentGlobals& g = Globals();
  std::memset(&g, 0, sizeof g);
  for (int32_t& flag : GroupPresentFlags()) flag = 0;
  MaterialsConfirmed() = 0;
  for (auto* reset : g_resets) {
    if (reset != nullptr) reset();
  }
  DocFileHeader(g.header);
  SetNewDocumentSettings(g.settings);
  g.drawingScale = 1.0;
  g.cleanFlag = 1;
  AutoLoadUdM("AutoLoad-EK.UdM");
  g.cleanFlag = 1;
}

void CloseDocument() {
  Box& box = DocumentBox();
  if (box.descriptors != 0) BoxFree(box);
  box = Box{};
  LanguageTableFree();
}

void CheckDocFile(FileHandle handle, const char* path, int32_t mode, int32_t& refuse) {
  if (handle == 0) {
    refuse = 1;
    return;
  }
  refuse = 0;
  const int32_t n = path == nullptr ? 0 : LenCString(path, kPathRecordSize);
  g_checkedPath.Assign(path == nullptr ? "" : path, static_cast<size_t>(n));
  std::memset(g_checkedHeader, 0, sizeof g_checkedHeader);
  int32_t& fileMode = GV().openFile.fileMode;
  if (mode == 0) {
    fileMode = kFileModeNew;
    return;
  }
  int64_t size = 0;
  std::byte first[24] = {};
  if (!ReadHeaderBytes(handle, first, size)) {
    // A header that cannot be read is no header of another kind: the file
    // is neither read nor overwritten.
    ReportUnreadableFile(g_checkedPath.text);
    fileMode = kFileModeRefused;
    refuse = 1;
    return;
  }
  const int32_t fileSize = static_cast<int32_t>(std::clamp<int64_t>(size, 0, 0x7fffffff));
  const FileHeader found = HeaderFromBytes(first);
  FileHeader expected;
  DocFileHeader(expected);
  int32_t refused = 0;
  if (mode == 1) {
    if (IsExchangeFileMarker(first, false)) {
      fileMode = kFileModeExchange;
    } else {
      CheckFileHeader(found, expected, g_checkedPath.text, fileSize, 1, refused);
      if (refused == 0) OlderVersionNotice(found, expected);
      fileMode = refused == 0 ? kFileModeDocument : kFileModeRefused;
    }
  } else if (mode == 2) {
    CheckFileHeader(found, expected, g_checkedPath.text, fileSize, 2, refused);
    fileMode = refused == 0 ? kFileModeDocument : kFileModeRefused;
  } else if (mode == 3) {
    if (IsExchangeFileMarker(first, true)) {
      fileMode = kFileModeExchange;
    } else {
      RefuseFile(kStrIncompatible);
      fileMode = kFileModeRefused;
    }
  } else {
    fileMode = kFileModeRefused;
  }
  const bool accepted = (mode == 1 && (fileMode == kFileModeDocument || fileMode == kFileModeExchange)) ||
                        (mode == 2 && fileMode == kFileModeDocument) || (mode == 3 && fileMode == kFileModeExchange);
  if (!accepted) refuse = 1;
  if (accepted && fileMode == kFileModeDocument) std::memcpy(g_checkedHeader, first, sizeof g_checkedHeader);
}

void LoadDOC(FileHandle handle, FileHandle&, int32_t& error) {
  std::vector<std::byte> file;
  if (GV().openFile.fileMode == kFileModeDocument && !ReadDocImage(handle, file)) {
    error = 1;
    return;
  }
  LoadDocImage(file, error);
}

bool ReadDocImage(FileHandle handle, std::vector<std::byte>& file) {
  return ReadWholeDataFile(handle, g_checkedPath.text, kMaxDocumentBytes, file);
}

void LoadDocImage(const std::vector<std::byte>& file, int32_t& error) {
  error = 0;
  const int32_t fileMode = GV().openFile.fileMode;
  if (fileMode == kFileModeExchange) {
    MsgBox(kMsgExchangeFile, kBoxError);
    error = 1;
    return;
  }
  if (fileMode != kFileModeDocument) FatalError("LoadDOC");
  if (!BeginsAsChecked(file)) {
    RefuseFile(kStrIncompatible);
    error = 1;
    return;
  }
  const FileHeader header = HeaderFromBytes(file.data());
  bool loaded = false;
  if (header.format == kProgramFormat) {
    loaded = LoadDocBody(file);
    if (!loaded) RefuseFile(kStrIncompatible);
  } else if (header.format >= 0 && header.format <= 2) {
    loaded = LoadOldDocImage(file, header.format, g_checkedPath.text) == 0;
  } else {
    // A format word no version wrote.
    RefuseFile(kStrIncompatible);
  }
  if (!loaded) {
    error = 1;
    return;
  }
  LanguageLoad(DocSettings().printLanguage);
  ResultsFlags() = 0;
  CleanFlag() = 1;
  // Every material's m is recomputed from its E after a load.
  int32_t& keep = DocSettings().words[kWordHomogenisation];
  const int32_t saved = keep;
  keep = 0;
  RefreshGroupFlags(1);
  keep = saved;
}

namespace {

// The file image of the document. The packets are packed in a copy of the
// store and the whole file is formed in memory: the document itself stays in
// working form, and a write that fails leaves it as it was.
std::vector<std::byte> DocumentBytes() {
  Box packed;
  CopyBox(DocumentBox(), packed);
  const platform::OnUnwind unwind{[&] { BoxFree(packed); }};
  CompressPackets(packed);
  std::vector<std::byte> bytes;
  AppendDocument(bytes, packed);
  BoxFree(packed);
  MovePackedPacketsLast(DocumentBox());
  return bytes;
}

}  // namespace

void SaveDOC(const char* path, int32_t& error, platform::FileStamp* written) {
  error = 0;
  const int32_t fileMode = GV().openFile.fileMode;
  if (fileMode != kFileModeNew && fileMode != kFileModeDocument) FatalError("SaveDOC");
  const std::string_view name = PathText(path);
  const std::vector<std::byte> bytes = DocumentBytes();
  std::string unwritten;
  if (platform::FileSaveReplacing(name, bytes.data(), bytes.size(), ".Backup", written, &unwritten)) {
    CleanFlag() = 1;
  } else {
    // The name that could not be written: the document's, or its backup's.
    MsgBoxPath(kStrWriteError, kBoxError, unwritten.c_str(), static_cast<int32_t>(unwritten.size()));
    error = 1;
  }
  LanguageResource(0, nullptr, 0, 3);
}

bool CheckDocImage(const std::vector<std::byte>& file) {
  if (GV().openFile.fileMode != kFileModeDocument) FatalError("CheckDocImage");
  // A file that does not begin with the header its check read was changed
  // since: its header went unchecked.
  bool reads = BeginsAsChecked(file);
  if (reads) {
    const int32_t format = HeaderFromBytes(file.data()).format;
    if (format == kProgramFormat) {
      LoadedDocument doc{};
      BoxInit(doc.box);
      const platform::OnUnwind unwind{[&] { BoxFree(doc.box); }};
      reads = ParseDocumentBody(file, doc);
      BoxFree(doc.box);
    } else {
      reads = format >= 0 && format <= 2 && OldDocVersionReads(file, format);
    }
  }
  if (!reads) RefuseFile(kStrIncompatible);
  return reads;
}

DocumentSaveResult SaveDocumentFile(const char* path, platform::FileStamp* written, bool overwriteAgreed,
                                    const platform::FileStamp* known) {
  const std::string_view name = PathText(path);
  g_checkedPath.Assign(name.data(), name.size());
  if (name.empty() || name.size() >= static_cast<size_t>(kPathRecordSize) || platform::IsDirectory(name)) {
    MsgBoxPath(kStrWriteError, kBoxError, name.data(), static_cast<int32_t>(name.size()));
    return kDocumentNotWritten;
  }
  if (overwriteAgreed) {
    // The user was asked whether to replace the file that stands there, as
    // another program left it, and agreed: whatever it holds (nothing, bytes
    // of another kind, another version), even held by a writer, it is
    // replaced, and kept as the backup, unchecked.
    GV().openFile.fileMode = kFileModeNew;
  } else if (const FileHandle existing =
                 platform::FileOpen(name, platform::kOpenExisting, platform::kAccessRead, true);
             existing != 0) {
    int32_t refuse = 0;
    CheckDocFile(existing, path, 2, refuse);
    platform::FileClose(existing);
    if (refuse != 0) return kDocumentRefused;
  } else if (platform::FileStamp now; known != nullptr && known->size >= 0 && platform::FileStampAt(name, now) &&
                                      now == *known) {
    // The file as this document last read or wrote it, which another
    // program holds (only to read it, as nothing of it changed): its
    // header is checked as it stands, without the lock it cannot take,
    // and it is replaced without a question. Where it cannot be read at
    // all, it is still the file the document knows.
    GV().openFile.fileMode = kFileModeNew;
    if (const FileHandle held = platform::FileOpen(name, platform::kOpenExisting, platform::kAccessRead, false);
        held != 0) {
      int32_t refuse = 0;
      CheckDocFile(held, path, 2, refuse);
      platform::FileClose(held);
      if (refuse != 0) return kDocumentRefused;
    }
  } else {
    // A file that stands there but cannot be read (another program writes
    // it, or this user may not read it) has no header to check: it is
    // replaced only once the user agrees, as for a file another program
    // changed. A new file needs no question.
    if (platform::IsRegularFile(name)) {
      if (MsgBoxAskPath(kMsgChangedElsewhere, name.data(), static_cast<int32_t>(name.size())) != kIdYes) {
        return kDocumentRefused;
      }
    }
    GV().openFile.fileMode = kFileModeNew;
  }
  int32_t error = 0;
  SaveDOC(path, error, written);
  return error == 0 ? kDocumentSaved : kDocumentNotWritten;
}

}  // namespace ek
