#include "shell/core/grid_clipboard.h"

namespace ek {
namespace {

constexpr size_t kNone = std::string_view::npos;

// The end (the position after its closing quote) of the quoted value that
// begins with the double quote at `at`: the first double quote after it
// that is not doubled closes it, and must be followed by one of `ends` or
// by the end of the text; kNone when it is not so closed (the value is then
// no quoted one).
size_t QuotedEnd(std::string_view text, size_t at, std::string_view ends) {
  for (size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] != '"') continue;
    if (i + 1 < text.size() && text[i + 1] == '"') {
      ++i;
      continue;
    }
    const size_t after = i + 1;
    return after == text.size() || ends.find(text[after]) != kNone ? after : kNone;
  }
  return kNone;
}

// From `from`, the position of the line feed that ends the row, the line
// feeds inside quoted values passed over (kNone when none is left), and
// whether a tab outside them separates values of the row. A value starts
// the row or follows a tab or a comma.
size_t RowEnd(std::string_view text, size_t from, bool& tab) {
  tab = false;
  bool valueStart = true;
  size_t i = from;
  while (i < text.size()) {
    if (valueStart && text[i] == '"') {
      valueStart = false;
      const size_t end = QuotedEnd(text, i, "\t,\r\n");
      if (end != kNone) {
        i = end;
        continue;
      }
    }
    const char c = text[i];
    if (c == '\n') return i;
    if (c == '\t') tab = true;
    valueStart = c == '\t' || c == ',';
    ++i;
  }
  return kNone;
}

}  // namespace

std::string ClipboardCellText(std::string_view text) {
  if (text.find_first_of("\t\r\n\"") == kNone) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

bool PastedRows::Next(std::string_view& row) {
  // Nothing left: an empty text, or the line end of the last row read.
  if (at_ >= text_.size()) return false;
  bool tab = false;
  const size_t end = RowEnd(text_, at_, tab);
  // A last row without its line end is the rest of the text, as a word
  // copied from an editor comes.
  row = text_.substr(at_, end == kNone ? kNone : end - at_);
  if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
  at_ = end == kNone ? text_.size() : end + 1;
  return true;
}

RowValues::RowValues(std::string_view row, int32_t fields) : rest_(row) {
  bool tab = false;
  RowEnd(row, 0, tab);
  separator_ = tab ? '\t' : ',';
  split_ = tab || fields > 1;
}

bool RowValues::Next(std::string& value, bool& last) {
  if (!more_) return false;
  const std::string_view ends = split_ ? std::string_view(&separator_, 1) : std::string_view();
  const size_t quoted = !rest_.empty() && rest_.front() == '"' ? QuotedEnd(rest_, 0, ends) : kNone;
  size_t stop = kNone;
  if (quoted != kNone) {
    value.clear();
    for (size_t i = 1; i + 1 < quoted; ++i) {
      value += rest_[i];
      if (rest_[i] == '"') ++i;  // a doubled quote is one
    }
    stop = quoted < rest_.size() ? quoted : kNone;
  } else {
    stop = split_ ? rest_.find(separator_) : kNone;
    value.assign(rest_.substr(0, stop));
  }
  last = stop == kNone;
  if (last) {
    more_ = false;
    rest_ = {};
  } else {
    rest_.remove_prefix(stop + 1);
  }
  return true;
}

}  // namespace ek
