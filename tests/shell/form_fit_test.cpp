#include "shell/core/form_fit.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace ek
