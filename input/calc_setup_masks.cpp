/*
 * Shows the forms that set up a calculation and copies their rows to and from the document
 * settings, the box packets and the print selection. A form is made of a builder that adds its
 * fields and a Memory function that fills the row in mode kRowsFromData and reads it back in mode
 * kRowsToData; ShowFormKeepingCopy runs the two. Some forms also have a Check, which reads the
 * stored data rather than the row, so the row must have been written back before it can judge what
 * was entered. Field order in a builder fixes the row words its Memory function uses, so the two
 * must change together. The calculation setup is the involved case: its styles and the meaning of
 * its option words depend on the method, and a change of method rebuilds the form.
 */
#include "input/calc_setup_masks.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "input/form_helpers.h"
#include "input/mask_table.h"
#include "input/working_elements.h"
#include "resources/string_ids.h"
#include "store/box.h"
#include "store/document.h"
#include "store/document_settings.h"
#include "store/gv_block.h"

namespace ek {
namespace {

constexpr int32_t kShowForm = 3;
// Equals kShowForm with bit 0x20 added; InputStampa is its one user here.
constexpr int32_t kShowFormWithPrinter = 0x23;

bool IsOne(int32_t v) { return v == 1; }
int32_t Flag(bool b) { return b ? 1 : 0; }

// A setting of two values shown as a pair of radios: kRowsFromData ticks the
// radio of the value (neither for any other value); kRowsToData takes the
// ticked one, and `neither` when none is.
void RadioPairMemory(const MaskRecord& mask, const char* routine, int32_t& value, int32_t first, int32_t second,
                     int32_t neither, int32_t mode) {
  // Two words of 4 bytes, one for each radio.
  std::byte* row = FormRow(mask, 8, routine);
  if (mode == kRowsFromData) {
    SetRowWord(row, 1, Flag(value == first));
    SetRowWord(row, 2, Flag(value == second));
  } else if (mode == kRowsToData) {
    // The second radio is tested first, so if both words are set the value becomes second.
    value = RowWordSet(row, 2) ? second : RowWordSet(row, 1) ? first : neither;
  }
}

// The first label takes row word 1 and the second word 2, so their order must match the first and
// second values given to RadioPairMemory.
void AddRadioPair(MaskRecord& mask, int32_t label1, int32_t help1, int32_t label2, int32_t help2) {
  AddChoiceField(mask, label1, help1, kStyleRadioFirst);
  AddChoiceField(mask, label2, help2, kStyleRadioNext);
}

// ---- 10000: the element groups of the section ---------------------------------

constexpr std::array<std::array<int32_t, 2>, 6> kGroupBoxes = {
    {{16021, 16022}, {16023, 16024}, {16025, 16026}, {16029, 16030}, {16031, 16032}, {16027, 16028}}};

// Group 1 is the first element packet, group 6 the sixth.
PacketDescriptor ElementDescriptor(int32_t group) {
  PacketDescriptor d;
  BoxPacketDescriptor(d, kPkElementFirst - 1 + group, kDescriptorRead);
  return d;
}

// ---- 10017: the calculation setup ----------------------------------------------

// Styles of the rows of the analysis types (6-12), the shear kinds (14-16)
// and the options (18-20), by method 0-3.
using Styles7 = std::array<int32_t, 7>;
using Styles3 = std::array<int32_t, 3>;
// ChosenWord prefers a tick on R1 or R, the radios the user can click, over one on a greyed G row.
// R1 opens a radio group and R continues it.
constexpr int32_t G = kStyleThreeState, R1 = kStyleRadioFirst, R = kStyleRadioNext, B = kStyleCheckBox;
// The row is the method and the column the analysis type less one. Under method 3 the first three
// types are greyed, so the group opens at the fourth, the first one that can be clicked.
constexpr std::array<Styles7, 4> kTypeStyles = {{
    {G, R1, R, R, R, R, R},  // no method: as under the allowable stresses
    {G, G, G, G, G, G, G},
    {G, R1, R, R, R, R, R},
    {G, G, G, R1, R, R, R},
}};
constexpr std::array<Styles3, 4> kShearStyles = {{{R1, R, R}, {G, G, G}, {G, G, G}, {R1, R, R}}};
// The same three rows change their kind with the method: two check boxes and a greyed row under
// method 2, one group of radios under method 3.
constexpr std::array<Styles3, 4> kOptionStyles = {{{B, B, B}, {G, G, G}, {B, B, G}, {R1, R, R}}};

// Row words: 1-3 the methods, 4-10 the analysis types, 11-13 the shear kinds,
// 14-16 the options of the method.
constexpr int32_t kWordTypes = 3;    // word 3 + type
// Kind 1 is word 11 and kind 3 word 13, just as type 1 is word 4 and type 7 word 10.
constexpr int32_t kWordShear = 10;   // word 10 + kind
constexpr int32_t kWordOption1 = 14;
constexpr int32_t kWordOption2 = 15;
constexpr int32_t kWordOption3 = 16;
// Sixteen words of 4 bytes. The text lines of the form take no word, which is why field numbers
// run ahead of word numbers.
constexpr int32_t kCalcSetupRow = 64;

// The result indexes the style tables, so a method outside 1-3 is turned into row 0.
int32_t StyleMethod() {
  const int32_t m = DocSettings().calcMethod;
  return m >= 1 && m <= 3 ? m : 0;
}

// The position among the words first..last (shown from field firstField on)
// of the choice the row holds: the first set word of a radio the user can
// click, else the first set word at all. A greyed tick stays set beside the
// radio the user picked, and would otherwise win over it.
int32_t ChosenWord(const MaskRecord& mask, const std::byte* row, int32_t first, int32_t last, int32_t firstField) {
  for (int32_t w = first; w <= last; ++w) {
    // Fields count from 1 and the styles array from 0. For the types, first is 4 and firstField 6,
    // so word 4 looks at styles[5].
    const int32_t style = mask.styles[firstField - 1 + w - first];
    // With word 5 set but greyed and word 8 set on a live radio, words 4 to 10 give 8 - 4 + 1 = 5,
    // the fifth type; the greyed tick is passed over.
    if (RowWordSet(row, w) && (style == R1 || style == R)) return w - first + 1;
  }
  return FirstSetWord(row, first, last);
}

// The row is read while the styles and calcMethod still describe the form on screen. Only then can
// the mask be rebuilt, since its builder takes the method from the settings, and the row is filled
// last, from the new method's point of view. Returns 0 when the method is unchanged and nothing
// was rebuilt, 2 otherwise.
int32_t RebuildCalcSetup(MaskRecord& mask, int32_t, int32_t) {
  const int32_t before = DocSettings().calcMethod;
  InputICALC_Memory(mask, kRowsToData);
  if (DocSettings().calcMethod == before) return 0;
  InputICALC_Mask(mask, kMaskRebuild);
  InputICALC_Memory(mask, kRowsFromData);
  return 2;
}

// ---- 10069, 10071, 10072, 17511, 17514: the forms without a check ---------------

void EccentricityFlagMask(MaskRecord& mask) {
  StartMask(mask, kMaskEccentricityFlag, kMaskFresh);
  AddTextField(mask, kTextLine);
  AddChoiceField(mask, 12013, 13415, kStyleCheckBox);
  AddTextField(mask, kTextLine);
}

void EccentricityFlagMemory(MaskRecord& mask, int32_t mode) {
  // The text lines of this mask hold no data, so the row is the single word of the check box.
  std::byte* row = FormRow(mask, 4, "InputEccAggFlag");
  int32_t& flag = DocSettings().words[kWordAddEccentricity];
  if (mode == kRowsFromData) SetRowWord(row, 1, Flag(IsOne(flag)));
  if (mode == kRowsToData) flag = Flag(RowWordSet(row, 1));
}

void MaterialPriorityMask(MaskRecord& mask) {
  StartMask(mask, kMaskMaterialPriority, kMaskFresh);
  SetMaskHeader(mask, {11066, 11067});
  AddRadioPair(mask, 12016, 13418, 12017, 13419);
}

void MaterialPriorityMemory(MaskRecord& mask, int32_t mode) {
  // Keep E (0) only when that radio alone is ticked.
  RadioPairMemory(mask, "InputFmtaEorM", DocSettings().words[kWordHomogenisation], 0, 1, 1, mode);
}

void ReferenceForceMask(MaskRecord& mask) {
  StartMask(mask, kMaskReferenceForce, kMaskFresh);
  SetMaskHeader(mask, {kBlankLine});
  AddRealField(mask, 12253, 13456, 16, kUnitForce, kStylePlain);
}

void ReferenceForceMemory(MaskRecord& mask, int32_t mode) {
  std::byte* row = FormRow(mask, 8, "InputNRIF");
  if (mode == kRowsFromData) {
    // Cleared first, so an absent packet shows zero and a short one leaves no stale bytes behind
    // it.
    std::memset(row, 0, 8);
    int32_t size = 0, items = 0, state = 0;
    const void* stored = BoxPacketGet(size, items, kPkReferenceAxialForce, state);
    if (stored != nullptr && size > 0) std::memcpy(row, stored, static_cast<size_t>(size < 8 ? size : 8));
  } else if (mode == kRowsToData) {
    BoxPacketPut(row, 8, 1, kPkReferenceAxialForce, 0);
  }
}

// Two bytes for each UTF-16 unit: 128 units, the terminator included, make 256 bytes.
constexpr int32_t kTitleBytes = kTitleUnits * 2;

void DocumentNameMask(MaskRecord& mask) {
  StartMask(mask, kMaskDocumentName, kMaskFresh);
  SetMaskHeader(mask, {17512});
  AddMaskField(mask, {18201, 17513, 60, kStorageUtf16, kTitleBytes, 0, kStylePlain});
}

void DocumentNameMemory(MaskRecord& mask, int32_t mode) {
  std::byte* row = FormRow(mask, kTitleBytes, "InputNDOC");
  if (mode == kRowsFromData) {
    std::memcpy(row, DocumentTitle(), kTitleBytes);
  } else if (mode == kRowsToData) {
    // The row may be filled to its last unit and then carries no terminator, so the last unit is
    // overwritten after the copy.
    std::memcpy(DocumentTitle(), row, kTitleBytes);
    DocumentTitle()[kTitleUnits - 1] = u'\0';  // at most 127 characters
  }
}

void PrintSelectionMask(MaskRecord& mask) {
  StartMask(mask, kMaskPrintSelection, kMaskFresh);
  SetMaskHeader(mask, {kBlankLine});
  AddChoiceField(mask, 15001, kBlankLine, kStyleCheckBox);
  // The results part cannot be chosen before a calculation has made some.
  AddChoiceField(mask, 15002, kBlankLine, ResultsFlags() != 0 ? kStyleCheckBox : kStyleThreeState);
}

void PrintSelectionMemory(MaskRecord& mask, int32_t mode) {
  std::byte* row = FormRow(mask, 8, "InputStampa");
  int32_t(&selection)[2] = GV().printSelection;
  if (mode == kRowsFromData) {
    for (int32_t f = 1; f <= 2; ++f) {
      // The two boxes are the first fields of the mask, so field f has style f - 1. A greyed
      // results box is shown unticked whatever was selected earlier, and storing that row clears
      // the old selection too.
      SetRowWord(row, f, mask.styles[f - 1] == kStyleThreeState ? 0 : selection[f - 1]);
    }
  } else if (mode == kRowsToData) {
    selection[0] = RowWord(row, 1);
    selection[1] = RowWord(row, 2);
  }
}

// ---- callbacks ----------------------------------------------------------------

template <void (*Check)(MessageList&)>
void CheckOf(MessageList& list, const MaskRecord&) {
  // Adapts a check that needs just the message list to the handler signature; the mask is ignored
  // because these checks read the stored data.
  Check(list);
}

const MaskHandlerRow kComponentsRow{
    kMaskComponents, kMaskComponents,
    {.memory = &InputESEZ_Memory,
     .check = &CheckOf<InputESEZ_Check>,
     .rebuild = [](MaskRecord& mask, int32_t, int32_t) {
       return RebuildCompared(mask, 0, [&] {
         // The ticks are stored before the rebuild, because the row is filled again from the
         // descriptors and would otherwise lose them.
         InputESEZ_Memory(mask, kRowsToData);
         InputESEZ_Mask(mask, kMaskRebuild);
         InputESEZ_Memory(mask, kRowsFromData);
       });
     }}};
const MaskHandlerRow kReferenceRow{kMaskReferenceSystem, kMaskReferenceSystem,
                                   {.memory = &InputXYRIF_Memory, .check = &CheckOf<InputXYRIF_Check>}};
const MaskHandlerRow kCalcSetupHandler{kMaskCalcSetup, kMaskCalcSetup,
                                   {.memory = &InputICALC_Memory,
                                    .check = &CheckOf<InputICALC_Check>,
                                    .rebuild = &RebuildCalcSetup}};
const MaskHandlerRow kDomainPointsRow{kMaskDomainPoints, kMaskDomainPoints,
                                      {.memory = &InputNpDomi_Memory, .check = &CheckOf<InputNpDomi_Check>}};
const MaskHandlerRow kLeverArmRow{kMaskLeverArm, kMaskLeverArm,
                                  {.memory = &InputNormRIF_Memory, .check = &CheckOf<InputNormRIF_Check>}};
const MaskHandlerRow kEccentricityRow{kMaskEccentricity, kMaskEccentricity,
                                      {.memory = &InputEccAggVal_Memory, .check = &CheckOf<InputEccAggVal_Check>}};

// Builders in the form the driver takes.
template <void (*Mask)(MaskRecord&, int32_t)>
void Fresh(MaskRecord& mask) {
  // Binds the mode, as the driver's builder takes the mask alone.
  Mask(mask, kMaskFresh);
}

}  // namespace

// The six words that InputICALC_Memory can change. A further setting written there must be added
// here and in RestoreSetupWords, or Cancel would leave it changed.
CalcSetupWords CurrentSetupWords() {
  const DocumentSettings& s = DocSettings();
  return {s.calcMethod, s.analysisType, s.shearElementKind, s.concreteTension, s.words[kWordSecondCastingTension],
          s.confinedMode};
}

// Needed even when OK was never pressed, since RebuildCalcSetup writes the settings while the form
// is still open.
void RestoreSetupWords(const CalcSetupWords& w) {
  DocumentSettings& s = DocSettings();
  s.calcMethod = w.method;
  s.analysisType = w.type;
  s.shearElementKind = w.shearKind;
  s.concreteTension = w.concreteTension;
  s.words[kWordSecondCastingTension] = w.castingTension;
  s.confinedMode = w.confined;
}

// ---- drivers --------------------------------------------------------------------

void InputESEZ(int32_t& out) {
  LoadFromFileFlag() = 0;
  ShowFormKeepingCopy(out, "InputESEZ", kShowForm, &Fresh<InputESEZ_Mask>, &InputESEZ_Memory);
}

void InputICALC(int32_t& out) {
  // Writing the kept row back would read the option rows by the method the
  // form left in force: the six words themselves are put back instead.
  const CalcSetupWords opening = CurrentSetupWords();
  // The last argument replaces the restoring step on Cancel; opening is captured by reference and
  // lives until this call returns.
  ShowFormKeepingCopy(out, "InputICALC", kShowForm, &Fresh<InputICALC_Mask>, &InputICALC_Memory,
                      [&](MaskRecord&) { RestoreSetupWords(opening); });
}

void InputXYRIF(int32_t& out) {
  ShowFormKeepingCopy(out, "InputXYRIF", kShowForm, &Fresh<InputXYRIF_Mask>, &InputXYRIF_Memory);
}

void InputNpDomi(int32_t& out) {
  ShowFormKeepingCopy(out, "InputNpDomi", kShowForm, &Fresh<InputNpDomi_Mask>, &InputNpDomi_Memory);
}

void InputNormRIF(int32_t& out) {
  ShowFormKeepingCopy(out, "InputNormRIF", kShowForm, &Fresh<InputNormRIF_Mask>, &InputNormRIF_Memory);
}

void InputEccAggFlag(int32_t& out) {
  ShowFormKeepingCopy(out, "InputEccAggFlag", kShowForm, &EccentricityFlagMask, &EccentricityFlagMemory);
}

void InputEccAggVal(int32_t& out) {
  // Without added eccentricities no form is shown and out is left alone. InputAZIONI relies on
  // this to keep the answer of the mask shown before.
  if (DocSettings().words[kWordAddEccentricity] == 0) return;
  ShowFormKeepingCopy(out, "InputEccAggVal", kShowForm, &Fresh<InputEccAggVal_Mask>, &InputEccAggVal_Memory);
}

void InputFmtaEorM(int32_t& out) {
  ShowFormKeepingCopy(out, "InputFmtaEorM", kShowForm, &MaterialPriorityMask, &MaterialPriorityMemory);
}

void InputNRIF(int32_t& out) {
  ShowFormKeepingCopy(out, "InputNRIF", kShowForm, &ReferenceForceMask, &ReferenceForceMemory);
}

// The command is also the mask id; InputOPZ_Mask stops on one it does not know.
void InputOPZ(int32_t command, int32_t& out) {
  ShowFormKeepingCopy(
      out, "InputOPZ", kShowForm, [&](MaskRecord& mask) { InputOPZ_Mask(mask, command); }, &InputOPZ_Memory);
}

void InputNDOC(int32_t& out) {
  ShowFormKeepingCopy(out, "InputNDOC", kShowForm, &DocumentNameMask, &DocumentNameMemory);
}

void InputStampa(int32_t& out) {
  ShowFormKeepingCopy(out, "InputStampa", kShowFormWithPrinter, &PrintSelectionMask, &PrintSelectionMemory);
}

// ---- 10000 ------------------------------------------------------------------------

void InputESEZ_Mask(MaskRecord& mask, int32_t mode) {
  StartMask(mask, kMaskComponents, mode);
  SetMaskHeader(mask, {kBlankLine});
  // The position of a box is its group number, because InputESEZ_Memory uses word g for group g.
  // The label ids are not in ascending order, so sorting them would tie the last boxes to the
  // wrong groups.
  for (const auto& box : kGroupBoxes) AddChoiceField(mask, box[0], box[1], kStyleCheckBox);
  AddTextField(mask, kTextLine);
}

void InputESEZ_Memory(MaskRecord& mask, int32_t mode) {
  std::byte* row = FormRow(mask, 24, "InputESEZ_Memory");
  for (int32_t g = 1; g <= 6; ++g) {
    // The whole descriptor is read, just its state is changed, and it is written back, so its
    // other members keep their values.
    PacketDescriptor d = ElementDescriptor(g);
    if (mode == kRowsFromData) {
      SetRowWord(row, g, Flag(IsOne(d.state)));
    } else if (mode == kRowsToData) {
      d.state = Flag(RowWordSet(row, g));
      BoxPacketDescriptor(d, kPkElementFirst - 1 + g, kDescriptorWrite);
    }
  }
}

// The tests are independent and can report together: bars alone give 14011, as there is neither
// steel nor concrete, and 14012, as bars need concrete. Tendons need concrete as well, and second
// bars need the second casting.
void InputESEZ_Check(MessageList& list) {
  bool present[7] = {};
  // The array has seven entries so that the group number indexes it directly; entry 0 stays
  // unused.
  for (int32_t g = 1; g <= 6; ++g) present[g] = IsOne(ElementDescriptor(g).state);
  if (!present[kGroupSteel] && !present[kGroupConcrete]) MsgListAddId(list, 14011, kSeverityError);
  if ((present[kGroupBars] || present[kGroupTendons]) && !present[kGroupConcrete]) {
    MsgListAddId(list, 14012, kSeverityError);
  }
  if (present[kGroupSecondBars] && !present[kGroupSecondCasting]) MsgListAddId(list, 14013, kSeverityError);
}

// ---- 10017 ------------------------------------------------------------------------

void InputICALC_Mask(MaskRecord& mask, int32_t mode) {
  // Styles and labels follow the method in the settings, not a tick in the row, so the settings
  // must be up to date before a rebuild.
  const int32_t method = StyleMethod();
  StartMask(mask, kMaskCalcSetup, mode);
  // This text line is field 1, and the three below are fields 5, 13 and 17. They put the types at
  // fields 6-12 and the shear kinds at 14-16, the positions InputICALC_Memory passes to
  // ChosenWord; adding or removing a line shifts those numbers.
  AddTextField(mask, 11011);
  for (int32_t i = 0; i < 3; ++i) AddChoiceField(mask, 12220 + i, 13420 + i, i == 0 ? R1 : R);
  AddTextField(mask, 11012);
  for (int32_t i = 0; i < 7; ++i) {
    AddChoiceField(mask, kStrFirstAnalysisType + i, 13423 + i,
                   kTypeStyles[static_cast<size_t>(method)][static_cast<size_t>(i)]);
  }
  AddTextField(mask, 11013);
  for (int32_t i = 0; i < 3; ++i) {
    AddChoiceField(mask, kStrFirstShearKind + i, kStrFirstShearKindTitle + i,
                   kShearStyles[static_cast<size_t>(method)][static_cast<size_t>(i)]);
  }
  // Under the ultimate limit state the last three rows choose the confined mode; otherwise they
  // are the tension boxes, with a blank label on the unused third.
  const bool confined = method == kMethodSlu;
  AddTextField(mask, confined ? 11015 : 11014);
  constexpr int32_t kTensionLabels[3] = {kStrConcreteTension, kStrSecondCastingTension, kBlankLine};
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t style = kOptionStyles[static_cast<size_t>(method)][static_cast<size_t>(i)];
    if (confined) {
      AddChoiceField(mask, 12285 + i, 13480 + i, style);
    } else {
      AddChoiceField(mask, kTensionLabels[i], kBlankLine, style);
    }
  }
}

