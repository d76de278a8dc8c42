// The editing commands of the tabular mask dialog: clipboard, fills, series,
// rows, symmetry and the context menu.
#include <gtest/gtest.h>

#include "platform/memory.h"
#include "resources/string_ids.h"
#include "shell/core/mask_dialog_core.h"
#include "shell/core/mask_dialog_series.h"
#include "store/caption_text.h"
#include "store/typed_values.h"
#include "tests/shell/mask_dialog_fixture.h"

namespace ek::test {
namespace {

constexpr int32_t kPlain = -1100;         // "%.1f", factor 1
constexpr int32_t kTwoDecimals = -1200;   // "%.2f", factor 1

TEST_F(MaskDialogTest, PasteTakesLinesEndedByCrLfOrLfAndStopsWithItsThreeErrors) {
  Field(kStorageReal8, 8, kPlain);
  Field(kStorageReal8, 8, kPlain);
  Field(kStorageReal8, 8, kPlain);
  Open(2);
  Select(0, 0, 1, 1);
  EXPECT_EQ(core->PasteText("1\t2\r\n3\t4\r\n"), 0);
  EXPECT_DOUBLE_EQ(Real(0, 0), 1.0);
  EXPECT_DOUBLE_EQ(Real(0, 1), 2.0);
  EXPECT_DOUBLE_EQ(Real(1, 0), 3.0);
  EXPECT_DOUBLE_EQ(Real(1, 1), 4.0);
  // One line for two rows: the second row stays, with 20332.
  shell.AnswerBoxes({kIdOk});
  EXPECT_EQ(core->PasteText("5\t6\r\n"), 1);
  EXPECT_DOUBLE_EQ(Real(0, 0), 5.0);
  EXPECT_DOUBLE_EQ(Real(1, 0), 3.0);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, "ATTENZIONE! Numero di righe insufficienti.");
  EXPECT_EQ(shell.boxes[0].type, kMbOk | kMbIconWarning);
  // Lines ended by LF alone, as the clipboards of this system carry them.
  EXPECT_EQ(core->PasteText("9\t10\n11\t12\n"), 0);
  EXPECT_DOUBLE_EQ(Real(1, 1), 12.0);
  // A comma separates in a line of no tab; too few values in line 1.
  Select(0, 0, 0, 2);
  shell.AnswerBoxes({kIdOk});
  EXPECT_EQ(core->PasteText("1,2\r\n"), 2);
  EXPECT_DOUBLE_EQ(Real(0, 1), 2.0);
  EXPECT_DOUBLE_EQ(Real(0, 2), 0.0);
  EXPECT_EQ(shell.boxes.back().text, "ATTENZIONE! Numero di valori insufficiente alla riga 1..");
  EXPECT_EQ(core->PasteText("4,2,3\r\n"), 0);
  EXPECT_DOUBLE_EQ(Real(0, 2), 3.0);
  // In a line that holds a tab only tabs separate: "1,2" is one value, no number.
  shell.AnswerBoxes({kIdOk});
  EXPECT_EQ(core->PasteText("1,2\t6\t7\r\n"), 3);
  EXPECT_DOUBLE_EQ(Real(0, 0), 4.0);
  EXPECT_EQ(shell.boxes.back().text, "ATTENZIONE! Errore di sintassi alla riga 1.");
  // Not a number in line 2: line 1 stays written.
  Select(0, 0, 1, 0);
  shell.AnswerBoxes({kIdOk});
  EXPECT_EQ(core->PasteText("5\r\nx\r\n"), 3);
  EXPECT_DOUBLE_EQ(Real(0, 0), 5.0);
  EXPECT_DOUBLE_EQ(Real(1, 0), 11.0);
  EXPECT_EQ(shell.boxes.back().text, "ATTENZIONE! Errore di sintassi alla riga 2.");
  // Values beyond the selection and lines beyond it are left.
  Select(0, 0, 0, 0);
  EXPECT_EQ(core->PasteText("7\t8\r\n9\r\n"), 0);
  EXPECT_DOUBLE_EQ(Real(0, 0), 7.0);
  EXPECT_DOUBLE_EQ(Real(0, 1), 2.0);
}

// A line of no tab pasted into one selected field is the field's value
// whole: a text keeps its commas, and a number written with a comma is no
// number (a syntax error, the cell as it was), never its digits before the
// comma. Into two fields the same line is still split at its comma.
TEST_F(MaskDialogTest, ALineOfNoTabPastedIntoOneFieldIsItsValueWhole) {
  Field(kStorageAnsi, 16);
  Field(kStorageReal8, 8, kPlain);
  Field(kStorageReal8, 8, kPlain);
  Open(1);
  SetReal(0, 1, 7.0);
  Select(0, 0, 0, 0);
  EXPECT_EQ(core->PasteText("a, b,c \r\n"), 0);
  EXPECT_EQ(Ansi(0, 0), "a, b,c ");
  Select(0, 1, 0, 0);
  shell.AnswerBoxes({kIdOk});
  EXPECT_EQ(core->PasteText("1,5\r\n"), 3);
  EXPECT_EQ(shell.boxes.back().text, "ATTENZIONE! Errore di sintassi alla riga 1.");
  EXPECT_DOUBLE_EQ(Real(0, 1), 7.0);
  Select(0, 1, 0, 1);
  EXPECT_EQ(core->PasteText("1,5\r\n"), 0);
  EXPECT_DOUBLE_EQ(Real(0, 1), 1.0);
  EXPECT_DOUBLE_EQ(Real(0, 2), 5.0);
}

TEST_F(MaskDialogTest, CopyWritesTabsAndCrLfAndItsTextPastesBackIntoEveryField) {
  Field(kStorageAnsi, 16);
  Field(kStorageReal8, 8, kTwoDecimals);
  Field(kStorageReal8, 8, kTwoDecimals);
  Open(1);
  SetReal(0, 1, 2.0);
  SetReal(0, 2, 3.0);
  Select(0, 0, 0, 2);
  core->OnCommand(kCmdCopy);
  EXPECT_EQ(host.clipboard, "\t2.00\t3.00\r\n");
  SetAnsi(0, 0, "z");
  SetReal(0, 1, 0.0);
  SetReal(0, 2, 0.0);
  EXPECT_EQ(core->PasteText(host.clipboard), 0);
  EXPECT_EQ(Ansi(0, 0), "");
  EXPECT_DOUBLE_EQ(Real(0, 1), 2.0);
  EXPECT_DOUBLE_EQ(Real(0, 2), 3.0);
  // The paste command wants fields of one kind: a text field with reals is refused.
  EXPECT_FALSE(core->PastePossible());
  core->OnCommand(kCmdPaste);
  EXPECT_EQ(host.waits, 0);
  Select(0, 1, 0, 1);
  host.clipboard = "4\t5\n";
  core->OnCommand(kCmdPaste);
  EXPECT_EQ(host.waits, 1);
  EXPECT_DOUBLE_EQ(Real(0, 2), 5.0);
  // A clipboard that does not open copies nothing and says nothing.
  host.clipboardOpens = false;
  core->OnCommand(kCmdCopy);
  EXPECT_EQ(host.clipboard, "4\t5\n");
}

// A text that holds a line break (one read from a file: the editor types
// none), a tab or a double quote is copied between double quotes with its
// own quotes doubled, as the spreadsheets do, and pasted back it is the same
// text, in the first field of a row, in its last and alone; any other text
// is copied as it stands.
TEST_F(MaskDialogTest, ATextOfALineBreakATabOrAQuoteIsCopiedBetweenQuotesAndPastesBackWhole) {
  Field(kStorageAnsi, 24);
  Field(kStorageReal8, 8, kPlain);
  Field(kStorageAnsi, 24);
  Open(1);
  struct Case {
    const char* text;
    const char* copied;  // the cell on the clipboard
  };
  const Case cases[] = {
      {"a\nb", "\"a\nb\""},
      {"a\r\nb", "\"a\r\nb\""},
      {"two\n", "\"two\n\""},
      {"\rx", "\"\rx\""},
      {"tab\there", "\"tab\there\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"\"a\"", "\"\"\"a\"\"\""},
      {"a,b", "a,b"},
      {" ", " "},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    SetAnsi(0, 0, c.text);
    SetReal(0, 1, 1.5);
    SetAnsi(0, 2, c.text);
    Select(0, 0, 0, 2);
    core->OnCommand(kCmdCopy);
    EXPECT_EQ(host.clipboard, std::string(c.copied) + "\t1.5\t" + c.copied + "\r\n");
    SetAnsi(0, 0, "x");
    SetReal(0, 1, 0.0);
    SetAnsi(0, 2, "x");
    EXPECT_EQ(core->PasteText(host.clipboard), 0);
    EXPECT_EQ(Ansi(0, 0), c.text);
    EXPECT_DOUBLE_EQ(Real(0, 1), 1.5);
    EXPECT_EQ(Ansi(0, 2), c.text);
    // The text's field alone.
    Select(0, 2, 0, 0);
    core->OnCommand(kCmdCopy);
    EXPECT_EQ(host.clipboard, std::string(c.copied) + "\r\n");
    SetAnsi(0, 2, "x");
    EXPECT_EQ(core->PasteText(host.clipboard), 0);
    EXPECT_EQ(Ansi(0, 2), c.text);
  }
}

// What a paste reads of quotes: a value that begins with a double quote and
// is closed by one right before its separator or its row's end is the text
// between them (doubled quotes one, line breaks, tabs and commas kept), as
// another program copies it; any other text pastes as it did before,
// quotes and all, and a line of no tab into one field is its value whole.
TEST_F(MaskDialogTest, AQuotedValueIsTheTextBetweenItsQuotesAndEveryOtherTextPastesAsItStands) {
  Field(kStorageAnsi, 24);
  Field(kStorageAnsi, 24);
  Open(2);
  struct Case {
    const char* pasted;
    int32_t fields;
    const char* first;
    const char* second;  // nullptr: the second field is not written
    int32_t error;
  };
  const Case cases[] = {
      {"\"a\nb\"\t\"c\"\"d\"\r\n", 2, "a\nb", "c\"d", 0},
      {"\"x,y\",z\r\n", 2, "x,y", "z", 0},        // a quoted value between commas
      {"\"a\tb\",c\r\n", 2, "a\tb", "c", 0},      // its tab in the quotes separates nothing
      {"\"a\r\nb\"\r\n", 1, "a\r\nb", nullptr, 0},
      {"5\" pipe\r\n", 1, "5\" pipe", nullptr, 0},  // a quote inside a text
      {"\"abc\r\n", 1, "\"abc", nullptr, 0},        // never closed
      {"\"a\"b\r\n", 1, "\"a\"b", nullptr, 0},      // closed before no separator
      {"\"a\",b\r\n", 1, "\"a\",b", nullptr, 0},    // one field: the line whole
      {"a,b\r\n", 1, "a,b", nullptr, 0},
      {"\"\"\r\n", 1, "", nullptr, 0},
      {"\"a\nb\"", 1, "a\nb", nullptr, 0},  // no line end after it: the last row all the same
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.pasted)));
    SetAnsi(0, 0, "");
    SetAnsi(0, 1, "kept");
    Select(0, 0, 0, c.fields - 1);
    if (c.error != 0) shell.AnswerBoxes({kIdOk});
    EXPECT_EQ(core->PasteText(c.pasted), c.error);
    EXPECT_EQ(Ansi(0, 0), c.first);
    EXPECT_EQ(Ansi(0, 1), c.second != nullptr ? c.second : "kept");
  }
  // A quoted line break does not end the row: the next row is the next line.
  Select(0, 0, 1, 0);
  EXPECT_EQ(core->PasteText("\"1\n2\"\r\n3\r\n"), 0);
  EXPECT_EQ(Ansi(0, 0), "1\n2");
  EXPECT_EQ(Ansi(1, 0), "3");
}

