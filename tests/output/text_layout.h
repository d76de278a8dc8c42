// Where the texts of a drawing land as the viewer paints them: each text of
// its scene as a box (its height, about 0.7 of it per character for the
// capitals of a serif font, placed by its anchor and turned by its angle), the
// outlines of the drawing (its closed polylines) as polygons. Overlaps()
// names every two texts whose boxes meet and every text that lies on an
// outline.
#pragma once

#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "tests/vexfile/svg_check.h"
#include "viewer/drawing_scene.h"
#include "viewer/vexfile/vex_file.h"

namespace ek::test {

using Corner = std::array<double, 2>;

struct TextBox {
  std::string text;
  std::array<Corner, 4> corners;  // counter-clockwise
};

inline std::vector<TextBox> TextBoxes(const vexfile::VexDrawing& drawing) {
  std::vector<TextBox> boxes;
  for (const viewer::SceneItem& item : viewer::BuildScene(drawing).items) {
    if (item.kind != viewer::ItemKind::kText || item.text.empty()) continue;
    const double h = item.height;
    const double w = 0.7 * h * static_cast<double>(item.text.size());
    const double x0 = -0.5 * w * item.anchorColumn, y0 = -0.5 * h * item.anchorRow;
    const double c = std::cos(item.angle), s = std::sin(item.angle);
    TextBox box{item.text, {}};
    const Corner local[4] = {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}};
    for (int k = 0; k < 4; ++k) {
      box.corners[k] = {item.at.x + local[k][0] * c - local[k][1] * s, item.at.y + local[k][0] * s + local[k][1] * c};
    }
    boxes.push_back(box);
  }
  return boxes;
}

inline std::vector<std::vector<Corner>> Outlines(const vexfile::VexDrawing& drawing) {
  std::vector<std::vector<Corner>> outlines;
  for (const vexfile::VexEntity& e : drawing.entities) {
    if (e.name != "POLYLINE" || e.points.size() < 4) continue;
    std::vector<Corner>& outline = outlines.emplace_back();
    for (size_t k = 0; k + 1 < e.points.size(); ++k) outline.push_back({e.points[k][0], e.points[k][1]});
  }
  return outlines;
}

inline double Cross(const Corner& o, const Corner& a, const Corner& b) {
  return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// Two segments that cross or touch.
inline bool SegmentsMeet(const Corner& a, const Corner& b, const Corner& c, const Corner& d) {
  const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  const auto on = [](const Corner& p, const Corner& q, const Corner& r, double cross) {
    return cross == 0 && std::min(p[0], q[0]) <= r[0] && r[0] <= std::max(p[0], q[0]) &&
           std::min(p[1], q[1]) <= r[1] && r[1] <= std::max(p[1], q[1]);
  };
  return on(c, d, a, d1) || on(c, d, b, d2) || on(a, b, c, d3) || on(a, b, d, d4);
}

inline bool Inside(const std::vector<Corner>& polygon, const Corner& p) {
  bool inside = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Corner& a = polygon[i];
    const Corner& b = polygon[j];
    if ((a[1] > p[1]) != (b[1] > p[1]) && p[0] < (b[0] - a[0]) * (p[1] - a[1]) / (b[1] - a[1]) + a[0]) {
      inside = !inside;
    }
  }
  return inside;
}

// Two polygons that share a point: edges that meet, or one inside the other.
inline bool PolygonsMeet(const std::vector<Corner>& a, const std::vector<Corner>& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    for (size_t j = 0; j < b.size(); ++j) {
      if (SegmentsMeet(a[i], a[(i + 1) % a.size()], b[j], b[(j + 1) % b.size()])) return true;
    }
  }
  return Inside(a, b[0]) || Inside(b, a[0]);
}

// Every two texts that overlap and every text on an outline, one line each.
inline std::vector<std::string> Overlaps(const vexfile::VexDrawing& drawing) {
  const std::vector<TextBox> boxes = TextBoxes(drawing);
  const std::vector<std::vector<Corner>> outlines = Outlines(drawing);
  std::vector<std::string> found;
  const auto polygon = [](const TextBox& box) { return std::vector<Corner>(box.corners.begin(), box.corners.end()); };
  for (size_t i = 0; i < boxes.size(); ++i) {
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      if (PolygonsMeet(polygon(boxes[i]), polygon(boxes[j]))) {
        found.push_back("\"" + boxes[i].text + "\" and \"" + boxes[j].text + "\"");
      }
    }
    for (size_t k = 0; k < outlines.size(); ++k) {
      if (PolygonsMeet(polygon(boxes[i]), outlines[k])) {
        found.push_back("\"" + boxes[i].text + "\" on outline " + std::to_string(k + 1));
      }
    }
  }
  return found;
}

// Keeps the drawing file as <name>.TXT beside its picture <name>.svg in the
// artifact folder, for the viewer to open.
inline void KeepDrawing(const std::string& bytes, const vexfile::VexDrawing& drawing, const std::string& name) {
  KeepSvg(drawing, name);
  std::ofstream(DrawingArtifactFolder() + "/" + name + ".TXT", std::ios::binary) << bytes;
}

}  // namespace ek::test
