/*
 * Builds the expected header for each kind of data file and judges a found header against it. A
 * caller fills the expected one with a builder, turns the file's first bytes into a FileHeader,
 * and passes both to CheckFileHeader; the two older-version functions then add a warning or a
 * refusal where old files need one. The document header takes its version words from the shared
 * GVBlock, which SetProgramIdentity fills.
 */
#include "store/file_header.h"

#include <cstring>

#include "bridge/bridge.h"
#include "resources/string_ids.h"
#include "store/gv_block.h"
#include "store/messages.h"
#include "store/ucstring.h"

namespace ek {
namespace {

// Zero stands for "not set yet": a version of 0 in the GVBlock gives 1320, any other value is
// kept.
int32_t OrDefault(int32_t value, int32_t fallback) { return value != 0 ? value : fallback; }

void ShowWithPath(int32_t id, const char* path) { MsgBoxPath(id, kBoxError, path, kPathRecordSize); }

}  // namespace

void SetProgramIdentity() {
  GVBlock& gv = GV();
  gv.constant8 = 8;
  gv.version = kProgramVersion;
  gv.formatWord1 = kProgramFormat;
  gv.formatWord2 = kProgramSpare;
  // The code word is padded with blanks to its four bytes and has no terminator, while programCode
  // below is padded with zeros.
  std::memcpy(gv.programCodeWord, "EK  ", 4);
  std::memset(gv.programCode, 0, sizeof gv.programCode);
  std::memcpy(gv.programCode, "EK", 2);
}

void DocFileHeader(FileHeader& header) {
  const GVBlock& gv = GV();
  header = FileHeader{kHeaderMagic,
                      kDocumentIdentity,
                      kDocumentKind,
                      OrDefault(gv.version, kProgramVersion),
                      OrDefault(gv.formatWord1, kProgramFormat),
                      OrDefault(gv.formatWord2, kProgramSpare)};
}

void UdMFileHeader(FileHeader& header) {
  header = FileHeader{kHeaderMagic, kProgramIdentity, kUnitsKind, kDataFileVersion, 0, 0};
}

void LngFileHeader(FileHeader& header) {
  header = FileHeader{kHeaderMagic, kProgramIdentity, kLanguageKind, kDataFileVersion, 0, 0};
}

void GetCodesDBE(int32_t kind, FileHeader& header) {
  // Both ends are allowed: 200101 and 200103 pass, 200104 is fatal. The kind then goes into the
  // header unchanged, so each database kind matches only itself.
  if (kind < 200101 || kind > 200103) FatalError("GetCodesDBE");
  header = FileHeader{kHeaderMagic, kProgramIdentity, kind, kDataFileVersion, 0, 0};
}

FileHeader HeaderFromBytes(const void* bytes) {
  FileHeader h;
  // Copied rather than cast, so the bytes need no alignment; the caller must supply at least 24 of
  // them. No byte is swapped.
  std::memcpy(&h, bytes, sizeof h);
  return h;
}

void CheckFileHeader(const FileHeader& found, const FileHeader& expected, const char* path, int32_t fileSize,
                     int32_t mode, int32_t& refuse) {
  // Cleared first, so an earlier refusal held in the same variable is lost; call this before
  // OlderVersionRefusal, which only ever sets it.
  refuse = 0;
  if (mode != 1 && mode != 2) return;
  // The size comes first: a file of 23 bytes cannot match whatever its header words hold. The
  // format and spare words are not compared.
  const bool match = fileSize >= 24 && found.magic == expected.magic && found.identity == expected.identity &&
                     found.kind == expected.kind;
  if (!match) {
    ShowWithPath(kStrIncompatible, path);
    refuse = 1;
  } else if (found.version > expected.version) {
    // A newer file is refused in both modes: version 1330 found against 1320 expected stops here,
    // an equal version passes.
    ShowWithPath(18514, path);
    refuse = 1;
  } else if (mode == 2 && found.version < expected.version) {
    // Only an explicit Yes lets an older file be written over. In read mode an older file passes
    // this function without a word.
    if (MsgBoxAskPath(18515, path, kPathRecordSize) != kIdYes) refuse = 1;
  }
}

void OlderVersionNotice(const FileHeader& found, const FileHeader& expected) {
  if (found.version < expected.version) MsgBox(18503, kBoxWarning);
}

void OlderVersionRefusal(const FileHeader& found, const FileHeader& expected, const char* path, int32_t mode,
                         int32_t& refuse) {
  if (mode == 1 && found.version < expected.version) {
    ShowWithPath(18512, path);
    refuse = 1;
  }
}

bool IsExchangeFileMarker(const void* first18, bool importCheck) {
  static constexpr unsigned char kTail[16] = {'_', 'F', 'i', 'r', 's', 't', '_', 'B',
                                              'l', 'o', 'c', 'k', '_', '_', '[', 0xA7};
  // Unsigned bytes matter: where char is signed, a byte of 0xA7 would be negative and never equal
  // the constant.
  const auto* b = static_cast<const unsigned char*>(first18);
  // The 16 bytes from offset 2 are common to both markers; only the two bytes before them tell the
  // forms apart.
  if (std::memcmp(b + 2, kTail, sizeof kTail) != 0) return false;
  if (b[0] == 0xA7 && b[1] == 0xA7) return true;
  return importCheck && b[0] == 0x3B && b[1] == 0xA7;
}

}  // namespace ek
