// The check of one material record under the current calculation method,
// run when a material page closes and by the data check before an analysis.
#pragma once

#include <cstdint>

#include "store/material_record.h"
#include "store/messages.h"

namespace ek {

// Appends the record's errors (severity 2) to the list. The page selects the
// rules: 10031 structural steel, 10034 and 10035 bar steel, 10036
// prestressing steel, every other page concrete. Methods other than MTA (2)
// and SLU (3) check nothing. A value that is not a number fails every test
// that asks for a positive or negative value.
void InputMAT_Check(MessageList& list, const MaterialRecord& record, int32_t pageId);

}  // namespace ek
