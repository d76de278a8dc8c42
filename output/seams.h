// The places where the tests meet the drawings: the link seams of output.
//
// Each routine here is called at one point of the drawing code where a test
// puts a drawing of its own in place of a view's, or watches the bytes on
// their way to the file. This library defines each as the program has it
// (seams.cpp), in a file of its own; every test binary links the tests'
// definitions of the same routines (tests/support/seams/, with what the
// tests call to set them), which the linker takes in place of the
// program's. So the program users run holds none of the tests' hooks.
#pragma once

#include <cstdint>

namespace ek::seam {

// CadFileDrawObj, once it has reset the drawing state: true when a drawing
// of its own was drawn in place of the view's, which is then not drawn. The
// program's draws nothing and gives false.
bool DrawnInPlaceOfView(int32_t viewKind);

// Every piece that reaches the Vex output (mode 1 or 2), before it is
// buffered. The program's does nothing.
void VexPieceWritten(const char* bytes, int32_t count);

}  // namespace ek::seam
