// An SVG picture of a drawing read by the reader, for a person to look at:
// a plane drawing as it lies (y up), a 3D drawing (header DM 3) seen along
// the direction (1, 1, 1) with z up. Colours, line types, text heights and
// point sizes come from the drawing's style blocks. Every entity becomes
// exactly one element of the group <g id="entities">, in the file's order;
// an entity whose style is not valid (StyleIsValid) the empty element
// <g class="refused"/>.
//
// Standard library only.
#pragma once

#include <cstdint>
#include <string>

#include "viewer/vexfile/vex_file.h"

namespace ek::vexfile {

// The SVG document of the drawing, width pixels wide (at least 100).
std::string DrawingToSvg(const VexDrawing& drawing, int32_t width = 800);

// Writes DrawingToSvg to the path; false with a message when it cannot.
bool WriteSvgFile(const VexDrawing& drawing, const std::string& path, std::string& error, int32_t width = 800);

}  // namespace ek::vexfile
