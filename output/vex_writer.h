// The drawing file writer: a drawing is written as a text file in the
// viewer's Vex format, byte for byte as the viewer reads it:
//
//   CR LF "<>" CR LF "Drafmont" CR LF "START_GRAPHIC_INTERMEDIATE_FILE" CR LF
//   the header entity (MODULE, DISEGNO, the view rows), the LAYER "Layer 0",
//   the entities of the drawing, the blocks of the styles they use,
//   CR LF "<>" CR LF "Drafmont" CR LF "END_GRAPHIC_INTERMEDIATE_FILE" CR LF.
//
// Every entity and style block is opened by a separator (CR LF "<>" CR LF);
// a row is two letters, a blank, the value and CR LF. A drawing file is
// written in two passes (WriteVexDrawing, output/cad_drawing.h): a first
// pass with the output off leaves the extents for the header, the second
// writes the entities. All output goes through one buffer of 100000 bytes.
// This writer knows the format only; the drawings sit above it.
//
// One drawing file is written at a time: VexFileState and VexOutput are
// single records of the process.
#pragma once

#include <cstdint>

#include "store/file_io.h"
#include "store/memory_blocks.h"

namespace ek {

// Style kinds, in the order of their bases, flags and blocks.
enum : int32_t {
  kStyleColour = 1,
  kStyleLineType = 2,
  kStyleText = 3,
  kStyleDimension = 4,
  kStyleFill = 5,
  kStylePoint = 6,
};
inline constexpr int32_t kStyleKinds = 6;
inline constexpr int32_t kStyleSlots = 20;

// The state of the drawing file being written, set by Init3DViewDefaults
// between the two passes. Each value is the value of the row of the file
// named beside it; c is the largest distance of the drawing's extents from
// the origin along an axis. What the constant rows mean is the viewer's.
struct VexFileState {
  // The rows of every entity's header.
  int32_t entityHmRow = 0;  // "HM": 1, the layer's as well
  int32_t entityHoRow = 0;  // "HO": 0, so the row is never written
  int32_t layer = 0;        // "LY"; the 3D domain sets its layers
  int32_t styleBase[kStyleKinds] = {};
  int32_t styleUsed[kStyleKinds][kStyleSlots] = {};  // [kind - 1][index - 1]
  // The rows of the header entity.
  int32_t dimensions = 0;   // "DM": 3 for a drawing in space (the 3D domain), else 2
  int32_t headerVmRow = 0;  // "VM": 11
  int32_t headerPmRow = 0;  // "PM": 1
  int32_t headerImRow = 0;  // "IM": 2
  // "PP": a point and three orientation values, as an entity's "sr" holds
  // them: (2c, 2c, 2c) and 1.2, 0, 2.35, which the 3D domain's texts and
  // points take as well.
  double viewPlacement[6] = {};
  double headerDfRow = 0.0;  // "DF": 1
  double headerDtRow = 0.0;  // "DT": 1
  double viewPoint[3] = {};  // "PI": 3c on each axis, on the line of the view direction
  // "DI": (1, 1, 1) / sqrt 3, the direction a drawing in space is seen along.
  double viewDirection[3] = {};
};
VexFileState& CurrentVexFileState();

// Output modes.
enum : int32_t {
  kVexOutputOff = 0,    // rows are formatted and dropped
  kVexOutputOn = 1,     // the buffer goes to the file when it is full
  kVexOutputFinal = 2,  // the buffer goes to the file after every piece
};
inline constexpr int32_t kVexBufferCapacity = 100000;

struct VexOutput {
  FileHandle file = 0;
  MemBlock buffer = 0;
  int32_t capacity = 0;
  int32_t fill = 0;  // bytes in the buffer not yet written
  int32_t mode = kVexOutputOff;
};
VexOutput& CurrentVexOutput();

// Row kinds.
enum : int32_t {
  kRowCode = 0,       // the code alone
  kRowInt = 1,        // code and integer; nothing for 0
  kRowReal = 2,       // code and real; nothing for 0
  kRowText = 3,       // code and 8-bit text; nothing for an empty text
  kRowUText = 4,      // code and UTF-16 text in Windows-1252
  kRowIntList = 11,   // code and comma-joined integers
  kRowRealList = 12,  // code and comma-joined reals
  kRowInts = 21,      // comma-joined integers, no code
  kRowReals = 22,     // comma-joined reals, no code
  kRowBytes = 23,     // the bytes as they stand
};
inline constexpr int32_t kVexListMax = 10;
inline constexpr int32_t kVexLineMax = 1024;
inline constexpr int32_t kVexTextMax = 1016;

// Formats one row and appends it. code: the two letters (kinds 21-23 read
// none). A real is written as its field holds it (VexFieldValue): one below
// the drawing's resolution is a 0, which a row of kind 2 leaves out and a
// list leaves as an empty place. Kind 1 reads ints[0], kind 2 reals[0], kinds 11/21 `count` ints,
// 12/22 `count` reals, 3/23 `count` bytes of text, 4 `count` units of
// utext. Lists hold at most ten values (21 and 22 at least one); texts are
// cut to 1016 bytes. In texts of kind 3 a byte below 32 is written '?'; in
// kind 4 a unit 32-255 is its byte, another unit its Windows-1252 byte, and
// a control or a unit the code page lacks '?': no row breaks its line. Another kind, or a count out of these bounds, is the
// fatal "WriteRowVEX".
void WriteRowVEX(int32_t kind, const char* code, const int32_t* ints, const double* reals, const char* text,
                 const char16_t* utext, int32_t count);

// Shorthands of WriteRowVEX.
void WriteVexCode(const char* code);
void WriteVexInt(const char* code, int32_t value);
void WriteVexReal(const char* code, double value);
void WriteVexKeyword(const char* bytes, int32_t count);  // kind 23: a line of its own
// A step of a polyline: three reals without code.
void WriteVexStep(double dx, double dy, double dz);

void WriteVexSeparator();

// The entity name line and the header rows "HM", "HO", "LY" and "sr" (the
// six reals; no row when their absolute values sum to 0). The separator
// before it is the caller's.
void WriteVexEntityHeader(const double sr[6], const char* name, int32_t length);

// A preformatted block: with length > 0 a separator first; the first
// |length| bytes of text, trailing blanks dropped and every ".." turned into
// CR LF in place.
void WriteVexBlock(char* text, int32_t length);

// Appends bytes to the output: nothing in mode 0; when they would bring the
// buffer to its capacity, the buffer is written out first, and a piece of the
// capacity or more goes straight to the file; in mode 2 the buffer is
// written out after the piece.
void AppendVexBytes(const void* bytes, int32_t count);

// Resets the VexFileState and derives the header values from the extents
// of the DrawingState (DM 3 for the 3D domain view 106).
void Init3DViewDefaults(int32_t viewKind);

// The written pass of a drawing file: from the start of the open file,
// through a fresh buffer, with the output on. The buffer is freed on every
// way out (a fatal error that unwinds in the tests included), and the output
// is off again between files.
class VexFilePass {
 public:
  explicit VexFilePass(FileHandle file);
  ~VexFilePass();
  VexFilePass(const VexFilePass&) = delete;
  VexFilePass& operator=(const VexFilePass&) = delete;
};

// The opening lines and the header entity, with the values of the
// VexFileState; at most the first 79 bytes of the title, up to a zero.
void WriteVexFileHead(const char* title, int32_t titleLength);

// The closing lines; the last one takes the buffer out with it.
void WriteVexFileEnd();

}  // namespace ek