void InputICALC_Memory(MaskRecord& mask, int32_t mode) {
  std::byte* row = FormRow(mask, kCalcSetupRow, "InputICALC_Memory");
  DocumentSettings& s = DocSettings();
  if (mode == kRowsFromData) {
    // Everything starts unticked, so a method, type or kind outside its range simply shows no
    // choice.
    std::memset(row, 0, kCalcSetupRow);
    if (s.calcMethod >= 1 && s.calcMethod <= 3) SetRowWord(row, s.calcMethod, 1);
    if (s.analysisType >= kAnalysisBendingXz && s.analysisType <= kAnalysisDomainNMxMy3D) {
      SetRowWord(row, kWordTypes + s.analysisType, 1);
    }
    switch (s.calcMethod) {
      case kMethodStaticProperties:
        // Takes away the type tick set just above, as this method greys all the types: a stored
        // type 5 had set word 8. The setting itself is untouched here.
        for (int32_t w = 4; w <= 15; ++w) SetRowWord(row, w, 0);
        break;
      case kMethodMta:
        for (int32_t w = 11; w <= 13; ++w) SetRowWord(row, w, 0);
        SetRowWord(row, kWordOption1, Flag(IsOne(s.concreteTension)));
        SetRowWord(row, kWordOption2, Flag(IsOne(s.words[kWordSecondCastingTension])));
        break;
      case kMethodSlu:
        // Types 1-3 are greyed under this method, so a stored one is not shown as ticked.
        for (int32_t w = 4; w <= 6; ++w) SetRowWord(row, w, 0);
        if (s.shearElementKind >= 1 && s.shearElementKind <= 3) SetRowWord(row, kWordShear + s.shearElementKind, 1);
        // Modes 0, 1 and 2 tick words 14, 15 and 16.
        if (s.confinedMode >= 0 && s.confinedMode <= 2) SetRowWord(row, kWordOption1 + s.confinedMode, 1);
        break;
      default:
        break;
    }
  } else if (mode == kRowsToData) {
    // The option rows belong to the method the form was built for.
    if (s.calcMethod == kMethodMta) {
      s.concreteTension = Flag(RowWordSet(row, kWordOption1));
      s.words[kWordSecondCastingTension] = Flag(RowWordSet(row, kWordOption2));
    } else if (s.calcMethod == kMethodSlu) {
      // Mode 0 results from the first radio as well as from no tick at all.
      s.confinedMode = RowWordSet(row, kWordOption3) ? 2 : RowWordSet(row, kWordOption2) ? 1 : 0;
    }
    // No preference for live radios is needed here, since the three method radios are never
    // greyed.
    s.calcMethod = FirstSetWord(row, 1, 3);
    // Words 4-10 start at field 6, and the shear words 11-13 at field 14.
    s.analysisType = ChosenWord(mask, row, 4, 10, 6);
    s.shearElementKind = ChosenWord(mask, row, 11, 13, 14);
    // Confined concrete belongs to the ultimate limit state only; left set
    // under another method it would refuse every calculation.
    if (s.calcMethod != kMethodSlu) s.confinedMode = 0;
  }
}

