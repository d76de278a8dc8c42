// The six-word header that every data file of the program begins with
// (documents, units files, language files, section databases), its checks,
// and the marker of a text exchange file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ek {

struct FileHeader {
  int32_t magic;     // 0x06050403
  int32_t identity;  // document 0x156B4515, the other files 0x20204B45
  int32_t kind;      // document 0x2AD692D2, units 0x4D645515, language 0x56525115, database: the ElementKind
  int32_t version;   // document 1320, the other files 100
  int32_t format;    // document 100 (0-2 the older formats), the other files 0
  int32_t spare;     // document 100, the other files 0
};
static_assert(sizeof(FileHeader) == 24);
static_assert(offsetof(FileHeader, version) == 12);

inline constexpr int32_t kHeaderMagic = 0x06050403;
inline constexpr int32_t kDocumentIdentity = 0x156B4515;
inline constexpr int32_t kDocumentKind = 0x2AD692D2;
inline constexpr int32_t kProgramIdentity = 0x20204B45;
inline constexpr int32_t kUnitsKind = 0x4D645515;
inline constexpr int32_t kLanguageKind = 0x56525115;
inline constexpr int32_t kDataFileVersion = 100;

// The program's identity words: version 1320, formats 100 and 100, the
// program code "EK" (start-up sets them into the GVBlock; the headers below
// use these values until it has).
inline constexpr int32_t kProgramVersion = 1320;
inline constexpr int32_t kProgramFormat = 100;
inline constexpr int32_t kProgramSpare = 100;
// Puts version, format words, the constant 8 and the program code into the GVBlock.
void SetProgramIdentity();

void DocFileHeader(FileHeader& header);
void UdMFileHeader(FileHeader& header);
void LngFileHeader(FileHeader& header);
// kind 200101-200103; any other kind is fatal "GetCodesDBE".
void GetCodesDBE(int32_t kind, FileHeader& header);

// A little-endian header from the first 24 bytes of a file.
FileHeader HeaderFromBytes(const void* bytes);

// mode 1 read, 2 write, any other accepts. Refusals show 18511 or 18514
// with the path; write mode asks 18515 for an older file (No refuses).
void CheckFileHeader(const FileHeader& found, const FileHeader& expected, const char* path, int32_t fileSize,
                     int32_t mode, int32_t& refuse);
// Warning 18503 when the found version is older; never refuses.
void OlderVersionNotice(const FileHeader& found, const FileHeader& expected);
// Read mode and an older found version: error 18512 with the path, refuse.
void OlderVersionRefusal(const FileHeader& found, const FileHeader& expected, const char* path, int32_t mode,
                         int32_t& refuse);

// "§§_First_Block__[§" (and, with importCheck, ";§_First_Block__[§") in the
// first 18 bytes: a text exchange file, recognised but never read.
bool IsExchangeFileMarker(const void* first18, bool importCheck);

}  // namespace ek
