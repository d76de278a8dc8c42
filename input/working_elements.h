// The working copies of the section element masks: one element record of each
// kind, which a command loads from its group's packet, the mask pages and
// their callbacks edit, and the command stores back; and the word of the
// "LOAD DATI DA FILE" box of the first pages.
#pragma once

#include <cstdint>

#include "store/element_record.h"

namespace ek {

GeometryElement& WorkingGeometry();
BarElement& WorkingBars();
TendonElement& WorkingTendons();
// 1 while the box is ticked; cleared when a mask starts and after every page.
int32_t& LoadFromFileFlag();

}  // namespace ek