// The method decides which tests apply: static properties ignore the analysis type, and a method
// outside the three cases is an error in itself.
void InputICALC_Check(MessageList& list) {
  const DocumentSettings& s = DocSettings();
  switch (s.calcMethod) {
    case kMethodStaticProperties:
      break;
    case kMethodMta:
      if (s.analysisType > kAnalysisDomainNMxMy3D) MsgListAddId(list, kStrMtaTypeNotAllowed, kSeverityError);
      if (s.analysisType == kAnalysisBendingXz) MsgListAddId(list, kStrTypeNotSupported, kSeverityError);
      break;
    case kMethodSlu:
      // Having no type is accepted here, while the bending types are refused along with anything
      // past the last domain type.
      if (s.analysisType != kAnalysisNone &&
          (s.analysisType < kAnalysisDomainNMx || s.analysisType > kAnalysisDomainNMxMy3D)) {
        MsgListAddId(list, kStrSluTypeNotAllowed, kSeverityError);
      }
      break;
    default:
      MsgListAddId(list, kStrMethodNotAllowed, kSeverityError);
  }
}

// ---- 10009 ------------------------------------------------------------------------

void InputXYRIF_Mask(MaskRecord& mask, int32_t mode) {
  StartMask(mask, kMaskReferenceSystem, mode);
  for (int32_t i = 0; i < 3; ++i) AddChoiceField(mask, 18254 + i, 13011, i == 0 ? R1 : R);
}

