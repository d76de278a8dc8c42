// The results chapter: the report text of the last calculation. By the
// calculation method, the analysis type and the result bits it writes the
// homogenised static quantities, the stresses of the load conditions of the
// allowable-stress check, the verification actions against the resisting
// domain with their vector coefficients and ductility factors, the
// resistances at the reference axial force, the points of the N-M and
// N-Mx-My domains and the shear check.
//
// Every packet is read within the bytes it holds: a packet shorter than one
// record is taken as absent, and rows that a packet does not hold are left
// out.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/mta.h"

namespace ek {

// ---- the chapter (report_results.cpp) ------------------------------------------

// The message boxes that the calculations a section asks for gave while it
// was written (the reference axial force outside the domain, a ductility
// factor that could not be found), in that order. A report opens no dialog:
// the command that writes it shows them once the chapter is written.
using ReportBoxes = std::vector<int32_t>;

// Nothing at all, not even the end of the file, when forced plus the results
// word of the print selection is 0; otherwise the sections the results make
// available, then the file ends at the current position. The chapter shows
// nothing of its own: whether the ductility factors may be computed is the
// command's to find out beforehand (and to tell the user why not), and
// ductilityAdmitted says it; the boxes met are given back.
ReportBoxes ReportResultsChapter(int32_t forced, bool ductilityAdmitted);
// Whether ReportResultsChapter(forced, ...) writes the ductility factors of
// the verification actions: at the ultimate limit state, with the 3D domain
// computed and actions stored.
bool ResultsChapterHasDuctility(int32_t forced);

// The stresses of every load condition of a bending check (allowable
// stresses, analysis types 1-3).
void ReportLoadConditions();
// The verification actions with their vector coefficients (and, at the
// ultimate limit state with the 3D domain, the ductility factors, computed
// when ductilityAdmitted and shown "==" otherwise); nothing without actions.
ReportBoxes ReportActionsVsDomain(bool ductilityAdmitted);
// The resistances at the reference axial force (analysis types 4, 5).
ReportBoxes WriteRi_NRif();
// The points of the N-Mx or N-My domain (analysis types 4, 5).
void ReportDomainNM();
// The Mx-My curves of the N-Mx-My domain, level by level (types 6, 7).
void ReportDomainNMxMy();
// The additional-eccentricity lines: which 1 of the domain, 2 of the actions.
void ReportAdditionalEccentricity(int32_t which);

// The packet's data and the whole records of recordBytes it holds (records
// 0 and nullptr when it holds none); shared by the sections of the chapter.
const void* ReportPacket(int32_t code, int32_t recordBytes, int32_t& records);
// The same bounded by the packet's item count as well.
const void* ReportPacketRows(int32_t code, int32_t recordBytes, int32_t& rows);

// ---- the stresses of one set of actions (report_results_stresses.cpp) ------

// Modes of ReportLoadConditionStressesMTA.
enum : int32_t {
  kStressModePlain = 1,         // plain section
  kStressModeImposed = 2,       // imposed strains or tendons: the final state
  kStressModeSecondCasting = 3, // both phases and their sum
  kStressModeFirstPhase = 4,    // the first phase of a domain calculation
};

// The actions about the input axes and the barycentric axes, the neutral
// axis of each concrete or steel section and the extreme stresses of every
// present group, by mode; a mode outside 1-4 writes nothing. The actions are
// N, Mx, My about the input axes; the results six rows in group order.
void ReportLoadConditionStressesMTA(const double (&phase1)[3], const double (&phase2)[3],
                                    const MtaGroupResult* firstPhase, const MtaGroupResult* finalState,
                                    int32_t mode);
// The heading line, then the actions about the input axes and about the
// barycentric axes; the moment the analysis type does not use is blank.
void WritePTFD_WR_Soll(const double (&actions)[3], int32_t heading);
// A blank line, the heading, the neutral-axis intercepts of groups 1-3
// (group 3 in phase 2 only).
void WriteNeutralAxisLines(const MtaGroupResult* results, int32_t heading, int32_t phase);
// A blank line, the heading, the least and greatest stress of every present
// group (phase 1 without the second casting and its bars).
void WriteGroupStressLines(const MtaGroupResult* results, int32_t heading, int32_t phase);
// Sets to 0 the moment the analysis type does not use (My for 1 and 4, Mx for 2 and 5).
void ZeroUnusedMoment(double& mx, double& my);
// Mx -= dx·N, My -= dy·N.
void TransportMoments(double n, double& mx, double& my, double dx, double dy);

// ---- shear and static quantities (report_results_shear.cpp) ----------------

// The three tables of the homogenised static quantities (only the first when
// the area is 0).
void ReportStaticQuantities();
// The shear check: its data, the section quantities, the least VRd/VEd and
// one line per shear action; nothing unless the shear results are computed.
void ReportShearCheck();

}  // namespace ek