// A last line counts whether a CR LF, a LF or nothing ends it, as a word
// copied from an editor or a browser comes; a text that ends in one line end
// is still one line (not a second, empty one), and an empty text none. Each
// text is pasted into one cell, into two of a row and into two of a column.
TEST_F(MaskDialogTest, ALastLineCountsWithOrWithoutItsLineEnd) {
  Field(kStorageReal8, 8, kPlain);
  Field(kStorageReal8, 8, kPlain);
  Field(kStorageAnsi, 16);
  Open(2);
  struct Case {
    const char* pasted;
    int32_t rows;    // the selection from cell (0, 0): rows below it
    int32_t fields;  // and fields after it
    int32_t error;
    double cells[2][2];  // rows 0 and 1 of the two real fields after the paste
  };
  const Case cases[] = {
      // One line.
      {"1\t2\r\n", 0, 0, 0, {{1, 0}, {0, 0}}},
      {"1\t2\n", 0, 0, 0, {{1, 0}, {0, 0}}},
      {"1\t2", 0, 0, 0, {{1, 0}, {0, 0}}},
      {"1\t2\r\n", 0, 1, 0, {{1, 2}, {0, 0}}},
      {"1\t2\n", 0, 1, 0, {{1, 2}, {0, 0}}},
      {"1\t2", 0, 1, 0, {{1, 2}, {0, 0}}},
      {"1\t2\r\n", 1, 0, 1, {{1, 0}, {0, 0}}},  // one line end: one line, not two
      {"1\t2\n", 1, 0, 1, {{1, 0}, {0, 0}}},
      {"1\t2", 1, 0, 1, {{1, 0}, {0, 0}}},
      // Two lines.
      {"1\t2\r\n3\t4\r\n", 0, 0, 0, {{1, 0}, {0, 0}}},
      {"1\t2\n3\t4\n", 0, 0, 0, {{1, 0}, {0, 0}}},
      {"1\t2\r\n3\t4", 0, 0, 0, {{1, 0}, {0, 0}}},
      {"1\t2\r\n3\t4\r\n", 0, 1, 0, {{1, 2}, {0, 0}}},
      {"1\t2\n3\t4\n", 0, 1, 0, {{1, 2}, {0, 0}}},
      {"1\t2\n3\t4", 0, 1, 0, {{1, 2}, {0, 0}}},
      {"1\t2\r\n3\t4\r\n", 1, 0, 0, {{1, 0}, {3, 0}}},
      {"1\t2\n3\t4\n", 1, 0, 0, {{1, 0}, {3, 0}}},
      {"1\t2\r\n3\t4", 1, 0, 0, {{1, 0}, {3, 0}}},
      {"1\t2\n3\t4", 1, 1, 0, {{1, 2}, {3, 4}}},
      {"1\t2\r", 0, 1, 0, {{1, 2}, {0, 0}}},  // a carriage return ends it too
      {"", 0, 0, 1, {{0, 0}, {0, 0}}},          // no line at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.pasted)) + " into rows 0-" + std::to_string(c.rows) +
                 ", fields 0-" + std::to_string(c.fields));
    for (int32_t r = 0; r < 2; ++r) {
      SetReal(r, 0, 0.0);
      SetReal(r, 1, 0.0);
    }
    Select(0, 0, c.rows, c.fields);
    if (c.error != 0) shell.AnswerBoxes({kIdOk});
    const size_t boxes = shell.boxes.size();
    EXPECT_EQ(core->PasteText(c.pasted), c.error);
    for (int32_t r = 0; r < 2; ++r) {
      EXPECT_DOUBLE_EQ(Real(r, 0), c.cells[r][0]) << "row " << r;
      EXPECT_DOUBLE_EQ(Real(r, 1), c.cells[r][1]) << "row " << r;
    }
    if (c.error == 1) {
      ASSERT_EQ(shell.boxes.size(), boxes + 1);
      EXPECT_EQ(shell.boxes.back().text, "ATTENZIONE! Numero di righe insufficienti.");
    } else {
      EXPECT_EQ(shell.boxes.size(), boxes) << "no message";
    }
  }
  // A word into a description, with each of the line ends.
  for (const char* word : {"abc\r\n", "abc\n", "abc"}) {
    SetAnsi(0, 2, "");
    Select(0, 2, 0, 0);
    EXPECT_EQ(core->PasteText(word), 0) << testing::PrintToString(std::string(word));
    EXPECT_EQ(Ansi(0, 2), "abc");
  }
}

