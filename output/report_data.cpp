/*
 * Writes the data chapter of the report as a fixed sequence of sections, each taking its values
 * from the document settings, the groups or the box packets. Every section decides for itself what
 * it has to show, so the chapter function only checks whether the content is wanted at all.
 * Material, confinement and area sections come from the neighbouring report modules.
 */
#include "output/report_data.h"

#include <cstring>

#include "resources/string_ids.h"
#include "store/scoped_block.h"
#include "output/report_elements.h"
#include "output/report_lines.h"
#include "output/report_materials.h"
#include "store/action_records.h"
#include "store/box.h"
#include "store/document.h"
#include "store/groups.h"
#include "store/gv_block.h"
#include "store/paths.h"

namespace ek {
namespace {

constexpr int32_t kTitleLine = 128;

// The strain titles of groups 1-5.
constexpr int32_t kStrainTitles[5] = {10039, 10040, 10041, 10043, 10044};

constexpr int32_t kStrainWidth = 12;

}  // namespace

void WriteTitleUnderlined(const char16_t* title) {
  char16_t underline[kTitleLine];
  for (char16_t& u : underline) u = u'_';
  // The underline has no closing zero, so its length must be passed along; n is bounded by the 128
  // units of the buffer. A null title gives length 0.
  const int32_t n = title == nullptr ? 0 : LenUCString(title, kTitleLine);
  WriteReportLine(nullptr, 0);
  WriteReportLine(title, n);
  WriteReportLine(underline, n);
  WriteReportLine(nullptr, 0);
}

void ReportMethodHeader() {
  const DocumentSettings& s = DocSettings();
  // Settings count from 1 and the strings follow one another, so method 1 takes kStrFirstMethod
  // itself. The range check keeps a stray value from picking an unrelated string.
  if (s.calcMethod >= kMethodStaticProperties && s.calcMethod <= kMethodSlu) {
    WriteReportResLine(kStrFirstMethod + s.calcMethod - 1);
  }
  if (s.calcMethod == kMethodMta) {
    if (s.analysisType >= kAnalysisBendingXz && s.analysisType <= kAnalysisDomainNMxMy3D) {
      WriteReportResLine(kStrFirstAnalysisType + s.analysisType - 1);
    }
    if (s.concreteTension == 1) WriteReportResLine(kStrConcreteTension);
    if (s.words[kWordSecondCastingTension] == 1) WriteReportResLine(kStrSecondCastingTension);
  }
  if (s.calcMethod == kMethodSlu) {
    // The SLU branch accepts a narrower range of analysis types than the MTA branch, starting at
    // the N-Mx domain.
    if (s.analysisType >= kAnalysisDomainNMx && s.analysisType <= kAnalysisDomainNMxMy3D) {
      WriteReportResLine(kStrFirstAnalysisType + s.analysisType - 1);
    }
    if (s.shearElementKind >= 1 && s.shearElementKind <= 3) {
      WriteReportResLine(kStrFirstShearKind + s.shearElementKind - 1);
    }
  }
}

void ReportSectionElements() {
  // One record serves all the groups in turn; each read replaces the element before it.
  ScopedBlock block(static_cast<int64_t>(sizeof(ElementRecord)));
  ElementRecord& element = *block.As<ElementRecord>();
  for (int32_t g = 1; g <= 6; ++g) {
    if (!IsGroupPresent(g)) continue;
    GetGroupElement(g, element);
    // The headings follow the group order: group 4, for example, takes kPageSteelSection + 3.
    const int32_t heading = kPageSteelSection + g - 1;
    if (g <= 3) ReportGeometryElement(element, heading, 0);
    if (g == 4 || g == 5) ReportBarElement(element, heading, 0);
    if (g == 6) ReportTendonElement(element, heading);
  }
}

void ReportImposedDeformations() {
  int32_t imposed = 0;
  HasImposedDeformations(imposed);
  if (imposed != 1) return;
  const int32_t type = DocSettings().analysisType;
  for (int32_t g = 1; g <= 5; ++g) {
    if (!IsGroupPresent(g)) continue;
    int32_t size = 0;
    int32_t items = 0;
    int32_t state = 0;
    const void* p = BoxPacketGet(size, items, kPkImposedStrainFirst + g - 1, state);
    // A packet shorter than its plane is taken as absent.
    if (p == nullptr || size < static_cast<int32_t>(sizeof(StrainPlane))) continue;
    StrainPlane plane;
    // Copied out of the packet, so the plane does not depend on how the packet's bytes are
    // aligned.
    std::memcpy(&plane, p, sizeof plane);
    WriteReportBlankLines(kStrainTitles[g - 1], 1, 1);
    WriteRealRow(kStrEz, plane.ez, kStrainWidth, kUnitStrainExp4);
    // A curvature that the analysis type leaves out is passed as blank: cx for bending in YZ and
    // the N-My domain, cy for bending in XZ and the N-Mx domain.
    WriteRealRow(kStrCx, plane.cx, kStrainWidth, kUnitCurvatureExp4,
                 type == kAnalysisBendingYz || type == kAnalysisDomainNMy ? kValueBlank : kValueRight);
    WriteRealRow(kStrCy, plane.cy, kStrainWidth, kUnitCurvatureExp4,
                 type == kAnalysisBendingXz || type == kAnalysisDomainNMx ? kValueBlank : kValueRight);
  }
}

void ReportDataChapter(int32_t forced) {
  ReportChapterScope chapter;
  WriteReportLine(DocumentTitle(), LenUCString(DocumentTitle(), kTitleUnits));
  if (forced != 0 || GV().printSelection[0] != 0) {
    WriteReportResLine(kBlankLine);
    ReportMethodHeader();
    ReportMaterialLaws();
    ReportMaterials();
    ReportSectionElements();
    ReportConfinedData();
    ReportImposedDeformations();
    ReportGroupAreas();
  }
  // Reached with or without the content, so a chapter holding only the title line is ended in the
  // same way.
  chapter.End();
}

}  // namespace ek
