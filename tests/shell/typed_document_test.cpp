// Values typed into the program's own masks, as a user types them, through
// the form and the grid of the shell: what the document keeps of them, what
// the masks show of them when opened again, before and after the document
// was saved and opened again, and the static properties of a steel profile
// typed in the units of a new document.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "engine/section_props.h"
#include "input/action_masks.h"
#include "input/form_helpers.h"
#include "input/mask_callbacks.h"
#include "input/section_masks.h"
#include "resources/string_ids.h"
#include "shell/core/app.h"
#include "shell/core/document.h"
#include "shell/core/dynamic_menus.h"
#include "shell/core/form_model.h"
#include "shell/core/grid_core.h"
#include "shell/core/mask_dialog_core.h"
#include "store/box.h"
#include "store/element_record.h"
#include "store/units.h"
#include "tests/shell/grid_fakes.h"
#include "tests/shell/mask_dialog_fixture.h"
#include "tests/shell/shell_fixture.h"

namespace ek {
namespace {

// Items of the "&Inserisci" and "&Analisi" menus.
constexpr int32_t kMaterials = 10011;
constexpr int32_t kStaticProperties = 1;
// Fields of the masks (0-based): the steel box of the components; the
// polygon and the IPE-HE profile of the shapes; Xo of the profile's page.
constexpr int32_t kSteelBox = 0;
constexpr int32_t kStaticMethodRadio = 1;
constexpr int32_t kPolygonRadio = 3;
constexpr int32_t kProfileRadio = 16;

// One showing of a dialog: what the user does in it; its end code.
using Showing = std::function<int32_t(MaskRecord& mask, int32_t flags, bool grid)>;

// The action grids that end in a description: their packet, and the
// command that shows the grid.
struct ActionGrid {
  const char* name;
  int32_t packet;
  void (*show)(int32_t& out);
};
const ActionGrid kActionGrids[] = {
    {"load conditions", kPkLoadConditions, [](int32_t& out) { InputSVFMTA(out); }},
    {"axial forces", kPkAxialLevelsMta, [](int32_t& out) { InputNZDOMI(kMaskAxialLevelsMta, out); }},
    {"domain actions", kPkDomainActionsMta, [](int32_t& out) { InputSVDOMI(kMaskDomainActionsMta, out); }},
};

// The bytes of a packet of the document; empty when it is absent.
std::string PacketBytes(int32_t packet) {
  int32_t size = 0, items = 0, state = 0;
  const auto* data = static_cast<const char*>(BoxPacketGet(size, items, packet, state));
  return data == nullptr ? std::string() : std::string(data, static_cast<size_t>(size));
}

class TypedDocumentTest : public test::ShellFixture {
 protected:
  TypedDocumentTest() {
    // The commands without the reports and drawings, which are not what
    // this looks at.
    test::InstallApplicationCommands();
    // The units of a new document: those of the file the build ships.
    std::ifstream units(EK_AUTOLOAD_UNITS, std::ios::binary);
    EXPECT_TRUE(units) << EK_AUTOLOAD_UNITS;
    tree.Write("System/AutoLoad-EK.UdM", std::string(std::istreambuf_iterator<char>(units), {}));
    app.viewerLink = std::make_unique<test::RecordingLink>(link);
    host.showTextWindow = [](const std::string&, int32_t) {};
    shell.maskHandler = [this](MaskPointer mask, int32_t flags, bool grid) {
      if (showings.empty()) {
        ADD_FAILURE() << "a dialog that was not expected";
        return static_cast<int32_t>(kDlgCancel);
      }
      const Showing showing = std::move(showings.front());
      showings.pop_front();
      return showing(*static_cast<MaskRecord*>(mask), flags, grid);
    };
    EXPECT_TRUE(app.InitInstance(host, StartupOptions{ProgramFile(), {}}));
    app.OnFileNew();
  }
  ~TypedDocumentTest() override {
    EXPECT_TRUE(showings.empty()) << showings.size() << " dialogs expected were not shown";
    app.CloseAllDocuments();
    app.ExitInstance();
  }

