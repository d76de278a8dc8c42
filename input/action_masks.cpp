/*
 * Shows the entry masks for section loads and moves their rows between the screen and the
 * document's box packets. InputAZIONI picks the masks for the current method and analysis type;
 * the load, first-phase, axial-level and domain masks then go through ShowActionRows, which builds
 * the mask, fills it from the packet and stores a result on OK and on Cancel alike. The imposed
 * strains take another path: InputCOAZ runs a wizard of one-row pages, and InputCOAZ_Memory loads
 * and stores the strain plane of the page on screen. Because pages are stored as the user leaves
 * them, InputCOAZ copies the planes at opening so that Cancel can restore them.
 */
#include "input/action_masks.h"

#include <algorithm>
#include <cstring>

#include "resources/string_ids.h"
#include "store/scoped_block.h"
#include "input/calc_setup_masks.h"
#include "input/form_helpers.h"
#include "input/mask_table.h"
#include "store/action_records.h"
#include "store/box.h"
#include "store/document_settings.h"
#include "store/groups.h"

namespace ek {
namespace {

constexpr int32_t kShowForm = 3;

// One numeric column of 8 bytes by default. A larger byte count makes the field cover the columns
// after it, which then stay in the row without being shown.
void AddAction(MaskRecord& mask, int32_t label, int32_t help, int32_t unit, int32_t bytes = 8) {
  AddMaskField(mask, {label, help, 12, kStorageReal8, bytes, unit, kStylePlain});
}
// The byte size is twice the unit count because a UTF-16 unit takes two bytes; width affects
// neither it nor the row layout.
void AddDescription(MaskRecord& mask, int32_t label, int32_t width) {
  AddMaskField(mask, {label, kHelpDescription, width, kStorageUtf16, kRowDescriptionUnits * 2, 0, kStylePlain});
}

// The options set here are what ShowActionRows tests to tell a grid, which may have no rows, from
// a form of one row.
void StartGrid(MaskRecord& mask, int32_t maskId, int32_t header, int32_t maxRows) {
  StartMask(mask, maskId, 1);
  SetMaskHeader(mask, {header});
  mask.options = kMaskGridNoSymmetry;
  mask.maxRows = maxRows;
}

// 10045: without a first phase the third field takes the phase II values
// along (32 bytes), so that the description stays at byte 48 and the hidden
// values stay in the row.
void LoadConditionsMask(MaskRecord& mask) {
  // Both layouts must put 48 bytes before the description: six fields of 8 with a first phase, 8 +
  // 8 + 32 without. A column added to one branch has to be matched in the other, or stored rows
  // would be read at shifted offsets.
  int32_t firstPhase = 0;
  NeedsFirstPhaseActions(firstPhase);
  StartGrid(mask, kMaskLoadConditions, 11151, kMaxLoadConditions);
  if (firstPhase == 1) {
    AddAction(mask, 12262, 13459, kUnitForce);
    AddAction(mask, 12263, 13460, kUnitMoment);
    AddAction(mask, 12264, 13461, kUnitMoment);
    AddAction(mask, 12265, 13462, kUnitForce);
    AddAction(mask, 12266, 13463, kUnitMoment);
    AddAction(mask, 12267, 13464, kUnitMoment);
  } else {
    AddAction(mask, 12259, 13456, kUnitForce);
    AddAction(mask, 12260, 13457, kUnitMoment);
    AddAction(mask, 12261, 13458, kUnitMoment, 32);
  }
  AddDescription(mask, kStrHeadDescription, 48);
}

// Sets no grid option, so ShowActionRows handles it as a form and stores exactly one row on OK or
// Cancel.
void FirstPhaseMask(MaskRecord& mask) {
  StartMask(mask, kMaskFirstPhase, 1);
  SetMaskHeader(mask, {11151});
  AddRealField(mask, 12253, 13456, 16, kUnitForce, kStylePlain);
  AddRealField(mask, 12254, 13457, 16, kUnitMoment, kStylePlain);
  AddRealField(mask, 12255, 13458, 16, kUnitMoment, kStylePlain);
}

void AxialLevelsMask(MaskRecord& mask, int32_t maskId) {
  StartGrid(mask, maskId, 11148, kMaxAxialLevels);
  AddAction(mask, 12259, 13456, kUnitForce);
  AddDescription(mask, 12211, 48);
}

void DomainActionsMask(MaskRecord& mask, int32_t maskId) {
  StartGrid(mask, maskId, 11152, kMaxDomainActions);
  AddAction(mask, 12259, 13456, kUnitForce);
  AddAction(mask, 12260, 13457, kUnitMoment);
  AddAction(mask, 12261, 13458, kUnitMoment);
  AddDescription(mask, kStrHeadDescription, 36);
}

// Shows the mask of the packet's rows and stores the packet when it closes:
// the rows shown after OK, the rows it had before after Cancel. A form holds
// exactly one row (zeros when the packet is absent); a grid the whole rows
// the packet holds.
template <typename Build>
void ShowActionRows(int32_t& out, const char* routine, int32_t packet, Build&& build) {
  // The mask is built before the packet is read, because the row size and the grid option that
  // decide how to read it come from the builder.
  MaskRecord mask{};
  build(mask);
  const bool grid = (mask.options & kMaskGrid) != 0;
  const int32_t rowBytes = mask.rowSize;
  int32_t size = 0, items = 0, state = 0;
  const auto* stored = static_cast<const std::byte*>(BoxPacketGet(size, items, packet, state));
  int32_t rows = 1;
  if (grid) rows = stored == nullptr ? 0 : PacketRowCount(size, items, rowBytes);
  const int32_t keptBytes = rows * rowBytes;
  ScopedBlock kept(keptBytes);
  if (stored != nullptr && size > 0) {
    // The smaller size bounds the copy on both sides. A 16-byte packet fills just the first 16
    // bytes of a longer form row, and bytes left after the last whole row of a grid are dropped.
    std::memcpy(kept.As<std::byte>(), stored, static_cast<size_t>(std::min(size, keptBytes)));
  }
  mask.rowCount = rows;
  MaskRowsGuard guard(mask);
  if (keptBytes > 0) std::memcpy(BlockData(mask.rows), kept.As<std::byte>(), static_cast<size_t>(keptBytes));
  switch (ShowMask(mask, kShowForm)) {
    case kDlgOk: {
      out = 1;
      // The row count comes back from the dialog and sizes the read from the block, so it is held
      // between 0 and the capacity: with room for 50 rows, a count of 60 stores 50 and a count of
      // -1 stores none.
      const int32_t n = std::clamp(mask.rowCount, 0, MaskRowCapacity(mask));
      BoxPacketPut(BlockData(mask.rows), n * rowBytes, n, packet, 0);
      break;
    }
    case kDlgCancel:
      out = 0;
      // Writes the copy taken before the dialog opened, so edits made in the mask's own rows do
      // not reach the packet.
      BoxPacketPut(kept.As<std::byte>(), keptBytes, rows, packet, 0);
      break;
    default:
      FatalError(routine);
  }
}

// ---- imposed strains ---------------------------------------------------------------

struct StrainPage {
  int32_t maskId;
  int32_t group;
};
constexpr StrainPage kStrainPages[] = {{10039, kGroupSteel},
                                       {10040, kGroupConcrete},
                                       {10041, kGroupSecondCasting},
                                       {10043, kGroupBars},
                                       {10044, kGroupSecondBars}};
constexpr int32_t kStrainRow = static_cast<int32_t>(sizeof(StrainPlane));

// Group 1 maps to the first strain packet and group 5 to the fifth. An id missing from the table
// ends in FatalError, and other functions here call this just for that check.
int32_t StrainPacketOf(int32_t maskId) {
  for (const StrainPage& p : kStrainPages) {
    if (p.maskId == maskId) return kPkImposedStrainFirst - 1 + p.group;
  }
  FatalError("*");
}

// The plane starts as zeros, so an absent packet gives a zero plane and a short one leaves its
// missing tail at zero; a longer packet is cut to one plane.
StrainPlane StoredPlane(int32_t packet) {
  StrainPlane plane{};
  int32_t size = 0, items = 0, state = 0;
  const void* stored = BoxPacketGet(size, items, packet, state);
  if (stored != nullptr && size > 0) std::memcpy(&plane, stored, static_cast<size_t>(std::min(size, kStrainRow)));
  return plane;
}

void StorePlane(const void* plane, int32_t packet) { BoxPacketPut(plane, kStrainRow, 1, packet, 0); }

// Two id ranges are needed because 10042 lies between them and has no strain page; StrainPacketOf
// would stop on it.
const MaskHandlerRow kStrainPagesRows[] = {
    {10039, 10041,
     {.memory = &InputCOAZ_Memory,
      .check = [](MessageList& list, const MaskRecord& mask) { InputCOAZ_Check(list, mask.maskId); }}},
    {10043, 10044,
     {.memory = &InputCOAZ_Memory,
      .check = [](MessageList& list, const MaskRecord& mask) { InputCOAZ_Check(list, mask.maskId); }}},
};

}  // namespace

void InputAZIONI(int32_t& out) {
  const DocumentSettings& s = DocSettings();
  const int32_t type = s.analysisType;
  int32_t firstPhase = 0;
  if (s.calcMethod == kMethodMta) {
    if (type >= kAnalysisBendingXz && type <= kAnalysisBendingBiaxial) {
      InputSVFMTA(out);
    } else if (type == kAnalysisDomainNMx || type == kAnalysisDomainNMy || type == kAnalysisDomainNMxMy3D) {
      // These domain types need no axial-force grid here. When the section needs no first phase
      // either, nothing is shown and out keeps the caller's value.
      NeedsFirstPhaseActions(firstPhase);
      if (firstPhase == 1) InputSIDMTA(out);
    } else if (type == kAnalysisDomainNMxMy2D) {
      NeedsFirstPhaseActions(firstPhase);
      // The first phase keeps its stored actions when its form is
      // cancelled; the axial-force grid is shown all the same and its answer
      // decides whether the calculation goes on.
      if (firstPhase == 1) InputSIDMTA(out);
      InputNZDOMI(kMaskAxialLevelsMta, out);
    } else {
      FatalError("InputAZIONI");
    }
  } else if (s.calcMethod == kMethodSlu) {
    if (type == kAnalysisDomainNMx || type == kAnalysisDomainNMy || type == kAnalysisDomainNMxMy3D) {
      InputEccAggVal(out);
    } else if (type == kAnalysisDomainNMxMy2D) {
      InputNZDOMI(kMaskAxialLevelsSlu, out);
      // Cancelling the grid sets out to 0 and skips the eccentricity form. After OK,
      // InputEccAggVal may return without showing anything, and the 1 set by the grid then stands.
      if (out != 0) InputEccAggVal(out);
    } else if (type < kAnalysisBendingXz || type > kAnalysisBendingBiaxial) {
      FatalError("InputAZIONI");
    }
    // Types 1-3 are allowable-stress checks: no action mask; the data check
    // refuses them under this method.
  }
}

void InputSVFMTA(int32_t& out) { ShowActionRows(out, "InputSVFMTA", kPkLoadConditions, &LoadConditionsMask); }

void InputSIDMTA(int32_t& out) { ShowActionRows(out, "InputSIDMTA", kPkFirstPhaseActions, &FirstPhaseMask); }

void InputNZDOMI(int32_t maskId, int32_t& out) {
  // The id is checked first because the choice of packet below would take any other id for the
  // ultimate limit state one.
  if (maskId != kMaskAxialLevelsMta && maskId != kMaskAxialLevelsSlu) FatalError("InputNZDOMI");
  const int32_t packet = maskId == kMaskAxialLevelsMta ? kPkAxialLevelsMta : kPkAxialLevelsSlu;
  ShowActionRows(out, "InputNZDOMI", packet, [&](MaskRecord& mask) { AxialLevelsMask(mask, maskId); });
}

// The command serves both as the mask id and as the key to the packet, so the two accepted values
// keep separate rows.
void InputSVDOMI(int32_t command, int32_t& out) {
  if (command != kMaskDomainActionsMta && command != kMaskDomainActionsSlu) FatalError("InputSVDOMI");
  const int32_t packet = command == kMaskDomainActionsMta ? kPkDomainActionsMta : kPkDomainActionsSlu;
  ShowActionRows(out, "InputSVDOMI", packet, [&](MaskRecord& mask) { DomainActionsMask(mask, command); });
}

void InputCOAZ(int32_t& out) {
  int32_t pages[5] = {};
  int32_t count = 0;
  for (const StrainPage& p : kStrainPages) {
    if (IsGroupPresent(p.group)) pages[count++] = p.maskId;
  }
  if (count == 0) return;
  // The table lists steel before concrete, so when both are present they fill the first two slots
  // and checking those is enough. Steel, concrete and bars give 10039, 10040, 10043, which becomes
  // 10040, 10039, 10043.
  if (count >= 2 && pages[0] == 10039 && pages[1] == 10040) std::swap(pages[0], pages[1]);

  // The strains at opening, for Cancel.
  StrainPlane kept[5] = {};
  // Taken after the swap, so kept[i] belongs to pages[i]. A group without a packet is kept as a
  // zero plane, and Cancel stores that plane.
  for (int32_t i = 0; i < count; ++i) kept[i] = StoredPlane(StrainPacketOf(pages[i]));

  int32_t index = 0;
  for (;;) {
    // Going back from the first page or on from the last would leave the array, so the index is
    // checked before each page is built.
    if (index < 0 || index >= count) FatalError("*");
    MaskRecord mask{};
    InputCOAZ_Mask(mask, pages[index]);
    int32_t result = 0;
    {
      MaskRowsGuard rows(mask);
      InputCOAZ_Memory(mask, 1);
      InputCOAZ_Memory(mask, 2);  // the packet exists from now on
      InputCOAZ_Memory(mask, 1);
      result = ShowMask(mask, WizardPageFlags(index, count));
      // The row is stored whatever button closed the page, which keeps the entries when moving
      // back or on. After Cancel the loop over kept overwrites them.
      InputCOAZ_Memory(mask, 2);
    }
    switch (result) {
      case kDlgBack: --index; break;
      case kDlgNext: ++index; break;
      case kDlgFinish: out = 1; return;
      case kDlgCancel:
        out = 0;
        for (int32_t i = 0; i < count; ++i) StorePlane(&kept[i], StrainPacketOf(pages[i]));
        return;
      default: FatalError("InputCOAZ");
    }
  }
}

void InputCOAZ_Mask(MaskRecord& mask, int32_t maskId) {
  // Called just to stop on an unknown id; the packet number is not used.
  StrainPacketOf(maskId);
  const int32_t type = DocSettings().analysisType;
  StartMask(mask, maskId, 1);
  SetMaskHeader(mask, {11147});
  AddRealField(mask, 12256, 13453, 16, kUnitStrain, kStylePlain);
  AddRealField(mask, 12257, 13454, 16, kUnitCurvature,
               type == kAnalysisBendingYz || type == kAnalysisDomainNMy ? kStyleDisabledFirst : kStylePlain);
  AddRealField(mask, 12258, 13455, 16, kUnitCurvature,
               type == kAnalysisBendingXz || type == kAnalysisDomainNMx ? kStyleDisabledFirst : kStylePlain);
}

// The mask id alone selects the packet, so one function serves the five pages. Any mode other than
// 1 or 2 changes nothing.
void InputCOAZ_Memory(MaskRecord& mask, int32_t mode) {
  const int32_t packet = StrainPacketOf(mask.maskId);
  std::byte* row = FormRow(mask, kStrainRow, "*");
  if (mode == 1) {
    const StrainPlane plane = StoredPlane(packet);
    std::memcpy(row, &plane, sizeof plane);
  } else if (mode == 2) {
    StorePlane(row, packet);
  }
}

void InputCOAZ_Check(MessageList&, int32_t maskId) { StrainPacketOf(maskId); }

}  // namespace ek
