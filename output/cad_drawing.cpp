#include "output/cad_drawing.h"

#include "bridge/bridge.h"
#include "output/domain2d_drawing.h"
#include "output/domain3d_drawing.h"
#include "output/drawing_pass.h"
#include "output/drawing_state.h"
#include "output/seams.h"
#include "output/section_drawing.h"
#include "output/vex_entities.h"
#include "output/vex_styles.h"
#include "output/vex_writer.h"

namespace ek {
namespace {

void ClearExtents(DrawingState& state) {
  state.xmin = state.xmax = state.ymin = state.ymax = state.zmin = state.zmax = 0.0;
}

// Forgets the first pass's answers once the written pass is over, on every
// way out.
class PassScope {
 public:
  PassScope() { BeginDrawingPass(); }
  ~PassScope() { EndDrawingPass(); }
  PassScope(const PassScope&) = delete;
  PassScope& operator=(const PassScope&) = delete;
};

}  // namespace

bool IsLoadConditionView(int32_t viewKind) {
  return viewKind >= kViewLoadConditionFirst && viewKind <= kViewLoadConditionLast;
}

void CadFileDrawObj(int32_t viewKind) {
  DrawingState& state = CurrentDrawingState();
  state.colour = 1;
  state.lineType = 1;
  state.textStyle = 1;
  state.dimensionStyle = 1;
  state.fillStyle = 1;
  state.pointStyle = 1;
  state.sizeFactor = 1.0;
  if (seam::DrawnInPlaceOfView(viewKind)) return;
  if (viewKind == kViewEmpty) return;
  const bool stresses = viewKind == kViewSectionStresses || IsLoadConditionView(viewKind);
  if (viewKind != kViewSection && !stresses && viewKind != kViewDomain2D && viewKind != kViewDomain3D) {
    FatalError("CadFileDrawObj");
  }
  PassScope pass;
  ClearExtents(state);
  if (viewKind == kViewDomain2D) {
    DrawDomain2D();
  } else if (viewKind == kViewDomain3D) {
    DrawDomain3D();
  } else {
    DrawSection(stresses ? 1 : 0);
  }
}

void WriteVexDrawing(FileHandle file, int32_t viewKind, const char* title, int32_t titleLength) {
  // The first pass: nothing reaches the file, the extents are left.
  VexOutput& out = CurrentVexOutput();
  out.file = file;
  out.mode = kVexOutputOff;
  CadFileDrawObj(viewKind);

  // The second pass writes from the start of the file through the buffer.
  VexFilePass pass(file);
  Init3DViewDefaults(viewKind);
  WriteVexFileHead(title, titleLength);
  Layer_LIB_FS("Layer 0", 7);
  CadFileDrawObj(viewKind);
  WriteVexStyles();
  WriteVexFileEnd();
}

}  // namespace ek
