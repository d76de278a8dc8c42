/*
 * Turns a parsed drawing into a flat list of plane strokes, fills, marks and texts. Builder walks
 * the entities in file order, Entity picks a handler by the entity's name, and the handlers append
 * their items to the shared scene_. Colours, sizes and fonts come from numbered styles, with a
 * fallback where a style or a row is missing. Bounds measures the finished items, so it has to run
 * after the last entity.
 */
#include "viewer/drawing_scene.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <string_view>
#include <utility>

namespace ek::viewer {
namespace {

using vexfile::Point3;
using vexfile::VexDrawing;
using vexfile::VexEntity;
using vexfile::VexStyle;

constexpr Rgb kBlack = {0, 0, 0};

// The same point within what the nine digits of the file's numbers keep.
bool Near(const Point3& a, const Point3& b) {
  for (size_t i = 0; i < 3; ++i) {
    // The tolerance grows with the coordinate: 1e-7 near zero, about 0.0001 at 1000.
    if (std::abs(a[i] - b[i]) > 1e-7 * (1.0 + std::abs(a[i]))) return false;
  }
  return true;
}

// A number of a style row: "+0.050", "255", "  9"; the fallback when the
// row is missing or not a number.
double Number(const std::string* value, double fallback) { return vexfile::StyleNumber(value, fallback); }

double Number(const VexStyle* style, std::string_view code, double fallback) {
  return style == nullptr ? fallback : Number(style->Value(code), fallback);
}

// A style number as an integer (it has at most eight digits); 0 for what an
// int cannot hold.
int32_t Integer(double number) {
  // The range is tested before the cast because converting a double outside the int range is
  // undefined; NaN fails both tests and also gives 0. A fraction is cut off.
  return number >= INT32_MIN && number <= INT32_MAX ? static_cast<int32_t>(number) : 0;
}

// Searches on through later blocks of the same type when an earlier one lacks the code. The result
// points into the style, or is null, which Number turns into its fallback.
const std::string* SubValue(const VexStyle* style, std::string_view type, std::string_view code) {
  if (style == nullptr) return nullptr;
  for (const vexfile::VexSubBlock& block : style->subBlocks) {
    if (block.type != type) continue;
    for (const vexfile::VexStyleRow& row : block.rows) {
      if (row.code == code) return &row.value;
    }
  }
  return nullptr;
}

// Good for one Build, which moves scene_ out. It keeps only a reference to the drawing, so the
// drawing must outlive it.
class Builder {
 public:
  explicit Builder(const VexDrawing& drawing) : drawing_(drawing), space_(drawing.header.dm == 3) {}

  DrawingScene Build() {
    // An entity whose style holds a value the writer never gives is left out.
    for (const VexEntity& e : drawing_.entities) {
      if (!vexfile::RefersToInvalidStyle(drawing_, e)) Entity(e);
    }
    Bounds();
    return std::move(scene_);
  }

 private:
  const VexStyle* StyleOf(const VexEntity& e, vexfile::VexStyleKind kind) const {
    // Zero or a negative number means the entity has no style of this kind; the null makes the
    // callers use their fallbacks.
    const int32_t number = e.styles[kind];
    return number > 0 ? drawing_.Style(number) : nullptr;
  }

  Rgb Colour(const VexEntity& e) const {
    // With directColour set, c1 is the colour itself and the colour style is not looked at. A
    // style without a "C1" row gives 0, which is black too.
    if (e.directColour) return ColourOf(e.c1);
    const VexStyle* style = StyleOf(e, vexfile::kColour);
    return style == nullptr ? kBlack : ColourOf(Integer(Number(style, "C1", 0)));
  }

  // The two screen axes are unit vectors at right angles to the line of sight, so lengths across
  // it are kept. For example (1, 0, 0) lands at about (-0.707, -0.408) and (0, 0, 1) at (0,
  // 0.816).
  ScenePoint Seen(const Point3& p) const {
    if (!space_) return {p[0], p[1]};
    return {(p[1] - p[0]) / std::sqrt(2.0), (2.0 * p[2] - p[0] - p[1]) / std::sqrt(6.0)};
  }

  ScenePoint Origin(const VexEntity& e) const { return Seen({e.sr[0], e.sr[1], e.sr[2]}); }

