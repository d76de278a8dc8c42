// The reading of the document into a section model (engine/section_model.h):
// the stored elements and materials, the group-present flags and the
// settings a calculation reads. With the run driver (run/run_driver.h) it is
// the door between the document and the engine: the engine computes from the
// model alone.
#pragma once

#include <cstdint>

#include "engine/materials.h"
#include "engine/run_settings.h"
#include "engine/section_model.h"

namespace ek {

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
// without them read the document's (the reports and the masks). A law code
// the material has no rule for is fatal with the routine's name
// (GetMatClsSLU, GetMatAccSLU, GetMatArmSLU, GetMatCavSLU): a loaded
// document holds none, and the data check refuses one first.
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
