// The data chapter, the first part of the report: the document title, then
// (on a command, or when the print selection asks for the data part) the
// calculation method and analysis type, the material laws and values, the
// elements of every present group, the confined-concrete quantities, the
// imposed strains and the areas with the barycentre. The callers write the
// underlined report title before it.
#pragma once

#include <cstdint>

namespace ek {

// An empty line, the title (up to 128 units, to its first zero), a line of
// as many "_" as the title has units, an empty line. Never translated.
void WriteTitleUnderlined(const char16_t* title);

// The chapter into the current output file; the content is written when
// forced is not 0 or the data word of the print selection is set, the title
// line always. The file ends behind the chapter.
void ReportDataChapter(int32_t forced);

// The method line, the analysis-type line and the tension or shear lines.
void ReportMethodHeader();
// The element table of each present group.
void ReportSectionElements();
// The imposed strains of the present groups 1-5 (when the section has any).
void ReportImposedDeformations();

}  // namespace ek
