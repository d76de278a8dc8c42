#include "shell/core/form_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ek {
namespace {

// IMPOSTA CALCOLO on an 800 x 600 screen under a title of 19 pixels: fields
// of 390 x 490 over a footer of 84, a largest client area of 800 x 581.
// Bars of 14 pixels.
TEST(FormFit, AFormThatFitsIsShownWholeAndATallOrWideOneScrolls) {
  struct Case {
    const char* name;
    int32_t fieldsWidth, fieldsHeight, footerHeight, mostWidth, mostHeight;
    FormFit fitted;
  };
  const Case cases[] = {
      {"fits", 390, 490, 84, 800, 581, {390, 574, 390, 490, false, false}},
      {"fits to the pixel", 390, 497, 84, 800, 581, {390, 581, 390, 497, false, false}},
      {"one pixel too tall: a bar beside", 390, 498, 84, 800, 581, {404, 581, 404, 497, false, true}},
      {"too wide: a bar below", 920, 400, 84, 800, 581, {800, 498, 800, 414, true, false}},
      {"the bar below makes it too tall", 920, 490, 84, 800, 581, {800, 581, 800, 497, true, true}},
      {"the bar beside makes it too wide", 790, 600, 84, 800, 581, {800, 581, 800, 497, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FormFit f = FitFormFields(c.fieldsWidth, c.fieldsHeight, c.footerHeight, c.mostWidth, c.mostHeight, 14, 14);
    EXPECT_EQ(f.width, c.fitted.width);
    EXPECT_EQ(f.height, c.fitted.height);
    EXPECT_EQ(f.viewWidth, c.fitted.viewWidth);
    EXPECT_EQ(f.viewHeight, c.fitted.viewHeight);
    EXPECT_EQ(f.across, c.fitted.across);
    EXPECT_EQ(f.down, c.fitted.down);
    EXPECT_LE(f.height, c.mostHeight);
    EXPECT_LE(f.width, c.mostWidth);
  }
}

// A grid mask on a screen of 1600 (a largest client width of 1580) or of
// 800 (780), its smallest width 390; 60 pixels beside a heading line's text.
TEST(FormFit, AMaskIsAsWideAsItsColumnsAndHeadingsWithinTheScreen) {
  struct Case {
    const char* name;
    std::vector<int32_t> headings;
    int32_t columns, most;
    int32_t width;
  };
  const Case cases[] = {
      {"the columns", {300, 200}, 700, 1580, 700},
      {"the widest heading", {420, 150}, 300, 1580, 480},
      {"the smallest width", {100}, 200, 1580, 390},
      {"no headings", {}, 500, 1580, 500},
      {"a heading wider than the screen", {900, 400}, 500, 780, 780},
      {"a heading to the pixel", {720}, 500, 780, 780},
      {"a pixel more", {721}, 500, 780, 780},
      {"columns wider than the screen", {600}, 1200, 780, 780},
      {"a screen narrower than the smallest width", {500}, 100, 300, 390},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FitMaskWidth(c.headings, c.columns, 60, 390, c.most), c.width);
  }
}

// Heading lines in 7 pixels a character, wrapped in a room of so many
// characters (times 7 pixels).
TEST(FormFit, AHeadingWiderThanItsRoomWrapsAtItsBlanks) {
  struct Case {
    std::string line;
    int32_t characters;
    std::vector<std::string> lines;
  };
  const std::string types = "Tipo campo: 1=Lineare, 2=Rettangolare, 3=Circolare, 4=Ellittico";
  const Case cases[] = {
      {types, 63, {types}},
      {types, 40, {"Tipo campo: 1=Lineare, 2=Rettangolare,", "3=Circolare, 4=Ellittico"}},
      {types, 20, {"Tipo campo:", "1=Lineare,", "2=Rettangolare,", "3=Circolare,", "4=Ellittico"}},
      {"SEZIONE IN CALCESTRUZZO", 23, {"SEZIONE IN CALCESTRUZZO"}},
      {"SEZIONE IN CALCESTRUZZO", 22, {"SEZIONE IN", "CALCESTRUZZO"}},
      {"ABCDEFGHIJ", 4, {"ABCD", "EFGH", "IJ"}},  // a word wider than the room
      {"AB  CD", 4, {"AB", "CD"}},                // the blanks of a break dropped
      {"AB CD ", 3, {"AB", "CD "}},  // the rest as it stands where it fits
      {"AB", 0, {"A", "B"}},  // one character a line at least
      {"", 10, {""}},
  };
  const auto width = [](std::string_view text) { return static_cast<int32_t>(text.size()) * 7; };
  for (const Case& c : cases) {
    EXPECT_EQ(WrapHeadingLine(c.line, c.characters * 7, width), c.lines) << c.line << " in " << c.characters;
  }
}

}  // namespace
}  // namespace ek
