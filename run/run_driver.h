// The run driver: with the reading of the section model
// (run/section_reader.h), the one door between the document and the engine.
// The engine's calculations compute from a section model and the actions they
// are given, and give their results back (a whole domain run in one call:
// engine/domain_run.h); the driver reads what a run needs of the document
// (the actions, the shear data, the settings the model does not carry, the
// stored domains the reports evaluate), calls them, and writes their results
// into their packets. Both bending drivers move the section to the transport
// point chosen by the reference system, keep that point for the readers and
// reports that come later, and store the results in the input axes. The
// messages the calculations give back are shown here, and the progress of
// the level loop (run/domain_progress.h).
#pragma once

#include <cstdint>

#include "engine/domain3d.h"
#include "engine/ductility.h"
#include "engine/section_model.h"
#include "engine/section_props.h"
#include "engine/shear.h"
#include "engine/verification.h"
#include "store/action_records.h"

namespace ek {

// ---- the transport point -----------------------------------------------------

// The point of the input axes to which the last run moved the section. It
// lives as long as the program (not saved, not reset by a new document).
TransportPoint& CurrentTransportPoint();

// ---- the stored actions --------------------------------------------------------

// The first-phase actions of packet 4001 (zeros when absent), with the moments
// moved to the transport point under reference system 1 and the moment the
// analysis type does not use set to 0.
void GetFirstPhaseActions(double& n, double& mx, double& my);

// The load conditions of packet 4002 into rows (room for 60), both action sets
// treated like the first-phase actions. Returns 0; a packet with more rows
// than that is refused with a message, count 0 and the result 1.
[[nodiscard]] int32_t GetLoadConditions(LoadConditionRow* rows, int32_t& count);

// ---- bending ---------------------------------------------------------------------

// The allowable-stress check of every load condition (packets 6001 and 6002,
// one 528-byte result set per condition, in the input axes). error 0 on
// success, else the solver's error, or 1 when the stored load conditions are
// refused, or the model, as it lies or moved to its transport point (its
// message shown; the model then where it lies, no packet written).
void ComputeLoadConditionStresses(SectionModel& model, int32_t& error);

// The domain run of analysis types 4-7 under method 2 or 3 (RunDomain,
// engine/domain_run.h) on the model, with the verification actions' axial
// forces, the first-phase actions and the additional eccentricity of the
// document, its result stored into packets 6001 (under the allowable
// stresses), 6003-6007, 6201 and 6202, the domain rows in the input axes;
// the transport point kept. The packets of a domain go first; the N-M
// curve, the levels and the first-phase rows are stored as the level loop
// of types 6 and 7 begins (from then on its progress dialog lets window
// messages through), the rest once the run is over, and a run whose room
// for the levels' curves went meanwhile writes nothing more (box 14296).
// The boxes and the warnings of the run are shown as it meets them. error
// 0 on success.
void RunAnalysis(SectionModel& model, int32_t& error);

// The surface of a type-7 run (ComputeRunSurface) as the run stores it: its
// block becomes packet 6201 as it stands (taken from surface), its extent
// packet 6202.
void StoreDomainSurface(DomainSurfaceResult& surface);

// ---- static properties -----------------------------------------------------------

// Packet 6000: the static properties of the model homogenised with the
// coefficients of packet 5200 (ComputeHomogenisedProperties); the model is
// left moved to the barycentre and turned to the principal axes. A model the
// engine refuses stores nothing; its message is shown.
void StoreHomogenisedProperties(SectionModel& model);

// ---- shear ---------------------------------------------------------------------------

// Packet 2001 (zeros when absent; a shorter packet fills what it holds).
void LoadShearData(ShearData& data);
// Stores the record as packet 2001 (160 bytes, one item, state 0).
void StoreShearData(const ShearData& data);
// The shear settings of the document in memory.
ShearSettings DocumentShearSettings();
// ShearAutoValues under the document's shear settings, its warning shown
// (and the message of a model the engine refuses).
void ShearAutoValues(const SectionModel& model, ShearData& data, int32_t page);
// The rows of packet 6301 (ShearResistances) from packets 2001 and 4024 and
// the document's shear settings, for the action rows that both packets hold;
// a model the engine refuses writes nothing and its message is shown.
void ShearResistanceSLU(const SectionModel& model);

// ---- the stored domains evaluated -------------------------------------------------

// The two points of the N-M curve of packet 6003 at the reference axial force
// of packet 4010 (N = 0 unless the packet holds exactly one real), for the
// document's analysis type 4 or 5 (PointsAtReferenceForce; any other type,
// which the reports never ask them for, is the fatal "ValoriNRif"), the
// moments about the reference system (less N times the transport point
// unless the system is the input axes).
void ValoriNRif(DomainPoint& point1, DomainPoint& point2, int32_t& flag, int32_t& box);

// The vector safety coefficient of every verification action (packet 4013
// under the allowable stresses, 4014 at the ultimate limit state), in row
// order (VectorCoefficients), against the stored domain of the document's
// analysis type: the N-M curve of packet 6003, the surface of packets 6201
// and 6202. count gets the number of actions (0 when there are none, or
// under a method without domains, or when the engine refuses them, no
// coefficient then written; a packet holding fewer rows than its item count
// says gives the rows it holds, and no more than capacity rows are
// evaluated).
void ComputeVectorCoefficients(double* coefficients, int32_t& count, int32_t capacity = kMaxDomainActions);

// ---- ductility --------------------------------------------------------------------------

// The ductility factors of the action (DuctilityFactorsOf) on the section
// model of the document, built as for the ultimate limit state (mode 1);
// error 1 when the section cannot be built (the element that does not fit
// named). The messages the factors went on after are shown in the order
// met; box, the one that ended them, is the caller's to show. The document
// is left as it was.
void ComputeDuctilityFactors(double n, double mx, double my, int32_t actionNumber, double& muX, double& muY,
                             double& muXY, int32_t& error, int32_t& box, DuctilityStates* states = nullptr);

}  // namespace ek
