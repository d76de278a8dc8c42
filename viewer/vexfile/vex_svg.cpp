/*
 * Draws a VexDrawing as the text of an SVG picture, with one element per entity on a white page,
 * in the drawing's order, so later ones lie over earlier ones. Building an SvgWriter runs Frame,
 * which measures the projected drawing and sets scale, offsets and height; Document then turns
 * points into pixels with these values. Colours, widths and sizes are looked up by style number,
 * with fallbacks where a style or row is missing. WriteSvgFile puts the finished text into a file.
 */
#include "viewer/vexfile/vex_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <numbers>
#include <string_view>
#include <vector>

namespace ek::vexfile {
namespace {

using Point2 = std::array<double, 2>;

// Windows-1252 bytes 0x80-0x9F; 0 for the five the code page leaves out.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes at most three bytes, which covers code points up to 0xFFFF and so all that XmlText
// passes. 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A Windows-1252 text as XML character data in UTF-8.
std::string XmlText(std::string_view text) {
  std::string out;
  for (char ch : text) {
    // char may be signed; without the cast, bytes from 0x80 up could turn negative and miss the
    // table range below.
    const auto byte = static_cast<unsigned char>(ch);
    switch (byte) {
      // Each continue goes on with the for loop, not the switch, so an escaped character is not
      // appended a second time.
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      default: break;
    }
    char32_t c = byte;
    if (byte >= 0x80 && byte <= 0x9F) c = kCp1252High[byte - 0x80] != 0 ? kCp1252High[byte - 0x80] : U'?';
    // XML 1.0 forbids most characters below 0x20, so they all become "?", tabs and line ends
    // included. Bytes from 0xA0 up need no table, since Windows-1252 and Unicode agree there.
    if (c < 0x20) c = U'?';
    AppendUtf8(out, c);
  }
  return out;
}

std::string Number(double v) {
  char buffer[32];
  // Infinities and NaN become 0.00, because "inf" or "nan" is not a number in an SVG attribute.
  std::snprintf(buffer, sizeof buffer, "%.2f", std::isfinite(v) ? v : 0.0);
  return buffer;
}

// The value of a style's row as a number; fallback when it has none.
double StyleValue(const VexDrawing& drawing, int32_t number, std::string_view code, double fallback) {
  const VexStyle* style = drawing.Style(number);
  return StyleNumber(style == nullptr ? nullptr : style->Value(code), fallback);
}

std::string RgbOf(int32_t bgr) {
  char buffer[8];
  // Red sits in the lowest byte, so 255 gives "#ff0000" and 16711680 gives "#0000ff". The masks
  // keep each part to two digits, which with "#" and the terminator fills the buffer exactly.
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
  return buffer;
}

class SvgWriter {
 public:
  // The drawing is held by reference and must outlive the writer. solid_ has to be set before
  // Frame runs, because Project reads it; the minimum width keeps the scale above zero.
  SvgWriter(const VexDrawing& drawing, int32_t width) : d_(drawing), width_(std::max(width, 100)) {
    solid_ = d_.header.dm == 3;
    Frame();
  }

  std::string Document() {
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width_) + "\" height=\"" +
           std::to_string(height_) + "\" viewBox=\"0 0 " + std::to_string(width_) + " " + std::to_string(height_) +
           "\">\n";
    out += "<title>" + XmlText(d_.header.title) + "</title>\n";
    out += "<rect x=\"0\" y=\"0\" width=\"" + std::to_string(width_) + "\" height=\"" + std::to_string(height_) +
           "\" fill=\"#ffffff\"/>\n";
    out += "<g id=\"entities\">\n";
    for (const VexEntity& e : d_.entities) out += Entity(e) + "\n";
    out += "</g>\n</svg>\n";
    return out;
  }

 private:
  // The drawing plane: a 3D point seen along (1, 1, 1), z up.
  Point2 Project(const Point3& p) const {
    // A flat drawing simply drops z. In the solid view (1, 1, 1) falls on (0, 0), and (0, 0, 1)
    // lies straight above it at about 0.82.
    if (!solid_) return {p[0], p[1]};
    return {(p[1] - p[0]) / std::numbers::sqrt2, (2.0 * p[2] - p[0] - p[1]) / std::sqrt(6.0)};
  }

  // Picture pixels of a drawing point (y down).
  Point2 Pixel(const Point3& p) const {
    const Point2 q = Project(p);
    return {margin_ + (q[0] - left_) * scale_, margin_ + (top_ - q[1]) * scale_};
  }

  std::string At(const Point3& p) const {
    const Point2 q = Pixel(p);
    return Number(q[0]) + "," + Number(q[1]);
  }

