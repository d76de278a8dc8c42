/*
 * Fills material blocks with the standard values of a strength class and handles the masks for
 * classes, homogenisation coefficients and law words. The InitMat routines turn a class number
 * into strengths, moduli and strains, and with class 0 work from the strength already in the
 * block. ConfinedConcreteProps rescales a concrete block in place, so it needs the unconfined
 * values: a second call on its own result would apply the confinement again. The masks have a
 * single row, loaded from the settings or packet 5200 and stored back, in which position carries
 * the meaning: radio n is class n, coefficient field g is group g.
 */
#include "input/material_classes.h"

#include <cmath>
#include <cstring>

#include "input/mask_table.h"
#include "input/material_state.h"
#include "resources/string_ids.h"
#include "store/box.h"
#include "store/groups.h"

namespace ek {
namespace {

// The class tables hold N/mm² and the blocks N/m², so table stresses are multiplied by this on the
// way in; 450 becomes 4.5e8.
constexpr double kMpa = 1e6;

// ---- class tables --------------------------------------------------------------

constexpr double kConcreteRck[kConcreteClassCount] = {10, 15, 20, 25, 30, 35, 37, 40, 45,
                                                      50, 55, 60, 67, 75, 85, 95, 105};

struct SteelClass {
  int32_t label;
  int32_t help;
  double fyk;  // N/mm²
  double ftk;  // N/mm²
  double euk;
};
// Index 1, 2 (the labels of B450C and B450A are numbered the other way round).
constexpr SteelClass kBarClasses[kBarClassCount] = {{17332, 17413, 450, 540, 0.025}, {17331, 17412, 450, 540, 0.075}};
constexpr SteelClass kSteelClasses[kSteelClassCount] = {{17341, 17411, 235, 360, 0.017},
                                                        {17342, 17411, 275, 430, 0.02},
                                                        {17343, 17411, 355, 510, 0.025},
                                                        {17344, 17411, 440, 550, 0.03}};

// Bar and structural steel: the classes, and for class 0 ftk and euk from
// the typed fyk; E, the safety coefficient and eud = 0.9 euk for every class.
struct SteelFamily {
  const SteelClass* classes;
  int32_t count;
  double ftkFactor;  // class 0
  double euk;        // class 0
  double e;          // N/mm²
  double gamma;
  const char* routine;
};
constexpr SteelFamily kBarFamily{kBarClasses, kBarClassCount, 1.08, 0.05, 200000, 1.15, "InitMatArm"};
constexpr SteelFamily kSteelFamily{kSteelClasses, kSteelClassCount, 1.1, 0.02, 210000, 1.05, "InitMatAcc"};

void InitSteel(SluMaterialBlock& block, int32_t cls, const SteelFamily& f) {
  if (cls < 0 || cls > f.count) FatalError(f.routine);
  SteelSluBlock& b = block.steel;
  double fyk = b.fyk, ftk = f.ftkFactor * b.fyk, euk = f.euk;
  if (cls > 0) {
    const SteelClass& c = f.classes[cls - 1];
    fyk = c.fyk * kMpa;
    ftk = c.ftk * kMpa;
    euk = c.euk;
  }
  b.fyk = fyk;
  b.ftk = ftk;
  b.e = f.e * kMpa;
  b.gamma = f.gamma;
  b.euk = euk;
  b.eud = 0.9 * euk;
}

struct TendonClass {
  int32_t label;
  double fptk;  // N/mm²
  double fpyk;
  double e;
};
constexpr TendonClass kTendonClasses[kTendonClassCount] = {
    {17333, 1000, 800, 205000}, {17334, 1570, 1420, 205000}, {17335, 1860, 1670, 195000}, {17336, 1860, 1670, 195000}};

// The block stores these strains as negative numbers, so the formulas can work with magnitudes:
// 0.002288 becomes -0.00229.
double Strain(double ratio) {
  double v = -std::fabs(ratio);
  RoundToDecimals(v, 5);
  return v;
}

// ---- class lists ---------------------------------------------------------------

struct ClassList {
  int32_t listId;
  int32_t count;
};

ClassList ListOf(int32_t kind) {
  switch (kind) {
    case kKindConcrete: return {kListConcreteClasses, kConcreteClassCount};
    case kKindBarSteel: return {kListBarClasses, kBarClassCount};
    case kKindPrestressingSteel: return {kListTendonClasses, kTendonClassCount};
    case kKindStructuralSteel: return {kListSteelClasses, kSteelClassCount};
    default: return {0, 0};
  }
}

// Returns a reference, so the dialog writes the chosen class straight into the word or setting.
// Kinds without a list must be refused beforehand, since they would fall through to the structural
// steel index.
int32_t& ClassIndexOf(int32_t kind) {
  switch (kind) {
    case kKindConcrete: return ConcreteClassWord();
    case kKindBarSteel: return BarClassWord();
    case kKindPrestressingSteel: return DocSettings().classIndex[kClassTendons];
    default: return DocSettings().classIndex[kClassSteel];
  }
}

// The 1-based position of the first ticked radio of a list page, 0 for none.
int32_t TickedClass(const MaskRecord& mask) {
  for (int32_t f = 1; f <= mask.fieldCount; ++f) {
    const std::byte* cell = MaskCell(mask, 1, f);
    if (cell != nullptr && ReadBytes<int32_t>(cell) != 0) return f;
  }
  return 0;
}

// Clears the whole row before ticking, so at most one radio is set; an index outside 1 to
// fieldCount leaves none set.
void TickClass(MaskRecord& mask, int32_t index) {
  std::byte* row = MaskRow(mask, 1);
  if (row == nullptr) return;
  std::memset(row, 0, static_cast<size_t>(mask.rowSize));
  if (std::byte* cell = index >= 1 && index <= mask.fieldCount ? MaskCell(mask, 1, index) : nullptr) {
    WriteBytes(cell, int32_t{1});
  }
}

// ---- homogenisation coefficients -------------------------------------------------

constexpr int32_t kPacketCoefficients = 5200;
// Entry g - 1 belongs to group g; the ids of the last three groups do not run in sequence, so they
// cannot be computed from g.
constexpr int32_t kCoefficientLabels[6] = {12235, 12236, 12237, 12239, 12240, 12238};
constexpr int32_t kCoefficientHelps[6] = {13437, 13438, 13439, 13441, 13442, 13440};

// The group whose m is 1: the concrete section, else the steel section; 0 none.
int32_t ReferenceGroup() {
  if (IsGroupPresent(kGroupConcrete)) return kGroupConcrete;
  if (IsGroupPresent(kGroupSteel)) return kGroupSteel;
  return 0;
}

// A packet shorter than the 48 bytes of six reals leaves the remaining coefficients 0, and a
// longer one is cut off. present tells a missing packet from one that holds zeros.
HomogenisationCoefficients StoredCoefficients(bool& present) {
  HomogenisationCoefficients c{};
  int32_t size = 0, items = 0, state = 0;
  const void* data = BoxPacketGet(size, items, kPacketCoefficients, state);
  present = data != nullptr;
  if (data != nullptr && size > 0) {
    std::memcpy(&c, data, static_cast<size_t>(size < 48 ? size : 48));
  }
  return c;
}

// ---- law words -----------------------------------------------------------------

struct LawRadios {
  int32_t word;
  int32_t first;  // index of its first radio in the row
  int32_t count;
  int32_t codes[3];
};
// Tendon law 502 is codes[1] of the last entry, hence radio 7 + 1 = 8, counted from 0, at byte 32
// of the row. The runs must stay adjacent and add up to kLawRadioCount.
constexpr LawRadios kLawRadios[4] = {{kWordSteelLaw, 0, 2, {201, 202, 0}},
                                     {kWordConcreteLaw, 2, 3, {101, 102, 103}},
                                     {kWordBarLaw, 5, 2, {401, 402, 0}},
                                     {kWordTendonLaw, 7, 3, {501, 502, 503}}};
constexpr int32_t kLawRadioCount = 10;

// Page 10026 and the law page check on their own; the class lists are rows of
// the table of masks that take nothing.
const MaskHandlerRow kHomogenisationPage{kPageHomogenisation, kPageHomogenisation,
                                         {.memory = &InputMatCOM_Memory,
                                          .check = [](MessageList& list, const MaskRecord&) { InputMatCOM_Check(list); }}};
const MaskHandlerRow kLawPage{kPageLaws, kPageLaws,
                              {.memory = &InputCurMat_Memory,
                               .check = [](MessageList& list, const MaskRecord&) { InputCurMat_Check(list); }}};

}  // namespace

void RoundToDecimals(double& value, int32_t decimals) {
  const double scale = std::pow(10.0, decimals);
  value = std::round(value * scale) / scale;
}

void InitMatCls(SluMaterialBlock& block, int32_t cls) {
  if (cls < 0 || cls > kConcreteClassCount) FatalError("InitMatCls");
  ConcreteSluBlock& b = block.concrete;
  // The order matters: Rck gives fck, and fck gives the modulus and the strains. Class 7 is Rck
  // 37; with a factor of 0.83, fck is 30.71 and e is 22000 x 3.871^0.3, about 33000 N/mm².
  if (cls > 0) b.rck = kConcreteRck[cls - 1] * kMpa;
  b.fck = DocSettings().fckFactor * b.rck;
  const double fck = b.fck / kMpa;
  b.e = 22000.0 * kMpa * std::pow((fck + 8.0) / 10.0, 0.3);
  b.gamma = 1.5;
  double ec2 = 0.002, ecu2 = 0.0035, ec3 = 0.00175, ecu3 = 0.0035;
  // At fck 50 these formulas round to the constants above, so the values do not jump at the limit.
  // At fck 60 ec2 is 0.00229, ecu2 0.00288 and ec3 0.00189, stored negative.
  if (fck > 50.0) {
    ec2 = 0.002 + 0.000085 * std::pow(fck - 50.0, 0.53);
    ecu2 = 0.0026 + 0.035 * std::pow((90.0 - fck) / 100.0, 4);
    ec3 = 0.00175 + 0.00055 * (fck - 50.0) / 40.0;
    ecu3 = ecu2;
  }
  b.ec2 = Strain(ec2);
  b.ecu2 = Strain(ecu2);
  b.ec3 = Strain(ec3);
  b.ecu3 = Strain(ecu3);
}

void InitMatArm(SluMaterialBlock& block, int32_t cls) { InitSteel(block, cls, kBarFamily); }
void InitMatAcc(SluMaterialBlock& block, int32_t cls) { InitSteel(block, cls, kSteelFamily); }

void InitMatCav(SluMaterialBlock& block, int32_t cls) {
  if (cls < 0 || cls > kTendonClassCount) FatalError("InitMatCav");
  PrestressingSluBlock& b = block.prestressing;
  // Class 0 keeps the fptk in the block and derives fpyk from it, while a class replaces both, so
  // the curve stresses below have to be computed after this branch. For fptk 1860 N/mm² they are
  // 1525.2, 1674, 1692.6 and 1785.6.
  if (cls == 0) {
    b.fpyk = 0.9 * b.fptk;
    b.e = 190000.0 * kMpa;
  } else {
    const TendonClass& c = kTendonClasses[cls - 1];
    b.fptk = c.fptk * kMpa;
    b.fpyk = c.fpyk * kMpa;
    b.e = c.e * kMpa;
  }
  const double fptk = b.fptk;
  b.fp0k = 0.82 * fptk;
  b.fp01k = 0.90 * fptk;
  b.fp02k = 0.91 * fptk;
  b.fp1k = 0.96 * fptk;
  b.gamma = 1.15;
  b.euk = 0.035;
  b.eud = 0.9 * 0.035;
}

void ConfinedConcreteProps(SluMaterialBlock& block) {
  ConfinedConcreteData data{};
  GetConfinedData(data);
  const double sigma2 = data.sigma2;
  if (!(sigma2 > 0.0)) return;
  ConcreteSluBlock& b = block.concrete;
  // f0 keeps the unconfined strength for the ratios below after b.fck is overwritten, and 1 in
  // place of 0 avoids a division by zero.
  const double f0 = double(b.fck) == 0.0 ? 1.0 : double(b.fck);
  // Both branches give 1.25 f0 at sigma2 = 0.05 f0. With f0 30 and sigma2 3 N/mm² the second
  // applies: 30 x (1.125 + 0.25) = 41.25, so r is 1.375, an ec2 of -0.002 becomes -0.00378 and an
  // ecu2 of -0.0035 becomes -0.0235.
  const double fckc = sigma2 <= 0.05 * f0 ? f0 * (1.0 + 5.0 * sigma2 / f0) : f0 * (1.125 + 2.5 * sigma2 / f0);
  // A document without the cylinder-strength factor keeps Rck = fck,c.
  const double factor = DocSettings().fckFactor == 0.0 ? 1.0 : DocSettings().fckFactor;
  const double r = fckc / f0;
  b.fck = fckc;
  b.rck = fckc / factor;
  b.ec2 = Strain(std::fabs(double(b.ec2)) * r * r);
  b.ec3 = Strain(std::fabs(double(b.ec3)) * r * r);
  b.ecu2 = Strain(std::fabs(double(b.ecu2)) + 0.2 * sigma2 / f0);
  b.ecu3 = Strain(std::fabs(double(b.ecu3)) + 0.2 * sigma2 / f0);
}

// ---- class lists ---------------------------------------------------------------

void InputClassRes_Mask(MaskRecord& mask, int32_t kind) {
  const ClassList list = ListOf(kind);
  if (list.listId == 0) FatalError("InputClassRes_Mask");
  mask = MaskRecord{};
  mask.maskId = list.listId;
  mask.rowCount = 1;
  // Radios are added in table order, so the 1-based position of the ticked one is the class number
  // the InitMat routines expect.
  for (int32_t i = 0; i < list.count; ++i) {
    int32_t label = 0, help = 0;
    switch (kind) {
      case kKindConcrete: label = 17313 + i; break;
      case kKindBarSteel: label = kBarClasses[i].label; help = kBarClasses[i].help; break;
      case kKindPrestressingSteel: label = kTendonClasses[i].label; help = 17414; break;
      default: label = kSteelClasses[i].label; help = kSteelClasses[i].help; break;
    }
    AddMaskField(mask, {label, help, 0, kStorageLogical4, 4, 0, i == 0 ? kStyleRadioFirst : kStyleRadioNext});
  }
}

void InputClassRes(int32_t kind) {
  MaskRecord reference{};
  InputClassRes_Mask(reference, kind);
  MaskRecord shown{};
  InputClassRes_Mask(shown, kind);
  MaskRowsGuard referenceRows(reference);
  MaskRowsGuard shownRows(shown);
  int32_t& index = ClassIndexOf(kind);
  // Both masks start from the same index; reference is not shown, so Cancel reads back the index
  // from before. An index of 9 in a list of 4 ticks nothing and comes back as 0.
  TickClass(reference, index);
  TickClass(shown, index);
  switch (ShowMask(shown, kShowSingleDialog)) {
    case kDlgOk: index = TickedClass(shown); break;
    case kDlgCancel: index = TickedClass(reference); break;
    default: FatalError("InputClassRes");
  }
}

// ---- homogenisation coefficients -------------------------------------------------

void InputMatCOM_Mask(MaskRecord& mask) {
  mask = MaskRecord{};
  mask.maskId = kPageHomogenisation;
  SetMaskHeader(mask, {kStrCoefficients});
  mask.rowCount = 1;
  for (int32_t g = 0; g < 6; ++g) {
    AddMaskField(mask, {kCoefficientLabels[g], kCoefficientHelps[g], 12, kStorageReal8, 8, -1300, kStylePositive});
  }
  const int32_t reference = ReferenceGroup();
  // ReferenceGroup returns a group that is present, so the loop below cannot replace this
  // read-only style with the disabled one.
  if (reference > 0) mask.styles[reference - 1] = kStyleReadOnlyZero;
  for (int32_t g = 1; g <= 6; ++g) {
    if (!IsGroupPresent(g)) mask.styles[g - 1] = kStyleDisabledFirst;
  }
}

void InputMatCOM_Memory(MaskRecord& mask, int32_t mode) {
  std::byte* row = MaskRow(mask, 1);
  if (row == nullptr || mask.rowSize != static_cast<int32_t>(sizeof(HomogenisationCoefficients))) {
    FatalError("InputMatCOM_Memory");
  }
  if (mode == 1) {
    bool present = false;
    const HomogenisationCoefficients c = StoredCoefficients(present);
    std::memcpy(row, &c, sizeof c);
  } else if (mode == 2) {
    HomogenisationCoefficients c{};
    std::memcpy(&c, row, sizeof c);
    const int32_t reference = ReferenceGroup();
    // Only the local copy gets m = 1; the row keeps what it held until mode 1 loads it again.
    if (reference > 0) c.m[reference - 1] = 1.0;
    BoxPacketPut(&c, static_cast<int32_t>(sizeof c), 1, kPacketCoefficients, 0);
  }
}

void InputMatCOM(int32_t& changed) {
  changed = 0;
  MaskRecord reference{};
  InputMatCOM_Mask(reference);
  MaskRecord shown{};
  InputMatCOM_Mask(shown);
  MaskRowsGuard referenceRows(reference);
  MaskRowsGuard shownRows(shown);
  InputMatCOM_Memory(reference, 1);
  InputMatCOM_Memory(shown, 1);
  // Storing and reloading brings the reference group's 1 into the shown row as well. reference was
  // loaded before this, so Cancel can store the earlier coefficients back.
  InputMatCOM_Memory(shown, 2);
  InputMatCOM_Memory(shown, 1);
  switch (ShowMask(shown, kShowSingleDialog)) {
    case kDlgOk:
      changed = 1;
      InputMatCOM_Memory(shown, 2);
      break;
    case kDlgCancel:
      InputMatCOM_Memory(reference, 2);
      break;
    default:
      FatalError("InputMatCOM");
  }
}

void InputMatCOM_Check(MessageList& list) {
  bool present = false;
  const HomogenisationCoefficients c = StoredCoefficients(present);
  if (!present) {
    MsgListAddId(list, 14071, kSeverityError);
    return;
  }
  for (int32_t g = 1; g <= 6; ++g) {
    // For a present group zero, negative values and NaN all fail this negated test, and the
    // message carries the group number.
    if (IsGroupPresent(g) && !(c.m[g - 1] > 0.0)) MsgListAddIdInt(list, 14072, g, kSeverityError);
  }
  if (IsGroupPresent(kGroupConcrete)) {
    if (c.m[kGroupConcrete - 1] != 1.0) MsgListAddId(list, 14074, kSeverityError);
  } else if (c.m[kGroupSteel - 1] != 1.0) {
    MsgListAddId(list, 14073, kSeverityError);
  }
}

// ---- law words -----------------------------------------------------------------

void InputCurMat_Check(MessageList& list) {
  const int32_t* w = DocSettings().words;
  const int32_t steel = w[kWordSteelLaw], concrete = w[kWordConcreteLaw];
  const int32_t bars = w[kWordBarLaw], tendons = w[kWordTendonLaw];
  if (!IsSteelLaw(steel)) MsgListAddId(list, kStrSteelLawUnknown, kSeverityError);
  if (!IsConcreteLaw(concrete)) MsgListAddId(list, kStrConcreteLawUnknown, kSeverityError);
  if (!IsBarLaw(bars)) MsgListAddId(list, kStrBarLawUnknown, kSeverityError);
  if (!IsTendonLaw(tendons)) MsgListAddId(list, kStrTendonLawUnknown, kSeverityError);
}

void InputCurMat_Memory(MaskRecord& mask, int32_t mode) {
  std::byte* row = MaskRow(mask, 1);
  if (row == nullptr || mask.rowSize != 4 * kLawRadioCount) FatalError("InputCurMat_Memory");
  int32_t* words = DocSettings().words;
  for (const LawRadios& law : kLawRadios) {
    for (int32_t i = 0; i < law.count; ++i) {
      std::byte* radio = row + 4 * (law.first + i);
      if (mode == 1) {
        // A word that matches none of its codes leaves its whole run unticked; mode 2 then keeps
        // that word until the user ticks a radio.
        WriteBytes(radio, int32_t{words[law.word] == law.codes[i] ? 1 : 0});
      } else if (mode == 2 && ReadBytes<int32_t>(radio) != 0) {
        words[law.word] = law.codes[i];
      }
    }
  }
}

}  // namespace ek
