#include "output/report_writers.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/bridge.h"
#include "commands/mask_record.h"
#include "store/ansi_text.h"
#include "store/caption_text.h"
#include "store/file_io.h"
#include "store/memory_blocks.h"
#include "store/typed_values.h"

namespace ek {
namespace {

// The placeholders, in the code page's bytes ("§" is 0xA7).
constexpr std::string_view kLineBreak = "[\xA7" "N]";
constexpr std::string_view kUnitSymbol = "[\xA7" "UDM]";
constexpr std::string_view kPlaceholderOpen = "[\xA7";
constexpr std::string_view kCrLf = "\r\n";

// The row block of a mask as bytes; empty without a block.
struct RowBlock {
  const std::byte* data = nullptr;
  int64_t size = 0;

  // The value at the byte offset, or nullptr when the block does not hold
  // all the bytes the kind reads (a value outside the block prints empty).
  const void* At(int64_t offset, int32_t kind, int32_t byteSize) const {
    const int64_t need = ValueBytes(kind, byteSize);
    if (data == nullptr || offset < 0 || need <= 0 || offset + need > size) return nullptr;
    return data + offset;
  }
};

RowBlock RowsOf(const MaskRecord& mask) {
  RowBlock b;
  if (mask.rows == 0) return b;
  b.data = BlockData(mask.rows);
  b.size = BlockSize(mask.rows);
  return b;
}

std::string ValueText(const void* value, int32_t row, int32_t kind, int32_t byteSize, int32_t unitCode,
                      const DisplayUnit& c, int32_t width, int32_t mode) {
  std::string text = FormatTypedValue(value, row, kind, byteSize, unitCode, c.format, c.factor);
  PadToWidth(text, width, mode);
  return text;
}

void AddLine(std::string& out, std::string_view line) {
  out += line;
  out += kCrLf;
}

void Write(uint32_t file, const std::string& text) {
  WriteFile(file, 0, text.data(), static_cast<int32_t>(text.size()));
}

// The column heads of a tabular mask: one list of lines, each field adding its
// pieces to the lines from the top; a field with more lines than the fields
// before it starts the extra lines with blanks of their widths.
std::vector<std::string> ColumnHeads(const MaskRecord& mask, int32_t fields, const std::vector<DisplayUnit>& conv) {
  std::vector<std::string> heads;
  size_t running = 0;
  for (int32_t f = 0; f < fields; ++f) {
    std::string label = LoadText(mask.labelIds[f]);
    const bool empty = label.empty();
    const int32_t breaks = ReplaceText(label, kLineBreak, kCrLf, 1);
    const size_t lines = static_cast<size_t>(breaks) + (empty ? 0 : 1);
    while (heads.size() < lines) heads.emplace_back(running, ' ');
    ReplaceText(label, kUnitSymbol, conv[static_cast<size_t>(f)].symbol, 1);
    size_t from = 0;
    for (size_t k = 0; k < heads.size(); ++k) {
      std::string piece;
      if (k + 1 < lines) {
        const size_t end = label.find(kCrLf, from);
        piece = label.substr(from, end == std::string::npos ? std::string::npos : end - from);
        from = end == std::string::npos ? label.size() : end + kCrLf.size();
      } else if (k + 1 == lines) {
        piece = label.substr(std::min(from, label.size()));
      }
      PadToWidth(piece, mask.widths[f], mask.styles[f]);
      heads[k] += piece;
    }
    running += static_cast<size_t>(std::max(mask.widths[f], 0));
  }
  return heads;
}

void TableRows(std::string& out, const MaskRecord& mask, int32_t fields, const std::vector<DisplayUnit>& conv) {
  const RowBlock block = RowsOf(mask);
  if (block.data == nullptr) return;
  for (int32_t r = 0; r < mask.rowCount; ++r) {
    std::string line;
    int64_t offset = int64_t{r} * mask.rowSize;
    for (int32_t f = 0; f < fields; ++f) {
      const void* value = block.At(offset, mask.storage[f], mask.bytes[f]);
      line += ValueText(value, r + 1, mask.storage[f], mask.bytes[f], mask.units[f], conv[static_cast<size_t>(f)],
                        mask.widths[f], mask.styles[f]);
      offset += mask.bytes[f];
    }
    AddLine(out, line);
  }
}

// One line per field: the label before its first "[§", the value, the label
// after the first "]" behind that "[§".
void FormLines(std::string& out, const MaskRecord& mask, int32_t fields, const std::vector<DisplayUnit>& conv) {
  const RowBlock block = RowsOf(mask);
  int64_t offset = 0;
  for (int32_t f = 0; f < fields; ++f) {
    const DisplayUnit& c = conv[static_cast<size_t>(f)];
    std::string label = LoadText(mask.labelIds[f]);
    ReplaceText(label, kUnitSymbol, c.symbol, 1);
    const void* value = block.At(offset, mask.storage[f], mask.bytes[f]);
    const std::string text =
        ValueText(value, 1, mask.storage[f], mask.bytes[f], mask.units[f], c, mask.widths[f], mask.styles[f]);
    offset += mask.bytes[f];
    const size_t open = label.find(kPlaceholderOpen);
    std::string line;
    if (open == std::string::npos) {
      const size_t close = label.find(']');
      line = text + (close == std::string::npos ? label : label.substr(close + 1));
    } else {
      const size_t close = label.find(']', open);
      line = label.substr(0, open) + text + (close == std::string::npos ? std::string() : label.substr(close + 1));
    }
    AddLine(out, line);
  }
}

}  // namespace

void WriteMaskTableToFile(const MaskRecord* pointer, FileHandle file) {
  if (pointer == nullptr) FatalError("WriteMaskTableToFile");
  const MaskRecord& mask = *pointer;
  const int32_t fields = std::clamp(mask.fieldCount, 0, kMaskSlots);
  const int32_t headers = std::clamp(mask.headerCount, 0, kMaskSlots);
  std::vector<DisplayUnit> conv;
  conv.reserve(static_cast<size_t>(fields));
  for (int32_t f = 0; f < fields; ++f) conv.push_back(DisplayUnitOf(mask.units[f]));

  std::string out;
  if (mask.maskId != 0) AddLine(out, LoadText(mask.maskId));
  for (int32_t h = 0; h < headers; ++h) AddLine(out, LoadText(mask.headerIds[h]));
  if ((mask.options & kMaskGrid) != 0) {
    for (const std::string& head : ColumnHeads(mask, fields, conv)) AddLine(out, head);
    if ((mask.options & kMaskReportLine) != 0) out += kCrLf;
    TableRows(out, mask, fields, conv);
  } else {
    FormLines(out, mask, fields, conv);
  }
  Write(file, out);
}

void WriteValueRowToFile(FileHandle file, int32_t templateId, const void* values, const int32_t* widths,
                         const int32_t* kinds, const int32_t* sizes, const int32_t* units, const int32_t* modes,
                         int32_t count) {
  std::string text = LoadText(templateId);
  const int32_t n = values == nullptr || widths == nullptr || kinds == nullptr || sizes == nullptr ||
                            units == nullptr || modes == nullptr
                        ? 0
                        : std::max(count, 0);
  std::vector<DisplayUnit> conv;
  conv.reserve(static_cast<size_t>(n));
  bool symbols = true;
  for (int32_t i = 0; i < n; ++i) {
    conv.push_back(DisplayUnitOf(units[i]));
    if (symbols) symbols = ReplaceText(text, kUnitSymbol, conv.back().symbol, 0) == 1;
  }
  // Each value takes the next placeholder from "[§" to the "]" behind it;
  // the search goes on behind the value just put, so that nothing a value or
  // a symbol brings is taken for a placeholder of the next value.
  const auto* value = static_cast<const std::byte*>(values);
  size_t from = 0;
  for (int32_t i = 0; i < n; ++i) {
    const size_t open = text.find(kPlaceholderOpen, from);
    if (open == std::string::npos) break;
    const size_t close = text.find(']', open);
    if (close == std::string::npos) break;
    const std::string piece =
        ValueText(value, 1, kinds[i], sizes[i], units[i], conv[static_cast<size_t>(i)], widths[i], modes[i]);
    text.replace(open, close - open + 1, piece);
    from = open + piece.size();
    value += sizes[i];
  }
  text += kCrLf;
  Write(file, text);
}

}  // namespace ek
