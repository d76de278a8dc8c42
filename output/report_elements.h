// The section elements of the data report: one table per present group (a
// parametric shape's dimensions, a polygon's vertices, single bars or bar
// fields, single tendons or tendon fields), each laid out by the shell's table
// writer from a mask record filled here, and the areas of the groups with the
// barycentre of the section.
#pragma once

#include <cstdint>

#include "store/element_record.h"

namespace ek {

// Flags of the geometry and bar tables.
enum : int32_t {
  kElementNoBlankLine = 1,     // no blank line before the table
  kElementNoLastHeader = 2,    // the last header line (the blank one) left out
  kElementNoLineUnderHeads = 4,  // no empty line under the column heads
};

// The table of a geometry element (shapes 1001-1014) under the heading id.
// An empty record (layout 0, or 1000 for none) writes nothing; any other
// layout is fatal "*".
void ReportGeometryElement(const ElementRecord& element, int32_t heading, int32_t flags);
// Bars: 2001 single bars, 2002 bar fields (the diameter in whole
// millimetres); 0 and 2000 write nothing, any other layout is fatal "*".
void ReportBarElement(const ElementRecord& element, int32_t heading, int32_t flags);
// Tendons: 3001 single tendons, 3002 tendon fields, always with the blank
// line and the whole header; 0 and 3000 write nothing, any other is fatal "*".
void ReportTendonElement(const ElementRecord& element, int32_t heading);

// The millimetres of a bar diameter in metres, rounded half away from zero
// (a value beyond the integers is cut to them; not a number gives 0).
int32_t WholeMillimetres(double metres);

// "AREE SEZIONE" (static properties), or "BARICENTRO E AREE SEZIONE" with the
// kind of barycentre and its coordinates; then the area of each present
// group: polygons from their stored vertices, bars and tendons from their
// single rows (tendons at their full area, whatever their inclination).
void ReportGroupAreas();

}  // namespace ek