  static Point3 Origin(const VexEntity& e) { return {e.sr[0], e.sr[1], e.sr[2]}; }

  // Where a dimension chain ends.
  static Point3 ChainEnd(const VexEntity& e) {
    // Takes the last entry as the length, not the largest. sr[5] is the direction in radians, and
    // z stays that of the origin.
    const double length = e.chain.empty() ? 0.0 : e.chain.back();
    return {e.sr[0] + length * std::cos(e.sr[5]), e.sr[1] + length * std::sin(e.sr[5]), e.sr[2]};
  }

  // The scale that fits every point of the drawing into the width.
  void Frame() {
    // Starts with the minimum above the maximum, so that the first point sets both; if they are
    // still crossed after the loop, no point was added.
    double x0 = std::numeric_limits<double>::max(), x1 = -x0, y0 = x0, y1 = -x0;
    const auto add = [&](const Point3& p) {
      const Point2 q = Project(p);
      // A single infinite or NaN coordinate would ruin the scale for the whole picture, so such a
      // point is left out of the measuring.
      if (!std::isfinite(q[0]) || !std::isfinite(q[1])) return;
      x0 = std::min(x0, q[0]);
      x1 = std::max(x1, q[0]);
      y0 = std::min(y0, q[1]);
      y1 = std::max(y1, q[1]);
    };
    for (const VexEntity& e : d_.entities) {
      for (const Point3& p : e.points) add(p);
      if (e.points.empty()) add(Origin(e));
      // A dimension from the parser has no points, so its origin was added just above, and its far
      // end is added here.
      if (e.name == "DIMENSION") add(ChainEnd(e));
      if (e.name == "RTEXT" && !solid_) {
        // The text's box, about 0.6 of its height per character, by its anchor.
        const double h = TextSize(e);
        // TextSize gives drawing units and does not depend on scale_, which is not known until
        // this loop is over; TextHeight could not be used here.
        const double w = 0.6 * h * static_cast<double>(e.text.size());
        // Same split as in Text: code / 3 is the horizontal place and code % 3 the vertical one.
        // Anchor 5 gives code 4, so 1 and 1, and the box is centred both ways. A missing anchor of
        // 0 counts as 1.
        const int32_t code = std::clamp(e.anchor, 1, 9) - 1;
        const double x = e.sr[0] - w * (code / 3) * 0.5;
        const double y = e.sr[1] - h * (code % 3) * 0.5;
        add({x, y, 0.0});
        add({x + w, y + h, 0.0});
      }
    }
    if (x0 > x1) x0 = x1 = y0 = y1 = 0.0;
    // The floor avoids a division by zero when everything lies on one point.
    const double span = std::max({x1 - x0, y1 - y0, 1e-12});
    margin_ = 0.08 * width_;
    // Uses the larger extent, so tall drawings fit too. At width 1000 the margin is 80; an extent
    // of 10 by 5 gives a scale of 84 and a height of 5 * 84 + 160 = 580.
    scale_ = (width_ - 2.0 * margin_) / span;
    left_ = x0;
    top_ = y1;
    height_ = static_cast<int32_t>(std::ceil((y1 - y0) * scale_ + 2.0 * margin_));
  }

  std::string Colour(const VexEntity& e) const {
    // A fill's own colour wins over its style reference. Without either, or when the style has no
    // "C1" row, the result is black.
    if (e.directColour) return RgbOf(e.c1);
    const int32_t number = e.styles[kColour];
    // A colour of a valid style has 24 bits (StyleIsValid).
    return number == 0 ? "#000000" : RgbOf(static_cast<int32_t>(StyleValue(d_, number, "C1", 0.0)));
  }

  // stroke, width and dashes of the line type.
  std::string Stroke(const VexEntity& e) const {
    const int32_t number = e.styles[kLineType];
    const double sp = number == 0 ? 0.0 : StyleValue(d_, number, "sp", 0.0);
    // One pixel is the base width and "sp" adds to it: 0.0005 gives 1 + 2 = 3 pixels. Only a "TY"
    // of 2 is dashed; a missing one counts as 1.
    std::string s = " stroke=\"" + Colour(e) + "\" stroke-width=\"" + Number(1.0 + 4000.0 * sp) + "\"";
    if (number != 0 && StyleValue(d_, number, "TY", 1.0) == 2.0) s += " stroke-dasharray=\"6,4\"";
    return s;
  }

