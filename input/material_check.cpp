/*
 * Tests one material record against the rules of the current calculation method and appends an
 * error for each rule broken. The page id is mapped to a material family, the method in the
 * settings picks the MTA or SLU tests, and for SLU the law word decides which strains and curve
 * points are tested. Testing does not stop at the first error, so one record can add several
 * messages, even with the same id.
 */
#include "input/material_check.h"

#include "resources/string_ids.h"
#include "store/box.h"
#include "store/document_settings.h"

namespace ek {
namespace {

enum class Family { kStructuralSteel, kBarSteel, kPrestressing, kConcrete };

Family FamilyOf(int32_t page) {
  switch (page) {
    case kPageStructuralSteel: return Family::kStructuralSteel;
    case kPageBars: case kPageSecondBars: return Family::kBarSteel;
    case kPageTendons: return Family::kPrestressing;
    default: return Family::kConcrete;
  }
}

// Written so that a NaN fails: "not positive" and "not negative".
bool NotPositive(double x) { return !(x > 0.0); }
bool NotNegative(double x) { return !(x < 0.0); }

void Add(MessageList& list, int32_t id) { MsgListAddId(list, id, kSeverityError); }

void CheckMta(MessageList& list, const MaterialRecord& r, int32_t page, Family family) {
  const MtaMaterialBlock& b = r.mta;
  if (NotPositive(b.strength)) {
    Add(list, family == Family::kConcrete ? 18481 : family == Family::kPrestressing ? 17256 : 18483);
  }
  if (NotPositive(b.e)) Add(list, 17258);
  if (NotPositive(b.m)) Add(list, 17255);
  if (NotNegative(b.allowCompression)) Add(list, 17253);
  // Concrete may have a tension limit of exactly 0, while the steels need one above 0; the negated
  // comparison also rejects a NaN.
  const bool tensionBad = family == Family::kConcrete ? !(b.allowTension >= 0.0) : NotPositive(b.allowTension);
  if (tensionBad) Add(list, 17254);
  // The reference material of the homogenisation must have m = 1.
  if (page == kPageConcrete && IsGroupPresent(kGroupConcrete) && b.m != 1.0) Add(list, 14074);
  // Without a concrete section the structural steel takes over as reference, so a given document
  // tests m = 1 on only one of the two pages.
  if (page == kPageStructuralSteel && !IsGroupPresent(kGroupConcrete) && b.m != 1.0) Add(list, 14073);
}

void CheckSluSteel(MessageList& list, const SteelSluBlock& s, bool inclined) {
  if (s.fyk > s.ftk) Add(list, 18484);
  if (NotPositive(s.fyk)) Add(list, 18483);
  if (NotPositive(s.e)) Add(list, 17258);
  if (NotPositive(s.gamma)) Add(list, 17257);
  // Here eud may equal euk, whereas the tendon laws ask for eud strictly below euk.
  if (inclined) {
    if (NotPositive(s.eud)) Add(list, 18487);
    if (!(s.eud <= s.euk)) Add(list, 18488);
  }
}

void CheckSluPrestressing(MessageList& list, const PrestressingSluBlock& p, int32_t law) {
  if (p.fpyk > p.fptk) Add(list, 18485);
  if (NotPositive(p.fpyk)) Add(list, 18483);
  if (NotPositive(p.e)) Add(list, 17258);
  if (NotPositive(p.gamma)) Add(list, 17257);
  if (law != kLawTendonBilinear && law != kLawTendonMultilinear) return;
  if (NotPositive(p.eud)) Add(list, 18487);
  if (!(p.eud < p.euk)) Add(list, 18488);
  if (law != kLawTendonMultilinear) return;
  // The curve's stresses must rise strictly from fp0k to fptk; the standard values 0.82, 0.90,
  // 0.91 and 0.96 of fptk keep this order.
  if (NotPositive(p.fp0k)) Add(list, 18485);
  if (!(p.fp0k < p.fp01k)) Add(list, 18485);
  if (!(p.fp01k < p.fp02k)) Add(list, 18485);
  if (!(p.fp02k < p.fp1k)) Add(list, 18485);
  if (!(p.fp1k < p.fptk)) Add(list, 18485);
  // The design strain must exceed the elastic strain at fp1k / gamma by more than 0.01. For fp1k
  // 1507.2 N/mm², gamma 1.15 and e 205000 N/mm² the bound is 0.00639 + 0.01 = 0.01639, so eud
  // 0.0315 passes. An e or gamma that is not positive has been reported above and skips this test
  // with its divisions.
  if (p.e > 0.0 && p.gamma > 0.0 && !(p.eud > p.fp1k / p.gamma / p.e + 0.01)) Add(list, 18488);
}

void CheckSluConcrete(MessageList& list, const ConcreteSluBlock& c, int32_t law) {
  if (NotPositive(c.rck)) Add(list, 18481);
  if (NotPositive(c.fck)) Add(list, 18481);
  if (NotPositive(c.e)) Add(list, 17258);
  if (NotPositive(c.gamma)) Add(list, 17257);
  // Negative strains: the ultimate strain must be larger in magnitude than the peak strain.
  if (law == kLawConcreteTriangleRectangle) {
    if (NotNegative(c.ec2) || !(c.ecu3 < c.ec2)) Add(list, 17263);
    if (NotNegative(c.ec3) || !(c.ecu3 < c.ec3)) Add(list, 17263);
  } else if (law == kLawConcreteParabolaRectangle || law == kLawConcreteParabolaExponent) {
    if (NotNegative(c.ec2) || !(c.ecu2 < c.ec2)) Add(list, 17263);
  }
}

}  // namespace

void InputMAT_Check(MessageList& list, const MaterialRecord& record, int32_t pageId) {
  const DocumentSettings& s = DocSettings();
  const Family family = FamilyOf(pageId);
  if (s.calcMethod == kMethodMta) {
    CheckMta(list, record, pageId, family);
  } else if (s.calcMethod == kMethodSlu) {
    switch (family) {
      case Family::kStructuralSteel:
        CheckSluSteel(list, record.slu.steel, s.words[kWordSteelLaw] == kLawSteelInclined);
        break;
      case Family::kBarSteel: CheckSluSteel(list, record.slu.steel, s.words[kWordBarLaw] == kLawBarInclined); break;
      case Family::kPrestressing: CheckSluPrestressing(list, record.slu.prestressing, s.words[kWordTendonLaw]); break;
      case Family::kConcrete: CheckSluConcrete(list, record.slu.concrete, s.words[kWordConcreteLaw]); break;
    }
  }
}

}  // namespace ek
