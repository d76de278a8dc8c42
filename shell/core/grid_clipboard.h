// The text the grid masks put on the clipboard and read back from it: one
// line per row, each ended by CR LF (a paste takes LF alone too, and a last
// line with no line end, as editors and browsers copy a word), the cells
// of a row separated by a tab, as the spreadsheets write and read it. A
// cell whose text would break that shape (a tab, a line break, a double
// quote of its own) goes between double quotes, its own quotes doubled, so
// that a paste gives it back whole; every other cell goes as it is.
//
// The reader takes outside text (another program's clipboard) and never
// reads beyond it: each step moves on, so that a paste ends with its text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ek {

// A cell's text as the copy writes it: as it is, or, when it holds a tab, a
// line feed, a carriage return or a double quote, between double quotes
// with each double quote of its own doubled ("a\"b" is written "a""b"
// between quotes).
std::string ClipboardCellText(std::string_view text);

// The rows of a pasted text, one after the other. A row ends at a line
// feed (the carriage return before it is not part of the row), except for
// one inside a quoted value. The text after the last line feed is one more
// row, with or without its line end (a carriage return at its end is no
// part of it), unless nothing follows that line feed: "a\r\n", "a\n" and
// "a" are each one row, and an empty text is none.
class PastedRows {
 public:
  explicit PastedRows(std::string_view text) : text_(text) {}
  // The next row; false when no row is left.
  bool Next(std::string_view& row);

 private:
  std::string_view text_;
  size_t at_ = 0;
};

// The values of one pasted row for a paste into `fields` fields. In a row
// that holds a tab (outside a quoted value) only tabs separate, so that a
// comma in a text stays in it; a row of no tab is split at its commas only
// into more than one field: into one field it is the field's value whole.
// A value that begins with a double quote is a quoted value when a double
// quote not doubled closes it right before a separator or the row's end:
// it is then the text between them, each doubled quote made one again (a
// tab, a comma or a line break in it is part of the text). Any other value
// is the text as it stands up to its separator, quotes and all.
class RowValues {
 public:
  RowValues(std::string_view row, int32_t fields);
  // The next value; false when the row has none left (an empty row holds
  // one empty value). `last` tells that no separator followed it.
  bool Next(std::string& value, bool& last);

 private:
  std::string_view rest_;
  char separator_ = '\t';
  bool split_ = false;
  bool more_ = true;
};

}  // namespace ek
