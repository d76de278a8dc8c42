/*
 * Runs the materials wizard: it lists the pages that apply, saves their packets, and shows one
 * page at a time until the user finishes or cancels. For each page a packet is loaded into a
 * shared working record, passed through the page's row and stored again, so the packets are up to
 * date when the user moves on. The working record is reused from page to page, which is why a page
 * must be stored before the next one is loaded. Cancel writes the saved packets back.
 */
#include "input/materials_wizard.h"

#include <cstring>

#include "input/confined_masks.h"
#include "input/data_check_preconditions.h"
#include "input/mask_table.h"
#include "input/material_check.h"
#include "input/material_pages.h"
#include "input/material_state.h"
#include "resources/string_ids.h"
#include "store/box.h"
#include "store/element_record.h"

namespace ek {
namespace {

// Ties a page to the packet it edits, the bytes of its working record and the transfer that fills
// its row.
struct WizardPage {
  int32_t page;
  int32_t packet;
  int32_t bytes;
  void (*transfer)(MaskRecord& mask, int32_t mode);
};

// In the order of the groups; the wizard shows the concrete section first.
constexpr WizardPage kPages[] = {
    {kPageStructuralSteel, 5201, kMaterialRecordSize, &MatAcc_Memory},
    {kPageConcrete, 5202, kMaterialRecordSize, &MatCls_Memory},
    {kPageSecondCasting, 5203, kMaterialRecordSize, &MatCls_Memory},
    {kPageBars, 5204, kMaterialRecordSize, &MatArm_Memory},
    {kPageSecondBars, 5205, kMaterialRecordSize, &MatArm_Memory},
    {kPageTendons, 5206, kMaterialRecordSize, &MatCav_Memory},
    {kPageConfinedQuantities, kPacketConfined, static_cast<int32_t>(sizeof(ConfinedConcreteData)), &InputSCC_Memory},
    {kPageConfinedConcrete, 5207, kMaterialRecordSize, &MatCls_Memory},
};

const WizardPage* PageOf(int32_t page) {
  for (const WizardPage& p : kPages) {
    if (p.page == page) return &p;
  }
  return nullptr;
}

void* WorkingRecordOf(const WizardPage& p) {
  if (p.packet == kPacketConfined) return &WorkingConfinedData();
  return &WorkingMaterial();
}

// The settings index of the class of a concrete or bar page; nullptr for the others.
int32_t* ClassIndexOfPage(int32_t page) {
  int32_t* index = DocSettings().classIndex;
  switch (page) {
    case kPageConcrete: return &index[kClassConcrete];
    case kPageSecondCasting: return &index[kClassSecondCasting];
    case kPageBars: return &index[kClassBars];
    case kPageSecondBars: return &index[kClassSecondBars];
    default: return nullptr;
  }
}

// Expects a concrete or bar page; every page other than the two concrete ones gets the bar word,
// so callers first check that ClassIndexOfPage is not null.
int32_t& ClassWordOfPage(int32_t page) {
  return page == kPageConcrete || page == kPageSecondCasting ? ConcreteClassWord() : BarClassWord();
}

// The pages that apply and their packets (both 0-terminated).
void BuildPageList(int32_t (&pages)[kWizardMaxPages + 1], int32_t (&packets)[kWizardMaxPages + 1]) {
  int32_t n = 0;
  const bool confined = DocSettings().confinedMode > 0;
  for (const WizardPage& p : kPages) {
    // Packets 5201 to 5206 stand for groups 1 to 6. The two remaining pages, the confined
    // quantities and the confined core, depend on the confined mode alone.
    const bool applies = p.packet >= 5201 && p.packet <= 5206 ? IsGroupPresent(p.packet - 5200) : confined;
    if (!applies) continue;
    pages[n] = p.page;
    packets[n] = p.packet;
    ++n;
  }
  pages[n] = packets[n] = 0;
  // Steel and concrete change places only when both are present. The first page matters beyond its
  // looks: under MTA its E becomes the reference modulus.
  if (n >= 2 && pages[0] == kPageStructuralSteel && pages[1] == kPageConcrete) {
    pages[0] = kPageConcrete;
    pages[1] = kPageStructuralSteel;
  }
}

// Only Next on the first page, Back as well on the pages after it; the last
// page has Finish in place of Next.
constexpr int32_t kShowMiddlePage = 14;
constexpr int32_t kShowOnlyPage = 18;

// With three pages, page 1 gets the first-page flags, page 2 the middle and page 3 the last; a
// single page gets kShowOnlyPage.
int32_t WizardFlags(int32_t n, bool last) {
  if (last) return n > 1 ? kShowLastPage : kShowOnlyPage;
  return n > 1 ? kShowMiddlePage : kShowFirstPage;
}

// An unknown packet code ends in FatalError, which must not return, since there is no size to give
// back.
int32_t SlotBytes(int32_t packet) {
  if (packet == kPacketConfined) return static_cast<int32_t>(sizeof(ConfinedConcreteData));
  if (packet >= 5201 && packet <= 5207) return kMaterialRecordSize;
  FatalError("InputMAT_DataSR");
}

const MaskHandlerRow kMaterialPages{
    kPageStructuralSteel, kPageConfinedConcrete,
    {.memory = &InputMAT_Memory,
     .check = [](MessageList& list, const MaskRecord& mask) { InputMAT_Check(list, WorkingMaterial(), mask.maskId); },
     .rebuild = &RebuildMaterialPage}};

}  // namespace

void InputMAT_Mask(MaskRecord& mask, int32_t pageId) {
  switch (pageId) {
    case kPageStructuralSteel: MatAcc_Mask(mask, pageId); break;
    case kPageConcrete:
    case kPageSecondCasting:
    case kPageConfinedConcrete: MatCls_Mask(mask, pageId); break;
    case kPageBars:
    case kPageSecondBars: MatArm_Mask(mask, pageId); break;
    case kPageTendons: MatCav_Mask(mask, pageId); break;
    case kPageConfinedQuantities: InputSCC_Mask(mask, 1); break;
    default: FatalError("InputMAT_Mask");
  }
}

void InputMAT_Memory(MaskRecord& mask, int32_t mode) {
  const WizardPage* p = PageOf(mask.maskId);
  if (p == nullptr) FatalError("InputMAT_Mem1");
  if (p->transfer == nullptr) FatalError("InputMAT_Mem2");
  void* working = WorkingRecordOf(*p);
  if (mode == 1) {
    // Cleared first because the record still holds the previous page, and a missing or shorter
    // packet would leave parts of it in place.
    std::memset(working, 0, static_cast<size_t>(p->bytes));
    int32_t size = 0, items = 0, state = 0;
    const void* data = BoxPacketGet(size, items, p->packet, state);
    if (data != nullptr && size > 0) std::memcpy(working, data, static_cast<size_t>(size < p->bytes ? size : p->bytes));
    p->transfer(mask, 1);
  } else if (mode == 2) {
    p->transfer(mask, 2);
    // Stored after the transfer, so the packet receives the derived values as well as the typed
    // ones.
    BoxPacketPut(working, p->bytes, 1, p->packet, 0);
  }
}

// Mode 1 saves the packets, mode 2 puts them back. Material slots go by position in the list, so
// both calls need the same packet list.
void InputMAT_DataSR(const int32_t* packets, WizardSave& save, int32_t mode) {
  for (int32_t i = 0; i < kWizardMaxPages && packets[i] != 0; ++i) {
    const int32_t code = packets[i];
    const int32_t bytes = SlotBytes(code);
    void* slot = code == kPacketConfined ? static_cast<void*>(&save.confined) : static_cast<void*>(&save.materials[i]);
    int32_t size = 0, items = 0, state = 0;
    const void* data = BoxPacketGet(size, items, code, state);
    if (mode == 1) {
      std::memset(slot, 0, static_cast<size_t>(bytes));
      if (data != nullptr && size > 0) std::memcpy(slot, data, static_cast<size_t>(size < bytes ? size : bytes));
    } else if (mode == 2 && data != nullptr && items == 1) {
      BoxPacketPut(slot, bytes, 1, code, 0);
    }
  }
}

void InputMAT(int32_t& finished) {
  finished = 0;
  if (DocSettings().confinedMode > 0) {
    int32_t refused = 0;
    CheckConfinedPreconditions(refused);
    if (refused != 0) return;
  }
  // Set before the first page is built, as the builders and transfers read these words.
  MaterialPageHeader() = kBlankLine;
  MaterialPageNumber() = 0;
  WizardReferenceModulus() = 1.0;
  int32_t pages[kWizardMaxPages + 1] = {};
  int32_t packets[kWizardMaxPages + 1] = {};
  BuildPageList(pages, packets);
  int32_t count = 0;
  while (pages[count] != 0) ++count;
  if (count == 0) return;
  WizardSave save{};
  InputMAT_DataSR(packets, save, 1);
  int32_t n = 1;
  for (;;) {
    // Also catches a step back from the first page or a step beyond the last.
    if (n < 1 || n > count) FatalError("*");
    const int32_t page = pages[n - 1];
    const int32_t flags = WizardFlags(n, n == count);
    AutoSetState() = 0;
    ClassSelectionFlag() = 0;
    RecalculateS2State() = 0;
    // Must precede InputMAT_Mask, because the builder and the transfers test for the first page.
    MaterialPageNumber() = n;
    int32_t* classIndex = ClassIndexOfPage(page);
    if (classIndex != nullptr) ClassWordOfPage(page) = *classIndex;
    int32_t result = 0;
    {
      MaskRecord mask{};
      InputMAT_Mask(mask, page);
      MaskRowsGuard rows(mask);
      // The round trip brings the record up to date before the page is shown: mode 2 takes in
      // values that mode 1 derived in the row, such as fck, and on a first steel or concrete page
      // under MTA sets the reference modulus. The last mode 1 shows the result.
      InputMAT_Memory(mask, 1);
      InputMAT_Memory(mask, 2);
      InputMAT_Memory(mask, 1);
      result = ShowMask(mask, flags);
      // Runs whichever button closed the page, and inside the block because it still reads the
      // row.
      InputMAT_Memory(mask, 2);
    }
    if (classIndex != nullptr) *classIndex = ClassWordOfPage(page);
    switch (result) {
      case kDlgCancel:
        // The transfer above has already stored the page's edits, so the restore has to come after
        // it.
        InputMAT_DataSR(packets, save, 2);
        return;
      case kDlgBack:
        --n;
        break;
      case kDlgNext:
        ++n;
        break;
      case kDlgFinish:
        finished = 1;
        MaterialsConfirmed() = 1;
        return;
      default:
        FatalError("InputMAT");
    }
  }
}

}  // namespace ek