  void Run(int32_t item, int32_t kind) {
    MenuItem chosen;
    chosen.itemId = item;
    DispatchDynamicCommand(*app.Frame(), &host, chosen, kind);
    EXPECT_TRUE(showings.empty()) << "the command did not show every dialog expected";
  }

  // A form: the user's work, then the button, which is to close it.
  void Form(std::function<void(FormModel&)> work, int32_t button) {
    showings.push_back([work = std::move(work), button](MaskRecord& mask, int32_t flags, bool grid) {
      EXPECT_FALSE(grid);
      FormModel form(mask, flags);
      form.LoadUnits();
      work(form);
      const int32_t code = form.Press(button).endCode;
      EXPECT_NE(code, 0) << "the form stayed open";
      return code != 0 ? code : static_cast<int32_t>(kDlgCancel);
    });
  }
  // A grid: the user's work, then the closing code (2 the cancel button).
  void Grid(std::function<void(MaskDialogCore&, GridCore&)> work, int32_t code) {
    showings.push_back([work = std::move(work), code](MaskRecord& mask, int32_t flags, bool grid) {
      EXPECT_TRUE(grid);
      test::FakeMaskHost dialog;
      test::FakeGridView view;
      MaskDialogCore core(mask, flags, dialog);
      GridCore g(core, view);
      core.AttachGrid(&g);
      g.Created(16, 8);
      g.SetGridRect({8, 8, 408, 208});
      g.OnSize();
      work(core, g);
      if (code == kDlgCancel) {
        core.Cancel();
      } else {
        core.CloseMask(code);
      }
      EXPECT_EQ(dialog.ended, code) << "the grid stayed open";
      return dialog.ended != 0 ? dialog.ended : static_cast<int32_t>(kDlgCancel);
    });
  }
  // The first page of the shapes: the radio clicked (-1 none), then Avanti.
  void ShapePage(int32_t radio) {
    Form(
        [radio](FormModel& f) {
          if (radio >= 0) {
            EXPECT_EQ(f.ClickButton(radio, true).check, 0);
          }
        },
        kFormNext);
  }
  // The steel element as the document holds it.
  static GeometryElement Steel() {
    GeometryElement e{};
    int32_t size = 0, items = 0, state = 0;
    const void* data = BoxPacketGet(size, items, kPkElementFirst, state);
    EXPECT_NE(data, nullptr);
    if (data != nullptr) std::memcpy(&e, data, std::min(sizeof e, static_cast<size_t>(size)));
    return e;
  }
  // The grid's text of a cell, as a paint asks for it.
  static std::string CellText(MaskDialogCore& core, int32_t row, int32_t field) {
    GridCellRequest request;
    request.row = row;
    request.column = field;
    core.OnGridRequest(GR_GET_TEXT, 0, &request);
    return request.text;
  }
  static bool TypeCell(MaskDialogCore& core, int32_t row, int32_t field, const std::string& text) {
    GridCellRequest request;
    request.row = row;
    request.column = field;
    request.text = text;
    return core.OnGridRequest(GR_SET_TEXT, 0, &request) == 1;
  }

  // A new document with a steel element.
  void SteelOnly() {
    Form([](FormModel& f) { EXPECT_EQ(f.ClickButton(kSteelBox, true).check, 0); }, kFormOk);
    Run(kMaskComponents, kInputMenu);
  }
  // Saved under a name, a new document, and the file opened again.
  void SaveAndReopen() {
    const std::string path = docs.File("typed.EK");
    ASSERT_TRUE(app.Document()->DoSave(path, true));
    app.OnFileNew();
    ASSERT_TRUE(app.OpenDocumentFile(path));
  }

