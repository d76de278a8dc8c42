/*
 * Builds the form of a material page and moves its values between the form's single packed row and
 * the working material record. Four constant family tables feed shared code, and the calculation
 * method picks the MTA or the SLU variant of it. A builder adds fields in the order of the row
 * offsets, then sets their styles from the shared wizard state. A mode 2 transfer reads the row,
 * derives values and changes that state, so a live rebuild runs mode 2, builder, mode 1. The
 * stress-strain law is kept in the settings, not in the record.
 */
#include "input/material_pages.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "input/mask_table.h"
#include "input/material_classes.h"
#include "input/material_state.h"
#include "resources/string_ids.h"
#include "store/box.h"
#include "store/element_record.h"
#include "store/ucstring.h"

namespace ek {
namespace {

enum : int32_t {
  kUnitStress = 1410,
  kUnitModulus = 1406,
  kUnitCoefficient = -1200,  // two decimals
  kUnitRatio = -1300,
};

// ---- the row ---------------------------------------------------------------------

// Shared by both variants: the first 20 characters of the name, the
// description, then the check boxes and the values.
constexpr int32_t kRowName = 0;
constexpr int32_t kRowNameBytes = 42;
constexpr int32_t kRowDescription = 42;
constexpr int32_t kRowDescriptionBytes = 128;
constexpr int32_t kNameUnits = kRowNameBytes / 2 - 1;

// MTA: AUTO SET, strength, E, m, compressive and tensile allowable stress.
constexpr int32_t kMtaAutoSet = 170;
constexpr int32_t kMtaStrength = 174;
constexpr int32_t kMtaE = 182;
constexpr int32_t kMtaM = 190;
constexpr int32_t kMtaCompression = 198;
constexpr int32_t kMtaTension = 206;
// Running sum without padding: the texts end at 42 + 128 = 170, the check box takes 4 bytes and
// the five reals 8 each, so 170 + 4 + 40 = 214. The reals are not 8-byte aligned, hence the access
// through ReadBytes and WriteBytes.
constexpr int32_t kMtaRowSize = 214;
// Field numbers count from 1 in the order BuildMta adds them; LinkStep compares them with
// EditedField.
constexpr int32_t kFieldE = 5;
constexpr int32_t kFieldM = 6;

// SLU: class selection, AUTO SET, the value fields, then the law radios.
constexpr int32_t kSluClassSelection = 170;
constexpr int32_t kSluAutoSet = 174;
constexpr int32_t kSluValues = 178;
// Fields 1 to 4 are the two texts and the two check boxes, so value i of a family is field 5 + i
// and its style is style[4 + i].
constexpr int32_t kFirstValueField = 5;

enum class Family { kSteel, kConcrete, kBars, kTendons };

// A value field of the SLU row and the word of the block it shows.
struct ValueField {
  int32_t label;
  int32_t help;
  int32_t unit;
  int32_t style;
  int32_t slot;  // index into SluMaterialBlock::values
  bool strain;   // shown in per cent
};

struct LawRadio {
  int32_t code;
  int32_t label;
  int32_t help;
};

// What differs between the families. The order of the values fixes both field numbers and row
// offsets, so moving or inserting an entry also shifts the numbers used in LawDisabledFields.
struct FamilySpec {
  Family family;
  int32_t kind;
  const char* memoryName;
  int32_t strengthLabel;  // field 4 of the MTA row
  int32_t strengthHelp;
  const ValueField* values;
  int32_t valueCount;
  // Index into the settings words. Pages of one family share this word and therefore the law.
  int32_t lawWord;
  const LawRadio* radios;
  int32_t radioCount;
};

constexpr ValueField kSteelValues[] = {
    {kStrFayk, 17401, kUnitStress, kStylePositive, 0, false},   {kStrFatk, 17402, kUnitStress, kStylePositive, 1, false},
    {kStrE, 17455, kUnitModulus, kStylePositive, 2, false},  {kStrCs, 17456, kUnitCoefficient, kStylePositive, 3, false},
    {kStrEud, 17435, kUnitRatio, kStylePositive, 4, true},     {kStrEuk, 17436, kUnitRatio, kStylePositive, 5, true}};
constexpr ValueField kBarValues[] = {
    {kStrFsyk, 17405, kUnitStress, kStylePositive, 0, false},   {kStrFstk, 17406, kUnitStress, kStylePositive, 1, false},
    {kStrE, 17455, kUnitModulus, kStylePositive, 2, false},  {kStrCs, 17456, kUnitCoefficient, kStylePositive, 3, false},
    {kStrEud, 17435, kUnitRatio, kStylePositive, 4, true},     {kStrEuk, 17436, kUnitRatio, kStylePositive, 5, true}};
// Slots 4 and 5 stay unused; the four strains go to 6 to 9. The fck field is read-only because
// SluToRow works it out from Rck.
constexpr ValueField kConcreteValues[] = {
    {kStrRck, 17404, kUnitStress, kStylePositive, 0, false},      {kStrFck, 17403, kUnitStress, kStyleReadOnlyZero, 1, false},
    {kStrE, 17455, kUnitModulus, kStylePositive, 2, false},     {kStrCs, 17456, kUnitCoefficient, kStylePositive, 3, false},
    {kStrEc2, 17409, kUnitRatio, kStyleNegative, 6, true},        {kStrEcu2, kBlankLine, kUnitRatio, kStyleNegative, 7, true},
    {kStrEc3, kBlankLine, kUnitRatio, kStyleNegative, 8, true},   {kStrEcu3, kBlankLine, kUnitRatio, kStyleNegative, 9, true}};
// The row lists E, cs, eud and euk before the four fp values, the record after them.
constexpr ValueField kTendonValues[] = {
    {kStrFptk, 17408, kUnitStress, kStylePositive, 0, false},  {kStrFpyk, 17407, kUnitStress, kStylePositive, 1, false},
    {kStrE, 17455, kUnitModulus, kStylePositive, 6, false}, {kStrCs, 17456, kUnitCoefficient, kStylePositive, 7, false},
    {kStrEud, 17435, kUnitRatio, kStylePositive, 8, true},    {kStrEuk, 17436, kUnitRatio, kStylePositive, 9, true},
    {kStrFp0k, 17441, kUnitStress, kStylePositive, 2, false},  {kStrFp01k, 17442, kUnitStress, kStylePositive, 3, false},
    {kStrFp02k, 17443, kUnitStress, kStylePositive, 4, false},  {kStrFp1k, 17444, kUnitStress, kStylePositive, 5, false}};

constexpr LawRadio kSteelLaws[] = {{kLawSteelHorizontal, 17351, 17421}, {kLawSteelInclined, 17352, 17422}};
constexpr LawRadio kBarLaws[] = {{kLawBarHorizontal, 17359, 17428}, {kLawBarInclined, 17360, 17429}};
constexpr LawRadio kConcreteLaws[] = {{kLawConcreteParabolaRectangle, 17355, 17424},
                                      {kLawConcreteParabolaExponent, 17356, 17425},
                                      {kLawConcreteTriangleRectangle, 17357, 17426}};
constexpr LawRadio kTendonLaws[] = {{kLawTendonElasticPlastic, 17363, 17431},
                                    {kLawTendonBilinear, 17364, 17432},
                                    {kLawTendonMultilinear, 17365, 17433}};

template <typename T, size_t N>
constexpr int32_t Count(const T (&)[N]) {
  return static_cast<int32_t>(N);
}

constexpr FamilySpec kSteel{Family::kSteel,      kKindStructuralSteel, "MatAcc_Memory", kStrFayk, 17401,
                            kSteelValues,        Count(kSteelValues),  kWordSteelLaw,   kSteelLaws,
                            Count(kSteelLaws)};
constexpr FamilySpec kConcrete{Family::kConcrete, kKindConcrete,          "MatCls_Memory", kStrRck, 17404,
                               kConcreteValues,   Count(kConcreteValues), kWordConcreteLaw, kConcreteLaws,
                               Count(kConcreteLaws)};
constexpr FamilySpec kBars{Family::kBars, kKindBarSteel,     "MatArm_Memory", kStrFsyk, 17405, kBarValues,
                           Count(kBarValues), kWordBarLaw, kBarLaws, Count(kBarLaws)};
constexpr FamilySpec kTendons{Family::kTendons,   kKindPrestressingSteel, "MatCav_Memory", kStrFptk, 17408,
                              kTendonValues,      Count(kTendonValues),   kWordTendonLaw,  kTendonLaws,
                              Count(kTendonLaws)};

// Steel, with 6 values and 2 radios, gives 178 + 48 + 8 = 234; concrete, with 8 and 3, gives 254.
// The law caption is a field of 0 bytes, so it has a field number but no place in this sum.
int32_t SluRowSize(const FamilySpec& f) { return kSluValues + 8 * f.valueCount + 4 * f.radioCount; }
int32_t SluRadios(const FamilySpec& f) { return kSluValues + 8 * f.valueCount; }

// Read afresh by builder and transfer. Both must see the same method, or the row size check in
// Transfer fails.
bool IsMta() { return DocSettings().calcMethod == kMethodMta; }
bool OnFirstPage() { return MaterialPageNumber() == 1; }

// The reference modulus as a divisor.
double Reference() {
  // Zero is replaced only in the result; the shared word keeps its value.
  const double eref = WizardReferenceModulus();
  return eref == 0.0 ? 1.0 : eref;
}

// ---- builders --------------------------------------------------------------------

void AddTextFields(MaskRecord& mask) {
  AddMaskField(mask, {17018, 17019, 40, kStorageUtf16, kRowNameBytes, 0, kStyleReadOnlyZero});
  AddMaskField(mask, {17020, 17035, 40, kStorageUtf16, kRowDescriptionBytes, 0, kStylePlain});
}

void BuildMta(MaskRecord& mask, const FamilySpec& f) {
  SetMaskHeader(mask, {MaterialPageHeader()});
  AddTextFields(mask);
  AddMaskField(mask, {kAutoSetLabel, 17096, 0, kStorageLogical4, 4, 0, kStyleCheckBox});
  AddMaskField(mask, {f.strengthLabel, f.strengthHelp, 16, kStorageReal8, 8, kUnitStress, kStylePositive});
  AddMaskField(mask, {kStrE, 17455, 16, kStorageReal8, 8, kUnitModulus, kStylePositive});
  AddMaskField(mask, {17188, 17189, 16, kStorageReal8, 8, kUnitRatio, kStylePositive});
  AddMaskField(mask, {17184, 17185, 16, kStorageReal8, 8, kUnitStress, kStyleNegative});
  AddMaskField(mask, {17186, 17187, 16, kStorageReal8, 8, kUnitStress, kStylePositive});
  int32_t* style = mask.styles;
  // Fields 7 and 8 are the allowable stresses. Under MTA the state stays 1 while the box is
  // ticked, since MtaToRecord derives the values again at each transfer; it does not move on to 2
  // as under SLU.
  if (AutoSetState() == 1) style[6] = style[7] = kStyleReadOnlyZero;
  if ((f.family == Family::kSteel || f.family == Family::kConcrete) && OnFirstPage()) style[5] = kStyleReadOnlyZero;
  const DocumentSettings& s = DocSettings();
  // Placed after the AUTO SET line so that a tension field switched off in the settings ends up
  // disabled, not just read-only.
  if ((mask.page == kPageConcrete && s.concreteTension == 0) ||
      (mask.page == kPageSecondCasting && s.words[kWordSecondCastingTension] == 0)) {
    style[7] = kStyleDisabledFirst;
  }
}

// The fields a law leaves out (1-based, first..last), none when last < first.
void LawDisabledFields(const FamilySpec& f, int32_t law, int32_t& first, int32_t& last) {
  first = 1;
  last = 0;
  switch (f.family) {
    case Family::kSteel:
    case Family::kBars:
      if (law == kLawSteelHorizontal || law == kLawBarHorizontal) first = 9, last = 10;
      break;
    case Family::kConcrete:
      if (law == kLawConcreteParabolaRectangle || law == kLawConcreteParabolaExponent) first = 11, last = 12;
      if (law == kLawConcreteTriangleRectangle) first = last = 10;
      break;
    case Family::kTendons:
      // Fields 9 to 14 are eud, euk and the four fp values. The bilinear law keeps the two
      // strains, and the multilinear law disables nothing.
      if (law == kLawTendonElasticPlastic) first = 9, last = 14;
      if (law == kLawTendonBilinear) first = 11, last = 14;
      break;
  }
}

// Adds the fields in row order, then lets the style steps overwrite one another: a value made
// read-only in step 1 can still be disabled in step 3. It also changes shared state, because a
// class choice is consumed here.
void BuildSlu(MaskRecord& mask, const FamilySpec& f) {
  AddTextFields(mask);
  AddMaskField(mask, {17097, 17098, 0, kStorageLogical4, 4, 0, kStyleCheckBox});
  AddMaskField(mask, {kAutoSetLabel, 17096, 0, kStorageLogical4, 4, 0, kStyleCheckBox});
  for (int32_t i = 0; i < f.valueCount; ++i) {
    const ValueField& v = f.values[i];
    AddMaskField(mask, {v.label, v.help, 16, kStorageReal8, 8, v.unit, v.style});
  }
  // The caption counts as a field, so the number of the first radio is taken after it: 12 for
  // steel, behind 4 + 6 fields and the caption.
  AddMaskField(mask, {kLabelLawCaption, kBlankLine, 0, kStorageUtf16, 0, 0, kStylePlain});
  const int32_t firstRadio = mask.fieldCount + 1;
  for (int32_t i = 0; i < f.radioCount; ++i) {
    AddMaskField(mask, {f.radios[i].label, f.radios[i].help, 0, kStorageLogical4, 4, 0,
                        i == 0 ? kStyleRadioFirst : kStyleRadioNext});
  }
  int32_t* style = mask.styles;
  const int32_t lastValue = kFirstValueField + f.valueCount - 1;
  // 1. A class just chosen counts as applied automatic values; applied or
  // pending automatic values are shown read-only.
  if (ClassSelectionFlag() != 0) {
    // Cleared so that the next mode 1 transfer writes an unticked class box and the class list
    // does not open again. State 2 marks the values as filled without asking for another fill.
    ClassSelectionFlag() = 0;
    AutoSetState() = 2;
  }
  if (AutoSetState() != 0) {
    for (int32_t field = kFirstValueField; field <= lastValue; ++field) style[field - 1] = kStyleReadOnlyZero;
  }
  // 2. The confined core takes no class: its values follow the concrete section.
  if (mask.page == kPageConfinedConcrete) {
    ClassSelectionFlag() = 0;
    style[2] = kStyleThreeState;
  }
  // 3. The values the family's law does not use.
  int32_t first = 0, last = 0;
  LawDisabledFields(f, DocSettings().words[f.lawWord], first, last);
  for (int32_t field = first; field <= last; ++field) style[field - 1] = kStyleDisabledFirst;
  // 4. The law of the second casting and its bars is the one of the concrete
  // section and its bars.
  if ((mask.page == kPageSecondCasting && IsGroupPresent(kGroupConcrete)) ||
      (mask.page == kPageSecondBars && IsGroupPresent(kGroupBars))) {
    for (int32_t i = 0; i < f.radioCount; ++i) style[firstRadio - 1 + i] = kStyleThreeState;
  }
}

// With pageId 0 the page id and the rows handle are saved first, because assigning an empty record
// wipes them. Without the handle the rebuilt mask would lose the row with the typed values.
void BuildPage(MaskRecord& mask, int32_t pageId, const FamilySpec& f) {
  int32_t page = pageId;
  MemBlock rows = 0;
  if (pageId == 0) {
    page = mask.maskId;
    rows = mask.rows;
  }
  mask = MaskRecord{};
  mask.rows = rows;
  mask.maskId = page;
  mask.page = page;
  mask.rowCount = 1;
  if (IsMta()) {
    BuildMta(mask, f);
  } else {
    BuildSlu(mask, f);
  }
}

// ---- transfers -------------------------------------------------------------------

double ReadReal(const std::byte* row, int32_t offset) { return ReadBytes<double>(row + offset); }
void WriteReal(std::byte* row, int32_t offset, double v) { WriteBytes(row + offset, v); }

// Copies up to 20 units and pads with zeros, so the name is terminated and nothing behind its end
// in the record reaches the row.
void PutTexts(std::byte* row, const MaterialRecord& r) {
  char16_t name[kNameUnits + 1] = {};
  for (int32_t i = 0; i < kNameUnits && r.head.name[i] != 0; ++i) name[i] = r.head.name[i];
  std::memcpy(row + kRowName, name, kRowNameBytes);
  std::memcpy(row + kRowDescription, r.head.description, kRowDescriptionBytes);
  WriteBytes(row + kRowDescription + kRowDescriptionBytes - 2, char16_t{0});
}

// The whole name is cleared first: the row carries only 21 units, and what the record held beyond
// them would otherwise remain.
void TakeTexts(const std::byte* row, MaterialRecord& r) {
  std::memset(r.head.name, 0, sizeof r.head.name);
  std::memcpy(r.head.name, row + kRowName, kRowNameBytes);
  r.head.name[kNameUnits] = 0;
  TrimUCString(r.head.name, kElementTextUnits);
  std::memcpy(r.head.description, row + kRowDescription, kRowDescriptionBytes);
  r.head.description[kElementTextUnits - 1] = 0;
}

// The first page holds the reference material: its E becomes the reference
// modulus and its m is 1.
void ReferenceStep(MtaMaterialBlock& b) {
  WizardReferenceModulus() = double(b.e) == 0.0 ? 1.0 : double(b.e);
  b.m = 1.0;
}

// An edited E gives m, an edited m gives E.
void LinkStep(MtaMaterialBlock& b) {
  // Acts only on the field just edited; after an edit elsewhere both values stay. With a reference
  // of 3e10, E = 2.1e11 gives m = 7, and m = 15 gives E = 4.5e11.
  if (EditedField() == kFieldE) b.m = b.e / Reference();
  if (EditedField() == kFieldM) b.e = b.m * Reference();
}

void Homogenise(MtaMaterialBlock& b) {
  double e = b.e, m = b.m;
  HomogenisationCoefficient(WizardReferenceModulus(), e, m);
  b.e = e;
  b.m = m;
}

// The order matters: the block is emptied, the row read, automatic values put over the typed ones,
// and E and m tied together last, so that the link starts from the final values.
void MtaToRecord(const std::byte* row, const FamilySpec& f) {
  MaterialRecord& r = WorkingMaterial();
  r.mta = MtaMaterialBlock{};
  TakeTexts(row, r);
  AutoSetState() = ReadBytes<int32_t>(row + kMtaAutoSet);
  MtaMaterialBlock& b = r.mta;
  b.strength = ReadReal(row, kMtaStrength);
  b.e = ReadReal(row, kMtaE);
  b.m = ReadReal(row, kMtaM);
  b.allowCompression = ReadReal(row, kMtaCompression);
  b.allowTension = ReadReal(row, kMtaTension);
  const bool automatic = AutoSetState() == 1;
  switch (f.family) {
    case Family::kSteel:
    case Family::kConcrete:
      if (automatic) {
        const bool steel = f.family == Family::kSteel;
        // Concrete with strength 30e6 gives (30e6 - 15e6) * 0.25 + 6e6 = 9.75e6, stored as
        // compression -9.75e6 and tension 0, with E = 5.7e6 * sqrt(30e6), about 3.12e10.
        // Compressive stresses are kept negative.
        double s = steel ? b.strength / 1.725 : (b.strength - 15e6) * 0.25 + 6e6;
        RoundToDecimals(s, steel ? 3 : 2);
        b.allowCompression = -s;
        b.allowTension = steel ? s : 0.0;
        b.e = steel ? 2.1e11 : 5.7e6 * std::sqrt(double(b.strength));
        // On the first page m is left to ReferenceStep, since the reference is about to be
        // replaced by this very E.
        if (!OnFirstPage()) b.m = steel ? 15.0 : b.e / Reference();
      }
      if (OnFirstPage()) {
        ReferenceStep(b);
      } else {
        LinkStep(b);
      }
      break;
    case Family::kBars:
    case Family::kTendons:
      if (automatic) {
        const bool bars = f.family == Family::kBars;
        // Bars get a fixed strength whatever was typed. Tendons keep theirs and derive the stress
        // from it: 1.8e9 gives 0.6 * 1.8e9 = 1.08e9.
        if (bars) b.strength = 4.5e8;
        const double s = bars ? 2.55e8 : 0.6 * b.strength;
        b.allowCompression = -s;
        b.allowTension = s;
        b.e = bars ? 2.1e11 : 1.95e11;
        b.m = 15.0;
        Homogenise(b);
      }
      LinkStep(b);
      break;
  }
}

// Not a pure copy: m is set, or E and m are homogenised, in the working record itself before the
// row is written, so both hold the same values afterwards.
void MtaToRow(std::byte* row, const FamilySpec& f) {
  MaterialRecord& r = WorkingMaterial();
  PutTexts(row, r);
  WriteBytes(row + kMtaAutoSet, AutoSetState());
  MtaMaterialBlock& b = r.mta;
  if ((f.family == Family::kSteel || f.family == Family::kConcrete) && OnFirstPage()) {
    b.m = 1.0;
  } else {
    Homogenise(b);
  }
  WriteReal(row, kMtaStrength, b.strength);
  WriteReal(row, kMtaE, b.e);
  WriteReal(row, kMtaM, b.m);
  WriteReal(row, kMtaCompression, b.allowCompression);
  WriteReal(row, kMtaTension, b.allowTension);
}

void FillFromClass(const FamilySpec& f, SluMaterialBlock& block, int32_t cls) {
  switch (f.family) {
    case Family::kSteel: InitMatAcc(block, cls); break;
    case Family::kConcrete: InitMatCls(block, cls); break;
    case Family::kBars: InitMatArm(block, cls); break;
    case Family::kTendons: InitMatCav(block, cls); break;
  }
}

// Concrete and bars appear on more than one page, so their class comes from a shared word that
// InputMAT loads for the open page. Steel and tendons use their settings index directly. 0 means
// no class.
int32_t ClassIndexOf(const FamilySpec& f) {
  switch (f.family) {
    case Family::kSteel: return DocSettings().classIndex[kClassSteel];
    case Family::kConcrete: return ConcreteClassWord();
    case Family::kBars: return BarClassWord();
    default: return DocSettings().classIndex[kClassTendons];
  }
}

// The confined core starts from the concrete of the concrete section, with
// the strength and strains the confinement gives.
void ConfinedFromConcreteSection(MaterialRecord& r) {
  // Replaces the whole record, including the name and description TakeTexts has just read. The
  // copy is limited to the record size, and a missing packet leaves zeros for
  // ConfinedConcreteProps.
  r = MaterialRecord{};
  int32_t size = 0, items = 0, state = 0;
  const void* data = BoxPacketGet(size, items, 5202, state);
  if (data != nullptr && size > 0) {
    std::memcpy(&r, data, static_cast<size_t>(size < kMaterialRecordSize ? size : kMaterialRecordSize));
  }
  ConfinedConcreteProps(r.slu);
}

// Takes the typed values first and fills from a class or AUTO SET afterwards, so that the fill has
// the last word. When both boxes are ticked, the class choice is the one handled.
void SluToRecord(const std::byte* row, const FamilySpec& f, int32_t page) {
  MaterialRecord& r = WorkingMaterial();
  const bool steelBlock = f.family == Family::kSteel || f.family == Family::kBars;
  // For steel and bars the clearing stops after 152 bytes and leaves the rest of the record alone;
  // for the other two it runs to the end of the record.
  const size_t cleared = steelBlock ? 152 : kMaterialRecordSize - offsetof(MaterialRecord, slu);
  std::memset(reinterpret_cast<unsigned char*>(&r) + offsetof(MaterialRecord, slu), 0, cleared);
  TakeTexts(row, r);
  ClassSelectionFlag() = ReadBytes<int32_t>(row + kSluClassSelection);
  AutoSetState() = ReadBytes<int32_t>(row + kSluAutoSet);
  for (int32_t i = 0; i < f.valueCount; ++i) {
    const ValueField& v = f.values[i];
    const double value = ReadReal(row, kSluValues + 8 * i);
    // Strains are typed in per cent and stored as ratios: 0.35 becomes 0.0035. The slot picks the
    // target, not the row position: the E of a tendon is the third value but goes to slot 6.
    r.slu.values[v.slot] = v.strain ? value / 100.0 : value;
  }
  int32_t& law = DocSettings().words[f.lawWord];
  for (int32_t i = 0; i < f.radioCount; ++i) {
    // With no radio set the law keeps its previous value.
    if (ReadBytes<int32_t>(row + SluRadios(f) + 4 * i) != 0) law = f.radios[i].code;
  }
  if (ClassSelectionFlag() == 1) {
    // The chosen class is read from the class index after this call. Without one the flag is
    // dropped at once; otherwise it stays 1 until BuildSlu consumes it.
    InputClassRes(f.kind);
    const int32_t cls = ClassIndexOf(f);
    if (cls != 0) {
      FillFromClass(f, r.slu, cls);
    } else {
      ClassSelectionFlag() = 0;
    }
    if (f.family == Family::kConcrete) AutoSetState() = 2;
  } else if (AutoSetState() == 1) {
    if (page == kPageConfinedConcrete) {
      ConfinedFromConcreteSection(r);
    } else {
      FillFromClass(f, r.slu, 0);
    }
    // State 2 keeps the next mode 2 transfer from filling again; from then on the values simply
    // come back from the row.
    AutoSetState() = 2;
  }
}

void SluToRow(std::byte* row, const FamilySpec& f) {
  const MaterialRecord& r = WorkingMaterial();
  PutTexts(row, r);
  WriteBytes(row + kSluClassSelection, ClassSelectionFlag());
  WriteBytes(row + kSluAutoSet, AutoSetState());
  for (int32_t i = 0; i < f.valueCount; ++i) {
    const ValueField& v = f.values[i];
    const double value = r.slu.values[v.slot];
    WriteReal(row, kSluValues + 8 * i, v.strain ? value * 100.0 : value);
  }
  if (f.family == Family::kConcrete) {
    // Must follow the loop, as it overwrites the second value, fck, at offset 186. With a factor
    // of 0.83, an Rck of 30e6 shows 24.9e6. The record receives this fck when the next mode 2
    // transfer reads the row.
    WriteReal(row, kSluValues + 8, DocSettings().fckFactor * r.slu.concrete.rck);
  }
  const int32_t law = DocSettings().words[f.lawWord];
  for (int32_t i = 0; i < f.radioCount; ++i) {
    if (f.radios[i].code == law) WriteBytes(row + SluRadios(f) + 4 * i, int32_t{1});
  }
}

void Transfer(MaskRecord& mask, int32_t mode, const FamilySpec& f) {
  std::byte* row = MaskRow(mask, 1);
  const int32_t size = IsMta() ? kMtaRowSize : SluRowSize(f);
  // The fixed offsets hold only for a row of exactly this size, so a mismatch stops here before
  // the row is read or written. Modes other than 1 and 2 then do nothing.
  if (row == nullptr || mask.rowSize != size) FatalError(f.memoryName);
  if (mode == 1) {
    if (IsMta()) {
      MtaToRow(row, f);
    } else {
      SluToRow(row, f);
    }
  } else if (mode == 2) {
    if (IsMta()) {
      MtaToRecord(row, f);
    } else {
      SluToRecord(row, f, mask.maskId);
    }
  }
}

}  // namespace

void MatAcc_Mask(MaskRecord& mask, int32_t pageId) { BuildPage(mask, pageId, kSteel); }
void MatCls_Mask(MaskRecord& mask, int32_t pageId) { BuildPage(mask, pageId, kConcrete); }
void MatArm_Mask(MaskRecord& mask, int32_t pageId) { BuildPage(mask, pageId, kBars); }
void MatCav_Mask(MaskRecord& mask, int32_t pageId) { BuildPage(mask, pageId, kTendons); }

void MatAcc_Memory(MaskRecord& mask, int32_t mode) { Transfer(mask, mode, kSteel); }
void MatCls_Memory(MaskRecord& mask, int32_t mode) { Transfer(mask, mode, kConcrete); }
void MatArm_Memory(MaskRecord& mask, int32_t mode) { Transfer(mask, mode, kBars); }
void MatCav_Memory(MaskRecord& mask, int32_t mode) { Transfer(mask, mode, kTendons); }

int32_t RebuildMaterialPage(MaskRecord& mask, int32_t, int32_t field) {
  void (*memory)(MaskRecord&, int32_t) = nullptr;
  void (*builder)(MaskRecord&, int32_t) = nullptr;
  switch (mask.maskId) {
    case kPageStructuralSteel: memory = &MatAcc_Memory, builder = &MatAcc_Mask; break;
    case kPageConcrete:
    case kPageSecondCasting:
    case kPageConfinedConcrete: memory = &MatCls_Memory, builder = &MatCls_Mask; break;
    case kPageBars:
    case kPageSecondBars: memory = &MatArm_Memory, builder = &MatArm_Mask; break;
    case kPageTendons: memory = &MatCav_Memory, builder = &MatCav_Mask; break;
    default: return 0;
  }
  // Mode 2 comes first because the builder takes its styles from the states and the law that
  // transfer sets. The builder gets 0 to keep the rows block, and mode 1 writes the derived values
  // into it. No packet is stored on this path; that is left to InputMAT_Memory.
  return RebuildCompared(mask, field, [&] {
    memory(mask, 2);
    builder(mask, 0);
    memory(mask, 1);
  });
}

}  // namespace ek
