/*
 * Builds and measures zero-terminated paths held in fixed records. GetFileCName takes the base's
 * text by its Length, appends the code's pieces in a std::string and only then writes through
 * Assign, so out may be the same record as base.
 */
#include "store/paths.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "bridge/bridge.h"
#include "store/gv_block.h"

namespace ek {

int32_t PathRecord::Length() const { return LenCString(text, kPathRecordSize); }

bool PathRecord::Assign(const char* s, size_t n) {
  // Cleared first, so zeros follow the copied text and end it; s must therefore not point into
  // this record.
  std::fill(std::begin(text), std::end(text), '\0');
  // A text of exactly the record's size is refused too, as the terminator needs one byte.
  if (n >= static_cast<size_t>(kPathRecordSize)) return false;
  std::copy(s, s + n, text);
  return true;
}

int32_t GetFileCName(PathRecord& out, const PathRecord& base, int32_t code) {
  std::string pieces;
  auto programName = [&pieces] {
    pieces += '/';
    pieces.append(GV().programName.text, static_cast<size_t>(GV().programName.Length()));
  };
  switch (code) {
    case kPieceProgramName: programName(); break;
    case kPieceSystem: pieces = "/System"; break;
    case kPieceEsempi: pieces = "/Esempi"; break;
    case kPieceCadFiles: pieces = "/CadFiles"; break;
    case kPieceDrafmont: pieces = "/Drafmont"; break;
    case kPieceVexData: pieces = "/Drafmont/VexData"; break;
    case kPieceProgramSystem: programName(); pieces += "/System"; break;
    case kPieceProgramEsempi: programName(); pieces += "/Esempi"; break;
    default: FatalError("GetFileCName");
  }
  std::string result(base.text, static_cast<size_t>(base.Length()));
  result += pieces;
  if (!out.Assign(result.data(), result.size())) FatalError("GetFileCName");
  return static_cast<int32_t>(result.size());
}

int32_t LenCString(const char* text, int32_t capacity) {
  if (text == nullptr) return 0;
  for (int32_t i = 0; i < capacity; ++i) {
    if (text[i] == '\0') return i;
  }
  // A text without a zero within the capacity counts as empty, not as full.
  return 0;
}

int32_t LenUCString(const char16_t* text, int32_t capacity) {
  if (text == nullptr) return 0;
  for (int32_t i = 0; i < capacity; ++i) {
    if (text[i] == 0) return i;
  }
  return 0;
}

}  // namespace ek