TEST_F(MaskDialogTest, FillsAndSeriesAddTheirStepInTheStoredUnit) {
  UseKiloNewtons();
  Field(kStorageReal8, 8, 1400);
  Field(kStorageReal8, 8, 1400);
  Field(kStorageReal8, 8, 1400);
  mask.options |= kMaskSeries;
  Open(4);
  // A series down four rows of a kN field from 5000 N: the step 1 is 1000 N.
  SetReal(0, 0, 5000.0);
  Select(0, 0, 3, 0);
  host.series = [](SeriesDialogData& d) {
    EXPECT_DOUBLE_EQ(d.increment, 1.0);
    EXPECT_TRUE(d.alongColumns);
    EXPECT_FALSE(d.alongRows);  // "&Righe" disabled
    PrepareSeriesDialog(d);
    EXPECT_EQ(d.direction, 1);
    return true;
  };
  core->OnCommand(kCmdSeries);
  for (int32_t r = 0; r < 4; ++r) EXPECT_NEAR(Real(r, 0), 5000.0 + 1000.0 * r, 1e-9) << r;
  // "A destra" over 1000, 0, 0; then a series with step 2 along the row.
  SetReal(0, 0, 1000.0);
  Select(0, 0, 0, 2);
  core->OnCommand(kCmdFillRight);
  for (int32_t f = 0; f < 3; ++f) EXPECT_DOUBLE_EQ(Real(0, f), 1000.0);
  host.series = [](SeriesDialogData& d) {
    PrepareSeriesDialog(d);
    EXPECT_EQ(d.direction, 0);
    EXPECT_FALSE(d.alongColumns);
    d.increment = 2.0;
    return true;
  };
  core->OnCommand(kCmdSeries);
  EXPECT_DOUBLE_EQ(Real(0, 1), 3000.0);
  EXPECT_DOUBLE_EQ(Real(0, 2), 5000.0);
  // Left and up copy the last field or row.
  core->OnCommand(kCmdFillLeft);
  EXPECT_DOUBLE_EQ(Real(0, 0), 5000.0);
  Select(0, 2, 3, 0);
  core->OnCommand(kCmdFillUp);
  for (int32_t r = 0; r < 3; ++r) EXPECT_DOUBLE_EQ(Real(r, 2), Real(3, 2));
  // A cancelled series changes nothing.
  host.series = [](SeriesDialogData&) { return false; };
  SetReal(0, 0, 1.0);
  Select(0, 0, 3, 0);
  core->OnCommand(kCmdSeries);
  EXPECT_DOUBLE_EQ(Real(1, 0), 6000.0);
}

