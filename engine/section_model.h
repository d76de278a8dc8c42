// The section model: the flat record of the whole cross-section prepared for
// one calculation (the polygons of the three areal groups, the two bar sets,
// the tendons, one imposed strain plane per group, the design values of every
// group's material under both methods, the groups present and the settings).
// The calculations compute from a model and the actions alone; a model is
// built here from the document, or by a caller (a test) field by field. This
// file and the run driver (engine/run_driver.h) are the engine's doors to the
// document: BuildSectionModel reads the section, its materials and the
// settings into the model; the driver reads the actions and writes the
// results.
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
int32_t ModelCount(const SectionModel& model, int32_t group);
// True when the group 1-6 is present in the model (its flag is 1).
bool IsModelGroupPresent(const SectionModel& model, int32_t group);

// ---- the model read from the document --------------------------------------

// Clears the model and fills it from the stored elements and materials, the
// document's group-present flags and the document's settings (settings): the
// calculations on the model read those, never the document's. With mode 1,
// the ultimate-limit-state method and the confined-concrete mode on, the
// section becomes the confined model (group 2 the cover, group 3 the core,
// group 4 the bars; groups 1, 5 and 6 absent), and the model's group flags
// say so; the document's stay as they are. Mode 0 for every other use.
//
// Returns 0 when built. A stored element with more vertices, bars or tendons
// than the model holds (or a negative count) is refused with its message
// before anything is copied: the result is then 1 and the model stays zero.
[[nodiscard]] int32_t BuildSectionModel(SectionModel& model, int32_t mode);

// The settings of the document in memory, as a calculation reads them.
RunSettings DocumentRunSettings();

// The design values of a stored material (engine/materials.h), zeroed first;
// an absent packet leaves the record zero. They follow the laws, the tension
// switches and the strength coefficient of the settings given; the forms
// without them read the document's (the reports and the masks).
void GetMatMTA(MtaDesignValues& out, int32_t materialCode, const RunSettings& settings);          // 5201-5206
void GetMatClsSLU(ConcreteDesignValues& out, int32_t materialCode, const RunSettings& settings);  // 5202, 5203, 5207
void GetMatAccSLU(SteelDesignValues& out, const RunSettings& settings);                           // 5201
void GetMatArmSLU(SteelDesignValues& out, int32_t materialCode, const RunSettings& settings);     // 5204, 5205
void GetMatCavSLU(TendonDesignValues& out, const RunSettings& settings);                          // 5206
void GetMatMTA(MtaDesignValues& out, int32_t materialCode);
void GetMatClsSLU(ConcreteDesignValues& out, int32_t materialCode);
void GetMatAccSLU(SteelDesignValues& out);
void GetMatArmSLU(SteelDesignValues& out, int32_t materialCode);
void GetMatCavSLU(TendonDesignValues& out);

}  // namespace ek
