/*
 * Formats the rows of a drawing file and collects them in one buffer on their way to disk.
 * WriteRowVEX builds a line on the stack, and AppendVexBytes buffers it, writes it out or drops
 * it, depending on the output mode. The values of the header rows and the style marks live in one
 * process-wide VexFileState, the buffer and mode in one VexOutput. For the written pass,
 * Init3DViewDefaults comes first, then a VexFilePass is opened, and WriteVexFileHead, the entities
 * and styles, and WriteVexFileEnd follow while it lives.
 */
#include "output/vex_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "bridge/bridge.h"
#include "output/drawing_state.h"
#include "output/seams.h"
#include "output/vex_numbers.h"
#include "platform/cp1252.h"
#include "store/command_state.h"
#include "store/paths.h"
#include "store/process_state.h"

namespace ek {
namespace {

constexpr char kSeparator[] = "\r\n<>\r\n";
constexpr int32_t kTitleMax = 79;
// The longest integer, "-2147483648", has 11 characters, so a 32-bit value cannot overflow this
// field into '?'.
constexpr int32_t kIntWidth = 16;
constexpr int32_t kRealWidth = 20;
constexpr int32_t kRealDecimals = 8;

struct WriterState {
  VexOutput output;
};

// Drops whatever is still in the buffer without writing it. A complete file needs WriteVexFileEnd
// before this.
void ReleaseBuffer(VexOutput& output) {
  if (output.buffer != 0) Deallocate(output.buffer);
  output.capacity = 0;
  output.fill = 0;
  output.mode = kVexOutputOff;
}

WriterState& Writer() {
  // The process-state reset frees a buffer a fatal error left behind.
  static WriterState state = [] {
    RegisterProcessReset([] {
      WriterState& s = Writer();
      // The buffer has to be freed before the record is overwritten, because the record holds its
      // only handle here.
      ReleaseBuffer(s.output);
      s = WriterState{};
    });
    return WriterState{};
  }();
  return state;
}

void WriteBufferOut(VexOutput& output) {
  if (output.fill > 0) WriteFile(output.file, 0, BlockData(output.buffer), output.fill);
  output.fill = 0;
}

// The sum of the magnitudes of the values as the fields hold them.
double AbsoluteSum(const double* values, int32_t count) {
  double sum = 0.0;
  // Magnitudes keep 2 and -2 from cancelling. Taking the field values first makes the sum 0
  // exactly when each value would be an empty place; a NaN makes the sum NaN, which differs from
  // 0, so its row is written.
  for (int32_t k = 0; k < count; ++k) sum += std::fabs(VexFieldValue(values[k]));
  return sum;
}

// A list of integers or reals, comma-joined, a 0 as an empty place; returns
// the end of the text.
char* AppendList(char* at, const int32_t* ints, const double* reals, int32_t count) {
  for (int32_t k = 0; k < count; ++k) {
    // The comma depends on the place, not on the value, so a reader can count places: 5, 0, -3
    // gives "5,,-3" and 1, 0, 0 gives "1,,".
    if (k > 0) *at++ = ',';
    if (ints != nullptr) {
      if (ints[k] != 0) at += Int4ToStringFlags(ints[k], at, kIntWidth, kNumberStart);
    } else if (const double value = VexFieldValue(reals[k]); value != 0.0) {
      // The call blanks all 20 bytes from here but returns only the number's length, so the next
      // comma overwrites the blanks.
      at += Real8ToString(value, at, kRealWidth, kRealAuto, kRealDecimals, kNumberStart);
    }
  }
  return at;
}

// The byte of a UTF-16 unit in a text row.
char TextByte(char16_t unit) {
  if (unit >= 0x20 && unit <= 0xFF) return static_cast<char>(unit);
  if (unit > 0xFF) {
    const int byte = platform::UnitToCp1252(unit);
    // Refuses results that are controls or no byte at all. The euro sign, 0x20AC, passes as 0x80.
    if (byte >= 0x20) return static_cast<char>(byte);
  }
  return '?';
}

}  // namespace

VexFileState& CurrentVexFileState() {
  static VexFileState state = [] {
    RegisterProcessReset([] { CurrentVexFileState() = VexFileState{}; });
    return VexFileState{};
  }();
  return state;
}

VexOutput& CurrentVexOutput() { return Writer().output; }

// ---- appending -------------------------------------------------------------

void AppendVexBytes(const void* bytes, int32_t count) {
  WriterState& writer = Writer();
  VexOutput& out = writer.output;
  // Stands before the checks, so the first pass can run without a buffer.
  if (out.mode == kVexOutputOff) return;
  if (count < 0 || out.buffer == 0) FatalError("AppendVexBytes");
  seam::VexPieceWritten(static_cast<const char*>(bytes), count);
  if (count > 0) {
    char* buffer = BlockAs<char>(out.buffer);
    // The sum is taken in 64 bits so that it cannot overflow. With 99990 bytes held, a piece of 10
    // reaches 100000 and already sends the buffer out first.
    if (int64_t{out.fill} + count >= out.capacity) {
      // Goes out before the new piece in both cases below, which keeps the bytes of the file in
      // order.
      WriteBufferOut(out);
      if (count >= out.capacity) {
        // A piece the buffer cannot hold goes to the file as it stands.
        WriteFile(out.file, 0, bytes, count);
      } else {
        std::memcpy(buffer, bytes, static_cast<size_t>(count));
        out.fill = count;
      }
    } else {
      std::memcpy(buffer + out.fill, bytes, static_cast<size_t>(count));
      out.fill += count;
    }
  }
  if (out.mode == kVexOutputFinal) WriteBufferOut(out);
}

void WriteVexSeparator() { AppendVexBytes(kSeparator, 6); }

// ---- rows ------------------------------------------------------------------

void WriteRowVEX(int32_t kind, const char* code, const int32_t* ints, const double* reals, const char* text,
                 const char16_t* utext, int32_t count) {
  // Checks the counts and leaves out empty rows before anything is formatted. Only kind 3 skips an
  // empty text; kind 4 with a count of 0 still writes the code and its blank.
  switch (kind) {
    case kRowInt:
      if (ints[0] == 0) return;
      break;
    case kRowReal:
      if (VexFieldValue(reals[0]) == 0.0) return;
      break;
    case kRowText:
      if (count == 0) return;
      [[fallthrough]];
    case kRowUText:
    case kRowBytes:
      if (count < 0) FatalError("WriteRowVEX");
      break;
    case kRowIntList:
    case kRowRealList:
      if (count < 0 || count > kVexListMax) FatalError("WriteRowVEX");
      break;
    case kRowInts:
    case kRowReals:
      // A list without code and without values would be an empty line.
      if (count < 1 || count > kVexListMax) FatalError("WriteRowVEX");
      break;
    case kRowCode:
      break;
    default:
      FatalError("WriteRowVEX");
  }
  if (kind == kRowBytes) {
    AppendVexBytes(text, count);
    AppendVexBytes("\r\n", 2);
    return;
  }
  // The longest row is a full text: 3 + 1016 + 2 = 1021 bytes. Ten reals need at most 3 + 10 * 20
  // + 9 + 2 = 214.
  char line[kVexLineMax];
  char* at = line;
  // Relies on the numbering: kinds below 21 start with a code, so a new kind with a code needs a
  // lower number.
  if (kind < kRowInts) {
    line[0] = code[0];
    line[1] = code[1];
    line[2] = ' ';
    at = line + 3;
  }
  switch (kind) {
    case kRowCode:
      at = line + 2;
      break;
    case kRowInt:
      at += Int4ToStringFlags(ints[0], at, kIntWidth, kNumberStart);
      break;
    case kRowReal:
      at += Real8ToString(VexFieldValue(reals[0]), at, kRealWidth, kRealAuto, kRealDecimals, kNumberStart);
      break;
    case kRowText:
      for (int32_t k = 0; k < count && k < kVexTextMax; ++k) {
        // Through unsigned char, since a plain char above 127 may be negative and would then count
        // as a control.
        const auto byte = static_cast<unsigned char>(text[k]);
        *at++ = byte < 0x20 ? '?' : static_cast<char>(byte);
      }
      break;
    case kRowUText:
      for (int32_t k = 0; k < count && k < kVexTextMax; ++k) *at++ = TextByte(utext[k]);
      break;
    case kRowIntList:
    case kRowRealList:
      if (count == 0) {
        // Steps back over the blank, so an empty list leaves the code alone on its line.
        at = line + 2;
        break;
      }
      at = AppendList(at, kind == kRowIntList ? ints : nullptr, reals, count);
      break;
    default:  // kRowInts, kRowReals
      at = AppendList(at, kind == kRowInts ? ints : nullptr, reals, count);
      break;
  }
  *at++ = '\r';
  *at++ = '\n';
  AppendVexBytes(line, static_cast<int32_t>(at - line));
}

void WriteVexCode(const char* code) { WriteRowVEX(kRowCode, code, nullptr, nullptr, nullptr, nullptr, 0); }

void WriteVexInt(const char* code, int32_t value) {
  WriteRowVEX(kRowInt, code, &value, nullptr, nullptr, nullptr, 0);
}

void WriteVexReal(const char* code, double value) {
  WriteRowVEX(kRowReal, code, nullptr, &value, nullptr, nullptr, 0);
}

void WriteVexKeyword(const char* bytes, int32_t count) {
  WriteRowVEX(kRowBytes, nullptr, nullptr, nullptr, bytes, nullptr, count);
}

void WriteVexStep(double dx, double dy, double dz) {
  const double step[3] = {dx, dy, dz};
  WriteRowVEX(kRowReals, nullptr, nullptr, step, nullptr, nullptr, 3);
}

void WriteVexEntityHeader(const double sr[6], const char* name, int32_t length) {
  const VexFileState& file = CurrentVexFileState();
  WriteVexKeyword(name, length);
  WriteVexInt("HM", file.entityHmRow);
  WriteVexInt("HO", file.entityHoRow);
  WriteVexInt("LY", file.layer);
  // A zero row would otherwise appear as a line of commas, as a list has no zero rule of its own.
  if (AbsoluteSum(sr, 6) != 0.0) WriteRowVEX(kRowRealList, "sr", nullptr, sr, nullptr, nullptr, 6);
}

void WriteVexBlock(char* text, int32_t length) {
  if (length > 0) WriteVexSeparator();
  // Widened before the sign is changed, as the least 32-bit integer has no positive counterpart.
  int64_t size = length < 0 ? -int64_t{length} : int64_t{length};
  while (size > 0 && text[size - 1] == ' ') --size;
  for (int64_t k = 0; k + 1 < size; ++k) {
    if (text[k] == '.' && text[k + 1] == '.') {
      text[k] = '\r';
      text[k + 1] = '\n';
      // Skips the second dot, so that it cannot pair with a third: "..." becomes CR LF and one
      // dot.
      ++k;
    }
  }
  AppendVexBytes(text, static_cast<int32_t>(size));
}

// ---- the drawing -------------------------------------------------------------

void Init3DViewDefaults(int32_t viewKind) {
  VexFileState& file = CurrentVexFileState();
  // Clears the style marks of the first pass as well, so this must run before the first entity of
  // the written pass.
  file = VexFileState{};
  file.entityHmRow = 1;
  file.entityHoRow = 0;
  file.layer = 0;
  // The bases lie 20 apart, as many as kStyleSlots, so the numbers of two kinds cannot meet:
  // colours could reach 1 + 20 = 21, and line types start at 22.
  constexpr int32_t kBases[kStyleKinds] = {1, 21, 41, 61, 81, 101};
  for (int32_t k = 0; k < kStyleKinds; ++k) file.styleBase[k] = kBases[k];
  const DrawingState& d = CurrentDrawingState();
  // Extents from -4 to 3 give max(4, 3) = 4; extents from 2 to 5 give max(-2, 5) = 5.
  const double c = std::max(-std::min({d.xmin, d.ymin, d.zmin}), std::max({d.xmax, d.ymax, d.zmax}));
  file.dimensions = viewKind == kViewDomain3D ? 3 : 2;
  file.headerVmRow = 11;
  file.headerPmRow = 1;
  file.headerImRow = 2;
  const double placement[6] = {2 * c, 2 * c, 2 * c, 1.2, 0.0, 2.35};
  std::copy(placement, placement + 6, file.viewPlacement);
  file.headerDfRow = 1.0;
  file.headerDtRow = 1.0;
  for (double& v : file.viewPoint) v = 3 * c;
  for (double& v : file.viewDirection) v = 0.5773502691896257;
}

// ---- the written pass of a file ----------------------------------------------

VexFilePass::VexFilePass(FileHandle file) {
  VexOutput& out = CurrentVexOutput();
  out.file = file;
  SetFilePointer(file, 1);
  Allocate(out.buffer, kVexBufferCapacity);
  out.capacity = kVexBufferCapacity;
  out.fill = 0;
  // Comes last, because AppendVexBytes is fatal when the output is on without a buffer.
  out.mode = kVexOutputOn;
}

VexFilePass::~VexFilePass() { ReleaseBuffer(CurrentVexOutput()); }

void WriteVexFileHead(const char* title, int32_t titleLength) {
  // At most 79 bytes of the title, up to a zero.
  char name[kTitleMax + 1] = {};
  const int32_t kept = std::clamp(titleLength, 0, kTitleMax);
  if (kept > 0) std::memcpy(name, title, static_cast<size_t>(kept));
  // The array is zeroed and one byte longer than the longest copy, so a terminator is always
  // found.
  const int32_t nameLength = LenCString(name, kTitleMax + 1);

  const VexFileState& state = CurrentVexFileState();
  WriteVexSeparator();
  WriteVexKeyword("Drafmont", 8);
  WriteVexKeyword("START_GRAPHIC_INTERMEDIATE_FILE", 31);
  WriteVexSeparator();

  // The header entity.
  WriteVexKeyword("MODULE", 6);
  WriteVexKeyword("DISEGNO", 7);
  // An empty title writes no "NM" row.
  WriteRowVEX(kRowText, "NM", nullptr, nullptr, name, nullptr, nameLength);
  WriteVexInt("HM", 1);
  WriteVexInt("LM", 1);
  WriteVexInt("DM", state.dimensions);
  WriteVexInt("VM", state.headerVmRow);
  WriteVexInt("PM", state.headerPmRow);
  WriteVexInt("IM", state.headerImRow);
  if (AbsoluteSum(state.viewPlacement, 6) != 0.0) {
    WriteRowVEX(kRowRealList, "PP", nullptr, state.viewPlacement, nullptr, nullptr, 6);
  }
  WriteVexReal("DF", state.headerDfRow);
  WriteVexReal("DT", state.headerDtRow);
  // When c is 0 the point is the origin and the row is left out, while "PP" still appears because
  // of its orientation values.
  if (AbsoluteSum(state.viewPoint, 3) != 0.0) {
    WriteRowVEX(kRowRealList, "PI", nullptr, state.viewPoint, nullptr, nullptr, 3);
  }
  if (AbsoluteSum(state.viewDirection, 3) != 0.0) {
    WriteRowVEX(kRowRealList, "DI", nullptr, state.viewDirection, nullptr, nullptr, 3);
  }
}

void WriteVexFileEnd() {
  WriteVexSeparator();
  WriteVexKeyword("Drafmont", 8);
  // Must precede the last line: WriteBufferOut then runs after it and takes all earlier rows
  // along. Otherwise they would stay in the buffer and be dropped when the VexFilePass ends.
  CurrentVexOutput().mode = kVexOutputFinal;
  WriteVexKeyword("END_GRAPHIC_INTERMEDIATE_FILE", 29);
}

}  // namespace ek
