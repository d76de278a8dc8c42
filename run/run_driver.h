// The run driver: with the reading of the section model
// (run/section_reader.h), the one door between the document and the engine.
// The engine's calculations compute from a section model and the actions they
// are given, and give their results back; the driver reads what a run needs
// of the document (the actions, the shear data, the settings the model does
// not carry, the stored domains the reports evaluate), calls them, and
// writes their results into their packets. Both bending drivers move the
// section to the transport point chosen by the reference system, keep that
// point for the readers and reports that come later, and move the stored
// results back to the input axes. The messages the calculations give back
// are shown here, and the progress of the level loop (run/domain_progress.h).
#pragma once

#include <cstdint>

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
// refused.
void ComputeLoadConditionStresses(SectionModel& model, int32_t& error);

// The domain run of analysis types 4-7 under method 2 or 3; the domain rows
// come back in the input axes. error 0 on success.
void RunAnalysis(SectionModel& model, int32_t& error);

// The allowable-stress domain run (analysis types 4-7). With a second casting
// and neither tendons nor imposed strains, the first casting first takes the
// first-phase actions of packet 4001 (LockFirstPhase), and packet 6001 holds
// the first-phase rows (zeros otherwise). Then the domain driver runs with
// the elastic group matrices, and the rows of 6001 of every present group
// are moved back to the input axes. error 0 on success, 1 when the
// first-phase solve or the domain failed; box is the first-phase solve's
// message for the caller to show at once (0 for none; the domain shows its
// own).
void MtaFirstPhase(SectionModel& model, int32_t& error, int32_t& box);

// The ultimate-limit-state domain run: the domain with zero group matrices,
// then the additional eccentricity for types 4 and 5. error 0 on success.
void RunSLU(SectionModel& model, int32_t& error);

// The domain of the analysis type (4-7; any other is the fatal "DomiSUB") as
// packets 6003-6006: the N-M curve (6003, ComputeDomainNM) of types 4 and 5;
// for types 6 and 7 the levels of N (6005: the axial forces of the
// verification actions, packet 4003 under the allowable stresses, 4004 at the
// ultimate limit state, for type 6; uniform levels for type 7), the N-M curve
// (6003), the Mx-My curves of the levels (6004, TraceDomainLevels) and the
// poles (6006). groupMatrices: six 3×3 matrices, zeros at the ultimate limit
// state, the elastic group matrices under the allowable stresses (recomputed
// in place by the Mx-My curves). error 0 on success, 1 on a failure or when
// the user cancelled the level loop (then without a message, packet 6004
// holding the levels finished and zeros after them). Each packet is written
// as its part is made, so that a run that fails leaves what it made before.
// Warnings of interpolated points are shown as one list at the end of a
// successful run.
//
// The settings and the rows the loop works from are read before the loop:
// the progress dialog lets window messages through between two levels, and
// nothing the loop relies on may change meanwhile. A packet 6004 that is gone
// or resized when a level is to be written ends the run with error 1.
void DomiSUB(SectionModel& model, double* groupMatrices, int32_t& error);

// Shrinks the N-M curve of packet 6003 by the moment of the compressive axial
// force on the additional eccentricity of the domains (ex for type 4, ey for
// type 5), keeping the curve as it was in packet 6007. Nothing when option
// word 8 is off or the eccentricity is 0.
void EccAgg2D();

// Packets 6201 and 6202 (ComputeDomain3DSurface) from the Mx-My curves of
// packet 6004 (L levels of d rows), the levels of packet 6005 and the poles of
// packet 6006, in the reference system given (1-3: moments less N times the
// transport point unless the system is 1, the input axes). Packets 6004-6006
// are left as they are; when they do not fit each other, or the curves have
// fewer than three points, no surface is written, an earlier one is dropped
// and the result is false.
bool Domain3DSections(int32_t referenceSystem);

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
// document's analysis type 4 or 5 (PointsAtReferenceForce; any other type is
// the fatal "ValoriNRif"), the moments about the reference system (less N
// times the transport point unless the system is the input axes).
void ValoriNRif(DomainPoint& point1, DomainPoint& point2, int32_t& flag, int32_t& box);

// The vector safety coefficient of every verification action (packet 4013
// under the allowable stresses, 4014 at the ultimate limit state), in row
// order (VectorCoefficients), against the stored domain of the document's
// analysis type: the N-M curve of packet 6003, the surface of packets 6201
// and 6202. count gets the number of actions (0 when there are none, or
// under a method without domains; a packet holding fewer rows than its item
// count says gives the rows it holds, and no more than capacity rows are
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