  // A polyline's points; a chain that ends where it began is closed.
  void Chain(const VexEntity& e, SceneItem& item) const {
    for (const Point3& p : e.points) item.points.push_back(Seen(p));
    // Compared in file coordinates, since two distinct points in space can be seen at one spot.
    // The repeated last point goes because a closed item implies the edge back: A B C A becomes
    // three points. A line of two points stays open even when both are equal.
    if (item.points.size() > 2 && Near(e.points.front(), e.points.back())) {
      item.points.pop_back();
      item.closed = true;
    }
  }

  void LineType(const VexEntity& e, SceneItem& item) const {
    const VexStyle* style = StyleOf(e, vexfile::kLineType);
    // Only type 2 is dashed; a missing style or row reads as 1, a solid line of width 0.
    item.dashed = Number(style, "TY", 1) == 2;
    item.width = Number(style, "sp", 0.0);
  }

  // Names are matched exactly except for fills, where any name beginning with "FILL" counts. An
  // entity of another name adds nothing to the scene.
  void Entity(const VexEntity& e) {
    const std::string_view name = e.name;
    if (name == "LINE" || name == "POLYLINE") {
      SceneItem item;
      item.kind = ItemKind::kStroke;
      item.colour = Colour(e);
      LineType(e, item);
      Chain(e, item);
      scene_.items.push_back(std::move(item));
    } else if (name.rfind("FILL", 0) == 0) {
      SceneItem item;
      item.kind = ItemKind::kFill;
      item.colour = Colour(e);
      item.hatched = e.ft == 2 || name == "FILL  !!! Lines";
      Chain(e, item);
      scene_.items.push_back(std::move(item));
    } else if (name == "POINT") {
      Point(e);
    } else if (name == "RTEXT") {
      Text(e);
    } else if (name == "DIMENSION") {
      Dimension(e);
    } else if (name == "SURFACE") {
      Surface(e);
    }
  }

  // An item at the entity's reference point, in its colour.
  SceneItem Placed(const VexEntity& e, ItemKind kind) const {
    SceneItem item;
    item.kind = kind;
    item.colour = Colour(e);
    item.at = Origin(e);
    return item;
  }

  void Point(const VexEntity& e) {
    const VexStyle* style = StyleOf(e, vexfile::kPoint);
    SceneItem item = Placed(e, ItemKind::kMark);
    item.size = Number(style, "dm", 0.03) * e.ms;
    // A missing "TY" reads as 10, which ends as a disc like every code without a case of its own.
    switch (Integer(Number(style, "TY", 10))) {
      case 13: item.shape = MarkShape::kCircle; break;
      case 9: item.shape = MarkShape::kSquare; break;
      case 4: item.shape = MarkShape::kCross; break;
      default: item.shape = MarkShape::kDisc; break;
    }
    scene_.items.push_back(std::move(item));
  }

  void Text(const VexEntity& e) {
    const VexStyle* style = StyleOf(e, vexfile::kTextStyle);
    SceneItem item = Placed(e, ItemKind::kText);
    item.text = e.text;
    item.height = Number(style, "hc", 0.05) * e.ms;
    // sr[5] is the rotation in the drawing's plane; in a space drawing it is dropped and the text
    // stays level on the screen.
    item.angle = space_ ? 0.0 : e.sr[5];
    if (const std::string* font = style != nullptr ? style->Value("NF") : nullptr) item.font = *font;
    AnchorOf(e.anchor, item.anchorColumn, item.anchorRow);
    scene_.items.push_back(std::move(item));
  }

