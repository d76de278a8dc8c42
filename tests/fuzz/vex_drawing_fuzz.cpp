// A drawing file as the viewer reads and shows it: the reader refuses it
// with the number of the line that is wrong and keeps nothing, or accepts
// it; a drawing it accepts becomes a scene of finite numbers and an SVG
// picture with one element per entity and no number that is not one. The
// reader of the path gives what the reader of the bytes gives.
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/fuzz/fuzz_support.h"
#include "viewer/drawing_scene.h"
#include "viewer/vexfile/vex_file.h"
#include "viewer/vexfile/vex_svg.h"

namespace {

using namespace ek;

bool Finite(const viewer::ScenePoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

void CheckScene(const viewer::DrawingScene& scene) {
  for (const viewer::SceneItem& item : scene.items) {
    bool finite = Finite(item.at) && std::isfinite(item.size) && std::isfinite(item.height) &&
                  std::isfinite(item.angle) && std::isfinite(item.width);
    for (const viewer::ScenePoint& p : item.points) finite = finite && Finite(p);
    if (!finite) fuzz::Fail("a scene item with a number that is not finite");
    if (item.anchorColumn < 0 || item.anchorColumn > 2 || item.anchorRow < 0 || item.anchorRow > 2) {
      fuzz::Fail("a scene text with an anchor outside 0-2");
    }
  }
  if (scene.empty != scene.items.empty()) fuzz::Fail("a scene whose bounds disagree with its items");
  if (!scene.empty && (!std::isfinite(scene.xmin) || !std::isfinite(scene.xmax) || !std::isfinite(scene.ymin) ||
                       !std::isfinite(scene.ymax) || scene.xmin > scene.xmax || scene.ymin > scene.ymax)) {
    fuzz::Fail("a scene whose bounds are not finite and ordered");
  }
}

// One element per entity, one a line, in the entities group; the
// attributes' values are the picture's own numbers and names, never a
// text of the drawing, so none may hold "nan" or "inf".
void CheckSvg(const std::string& svg, size_t entities) {
  const std::string_view open = "<g id=\"entities\">\n";
  const std::string_view close = "</g>\n</svg>\n";
  const size_t start = svg.find(open);
  if (start == std::string::npos || svg.size() < close.size() ||
      svg.compare(svg.size() - close.size(), close.size(), close) != 0) {
    fuzz::Fail("an SVG picture without its entities group");
  }
  const std::string_view group(svg.data() + start + open.size(), svg.size() - close.size() - start - open.size());
  size_t lines = 0;
  for (size_t at = 0; at < group.size(); ++lines) {
    const size_t end = group.find('\n', at);
    if (end == std::string_view::npos || group[at] != '<') fuzz::Fail("an SVG entity that is not one element a line");
    at = end + 1;
  }
  if (lines != entities) {
    fuzz::Fail("an SVG picture with another count of elements than entities:",
               std::to_string(lines) + " for " + std::to_string(entities));
  }
  for (size_t at = svg.find("=\""); at != std::string::npos; at = svg.find("=\"", at + 2)) {
    const size_t end = svg.find('"', at + 2);
    if (end == std::string::npos) fuzz::Fail("an SVG attribute without its closing quote");
    std::string value = svg.substr(at + 2, end - at - 2);
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (value.find("nan") != std::string::npos || value.find("inf") != std::string::npos) {
      fuzz::Fail("an SVG number that is not finite:", value);
    }
    at = end;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::RunInput([&] {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    vexfile::VexDrawing drawing;
    vexfile::VexError error;
    const bool read = vexfile::ParseVexFile(bytes, drawing, error);
    if (!read) {
      const std::string prefix = "line " + std::to_string(error.line) + ": ";
      if (error.line < 1 || error.message.compare(0, prefix.size(), prefix) != 0) {
        fuzz::Fail("a refusal that names no line:", error.message);
      }
      if (!drawing.entities.empty() || !drawing.layers.empty() || !drawing.styles.empty() ||
          !drawing.header.title.empty()) {
        fuzz::Fail("a refused drawing kept part of the file");
      }
    }
    const std::string path = fuzz::WriteFile("drawing.TXT", data, size);
    vexfile::VexDrawing fromPath;
    vexfile::VexError pathError;
    if (vexfile::ReadVexFile(path, fromPath, pathError) != read || pathError.message != error.message ||
        fromPath.entities.size() != drawing.entities.size() || fromPath.styles.size() != drawing.styles.size()) {
      fuzz::Fail("the reader of the path and the reader of the bytes disagree");
    }
    if (!read) return;
    CheckScene(viewer::BuildScene(drawing));
    CheckSvg(vexfile::DrawingToSvg(drawing), drawing.entities.size());
  });
}