void InputXYRIF_Memory(MaskRecord& mask, int32_t mode) {
  std::byte* row = FormRow(mask, 12, "InputXYRIF_Memory");
  int32_t& system = DocSettings().referenceSystem;
  if (mode == kRowsFromData) {
    std::memset(row, 0, 12);
    // A system outside 1-3 leaves the three radios unticked, and the check reports it if it is
    // still so when it runs.
    if (system >= 1 && system <= 3) SetRowWord(row, system, 1);
  } else if (mode == kRowsToData) {
    system = FirstSetWord(row, 1, 3);
  }
}

void InputXYRIF_Check(MessageList& list) {
  const int32_t system = DocSettings().referenceSystem;
  if (system < 1 || system > 3) MsgListAddId(list, kStrNoReferenceSystem, kSeverityError);
}

// ---- 10063 ------------------------------------------------------------------------

void InputNpDomi_Mask(MaskRecord& mask, int32_t mode) {
  StartMask(mask, kMaskDomainPoints, mode);
  SetMaskHeader(mask, {kBlankLine});
  // Three 4-byte integers, which make up the 12-byte row.
  for (int32_t i = 0; i < 3; ++i) AddMaskField(mask, {12144 + i, 13185 + i, 12, kStorageInt4, 4, 0, kStylePlain});
  AddTextField(mask, kTextLine);
}

