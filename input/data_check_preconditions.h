// The preconditions that the data check and the materials wizard ask before
// confined concrete is used, and those of the ductility output.
#pragma once

#include <cstdint>

#include "store/messages.h"

namespace ek {

// refused 1 when confined concrete cannot be used with the current settings
// and section: the list of what is missing or not admitted (heading 14130)
// has then been shown. 0 when every precondition holds; nothing is shown.
void CheckConfinedPreconditions(int32_t& refused);

// refused 1 when the curvature ductility cannot be computed with the current
// settings: the list of what is not admitted (heading 14129) has then been
// shown. 0 when every precondition holds; nothing is shown.
void CheckDuctilityPreconditions(int32_t& refused);

// Adds the lines of a multi-line heading string as entries of severity 0
// (neither warning nor error); returns the number of entries added.
int32_t AddHeadingLines(MessageList& list, int32_t id);

}  // namespace ek
