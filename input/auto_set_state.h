// The word of the "AUTO SET DATI" check box that the shear wizard, the
// material pages and the confined-concrete page share: 1 while the box is
// ticked and the page proposes its values itself, 0 otherwise. It is not part
// of the document; the pages clear it whenever one of them opens.
#pragma once

#include <cstdint>

namespace ek {

int32_t& AutoSetState();

}  // namespace ek