void InputNpDomi_Memory(MaskRecord& mask, int32_t mode) {
  std::byte* row = FormRow(mask, 12, "InputNpDomi_Memory");
  // The three counts are copied as one run of words, so their order in the settings has to be the
  // order of the fields.
  int32_t* words = &DocSettings().words[kWordDomainPoints];
  if (mode == kRowsFromData) std::memcpy(row, words, 12);
  if (mode == kRowsToData) std::memcpy(words, row, 12);
}

void InputNpDomi_Check(MessageList& list) {
  const int32_t* w = DocSettings().words;
  // The limits themselves are allowed: 100 and 1000 pass for both point counts, 99 and 1001 do
  // not, and the levels run from 20 to 100. One message covers the three values.
  const bool outside = w[kWordDomainPoints] < 100 || w[kWordDomainPoints] > 1000 || w[kWordCurvePoints] < 100 ||
                       w[kWordCurvePoints] > 1000 || w[kWordLevels3D] < 20 || w[kWordLevels3D] > 100;
  if (outside) MsgListAddId(list, kMsgPointCount, kSeverityError);
}

// ---- 10064 ------------------------------------------------------------------------

void InputNormRIF_Mask(MaskRecord& mask, int32_t mode) {
  StartMask(mask, kMaskLeverArm, mode);
  SetMaskHeader(mask, {11008});
  AddRadioPair(mask, 12371, 13471, 12372, 13472);
}

