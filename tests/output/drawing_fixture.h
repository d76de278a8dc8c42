// The drawings of a document: a store with a new document's settings (the
// section helpers of the engine tests), the program code "EK" and run 7, the
// viewer's data folder in a fresh folder, forces shown in kN; a view is
// written through the writer and read back by the viewer's reader.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "output/cad_drawing.h"
#include "output/drawing_state.h"
#include "output/vex_writer.h"
#include "platform/file.h"
#include "store/box.h"
#include "store/file_header.h"
#include "store/gv_block.h"
#include "store/units.h"
#include "store/viewer_files.h"
#include "tests/engine/engine_fixture.h"
#include "tests/output/vex_fixture.h"
#include "tests/store/document_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/vexfile/svg_check.h"
#include "viewer/vexfile/vex_file.h"

namespace ek::test {

// A unit record shown in thousands of the stored unit, with its symbol.
inline void ShowInThousands(int32_t group, const std::u16string& symbol) { ShowInUnit(group, 1000.0, symbol); }

class DrawingTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SetProgramIdentity();
    InitUnitRecords();
    ShowInThousands(1400, u"kN");
    ShowInThousands(1401, u"kN");
    ShowInThousands(1403, u"kN·m");
    ShowInThousands(1410, u"kN/m²");
    GV().viewerDataFolder.Assign(dir.path().c_str());
    ASSERT_TRUE(platform::MakeDirectory(dir.File("CadFiles")));
    DrawingCounter() = 7;
  }

  // Writes the view and reads it back into `parsed`; returns the bytes.
  std::string Draw(int32_t view, const std::string& title = "T") {
    const std::string bytes = WriteDrawingFile(dir, view, title);
    parsed = ReadBack(bytes);
    return bytes;
  }

  // The entities of the last drawing with the name.
  std::vector<const vexfile::VexEntity*> Named(const std::string& name) const {
    std::vector<const vexfile::VexEntity*> out;
    for (const vexfile::VexEntity& e : parsed.entities) {
      if (e.name == name) out.push_back(&e);
    }
    return out;
  }

  // The texts of the last drawing, in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const vexfile::VexEntity* e : Named("RTEXT")) out.push_back(e->text);
    return out;
  }

  // The first text entity of the text; nullptr when there is none.
  const vexfile::VexEntity* TextEntity(const std::string& text) const {
    for (const vexfile::VexEntity* e : Named("RTEXT")) {
      if (e->text == text) return e;
    }
    return nullptr;
  }

  static void PutPacket(int32_t code, const void* data, size_t bytes, int32_t items, int32_t state = 0) {
    BoxPacketPut(data, static_cast<int32_t>(bytes), items, code, state);
  }

  TempDir dir;
  vexfile::VexDrawing parsed;
};

// Style numbers of the colour and line-type indices.
inline int32_t ColourStyle(int32_t index) { return 1 + index; }
inline int32_t LineStyle(int32_t index) { return 21 + index; }

}  // namespace ek::test