TEST_F(MaskDialogTest, IntegerStepsAreTruncatedMultiplesAndHeldToTheField) {
  Field(kStorageInt4, 4);
  Field(kStorageInt1, 1);
  mask.options |= kMaskSeries;
  Open(5);
  SetInt(0, 0, 7);
  Select(0, 0, 4, 0);
  host.series = [](SeriesDialogData& d) {
    PrepareSeriesDialog(d);
    d.increment = 0.5;
    return true;
  };
  core->OnCommand(kCmdSeries);
  const int32_t expected[] = {7, 7, 8, 8, 9};
  for (int32_t r = 0; r < 5; ++r) EXPECT_EQ(Int(r, 0), expected[r]) << r;
  // Added in 64 bits and held to the field: no overflow.
  SetInt(0, 0, 2147483647);
  Select(0, 0, 1, 0);
  core->FillVertical(true, 1.0);
  EXPECT_EQ(Int(1, 0), 2147483647);
  SetInt(0, 0, -2147483647 - 1);
  core->FillVertical(true, -1e30);
  EXPECT_EQ(Int(1, 0), -2147483647 - 1);
  WriteBytes(MaskCell(mask, 1, 2), int8_t{127});
  Select(0, 1, 1, 0);
  core->FillVertical(true, 3.0);
  EXPECT_EQ(ReadBytes<int8_t>(MaskCell(mask, 2, 2)), 127);
}

