// The program's side of the drawings' link seams: every view draws itself,
// and no one watches the bytes. The tests link their own definitions in
// place of this file's.
#include "output/seams.h"

namespace ek::seam {

bool DrawnInPlaceOfView(int32_t) { return false; }

void VexPieceWritten(const char*, int32_t) {}

}  // namespace ek::seam
