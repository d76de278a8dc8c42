/*
 * Checks how the menus are built: which items a level holds, whether an item is disabled, enabled
 * or checked, and what its caption says. One MenuItem serves as the cursor of a walk, and
 * MenuTreeNext replaces it with the next item of the same parent until the id is 0. The item
 * states are worked out from the document settings, the group flags and the packets in the box, so
 * the tests change these and ask again. The last test steps through the parts of a printout, where
 * an index passed by reference carries the position from call to call.
 */
#include "input/menu_tree.h"
#include "resources/string_ids.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "input/dispatch.h"
#include "output/report_data.h"
#include "output/report_results.h"
#include "store/action_records.h"
#include "store/caption_text.h"
#include "store/command_state.h"
#include "store/document_settings.h"
#include "store/material_record.h"
#include "store/startup.h"
#include "tests/input/command_output.h"
#include "tests/input/mask_fixture.h"
#include "tests/input/section_fixture.h"

namespace ek::test {
namespace {

class MenuTreeTest : public MaskTest {
 protected:
  // The item ids of one level, in order; checks that every fixed item's
  // command id is its text id + 1, that both have a text, and that
  // separators carry no texts.
  static std::vector<int32_t> Walk(int32_t kind, int32_t parent, std::vector<MenuItem>* items = nullptr) {
    std::vector<int32_t> ids;
    MenuItem item;
    item.parentId = parent;
    // The bound keeps a tree that runs in a circle from hanging the test. A correct level ends
    // much earlier through the id 0.
    for (int32_t guard = 0; guard < 200; ++guard) {
      const int32_t id = MenuTreeNext(item, kind);
      EXPECT_EQ(id, item.itemId);
      EXPECT_EQ(item.parentId, parent);
      if (id == 0) {
        EXPECT_EQ(item.textId, 0);
        break;
      }
      // Negative ids are separators. They differ within a level, so the walk can go on from one of
      // them.
      if (id < 0) {
        EXPECT_EQ(item.textId, 0);
        EXPECT_EQ(item.commandId, 0);
      } else if (parent == kLoadConditionMenu) {
        EXPECT_EQ(item.textId, kGraphText);
        // The number of the load condition is carried in both ids: item 100103 belongs to command
        // 19003.
        EXPECT_EQ(item.commandId, 19000 + id - 100100);
      } else {
        EXPECT_EQ(item.commandId, item.textId + 1) << id;
        char16_t text[256];
        EXPECT_GT(LoadUCString(item.textId, text, 256), 0) << "the text of " << id;
        EXPECT_GT(LoadUCString(item.commandId, text, 256), 0) << "the prompt of " << id;
      }
      if (items != nullptr) items->push_back(item);
      ids.push_back(id);
    }
    return ids;
  }

  static int32_t State(int32_t id, int32_t kind = kInputMenu) {
    MenuItem item;
    item.itemId = id;
    // This value is none of the expected states, so a call that leaves the state untouched makes
    // the comparison fail.
    int32_t state = -7;
    MenuItemState(item, state, kind);
    return state;
  }

  static void PutLoadConditions(int32_t count) {
    std::vector<LoadConditionRow> rows(static_cast<size_t>(count));
    // The rows are zeroed, because the menu tests depend on how many there are and not on what
    // they hold.
    BoxPacketPut(rows.data(), count * static_cast<int32_t>(sizeof(LoadConditionRow)), count, 4002, 0);
  }

  static void SetState(int32_t code, int32_t state) {
    // Changes the state word alone and leaves the packet's data and item count as they are.
    EditDescriptor(code, [state](PacketDescriptor& d) { d.state = state; });
  }

  static void Present(std::initializer_list<int32_t> groups) {
    // Clearing the flags first makes the list complete: groups named in an earlier call do not
    // stay present. Groups count from 1 and the flags from 0.
    for (int32_t& flag : GroupPresentFlags()) flag = 0;
    for (int32_t g : groups) GroupPresentFlags()[g - 1] = 1;
  }

