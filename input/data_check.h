// The data check before every calculation: the input chapters of the
// document walked in a fixed order, each chapter's findings under its
// heading, the list shown captioned "CONTROLLO DATI"; and the checks that
// the bars and tendons lie inside the section they belong to.
#pragma once

#include <cstdint>

#include "store/element_record.h"
#include "store/messages.h"

namespace ek {

// refused 1 when the calculation must not run: the confined-concrete
// preconditions failed, or the list of the chapters holds an error. The list
// (only the chapters with messages, then the number of errors) has been
// shown when it holds anything.
void ControlloDati(int32_t& refused);

// An error 14051 with its number for every bar (tendon) whose point does not
// lie inside the geometry's polygon (a geometry of no vertices has no inside).
// A point on the boundary, within a millionth of the polygon's size of it,
// is inside: a ring's seam and the slit between its edges among them.
void CheckBarsInsideSection(MessageList& list, const GeometryElement& geometry, const BarElement& bars);
void CheckTendonsInsideSection(MessageList& list, const GeometryElement& geometry, const TendonElement& tendons);

}  // namespace ek
