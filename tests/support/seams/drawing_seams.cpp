// The tests' definitions of output's link seams: a drawing in place of a
// view's, and a watcher of the bytes written.
#include "tests/support/seams/drawing_seams.h"

#include <utility>

#include "output/seams.h"
#include "store/process_state.h"

namespace ek {
namespace {

struct DrawingDoubles {
  std::function<void(int32_t)> drawing;
  std::function<void(const char*, int32_t)> observer;
};

DrawingDoubles& Doubles() {
  static DrawingDoubles doubles = [] {
    RegisterProcessReset([] { Doubles() = DrawingDoubles{}; });
    return DrawingDoubles{};
  }();
  return doubles;
}

}  // namespace

void SetCadDrawingForTests(std::function<void(int32_t viewKind)> drawing) { Doubles().drawing = std::move(drawing); }

void SetVexPieceObserverForTests(std::function<void(const char* bytes, int32_t count)> observer) {
  Doubles().observer = std::move(observer);
}

namespace seam {

bool DrawnInPlaceOfView(int32_t viewKind) {
  // A copy: the drawing may put another in its place while it runs.
  const std::function<void(int32_t)> drawing = Doubles().drawing;
  if (!drawing) return false;
  drawing(viewKind);
  return true;
}

void VexPieceWritten(const char* bytes, int32_t count) {
  if (Doubles().observer) Doubles().observer(bytes, count);
}

}  // namespace seam
}  // namespace ek