void InputNormRIF_Memory(MaskRecord& mask, int32_t mode) {
  // With neither radio ticked the value becomes 1, so a row that was read back passes
  // InputNormRIF_Check.
  RadioPairMemory(mask, "InputNormRIF_Memory", DocSettings().words[kWordLeverArm], 1, 2, 1, mode);
}

void InputNormRIF_Check(MessageList& list) {
  const int32_t lever = DocSettings().words[kWordLeverArm];
  if (lever < 1 || lever > 2) MsgListAddId(list, 14287, kSeverityError);
}

// ---- 10070 ------------------------------------------------------------------------

void InputEccAggVal_Mask(MaskRecord& mask, int32_t mode) {
  // The form has two x-y pairs, the domain one first and then the action one. For N-Mx the y
  // fields of both are disabled, for N-My the x fields; for the two N-Mx-My types the whole domain
  // pair is disabled and the action pair stays open.
  int32_t ex = kStyleNonNegative, ey = kStyleNonNegative;  // of both pairs
  int32_t domainEx = 0, domainEy = 0;                       // 0: as the pair
  switch (DocSettings().analysisType) {
    case kAnalysisDomainNMx: ey = kStyleDisabledFirst; break;
    case kAnalysisDomainNMy: ex = kStyleDisabledFirst; break;
    case kAnalysisDomainNMxMy2D:
    case kAnalysisDomainNMxMy3D: domainEx = domainEy = kStyleDisabledFirst; break;
    default: break;
  }
  StartMask(mask, kMaskEccentricity, mode);
  SetMaskHeader(mask, {kBlankLine});
  AddTextField(mask, 12010);
  AddTextField(mask, 12011);
  // The domain style wins when it is set; 0 falls back to the style shared with the second pair.
  AddRealField(mask, 12014, 13416, 16, kUnitLength, domainEx != 0 ? domainEx : ex);
  AddRealField(mask, 12015, 13417, 16, kUnitLength, domainEy != 0 ? domainEy : ey);
  AddTextField(mask, kTextLine);
  AddTextField(mask, 12010);
  AddTextField(mask, 12012);
  AddRealField(mask, 12014, 13416, 16, kUnitLength, ex);
  AddRealField(mask, 12015, 13417, 16, kUnitLength, ey);
  AddTextField(mask, kTextLine);
}

