/*
 * Chooses the law in force for a material packet and ties the elastic moduli to one reference
 * modulus. The document in memory and a box being checked both go through ReferenceModulusOf, so
 * they share its fallback to 1.0. They differ in how they learn whether concrete is present.
 */
#include "store/material_record.h"

#include <cmath>

#include "store/box.h"

namespace ek {

int32_t MaterialLawOfPacket(int32_t code) {
  const DocumentSettings& s = DocSettings();
  switch (code) {
    case 5201: return s.words[kWordSteelLaw];
    case 5202: case 5203: case 5207: return s.words[kWordConcreteLaw];
    case 5204: case 5205: return s.words[kWordBarLaw];
    case 5206: return s.words[kWordTendonLaw];
    default: return 0;
  }
}

namespace {

// The allowable-stress E of a material packet of the box, when the packet
// holds it.
bool ModulusOf(const Box& box, int32_t code, double& e) {
  int32_t size = 0;
  int32_t items = 0;
  int32_t state = 0;
  const void* data = BoxGet(box, size, items, code, state);
  // E fills bytes 276 to 283 of the record, so a packet shorter than 284 bytes counts as absent.
  constexpr int32_t kEnd = static_cast<int32_t>(offsetof(MaterialRecord, mta) + offsetof(MtaMaterialBlock, m));
  if (data == nullptr || size < kEnd) return false;
  e = static_cast<const MaterialRecord*>(data)->mta.e;
  return true;
}

double ReferenceModulusOf(const Box& box, bool concretePresent) {
  double eref = 0.0;
  if (!ModulusOf(box, concretePresent ? 5202 : 5201, eref) || eref == 0.0) eref = 1.0;
  return eref;
}

}  // namespace

void ReferenceModulus(double& eref) { eref = ReferenceModulusOf(DocumentBox(), IsGroupPresent(kGroupConcrete)); }

bool HomogenisedModuliAreFinite(const Box& box) {
  int32_t size = 0;
  int32_t items = 0;
  int32_t state = 0;
  BoxGet(box, size, items, 1000 + int32_t{kGroupConcrete}, state);
  const double eref = ReferenceModulusOf(box, state == 1);
  for (int32_t code = kPkMaterialFirst; code <= kPkMaterialLast; ++code) {
    double e = 0.0;
    // A huge E over a tiny reference overflows: 1e300 / 1e-10 is infinite.
    if (ModulusOf(box, code, e) && !std::isfinite(e / eref)) return false;
  }
  return true;
}

// With eref 30000, E 210000 gives m 7; with the option set, m 7 gives E 210000. x is copied first,
// so e may be the same variable as eref.
void HomogenisationCoefficient(const double& eref, double& e, double& m) {
  const double x = eref == 0.0 ? 1.0 : eref;
  if (DocSettings().words[kWordHomogenisation] != 0) {
    e = x * m;
  } else {
    m = e / x;
  }
}

}  // namespace ek
