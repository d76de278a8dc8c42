// What the tests put into the drawings through output's link seams
// (output/seams.h); every test binary links these in place of the
// program's. Both are cleared by the process reset.
#pragma once

#include <cstdint>
#include <functional>

namespace ek {

// A drawing that CadFileDrawObj runs, after its reset, in place of the
// view's own; nullptr: the view's own.
void SetCadDrawingForTests(std::function<void(int32_t viewKind)> drawing);

// Called with every piece that reaches the Vex output (mode 1 or 2), before
// it is buffered; nullptr: none.
void SetVexPieceObserverForTests(std::function<void(const char* bytes, int32_t count)> observer);

}  // namespace ek
