// What the viewer paints of a Vex drawing: its entities turned into plane
// strokes, fills, point marks and texts, with the colours, line types, text
// styles, point styles, fill style and dimension style of the drawing's own
// style blocks, in the order of the file. No toolkit: the window paints a
// scene, the tests read one.
//
// Coordinates are the drawing's, y up. A drawing of space entities (header
// "DM 3") is seen along (1, 1, 1), the direction of its "DI" row, with z up
// the screen: x' = (y - x) / sqrt 2, y' = (2z - x - y) / sqrt 6. Its surface
// shows only the faces turned towards the eye, the farthest first.
//
// Sizes are drawing units: a text is the height "hc" of its style times its
// size factor "ms"; a point mark "dm" times "ms"; a dimension's texts the
// "hc" of its "ST" sub-block times "ms", its ticks "dm" times "ms".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "viewer/vexfile/vex_file.h"

namespace ek::viewer {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A colour of the drawing files: red in the lowest byte, blue in the highest.
Rgb ColourOf(int32_t value);

struct ScenePoint {
  double x = 0.0, y = 0.0;
};

enum class ItemKind { kStroke, kFill, kMark, kText };

// Point marks.
enum class MarkShape { kDisc, kCircle, kSquare, kCross };

struct SceneItem {
  ItemKind kind = ItemKind::kStroke;
  Rgb colour;
  // Stroke and fill: the points (a fill is closed); stroke: closed or not.
  std::vector<ScenePoint> points;
  bool closed = false;
  double width = 0.0;   // stroke: in drawing units, 0 = the thinnest line
  bool dashed = false;  // stroke
  bool hatched = false; // fill
  // Mark and text: where; mark: its size and shape.
  ScenePoint at;
  double size = 0.0;
  MarkShape shape = MarkShape::kDisc;
  // Text: Windows-1252 text, its height, rotation (radians, counter-
  // clockwise), font family, and anchor: column 0 left, 1 centre, 2 right of
  // the text; row 0 bottom, 1 middle, 2 top.
  std::string text;
  double height = 0.0;
  double angle = 0.0;
  std::string font;
  int32_t anchorColumn = 0;
  int32_t anchorRow = 0;
};

struct DrawingScene {
  std::vector<SceneItem> items;
  // The bounds of all items (texts by an estimate of their size); empty
  // when there is nothing to show.
  bool empty = true;
  double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
};

DrawingScene BuildScene(const vexfile::VexDrawing& drawing);

// The column and row of a text anchor code: 1-3 left, 4-6 centre, 7-9
// right of the text, each from bottom to top (1 bottom left, 5 centre, 9
// top right); another code is 1.
void AnchorOf(int32_t code, int32_t& column, int32_t& row);

}  // namespace ek::viewer
