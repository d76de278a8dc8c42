// The check of a section model before a calculation: a model the engine
// cannot compute is refused with the id of the message that says why, for
// the caller to show, and the calculation does not start. A model read from
// the document passes: the document's reader, its loading and the data
// check keep such models out first. A model built by a caller field by
// field is refused here rather than ending the process or reading past its
// arrays.
//
// The entry points check the model they are given first, then the reals
// they take beside it (CheckValues, CheckFinite), and give the id back
// through their error outs (their return for the barycentre), with
// nothing written and no memory held: the static properties, the
// barycentre of a reference system, the allowable-stress stresses and first
// phase, the N-M curve and its edge point, the Mx-My curves of the levels,
// the shear check and its proposed values, the ductility; the whole domain
// run gives it as its note (RefusalNote: a capacity's message with the
// capacity it names). The routines they are made of (the integration, the
// strain region, the group matrices, the moves and turns of the model) take
// a model that passed.
#pragma once

#include <cstdint>

#include "engine/notes.h"
#include "engine/section_model.h"

namespace ek {

// 0 when the engine can compute the model, else the id of the first rule it
// breaks, in this order:
// - a count of a group below 0 or beyond the model's capacity: 18439
//   kStrVertexCount (groups 1-3), 18534 kStrTooManyBars (4, 5), 18537
//   kStrTooManyTendons (6), each naming the capacity as its number [§I]
//   (kMaxVertices, kMaxBars, kMaskMaxTendons);
// - at the ultimate limit state, a group present or holding elements whose
//   law code is none of its material's: 17461 kStrSteelLawUnknown (group 1),
//   17462 kStrConcreteLawUnknown (2, 3), 17463 kStrBarLawUnknown (4, 5),
//   17464 kStrTendonLawUnknown (6);
// - a number that is not finite among the rows in use, the imposed planes
//   and the design values of the groups present or holding elements (every
//   word of both methods' records), or the reals of the settings: 14299
//   kMsgNotFinite;
// - among the rows, the planes and the reals of the settings one beyond
//   kMaxModelMagnitude in size; among the design values that the
//   calculations of the model's method read (the words of the laws and the
//   strain ranges of the groups, their moduli; the allowable-stress modulus
//   and strains under any method but the ultimate limit state; under any
//   method the values the shear check reads, of the concrete of group 2,
//   the bars of group 4 and the tendons) one beyond it, or one that is not
//   0 but smaller than its reciprocal: a reserved word, or the other
//   method's record, which nothing reads, is not held to them; at the
//   ultimate limit state under concrete law 102 a concrete in use whose
//   exponent n is below 1 (with a peak strain εc below 0): 14295
//   kMsgOutOfScale.
// A group flagged present with no element is computed as it stands: the
// calculations read the groups by their counts, the flag choosing only the
// phases of the allowable stresses. The cost is one pass over the rows in
// use.
int32_t CheckSectionModel(const SectionModel& model);

// The same for the calculations of the allowable stresses, which read the
// allowable-stress modulus and strains whatever the model's method (the
// stresses of a load condition, their plane and first phase, the elastic
// group matrices): those are held to the bound and its reciprocal under the
// ultimate limit state too.
int32_t CheckAllowableStressModel(const SectionModel& model);

// The same for a calculation that moves the section to the barycentre of
// its reference system (the ductility), which must be 1-3: else 18540
// kStrNoReferenceSystem.
int32_t CheckSectionModelAndReference(const SectionModel& model);

// The bound on the size of every real a calculation reads from the model
// or from its actions, and (its reciprocal) on the size of a design value
// that is not 0. In the engine's units (metres, square metres, pascals,
// strains) it lies far beyond any section, material or action. Within it
// the sums of the calculations, which multiply up to eight such reals (a
// modulus by the fourth powers of the coordinates in the polygons'
// integrals, a curvature by them, a stress by an area and its lever arms)
// over a few thousand elements, and the laws, which divide by the moduli
// and the strains of the materials (the yield strain fyd/E, the slope
// fcd/εc of the concrete's parabola and its square), stay well within the
// range of the reals; beyond it they would give results that are not
// numbers. A coordinate, an area or a plane has no least size: 0 and
// the tiniest reals give no more than zeros.
inline constexpr double kMaxModelMagnitude = 1e30;

// The rule of the model's numbers for count reals a caller gives a
// calculation besides the model (its actions, levels, coefficients):
// 14299 kMsgNotFinite for one that is not finite (or for none given where
// count > 0 are said to be), 14295 kMsgOutOfScale for one beyond
// kMaxModelMagnitude in size; else 0.
int32_t CheckValues(const double* values, int32_t count);

// The not-finite rule alone (14299 kMsgNotFinite, else 0), for reals a
// caller gives a calculation that the engine's own results make: the N range
// of an N-M curve and the levels of N taken from it, which the curves of a
// model within kMaxModelMagnitude may take beyond it.
int32_t CheckFinite(const double* values, int32_t count);

// The id of the message that refuses count elements in the group (1-6) of
// a model, as CheckSectionModel gives it: below 0 or beyond the group's
// capacity, the capacity's message; else 0.
int32_t CountRefusal(int32_t group, int32_t count);

// A refusal's id as the note a caller makes its text from: the message of a
// capacity with the capacity it names (162 for 18439, 1000 for 18534, 80 for
// 18537), any other id alone.
Note RefusalNote(int32_t id);

}  // namespace ek