TEST_F(MaskDialogTest, AnInterleavedSeriesWritesEveryRowStepAndLeavesTheRowsBetween) {
  Field(kStorageInt4, 4);
  mask.options |= kMaskSeries;
  Open(9);
  for (int32_t r = 0; r < 9; ++r) SetInt(r, 0, 100 + r);
  SetInt(0, 0, 10);
  Select(0, 0, 6, 0);  // rows 1-7
  host.interleaved = [](InterleavedDialogData& d) {
    EXPECT_EQ(d.rowStep, 1);
    EXPECT_EQ(d.largestRowStep, 6);
    EXPECT_EQ(d.increments, std::vector<double>{1.0});
    d.rowStep = 2;
    return true;
  };
  core->OnCommand(kCmdInterleavedSeries);
  const int32_t expected[] = {10, 101, 11, 103, 12, 105, 13, 107, 108};
  for (int32_t r = 0; r < 9; ++r) EXPECT_EQ(Int(r, 0), expected[r]) << r;
  // Its dialog over rows 2-8 allows the row steps 1 to 6.
  Select(1, 0, 6, 0);
  host.interleaved = [](InterleavedDialogData& d) {
    EXPECT_EQ(d.largestRowStep, 6);
    return false;
  };
  core->OnCommand(kCmdInterleavedSeries);
  EXPECT_EQ(Int(3, 0), 103);
}

