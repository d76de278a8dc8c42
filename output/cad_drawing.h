// The top of the drawing code: WriteVexDrawing writes the drawing file of
// one view, and CadFileDrawObj draws the contents of the view into it, once
// with the output off (for the extents) and once to write.
#pragma once

#include <cstdint>

#include "store/command_state.h"
#include "store/file_io.h"

namespace ek {

// The empty drawing: the header, the layer and nothing else.
enum : ViewKind { kViewEmpty = 100 };

// True for the views of one load condition's stresses, 100101-100160.
bool IsLoadConditionView(int32_t viewKind);

// Resets the style indices of the DrawingState to 1 and its size factor to
// 1.0, then draws the view: nothing for the empty view 100; the section (101),
// the section with the stresses of the current load condition (103,
// 100101-100160), the 2D (105) and the 3D (106) resisting domain. These views
// first clear all six extents, so that no extent of an earlier drawing enters
// the header. A view it does not draw is the fatal "CadFileDrawObj".
void CadFileDrawObj(int32_t viewKind);

// Writes the whole drawing of the view into the open, empty file: the first
// pass for the extents, then from the start of the file the head with the
// header of those extents, the layer "Layer 0", the entities, the blocks of
// the styles they use and the closing lines. At most the first 79 bytes of
// the title are used. The caller closes the file.
void WriteVexDrawing(FileHandle file, int32_t viewKind, const char* title, int32_t titleLength);

}  // namespace ek