  std::deque<Showing> showings;
  std::vector<std::string> link;
  CEKApp app;
  test::FakeHost host{app};
  test::TempDir docs;
};

// The typed text of every case goes into a length of the steel element: Xo
// of the IPE profile's page (a form) and the x of a polygon's first vertex
// (a grid), with the length unit of the case. The value is kept as typed,
// shown whole, and stays as it is through "Fine", a second "Fine" with no
// edit (the grid's cell gone over with its editor), the save and the
// opening again.
TEST_F(TypedDocumentTest, ATypedLengthIsKeptWholeThroughFineTheSaveAndTheOpening) {
  struct Case {
    uint8_t format;  // 1 fixed, 2 exponent
    uint8_t digits;
    const char* typed;
    double stored;
    const char* shown;
  };
  const Case cases[] = {
      {1, 3, "0.0071", 0.0071, "0.0071"},  // the lengths of a new document
      {1, 2, "1.23456", 1.23456, "1.23456"},
      {2, 2, "1.23456e-2", 1.23456e-2, "1.23456e-02"},
  };
  const char* const profile[] = {"0", "0.150", "0.0071", "0.300", "0.0107", "0.015"};
  for (const bool grid : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (grid ? "grid " : "form ") << c.typed);
      app.OnFileNew();
      UnitRecord& length = *UnitGroupRecord(kUnitLength);
      length.format = c.format;
      length.digits = c.digits;
      SteelOnly();
      auto stored = [&] { return grid ? Steel().vertices[0].Get().x : static_cast<double>(Steel().params[0]); };
      // Typed.
      if (grid) {
        ShapePage(kPolygonRadio);
        Grid(
            [&c](MaskDialogCore& core, GridCore&) {
              const char* const vertices[3][2] = {{c.typed, "-0.3"}, {"0.3", "0.3"}, {"-0.3", "0.3"}};
              for (int32_t r = 0; r < 3; ++r) {
                core.OnCommand(kCmdAppendRow);
                EXPECT_TRUE(TypeCell(core, r, 0, vertices[r][0]));
                EXPECT_TRUE(TypeCell(core, r, 1, vertices[r][1]));
              }
              EXPECT_EQ(CellText(core, 0, 0), c.shown);
            },
            kDlgFinish);
      } else {
        ShapePage(kProfileRadio);
        Form(
            [&c, &profile](FormModel& f) {
              EXPECT_TRUE(f.ParseFieldText(0, c.typed).accepted);
              for (int32_t i = 1; i <= 6; ++i) EXPECT_TRUE(f.ParseFieldText(i, profile[i - 1]).accepted) << i;
              EXPECT_EQ(f.GetFieldText(0), c.shown);
            },
            kFormFinish);
      }
      Run(kPageSteelSection, kInputMenu);
      EXPECT_EQ(stored(), c.stored) << "after Fine";
      // Opened again and finished without an edit.
      ShapePage(-1);
      if (grid) {
        Grid(
            [&c](MaskDialogCore& core, GridCore& g) {
              EXPECT_EQ(CellText(core, 0, 0), c.shown);
              g.MoveCursor(0, 0);
              g.OnDoubleClick();
              EXPECT_TRUE(g.Editing());
              g.OnGridEdit(GE_ENTER, 0);
            },
            kDlgFinish);
      } else {
        Form([&c](FormModel& f) { EXPECT_EQ(f.GetFieldText(0), c.shown); }, kFormFinish);
      }
      Run(kPageSteelSection, kInputMenu);
      EXPECT_EQ(stored(), c.stored) << "after a Fine without an edit";
      SaveAndReopen();
      EXPECT_EQ(stored(), c.stored) << "after the save and the opening";
      ShapePage(-1);
      if (grid) {
        Grid([&c](MaskDialogCore& core, GridCore&) { EXPECT_EQ(CellText(core, 0, 0), c.shown); }, kDlgCancel);
      } else {
        Form([&c](FormModel& f) { EXPECT_EQ(f.GetFieldText(0), c.shown); }, kFormWizardCancel);
      }
      Run(kPageSteelSection, kInputMenu);
    }
  }
}

