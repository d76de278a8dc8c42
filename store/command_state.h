// The state the commands keep with the document between them: the load
// condition a view or caption refers to and the two views drawn last, with
// the codes of the views. A new document clears it, as it clears the rest
// of the document's data. (What a command hands back to the frame is
// commands/command_result.h.)
#pragma once

#include <cstdint>

namespace ek {

// The view codes of the result drawings: 0 none, 101 the section, 103 the
// section with the stresses of the current load condition, 105 the 2D domain,
// 106 the 3D domain, 100101-100160 the section with the stresses of load
// condition code - 100100. The shear check (107) and the data-base elements
// (200101-200103, the element kinds) have a caption only, no drawing.
using ViewKind = int32_t;
enum : ViewKind {
  kViewNone = 0,
  kViewSection = 101,
  kViewSectionStresses = 103,
  kViewDomain2D = 105,
  kViewDomain3D = 106,
  kViewShearCheck = 107,
  kViewLoadConditionFirst = 100101,
  kViewLoadConditionLast = 100160,
  kViewDatabaseGeometry = 200101,
  kViewDatabaseBarLayout = 200102,
  kViewDatabaseTendonLayout = 200103,
};

// The load condition whose stresses a view or caption refers to; 0 none.
int32_t& CurrentLoadCondition();

// The two view kinds drawn last (0 none).
struct ViewPair {
  ViewKind first = kViewNone;
  ViewKind second = kViewNone;
};
ViewPair& LastViewPair();

}  // namespace ek
