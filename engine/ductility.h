// Curvature ductility of one verification action at the ultimate limit
// state: for the N-Mx domain, the N-My domain and the Mx-My curve at the
// action's N, the boundary point in the direction of the action with the
// design strain limits (ultimate) and with every material held to just past
// its yield strain (yield), and the factor μ = (k_u·M_y)/(M_u·k_y).
#pragma once

#include <cstdint>

#include "engine/domain_point.h"
#include "engine/notes.h"
#include "engine/section_model.h"

namespace ek {

// One boundary point of a factor: its moment and curvature (for the N-Mx
// factor the My and ky of the section turned a quarter turn, for the Mx-My
// factor the distance along the action's direction and |(kx, ky)|), the
// point with its strain plane in the axes the routine worked in, and 1 in
// found when it was computed.
struct DuctilityState {
  double moment = 0.0;
  double curvature = 0.0;
  DomainPoint point;
  int32_t found = 0;
};

// The six states of one action: [0] N-Mx, [1] N-My, [2] Mx-My.
struct DuctilityStates {
  DuctilityState ultimate[3];
  DuctilityState yield[3];
};

// The three factors of the action (N, Mx, My) on the section, a model as
// the run builds it for the ultimate limit state (BuildSectionModel(model,
// 1), in the input axes), the moments about the axes of the reference
// system; actionNumber is the row the report is writing, which the messages
// name. μxy is that of the direction of the moment (Mx, My), however small
// the moment; 0 for an action with no moment. A factor that cannot be
// computed stays 0. error is set when a strain
// region is empty; the factors computed so far keep their values. The
// messages the run went on after (an action outside a domain, 14281 with the
// action's number; an edge point or a curve that failed) come back in
// notes, in the order met; a message
// that ends the run (a domain refused, the curve's point count out of range)
// comes back in box (0 for none), after them. The caller shows them. A model
// the engine refuses, as it lies or moved to its barycentre
// (MoveToBarycentre), or one whose reference system is not 1-3, or an
// action it refuses (CheckValues), gives error 1 and its message in box
// (engine/model_check.h) before anything is computed.
//
// The routine moves and turns copies of the section of its own, the section
// given stays as it is. With states not null the boundary points are given
// as well.
void DuctilityFactorsOf(const SectionModel& section, double n, double mx, double my, int32_t actionNumber,
                        double& muX, double& muY, double& muXY, int32_t& error, int32_t& box,
                        NoteList& notes, DuctilityStates* states = nullptr);

// Writes the yield limits into the ultimate-limit-state records of the model,
// each times 1.0001: the limit strain of steel, bars and tendons becomes
// fyd/E (fpyd/Ep), a modulus of 0 counting as 1; the εcu of both concretes
// becomes εc2 under concrete laws 101 and 102, εc3 under 103, and stays under
// any other law.
void WriteYieldLimits(SectionModel& model);

}  // namespace ek
