// The second pages of the bar and tendon masks: the generic lists (2001,
// 3001) and the predefined fields (2002, 3002) from which the bars and
// tendons are generated, with their checks, the generation of the bars of a
// field and the mirroring of bar rows.
#pragma once

#include <cstdint>

#include "commands/mask_record.h"
#include "store/element_record.h"
#include "store/messages.h"

namespace ek {

// d x 1000 rounded half away from zero; beyond the 32-bit range the nearest
// limit, NaN 0.
int32_t DiameterMillimetres(double metres);

// The bars of one field, written into rows[0 .. count-1] (nothing for a count
// below 1): type 1 a line from (Xo, Yo) to (Xo + dX, Yo + dY), 2 the perimeter
// of the dX x dY rectangle centred on (Xo, Yo), count/4 bars a side from the
// top right corner, 3 a circle of diameter dX, 4 an ellipse of axes dX and dY,
// both from the positive x side, counter-clockwise. Every row gets the area of
// the diameter; another type writes areas only.
void GenerateBarField(const BarFieldRow& field, BarRow* rows);

// The symmetry of a bar list: mode 1 about the x axis, 2 the y axis, 3 both
// (the first quarter mirrored into the second, then the first half into the
// second). Areas are carried over; other modes change nothing.
void TransformBarRows(BarRow* rows, int32_t count, int32_t mode);

// The second page of the working bar element (layout 2001 or 2002); another
// layout is fatal "InputSezArm_Mask".
void BarLayoutPage_Mask(MaskRecord& mask, int32_t command);
// Mode 1 fills the rows from the working bar element, mode 2 applies them
// (fields: diameters back to metres and the bars generated). A page word other
// than 2001 or 2002 is fatal "InputSezArm_Memory".
void BarLayoutPage_Memory(MaskRecord& mask, int32_t mode);
// The errors of the bar list or fields; another layout gives 17056.
void BarLayoutPage_Check(MessageList& list, const BarElement& element);

// The same for the tendon element (3001, 3002; "InputSezCav_Mask",
// "InputSezCav_Memory"; another layout gives 17057).
void TendonLayoutPage_Mask(MaskRecord& mask, int32_t command);
void TendonLayoutPage_Memory(MaskRecord& mask, int32_t mode);
void TendonLayoutPage_Check(MessageList& list, const TendonElement& element);

}  // namespace ek