TEST_F(MaskDialogTest, TheInterleavedGridHoldsOneIncrementPerFieldUnderTheMasksHeadings) {
  texts[90001] = u"Nx";
  Field(kStorageReal8, 8, kPlain, 0, 90001);
  Field(kStorageReal8, 8, kPlain, 0, 90001);
  Field(kStorageReal8, 8, kPlain, 0, 90001);
  Open(3);
  std::vector<double> increments;
  InterleavedSeriesOwner owner(*core, 1, 2, increments, 17);
  ASSERT_EQ(increments.size(), 2u);
  EXPECT_EQ(owner.OnGridRequest(GR_ROW_COUNT, 0, nullptr), 1);
  EXPECT_EQ(owner.OnGridRequest(GR_COLUMN_COUNT, 0, nullptr), 2);
  EXPECT_EQ(owner.OnGridRequest(GR_LAST_COLUMN, 0, nullptr), 1);
  EXPECT_EQ(owner.OnGridRequest(GR_LAST_ROW, 0, nullptr), 0);
  EXPECT_EQ(owner.OnGridRequest(GR_ROW_HEADER_WIDTH, 0, nullptr), 0);
  EXPECT_EQ(owner.OnGridRequest(GR_COLUMN_WIDTH, 1, nullptr), 9);
  EXPECT_EQ(owner.OnGridRequest(GR_HEADER_HEIGHT, 0, nullptr), core->HeaderHeight());
  EXPECT_EQ(owner.OnGridRequest(GR_DESCRIPTION_HEIGHT, 0, nullptr), 17);
  GridCellRequest cell;
  cell.column = 1;
  EXPECT_EQ(owner.OnGridRequest(GR_GET_TEXT, 0, &cell), 1);
  EXPECT_EQ(cell.text, "1");
  EXPECT_EQ(cell.alignment, 2);
  owner.OnGridRequest(GR_COLUMN_HEADER, 0, &cell);
  EXPECT_EQ(cell.text, "Nx");
  EXPECT_EQ(cell.column, 1);
  owner.OnGridRequest(GR_DESCRIPTION, 0, &cell);
  EXPECT_EQ(cell.text, "Incremento colonne");
  cell.text = " 2.5";
  EXPECT_EQ(owner.OnGridRequest(GR_SET_TEXT, 0, &cell), 1);
  EXPECT_DOUBLE_EQ(increments[1], 2.5);
  // No number: refused, with the message of the series dialog.
  shell.AnswerBoxes({kIdOk, kIdOk});
  cell.text = "2,5";
  EXPECT_EQ(owner.OnGridRequest(GR_SET_TEXT, 0, &cell), 0);
  EXPECT_EQ(cell.extra, 1);
  cell.text = "";
  EXPECT_EQ(owner.OnGridRequest(GR_SET_TEXT, 0, &cell), 0);
  EXPECT_EQ(cell.extra, -1);
  EXPECT_DOUBLE_EQ(increments[1], 2.5);
  ASSERT_EQ(shell.boxes.size(), 2u);
  EXPECT_EQ(shell.boxes[0].text, "Immettere un numero.");
  EXPECT_EQ(shell.boxes[1].text, "Immettere un numero.");
}

TEST_F(MaskDialogTest, InsertedRowsTakeANewBlockAreInitialisedAndTheOldBlockIsFreed) {
  Field(kStorageAnsi, 8);
  Field(kStorageInt4, 4, 0, kStyleReadOnlyOne);
  mask.options |= kMaskInsertRows | kMaskDeleteRows;
  Open(3);
  SetAnsi(0, 0, "A");
  SetAnsi(1, 0, "B");
  SetAnsi(2, 0, "C");
  const MemBlock old = mask.rows;
  const size_t live = platform::MemLiveBlocks();
  // From row 1 (the menu row 0): two rows before the old first row.
  GridCellRequest menu;
  menu.row = 0;
  core->OnGridRequest(GR_CONTEXT_MENU, 0, &menu);
  host.insert = [](InsertDialogData& d) {
    EXPECT_EQ(d.number, 1);
    EXPECT_EQ(d.startRow, 1);
    EXPECT_EQ(d.rowCount, 3);
    d.number = 2;
    return CheckInsertDialog(d) == 0;
  };
  core->OnCommand(kCmdInsertRows);
  ASSERT_EQ(mask.rowCount, 5);
  EXPECT_NE(mask.rows, old);
  EXPECT_EQ(platform::MemData(old), nullptr);
  EXPECT_EQ(platform::MemLiveBlocks(), live);
  const char* expected[] = {"", "", "A", "B", "C"};
  for (int32_t r = 0; r < 5; ++r) EXPECT_EQ(Ansi(r, 0), expected[r]) << r;
  EXPECT_EQ(Int(0, 1), 1);  // initialised by the mask
  EXPECT_EQ(Int(1, 1), 1);
  EXPECT_EQ(Int(2, 1), 0);
  // One row before the menu row; deleting the selected rows.
  menu.row = 3;
  core->OnGridRequest(GR_CONTEXT_MENU, 0, &menu);
  core->OnCommand(kCmdInsertRow);
  EXPECT_EQ(Ansi(3, 0), "");
  EXPECT_EQ(Ansi(4, 0), "B");
  Select(1, 0, 1, 0);
  core->OnCommand(kCmdDeleteRows);
  const char* left[] = {"", "", "B", "C"};
  ASSERT_EQ(mask.rowCount, 4);
  for (int32_t r = 0; r < 4; ++r) EXPECT_EQ(Ansi(r, 0), left[r]) << r;
}

TEST(InsertDialogTest, TheStartRowMustNameARowAndTheNumberIsCutToTheMaximum) {
  InsertDialogData d{5, 1, 8, 10};
  EXPECT_EQ(CheckInsertDialog(d), 0);
  EXPECT_EQ(d.number, 2);
  for (int32_t start : {0, 4}) {
    InsertDialogData bad{1, start, 3, 0};
    EXPECT_EQ(CheckInsertDialog(bad), kStrStartRowInvalid) << start;
  }
  InsertDialogData none{1, 1, 0, 0};
  EXPECT_EQ(CheckInsertDialog(none), 0);
  none.startRow = 2;
  EXPECT_EQ(CheckInsertDialog(none), kStrStartRowInvalid);
  InsertDialogData full{3, 1, 10, 10};
  EXPECT_EQ(CheckInsertDialog(full), 0);
  EXPECT_EQ(full.number, 0);
}

