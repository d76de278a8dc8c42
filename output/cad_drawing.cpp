#include "output/cad_drawing.h"

#include <utility>

#include "bridge/bridge.h"
#include "output/vex_writer.h"
#include "store/process_state.h"

namespace ek {
namespace {

std::function<void(int32_t)>& TestDrawing() {
  static std::function<void(int32_t)> drawing = [] {
    RegisterProcessReset([] { TestDrawing() = nullptr; });
    return std::function<void(int32_t)>{};
  }();
  return drawing;
}

}  // namespace

void SetCadDrawingForTests(std::function<void(int32_t viewKind)> drawing) { TestDrawing() = std::move(drawing); }

void CadFileDrawObj(int32_t viewKind) {
  DrawingState& state = CurrentDrawingState();
  state.colour = 1;
  state.lineType = 1;
  state.textStyle = 1;
  state.dimensionStyle = 1;
  state.fillStyle = 1;
  state.pointStyle = 1;
  state.sizeFactor = 1.0;
  if (const auto& drawing = TestDrawing()) {
    drawing(viewKind);
    return;
  }
  if (viewKind == kViewEmpty) return;
  FatalError("CadFileDrawObj");
}

}  // namespace ek