  std::string Line(const VexEntity& e) const {
    // at() throws std::out_of_range when a point is missing; the parser gives every LINE exactly
    // two.
    const Point2 a = Pixel(e.points.at(0));
    const Point2 b = Pixel(e.points.at(1));
    return "<line x1=\"" + Number(a[0]) + "\" y1=\"" + Number(a[1]) + "\" x2=\"" + Number(b[0]) + "\" y2=\"" +
           Number(b[1]) + "\"" + Stroke(e) + " fill=\"none\"/>";
  }

  std::string Points(const std::vector<Point3>& points) const {
    std::string s;
    for (const Point3& p : points) s += (s.empty() ? "" : " ") + At(p);
    return s;
  }

  // A text at a drawing point: the anchor codes 1-9 run left to right in
  // threes, each three from the bottom up.
  std::string Text(const VexEntity& e, const Point3& at, const std::string& text, double height,
                   double angle) const {
    const Point2 p = Pixel(at);
    const int32_t code = std::clamp(e.anchor, 1, 9) - 1;
    static constexpr const char* kAnchors[3] = {"start", "middle", "end"};
    // dy moves the baseline down: not at all when the anchor is at the bottom of the text, by
    // about half a capital's height for the middle, and by most of the height for the top.
    static constexpr const char* kShift[3] = {"0", "0.35em", "0.8em"};
    std::string s = "<text x=\"" + Number(p[0]) + "\" y=\"" + Number(p[1]) + "\" dy=\"" + kShift[code % 3] +
                    "\" xml:space=\"preserve\" font-family=\"sans-serif\" font-size=\"" + Number(std::max(height, 4.0)) +
                    "\" text-anchor=\"" + kAnchors[code / 3] + "\" fill=\"" + Colour(e) + "\"";
    // SVG angles turn clockwise on the screen and drawing angles counter-clockwise, hence the
    // minus: pi / 2 becomes rotate(-90.00). The turn is about the anchor's pixel, so that point
    // stays in place.
    if (angle != 0.0) {
      s += " transform=\"rotate(" + Number(-angle * 180.0 / std::numbers::pi) + " " + Number(p[0]) + " " +
           Number(p[1]) + ")\"";
    }
    return s + ">" + XmlText(text) + "</text>";
  }

  // The height of a text in drawing units.
  double TextSize(const VexEntity& e) const {
    const double hc = e.styles[kTextStyle] == 0 ? 0.05 : StyleValue(d_, e.styles[kTextStyle], "hc", 0.05);
    // An ms of 0 means the row was left out, so it counts as a factor of 1 instead of shrinking
    // the text to nothing.
    return hc * (e.ms == 0.0 ? 1.0 : e.ms);
  }
  double TextHeight(const VexEntity& e) const { return TextSize(e) * scale_; }

  std::string Dimension(const VexEntity& e) const {
    const Point3 a = Origin(e);
    const Point3 b = ChainEnd(e);
    const Point2 pa = Pixel(a), pb = Pixel(b);
    std::string s = "<g class=\"dimension\" stroke=\"#0000ff\" fill=\"#0000ff\">";
    s += "<line x1=\"" + Number(pa[0]) + "\" y1=\"" + Number(pa[1]) + "\" x2=\"" + Number(pb[0]) + "\" y2=\"" +
         Number(pb[1]) + "\" stroke-width=\"1\"/>";
    double previous = 0.0;
    // The chain holds distances from the origin, so every point lies at origin + distance * (cos,
    // sin) rather than being added to the one before.
    const double c = std::cos(e.sr[5]), sn = std::sin(e.sr[5]);
    for (size_t k = 0; k < e.chain.size(); ++k) {
      const Point2 tick = Pixel({a[0] + e.chain[k] * c, a[1] + e.chain[k] * sn, a[2]});
      s += "<circle cx=\"" + Number(tick[0]) + "\" cy=\"" + Number(tick[1]) + "\" r=\"2\"/>";
      // Labels belong to the gaps between neighbours, so the first point gets none. A chain of 0,
      // 2, 5 gives the labels 2 and 3, placed at distances 1 and 3.5.
      if (k > 0) {
        const double middle = 0.5 * (previous + e.chain[k]);
        const Point2 m = Pixel({a[0] + middle * c, a[1] + middle * sn, a[2]});
        char label[32];
        std::snprintf(label, sizeof label, "%g", e.chain[k] - previous);
        s += "<text x=\"" + Number(m[0]) + "\" y=\"" + Number(m[1]) + "\" dy=\"-3\" font-family=\"sans-serif\" " +
             "font-size=\"11\" stroke=\"none\" text-anchor=\"middle\" transform=\"rotate(" +
             Number(-e.sr[5] * 180.0 / std::numbers::pi) + " " + Number(m[0]) + " " + Number(m[1]) + ")\">" +
             label + "</text>";
      }
      previous = e.chain[k];
    }
    return s + "</g>";
  }