TEST_F(MaskDialogTest, InsertingUpToTheMaximumAndAppending) {
  Field(kStorageInt4, 4);
  mask.options |= kMaskInsertRows | kMaskRowNumbers;
  mask.maxRows = 10;
  Open(8);
  host.insert = [](InsertDialogData& d) {
    d.number = 5;
    return CheckInsertDialog(d) == 0;
  };
  core->OnCommand(kCmdInsertRows);
  EXPECT_EQ(mask.rowCount, 10);
  EXPECT_EQ(core->OnGridRequest(GR_CAN_APPEND, 0, nullptr), 0);
  core->OnCommand(kCmdAppendRow);
  EXPECT_EQ(mask.rowCount, 10);
  // Without a maximum the append button adds a row at the end; the row
  // strip grows from "090" to "0110" and the dialog lays itself out again.
  mask.maxRows = 0;
  Select(0, 0, 0, 0);
  host.relayouts = 0;
  core->OnCommand(kCmdAppendRow);
  EXPECT_EQ(mask.rowCount, 11);
  EXPECT_EQ(core->MenuRow(), 10);
  EXPECT_EQ(host.relayouts, 1);
  EXPECT_EQ(core->RowNumberWidth(), 4 * 6);
}

// "+" gives the new row the cursor, at its first cell that can be typed
// into: what is typed next goes there, not into the cell the cursor stood on.
TEST_F(MaskDialogTest, AnAppendedRowTakesTheCursorAtItsFirstCellThatCanBeTyped) {
  Field(kStorageInt4, 4, 0, kStyleReadOnlyOne);  // 0: shown, not typed into
  Field(kStorageInt4, 4);                         // 1
  Field(kStorageAnsi, 16);                        // 2
  Open(2);
  SetAnsi(1, 2, "ultima");
  grid->MoveCursor(1, 2);  // the last cell of the last row
  grid->OnKeyDown(kKeyLeft, true, 1);
  core->OnCommand(kCmdAppendRow);
  ASSERT_EQ(mask.rowCount, 3);
  EXPECT_EQ(grid->CursorRow(), 2);
  EXPECT_EQ(grid->CursorColumn(), 1);
  EXPECT_EQ(grid->ExtentRows(), 0);
  EXPECT_EQ(grid->ExtentColumns(), 0) << "the selection is the new cell alone";
  EXPECT_EQ(Int(2, 0), 1) << "the new row initialised";
  ASSERT_TRUE(grid->OnChar('7'));
  grid->OnGridEdit(GE_ENTER, 0);
  EXPECT_EQ(Int(2, 1), 7);
  EXPECT_EQ(Ansi(1, 2), "ultima");
  EXPECT_EQ(Int(1, 1), 0);
}

TEST_F(MaskDialogTest, SymmetryMovesTheSelectedRowsToTheTopAndAsksTheMaskOnce) {
  Field(kStorageAnsi, 8);
  mask.options |= kMaskSymmetry;
  mask.maxRows = 5;
  std::vector<int32_t> mirrored;
  callbacks.mirror = [&mirrored](MaskRecord& m, int32_t mode) {
    mirrored.push_back(mode);
    EXPECT_EQ(m.rowCount, 6);
  };
  Open(5);
  const char* names[] = {"A", "B", "C", "D", "E"};
  for (int32_t r = 0; r < 5; ++r) SetAnsi(r, 0, names[r]);
  Select(1, 0, 2, 0);  // rows B, C, D
  const MemBlock before = mask.rows;
  shell.AnswerBoxes({kIdOk});
  core->OnCommand(kCmdMirrorX);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, "Numero di righe oltre il massimo consentito.");
  EXPECT_EQ(mask.rowCount, 5);
  EXPECT_EQ(mask.rows, before);
  EXPECT_EQ(Ansi(0, 0), "A");
  EXPECT_TRUE(mirrored.empty());
  mask.maxRows = 0;
  core->OnCommand(kCmdMirrorX);
  ASSERT_EQ(mask.rowCount, 6);
  EXPECT_EQ(Ansi(0, 0), "B");
  EXPECT_EQ(Ansi(1, 0), "C");
  EXPECT_EQ(Ansi(2, 0), "D");
  EXPECT_EQ(Ansi(3, 0), "D");  // kept for the mirror images
  EXPECT_EQ(Ansi(5, 0), "");   // appended, initialised
  EXPECT_EQ(mirrored, std::vector<int32_t>{1});
  EXPECT_EQ(grid->CursorRow(), 0);  // the grid starts afresh
}

