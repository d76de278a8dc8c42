// The engine's door as a caller outside the program meets it: the hand-built
// beam the door tests start from, and every entry point that takes a model
// (and an action beside it), each called as the program's runs call it, with
// what it gave back. The door promises that each call either refuses the
// model or the action with the id of a message, the model as it came, or
// gives finite results; DoorPromiseBroken says where a call broke that.
// The engine library test and the engine's fuzz target share them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/section_model.h"

namespace ek::test {

// The 300 × 500 mm concrete rectangle centred on the origin (x along the
// 300 mm side) with four Ø20 bars at (±110, ±210) mm: concrete Rck 30 MPa
// (fck 24.9, Ec 31447 MPa, γc 1.5, εc2 −0.002, εcu2 −0.0035), bars B450C
// (E 200000 MPa, γs 1.15), under the laws of a new document; the design
// values derived from the words the masks store. At the ultimate limit
// state, analysis type 5 (N-My), the geometric barycentre, 100 points to a
// curve and 20 levels.
void PutBeamModel(SectionModel& m);

// The allowable-stress values of the concrete (Rck 30 MPa, Ec 31447 MPa,
// σc −9.75 MPa) and the bars (E 200000 MPa, σs ±255 MPa), for type 7
// under the allowable stresses.
void PutBeamAllowableValues(SectionModel& m);

// The same with a slab 0.3 × 0.1 m on the section, its second casting,
// both concretes of the modulus given.
void PutBeamSlab(SectionModel& m, double modulus);

// What one call of an entry point gave back: its error word, the id of the
// message it gave (0 for none) and every real of its results.
struct DoorOutcome {
  int32_t error = 0;
  int32_t box = 0;
  std::vector<double> reals;
};

// An entry point of the door, called with the model and the action (N, Mx,
// My, in the engine's units: newtons and newton metres).
struct DoorEntry {
  const char* name;
  std::function<DoorOutcome(SectionModel& model, const double* action)> call;
};

// Every entry point: the barycentre of the model's reference system, the
// static properties, the allowable stresses of the action (both phases),
// their plane and first phase, the N-M curve and the N-Mx curve, the edge
// point at the action's N, the Mx-My curve there (on the calling thread
// and as a worker traces it), the level loop, the whole run of the model's
// type, the shear check of the three kinds and the values it proposes, the
// ductility, the points at the reference force N and the vector
// coefficient of the action. Those that take a curve take the model's own
// N-M curve, made on a copy of it (none when the copy's is refused); those
// that count points take the model's counts.
const std::vector<DoorEntry>& DoorEntries();

// True for the id of a message by which an entry point refuses a model or
// the reals beside it before it computes anything (engine/model_check.h,
// the run's own refusals, the point counts).
bool IsDoorRefusal(int32_t id);

// Where the call broke the door's promise, empty for none: a refusal that
// left the model otherwise than it came (byte for byte), a real of the
// results that is not finite, memory blocks left held (blocks: those live
// before the call).
std::string DoorPromiseBroken(const SectionModel& before, const SectionModel& after, const DoorOutcome& outcome,
                              size_t blocks);

}  // namespace ek::test
