// The print parts of the frame without a toolkit: the margins and their
// profile text, the printable rectangle, the pages of a part, and the part
// files through preparation, a print, a preview and the print after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "shell/core/app.h"
#include "shell/core/print_file.h"
#include "shell/core/print_parts.h"
#include "shell/core/profile.h"
#include "store/process_state.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/seams/seam_doubles.h"

namespace ek {
namespace {

// n lines "L1" .. "Ln".
std::vector<std::string> Lines(int n, int from = 1) {
  std::vector<std::string> lines;
  for (int i = 0; i < n; ++i) lines.push_back("L" + std::to_string(from + i));
  return lines;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

const std::vector<std::string> kFormFeed = {"\f"};

// The number of lines on each page.
std::vector<size_t> PageSizes(const std::vector<std::string>& lines, int32_t perPage) {
  std::vector<size_t> sizes;
  // Asks for one page past the last as well, so every list of lines that goes through here also
  // checks that PageLines gives nothing there. For an empty part CountPages must be 0 and page 0
  // itself is the one that has to be empty.
  const int32_t pages = CountPages(lines, perPage);
  for (int32_t p = 0; p < pages; ++p) sizes.push_back(PageLines(lines, p, perPage).size());
  EXPECT_TRUE(PageLines(lines, pages, perPage).empty()) << "nothing beyond the last page";
  return sizes;
}

std::vector<std::byte> Bytes(const std::string& text) {
  std::vector<std::byte> bytes(text.size());
  for (size_t i = 0; i < text.size(); ++i) bytes[i] = static_cast<std::byte>(text[i]);
  return bytes;
}

// A PDF as a writer ends one: the header, the objects, the table of their
// offsets (one subsection from 0, or the objects in subsections of their
// own), the trailer, "startxref" and the table's offset, "%%EOF".
struct HandPdf {
  // Each object's text ends with its line feed, so the objects can be laid end to end and their
  // offsets found by adding up sizes. The first takes 49 bytes and the second 52; a test may
  // replace one, and Table and Text follow the new length.
  std::vector<std::string> objects = {"1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n",
                                      "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n"};
  // /Size counts the free entry 0 too, so two objects make 3. It is plain text and does not follow
  // the objects vector: a test that adds an object has to change it as well.
  std::string trailer = "trailer\n<< /Size 3 /Root 1 0 R >>\n";
  // Two bytes, a blank and a line feed or CR LF, bring an entry of 18 characters to 20. The test
  // below cuts the table at fixed offsets that rest on this length.
  std::string entryEnd = " \n";
  bool subsectionEach = false;

  std::string Body() const {
    std::string body = "%PDF-1.4\n";
    for (const std::string& o : objects) body += o;
    return body;
  }
  std::string Table() const {
    // With one subsection the head reads "0 3" for two objects, the free entry included. With
    // subsectionEach the free entry stands alone under "0 1", and the loop puts a head "1 1", then
    // "2 1", before each entry.
    std::string table = subsectionEach ? "xref\n0 1\n" : "xref\n0 " + std::to_string(objects.size() + 1) + "\n";
    table += "0000000000 65535 f" + entryEnd;
    // 9 is the length of "%PDF-1.4\n", where Body puts the first object. Adding the object's 49
    // bytes places the second at 58, written as 0000000058. A header of another length in Body
    // would need this start changed with it.
    size_t at = 9;
    for (size_t i = 0; i < objects.size(); ++i) {
      char entry[32];
      std::snprintf(entry, sizeof entry, "%010zu 00000 n", at);
      if (subsectionEach) table += std::to_string(i + 1) + " 1\n";
      table += entry + entryEnd;
      at += objects[i].size();
    }
    return table;
  }
  std::string Text() const {
    // The table follows the body directly, so the body's size is the offset of "xref": 9 + 49 + 52
    // = 110 for the objects as they stand.
    return Body() + Table() + trailer + "startxref\n" + std::to_string(Body().size()) + " \n%%EOF\n";
  }
};

// Removes the first occurrence of the piece. A piece that is not there fails the test, since the
// text would otherwise come back uncut and the case would no longer try the damage it names.
std::string Erased(std::string text, const std::string& piece) {
  const size_t at = text.find(piece);
  EXPECT_NE(at, std::string::npos) << piece;
  return at == std::string::npos ? text : text.erase(at, piece.size());
}

// Builds a small PDF by hand, checks that variants of its layout are accepted, then damages it one
// way at a time. The damaged texts mostly keep the rest consistent, offsets included, so that a
// refusal comes from the damage named and not from a side effect of it.
TEST(PrintFile, APdfIsWholeOnlyAsOneFileWithItsTableAndTrailerWhole) {
  const HandPdf pdf;
  const std::string text = pdf.Text();
  const std::string body = pdf.Body(), table = pdf.Table();
  HandPdf crlf;
  crlf.entryEnd = "\r\n";
  HandPdf sections;
  sections.subsectionEach = true;
  HandPdf rich;
  rich.trailer = "trailer\n<< /Size 3 /Info << /Title (a >> (b) \\) /Size 9) >> /Root 1 0 R /ID [<0A> <0B>] >>\n";
  HandPdf kinds;
  kinds.trailer =
      "trailer\n<< /Size 3 % the objects\n /Ro#6Ft 1 0 R /X [1 -2.5 +.5 /N#20a [<> ()] << >>] /Info 4 0 R >>\n";
  HandPdf spaced;
  // The head of object 1 is longer here, but Table adds up the real sizes, so the offset of object
  // 2 moves with it and the file stays consistent.
  spaced.objects[0] = "1\n0 \t\r\nobj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
  HandPdf other;
  // Longer than the usual object 1 by the 11 bytes of " /Lang (it)", so object 2 starts at 69
  // instead of 58. The case that joins two files needs the two to differ in this way.
  other.objects[0] = "1 0 obj\n<< /Type /Catalog /Pages 2 0 R /Lang (it) >>\nendobj\n";
  const std::string theirs = other.Text();
  // Changes the dictionary alone. Body and table stay those of the accepted file, and the trailer
  // comes after the table, so the offset after "startxref" stays right whatever its length.
  const auto trailerWith = [&](const char* dictionary) {
    HandPdf p;
    p.trailer = std::string("trailer\n") + dictionary + "\n";
    return p.Text();
  };
  // A table of the subsections given, as "first count" and the entries of
  // the objects they list (0 free, 1 and 2 at their offsets).
  const auto tableOf = [&](std::initializer_list<std::pair<int, int>> subsections) {
    // The index is the object's number. The table starts with "xref\n0 3\n", 9 bytes, and its
    // entries are 20 bytes each, so entry 0 lies at 9, entry 1 at 29 and entry 2 at 49.
    const std::string entries[] = {"0000000000 65535 f \n", table.substr(29, 20), table.substr(49, 20)};
    std::string t = "xref\n";
    for (const auto& [from, count] : subsections) {
      t += std::to_string(from) + " " + std::to_string(count) + "\n";
      for (int i = from; i < from + count; ++i) t += entries[i];
    }
    return body + t + pdf.trailer + "startxref\n" + std::to_string(body.size()) + "\n%%EOF\n";
  };
  // The first in-use entry pointing at the second object, the second at the first.
  std::string swapped = text;
  const size_t first = swapped.find("0000000009 00000 n");
  // The entries are 20 bytes apart and the offset is the first 10 of them. The first entry takes
  // 0000000058 from the second before the second is overwritten with 0000000009. The lengths stay
  // the same, so the table does not move and just the two offsets are wrong.
  swapped.replace(first, 10, swapped.substr(first + 20, 10));
  swapped.replace(first + 20, 10, "0000000009");

  struct Case {
    const char* what;
    std::string bytes;
    bool whole;
  };
  // The joined file takes its first 72 bytes from one PDF and the rest from the other, from the
  // same position on. The table therefore lies at 121, as the end says, but its entry for object 2
  // gives 69, where the first file has the middle of that object. Likewise, with object 1 written
  // twice the table is found at 159, but offset 58 now holds the second copy of object 1 and not
  // object 2.
  const Case cases[] = {
      {"as written", text, true},
      {"entries ended by CR LF, blanks after the end", crlf.Text() + "  \r\n", true},
      {"a subsection for each object", sections.Text(), true},
      {"a trailer with strings and a dictionary inside", rich.Text(), true},
      {"a trailer of every kind of value, a comment and a name written with an escape", kinds.Text(), true},
      {"an object's head with white space of every kind inside", spaced.Text(), true},
      {"the table rebuilt as it stands", tableOf({{0, 3}}), true},
      {"subsections in the order of their objects", tableOf({{0, 1}, {1, 2}}), true},
      {"empty", "", false},
      {"not a PDF", "%PDX" + text.substr(4), false},
      {"written twice one after the other", text + text, false},
      {"the head of one file followed by the tail of another, its table where its end says",
       text.substr(0, theirs.find("2 0 obj") + 3) + theirs.substr(theirs.find("2 0 obj") + 3), false},
      {"the trailer's dictionary lost", Erased(text, "<< /Size 3 /Root 1 0 R >>\n"), false},
      {"the trailer lost", Erased(text, pdf.trailer), false},
      {"an entry of the table lost", Erased(text, table.substr(table.size() - 20)), false},
      {"two bytes inside the table lost", text.substr(0, body.size() + 33) + text.substr(body.size() + 35), false},
      {"an object written twice, the table's offset right",
       body.substr(0, 9) + pdf.objects[0] + body.substr(9) + table + pdf.trailer + "startxref\n" +
           std::to_string(body.size() + pdf.objects[0].size()) + "\n%%EOF\n",
       false},
      {"a header of no version", "%PDF-X" + text.substr(6), false},
      {"an entry pointing at another object", swapped, false},
      {"object 1 listed in two subsections", tableOf({{0, 2}, {1, 1}, {2, 1}}), false},
      {"object 1 listed twice, each time in a subsection of its own", tableOf({{0, 1}, {1, 1}, {1, 2}}), false},
      {"subsections not in the order of their objects", tableOf({{0, 1}, {2, 1}, {1, 1}}), false},
      {"the R of a reference lost", trailerWith("<< /Size 3 /Info 2 0 /Root 1 0 R >>"), false},
      {"a reference's R against its generation", trailerWith("<< /Size 3 /Info 2 0R /Root 1 0 R >>"), false},
      {"three bytes of a reference written twice", trailerWith("<< /Size 3 /Info 2 0 R0 R /Root 1 0 R >>"), false},
      {"a number where a key belongs", trailerWith("<< /Size 3 /Root 1 0 R 5 >>"), false},
      {"a key without its value", trailerWith("<< /Size 3 /Root 1 0 R /Info >>"), false},
      {"a word that is no value", trailerWith("<< /Size 3 /Root 1 0 R /Info l0 >>"), false},
      {"an array not closed", trailerWith("<< /Size 3 /Root 1 0 R /ID [<0A> <0B> >>"), false},
      {"a parenthesis closing no string", trailerWith("<< /Size 3 /Root 1 0 R /Title ) >>"), false},
      {"a string of hex digits holding another byte", trailerWith("<< /Size 3 /Root 1 0 R /ID [<0G>] >>"), false},
      {"a name with an escape of one digit", trailerWith("<< /Size 3 /Root 1 0 R /A#4 1 >>"), false},
      {"a number of two points", trailerWith("<< /Size 3 /Root 1 0 R /A 1.2.3 >>"), false},
      {"/Size twice", trailerWith("<< /Size 3 /Size 3 /Root 1 0 R >>"), false},
      {"/Root twice", trailerWith("<< /Size 3 /Root 1 0 R /Root 1 0 R >>"), false},
      {"/Size a reference", trailerWith("<< /Size 3 0 R /Root 1 0 R >>"), false},
      {"/Size signed", trailerWith("<< /Size +3 /Root 1 0 R >>"), false},
      {"/Root a number", trailerWith("<< /Size 3 /Root 1 >>"), false},
      {"an earlier table named, an update of another file", trailerWith("<< /Size 3 /Root 1 0 R /Prev 9 >>"), false},
      {"an earlier table named with an escape", trailerWith("<< /Size 3 /Root 1 0 R /P#72ev 9 >>"), false},
      {"a stream of cross-references named", trailerWith("<< /Size 3 /Root 1 0 R /XRefStm 9 >>"), false},
      {"/Size not the table's", trailerWith("<< /Size 4 /Root 1 0 R >>"), false},
      {"no /Size", trailerWith("<< /Root 1 0 R >>"), false},
      {"no /Root", trailerWith("<< /Size 3 >>"), false},
      {"/Root naming no object in use", trailerWith("<< /Size 3 /Root 0 0 R >>"), false},
      {"the trailer's dictionary not closed", trailerWith("<< /Size 3 /Root 1 0 R"), false},
      {"the table's offset beyond the end", body + table + pdf.trailer + "startxref\n2900 \n%%EOF\n", false},
      {"an object lost before the table", Erased(text, pdf.objects[1]), false},
      {"no offset", body + table + pdf.trailer + "startxref\n\n%%EOF\n", false},
      {"the end not on a line of its own", body + table + pdf.trailer + "startxref\n" +
                                               std::to_string(body.size()) + " %%EOF\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PdfIsWhole(Bytes(c.bytes)), c.whole);
  }
  // Cut short anywhere before its last line end: never whole.
  for (size_t n = 0; n + 1 < text.size(); ++n) {
    // The loop stops at the text less two bytes. The text that lacks just its final line feed is
    // left out on purpose of the bound, and nothing here says whether that one is whole.
    SCOPED_TRACE(n);
    EXPECT_FALSE(PdfIsWhole(Bytes(text.substr(0, n))));
  }
}

// Pages are formed by two rules together: a page closes when it is full, and a form feed closes
// the page it is met on. The cases show what happens where both rules meet.
TEST(PrintPages, FormFeedsAndFullPagesEndThePages) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<size_t> pages;
  };
  // After 60 lines the page is already closed, so the form feed that follows ends a new page with
  // nothing on it: 60, 0, 5. After 10 lines it closes that page, and a second one straight after
  // it ends an empty page: 10, 0, 10. A line that begins with a form feed counts as one, and the
  // text behind it is dropped.
  const Case cases[] = {
      {"130 lines", Lines(130), {60, 60, 10}},
      {"120 lines", Lines(120), {60, 60}},
      {"60, FF, 5", Join({Lines(60), kFormFeed, Lines(5)}), {60, 0, 5}},
      {"10, FF, FF, 10", Join({Lines(10), kFormFeed, kFormFeed, Lines(10)}), {10, 0, 10}},
      {"A, FF, B", {"A", "\f", "B"}, {1, 1}},
      {"an empty part", {}, {}},
      {"an empty line counts", {"", ""}, {2}},
      {"a form feed with text ends the page unprinted", {"A", "\fX", "B"}, {1, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(PageSizes(c.lines, 60), c.pages) << c.what;

  const std::vector<std::string> ab = {"A", "\f", "B"};
  EXPECT_EQ(PageLines(ab, 0, 60), std::vector<std::string>{"A"});
  EXPECT_EQ(PageLines(ab, 1, 60), std::vector<std::string>{"B"}) << "the form feed is never printed";
  const std::vector<std::string> long130 = Lines(130);
  // Pages count from 0, so page 2 at 60 lines a page starts after 120 lines, at L121, and holds
  // the last 10.
  EXPECT_EQ(PageLines(long130, 2, 60), Lines(10, 121));
  EXPECT_EQ(PageLines(long130, 1, 60).front(), "L61");
}

TEST(PrintPages, ALineTallerThanThePageGivesOneLineAPage) {
  PrintRect printable;
  printable.top = 100;
  printable.bottom = 160;
  // The height is 160 - 100 = 60, not the bottom edge. A line of 61 would divide to 0 lines and a
  // line height of 0 cannot be divided by; both give 1, so that paginating still moves on by a
  // line a page.
  EXPECT_EQ(LinesPerPage(printable, 1), 60);
  EXPECT_EQ(LinesPerPage(printable, 61), 1);
  EXPECT_EQ(LinesPerPage(printable, 0), 1);
  EXPECT_EQ(PageSizes(Lines(3), LinesPerPage(printable, 500)), (std::vector<size_t>{1, 1, 1}));
}

// Margins are in hundredths of a millimetre, 2540 to the inch, and become device dots by margin *
// dpi / 2540. For 2000 at 600 dpi that is 472.4, rounded to 472.
TEST(PrintPages, MarginsComeOffTheDeviceByMultiplyDivide) {
  EXPECT_EQ(MulDiv(2000, 600, 2540), 472);
  EXPECT_EQ(MulDiv(1000, 600, 2540), 236);
  EXPECT_EQ(MulDiv(127, 1, 254), 1) << "half rounds away from zero";
  EXPECT_EQ(MulDiv(-127, 1, 254), -1);
  // A divisor of 0 gives -1 instead of a division fault.
  EXPECT_EQ(MulDiv(5, 5, 0), -1);

  PrintMargins m;
  m.left = 2000;
  m.right = 1000;
  m.top = 1500;
  m.bottom = 500;
  PrintDevice device;
  device.dpiX = 600;
  device.dpiY = 600;
  device.width = 4960;
  device.height = 7016;
  const PrintRect r = PrintableRect(m, device);
  EXPECT_EQ(r.left, 472);
  // Right and bottom are measured back from the device's size: 4960 - 236 = 4724, and 7016 - 118 =
  // 6898.
  EXPECT_EQ(r.right, 4960 - 236);
  EXPECT_EQ(r.top, MulDiv(1500, 600, 2540));
  EXPECT_EQ(r.bottom, 7016 - MulDiv(500, 600, 2540));
  const PrintRect zero = PrintableRect(PrintMargins{}, device);
  EXPECT_EQ(zero.left, 0) << "no margins: from the device's printable origin";
  EXPECT_EQ(zero.top, 0);
  EXPECT_EQ(zero.right, 4960);
  EXPECT_EQ(zero.bottom, 7016);
}

// A page whose widest line is wider than the printable area gets the
// largest font size at which it fits. The fonts are made up: a fixed pitch
// whose advance rounds up (wider in proportion at small sizes), one whose
// characters carry a fixed spacing (far wider in proportion), and one
// whose advance starts late (narrower in proportion).
TEST(PrintPages, AWideLineGetsTheLargestFontSizeAtWhichItFits) {
  struct Case {
    const char* what;
    int32_t size, room;
    std::function<int32_t(int32_t)> widthAt;
    int32_t want;
  };
  // The advance is six tenths of the size, rounded up. At 167 it is 101, so 80 characters take
  // 8080 and 100 take 10100. For a room of 8976 the size 148 gives 89 a character, 8900 in all,
  // while 149 gives 90 and 9000, too wide.
  const auto pitch = [](int32_t chars) { return [chars](int32_t size) { return chars * ((6 * size + 9) / 10); }; };
  // Scaling the size by room over width is not enough in the two cases that step. From 100 both
  // widths lead it to 50: in the first, 50 still measures 450 for a room of 350, and the answer is
  // 31; in the second, 50 measures 0 and sizes up to 75 still fit in 250. Where not even size 1
  // fits, 1 is the answer all the same.
  const Case cases[] = {
      {"80 characters fit 190 mm at 10 points, 1200 dpi", 167, 8976, pitch(80), 167},
      {"100 characters do not", 167, 8976, pitch(100), 148},
      {"a line exactly as wide as the room fits", 167, 10100, pitch(100), 167},
      {"wider in proportion when smaller: steps down", 100, 350, [](int32_t s) { return 10 * (s / 2 + 20); }, 31},
      {"narrower in proportion when smaller: steps up", 100, 250,
       [](int32_t s) { return 10 * std::max(0, s - 50); }, 75},
      {"no room for a character: the least size", 167, 50, pitch(100), 1},
      {"no room at all", 167, 0, pitch(100), 1},
      {"an empty page", 167, 8976, pitch(0), 167},
  };
  for (const Case& c : cases) {
    // Counts the measurements, so that a search that goes back and forth without settling fails:
    // at most one for each size and one more. The sizes asked for must also stay between 1 and the
    // starting size.
    int calls = 0;
    const int32_t got = FittingFontSize(c.size, c.room, [&](int32_t size) {
      ++calls;
      EXPECT_GE(size, 1) << c.what;
      EXPECT_LE(size, c.size) << c.what;
      return c.widthAt(size);
    });
    EXPECT_EQ(got, c.want) << c.what;
    EXPECT_LE(calls, c.size + 1) << c.what;
  }
  EXPECT_EQ(PrintedPart("   1     -100.00" + std::string(66, ' ')), "   1     -100.00")
      << "trailing blanks take no room";
  EXPECT_EQ(PrintedPart("   "), "");
  EXPECT_EQ(PrintedPart(""), "");
}

// The text gives left, right, top, bottom, while the struct is declared left, top, right, bottom.
// Four different values are used so that a swap of top and right shows in both directions.
TEST(PrintPages, TheProfileTextIsLeftRightTopBottom) {
  PrintMargins m;
  m.left = 2000;
  m.top = 1500;
  m.right = 1000;
  m.bottom = 500;
  EXPECT_EQ(MarginsText(m), "2000,1000,1500,500");
  const PrintMargins back = ParseMarginsText("2000,1000,1500,500");
  EXPECT_EQ(back.left, 2000);
  EXPECT_EQ(back.right, 1000);
  EXPECT_EQ(back.top, 1500);
  EXPECT_EQ(back.bottom, 500);
  struct Case {
    const char* text;
    PrintMargins want;  // left, top, right, bottom
  };
  // Reading stops at the first thing that is not a number or not a comma, and the margins from
  // there on are 0. "1,2,3" is thus left 1, right 2, top 3 and bottom 0, listed as {1, 3, 2, 0}. A
  // number too large for the type ends the reading too, so the valid ones after it are not taken.
  // A negative number is read as it stands; its range is judged elsewhere.
  const Case cases[] = {
      {"12,abc", {12, 0, 0, 0}},
      {"", {0, 0, 0, 0}},
      {" 7, 8,9,-3", {7, 9, 8, -3}},
      {"1;2,3,4", {1, 0, 0, 0}},
      {"1,2,3", {1, 3, 2, 0}},
      {"99999999999,1,1,1", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const PrintMargins got = ParseMarginsText(c.text);
    EXPECT_EQ(got.left, c.want.left) << c.text;
    EXPECT_EQ(got.top, c.want.top) << c.text;
    EXPECT_EQ(got.right, c.want.right) << c.text;
    EXPECT_EQ(got.bottom, c.want.bottom) << c.text;
  }
}

TEST(PrintPages, ReadingALineEndsAtLineFeedWithOrWithoutCarriageReturn) {
  test::TempDir dir;
  // Mixes both line ends, has an empty line in the middle and no line end after the last line,
  // which still counts as a line.
  dir.Write("p.TXT", "A\r\nB\nC\r\n\r\nD");
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadTextLines(dir.File("p.TXT"), lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"A", "B", "C", "", "D"}));
  // The list still holds the lines of the read before, and a failed read has to empty it, so that
  // a caller does not go on with another file's text.
  EXPECT_FALSE(ReadTextLines(dir.File("missing.TXT"), lines));
  EXPECT_TRUE(lines.empty());
}

// ---- the part files ------------------------------------------------------------------------------

// A print selection of the data and the results parts, each writing its lines.
class PrintPartsTest : public test::ShellFixture {
 protected:
  // Stands in for the iterator over the parts. Index 0 asks for the selection and answers 1 to go
  // on or 0 for a cancel; 1 and 2 write a part each and move the index on; 3 writes nothing and
  // sets it to 0, the end. A full run is therefore called with 0, 1, 2, 3. The flags and texts are
  // read at the call, so a test can set them after construction.
  PrintPartsTest() {
    test::Seams().printPartNext = [this](int32_t& index, uint32_t file, int32_t& titleId, int32_t& captionId) {
      calls.push_back(index);
      files.push_back(file);
      if (index == 0) {
        index = confirm ? 1 : 0;
        return;
      }
      if (chooseNothing) {
        // Neither part chosen: the iterator goes through both to its end.
        index = 0;
        return;
      }
      const int32_t part = index;
      // The index moves on before anything is written. The call for part 2 leaves 3 behind, so one
      // more call follows with a file that stays empty and that the job has to remove.
      index = part >= 3 ? 0 : part + 1;
      if (part > 2) return;
      const std::string text = part == 1 ? dataText : resultsText;
      platform::FileWrite(file, text.data(), text.size());
      titleId = captionId = part == 1 ? 15001 : 15002;
    };
  }

  bool confirm = true;
  bool chooseNothing = false;
  std::string dataText = "D1\r\nD2\r\n";
  // The form feed has a line of its own, so this part gives two pages however many lines fit on
  // one.
  std::string resultsText = "R1\r\n\f\r\nR2\r\n";
  std::vector<int32_t> calls;
  std::vector<uint32_t> files;
  // Declared before the host, which is built from it; members are constructed in the order of
  // their declaration.
  CEKApp app;
  test::FakeHost host{app};
};

// Follows one print from the selection to the deletion of its files: preparation fills and closes
// the files, pagination counts their pages, and the pages are then read by number.
TEST_F(PrintPartsTest, APrintWritesEachPartIntoItsOwnFileAndDeletesThemAtItsEnd) {
  PrintJobCore job(&host);
  ASSERT_TRUE(job.PreparePrintParts());
  EXPECT_EQ(calls, (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(files[0], 0u) << "the selection gets no file";
  EXPECT_EQ(host.waitDepth, 0);
  ASSERT_EQ(job.Parts().size(), 2u);
  EXPECT_EQ(job.Parts()[0].title, "Dati");
  EXPECT_EQ(job.Parts()[0].caption, "Dati");
  EXPECT_EQ(job.Parts()[1].title, "Risultati");
  EXPECT_EQ(TempFilesLeft().size(), 2u) << "the empty file of the last call is gone";
  EXPECT_EQ(platform::OpenFileCount(), 0u) << "the part files are closed";

  PrintDevice device{600, 600, 4960, 7016};
  // Pagination has to come before the pages are asked for, because it sets how many each part has.
  // The second argument is the height of a line.
  EXPECT_EQ(job.PaginatePrintParts(device, 100), 3) << "D: one page; R: two, split by the form feed";
  EXPECT_EQ(job.Parts()[0].pages, 1);
  EXPECT_EQ(job.Parts()[1].pages, 2);
  // Pages count from 1 here and run on through the parts: page 1 is the data, pages 2 and 3 are
  // the results. Numbers outside 1 to 3 give no lines.
  EXPECT_EQ(job.PrintPartPage(1), (std::vector<std::string>{"D1", "D2"}));
  EXPECT_EQ(job.PrintPartPage(2), std::vector<std::string>{"R1"});
  EXPECT_EQ(job.PrintPartPage(3), std::vector<std::string>{"R2"});
  EXPECT_TRUE(job.PrintPartPage(4).empty());
  EXPECT_TRUE(job.PrintPartPage(0).empty());
  // Cuts the folder and the slash after it, since the temp folder's helpers take a name and not a
  // path. It is kept now, while the file still belongs to the job.
  const std::string name = job.Parts()[0].path.substr(temp.path().size() + 1);
  job.DeletePrintParts(false);
  EXPECT_TRUE(TempFilesLeft().empty());
  EXPECT_EQ(job.Parts()[1].pages, 2) << "the parts stay listed until the next print";
  // A file that takes a deleted part's name later is someone else's.
  temp.Write(name, "theirs");
  job.DeletePrintParts(false);
  EXPECT_EQ(temp.Read(name), "theirs");
}

TEST_F(PrintPartsTest, ACancelledSelectionPreparesNothing) {
  confirm = false;
  PrintJobCore job(&host);
  EXPECT_FALSE(job.PreparePrintParts());
  // The one call is the selection itself; after a cancel the iterator is not asked for a part.
  EXPECT_EQ(calls, std::vector<int32_t>{0});
  EXPECT_TRUE(shell.boxes.empty()) << "a cancelled selection is not a message";
  EXPECT_TRUE(TempFilesLeft().empty());
}

// OK in the print selection without a part ticked: nothing to print, and
// the user is told so rather than left waiting for a window.
TEST_F(PrintPartsTest, ASelectionConfirmedWithoutAPartSaysSo) {
  chooseNothing = true;
  PrintJobCore job(&host);
  // The answer is set before the preparation, which shows the box while it runs.
  shell.AnswerBoxes({kIdOk});
  EXPECT_FALSE(job.PreparePrintParts());
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text,
            "ATTENZIONE! Nessuna parte selezionata per la stampa: scegliere \"Dati\" e/o \"Risultati\".");
  EXPECT_EQ(host.waitDepth, 0);
  EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(PrintPartsTest, AFileThatCannotBeCreatedEndsThePreparationAndNothingIsDeleted) {
  // The first part gets its file; then someone else's name comes back
  // without a file.
  const std::string theirs = temp.File("~$ABCDEF.TMP");
  temp.Write("~$ABCDEF.TMP", "not ours");
  int made = 0;
  // Returning 0 means no file, although a path is filled in. The job may name that path in its
  // message but must not take it into its list of files to delete.
  test::Seams().createTempFile = [&](std::string& path) -> uint32_t {
    if (made++ == 0) return platform::TempFileCreate(path);
    path = theirs;
    return 0;
  };
  PrintJobCore job(&host);
  shell.AnswerBoxes({kIdOk});
  // Still succeeds, as the data part was written before the failure: the print goes on with the
  // parts it has.
  ASSERT_TRUE(job.PreparePrintParts());
  ASSERT_EQ(shell.boxes.size(), 1u) << "the part that has no file is said";
  EXPECT_EQ(shell.boxes[0].text, "ATTENZIONE! Impossibile aprire il file \"" + theirs + "\".");
  EXPECT_EQ(calls, (std::vector<int32_t>{0, 1})) << "no part without a file";
  ASSERT_EQ(job.Parts().size(), 1u);
  job.DeletePrintParts(false);
  EXPECT_EQ(temp.Read("~$ABCDEF.TMP"), "not ours");
  EXPECT_EQ(TempFilesLeft(), std::vector<std::string>{"~$ABCDEF.TMP"});
}

TEST_F(PrintPartsTest, ThePartsOfAPreviewServeThePrintFromItAndTheReopenedPreview) {
  PrintJobCore job(&host);
  PrintDevice device{600, 600, 4960, 7016};
  // A preview closed by its Print button: the files stay for the print.
  job.EnterPreview();
  // Makes the two files with the four calls that the count below refers to.
  ASSERT_TRUE(job.PreparePrintParts());
  job.PaginatePrintParts(device, 100);
  // Set before the preview is left and its parts are deleted: it is what makes
  // DeletePrintParts(true), the call at a preview's end, keep the files.
  job.printFromPreview = 1;
  job.LeavePreview();
  job.DeletePrintParts(true);
  EXPECT_EQ(TempFilesLeft().size(), 2u);
  ASSERT_TRUE(job.PreparePrintParts());
  EXPECT_EQ(calls.size(), 4u) << "the print that follows asks for nothing";
  job.PaginatePrintParts(device, 100);
  // The end of the print, called with false, deletes the files that the preview left and clears
  // printFromPreview, so that a later print starts with its own selection.
  job.DeletePrintParts(false);
  EXPECT_TRUE(TempFilesLeft().empty());
  EXPECT_EQ(job.printFromPreview, 0);
  EXPECT_EQ(host.repaints, 1) << "the window is repainted after the print from the preview";

  // A preview that opens again after a font change keeps its parts.
  calls.clear();
  job.EnterPreview();
  ASSERT_TRUE(job.PreparePrintParts());
  job.PaginatePrintParts(device, 100);
  // Set while the preview is open, like printFromPreview above, and it holds the files over the
  // close in the same way. The preparation after it finds the parts and does not ask again.
  job.keepParts = 1;
  job.LeavePreview();
  job.DeletePrintParts(true);
  EXPECT_EQ(TempFilesLeft().size(), 2u);
  job.EnterPreview();
  ASSERT_TRUE(job.PreparePrintParts());
  // A line height of 5000 leaves room for one line. D1 and D2 take a page each; R1 fills its page,
  // so the form feed ends an empty one and R2 takes the third.
  EXPECT_EQ(job.PaginatePrintParts(device, 5000), 2 + 3) << "repaginated at one line a page, the form feed's page empty";
  EXPECT_EQ(job.LinesPerPageNow(), 1);
  // Cleared so that this close is a final one and the files are deleted.
  job.keepParts = 0;
  job.LeavePreview();
  job.DeletePrintParts(true);
  EXPECT_EQ(calls.size(), 4u) << "one selection for both previews";
  EXPECT_TRUE(TempFilesLeft().empty()) << "closing the preview deletes the parts";
}

TEST_F(PrintPartsTest, TheMarginsComeFromTheProfileAndGoBackAtTheEnd) {
  // In place before the job is made, so that its margins are the file's and not the defaults.
  WriteIni("[DOCPrint]\nMargins=12,abc\n");
  PrintJobCore job(&host);
  EXPECT_EQ(job.Margins().left, 12);
  EXPECT_EQ(job.Margins().top, 0);
  EXPECT_EQ(job.Margins().right, 0);
  EXPECT_EQ(job.Margins().bottom, 0);
  PrintMargins m;
  m.left = 2000;
  m.top = 1500;
  m.right = 1000;
  m.bottom = 500;
  // The margins go to the profile's store in memory; the flush then writes them to the file, in
  // the text's order of left, right, top, bottom.
  job.SetMargins(m);
  EXPECT_EQ(ReadIni().find("2000"), std::string::npos) << "written at the end, not now";
  ASSERT_TRUE(ProfileStore().FlushProfile());
  EXPECT_NE(ReadIni().find("Margins=2000,1000,1500,500"), std::string::npos) << ReadIni();
}

// The default margins are 10 mm, which every printer prints; a margin of
// 0 kept in the profile stays (it lies inside what the device prints).
TEST_F(PrintPartsTest, MarginsNoPaperHasGiveTheDefaults) {
  struct Case {
    const char* ini;
    PrintMargins want;  // left, top, right, bottom
  };
  // Each margin may be from 0 to 100000, both ends included. One outside that range discards all
  // four: 2000,-1,0,0 gives 1000 everywhere and does not keep the left 2000. The largest 32-bit
  // number is still read as a number, so it is the range that refuses it.
  const Case cases[] = {
      {"", {1000, 1000, 1000, 1000}},
      {"[DOCPrint]\nMargins=100000,0,0,100000\n", {100000, 0, 0, 100000}},
      {"[DOCPrint]\nMargins=0,0,0,0\n", {0, 0, 0, 0}},
      {"[DOCPrint]\nMargins=2000,-1,0,0\n", {1000, 1000, 1000, 1000}},
      {"[DOCPrint]\nMargins=0,0,100001,0\n", {1000, 1000, 1000, 1000}},
      {"[DOCPrint]\nMargins=2147483647,0,0,0\n", {1000, 1000, 1000, 1000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    // The profile keeps what it has read in memory, so each case starts from a fresh state;
    // otherwise it could get the margins of the case before.
    ResetProcessState();
    WriteIni(c.ini);
    const PrintMargins m = LoadPrintMargins();
    EXPECT_EQ(m.left, c.want.left);
    EXPECT_EQ(m.top, c.want.top);
    EXPECT_EQ(m.right, c.want.right);
    EXPECT_EQ(m.bottom, c.want.bottom);
  }
}

}  // namespace
}  // namespace ek
