// Integration of the section under a strain plane: the axial force and the
// two moments that the stresses of all six groups give, with their
// derivatives in eps0. The applied plane is eps0 + k·y in the model's current
// orientation; each group adds its own imposed plane. At the ultimate limit
// state every group follows its law; under the allowable-stress method every
// group is linear elastic through its group matrix, with the concrete that
// takes no tension cut along the neutral axis.
#pragma once

#include <cstdint>

#include "engine/section_model.h"

namespace ek {

struct SectionResultant {
  double eps0 = 0.0;  // the applied plane
  double kx = 0.0;    // always 0
  double k = 0.0;
  double n = 0.0;     // ∫σ dA
  double mx = 0.0;    // ∫σ·x dA
  double my = 0.0;    // ∫σ·y dA
  double dn = 0.0;    // ∫Et dA = ∂N/∂eps0
  double dnx = 0.0;   // ∫Et·x dA = ∂N/∂kx = ∂Mx/∂eps0
  double dny = 0.0;   // ∫Et·y dA = ∂N/∂ky = ∂My/∂eps0
};
static_assert(sizeof(SectionResultant) == 72);

// Six symmetric 3×3 matrices, row by row, in group order.
inline constexpr int32_t kGroupMatrixReals = 6 * 9;

// The elastic group matrices of the model: E_g·[[A, ∫x, ∫y], [∫x, ∫x², ∫xy],
// [∫y, ∫xy, ∫y²]] of each group's whole elements, zero for an empty group.
void ElasticGroupMatrices(const SectionModel& model, double* matrices);

// The whole section, under the method and the laws of the model's settings.
// The group matrices are read under the allowable-stress
// method only (they may be null otherwise); there the matrices of the
// concrete groups that take no tension are replaced by those of the part
// compressed under this plane.
void IntegrateSection(const SectionModel& model, SectionResultant& result, double* groupMatrices, double eps0,
                      double k);

// The time one integration of the model takes on one thread, roughly
// (nanoseconds of a current machine: a call, a bar, a vertex of a polygon, a
// tendon), for a caller that weighs how many threads a run of many
// integrations pays for.
double IntegrationNanoseconds(const SectionModel& model);

// Adds one concrete polygon (its compressed part, under the concrete law
// given) to the sums of result. Nothing for a count of 0 or less.
void IntegrateConcrete(int32_t law, const ConcreteDesignValues& values, const Vertex* polygon, int32_t count,
                       SectionResultant& result, double eps0, double kx, double ky);

// Adds one structural-steel polygon (laws 201 and 202, in closed form) to the
// sums of result. Nothing for a count of 0 or less.
void IntegrateSteelPlate(int32_t law, const SteelDesignValues& values, const Vertex* polygon, int32_t count,
                         SectionResultant& result, double eps0, double kx, double ky);

}  // namespace ek
