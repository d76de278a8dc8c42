/*
 * Prints the stress results of one load condition as report lines. The mode picks which action
 * sets and which result sets are written. Each action set appears first about the input axes and
 * then about the transport point, and each result set gives the neutral-axis intercepts followed
 * by the stress extremes. Result arrays are indexed by group number minus one, and the analysis
 * type in the document settings decides which moment is left out. Lines come out in call order, so
 * reordering calls reorders the report.
 */
#include <cstdint>

#include "resources/string_ids.h"
#include "run/run_driver.h"
#include "output/report_lines.h"
#include "output/report_results.h"
#include "store/box.h"
#include "store/document_settings.h"

namespace ek {
namespace {

enum : int32_t {
  kUnitForces = 1401,
  kUnitMoments = 1403,
  kUnitInterceptExp4 = -2411,  // exponent, 4 decimals, the length unit
  kValueWidth = 12,
};

// The neutral-axis lines of groups 1-3 and the stress lines of groups 1-6.
constexpr int32_t kNeutralAxisText[3] = {15113, 15114, 15115};
// The ids are not consecutive, so they are looked up by group number minus one.
constexpr int32_t kStressText[6] = {15121, 15122, 15124, 15126, 15127, 15128};

// Two 64-bit reals of width 12 in one line.
void WriteTwoReals(int32_t templateId, double first, double second, int32_t unit, int32_t firstMode,
                   int32_t secondMode) {
  // The arrays run in parallel, one entry per value; a size of 8 has to match the double it
  // describes.
  const double values[2] = {first, second};
  const int32_t widths[2] = {kValueWidth, kValueWidth};
  const int32_t kinds[2] = {kStorageReal8, kStorageReal8};
  const int32_t sizes[2] = {8, 8};
  const int32_t units[2] = {unit, unit};
  const int32_t modes[2] = {firstMode, secondMode};
  WriteValueRow(templateId, values, widths, kinds, sizes, units, modes, 2);
}

// The values come as axial force, mx, my; the units below follow that order.
void WriteActionsLine(int32_t templateId, const double (&values)[3], const int32_t (&modes)[3]) {
  const int32_t widths[3] = {kValueWidth, kValueWidth, kValueWidth};
  const int32_t kinds[3] = {kStorageReal8, kStorageReal8, kStorageReal8};
  const int32_t sizes[3] = {8, 8, 8};
  const int32_t units[3] = {kUnitForces, kUnitMoments, kUnitMoments};
  WriteValueRow(templateId, values, widths, kinds, sizes, units, modes, 3);
}

}  // namespace

// Works in place; an analysis type not tested here keeps both moments.
void ZeroUnusedMoment(double& mx, double& my) {
  const int32_t type = DocSettings().analysisType;
  if (type == kAnalysisBendingXz || type == kAnalysisDomainNMx) my = 0.0;
  if (type == kAnalysisBendingYz || type == kAnalysisDomainNMy) mx = 0.0;
}

// Each offset pairs with the moment of its own axis: with n = 100, dx = 0.2 and mx = 50, mx
// becomes 30.
void TransportMoments(double n, double& mx, double& my, double dx, double dy) {
  mx -= dx * n;
  my -= dy * n;
}

void WritePTFD_WR_Soll(const double (&actions)[3], int32_t heading) {
  WriteReportResLine(heading);
  const int32_t type = DocSettings().analysisType;
  // These conditions mirror ZeroUnusedMoment, so the moment it zeroes is the one left blank;
  // change both together.
  const int32_t modes[3] = {kValueRight,
                            type == kAnalysisBendingYz || type == kAnalysisDomainNMy ? kValueBlank : kValueRight,
                            type == kAnalysisBendingXz || type == kAnalysisDomainNMx ? kValueBlank : kValueRight};
  double shown[3] = {actions[0], actions[1], actions[2]};
  ZeroUnusedMoment(shown[1], shown[2]);
  WriteActionsLine(kStrActionsInputAxes, shown, modes);

  const TransportPoint& t = CurrentTransportPoint();
  double barycentric[3] = {actions[0], actions[1], actions[2]};
  TransportMoments(barycentric[0], barycentric[1], barycentric[2], t.xb, t.yb);
  // Zeroing has to follow the move, which can make an unused moment nonzero again: my = 0 with n =
  // 100 and t.yb = 0.1 gives -10.
  ZeroUnusedMoment(barycentric[1], barycentric[2]);
  WriteActionsLine(kStrActionsBarycentric, barycentric, modes);
}

void WriteNeutralAxisLines(const MtaGroupResult* results, int32_t heading, int32_t phase) {
  WriteReportResLine(kBlankLine);
  WriteReportResLine(heading);
  // Without results the blank line and the heading still stand.
  if (results == nullptr) return;
  for (int32_t g = 1; g <= 3; ++g) {
    // Group 3 gets an axis line only in phase 2.
    if (!IsGroupPresent(g) || (phase != 2 && g == 3)) continue;
    const MtaGroupResult& r = results[g - 1];
    WriteTwoReals(kNeutralAxisText[g - 1], r.xIntercept, r.yIntercept, kUnitInterceptExp4, kValueRight,
                  kValueRight);
  }
}

void WriteGroupStressLines(const MtaGroupResult* results, int32_t heading, int32_t phase) {
  WriteReportResLine(kBlankLine);
  WriteReportResLine(heading);
  if (results == nullptr) return;
  const DocumentSettings& s = DocSettings();
  for (int32_t g = 1; g <= 6; ++g) {
    if (!IsGroupPresent(g)) continue;
    // The second casting and its bars do not exist yet in the first phase.
    if (phase == 1 && (g == 3 || g == 5)) continue;
    const MtaGroupResult& r = results[g - 1];
    // A concrete that takes no tension shows no tensile stress.
    const bool noTension = (g == 2 && s.concreteTension == 0) || (g == 3 && s.words[kWordSecondCastingTension] == 0);
    // Tension is positive and the test is strict, so zero still prints: without tension, -8.5 and
    // 0.3 show the minimum and blank the maximum.
    const int32_t minMode = noTension && r.sigmaMin > 0.0 ? kValueBlank : kValueRight;
    const int32_t maxMode = noTension && r.sigmaMax > 0.0 ? kValueBlank : kValueRight;
    WriteTwoReals(kStressText[g - 1], r.sigmaMin, r.sigmaMax, kUnitStresses, minMode, maxMode);
  }
}

namespace {

// The neutral axis and the stresses of one phase.
void WritePhase(const MtaGroupResult* results, int32_t axisHeading, int32_t stressHeading, int32_t phase) {
  WriteNeutralAxisLines(results, axisHeading, phase);
  WriteGroupStressLines(results, stressHeading, phase);
}

}  // namespace

void ReportLoadConditionStressesMTA(const double (&phase1)[3], const double (&phase2)[3],
                                    const MtaGroupResult* firstPhase, const MtaGroupResult* finalState,
                                    int32_t mode) {
  switch (mode) {
    case kStressModePlain:
      WritePTFD_WR_Soll(phase1, kStrActions);
      WritePhase(firstPhase, kStrNeutralAxis, kStrStresses, 1);
      break;
    case kStressModeImposed:
      WritePTFD_WR_Soll(phase1, kStrActions);
      // Phase 2 lets groups 3 and 5 appear when present, though the actions are those of phase1.
      WritePhase(finalState, kStrNeutralAxis, kStrStresses, 2);
      break;
    case kStressModeSecondCasting: {
      // The sums are taken about the input axes; WritePTFD_WR_Soll then moves the total like any
      // other set.
      const double total[3] = {phase1[0] + phase2[0], phase1[1] + phase2[1], phase1[2] + phase2[2]};
      WritePTFD_WR_Soll(phase1, kStrActionsPhase1);
      WritePTFD_WR_Soll(phase2, kStrActionsPhase2);
      WritePTFD_WR_Soll(total, kStrActionsTotal);
      WritePhase(firstPhase, kStrNeutralAxisPhase1, kStrStressesPhase1, 1);
      WritePhase(finalState, kStrNeutralAxisPhase2, kStrStressesPhase2, 2);
      break;
    }
    case kStressModeFirstPhase:
      WritePTFD_WR_Soll(phase1, kStrActionsPhase1);
      WritePhase(firstPhase, kStrNeutralAxisPhase1, kStrStressesPhase1, 1);
      break;
    // Any other mode writes nothing.
    default: break;
  }
}

}  // namespace ek