  std::string Surface(const VexEntity& e) const {
    std::string path;
    for (const std::vector<int32_t>& face : e.faces) {
      // Fewer than three vertices span no plane, so there is no normal to compute from face[2].
      if (face.size() < 3) continue;
      const auto vertex = [&](int32_t n) -> const Point3& { return e.points.at(static_cast<size_t>(n - 1)); };
      const Point3 &p = vertex(face[0]), &q = vertex(face[1]), &r = vertex(face[2]);
      // Faces turned away from the viewer are hidden.
      const double u[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
      const double v[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
      const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      // The sum is the dot product of the face's normal with the viewing direction (1, 1, 1). The
      // face (0,0,0), (1,0,0), (0,1,0) has the normal (0, 0, 1) and is drawn; in reverse order it
      // gives -1 and is skipped, as is a sum of 0. The first three vertices decide for the whole
      // face, and flat drawings skip none this way.
      if (solid_ && n[0] + n[1] + n[2] <= 0.0) continue;
      path += (path.empty() ? "M" : " M") + At(p);
      for (size_t k = 1; k < face.size(); ++k) path += " L" + At(vertex(face[k]));
      path += " Z";
    }
    return "<path class=\"surface\" d=\"" + path + "\" fill=\"" + Colour(e) +
           "\" fill-opacity=\"0.35\" stroke=\"" + Colour(e) + "\" stroke-width=\"0.3\"/>";
  }

  std::string Entity(const VexEntity& e) const {
    // An entity whose style holds a value the writer never gives.
    if (RefersToInvalidStyle(d_, e)) return "<g class=\"refused\"/>";
    const std::string& name = e.name;
    if (name == "LINE") return Line(e);
    if (name == "POLYLINE") return "<polyline points=\"" + Points(e.points) + "\"" + Stroke(e) + " fill=\"none\"/>";
    // The solid view draws its texts upright: sr[5] is an angle in the drawing's xy plane and
    // would not match the projected picture.
    if (name == "RTEXT") return Text(e, Origin(e), e.text, TextHeight(e), solid_ ? 0.0 : e.sr[5]);
    if (name == "DIMENSION") return Dimension(e);
    if (name == "POINT") {
      const Point2 p = Pixel(Origin(e));
      const double dm = e.styles[kPoint] == 0 ? 0.03 : StyleValue(d_, e.styles[kPoint], "dm", 0.03);
      // "dm" is a diameter, hence the half, and 1.5 pixels is the least radius. With 0.03, no
      // factor and a scale of 84 the result is 1.26, so 1.5 is used.
      const double r = std::max(1.5, 0.5 * dm * (e.ms == 0.0 ? 1.0 : e.ms) * scale_);
      return "<circle cx=\"" + Number(p[0]) + "\" cy=\"" + Number(p[1]) + "\" r=\"" + Number(r) + "\" fill=\"" +
             Colour(e) + "\"/>";
    }
    if (name == "SURFACE") return Surface(e);
    // FILL: solid, or hatched (drawn lighter).
    const bool solid = e.ft != 2;
    // Whatever was not matched above ends here, so a new kind of entity needs its own branch
    // before this. A polygon closes itself, so the points need not return to the first.
    return "<polygon points=\"" + Points(e.points) + "\" fill=\"" + Colour(e) + "\" fill-opacity=\"" +
           (solid ? "0.55" : "0.25") + "\" stroke=\"none\"/>";
  }

  const VexDrawing& d_;
  int32_t width_;
  int32_t height_ = 0;
  bool solid_ = false;
  double margin_ = 0.0;
  double scale_ = 1.0;
  // The smallest x and, in top_, the largest y of the projected drawing; Pixel maps this corner to
  // the margin.
  double left_ = 0.0;
  double top_ = 0.0;
};

}  // namespace

std::string DrawingToSvg(const VexDrawing& drawing, int32_t width) { return SvgWriter(drawing, width).Document(); }

bool WriteSvgFile(const VexDrawing& drawing, const std::string& path, std::string& error, int32_t width) {
  error.clear();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot create " + path;
    return false;
  }
  // The whole text is built in memory first, so one write and one check at the end are enough.
  const std::string svg = DrawingToSvg(drawing, width);
  out.write(svg.data(), static_cast<std::streamsize>(svg.size()));
  // Closing flushes the buffer, so an error such as a full disk may show only now; the stream must
  // be tested after it, not before.
  out.close();
  if (!out) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace ek::vexfile
