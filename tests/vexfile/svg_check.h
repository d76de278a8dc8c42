// Checks on the SVG pictures of drawings: a small XML reader that accepts
// only well-formed documents (one root, matched tags, quoted attributes,
// known entities) and counts the elements of the group <g id="entities">;
// and the folder where the tests keep one picture per drawing kind for a
// person to look at.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "viewer/vexfile/vex_svg.h"

namespace ek::test {

struct SvgShape {
  bool wellFormed = false;
  std::string error;
  int32_t entityElements = -1;  // children of <g id="entities">; -1 when there is none
};

inline SvgShape CheckSvg(const std::string& s) {
  SvgShape shape;
  std::vector<std::string> open;
  size_t entitiesDepth = 0;  // depth of the entities group + 1, 0 outside it
  bool rootSeen = false;
  size_t k = 0;
  const auto fail = [&](const std::string& what) {
    shape.wellFormed = false;
    shape.error = what + " at byte " + std::to_string(k);
    return shape;
  };
  const auto entityAt = [&](size_t at) {
    for (const char* e : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
      if (s.compare(at, std::char_traits<char>::length(e), e) == 0) return true;
    }
    return false;
  };
  if (s.compare(0, 5, "<?xml") == 0) {
    k = s.find("?>");
    if (k == std::string::npos) return fail("unended declaration");
    k += 2;
  }
  while (k < s.size()) {
    if (s[k] != '<') {
      if (open.empty() && !std::isspace(static_cast<unsigned char>(s[k]))) return fail("text outside the root");
      if (s[k] == '&' && !entityAt(k)) return fail("unknown entity");
      ++k;
      continue;
    }
    if (s[k + 1] == '/') {
      const size_t end = s.find('>', k);
      if (end == std::string::npos) return fail("unended tag");
      const std::string name = s.substr(k + 2, end - k - 2);
      if (open.empty() || open.back() != name) return fail("mismatched </" + name + ">");
      if (entitiesDepth == open.size()) entitiesDepth = 0;
      open.pop_back();
      k = end + 1;
      continue;
    }
    size_t at = k + 1;
    while (at < s.size() && (std::isalnum(static_cast<unsigned char>(s[at])) || s[at] == ':' || s[at] == '-')) ++at;
    const std::string name = s.substr(k + 1, at - k - 1);
    if (name.empty()) return fail("a tag without name");
    if (open.empty() && rootSeen) return fail("a second root");
    rootSeen = true;
    bool isEntities = false;
    for (;;) {
      while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
      if (at >= s.size()) return fail("unended tag");
      if (s[at] == '>' || s.compare(at, 2, "/>") == 0) break;
      const size_t eq = s.find('=', at);
      if (eq == std::string::npos || s[eq + 1] != '"') return fail("an unquoted attribute");
      const std::string attribute = s.substr(at, eq - at);
      const size_t close = s.find('"', eq + 2);
      if (close == std::string::npos) return fail("unended attribute");
      const std::string value = s.substr(eq + 2, close - eq - 2);
      if (value.find('<') != std::string::npos) return fail("'<' in an attribute");
      for (size_t a = 0; a < value.size(); ++a) {
        if (value[a] == '&' && !entityAt(eq + 2 + a)) return fail("unknown entity in an attribute");
      }
      if (name == "g" && attribute == "id" && value == "entities") isEntities = true;
      at = close + 1;
    }
    if (entitiesDepth != 0 && open.size() == entitiesDepth) ++shape.entityElements;
    const bool empty = s[at] == '/';
    if (isEntities) {
      shape.entityElements = 0;
      if (!empty) entitiesDepth = open.size() + 1;
    }
    if (!empty) open.push_back(name);
    k = at + (empty ? 2 : 1);
  }
  if (!open.empty()) return fail("<" + open.back() + "> not closed");
  if (!rootSeen) return fail("no root element");
  shape.wellFormed = true;
  return shape;
}

// The folder of the pictures the tests keep: build/test-artifacts/drawings.
inline std::string DrawingArtifactFolder() {
  const std::filesystem::path folder = std::filesystem::path(EK_SOURCE_DIR) / "build" / "test-artifacts" / "drawings";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return folder.string();
}

// Writes the picture of the drawing as <name>.svg in the artifact folder,
// after checking that it is well formed with one element per entity.
inline void KeepSvg(const vexfile::VexDrawing& drawing, const std::string& name) {
  const std::string svg = vexfile::DrawingToSvg(drawing);
  const SvgShape shape = CheckSvg(svg);
  EXPECT_TRUE(shape.wellFormed) << name << ": " << shape.error;
  EXPECT_EQ(shape.entityElements, static_cast<int32_t>(drawing.entities.size())) << name;
  std::string error;
  EXPECT_TRUE(vexfile::WriteSvgFile(drawing, DrawingArtifactFolder() + "/" + name + ".svg", error)) << error;
}

}  // namespace ek::test
