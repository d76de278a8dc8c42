// Allowable-stress (MTA) results and the stress check: the strain plane under
// which the linear-elastic section, its concrete cut to the compressed zone
// where it takes no tension, carries given actions; the stresses of one load
// condition in its phases; and the extreme stresses of every group. A model
// the engine refuses, here, is one CheckAllowableStressModel refuses
// (engine/model_check.h): these read the allowable-stress values whatever
// the model's method.
#pragma once

#include <cstdint>

#include "engine/section_model.h"
#include "store/action_records.h"

namespace ek {

// The result of one group for one strain state (88 bytes). Stresses are
// negative in compression.
struct MtaGroupResult {
  double ez = 0.0;  // the group's strain plane: ez + cx·x + cy·y
  double cx = 0.0;
  double cy = 0.0;
  // The intercepts of the neutral axis: −ez/cx, 1e100 when cx = 0 or so
  // small that −ez/cx lies beyond the reals; the same with cy.
  double xIntercept = 0.0;
  double yIntercept = 0.0;
  double xMin = 0.0;        // the point with the least stress
  double yMin = 0.0;
  double sigmaMin = 0.0;
  double xMax = 0.0;        // the point with the greatest stress
  double yMax = 0.0;
  double sigmaMax = 0.0;
};
static_assert(sizeof(MtaGroupResult) == 88);

// Six rows in group order: the result set of one strain state.
inline constexpr int32_t kMtaResultSetBytes = 6 * static_cast<int32_t>(sizeof(MtaGroupResult));
static_assert(kMtaResultSetBytes == 528);

// Phases of the solver: 1 the second casting (groups 3 and 5) has no
// stiffness yet, 2 every group works.
enum MtaPhase : int32_t { kMtaPhaseFirst = 1, kMtaPhaseBoth = 2 };

// The plane increment X under which the section balances actions (N, Mx, My)
// on top of the start plane already locked into the first-casting groups
// (1, 2, 4, 6); the second-casting groups (3, 5) start from their imposed
// planes alone. The unknown curvature that the analysis type holds stays 0.
// error 0 on success; 1 on a singular system (box 18433, plane not written)
// or on no convergence in 25 iterations (box 14273, plane of the last
// iteration written), or for a model the engine refuses, or actions or a
// start plane it refuses beside it (box the message of engine/model_check.h,
// CheckValues; plane not written). box is the message for the caller to
// show, 0 for none: the solver shows nothing.
void SolveStrainPlaneMTA(const SectionModel& model, const double* actions, const StrainPlane& start,
                         StrainPlane& plane, int32_t phase, int32_t& error, int32_t& box);

// The stresses of one load condition: first and second are its (N, Mx, My)
// of phase I and phase II; the two result sets (six rows each) get the planes
// of the first phase and of the final state and their extreme stresses.
// error 0 on success; on an error no row is written and box holds the
// solver's message, or the check's for a model the engine refuses or for
// actions it refuses beside it (CheckValues), unshown (0 for none).
void MtaLoadCondition(const SectionModel& model, const double* first, const double* second,
                      MtaGroupResult* firstRows, MtaGroupResult* finalRows, int32_t& error, int32_t& box);

// Completes the six rows of a result set whose first three fields hold the
// group planes: the intercepts of the neutral axis and the least and greatest
// stress of each group with a non-zero count, with their points. Concrete
// that takes no tension reports no tensile stress: its greatest is at most 0.
void ExtremeStressesByGroup(const SectionModel& model, MtaGroupResult* rows);

// Moves one row to axes whose origin lies at (−dx, −dy) in the current axes:
// ez takes the plane's value there, the intercepts follow, the coordinates
// become x − dx and y − dy.
void ShiftResultRow(MtaGroupResult& row, double dx, double dy);

// The first phase of the allowable-stress domain run (analysis types 4-7),
// with a second casting and neither tendons nor imposed strains: the first
// casting (groups 1, 2, 4, 6) takes the first-phase actions (N, Mx, My, as
// the run reads them) alone, and that plane is locked into those groups as
// their imposed plane (groups 3 and 5 get the zero plane), so that the
// domain traces the increments over it. rows (a result set, six rows) gets
// the first-phase rows of the groups with elements; error 1 on a failed
// solve or a model the engine refuses, or actions it refuses beside it
// (CheckValues), box its message for the caller to show (0 for none), the
// rows and the model then untouched.
void LockFirstPhase(SectionModel& model, const double* actions, MtaGroupResult* rows, int32_t& error, int32_t& box);

// True when the run of the model has the first phase above: a second
// casting, and neither tendons nor imposed strains.
bool HasFirstPhase(const SectionModel& model);

// The elastic group matrices of the section as the domain is traced under
// the allowable stresses: turned by −π/2 for the N-Mx curve (type 4), the
// model itself given back unturned. A model the engine refuses gets zero
// matrices (the domain routines refuse it with its message).
void MtaDomainMatrices(SectionModel& model, double* matrices);

}  // namespace ek
