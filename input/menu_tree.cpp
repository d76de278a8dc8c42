/*
 * Answers the frame's questions about the two dynamic menus from constant tables and from the
 * document in memory. MenuTreeNext looks up the cursor's previous item in its level and returns
 * the entry after it, while the load-condition submenu is numbered from a stored packet instead.
 * MenuItemState works out a grey, enabled or ticked state from settings and packets at every call,
 * with no copy kept here. PrintPartNext is a small state machine whose position lives in the
 * caller's index, so the caller passes the updated index back until it gets 0.
 */
#include "input/menu_tree.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "input/calc_setup_masks.h"
#include "input/dispatch.h"
#include "output/report_data.h"
#include "resources/string_ids.h"
#include "store/box.h"
#include "store/document.h"
#include "store/document_settings.h"
#include "store/element_record.h"
#include "store/groups.h"
#include "store/gv_block.h"
#include "store/startup.h"

namespace ek {
namespace {

struct TreeEntry {
  // Has to be unique within its level, separators included: MenuTreeNext resumes by searching for
  // the previous id, so a second -1 would send the walk back behind the first one and it would
  // never end.
  int32_t itemId;
  int32_t textId;  // 0 for a separator
  int32_t submenu;
};

constexpr TreeEntry kInputTop[] = {
    {17511, 16061, 0}, {-1, 0, 0},        {10000, 16019, 0}, {10017, 16111, 0}, {10001, 16021, 0},
    {10002, 16023, 0}, {10003, 16025, 0}, {10004, 16029, 0}, {10005, 16031, 0}, {10006, 16027, 0},
    {10094, 16151, 0}, {-2, 0, 0},        {10011, 16107, 0}, {10012, 16109, 0}, {-3, 0, 0},
    {10072, 16051, 0}, {10014, 16091, 0}, {10015, 16093, 0}, {-4, 0, 0},        {10008, 16113, 1},
    {-5, 0, 0},        {10019, 16121, 1},
};
constexpr TreeEntry kOptions[] = {
    {10009, 16115, 0}, {10064, 16085, 0}, {10069, 16053, 0},
    {10071, 16055, 0}, {10063, 16101, 0}, {10240, 16141, 1},
};
constexpr TreeEntry kDisplay[] = {{10241, 16143, 0}, {10242, 16145, 0}};
constexpr TreeEntry kDatabases[] = {{10020, 16123, 0}, {10021, 16125, 0}, {10022, 16127, 0}};
// The calculation menu; the last two follow item 6 only after an
// allowable-stress bending check.
constexpr TreeEntry kCalculationTop[] = {
    {1, 16003, 0}, {2, 16005, 0}, {3, 16007, 0}, {-1, 0, 0},  {4, 16011, 0},
    {5, 16013, 0}, {6, 16015, 0}, {-2, 0, 0},    {103, 16041, 1},
};
// Entries up to and including item 6: 1, 2, 3, the separator -1, 4, 5, 6. An entry inserted before
// the separator -2 has to raise this count as well.
constexpr size_t kCalculationWithoutGraphs = 7;

enum : int32_t {
  kGraphItemBase = 100100,
};

// Needs the method, the analysis type and the result flag together, so bending results alone do
// not bring the graphs in when another method is set. The range test relies on the bending types
// being adjacent in their enum.
bool StressChecksComputed() {
  const DocumentSettings& s = DocSettings();
  return s.calcMethod == kMethodMta && s.analysisType >= kAnalysisBendingXz &&
         s.analysisType <= kAnalysisBendingBiaxial && (ResultsFlags() & kResultsBending) != 0;
}

// An unknown kind or parent gives an empty level, which MenuTreeNext reports as ended at once.
// Submenu 103 has no table here because its length depends on the document.
std::span<const TreeEntry> Level(int32_t kind, int32_t parent) {
  if (kind == kInputMenu) {
    switch (parent) {
      case 0: return kInputTop;
      case 10008: return kOptions;
      case 10240: return kDisplay;
      case 10019: return kDatabases;
      default: return {};
    }
  }
  if (kind == kCalculationMenu && parent == 0) {
    const std::span<const TreeEntry> all(kCalculationTop);
    return StressChecksComputed() ? all : all.first(kCalculationWithoutGraphs);
  }
  return {};
}

// Leaves parentId as it was, so the caller can pass the same record back and stay in the level.
void Fill(MenuItem& item, int32_t itemId, int32_t textId, int32_t commandId, int32_t submenu) {
  item.itemId = itemId;
  item.textId = textId;
  item.commandId = commandId;
  item.submenu = submenu;
}

// The load conditions the submenu lists: the rows of packet 4002, at most 60.
int32_t GraphItemCount() {
  int32_t size = 0, items = 0, state = 0;
  if (BoxPacketGet(size, items, kPkLoadConditions, state) == nullptr) return 0;
  return std::clamp(items, 0, kMaxLoadConditionItems);
}

// The item ids carry the one-based number: 0 starts at 1, 100103 continues with 4 (id 100104), and
// 100160 gives 61, which is past the largest count and ends the list. An id outside that range
// gives 0 and ends it too.
int32_t NextGraphItem(MenuItem& item) {
  const int32_t previous = item.itemId;
  const int32_t k = previous == 0 ? 1
                    : previous > kGraphItemBase && previous <= kGraphItemBase + kMaxLoadConditionItems
                        ? previous - kGraphItemBase + 1
                        : 0;
  if (k < 1 || k > GraphItemCount()) {
    Fill(item, 0, 0, 0, 0);
    return 0;
  }
  // The end of the list returns before this line, so after a full walk the number of the last
  // listed item remains.
  GV().menuGraphNumber = k;
  Fill(item, kGraphItemBase + k, kGraphText, kGraphText + k, 0);
  return item.itemId;
}

// ---- item states ----------------------------------------------------------

// The element packet's state word decides: absent 0; present 2 with data, else 1.
int32_t GroupItemState(int32_t group) {
  PacketDescriptor d;
  // Groups count from 1, so group 1 reads kPkElementFirst itself.
  BoxPacketDescriptor(d, kPkElementFirst - 1 + group, kDescriptorRead);
  if (d.state != 1) return kItemDisabled;
  return d.size > 0 ? kItemChecked : kItemEnabled;
}

// An absent or too short packet reads as 0.0, which the callers' "> 0" tests treat as not entered.
// The value is copied out bytewise because an offset such as 276 is not a multiple of 8.
double PacketReal(int32_t code, int32_t offset) {
  int32_t size = 0, items = 0, state = 0;
  const void* data = BoxPacketGet(size, items, code, state);
  if (data == nullptr || size < offset + 8) return 0.0;
  double v = 0.0;
  std::memcpy(&v, static_cast<const std::byte*>(data) + offset, sizeof v);
  return v;
}

int32_t PacketSize(int32_t code) {
  PacketDescriptor d;
  BoxPacketDescriptor(d, code, kDescriptorRead);
  return d.size;
}

int32_t PacketItems(int32_t code) {
  PacketDescriptor d;
  BoxPacketDescriptor(d, code, kDescriptorRead);
  return d.items;
}

double StirrupSpacing() {
  ConfinedConcreteData data;
  GetConfinedData(data);
  return data.s;
}

// The allowable-stress E and the ultimate-limit-state value (the modulus, or
// fp(0)k of the tendons) of a material record.
constexpr int32_t kMtaModulusOffset = 276;
constexpr int32_t kSluValueOffset = 364;

// For a method other than these two, a packet with data is enough; no single value in it is
// tested.
bool MaterialDone(int32_t group, int32_t method) {
  const int32_t code = kPkMaterialFirst - 1 + group;
  if (PacketSize(code) <= 0) return false;
  if (method == kMethodMta) return PacketReal(code, kMtaModulusOffset) > 0.0;
  if (method == kMethodSlu) return PacketReal(code, kSluValueOffset) > 0.0;
  return true;
}

// Grey until a method is chosen and the needed groups exist: concrete and bars together with
// confinement, otherwise steel or concrete. The tick needs each present group's material done, and
// with confinement also a positive stirrup spacing and confirmed materials.
int32_t MaterialsState() {
  const DocumentSettings& s = DocSettings();
  if (s.calcMethod == 0) return kItemDisabled;
  const bool confined = s.confinedMode != 0;
  const bool enabled = confined ? IsGroupPresent(kGroupConcrete) && IsGroupPresent(kGroupBars)
                                : IsGroupPresent(kGroupSteel) || IsGroupPresent(kGroupConcrete);
  if (!enabled) return kItemDisabled;
  bool anyPresent = false;
  bool allDone = true;
  for (int32_t g = 1; g <= 6; ++g) {
    if (!IsGroupPresent(g)) continue;
    anyPresent = true;
    if (!MaterialDone(g, s.calcMethod)) allDone = false;
  }
  if (!anyPresent || !allDone) return kItemEnabled;
  if (confined && !(StirrupSpacing() > 0.0 && MaterialsConfirmed() != 0)) return kItemEnabled;
  return kItemChecked;
}

int32_t ImposedStrainsState() {
  const DocumentSettings& s = DocSettings();
  if (s.calcMethod == 0 || s.calcMethod == kMethodStaticProperties || s.analysisType == kAnalysisNone) {
    return kItemDisabled;
  }
  if (!IsGroupPresent(kGroupSteel) && !IsGroupPresent(kGroupConcrete)) return kItemDisabled;
  int32_t imposed = 0;
  HasImposedDeformations(imposed);
  return imposed != 0 ? kItemChecked : kItemEnabled;
}

int32_t VerificationActionsState(int32_t packet, int32_t method) {
  const DocumentSettings& s = DocSettings();
  // Relies on the enum order: the types past biaxial bending are the ones that take verification
  // actions.
  if (s.calcMethod != method || s.analysisType <= kAnalysisBendingBiaxial) return kItemDisabled;
  return PacketItems(packet) > 0 ? kItemChecked : kItemEnabled;
}

// Ticked by the stirrup spacing alone; the shape, the bars and the confinement setting decide
// merely whether the item is available.
int32_t ConfinedSectionState() {
  ElementRecord concrete;
  GetGroupElement(kGroupConcrete, concrete);
  const int32_t shape = concrete.head.type;
  ElementRecord bars;
  GetGroupElement(kGroupBars, bars);
  if ((shape != 1003 && shape != 1009) || bars.head.items < 1 || DocSettings().confinedMode == 0) {
    return kItemDisabled;
  }
  return StirrupSpacing() > 0.0 ? kItemChecked : kItemEnabled;
}

int32_t InputItemState(int32_t id) {
  if (id >= 10001 && id <= 10006) return GroupItemState(id - 10000);
  switch (id) {
    case 10011: return MaterialsState();
    case 10012: return ImposedStrainsState();
    case kMaskDomainActionsMta: return VerificationActionsState(kPkDomainActionsMta, kMethodMta);
    case kMaskDomainActionsSlu: return VerificationActionsState(kPkDomainActionsSlu, kMethodSlu);
    case kMaskReferenceForce: {
      const int32_t type = DocSettings().analysisType;
      // This item has no plain enabled state: it is either ticked or grey.
      return type == kAnalysisDomainNMx || type == kAnalysisDomainNMy ? kItemChecked : kItemDisabled;
    }
    case kMaskConfinedGeometry: return ConfinedSectionState();
    case kMaskDocumentName: return DocumentTitle()[0] != 0 ? kItemChecked : kItemEnabled;
    default: return kItemEnabled;
  }
}

int32_t CalculationItemState(int32_t id) {
  const DocumentSettings& s = DocSettings();
  switch (id) {
    case 1: return s.calcMethod == kMethodStaticProperties ? kItemEnabled : kItemDisabled;
    case 2:
      // The geometry and bar commands clear the confirmation, so with confinement this item turns
      // grey again after such an edit until the materials are confirmed once more.
      if (s.confinedMode != 0 && MaterialsConfirmed() == 0) return kItemDisabled;
      return s.analysisType != kAnalysisNone ? kItemEnabled : kItemDisabled;
    case 3: return s.shearElementKind != 0 ? kItemEnabled : kItemDisabled;
    default: return kItemEnabled;
  }
}

}  // namespace

int32_t MenuTreeNext(MenuItem& item, int32_t kind) {
  if (kind == kCalculationMenu && item.parentId == kLoadConditionMenu) return NextGraphItem(item);
  const std::span<const TreeEntry> level = Level(kind, item.parentId);
  // Starting at the level's size makes a previous id that the search does not find fall into the
  // end case below.
  size_t next = level.size();
  if (item.itemId == 0) {
    next = 0;
  } else {
    for (size_t i = 0; i < level.size(); ++i) {
      if (level[i].itemId == item.itemId) {
        next = i + 1;
        break;
      }
    }
  }
  if (next >= level.size()) {
    Fill(item, 0, 0, 0, 0);
    return 0;
  }
  const TreeEntry& e = level[next];
  // A separator keeps command 0 instead of 1. Entry 10064 with text 16085 gets command 16086.
  Fill(item, e.itemId, e.textId, e.textId != 0 ? e.textId + 1 : 0, e.submenu);
  return item.itemId;
}

void MenuItemState(const MenuItem& item, int32_t& state, int32_t kind) {
  if (kind == kInputMenu) {
    state = InputItemState(item.itemId);
  } else if (kind == kCalculationMenu) {
    state = CalculationItemState(item.itemId);
  }
}

void PrintPartNext(int32_t& index, FileHandle file, int32_t& titleId, int32_t& captionId) {
  GV().openFile.outputFile = file;
  if (index == 0) {
    int32_t confirmed = 0;
    // Without confirmation the index stays 0, which the caller also reads as nothing left to
    // print.
    InputStampa(confirmed);
    if (confirmed == 1) index = 1;
    return;
  }
  if (index == 1) {
    // The index moves on before the selection is tested, so an unselected data part falls through
    // to the results in the same call. With results alone selected the index runs 0, 1, 3, 0.
    index = 2;
    if (GV().printSelection[0] != 0) {
      titleId = captionId = 15001;
      WriteTitleUnderlined(ReportBanner());
      ReportDataChapter(0);
      return;
    }
  }
  if (index == 2) {
    index = 3;
    if (GV().printSelection[1] != 0) {
      titleId = captionId = 15002;
      ReportResultsChapterChecked(0);
      return;
    }
  }
  index = 0;
}

}  // namespace ek