void InputEccAggVal_Memory(MaskRecord& mask, int32_t mode) {
  std::byte* row = FormRow(mask, 32, "InputEccAggVal_Memory");
  DocumentSettings& s = DocSettings();
  // Lets one 32-byte copy starting at domainEccentricity cover both pairs: bytes 0-15 are the
  // domain x and y, bytes 16-31 the action x and y, in the order of the fields.
  static_assert(offsetof(DocumentSettings, actionEccentricity) == offsetof(DocumentSettings, domainEccentricity) + 16);
  if (mode == kRowsFromData) std::memcpy(row, s.domainEccentricity, 32);
  if (mode == kRowsToData) std::memcpy(s.domainEccentricity, row, 32);
}

void InputEccAggVal_Check(MessageList& list) {
  const DocumentSettings& s = DocSettings();
  // With the eccentricities switched off, leftover values cannot block a calculation.
  if (s.words[kWordAddEccentricity] == 0) return;
  const double* domain = s.domainEccentricity;
  const double* action = s.actionEccentricity;
  // Tests only the values whose fields are open for the type, so a negative left in a disabled
  // field raises no message. Zero is accepted.
  switch (s.analysisType) {
    case kAnalysisDomainNMx:
      if (domain[0] < 0.0 || action[0] < 0.0) MsgListAddId(list, 14063, kSeverityError);
      break;
    case kAnalysisDomainNMy:
      if (domain[1] < 0.0 || action[1] < 0.0) MsgListAddId(list, 14064, kSeverityError);
      break;
    case kAnalysisDomainNMxMy2D:
    case kAnalysisDomainNMxMy3D:
      if (action[0] < 0.0 || action[1] < 0.0) MsgListAddId(list, 14065, kSeverityError);
      break;
    default:
      break;
  }
}

