// The top of the drawing code: CadFileDrawObj draws the contents of one
// view into the drawing file that the writer has open; the writer calls it
// once with the output off (for the extents) and once to write.
#pragma once

#include <cstdint>
#include <functional>

namespace ek {

// The result views (ViewKind).
enum : int32_t {
  kViewNone = 0,
  kViewEmpty = 100,
  kViewSection = 101,
  kViewSectionStresses = 103,
  kViewDomain2D = 105,
  kViewDomain3D = 106,
  kViewLoadConditionFirst = 100101,
  kViewLoadConditionLast = 100160,
};

// Resets the style indices of the DrawingState to 1 and its size factor to
// 1.0, then draws the view: nothing for the empty view 100. A view it does
// not draw is the fatal "CadFileDrawObj".
void CadFileDrawObj(int32_t viewKind);

// Tests only: a drawing that CadFileDrawObj runs, after its reset, in place
// of the view's own. Cleared by the process reset.
void SetCadDrawingForTests(std::function<void(int32_t viewKind)> drawing);

}  // namespace ek
