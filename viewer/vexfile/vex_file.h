// Reading a Vex drawing file back: the header, the layers, the entities with
// their points made absolute from "sr" and the steps, their attributes and
// style numbers, and the style blocks. The reader is strict: a file that is
// not exactly in the form the drawing writer produces is refused with the
// number of the first line that is wrong, and nothing of it is kept.
//
// Standard library only; texts stay the file's Windows-1252 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ek::vexfile {

using Point3 = std::array<double, 3>;

// The rows of the header entity; a row the file leaves out is 0.
struct VexHeader {
  std::string title;  // NM
  int32_t hm = 0, lm = 0, dm = 0, vm = 0, pm = 0, im = 0;
  std::array<double, 6> pp = {};
  double df = 0.0;
  double dt = 0.0;
  std::array<double, 3> pi = {};
  std::array<double, 3> di = {};
};

struct VexLayer {
  int32_t line = 0;  // of its "LAYER" line
  int32_t hm = 0;
  int32_t number = 0;  // HL
  std::string name;    // LN
};

// Style kinds of the references, in the order of the codes HC, HL, HT, HQ,
// HF, HP.
enum VexStyleKind : int32_t { kColour = 0, kLineType, kTextStyle, kDimension, kFill, kPoint };

struct VexEntity {
  int32_t line = 0;  // of its name
  std::string name;  // "LINE", "RTEXT", "POLYLINE", "DIMENSION", "POINT",
                     // "FILL  !!! Solid", "FILL  !!! Lines", "SURFACE"
  int32_t hm = 0, ho = 0, layer = 0;
  std::array<double, 6> sr = {};
  // LINE: start and end; POLYLINE and FILL: the first point and the end of
  // each step (a closed chain ends where it began); SURFACE: its vertices.
  std::vector<Point3> points;
  std::vector<std::vector<int32_t>> faces;  // SURFACE: 1-based vertex numbers
  double ms = 0.0;       // size factor
  int32_t anchor = 0;    // LG
  std::string text;      // TX
  double ds = 0.0;       // DIMENSION
  int32_t tq = 0;
  std::vector<double> chain;  // DIMENSION: the xp of each point of the chain
  int32_t ft = 0;             // FILL, SURFACE
  bool directColour = false;  // FILL with an "SC" block
  int32_t c1 = 0, c2 = 0;
  std::array<int32_t, 6> styles = {};  // style numbers by VexStyleKind; 0 none
};

struct VexStyleRow {
  std::string code;
  std::string value;
};

struct VexSubBlock {
  std::string type;  // "SG", "MK", "ST", "UL", "UA", "LF"
  std::vector<VexStyleRow> rows;
};

struct VexStyle {
  int32_t line = 0;     // of its "STYLE" line
  std::string keyword;  // "COLOR", "LINE", "TEXT", "DIMENSION", "FILL", "POINT"
  int32_t number = 0;   // HS
  std::string name;     // NS
  std::vector<VexStyleRow> rows;  // the rows after NS, in order
  std::vector<VexSubBlock> subBlocks;

  // The value of the first row of the code; nullptr when there is none.
  const std::string* Value(std::string_view code) const;
};

struct VexDrawing {
  VexHeader header;
  std::vector<VexLayer> layers;
  std::vector<VexEntity> entities;
  std::vector<VexStyle> styles;  // in the file's order: by style number

  // The block of a style number; nullptr when the file has none.
  const VexStyle* Style(int32_t number) const;
};

struct VexError {
  int32_t line = 0;     // 1-based; 0 when the file could not be read
  std::string message;  // names the line
};

// The forms of the values of style rows, by code, as the drawing writer
// gives them: a colour (C1, C2) is a number of 24 bits, red in the lowest
// byte; a size (sp, lc, hc, dm, ms, fc, py) a "+", one to three digits and
// up to eight decimals ("+0.050", "+1"); a name (NS, NF, NA, NU) any text;
// every other value a count, up to five digits right-aligned with blanks
// ("TY  9", "BC  90"). The reader refuses a style row of another form.
//
// Whether every row of the style, those of its sub-blocks included, is of
// its code's form. A drawing that did not come from the reader may hold a
// style that is not: the viewer's scene and picture leave out the entities
// that refer to it.
bool StyleIsValid(const VexStyle& style);

// Whether the entity refers to a style of the drawing that is not valid
// (StyleIsValid): such an entity is left out of the scene and the picture.
bool RefersToInvalidStyle(const VexDrawing& drawing, const VexEntity& entity);

// The number of a style value of one of the number forms (colour, count or
// size); the fallback for a missing value, a name or any other text.
double StyleNumber(const std::string* value, double fallback);

// Parses the bytes of a drawing file. On failure the drawing is left empty
// and the error names the first line that is wrong.
bool ParseVexFile(std::string_view bytes, VexDrawing& drawing, VexError& error);

// Reads and parses the file at the path (at most 256 MiB).
bool ReadVexFile(const std::string& path, VexDrawing& drawing, VexError& error);

}  // namespace ek::vexfile