// An IPE 300 (b 150, tw 7.1, h 300, tf 10.7, r 15 mm) typed in metres with
// the three decimals of a new document. By hand, with the four fillets
// (each (1 - π/4)·r² with its centroid 0.2234·r from its corner):
//   A   = 2·b·tf + (h - 2·tf)·tw + (4 - π)·r²                   = 53.81 cm²
//   Jyy = ∫y² dA = (b·h³ - (b - tw)·(h - 2·tf)³)/12 + fillets   = 8356 cm⁴
//   Jxx = ∫x² dA = (2·tf·b³ + (h - 2·tf)·tw³)/12 + fillets      = 603.8 cm⁴
// The rows of the action grids, each ending in its description, copied with
// the grid's own copy and pasted back over themselves: a row whose
// description is empty, one whose description holds a comma, and one whose
// description was pasted with a zero in it (what follows the zero is not
// kept, not even as bytes that no one sees). The paste gives every value
// back to its own cell, the rows stay byte for byte, and the document saved,
// opened again and saved again is the same file.
TEST_F(TypedDocumentTest, TheActionGridsPasteBackWhatTheyCopyAndTheDocumentKeepsItByteForByte) {
  int32_t out = 0;
  for (const ActionGrid& kind : kActionGrids) {
    SCOPED_TRACE(kind.name);
    app.OnFileNew();
    std::string before;
    Grid(
        [&](MaskDialogCore& core, GridCore& g) {
          const int32_t fields = core.FieldCount();
          const int32_t description = fields - 1;
          ASSERT_TRUE(IsTextKind(core.Mask().storage[description])) << "the grid ends in its description";
          const char* const numbers[] = {"1.5", "-2", "0.0071", "12.25"};
          for (int32_t r = 0; r < 3; ++r) {
            core.OnCommand(kCmdAppendRow);
            for (int32_t f = 0; f < description; ++f) ASSERT_TRUE(TypeCell(core, r, f, numbers[(r + f) % 4]));
          }
          ASSERT_TRUE(TypeCell(core, 1, description, "a,b"));
          // A description pasted with a zero in it ends at the zero.
          g.SetSelectionState(2, description, 0, 0, kSelectBlock);
          EXPECT_EQ(core.PasteText(std::string("n\0hidden\r\n", 10)), 0);
          const std::byte* cell = core.CellAddress(2, description);
          const int32_t bytes = core.Mask().bytes[description];
          EXPECT_EQ(CellText(core, 2, description), "n");
          for (int32_t b = 2; b < bytes; ++b) ASSERT_EQ(cell[b], std::byte{0}) << "a byte behind the text at " << b;
          // Every row and field copied and pasted back over itself.
          const std::byte* rows = core.CellAddress(0, 0);
          const size_t rowBytes = static_cast<size_t>(core.Mask().rowSize) * 3;
          before.assign(reinterpret_cast<const char*>(rows), rowBytes);
          g.SetSelectionState(0, 0, 2, fields - 1, kSelectBlock);
          const std::string copied = core.CopyText();
          EXPECT_EQ(core.PasteText(copied), 0) << copied;
          EXPECT_EQ(CellText(core, 0, description), "");
          EXPECT_EQ(CellText(core, 1, description), "a,b");
          EXPECT_EQ(std::string(reinterpret_cast<const char*>(core.CellAddress(0, 0)), rowBytes), before)
              << "the rows pasted back as they were copied";
        },
        kDlgOk);
    kind.show(out);
    EXPECT_EQ(out, 1);
    const std::string rows = PacketBytes(kind.packet);
    EXPECT_EQ(rows, before) << "the rows the grid closed on";
    SaveAndReopen();
    EXPECT_EQ(PacketBytes(kind.packet), rows) << "after the save and the opening";
    const std::string first = docs.Read("typed.EK");
    ASSERT_TRUE(app.Document()->DoSave(docs.File("again.EK"), true));
    EXPECT_EQ(docs.Read("again.EK"), first) << "saved again after the opening";
  }
}

