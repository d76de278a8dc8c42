// The documents' paths: zero-terminated texts of a fixed record in the file
// system's encoding (UTF-8, never a code page: platform/file.h), the
// program's folders named by path pieces, and the lengths of zero-terminated
// texts within a capacity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/file.h"

namespace ek {

// A path of at most kMaxPath bytes and its terminator.
inline constexpr int32_t kPathRecordSize = static_cast<int32_t>(platform::kMaxPath) + 1;

// A zero-terminated path of at most 259 bytes (UTF-8: a letter may take more
// than one). A path that does not fit is refused whole, never cut.
struct PathRecord {
  char text[kPathRecordSize] = {};

  int32_t Length() const;
  // Copies a text in; false (record cleared) when it does not fit.
  bool Assign(const char* s, size_t n);
  bool Assign(const char* s) { return Assign(s, std::strlen(s)); }
};

// Path pieces of GetFileCName.
enum : int32_t {
  kPieceProgramName = 2,    // "/" + the program folder's own name
  kPieceSystem = 3,         // "/System"
  kPieceEsempi = 13,        // "/Esempi"
  kPieceCadFiles = 17,      // "/CadFiles"
  kPieceDrafmont = 21,      // "/Drafmont"
  kPieceVexData = 22,       // "/Drafmont/VexData"
  kPieceProgramSystem = 100,  // pieces 2 and 3
  kPieceProgramEsempi = 400,  // pieces 2 and 13
};

// The base followed by the code's pieces; returns the length. An unknown code,
// or a result that does not fit a path record, is fatal "GetFileCName".
int32_t GetFileCName(PathRecord& out, const PathRecord& base, int32_t code);

// Index of the first zero within the capacity; 0 when there is none.
int32_t LenCString(const char* text, int32_t capacity);
int32_t LenUCString(const char16_t* text, int32_t capacity);

}  // namespace ek
