// The current drawing attributes: the drawings set them, the entity writers
// read them, and the file writer derives the header of a drawing from their
// extents. One record for the whole run of the program.
#pragma once

#include <cstdint>

namespace ek {

// Lives for the whole run; CadFileDrawObj resets the six style indices and
// the size factor at every call, and clears the six extents before the
// drawing of a view sets them.
struct DrawingState {
  int32_t colour = 0;     // colour style 1-12; a FILL also takes minus an RGB value
  int32_t lineType = 0;   // 1-10
  int32_t textStyle = 0;  // 1-3
  int32_t dimensionStyle = 0;  // 1
  int32_t fillStyle = 0;  // 0 or less solid, above 0 hatched with that style
  int32_t pointStyle = 0;  // 1-5
  int32_t textAnchor = 0;  // the "LG" row of texts
  double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0, zmin = 0.0, zmax = 0.0;
  double sizeFactor = 0.0;   // the "ms" row of texts, dimensions, points and fills
  double drawingSize = 0.0;  // the drawings' unit of length
};
DrawingState& CurrentDrawingState();

}  // namespace ek
