// The clipboard text a paste into a grid mask reads, as another program may
// have put it there: the first byte picks the number of fields selected (1
// to 8), the rest is the text. Its rows lie in the text one after the
// other (the last may end with the text, no line end after it), each holds
// at least one value and no value is longer than its row; and the values
// read, copied as the grid copies a row and pasted into as many fields, are
// read back the same, one row of them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/grid_clipboard.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace ek;

std::vector<std::string> ValuesOf(std::string_view row, int32_t fields) {
  std::vector<std::string> values;
  RowValues reader(row, fields);
  std::string value;
  bool last = false;
  while (static_cast<int32_t>(values.size()) < fields && reader.Next(value, last)) {
    if (value.size() > row.size()) fuzz::Fail("a value longer than its row:", row);
    values.push_back(value);
    if (last) break;
  }
  if (last && reader.Next(value, last)) fuzz::Fail("a value after the last of its row:", row);
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int32_t fields = 1 + data[0] % 8;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  PastedRows rows(text);
  std::string_view row;
  const char* next = text.data();
  size_t count = 0;
  while (rows.Next(row)) {
    if (++count > text.size()) fuzz::Fail("more rows than bytes in the text");
    if (row.data() < next || row.data() + row.size() > text.data() + text.size()) {
      fuzz::Fail("a row outside the text or before the one read last:", row);
    }
    next = row.data() + row.size();
    const std::vector<std::string> values = ValuesOf(row, fields);
    if (values.empty()) fuzz::Fail("a row without a value:", row);

    std::string copy;
    for (size_t i = 0; i < values.size(); ++i) {
      if (i > 0) copy += '\t';
      copy += ClipboardCellText(values[i]);
    }
    copy += "\r\n";
    PastedRows again(copy);
    std::string_view back;
    if (!again.Next(back)) fuzz::Fail("a copied row that pastes as no row:", copy);
    if (ValuesOf(back, static_cast<int32_t>(values.size())) != values) {
      fuzz::Fail("a copied row that pastes back otherwise:", copy);
    }
    if (again.Next(back)) fuzz::Fail("a copied row that pastes as two:", copy);
  }
  return 0;
}