// The description column alone of the action grids, copied with the grid's
// own copy: its line holds no tab, and pasted into the one column it is
// the description whole, commas and blanks kept (" " stays a blank), on the
// rows it came from (their descriptions changed meanwhile) and on others.
// The document keeps the texts byte for byte through the save and the
// opening again.
TEST_F(TypedDocumentTest, ADescriptionPastedIntoItsOwnColumnKeepsItsCommasAndItsBlanks) {
  int32_t out = 0;
  const std::string texts[] = {"a,b", "a, b, c", " "};
  const auto description = [](MaskDialogCore& core, int32_t row) {
    const int32_t field = core.FieldCount() - 1;
    return StoredTypedText(core.CellAddress(row, field), core.Mask().storage[field], core.Mask().bytes[field]);
  };
  for (const ActionGrid& kind : kActionGrids) {
    SCOPED_TRACE(kind.name);
    app.OnFileNew();
    Grid(
        [&](MaskDialogCore& core, GridCore& g) {
          const int32_t last = core.FieldCount() - 1;
          ASSERT_TRUE(IsTextKind(core.Mask().storage[last])) << "the grid ends in its description";
          for (int32_t r = 0; r < 6; ++r) {
            core.OnCommand(kCmdAppendRow);
            for (int32_t f = 0; f < last; ++f) ASSERT_TRUE(TypeCell(core, r, f, "1.5"));
          }
          for (int32_t r = 0; r < 3; ++r) ASSERT_TRUE(TypeCell(core, r, last, texts[r]));
          g.SetSelectionState(0, last, 2, 0, kSelectBlock);
          const std::string copied = core.CopyText();
          EXPECT_EQ(copied, "a,b\r\na, b, c\r\n \r\n");
          for (int32_t r = 0; r < 3; ++r) ASSERT_TRUE(TypeCell(core, r, last, "x"));
          EXPECT_EQ(core.PasteText(copied), 0) << "back on the rows it came from";
          g.SetSelectionState(3, last, 2, 0, kSelectBlock);
          EXPECT_EQ(core.PasteText(copied), 0) << "on the three rows after them";
          for (int32_t r = 0; r < 6; ++r) EXPECT_EQ(description(core, r), texts[r % 3]) << "row " << r + 1;
        },
        kDlgOk);
    kind.show(out);
    EXPECT_EQ(out, 1);
    const std::string rows = PacketBytes(kind.packet);
    SaveAndReopen();
    EXPECT_EQ(PacketBytes(kind.packet), rows) << "after the save and the opening";
    Grid(
        [&](MaskDialogCore& core, GridCore&) {
          ASSERT_EQ(core.RowCount(), 6);
          for (int32_t r = 0; r < 6; ++r) EXPECT_EQ(description(core, r), texts[r % 3]) << "row " << r + 1;
        },
        kDlgCancel);
    kind.show(out);
  }
}

