// The section model: the flat record of the whole cross-section prepared for
// one calculation (the polygons of the three areal groups, the two bar sets,
// the tendons, one imposed strain plane per group, the design values of every
// group's material under both methods, the groups present and the settings).
// The calculations compute from a model and the actions alone; a model is
// built from the document by the run (run/section_reader.h), or by a caller
// (a test) field by field.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/materials.h"
#include "engine/run_settings.h"
#include "store/action_records.h"
#include "store/element_record.h"

namespace ek {

// The bars of a group as three arrays, x, y and area, each bar at the same
// index in all three: the bar loops read whole registers of one coordinate
// without gathering it from rows. Entries beyond the group's count are zero.
struct BarSet {
  double x[kMaxBars];
  double y[kMaxBars];
  double area[kMaxBars];

  BarRow Row(int32_t i) const { return {x[i], y[i], area[i]}; }
  void Put(int32_t i, const BarRow& b) {
    x[i] = b.x;
    y[i] = b.y;
    area[i] = b.area;
  }
};
static_assert(sizeof(BarSet) == kMaxBars * sizeof(BarRow));

struct SectionModel {
  int32_t vertexCount[3];  // polygons of groups 1, 2, 3
  int32_t barCount[2];     // bars of groups 4, 5
  int32_t tendonCount;     // group 6
  Vertex polygon[3][kMaxVertices];  // closed, first vertex not repeated
  BarSet bars[2];
  TendonRow tendons[kMaskMaxTendons];
  StrainPlane planes[6];   // imposed strain plane of groups 1-6 (ez, cx, cy)
  MtaDesignValues mta[6];  // allowable-stress values of groups 1-6
  SteelDesignValues steel;             // group 1 at the ultimate limit state
  ConcreteDesignValues concrete[2];    // groups 2 and 3
  SteelDesignValues barSteel[2];       // groups 4 and 5
  TendonDesignValues tendonSteel;      // group 6
  RunSettings settings;  // what the calculation reads of the document's settings
  // The groups present as the calculation sees them, 1 for present: the
  // document's group-present flags, or those of the confined model.
  int32_t present[6];
  int32_t imposed;  // 1 with tendons or a present group's imposed strain plane not zero
  int32_t unused;   // the record holds no padding
};
static_assert(sizeof(SectionModel) == 60752);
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
static_assert(offsetof(SectionModel, present) == 60720);

// The element count of a group 1-6 in the model (0 outside 1-6).
inline int32_t ModelCount(const SectionModel& model, int32_t group) {
  switch (group) {
    case 1:
    case 2:
    case 3: return model.vertexCount[group - 1];
    case 4:
    case 5: return model.barCount[group - 4];
    case 6: return model.tendonCount;
    default: return 0;
  }
}

// True when the group 1-6 is present in the model (its flag is 1).
inline bool IsModelGroupPresent(const SectionModel& model, int32_t group) {
  return group >= 1 && group <= 6 && model.present[group - 1] == 1;
}

}  // namespace ek
