// What the two passes of one drawing file share. The writer runs the same
// drawing code twice, first with the output off; the calls that may show a
// message box (the building of the section model, the domain points at the
// reference axial force) are asked in the first pass and their answers kept
// for the second, so that the user sees each box once per file.
#pragma once

#include <cstdint>

#include "engine/domain_point.h"
#include "engine/section_model.h"

namespace ek {

// True while the output is off: the first pass of a drawing.
bool IsFirstDrawingPass();

// Called by CadFileDrawObj at the start of each pass: a first pass forgets
// the answers of the file before.
void BeginDrawingPass();
// Called at the end of a written pass: the next pass belongs to another file.
void EndDrawingPass();

// BuildSectionModel in mode 1; a model refused in the first pass is not
// built again (the model is left zero and the refusal returned).
int32_t BuildDrawingSectionModel(SectionModel& model);

// ValoriNRif, asked once per file.
void DrawingValoriNRif(DomainPoint& point1, DomainPoint& point2, int32_t& flag);

}  // namespace ek
