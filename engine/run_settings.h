// What a calculation reads of the document's settings. The section model
// takes it once, where the run builds it from the document
// (DocumentRunSettings, run/section_reader.h); the integrator, the laws, the strain region, the
// solvers, the curves and the checks read it from the model, never the
// document: a worker thread then reads only what the calling thread
// prepared, and a test chooses a law on the model it integrates.
#pragma once

#include <cstdint>

#include "store/document_settings.h"  // the codes: CalcMethod, MaterialLaw

namespace ek {

struct RunSettings {
  int32_t calcMethod = 0;            // CalcMethod
  int32_t analysisType = 0;          // 1-7
  int32_t referenceSystem = 0;       // 1-3
  int32_t impossibleState = 0;       // the settings' word the calculations treat 1 as impossible
  int32_t concreteTension = 0;       // MTA: the concrete section takes tension
  int32_t secondCastingTension = 0;  // MTA: the second casting takes tension
  int32_t steelLaw = 0;              // MaterialLaw of group 1
  int32_t concreteLaw = 0;           // MaterialLaw of groups 2, 3 and the confined core
  int32_t barLaw = 0;                // MaterialLaw of groups 4, 5
  int32_t tendonLaw = 0;             // MaterialLaw of group 6
  int32_t confinedMode = 0;          // 0-2
  int32_t domainPoints = 0;          // points of a 2D domain
  int32_t curvePoints = 0;           // points of an Mx-My curve
  int32_t addEccentricity = 0;       // 1 when the additional eccentricity applies
  int32_t levels3D = 0;              // N levels of the 3D domain
  int32_t reserved = 0;
  double concreteStrengthCoefficient = 0.0;  // SLU design-strength coefficient
  double actionEccentricity[2] = {0.0, 0.0};  // ex, ey of the actions
};
static_assert(sizeof(RunSettings) == 88);

}  // namespace ek