  // The chain along its direction, a tick at each of its points, and the
  // length of each step above it, in the unit of the "UL" sub-block.
  void Dimension(const VexEntity& e) {
    // front() and back() below need at least one point.
    if (e.chain.empty()) return;
    const VexStyle* style = StyleOf(e, vexfile::kDimension);
    const double a = e.sr[5];
    const ScenePoint origin{e.sr[0], e.sr[1]};
    const ScenePoint along{std::cos(a), std::sin(a)};
    // The direction turned a quarter counter-clockwise, so a positive offset lies above a chain
    // that runs to the right: for a = 0, along is (1, 0) and across is (0, 1).
    const ScenePoint across{-along.y, along.x};
    auto at = [&](double d, double off) {
      return ScenePoint{origin.x + d * along.x + off * across.x, origin.y + d * along.y + off * across.y};
    };
    const Rgb lineColour = ColourOf(Integer(Number(SubValue(style, "SG", "C1"), 0)));
    const Rgb tickColour = ColourOf(Integer(Number(SubValue(style, "MK", "C1"), 0)));
    const double ms = e.ms > 0 ? e.ms : 1.0;
    // Half the tick's length: with the defaults 0.05 and ms 1 it is 0.025, and the extension from
    // -tick to tick is 0.05 long.
    const double tick = Number(style, "dm", 0.05) * ms * 0.5;
    const double textHeight = Number(SubValue(style, "ST", "hc"), 0.08) * ms;
    const double unit = Number(SubValue(style, "UL", "ms"), 1.0);
    const int decimals = std::clamp(Integer(Number(SubValue(style, "UL", "ND"), 2)), 0, 6);

    SceneItem line;
    line.kind = ItemKind::kStroke;
    line.colour = lineColour;
    line.points = {at(e.chain.front(), 0), at(e.chain.back(), 0)};
    scene_.items.push_back(line);
    for (double d : e.chain) {
      SceneItem mark;
      mark.kind = ItemKind::kStroke;
      mark.colour = tickColour;
      // A slanted stroke through the chain point, rising at 45 degrees to the chain's direction.
      mark.points = {at(d - tick * 0.5, -tick * 0.5), at(d + tick * 0.5, tick * 0.5)};
      scene_.items.push_back(mark);
      SceneItem extension = mark;
      extension.colour = lineColour;
      extension.points = {at(d, -tick), at(d, tick)};
      scene_.items.push_back(extension);
    }
    // Starts at the second point, so n points give n - 1 texts and a single point gives only its
    // tick. A step backwards has a negative length.
    for (size_t j = 1; j < e.chain.size(); ++j) {
      const double length = e.chain[j] - e.chain[j - 1];
      char digits[64];
      // A length of 2.5 with unit 0.01 and one decimal is written "250.0". A unit of zero leaves
      // the length undivided.
      const auto written =
          std::to_chars(digits, digits + sizeof digits, unit != 0 ? length / unit : length, std::chars_format::fixed, decimals);
      SceneItem text;
      text.kind = ItemKind::kText;
      text.colour = lineColour;
      text.at = at((e.chain[j] + e.chain[j - 1]) * 0.5, textHeight * 0.25);
      // A number too long for the buffer is reported through ec and gives an empty text.
      text.text.assign(digits, written.ec == std::errc() ? written.ptr : digits);
      // A step that shows as zero has no sign.
      if (!text.text.empty() && text.text[0] == '-' &&
          text.text.find_first_of("123456789") == std::string::npos) {
        // For example -0.001 with two decimals is written "-0.00" and becomes "0.00".
        text.text.erase(0, 1);
      }
      text.height = textHeight;
      text.angle = a;
      if (const std::string* font = SubValue(style, "ST", "NF")) text.font = *font;
      // Centred on the middle of the step, with its bottom edge a quarter of the text height off
      // the line.
      text.anchorColumn = 1;
      text.anchorRow = 0;
      scene_.items.push_back(std::move(text));
    }
  }

