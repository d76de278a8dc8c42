// The report print font (the document's PrintFontRecord, shared value 12,
// height in tenths of a point) as a font of the toolkit, and back.
#pragma once

#include <QFont>

#include "store/document.h"

namespace ek::qt {

// The document's print font record.
PrintFontRecord LoadPrintFontRecord();
// The font for a device of that many dots per inch vertically: its pixel
// height is the size in tenths of a point times the dots per inch over 720.
QFont PrintFontFor(const PrintFontRecord& record, int dpiY);
// The record of a chosen font: face, size in tenths of a point, weight,
// italic, underline, strike-out; fixed pitch. The other fields are kept.
PrintFontRecord PrintFontRecordOf(const QFont& font, const PrintFontRecord& previous);

}  // namespace ek::qt