// A circular field of 12 bars of 20 mm on a circle of 0.54 m, in the units
// of a new document, turned into the generic list: its bars lie at 30°
// steps on the radius 0.27 m, so their coordinates are computed (0.27·cos
// 60° is 0.13500000000000001, 0.27·cos 90° is 1.65e-17) and their areas are
// π/4·0.02² = 3.14159... cm². Every cell shows a whole text within its
// width, with the format's decimals (0.135, 0.000, 3.14); the editor opens
// on the whole value; Fine without an edit leaves every bar as it was.
TEST_F(TypedDocumentTest, ACircularFieldTurnedGenericShowsEveryCellWholeAndKeepsItsBars) {
  constexpr int32_t kConcreteBox = 1, kBarsBox = 3;  // the components' boxes of groups 2 and 4
  constexpr int32_t kRadioList = 3, kRadioFields = 4;  // the bar mask's first page
  Form(
      [](FormModel& f) {
        EXPECT_EQ(f.ClickButton(kConcreteBox, true).check, 0);
        EXPECT_EQ(f.ClickButton(kBarsBox, true).check, 0);
      },
      kFormOk);
  Run(kMaskComponents, kInputMenu);
  // The bars of the element, x, y and area, as the document holds them.
  const auto bars = [] {
    BarElement e{};
    int32_t size = 0, items = 0, state = 0;
    const void* data =
        BoxPacketGet(size, items, static_cast<int32_t>(kPkElementFirst) + static_cast<int32_t>(kGroupBars) - 1, state);
    if (data != nullptr) std::memcpy(&e, data, std::min(sizeof e, static_cast<size_t>(size)));
    std::vector<std::array<double, 3>> out;
    for (int32_t k = 0; k < std::clamp(e.head.items, 0, 1000); ++k) {
      const BarRow b = e.bars[k].Get();
      out.push_back({b.x, b.y, b.area});
    }
    return out;
  };
  // The field typed.
  Form([](FormModel& f) { EXPECT_EQ(f.ClickButton(kRadioFields, true).check, 0); }, kFormNext);
  Grid(
      [](MaskDialogCore& core, GridCore&) {
        core.OnCommand(kCmdAppendRow);
        const char* const field[] = {"3", "12", "20", "0", "0", "0.54", "0.54"};
        for (int32_t f = 0; f < 7; ++f) EXPECT_TRUE(TypeCell(core, 0, f, field[f])) << f;
      },
      kDlgFinish);
  int32_t finished = 0;
  InputSezArmCmd(10004, finished);
  ASSERT_EQ(finished, 1);
  const std::vector<std::array<double, 3>> generated = bars();
  ASSERT_EQ(generated.size(), 12u);
  // Turned into the generic list and finished without an edit.
  Form([](FormModel& f) { EXPECT_EQ(f.ClickButton(kRadioList, true).check, 0); }, kFormNext);
  Grid(
      [](MaskDialogCore& core, GridCore& g) {
        ASSERT_EQ(core.RowCount(), 12);
        EXPECT_EQ(core.Unit(0).format, "%.3f") << "the lengths of a new document";
        // A character as wide as the grid's average one.
        const auto measure = [&g](std::string_view t) { return static_cast<int32_t>(t.size()) * g.CharWidth(); };
        const std::vector<GridPaintOp> ops = g.Paint({0, 0, 2000, 2000}, false, measure);
        // Each visible cell's text is whole and within its width.
        const int32_t cells = test::ExpectCellsWhole(g, ops, 12, 3, measure, [&core](int32_t r, int32_t c) {
          return core.ShownCellForms(r, c);
        });
        EXPECT_GE(cells, 3 * 6) << "the rows in sight";
        // By hand: bar 3 at 60°, bar 4 at 90°, every area pi/4 x 2² cm².
        EXPECT_EQ(core.ShownCellForms(2, 0).front(), "0.135");
        EXPECT_EQ(core.ShownCellForms(3, 0).front(), "0.000");
        EXPECT_EQ(core.ShownCellForms(3, 1).front(), "0.270");
        EXPECT_EQ(core.ShownCellForms(0, 2).front().substr(0, 4), "3.14");
        // The editor opens on the whole value, and Enter leaves it as it was.
        g.MoveCursor(2, 0);
        g.OnDoubleClick();
        ASSERT_TRUE(g.Editing());
        EXPECT_EQ(CellText(core, 2, 0), core.GetCellText(2, 0));
        g.OnGridEdit(GE_ENTER, 0);
      },
      kDlgFinish);
  InputSezArmCmd(10004, finished);
  ASSERT_EQ(finished, 1);
  const std::vector<std::array<double, 3>> kept = bars();
  ASSERT_EQ(kept.size(), 12u);
  for (size_t k = 0; k < 12; ++k) {
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(kept[k][i], generated[k][i]) << "bar " << k + 1 << " value " << i;
  }
}