  // A material packet with the value at the byte offset.
  static void PutMaterialValue(int32_t code, int32_t offset, double value) {
    // The record starts from zero and replaces the packet, so a value put earlier at another
    // offset is gone afterwards.
    MaterialRecord r{};
    std::memcpy(reinterpret_cast<std::byte*>(&r) + offset, &value, 8);
    BoxPacketPut(&r, kMaterialRecordSize, 1, code, 0);
  }
};

TEST_F(MenuTreeTest, TheInputMenuWalksItsFixedTree) {
  std::vector<MenuItem> items;
  EXPECT_EQ(Walk(kInputMenu, 0, &items),
            (std::vector<int32_t>{17511, -1, 10000, 10017, 10001, 10002, 10003, 10004, 10005, 10006, 10094, -2,
                                  10011, 10012, -3, 10072, 10014, 10015, -4, 10008, -5, 10019}));
  EXPECT_EQ(items[0].textId, 16061);
  EXPECT_EQ(items[0].commandId, 16062);
  // Position 19 in the list above, counted from 0 with the separators included.
  EXPECT_EQ(items[19].submenu, 1);  // 10008
  EXPECT_EQ(items[21].submenu, 1);  // 10019
  EXPECT_EQ(items[18].submenu, 0);
  // Walk appends to the vector and does not clear it. From here on back() is the last item of this
  // level, but the earlier positions still belong to the main menu.
  EXPECT_EQ(Walk(kInputMenu, 10008, &items),
            (std::vector<int32_t>{kMaskReferenceSystem, kMaskLeverArm, kMaskEccentricityFlag, kMaskMaterialPriority,
                                  kMaskDomainPoints, 10240}));
  EXPECT_EQ(items.back().submenu, 1);
  EXPECT_EQ(Walk(kInputMenu, 10240), (std::vector<int32_t>{kMaskDomainDisplay, kMaskBarDisplay}));
  EXPECT_EQ(Walk(kInputMenu, 10019), (std::vector<int32_t>{10020, 10021, 10022}));
  // A plain item has no level below it, and neither has a menu kind that is not known. Both end
  // the walk at once.
  EXPECT_TRUE(Walk(kInputMenu, kPageSteelSection).empty());
  EXPECT_TRUE(Walk(3, 0).empty());

  // An item the level does not hold ends it; the walk goes on from a separator.
  MenuItem item;
  // This item lives under 10008, while the cursor's parent is still the main level, so the search
  // there finds nothing.
  item.itemId = kMaskReferenceSystem;
  EXPECT_EQ(MenuTreeNext(item, kInputMenu), 0);
  item.itemId = -3;
  EXPECT_EQ(MenuTreeNext(item, kInputMenu), kMaskReferenceForce);
  EXPECT_EQ(item.textId, 16051);
}

TEST_F(MenuTreeTest, TheLoadConditionViewsFollowAnAllowableStressCheck) {
  EXPECT_EQ(Walk(kCalculationMenu, 0), (std::vector<int32_t>{1, 2, 3, -1, 4, 5, 6}));
  DocSettings().calcMethod = kMethodMta;
  DocSettings().analysisType = 2;
  PutLoadConditions(3);
  EXPECT_EQ(Walk(kCalculationMenu, 0), (std::vector<int32_t>{1, 2, 3, -1, 4, 5, 6})) << "bit 2 clear";
  // The submenu needs this flag besides the method, the analysis type and the load conditions. The
  // walk just before shows that the other three are not enough.
  ResultsFlags() = 2;
  std::vector<MenuItem> items;
  EXPECT_EQ(Walk(kCalculationMenu, 0, &items), (std::vector<int32_t>{1, 2, 3, -1, 4, 5, 6, -2, 103}));
  EXPECT_EQ(items.back().textId, 16041);
  EXPECT_EQ(items.back().submenu, 1);

  MenuItem item;
  item.parentId = 103;
  std::vector<int32_t> commands;
  while (MenuTreeNext(item, kCalculationMenu) != 0) {
    EXPECT_EQ(item.textId, kGraphText);
    // Each step also leaves the number of the view in shared state, from which the caption is
    // later filled in.
    EXPECT_EQ(GV().menuGraphNumber, item.itemId - 100100);
    commands.push_back(item.itemId);
    commands.push_back(item.commandId);
  }
  EXPECT_EQ(commands, (std::vector<int32_t>{100101, 19001, 100102, 19002, 100103, 19003}));
  char16_t text[64];
  // The step that ended the walk does not reset the number, so the caption still shows 3, the last
  // view.
  CaptionText(kGraphText, text, 64);
  EXPECT_EQ(std::u16string(text), u"Visualizza grafico c.c.n. 3 ");

  // Type 4 or the ultimate limit state: no submenu.
  DocSettings().analysisType = 4;
  // Ending on 6 means that both the separator -2 and the item 103 are gone.
  EXPECT_EQ(Walk(kCalculationMenu, 0).back(), 6);
  DocSettings().analysisType = 2;
  DocSettings().calcMethod = kMethodSlu;
  EXPECT_EQ(Walk(kCalculationMenu, 0).back(), 6);
}

TEST_F(MenuTreeTest, TheViewSubmenuListsAtMostSixtyLoadConditions) {
  // The pairs cover both sides of the limit: 75 rows are cut to 60 views ending at 100160, exactly
  // 60 are listed in full, and one row gives 100101.
  for (const auto& [rows, last] : {std::pair{75, 100160}, std::pair{60, 100160}, std::pair{1, 100101}}) {
    PutLoadConditions(rows);
    const std::vector<int32_t> ids = Walk(kCalculationMenu, 103);
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.back(), last) << rows;
    EXPECT_EQ(ids.size(), static_cast<size_t>(last - 100100)) << rows;
  }
  BoxPacketDelete(4002);
  EXPECT_TRUE(Walk(kCalculationMenu, 103).empty());
  MenuItem item;
  item.parentId = 103;
  // There is a 61st load condition among the 75 rows, but its view lies beyond the limit, so the
  // walk must end.
  item.itemId = 100161;
  PutLoadConditions(75);
  EXPECT_EQ(MenuTreeNext(item, kCalculationMenu), 0) << "past the last view";
}

TEST_F(MenuTreeTest, GroupItemsFollowTheStateWordAndTheData) {
  EXPECT_EQ(State(kPageSteelSection), kItemDisabled);
  SetState(1001, 1);
  EXPECT_EQ(State(kPageSteelSection), kItemEnabled) << "present but empty";
  GeometryElement g{};
  // The packet now holds one item and keeps state 1. The item count is what turns enabled into
  // checked.
  BoxPacketPut(&g, kGeometryRecordSize, 1, 1001, 1);
  EXPECT_EQ(State(kPageSteelSection), kItemChecked);
  SetState(1006, 2);
  EXPECT_EQ(State(10006), kItemDisabled) << "a state word other than 1 is absent";
}

TEST_F(MenuTreeTest, MaterialsAreDoneWhenEveryPresentGroupHasItsModulus) {
  EXPECT_EQ(State(10011), kItemDisabled) << "no method";
  DocSettings().calcMethod = kMethodMta;
  // Bars alone do not make the materials available. The section needs steel or concrete first.
  Present({kGroupBars});
  EXPECT_EQ(State(10011), kItemDisabled) << "neither steel nor concrete";
  Present({kGroupConcrete, kGroupBars});
  EXPECT_EQ(State(10011), kItemEnabled);
  // Offset 276 holds the value looked at under allowable stresses, and 364 the one for the
  // ultimate limit state. Switching the method can therefore turn a finished item back to merely
  // enabled.
  PutMaterialValue(5202, 276, 3e10);
  EXPECT_EQ(State(10011), kItemEnabled) << "the bars are not done";
  PutMaterialValue(5204, 276, 2e11);
  EXPECT_EQ(State(10011), kItemChecked);
  DocSettings().calcMethod = kMethodSlu;
  EXPECT_EQ(State(10011), kItemEnabled) << "the ultimate-limit-state value is 0";
  PutMaterialValue(5202, 364, 3e10);
  PutMaterialValue(5204, 364, 2e11);
  EXPECT_EQ(State(10011), kItemChecked);

  // Confined mode: the stirrup spacing and the confirmed materials too.
  DocSettings().confinedMode = 1;
  // The confirmation is set before the spacing, so the first check can fail for the missing
  // spacing alone.
  MaterialsConfirmed() = 1;
  EXPECT_EQ(State(10011), kItemEnabled) << "no stirrup spacing";
  ConfinedConcreteData data{};
  data.s = 0.1;
  BoxPacketPut(&data, sizeof data, 1, 2011, 0);
  EXPECT_EQ(State(10011), kItemChecked);
  // Losing the confirmation is enough to take the tick away, although the data are still complete.
  MaterialsConfirmed() = 0;
  EXPECT_EQ(State(10011), kItemEnabled);
  Present({kGroupConcrete});
  EXPECT_EQ(State(10011), kItemDisabled) << "confined concrete needs the bars";
}

TEST_F(MenuTreeTest, TheOtherItemsByMethodTypeAndData) {
  DocSettings().calcMethod = kMethodStaticProperties;
  DocSettings().analysisType = 3;
  EXPECT_EQ(State(1, kCalculationMenu), kItemEnabled);
  // Item 2 is enabled under a method that only yields static properties, which shows that the
  // method is not consulted for it.
  EXPECT_EQ(State(2, kCalculationMenu), kItemEnabled) << "the type alone decides";
  EXPECT_EQ(State(kMaskDomainActionsMta), kItemDisabled);
  EXPECT_EQ(State(10012), kItemDisabled);
  EXPECT_EQ(State(3, kCalculationMenu), kItemDisabled);
  // Item 3 depends on the kind of shear element, and setting it is enough to enable the item.
  DocSettings().shearElementKind = 2;
  EXPECT_EQ(State(3, kCalculationMenu), kItemEnabled);
  EXPECT_EQ(State(5, kCalculationMenu), kItemEnabled);
  DocSettings().confinedMode = 1;
  // Confined mode without confirmed materials blocks the calculation that was enabled a few lines
  // above.
  MaterialsConfirmed() = 0;
  EXPECT_EQ(State(2, kCalculationMenu), kItemDisabled);

  DocSettings().confinedMode = 0;
  DocSettings().calcMethod = kMethodMta;
  DocSettings().analysisType = 4;
  EXPECT_EQ(State(1, kCalculationMenu), kItemDisabled);
  EXPECT_EQ(State(kMaskDomainActionsMta), kItemEnabled);
  std::vector<DomainActionRow> actions(2);
  BoxPacketPut(actions.data(), 2 * static_cast<int32_t>(sizeof(DomainActionRow)), 2, 4013, 0);
  EXPECT_EQ(State(kMaskDomainActionsMta), kItemChecked);
  EXPECT_EQ(State(kMaskDomainActionsSlu), kItemDisabled);
  // The reference force shows as checked although the test entered none, so the tick does not
  // stand for entered data here. Type 6 disables the item.
  EXPECT_EQ(State(kMaskReferenceForce), kItemChecked);
  DocSettings().analysisType = 6;
  EXPECT_EQ(State(kMaskReferenceForce), kItemDisabled);

  EXPECT_EQ(State(10012), kItemDisabled) << "neither steel nor concrete";
  // The imposed strains item is checked without a packet of its own, because the tendons being
  // present already counts.
  Present({kGroupConcrete, kGroupTendons});
  EXPECT_EQ(State(10012), kItemChecked) << "tendons count as imposed strains";

  EXPECT_EQ(State(kMaskDocumentName), kItemEnabled);
  // One character is enough, since the check is whether the title is empty.
  DocumentTitle()[0] = u'T';
  EXPECT_EQ(State(kMaskDocumentName), kItemChecked);
  EXPECT_EQ(State(10000), kItemEnabled);
  EXPECT_EQ(State(10008), kItemEnabled);

  MenuItem item;
  item.itemId = 1;
  // A value that is none of the states shows whether the call wrote to it.
  int32_t state = 9;
  MenuItemState(item, state, 3);
  EXPECT_EQ(state, 9) << "another kind leaves the state";
}

TEST_F(MenuTreeTest, TheConfinedSectionNeedsItsShapeBarsAndMode) {
  GeometryElement g{};
  // The shape is taken from the element type: 1004 is refused and 1009, put further down, is
  // accepted with the same bars.
  g.head.type = 1004;
  BoxPacketPut(&g, kGeometryRecordSize, 1, 1002, 1);
  BarElement* bars = new BarElement{};
  bars->head.type = kBarLayoutList;
  // The four bars are held as one list element, so the packet has one item while the count sits in
  // the element's head.
  bars->head.items = 4;
  BoxPacketPut(bars, kBarRecordSize, 1, 1004, 1);
  delete bars;
  Present({kGroupConcrete, kGroupBars});
  DocSettings().confinedMode = 1;
  EXPECT_EQ(State(kMaskConfinedGeometry), kItemDisabled) << "a T section";
  g.head.type = 1009;
  BoxPacketPut(&g, kGeometryRecordSize, 1, 1002, 1);
  EXPECT_EQ(State(kMaskConfinedGeometry), kItemEnabled);
  ConfinedConcreteData data{};
  data.s = 0.08;
  BoxPacketPut(&data, sizeof data, 1, 2011, 0);
  EXPECT_EQ(State(kMaskConfinedGeometry), kItemChecked);
  // The data are still in the box, but without the mode the item is disabled. The mode outweighs
  // the tick.
  DocSettings().confinedMode = 0;
  EXPECT_EQ(State(kMaskConfinedGeometry), kItemDisabled);
}

TEST_F(MenuTreeTest, CaptionsFillInTheirLiveNumbers) {
  // The captions are converted to code page 1252 so that they can be compared with plain string
  // literals and with Message.
  auto caption = [](int32_t id) {
    char16_t text[256];
    CaptionText(id, text, 256);
    return platform::Utf16ToCp1252(text);
  };
  CurrentLoadCondition() = 4;
  DocSettings().analysisType = 2;
  // The bending plane in the text follows the analysis type, and the number is the current load
  // condition. Type 5 below drops the plane.
  EXPECT_EQ(caption(10065), "Tensioni nella sezione, flessione retta nel piano yz: condizione di carico n. 4");
  DocSettings().analysisType = 3;
  EXPECT_EQ(caption(-10065), Message(10068, {4}));
  DocSettings().analysisType = 5;
  EXPECT_EQ(caption(10065), "Tensioni nella sezione: condizione di carico n. 4");
  EXPECT_EQ(caption(15004), "Tensioni condizione di carico n. 4");
  // Here the number comes from the id and not from the current condition, which is still 4: 19005
  // - 19000 = 5. A negative id is accepted and gives a different, longer text.
  EXPECT_EQ(caption(-19005), "Visualizza le tensioni della condizione di carico n. 5");
  EXPECT_EQ(caption(19060), Message(19001, {60}));
  // The ids stop at 60 like the submenu, and the next one yields an empty caption instead of a
  // wrong number.
  EXPECT_EQ(caption(19061), "");
  EXPECT_EQ(caption(16005), "Verifica a flessione");
  EXPECT_EQ(caption(16152), "Assegna le grandezze della sezione in calcestruzzo confinato");
}

// ---- print parts -----------------------------------------------------------

TEST_F(MenuTreeTest, PrintPartsComeOneByOneAfterTheSelection) {
  CommandOutput out;
  const uint32_t file = out.file();
  DocSettings().calcMethod = kMethodStaticProperties;  // whose results chapter has lines
  ResultsFlags() = 1;
  dialog.Expect(kMaskPrintSelection, 0, 0x23, Dialog::kForm).Click(2).Press(kDlgOk);
  // Index 0 starts a printout. The first call opens the selection dialog, writes nothing and moves
  // the index to 1.
  int32_t index = 0, title = 0, caption = 0;
  PrintPartNext(index, file, title, caption);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(out.TakeReport(), "");
  EXPECT_EQ(GV().printSelection[0], 0);
  EXPECT_EQ(GV().printSelection[1], 1);
  // The expected text is produced by calling the chapter directly. The check that it is not empty
  // matters, because two empty texts would compare equal and prove nothing.
  const std::string results = out.WrittenBy([] { ReportResultsChapterChecked(0); });
  ASSERT_NE(results, "");
  PrintPartNext(index, file, title, caption);
  // With the data part switched off the index jumps from 1 to 3, so the caller gets no empty part
  // in between.
  EXPECT_EQ(index, 3) << "data off: the results at once";
  EXPECT_EQ(title, 15002);
  EXPECT_EQ(caption, 15002);
  EXPECT_EQ(GV().openFile.outputFile, file);
  EXPECT_EQ(out.TakeReport(), results);
  PrintPartNext(index, file, title, caption);
  // After the results the index returns to 0, which tells the caller that the printout is
  // finished.
  EXPECT_EQ(index, 0);
  EXPECT_EQ(out.TakeReport(), "");

  // Both parts: the data with the banner first.
  GV().printSelection[0] = 1;
  // Starting at 1 skips the selection dialog, so the flags set by hand are used as they are.
  index = 1;
  PrintPartNext(index, file, title, caption);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(title, 15001);
  EXPECT_EQ(out.TakeReport(), out.WrittenBy([] {
    WriteTitleUnderlined(ReportBanner());
    ReportDataChapter(0);
  }));
  PrintPartNext(index, file, title, caption);
  EXPECT_EQ(index, 3);

  // A cancelled selection leaves the index at 0.
  dialog.Expect(kMaskPrintSelection, 0, 0x23, Dialog::kForm).Press(kDlgCancel);
  // Cancelling gives the same 0 as a finished printout, so a caller that loops until 0 stops in
  // both cases.
  index = 0;
  PrintPartNext(index, file, title, caption);
  EXPECT_EQ(index, 0);
}

}  // namespace
}  // namespace ek::test
