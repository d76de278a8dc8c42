#include "store/material_record.h"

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

void ReferenceModulus(double& eref) {
  const int32_t code = IsGroupPresent(kGroupConcrete) ? 5202 : 5201;
  int32_t size = 0;
  int32_t items = 0;
  int32_t state = 0;
  const void* data = BoxPacketGet(size, items, code, state);
  eref = 0.0;
  constexpr int32_t kEnd = static_cast<int32_t>(offsetof(MaterialRecord, mta) + offsetof(MtaMaterialBlock, m));
  if (data != nullptr && size >= kEnd) eref = static_cast<const MaterialRecord*>(data)->mta.e;
  if (eref == 0.0) eref = 1.0;
}

void HomogenisationCoefficient(const double& eref, double& e, double& m) {
  const double x = eref == 0.0 ? 1.0 : eref;
  if (DocSettings().words[kWordHomogenisation] != 0) {
    e = x * m;
  } else {
    m = e / x;
  }
}

}  // namespace ek