  // The faces turned towards the eye at (1, 1, 1), the farthest first,
  // shaded by how squarely they face it.
  void Surface(const VexEntity& e) {
    const Rgb base = Colour(e);
    struct Face {
      double depth;
      double light;
      // Points into the entity's own faces, which stay unchanged while the list is sorted and
      // painted.
      const std::vector<int32_t>* numbers;
    };
    std::vector<Face> faces;
    for (const std::vector<int32_t>& face : e.faces) {
      if (face.size() < 3) continue;
      // Face numbers count from 1, hence the - 1 at each lookup.
      const Point3& p1 = e.points[static_cast<size_t>(face[0] - 1)];
      const Point3& p2 = e.points[static_cast<size_t>(face[1] - 1)];
      const Point3& p3 = e.points[static_cast<size_t>(face[2] - 1)];
      std::array<double, 3> u = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
      std::array<double, 3> v = {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
      // The sides scaled to their largest component, so that the normal of a
      // face of huge coordinates does not overflow (only its direction counts).
      const double scale = std::max({std::abs(u[0]), std::abs(u[1]), std::abs(u[2]), std::abs(v[0]), std::abs(v[1]),
                                     std::abs(v[2])});
      if (scale > 0 && std::isfinite(scale)) {
        for (double& c : u) c /= scale;
        for (double& c : v) c /= scale;
      }
      // The cross product of the two sides; it points to the eye when the first three points run
      // counter-clockwise as seen from there.
      const std::array<double, 3> n = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      // The cosine between the normal and (1, 1, 1): 1 is square on, 0 edge on, negative turned
      // away. A horizontal face seen from above gives about 0.577. Three points on one line have
      // no normal and count as square on.
      const double facing = length > 0 ? (n[0] + n[1] + n[2]) / (length * std::sqrt(3.0)) : 1.0;
      // A face turned away, or one whose direction is not a number, is not drawn.
      if (!(facing >= 1e-8)) continue;
      // x + y + z grows towards the eye. The mean over the corners lets faces with different
      // numbers of corners be compared.
      double depth = 0.0;
      for (int32_t number : face) {
        const Point3& p = e.points[static_cast<size_t>(number - 1)];
        depth += p[0] + p[1] + p[2];
      }
      // Depths beyond the doubles' range sort as the middle, so that the order stays strict.
      depth /= static_cast<double>(face.size());
      faces.push_back({std::isfinite(depth) ? depth : 0.0, facing, &face});
    }
    // Near faces come later and so paint over far ones; equal depths keep the order of the file.
    std::stable_sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) { return a.depth < b.depth; });
    for (const Face& face : faces) {
      SceneItem item;
      item.kind = ItemKind::kFill;
      // Runs from 0.55 to 1 and blends the colour towards white: a black face with light 0.577
      // gets k of about 0.81 and the grey 48, while one square on keeps its full colour.
      const double k = 0.55 + 0.45 * face.light;
      item.colour = {static_cast<uint8_t>(255 - (255 - base.r) * k), static_cast<uint8_t>(255 - (255 - base.g) * k),
                     static_cast<uint8_t>(255 - (255 - base.b) * k)};
      for (int32_t number : *face.numbers) item.points.push_back(Seen(e.points[static_cast<size_t>(number - 1)]));
      scene_.items.push_back(std::move(item));
    }
  }

  void Widen(const ScenePoint& p) {
    // The first point sets all four bounds, so the zeros they start with never count as a point.
    if (scene_.empty) {
      scene_.xmin = scene_.xmax = p.x;
      scene_.ymin = scene_.ymax = p.y;
      scene_.empty = false;
      return;
    }
    scene_.xmin = std::min(scene_.xmin, p.x);
    scene_.xmax = std::max(scene_.xmax, p.x);
    scene_.ymin = std::min(scene_.ymin, p.y);
    scene_.ymax = std::max(scene_.ymax, p.y);
  }

  // Items without points widen nothing, so a scene made only of those stays empty.
  void Bounds() {
    for (const SceneItem& item : scene_.items) {
      switch (item.kind) {
        case ItemKind::kStroke:
        case ItemKind::kFill:
          for (const ScenePoint& p : item.points) Widen(p);
          break;
        case ItemKind::kMark:
          Widen({item.at.x - item.size * 0.5, item.at.y - item.size * 0.5});
          Widen({item.at.x + item.size * 0.5, item.at.y + item.size * 0.5});
          break;
        case ItemKind::kText: {
          // About 0.6 of the height per character.
          const double w = 0.6 * item.height * static_cast<double>(item.text.size());
          // The anchor moves the box left by none, half or all of its width, and down likewise by
          // its height.
          const double x0 = -0.5 * w * item.anchorColumn, y0 = -0.5 * item.height * item.anchorRow;
          const double c = std::cos(item.angle), s = std::sin(item.angle);
          // All four corners are turned about the anchor, because after a rotation any of them can
          // be the outermost.
          for (const auto& [dx, dy] : {std::pair{x0, y0}, {x0 + w, y0}, {x0, y0 + item.height}, {x0 + w, y0 + item.height}}) {
            Widen({item.at.x + dx * c - dy * s, item.at.y + dx * s + dy * c});
          }
          break;
        }
      }
    }
  }

  const VexDrawing& drawing_;
  const bool space_;
  DrawingScene scene_;
};

}  // namespace

// 255 is pure red and 16711680 pure blue. The top byte is ignored.
Rgb ColourOf(int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  return {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF), static_cast<uint8_t>((v >> 16) & 0xFF)};
}

// Code 6, for example, gives column 5 / 3 = 1 and row 5 % 3 = 2, the top centre.
void AnchorOf(int32_t code, int32_t& column, int32_t& row) {
  if (code < 1 || code > 9) code = 1;
  column = (code - 1) / 3;
  row = (code - 1) % 3;
}

DrawingScene BuildScene(const VexDrawing& drawing) { return Builder(drawing).Build(); }

}  // namespace ek::viewer
