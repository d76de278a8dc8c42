/*
 * Converts between the stored print font record and a QFont. The two directions do not mirror each
 * other: PrintFontFor sizes its font in pixels for one device, while PrintFontRecordOf reads
 * points, so a font from the first needs a point size before it goes to the second.
 */
#include "shell/qt/print_font.h"

#include <cstring>

#include "shell/core/print_layout.h"
#include "shell/qt/qt_text.h"
#include "store/shared_values.h"

namespace ek::qt {

PrintFontRecord LoadPrintFontRecord() {
  PrintFontRecord record{};
  LoadValueGV(&record, kSvPrintFont);
  return record;
}

QFont PrintFontFor(const PrintFontRecord& record, int dpiY) {
  // The length is bounded by the array, as a face name may fill it with no terminating zero.
  size_t n = 0;
  while (n < sizeof record.faceName && record.faceName[n] != 0) ++n;
  // A record without a face or a size has the document's defaults.
  QFont font(n > 0 ? FromAnsi(std::string_view(record.faceName, n)) : QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  const int32_t tenths = record.height == 0 ? 100 : record.height < 0 ? -record.height : record.height;
  // 120 tenths at 600 dots per inch give 120 * 600 / 720 = 100 pixels.
  const int32_t pixels = MulDiv(tenths, dpiY, 720);
  font.setPixelSize(pixels > 0 ? pixels : 1);
  if (record.weight > 0 && record.weight <= 1000) font.setWeight(static_cast<QFont::Weight>(record.weight));
  font.setItalic(record.italic != 0);
  font.setUnderline(record.underline != 0);
  font.setStrikeOut(record.strikeOut != 0);
  return font;
}

PrintFontRecord PrintFontRecordOf(const QFont& font, const PrintFontRecord& previous) {
  PrintFontRecord record = previous;
  const double points = font.pointSizeF();
  // Adding 0.5 rounds to the nearest tenth: 10.5 points are stored as 105.
  record.height = static_cast<int32_t>(points * 10.0 + 0.5);
  record.width = 0;
  record.escapement = 0;
  record.orientation = 0;
  record.weight = font.weight();
  record.italic = font.italic() ? 1 : 0;
  record.underline = font.underline() ? 1 : 0;
  record.strikeOut = font.strikeOut() ? 1 : 0;
  record.pitchAndFamily = 0x31;  // fixed pitch, modern family
  std::memset(record.faceName, 0, sizeof record.faceName);
  const std::string face = ToAnsi(font.family());
  // A longer name is cut one byte short of the array, so the last zero from the memset still ends
  // it.
  std::memcpy(record.faceName, face.data(), face.size() < sizeof record.faceName ? face.size() : sizeof record.faceName - 1);
  return record;
}

}  // namespace ek::qt
