// The section model: the flat record of the whole cross-section prepared for
// one calculation (the polygons of the three areal groups, the two bar sets,
// the tendons, one imposed strain plane per group and the design values of
// every group's material under both methods). Every calculation builds a fresh
// one from the packet store and works on it alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/materials.h"
#include "engine/run_settings.h"
#include "store/action_records.h"
#include "store/element_record.h"

namespace ek {

inline constexpr int32_t kModelVertices = 162;  // per polygon, groups 1-3
inline constexpr int32_t kModelBars = 1000;     // per bar group, 4 and 5
inline constexpr int32_t kModelTendons = 80;    // group 6

// The bars of a group as three arrays, x, y and area, each bar at the same
// index in all three: the bar loops read whole registers of one coordinate
// without gathering it from rows. Entries beyond the group's count are zero.
struct BarSet {
  double x[kModelBars];
  double y[kModelBars];
  double area[kModelBars];

  BarRow Row(int32_t i) const { return {x[i], y[i], area[i]}; }
  void Put(int32_t i, const BarRow& b) {
    x[i] = b.x;
    y[i] = b.y;
    area[i] = b.area;
  }
};
static_assert(sizeof(BarSet) == kModelBars * sizeof(BarRow));

struct SectionModel {
  int32_t vertexCount[3];  // polygons of groups 1, 2, 3
  int32_t barCount[2];     // bars of groups 4, 5
  int32_t tendonCount;     // group 6
  Vertex polygon[3][kModelVertices];  // closed, first vertex not repeated
  BarSet bars[2];
  TendonRow tendons[kModelTendons];
  StrainPlane planes[6];   // imposed strain plane of groups 1-6 (ez, cx, cy)
  MtaDesignValues mta[6];  // allowable-stress values of groups 1-6
  SteelDesignValues steel;             // group 1 at the ultimate limit state
  ConcreteDesignValues concrete[2];    // groups 2 and 3
  SteelDesignValues barSteel[2];       // groups 4 and 5
  TendonDesignValues tendonSteel;      // group 6
  RunSettings settings;  // what the calculation reads of the document's settings
};
static_assert(sizeof(SectionModel) == 60720);
static_assert(offsetof(SectionModel, polygon) == 24);
static_assert(offsetof(SectionModel, bars) == 7800);
static_assert(offsetof(SectionModel, tendons) == 55800);
static_assert(offsetof(SectionModel, planes) == 59000);
static_assert(offsetof(SectionModel, mta) == 59144);
static_assert(offsetof(SectionModel, steel) == 59624);
static_assert(offsetof(SectionModel, concrete) == 59776);
static_assert(offsetof(SectionModel, barSteel) == 60144);
static_assert(offsetof(SectionModel, tendonSteel) == 60448);
static_assert(offsetof(SectionModel, settings) == 60632);

// The element count of a group 1-6 in the model (0 outside 1-6).
int32_t ModelCount(const SectionModel& model, int32_t group);

// Clears the model and fills it from the stored elements and materials, and
// takes the document's settings into it (settings): the calculations on the
// model read those, never the document's. With
// mode 1, the ultimate-limit-state method and the confined-concrete mode on,
// the section becomes the confined model (group 2 the cover, group 3 the core,
// group 4 the bars; groups 1, 5 and 6 absent) and the group-present flags are
// overwritten accordingly: callers save and restore them. Mode 0 for every
// other use.
//
// Returns 0 when built. A stored element with more vertices, bars or tendons
// than the model holds (or a negative count) is refused with its message
// before anything is copied: the result is then 1 and the model stays zero.
[[nodiscard]] int32_t BuildSectionModel(SectionModel& model, int32_t mode);

}  // namespace ek
