// Drawing files written in a fresh folder: a test drawing stands in for the
// view's own, the file is read back whole and checked by the viewer's reader,
// and the part between the layer and the style blocks can be taken out.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "output/cad_drawing.h"
#include "output/vex_writer.h"
#include "platform/file.h"
#include "tests/support/process_guard.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/seams/drawing_seams.h"
#include "tests/support/temp_dir.h"
#include "viewer/vexfile/vex_file.h"

namespace ek::test {

// The lines of the text, each followed by CR LF.
inline std::string Lines(std::initializer_list<std::string> lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// Writes the view as it is into a new file of the folder and returns the
// file's bytes.
inline std::string WriteDrawingFile(const TempDir& dir, int32_t viewKind, const std::string& title) {
  const std::string path = dir.File("drawing.TXT");
  const FileHandle file = platform::FileOpen(path, platform::kCreateAlways, platform::kAccessReadWrite);
  EXPECT_NE(file, 0u);
  try {
    WriteVexDrawing(file, viewKind, title.data(), static_cast<int32_t>(title.size()));
  } catch (...) {
    platform::FileClose(file);
    throw;
  }
  platform::FileClose(file);
  return dir.Read("drawing.TXT");
}

// The bytes read back by the viewer's reader, which must accept them.
inline vexfile::VexDrawing ReadBack(const std::string& bytes) {
  vexfile::VexDrawing read;
  vexfile::VexError error;
  EXPECT_TRUE(vexfile::ParseVexFile(bytes, read, error)) << error.message;
  return read;
}

// The entities of a drawing: what stands between the layer "Layer 0" and
// the style blocks (or the closing lines).
inline std::string EntitiesOf(const std::string& bytes) {
  const std::string layer = "LN Layer 0\r\n";
  const size_t start = bytes.find(layer) + layer.size();
  size_t end = bytes.find("\r\n<>\r\nSTYLE\r\n", start);
  if (end == std::string::npos) end = bytes.find("\r\n<>\r\nDrafmont\r\nEND_", start);
  return bytes.substr(start, end - start);
}

// An entity as written: separator, name, then its rows.
inline std::string EntityLines(std::initializer_list<std::string> lines) { return "\r\n<>\r\n" + Lines(lines); }

class VexFixture : public ::testing::Test {
 protected:
  // Writes the view into a new file with the drawing in place of the view's
  // own; returns the file's bytes, which the reader must accept.
  std::string Draw(std::function<void()> drawing, int32_t viewKind = kViewEmpty, const std::string& title = "T") {
    if (drawing) SetCadDrawingForTests([drawing](int32_t) { drawing(); });
    const std::string bytes = Write(viewKind, title);
    parsed = ReadBack(bytes);
    return bytes;
  }

  std::string Write(int32_t viewKind, const std::string& title) { return WriteDrawingFile(dir, viewKind, title); }

  static std::string Entities(const std::string& bytes) { return EntitiesOf(bytes); }

  // The style blocks at the end of a drawing.
  static std::string Styles(const std::string& bytes) {
    const size_t start = bytes.find("\r\n<>\r\nSTYLE\r\n");
    if (start == std::string::npos) return {};
    return bytes.substr(start, bytes.find("\r\n<>\r\nDrafmont\r\nEND_") - start);
  }

  static std::string Entity(std::initializer_list<std::string> lines) { return EntityLines(lines); }

  ProcessGuard guard;
  ScriptedBackend shell;
  TempDir dir;
  vexfile::VexDrawing parsed;
};

}  // namespace ek::test