// ---- 10241, 10242 -----------------------------------------------------------------

void InputOPZ_Mask(MaskRecord& mask, int32_t maskId) {
  StartMask(mask, maskId, kMaskFresh);
  // InputOPZ_Memory receives no command and tells the two forms apart by this value.
  mask.page = maskId;
  if (maskId == kMaskDomainDisplay) {
    for (int32_t i = 0; i < 3; ++i) AddChoiceField(mask, 12431 + i, kBlankLine, kStyleCheckBox);
  } else if (maskId == kMaskBarDisplay) {
    AddRadioPair(mask, 12434, 13551, 12435, 13552);
  } else {
    FatalError("InputOPZ_Mask");
  }
}

void InputOPZ_Memory(MaskRecord& mask, int32_t mode) {
  DocumentSettings& s = DocSettings();
  if (mask.page == kMaskDomainDisplay) {
    // A ticked box shows the results: the settings word says "do not show".
    std::byte* row = FormRow(mask, 12, "InputOPZ_Memory");
    // The order of the pointers is the order of the boxes, word 1 to word 3.
    int32_t* hide[3] = {&s.hideNMDomains, &s.hide2DDomains, &s.hide3DDomain};
    for (int32_t i = 0; i < 3; ++i) {
      // Exactly 0 shows as ticked. Any other value shows as unticked and is stored back as 1.
      if (mode == kRowsFromData) SetRowWord(row, i + 1, Flag(*hide[i] == 0));
      if (mode == kRowsToData) *hide[i] = Flag(!RowWordSet(row, i + 1));
    }
  } else if (mask.page == kMaskBarDisplay) {
    // The first radio stands for 0 and the second for 1; with none ticked the size becomes 0.
    RadioPairMemory(mask, "InputOPZ_Memory", s.barDrawingSize, 0, 1, 0, mode);
  } else {
    FatalError("InputOPZ_Memory");
  }
}

}  // namespace ek