// The allowable-stress concrete page with AUTO SET: Rck 40 N/mm² typed, the
// box ticked. By hand E = 5700·√40 = 36049.965 N/mm², σc = 6 + (40 - 15)/4
// = 12.25 N/mm². The computed E shows as its format says (a new document's
// moduli have no decimals), and the whole value is the edit's when it takes
// the focus.
TEST_F(TypedDocumentTest, TheAutoSetConcretePageShowsItsComputedValuesAsTheirFormatSays) {
  constexpr int32_t kConcreteBox = 1, kMtaRadio = 2;
  constexpr int32_t kAutoSet = 2, kRck = 3, kE = 4, kSigmaMinus = 6;
  Form([](FormModel& f) { EXPECT_EQ(f.ClickButton(kConcreteBox, true).check, 0); }, kFormOk);
  Run(kMaskComponents, kInputMenu);
  Form([](FormModel& f) { EXPECT_NE(f.ClickButton(kMtaRadio, true).check, 1); }, kFormOk);
  Run(kMaskCalcSetup, kInputMenu);
  double e = 0.0;
  Form(
      [&e](FormModel& f) {
        EXPECT_EQ(f.Unit(kE).format, "%.0f") << "the moduli of a new document";
        EXPECT_EQ(f.Unit(kE).symbol, "N/mm\xB2");
        EXPECT_NE(f.ParseFieldText(kRck, "40").check, 1);
        EXPECT_NE(f.ClickButton(kAutoSet, true).check, 1);
        e = ReadBytes<double>(f.FieldAddress(kE));
        EXPECT_NEAR(e, 5700.0 * std::sqrt(40.0) * 1e6, 1.0);
        const std::vector<std::string> shown = f.FieldTextForms(kE);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front(), "36050");
        EXPECT_EQ(f.FieldTextForms(kRck).front(), "40.00");
        EXPECT_EQ(f.FieldTextForms(kSigmaMinus).front(), "-12.25");
        // The edit with the focus: the whole value, to its 15th digit; left
        // untouched it is not read back, and E keeps its last bit.
        EXPECT_EQ(f.GetFieldText(kE), "36049.9653259195");
        EXPECT_NE(f.ParseFieldText(kE, f.GetFieldText(kE)).check, 1);
        EXPECT_EQ(ReadBytes<double>(f.FieldAddress(kE)), e);
      },
      kFormFinish);
  Run(kMaterials, kInputMenu);
}

TEST_F(TypedDocumentTest, AnIpe300TypedInMetresHasTheStaticPropertiesOfItsTables) {
  SteelOnly();
  ShapePage(kProfileRadio);
  Form(
      [](FormModel& f) {
        EXPECT_EQ(f.Unit(2).format, "%.3f") << "the lengths of a new document";
        const char* const typed[] = {"0", "0", "0.150", "0.0071", "0.300", "0.0107", "0.015"};
        for (int32_t i = 0; i < 7; ++i) EXPECT_TRUE(f.ParseFieldText(i, typed[i]).accepted) << i;
        EXPECT_EQ(f.GetFieldText(3), "0.0071");
        EXPECT_EQ(f.GetFieldText(5), "0.0107");
      },
      kFormFinish);
  Run(kPageSteelSection, kInputMenu);
  // The static properties as the method, and its materials (the steel is
  // the reference of the homogenisation) confirmed.
  Form([](FormModel& f) { EXPECT_NE(f.ClickButton(kStaticMethodRadio, true).check, 1); }, kFormOk);
  Run(kMaskCalcSetup, kInputMenu);
  Form([](FormModel&) {}, kFormOk);
  Run(kMaterials, kInputMenu);
  Run(kStaticProperties, kCalculationMenu);
  StaticPropertiesRecord r{};
  int32_t size = 0, items = 0, state = 0;
  const void* p = BoxPacketGet(size, items, kPkStaticProperties, state);
  std::string shown;
  for (const test::RecordedStream& m : shell.streams) shown += m.text;
  ASSERT_NE(p, nullptr) << "no static properties: " << shown;
  std::memcpy(&r, p, std::min(sizeof r, static_cast<size_t>(size)));
  EXPECT_NEAR(r.A, 53.81e-4, 53.81e-4 * 1e-3);
  EXPECT_NEAR(r.Jyy, 8356e-8, 8356e-8 * 1e-3);
  EXPECT_NEAR(r.Jxx, 603.8e-8, 603.8e-8 * 1e-3);
}

}  // namespace
}  // namespace ek
