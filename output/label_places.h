// Where the labels of the drawings go so that none covers another: a label
// starts where its drawing puts it and, where its text would land on a text
// placed before it or on a label written before it, moves on along a
// direction of its own until it is clear. The section drawing moves the
// labels of its neutral axes on along their axes, away from the section; the
// 3D domain drawing moves the numbers of its actions up its picture. What
// they label stays where it is. Sizes are those the viewer gives the styles
// (vex_styles.h), in the coordinates of the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ek {

// A label as placed: its centre and the radius of a circle about its text.
struct PlacedLabel {
  double x = 0.0, y = 0.0, radius = 0.0;
};

// The box a text takes in the picture.
struct TextArea {
  double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
};

// What a label keeps clear of: the texts placed before it and the labels
// already written, to which the drawing adds each label it writes.
struct LabelPlaces {
  std::vector<TextArea> texts;
  std::vector<PlacedLabel> written;
};

// The passes of a placing loop among the obstacles: one that passes each,
// a few more for the steps rounding takes at their edges, and the last that
// finds nothing in the way.
int32_t PlacingPasses(std::size_t obstacles);

// The width of a text of the height, about the advance of a capital of the
// viewer's serif font per character.
double TextWidth(int32_t characters, double height);

// The place of a label whose text, `width` by `height` and turned by `angle`
// (radians), is centred on (x, y): on from there along the unit direction
// (ex, ey) past every label written until their circles stand a quarter of
// its height apart, and past every text it meets until its circle stands as
// far from that text's box. (x, y) itself, exactly, when nothing is in the
// way there, or when something still is once the passes are spent.
PlacedLabel PlaceLabel(double x, double y, double width, double height, double angle, double ex, double ey,
                       const LabelPlaces& places);

}  // namespace ek