TEST_F(MaskDialogTest, AMaskThatCannotBeMirroredSaysSoAndKeepsTheRowsAsMoved) {
  Field(kStorageInt4, 4);
  mask.options |= kMaskSymmetry;
  Open(2);
  SetInt(0, 0, 1);
  SetInt(1, 0, 2);
  Select(1, 0, 0, 0);
  shell.AnswerBoxes({kIdOk});
  core->OnCommand(kCmdMirrorXY);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, "Simmetria richiesta non ammessa");
  ASSERT_EQ(mask.rowCount, 4);
  EXPECT_EQ(Int(0, 0), 2);
}

TEST_F(MaskDialogTest, TheContextMenuKeepsOnlyWhatTheRecordAllowsAndGreysWhatTheSelectionCannotTake) {
  Field(kStorageReal8, 8, kPlain);
  Field(kStorageReal8, 8, kPlain);
  Field(kStorageInt4, 4, 0, kStyleReadOnlyZero);
  Open(3);
  GridCellRequest request;
  request.row = 1;
  core->OnGridRequest(GR_CONTEXT_MENU, 0, &request);
  ASSERT_EQ(host.menu.size(), 2u);
  EXPECT_EQ(host.menu[0].command, kCmdCopy);
  EXPECT_EQ(host.menu[1].command, kCmdPaste);
  EXPECT_EQ(LoadText(host.menu[0].textId), "&Copia\tCtrl+C");
  EXPECT_EQ(LoadText(host.menu[1].textId), "&Incolla\tCtrl+V");
  EXPECT_TRUE(host.menu[0].enabled);
  EXPECT_FALSE(host.menu[1].enabled);  // nothing on the clipboard

  mask.options = kMaskGrid | kMaskSeries | kMaskInsertRows | kMaskDeleteRows | kMaskSymmetry;
  MaskDialogCore all(mask, kShowSingleDialog, host, callbacks);
  all.AttachGrid(grid.get());
  host.clipboardHasText = true;
  Select(0, 0, 2, 1);
  all.OnGridRequest(GR_CONTEXT_MENU, 0, &request);
  ASSERT_EQ(host.menu.size(), 11u);
  EXPECT_TRUE(host.menu[1].enabled);
  ASSERT_EQ(host.menu[3].items.size(), 7u);
  for (const MaskMenuItem& item : host.menu[3].items) {
    EXPECT_TRUE(item.separator || item.enabled) << item.command;
  }
  EXPECT_EQ(host.menu[8].command, kCmdDeleteRows);
  EXPECT_TRUE(host.menu[8].enabled);
  // A read-only field in the selection: no paste, no fills.
  Select(0, 1, 0, 1);
  all.OnGridRequest(GR_CONTEXT_MENU, 0, &request);
  EXPECT_FALSE(host.menu[1].enabled);
  for (const MaskMenuItem& item : host.menu[3].items) EXPECT_FALSE(item.enabled && !item.separator);
  // One row: no fills down or up, no interleaved series; no rows: no deletion.
  Select(0, 0, 0, 1);
  all.OnGridRequest(GR_CONTEXT_MENU, 0, &request);
  EXPECT_FALSE(host.menu[3].items[0].enabled);
  EXPECT_TRUE(host.menu[3].items[1].enabled);
  EXPECT_TRUE(host.menu[3].items[5].enabled);
  EXPECT_FALSE(host.menu[3].items[6].enabled);
  request.row = 3;
  all.OnGridRequest(GR_CONTEXT_MENU, 0, &request);
  EXPECT_FALSE(host.menu[8].enabled);
  // Deletion alone: copy, paste, a separator and the deletion.
  mask.options = kMaskGrid | kMaskDeleteRows;
  MaskDialogCore deletion(mask, kShowSingleDialog, host, callbacks);
  deletion.AttachGrid(grid.get());
  deletion.OnGridRequest(GR_CONTEXT_MENU, 0, &request);
  ASSERT_EQ(host.menu.size(), 4u);
  EXPECT_TRUE(host.menu[2].separator);
  EXPECT_EQ(host.menu[3].command, kCmdDeleteRows);
  // The command chosen runs when the menu closes.
  host.menuChoice = kCmdCopy;
  Select(0, 0, 0, 0);
  SetReal(0, 0, 1.5);
  request.row = 0;
  deletion.OnGridRequest(GR_CONTEXT_MENU, 0, &request);
  EXPECT_EQ(host.clipboard, "1.5\r\n");
}

}  // namespace
}  // namespace ek::test
