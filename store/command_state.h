// What a menu command hands back to the frame, and the two state words the
// command dispatchers keep between commands.
#pragma once

#include <cstddef>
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

// The 16-byte block a command of the "&Inserisci" and "&Analisi" menus
// returns to the frame.
struct CommandResult {
  int32_t captionId = 0;     // caption of the text window on the temporary file; 0 none
  int32_t fileHandle = 0;    // in: the command's temporary file, kept unchanged
  int32_t reserved = 0;      // always 0
  int32_t drawingsFlag = 0;  // 1 when at least one drawing file was written
};
static_assert(sizeof(CommandResult) == 16);
static_assert(offsetof(CommandResult, drawingsFlag) == 12);

// The load condition whose stresses a view or caption refers to; 0 none.
int32_t& CurrentLoadCondition();

// The two view kinds drawn last (0 none).
struct ViewPair {
  ViewKind first = kViewNone;
  ViewKind second = kViewNone;
};
ViewPair& LastViewPair();

}  // namespace ek
