/*
 * Runs the geometry, bar and tendon commands of a section against a scripted dialog and looks at
 * what they leave in the document. A test first queues the pages it expects, with the clicks,
 * values and buttons for them, and the answers to message boxes; then it calls the command, which
 * plays the queue. Edits live in a working element until Finish stores them in a packet numbered
 * 9000 below the command, so 10002 writes 1002. Other tests skip the dialog and call the mask
 * builder or the page check directly on elements built by hand.
 */
#include "input/section_masks.h"
#include "resources/string_ids.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/shapes.h"
#include "input/mask_callbacks.h"
#include "input/working_elements.h"
#include "store/box.h"
#include "store/units.h"
#include "tests/input/mask_fixture.h"

namespace ek::test {
namespace {

// Fields of the geometry selection page: the box, name, description, then
// one radio per shape in the order 1001-1006, 1014, 1007-1013.
constexpr int32_t kFieldLoadBox = 1;
// Field numbers are 1-based, as the cell functions and the script use them, while the arrays of a
// MaskRecord are 0-based: field f has its style in styles[f - 1].
constexpr int32_t kFieldName = 2;
constexpr int32_t kFieldDescription = 3;
// The radio numbers follow from the order above: 1003 is the third shape, so 4 + 2 = 6. Shape 1014
// sits at field 10 and pushes 1007 to 11, which puts 1008 at 12 and 1009 at 13.
constexpr int32_t kRadioPolygon = 4;
constexpr int32_t kRadioRectangleXY = 6;
constexpr int32_t kRadioT = 7;
constexpr int32_t kRadioInscribed = 12;
constexpr int32_t kRadioCircle = 13;

// Fixture for the section commands. StoreRectangle gives a test a document that already holds a
// concrete section, for cases where a page must open on existing data.
class SectionMaskTest : public MaskTest {
 protected:
  // Command 10002 of a new document: a rectangle symmetric about both axes,
  // B 0.25, H 0.6.
  void StoreRectangle() {
    dialog.Expect(kMaskGeometry, 0, kShowFirstPage, Dialog::kForm).Click(kRadioRectangleXY).Press(kDlgNext);
    // Fields 1 and 2, the origin Xo and Yo, are left alone and stay 0, so the rectangle is centred
    // on the origin.
    dialog.Expect(kMaskGeometry, 1003, kShowLastPage, Dialog::kForm).Set(1, 3, 0.25).Set(1, 4, 0.6).Press(kDlgFinish);
    int32_t finished = -1;
    InputSezGeoCmd(10002, finished);
    // A failed ASSERT leaves this helper only, not the test that called it; the test would go on
    // without a stored section.
    ASSERT_EQ(finished, 1);
  }
};

TEST_F(SectionMaskTest, RectangleOfANewConcreteSection) {
  // Set beforehand so that the 0 expected at the end proves that storing a concrete section
  // withdraws the confirmation.
  MaterialsConfirmed() = 1;
  dialog.Expect(kMaskGeometry, 0, kShowFirstPage, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.headerCount, 1);
        EXPECT_EQ(m.headerIds[0], 10002);
        EXPECT_EQ(m.options, 0);
        // The selection page of the bars has 2 radios and a row of 182 bytes. This one has 14, so
        // 12 more cells of 4 bytes give 182 + 48 = 230.
        EXPECT_EQ(m.rowSize, 230);
        EXPECT_EQ(m.fieldCount, 17);
        EXPECT_EQ(IntCell(m, 1, kFieldLoadBox), 0);
        EXPECT_EQ(TextCell(m, 1, kFieldName), u"");
        EXPECT_EQ(TextCell(m, 1, kFieldDescription), u"");
        // On a new document no shape is preselected: the 14 radios in fields 4 to 17 are clear,
        // which is why Next needs a click first.
        for (int32_t f = kRadioPolygon; f <= 17; ++f) EXPECT_EQ(IntCell(m, 1, f), 0) << f;
        // Only the first radio carries the style that opens the group. The last one, field 17 at
        // index 16, still belongs to it, so the shapes exclude each other.
        EXPECT_EQ(m.styles[3], kStyleRadioFirst);
        EXPECT_EQ(m.styles[16], kStyleRadioNext);
        // Label and help identifiers come in pairs here, the help being the label plus 1. The
        // parameter pages use another rule, label plus 100.
        EXPECT_EQ(m.labelIds[kRadioRectangleXY - 1], 16511);
        EXPECT_EQ(m.helpIds[kRadioRectangleXY - 1], 16512);
      })
      .Click(kRadioRectangleXY)
      .Press(kDlgNext);
  dialog.Expect(kMaskGeometry, 1003, kShowLastPage, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        // The second page adds a header line naming the shape, 18053 for the rectangle, below the
        // one of the command.
        EXPECT_EQ(m.headerCount, 2);
        EXPECT_EQ(m.headerIds[1], 18053);
        EXPECT_EQ(m.fieldCount, 4);
      })
      .Set(1, 3, 0.25)
      .Set(1, 4, 0.6)
      .Press(kDlgFinish);
  int32_t finished = -1;
  InputSezGeoCmd(10002, finished);
  EXPECT_EQ(finished, 1);

  PacketDescriptor d;
  // Command 10002 writes packet 1002. The descriptor is fetched with it because size, item count
  // and state are kept outside the record.
  const GeometryElement g = Stored<GeometryElement>(1002, &d);
  EXPECT_EQ(d.size, 3020);
  EXPECT_EQ(d.items, 1);
  EXPECT_EQ(d.state, 1);
  EXPECT_EQ(g.head.type, 1003);
  // For a parametric shape head.rows counts the parameters (Xo, Yo, B, H) and head.items the
  // vertices generated from them. Both are 4 here by coincidence; a circle has 3 and 80.
  EXPECT_EQ(g.head.rows, 4);
  ASSERT_EQ(g.head.items, 4);
  // The corners lie at ±B/2 = ±0.125 and ±H/2 = ±0.3 and run counterclockwise from the positive
  // quadrant. The order matters, since a clockwise outline gives a negative area and is refused by
  // the polygon page.
  const Vertex expected[4] = {{0.125, 0.3}, {-0.125, 0.3}, {-0.125, -0.3}, {0.125, -0.3}};
  for (int32_t i = 0; i < 4; ++i) {
    const Vertex v = g.vertices[i];
    EXPECT_NEAR(v.x, expected[i].x, 1e-12) << i;
    EXPECT_NEAR(v.y, expected[i].y, 1e-12) << i;
  }
  EXPECT_EQ(MaterialsConfirmed(), 0);
  EXPECT_TRUE(shell.boxes.empty());
}

// Cancel must leave the stored record identical byte for byte, although the working element was
// already edited by then.
TEST_F(SectionMaskTest, CancelOnTheSecondPageChangesNothing) {
  StoreRectangle();
  const GeometryElement before = Stored<GeometryElement>(1002);
  // Has to follow StoreRectangle, because storing the section sets the flag back to 0.
  MaterialsConfirmed() = 1;
  dialog.Expect(kMaskGeometry, 0, kShowFirstPage, Dialog::kForm)
      .Inspect([](MaskRecord& m) { EXPECT_EQ(IntCell(m, 1, kRadioRectangleXY), 1); })
      .Press(kDlgNext);
  dialog.Expect(kMaskGeometry, 1003, kShowLastPage, Dialog::kForm)
      .Inspect([](MaskRecord& m) { EXPECT_EQ(RealCell(m, 1, 3), 0.25); })
      .Set(1, 3, 1.0)
      .Press(kDlgCancel);
  int32_t finished = -1;
  InputSezGeoCmd(10002, finished);
  EXPECT_EQ(finished, 0);
  const GeometryElement after = Stored<GeometryElement>(1002);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_EQ(MaterialsConfirmed(), 1);
}

TEST_F(SectionMaskTest, NextWithoutAShapeKeepsTheSelectionPageOpen) {
  // One answer for one box: Next without a shape reports the missing kind, while the Cancel after
  // it shows no message.
  shell.AnswerBoxes({kIdOk});
  dialog.Expect(kMaskGeometry, 0, kShowFirstPage, Dialog::kForm).PressKeptOpen(kDlgNext).Press(kDlgCancel);
  int32_t finished = -1;
  EXPECT_EQ(FatalIdentifier([&] { InputSezGeoCmd(kPageSteelSection, finished); }), "");
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(kStrNoGeometryKind)});
  // The steel command writes packet 1001, so that is the packet that must not exist.
  EXPECT_EQ(BoxFindPacket(DocumentBox(), 1001), 0);
}

// A page whose check finds an error stays open until the value is mended;
// nothing it refused reaches the document.
TEST_F(SectionMaskTest, CircleWithoutDiameterStaysOpenUntilMended) {
  // Two answers, because Finish and Back each run the check of the page and each reports the
  // missing diameter.
  shell.AnswerBoxes({kIdOk, kIdOk});
  // D is never typed before the first Finish, so its cell raises no message of its own and the
  // boxes hold the page's findings alone.
  dialog.Expect(kMaskGeometry, 0, kShowFirstPage, Dialog::kForm).Click(kRadioCircle).Press(kDlgNext);
  dialog.Expect(kMaskGeometry, 1009, kShowLastPage, Dialog::kForm)
      .Inspect([](MaskRecord& m) { EXPECT_EQ(m.rowSize, 24); })
      .PressKeptOpen(kDlgFinish)
      .Inspect([](MaskRecord&) {
        // Looked up while the page is still open, since the Finish at the end of the script does
        // store the packet.
        EXPECT_EQ(BoxFindPacket(DocumentBox(), 1002), 0) << "nothing stored meanwhile";
        EXPECT_EQ(ControlFault().field, 3) << "the page goes back to D";
      })
      .PressKeptOpen(kDlgBack)
      .Set(1, 3, 0.5)
      .Press(kDlgFinish);
  int32_t finished = -1;
  InputSezGeoCmd(10002, finished);
  EXPECT_EQ(finished, 1);
  // The number in the text is the 1-based field of the parameter: Xo is 1, Yo is 2 and D is 3.
  const std::string zeroD = Ansi("Riga 3: assegnare un valore maggiore di zero");
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{zeroD, zeroD}));
  const GeometryElement g = Stored<GeometryElement>(1002);
  EXPECT_EQ(g.head.rows, 3);
  // The parameters are kept in a byte-based type, hence the explicit conversion to double before
  // the comparison.
  EXPECT_EQ(double(g.params[2]), 0.5);
  EXPECT_EQ(g.head.items, 80);
}

// Every parameter page: a parameter that is not above zero keeps the page
// open with its message; mended, the page finishes and stores the shape.
TEST_F(SectionMaskTest, EveryParameterPageStaysOpenOnItsError) {
  // One run of a parameter page: which radio opens it, how many fields it has and which of them is
  // first typed as 0.
  struct Page {
    int32_t radio;
    int32_t shape;
    int32_t fields;
    int32_t wrong;  // the 1-based field set to 0
  };
  // Shapes 1007 and 1013 appear twice, with two different wrong fields. No entry has field 1 or 2
  // wrong, because the origin may be 0 or negative.
  const Page pages[] = {{5, 1002, 4, 4},  {6, 1003, 4, 3},  {7, 1004, 6, 6},   {8, 1005, 6, 5},   {9, 1006, 6, 4},
                        {10, 1014, 6, 3}, {11, 1007, 10, 10}, {11, 1007, 10, 7}, {12, 1008, 4, 3},  {13, 1009, 3, 3},
                        {14, 1010, 4, 4}, {15, 1011, 4, 4},  {16, 1012, 6, 6},  {17, 1013, 7, 7}, {17, 1013, 7, 5}};
  // Valid values: every size 1, the inner diameters of the rings 0.5.
  auto Valid = [](int32_t shape, int32_t field) {
    // A ring needs its inner diameter strictly below the outer one. With 1 everywhere the page
    // would add the inner-diameter message to the one expected, so field 4 of 1011 and fields 5
    // and 6 of 1012 get 0.5.
    const bool inner = (shape == 1011 && field == 4) || (shape == 1012 && field >= 5);
    return inner ? 0.5 : 1.0;
  };
  // The first pass opens on a rectangle, the later ones on the shape stored by the pass before.
  // Typing the sizes from field 3 on makes the outcome independent of what was there.
  StoreRectangle();
  for (const Page& p : pages) {
    SCOPED_TRACE(testing::Message() << p.shape << " field " << p.wrong);
    // The box texts gather over the whole test and are compared as a complete list, so each pass
    // starts from an empty one.
    shell.boxes.clear();
    shell.AnswerBoxes({kIdOk, kIdOk});
    dialog.Expect(kMaskGeometry, 0, kShowFirstPage, Dialog::kForm).Click(p.radio).Press(kDlgNext);
    // The script is held by reference because the number of cells to fill depends on the shape;
    // the steps are added in the loop and in the chain after it.
    ScriptedDialog::Script& page = dialog.Expect(kMaskGeometry, p.shape, kShowLastPage, Dialog::kForm);
    // Six vertices for the inscribed polygon.
    for (int32_t f = 3; f <= p.fields; ++f) {
      if (p.shape == 1008 && f == 4) {
        // The vertex count is an integer cell, so an integer is passed instead of a double.
        page.Set(1, f, int64_t{6});
      } else {
        // The cell itself refuses the 0 and shows the first box. The value stays in the row all
        // the same, and so Finish finds it again and shows the second.
        page.Set(1, f, f == p.wrong ? 0.0 : Valid(p.shape, f), f == p.wrong ? Answer::kRefused : Answer::kAccepted);
      }
    }
    // Finish is pressed twice on the same page: the first time the check keeps it open, the second
    // time, with the field mended, it closes and stores.
    page.PressKeptOpen(kDlgFinish).Set(1, p.wrong, Valid(p.shape, p.wrong)).Press(kDlgFinish);
    int32_t finished = -1;
    InputSezGeoCmd(10002, finished);
    EXPECT_EQ(finished, 1);
    // The cell's own message, then the page's.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Message(kStrPositive), Message(kStrRowNotPositive, {p.wrong})}));
    const GeometryElement g = Stored<GeometryElement>(1002);
    EXPECT_EQ(g.head.type, p.shape);
    // Proves that the mended value was stored and not the refused 0; the field is 1-based and the
    // parameter index 0-based.
    EXPECT_GT(double(g.params[p.wrong - 1]), 0.0);
  }
}

// Values the engine cannot integrate: B of the rectangle (a length that must
// be above zero, in metres here) is refused at the cell with its bounds, the
// page stays open with its line's error, and cancelled, nothing is stored.
TEST_F(SectionMaskTest, ExtremeValuesAreRefusedAndNothingIsStored) {
  // The bounds in the messages are written with their unit, so the unit records have to exist
  // before a cell composes its text.
  InitUnitRecords();  // the units a program starts with: m, N
  const std::string bounds = Ansi("Assegnare un valore compreso tra 1.00E-06 m e 10000.00 m");
  const std::string outside = Ansi("Riga 3: valore oltre i limiti ammessi");
  struct Case {
    double b;
    std::string cell;
    std::string page;
  };
  // For -1e30 the cell complains of the sign but the page of the limits: the page tests the size
  // of the number before its sign. A value such as -1, whose size is within the limits, gets the
  // not-positive message from the page.
  const Case cases[] = {
      {1e308, bounds, outside},
      {1e154, bounds, outside},
      {1e30, bounds, outside},
      {-1e30, Message(kStrPositive), outside},
      {1e-300, bounds, outside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.b);
    shell.boxes.clear();
    shell.AnswerBoxes({kIdOk, kIdOk});
    dialog.Expect(kMaskGeometry, 0, kShowFirstPage, Dialog::kForm).Click(kRadioRectangleXY).Press(kDlgNext);
    dialog.Expect(kMaskGeometry, 1003, kShowLastPage, Dialog::kForm)
        .Set(1, 3, c.b, Answer::kRefused)
        .Set(1, 4, 0.5)
        .PressKeptOpen(kDlgFinish)
        .Inspect([](MaskRecord&) {
          // The row counts from 1 too; a parameter page has a single row, so B is row 1, field 3.
          EXPECT_EQ(ControlFault().row, 1);
          EXPECT_EQ(ControlFault().field, 3);
        })
        .Press(kDlgCancel);
    int32_t finished = -1;
    InputSezGeoCmd(10002, finished);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{c.cell, c.page}));
    // Cancel ends every case, so the document stays without a concrete section and the next case
    // again opens on an empty selection page.
    EXPECT_EQ(BoxFindPacket(DocumentBox(), 1002), 0);
  }
  // A vertex coordinate may be of either sign, within the lengths.
  shell.boxes.clear();
  // Again one box from the cell and one from the page. The -1e4 in column 2 raises neither, which
  // shows that the limit itself is still allowed.
  shell.AnswerBoxes({kIdOk, kIdOk});
  dialog.Expect(kMaskGeometry, 0, kShowFirstPage, Dialog::kForm).Click(kRadioPolygon).Press(kDlgNext);
  dialog.Expect(kMaskGeometry, 1001, kShowLastPage, Dialog::kGrid)
      .Append()
      .Set(1, 1, -1e30, Answer::kRefused)
      .Set(1, 2, -1e4)
      .PressKeptOpen(kDlgFinish)
      .Press(kDlgCancel);
  int32_t finished = -1;
  InputSezGeoCmd(10002, finished);
  EXPECT_EQ(finished, 0);
  // A coordinate has a range symmetric about zero, whereas a length starts at 1.00E-06 m. The page
  // names row and column here because a polygon has many rows.
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Ansi("Assegnare un valore compreso tra -10000.00 m e 10000.00 m"),
                                                  Ansi("Riga 1, colonna 1: valore oltre i limiti ammessi")}));
  EXPECT_EQ(BoxFindPacket(DocumentBox(), 1002), 0);
}

// Xo moves the whole polygon, so the first vertex also checks that the origin is added after the
// radius is scaled. Command 10003 writes packet 1003.
TEST_F(SectionMaskTest, CircleStoresTheGeneratedPolygon) {
  dialog.Expect(kMaskGeometry, 0, kShowFirstPage, Dialog::kForm).Click(kRadioCircle).Press(kDlgNext);
  dialog.Expect(kMaskGeometry, 1009, kShowLastPage, Dialog::kForm)
      .Set(1, 1, 1.0)
      .Set(1, 3, 0.5)
      .Press(kDlgFinish);
  int32_t finished = -1;
  InputSezGeoCmd(10003, finished);
  EXPECT_EQ(finished, 1);
  const GeometryElement g = Stored<GeometryElement>(1003);
  EXPECT_EQ(g.head.rows, 3);
  ASSERT_EQ(g.head.items, 80);
  // The first vertex on the positive x side, the radius enlarged by k(80).
  const Vertex first = g.vertices[0];
  // The factor is sqrt((2π/80) / sin(2π/80)), which gives the 80-sided polygon the same area as
  // the circle. With D 0.5 the vertex lies at 1 + 1.000514 · 0.25 = 1.250129.
  EXPECT_NEAR(first.x, 1.0 + 1.0005142798294826 * 0.25, 1e-12);
  EXPECT_NEAR(first.y, 0.0, 1e-12);
}

// Errors of a polygon are listed in a text stream and not in a message box, which is why the cases
// look at shell.streams.
TEST_F(SectionMaskTest, ClockwisePolygonStaysOpenWithItsErrors) {
  struct Case {
    int32_t command;
    std::vector<Vertex> vertices;
    std::string errors;
  };
  const std::string area = Message(kStrAreaNotPositive) + "\r\n" + Message(kStrJxxNotPositive) + "\r\n" +
                           Message(kStrJyyNotPositive) + "\r\n";
  // The square is listed clockwise, so its area comes out as -1 and the moments are negative: 3
  // errors. Two points enclose nothing, so the same three values are 0 and the vertex count adds a
  // fourth error.
  const std::vector<Case> cases = {
      {10001, {{0.5, 0.5}, {0.5, -0.5}, {-0.5, -0.5}, {-0.5, 0.5}}, area + "\r\n" + Ansi("Riscontrati 3 errori nei dati\r\n")},
      {10003, {{0.0, 0.0}, {1.0, 1.0}},
       area + Ansi("Il numero dei vertici dichiarato è minore di 3 o maggiore di 162\r\n\r\n"
                   "Riscontrati 4 errori nei dati\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vertices.size());
    shell.streams.clear();
    dialog.Expect(kMaskGeometry, 0, kShowFirstPage, Dialog::kForm).Click(kRadioPolygon).Press(kDlgNext);
    ScriptedDialog::Script& grid = dialog.Expect(kMaskGeometry, 1001, kShowLastPage, Dialog::kGrid);
    for (size_t i = 0; i < c.vertices.size(); ++i) {
      const auto row = static_cast<int32_t>(i + 1);
      // Append has to come before Set, because the grid of a new document has no row to write to;
      // rows count from 1.
      grid.Append().Set(row, 1, c.vertices[i].x).Set(row, 2, c.vertices[i].y);
    }
    grid.PressKeptOpen(kDlgFinish).Press(kDlgCancel);
    int32_t finished = -1;
    InputSezGeoCmd(c.command, finished);
    EXPECT_EQ(finished, 0);
    // One stream for two buttons: Finish runs the check, Cancel leaves without it.
    ASSERT_EQ(shell.streams.size(), 1u);
    EXPECT_EQ(shell.streams[0].captionId, kCaptionDataCheck);
    EXPECT_EQ(shell.streams[0].text, c.errors);
    EXPECT_EQ(BoxFindPacket(DocumentBox(), c.command - 9000), 0) << "cancel stores nothing";
  }
}

TEST_F(SectionMaskTest, PolygonPageShowsTheVerticesOfTheShape) {
  // The polygon page opens on the vertices generated for the stored rectangle, so a parametric
  // shape can be carried on as a free outline.
  StoreRectangle();
  dialog.Expect(kMaskGeometry, 0, kShowFirstPage, Dialog::kForm).Click(kRadioPolygon).Press(kDlgNext);
  dialog.Expect(kMaskGeometry, 1001, kShowLastPage, Dialog::kGrid)
      .Inspect([](MaskRecord& m) {
        EXPECT_EQ(m.options, 237);
        EXPECT_EQ(m.maxRows, 162);
        EXPECT_EQ(m.headerCount, 3);
        EXPECT_EQ(m.headerIds[2], kStrPolygonVertices);
        ASSERT_EQ(m.rowCount, 4);
        EXPECT_EQ(RealCell(m, 1, 1), 0.125);
        EXPECT_EQ(RealCell(m, 4, 2), -0.3);
      })
      .Symmetry(1, 1, 3)
      .Inspect([](MaskRecord& m) {
        // The rectangle is already symmetric: the row count and the cells looked at are the same
        // as before the command.
        ASSERT_EQ(m.rowCount, 4);
        EXPECT_EQ(RealCell(m, 2, 1), -0.125);
        EXPECT_EQ(RealCell(m, 3, 2), -0.3);
      })
      .Press(kDlgFinish);
  int32_t finished = -1;
  InputSezGeoCmd(10002, finished);
  EXPECT_EQ(finished, 1);
  const GeometryElement g = Stored<GeometryElement>(1002);
  // The outline is unchanged but the type is now 1001: from here on the section is a polygon and
  // no longer a rectangle with B and H.
  EXPECT_EQ(g.head.type, 1001);
  EXPECT_EQ(g.head.items, 4);
}

TEST_F(SectionMaskTest, InscribedPolygonOfTooManyVertices) {
  shell.AnswerBoxes({kIdOk, kIdOk});
  dialog.Expect(kMaskGeometry, 0, kShowFirstPage, Dialog::kForm).Click(kRadioInscribed).Press(kDlgNext);
  dialog.Expect(kMaskGeometry, 1008, kShowLastPage, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        // Three reals of 8 bytes and one 4-byte count: 3 · 8 + 4 = 28, where four reals would need
        // 32.
        EXPECT_EQ(m.rowSize, 28);
        EXPECT_EQ(m.storage[3], kStorageInt4);
        EXPECT_EQ(m.styles[3], kStyleVertexCount);
        EXPECT_EQ(m.widths[3], 8);
      })
      .Set(1, 3, 1.0)
      .Set(1, 4, 500, Answer::kRefused)  // the refused value stays in the row
      .PressKeptOpen(kDlgFinish)
      .Press(kDlgCancel);
  int32_t finished = -1;
  InputSezGeoCmd(kPageSteelSection, finished);
  EXPECT_EQ(finished, 0);
  // The cell states the range from 3 to 162, while the page's message takes just the upper limit
  // as its argument. 162 is also the row limit of the polygon grid.
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Ansi("Assegnare un valore compreso tra 3 e 162"),
                                                  Message(kStrVertexCount, {162})}));
  EXPECT_EQ(BoxFindPacket(DocumentBox(), 1001), 0);
}

TEST_F(SectionMaskTest, ParameterPagesByShape) {
  struct Page {
    int32_t shape;
    int32_t name;
    int32_t rowBytes;
    int32_t fields;
  };
  // The row is 8 bytes for each field, except for 1008 with its 4-byte count: 28 instead of 32.
  // The name identifiers follow the order of the radios, so 1014 takes 18057 between 1006 and
  // 1007.
  const Page pages[] = {{1002, 18052, 32, 4}, {1003, 18053, 32, 4}, {1004, 18054, 48, 6}, {1005, 18055, 48, 6},
                        {1006, 18056, 48, 6}, {1014, 18057, 48, 6}, {1007, 18058, 80, 10}, {1008, 18059, 28, 4},
                        {1009, 18060, 24, 3}, {1010, 18061, 32, 4}, {1011, 18062, 32, 4}, {1012, 18063, 48, 6},
                        {1013, 18064, 56, 7}};
  for (const Page& p : pages) {
    SCOPED_TRACE(p.shape);
    // The mask builder takes the shape from the working element and not from an argument, so the
    // type has to be set before the call.
    WorkingGeometry().head.type = p.shape;
    // A cleared mask for each shape, so that nothing left by the previous one can satisfy a
    // comparison.
    MaskRecord m{};
    InputSezGeo_Mask(m, 1, kPageSteelSection);
    EXPECT_EQ(m.maskId, kMaskGeometry);
    EXPECT_EQ(m.page, p.shape);
    EXPECT_EQ(m.options, 0);
    EXPECT_EQ(m.headerIds[0], kPageSteelSection);
    EXPECT_EQ(m.headerIds[1], p.name);
    EXPECT_EQ(m.rowSize, p.rowBytes);
    EXPECT_EQ(m.fieldCount, p.fields);
    EXPECT_EQ(m.rowCount, 1);
    for (int32_t f = 0; f < m.fieldCount; ++f) {
      EXPECT_EQ(m.helpIds[f], m.labelIds[f] + 100) << f;
      const bool nv = m.labelIds[f] == kLabelVertexCount;
      // The index is 0-based: 0 and 1 are Xo and Yo, free in sign with style 0, and the sizes
      // after them have 102. The vertex count has a style of its own and, being a plain number, no
      // unit.
      EXPECT_EQ(m.styles[f], nv ? 111 : f < 2 ? 0 : 102) << f;
      EXPECT_EQ(m.units[f], nv ? 0 : 1101) << f;
    }
  }
  // The parameters are stored in page order: T's B, H, Ban, Hal.
  WorkingGeometry().head.type = 1004;
  MaskRecord m{};
  InputSezGeo_Mask(m, 1, kPageSteelSection);
  EXPECT_EQ(std::vector<int32_t>(m.labelIds, m.labelIds + 6),
            (std::vector<int32_t>{18211, 18212, 18213, 18214, 18215, 18219}));
}

TEST_F(SectionMaskTest, PagesOfAnUnknownShapeAreFatal) {
  MaskRecord m{};
  // 1000 and 1015 are the neighbours just outside the shapes 1001 to 1014, and 0 is the state with
  // no shape chosen.
  for (int32_t shape : {0, 1000, 1015}) {
    WorkingGeometry().head.type = shape;
    EXPECT_EQ(FatalIdentifier([&] { InputSezGeo_Mask(m, 1, kPageSteelSection); }), "InputSezGeo_Mask") << shape;
  }
  m.page = 5000;
  m.rowSize = 8;
  EXPECT_EQ(FatalIdentifier([&] { InputSezGeo_Memory(m, 2); }), "InputSezGeo_Memory");
}

TEST_F(SectionMaskTest, GeometryChecks) {
  // The count is given apart from the values, because the check relies on head.rows; a case can
  // then hold parameters and still declare none.
  auto shape = [](int32_t type, int32_t count, std::initializer_list<double> params) {
    GeometryElement e{};
    e.head.type = type;
    e.head.rows = count;
    int32_t i = 0;
    for (double p : params) e.params[i++] = p;
    return e;
  };
  auto inscribed = [&](double d, int32_t nv) {
    GeometryElement e = shape(1008, 4, {0, 0, d});
    // The count lies as a 32-bit integer in the first bytes of the fourth parameter. Assigning it
    // as a number would store the bits of a double and the check would read something else.
    std::memcpy(e.params[3].bytes, &nv, sizeof nv);
    return e;
  };
  // The declared count is independent of the vertices listed, which lets a case declare 200 with
  // none given.
  auto polygon = [](std::initializer_list<Vertex> vertices, int32_t count) {
    GeometryElement e{};
    e.head.type = 1001;
    e.head.items = count;
    int32_t i = 0;
    for (const Vertex& v : vertices) e.vertices[i++] = v;
    return e;
  };
  const std::string positive = "assegnare un valore maggiore di zero";
  struct Case {
    const char* name;
    GeometryElement element;
    int32_t page;
    std::vector<std::string> messages;
  };
  // Page 0 checks the selection, page 1 the parameters or vertices. The order of the messages
  // counts: for the inscribed polygon the vertex count is reported before the diameter. Equal
  // diameters are refused too, and a negative origin passes as long as it is within 1e4 m.
  const std::vector<Case> cases = {
      {"no shape chosen", shape(0, 0, {}), 0, {Message(kStrNoGeometryKind)}},
      {"a shape chosen", shape(1003, 0, {}), 0, {}},
      {"unknown shape", shape(1015, 0, {}), 0, {Message(kStrNoGeometryKind)}},
      {"unknown shape on its page", shape(1015, 4, {}), 1, {Message(kStrUnknownKind)}},
      {"rectangle", shape(1003, 4, {-1, -1, 0.3, 0.5}), 1, {}},
      {"rectangle of no width", shape(1003, 4, {0, 0, 0, -1}), 1,
       {Message(kStrRowNotPositive, {3}), Message(kStrRowNotPositive, {4})}},
      {"no parameters", shape(1003, 0, {0, 0, 0.3, 0.5}), 1, {Message(kStrError)}},
      {"ring of equal diameters", shape(1011, 4, {0, 0, 1, 1}), 1, {Message(kStrInnerDiameter)}},
      {"elliptic ring", shape(1012, 6, {0, 0, 1, 1, 1, 2}), 1,
       {Message(kStrInnerDiameter), Message(kStrInnerDiameter)}},
      {"inscribed polygon of 2 vertices", inscribed(0.0, 2), 1,
       {Message(kStrVertexCount, {162}), Message(kStrRowNotPositive, {3})}},
      {"inscribed polygon", inscribed(1.0, 6), 1, {}},
      // Beyond the lengths the engine integrates (1e-6 to 1e4 m).
      {"rectangle of 1e154", shape(1003, 4, {0, 0, 1e154, 1e154}), 1,
       {Message(kStrValueOutOfRange, {3}), Message(kStrValueOutOfRange, {4})}},
      {"rectangle of a tiny width", shape(1003, 4, {0, 0, 1e-300, 0.5}), 1, {Message(kStrValueOutOfRange, {3})}},
      {"rectangle far away", shape(1003, 4, {-1e5, 0, 0.3, 0.5}), 1, {Message(kStrValueOutOfRange, {1})}},
      {"vertex far away", polygon({{0, 0}, {1e5, 0}, {1e5, 1}, {0, 1}}, 4), 1, {Message(kStrVerticesOutOfRange)}},
      {"square", polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 4), 1, {}},
      {"more vertices than the element holds", polygon({}, 200), 1,
       {Message(kStrAreaNotPositive), Message(kStrJxxNotPositive), Message(kStrJyyNotPositive),
        Message(kStrVertexCount, {162})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Findings(&InputSezGeo_Check, c.element, c.page), c.messages);
  }
}

// The elliptic ring: each inner diameter below the outer one of its own
// axis (Dex, Dey, Dix, Diy), else 18464, with the cursor on the inner one.
TEST_F(SectionMaskTest, EllipticRingComparesEachAxisWithItsOwn) {
  struct Case {
    const char* name;
    double dex, dey, dix, diy;
    int32_t field;  // 0: no finding
  };
  // The last two cases would pass if the axes were crossed: in "inner too tall" Diy 0.3 is below
  // Dex 0.4 but above its own Dey 0.2. "Tall ring" is the reverse, Diy 0.3 exceeding Dex 0.2 and
  // still valid against Dey 0.4.
  const Case cases[] = {
      {"flat ring", 0.4, 0.2, 0.3, 0.1, 0},
      {"tall ring", 0.2, 0.4, 0.1, 0.3, 0},
      {"inner too tall", 0.4, 0.2, 0.1, 0.3, 6},
      {"inner too wide", 0.2, 0.4, 0.3, 0.1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GeometryElement e{};
    e.head.type = 1012;
    e.head.rows = 6;
    const double params[6] = {0, 0, c.dex, c.dey, c.dix, c.diy};
    for (int32_t i = 0; i < 6; ++i) e.params[i] = params[i];
    // Cleared each time, so that field 0 means no finding in this case and not a cursor position
    // left by the last one.
    ControlFault() = {};
    const std::vector<std::string> expected =
        c.field == 0 ? std::vector<std::string>{} : std::vector<std::string>{Message(kStrInnerDiameter)};
    EXPECT_EQ(Findings(&InputSezGeo_Check, e, 1), expected);
    EXPECT_EQ(ControlFault().field, c.field);
  }
}

TEST_F(SectionMaskTest, NameIsTrimmedAndTheLoadBoxUnticks) {
  dialog.Expect(kMaskGeometry, 0, kShowFirstPage, Dialog::kForm)
      .Set(1, kFieldName, u"  Trave T  ")
      .Set(1, kFieldDescription, u"Sezione di prova")
      .Click(kFieldLoadBox)
      .Inspect([](MaskRecord& m) {
        // The click ticks the load box and the page clears it again. The name is already trimmed
        // while the page is open, not just when it is stored.
        EXPECT_EQ(IntCell(m, 1, kFieldLoadBox), 0);
        EXPECT_EQ(TextCell(m, 1, kFieldName), u"Trave T");
      })
      .Click(kRadioT)
      .Press(kDlgNext);
  dialog.Expect(kMaskGeometry, 1004, kShowLastPage, Dialog::kForm)
      .Set(1, 3, 0.4)
      .Set(1, 4, 0.6)
      .Set(1, 5, 0.1)
      .Set(1, 6, 0.1)
      .Press(kDlgFinish);
  int32_t finished = -1;
  InputSezGeoCmd(kPageSteelSection, finished);
  EXPECT_EQ(finished, 1);
  const GeometryElement g = Stored<GeometryElement>(1001);
  EXPECT_EQ(std::u16string(g.head.name), u"Trave T");
  EXPECT_EQ(std::u16string(g.head.description), u"Sezione di prova");
  // A T outline has 8 corners; the four sizes typed on the page are enough to generate them.
  EXPECT_EQ(g.head.items, 8);
  EXPECT_EQ(LoadFromFileFlag(), 0);
}

TEST_F(SectionMaskTest, NameKeepsTwentyCharacters) {
  dialog.Expect(kMaskGeometry, 0, kShowFirstPage, Dialog::kForm)
      .Set(1, kFieldName, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ")
      .Click(kRadioPolygon)
      .Press(kDlgNext);
  dialog.Expect(kMaskGeometry, 1001, kShowLastPage, Dialog::kGrid).Press(kDlgCancel);
  int32_t finished = -1;
  InputSezGeoCmd(kPageSteelSection, finished);
  // 26 letters are cut to 20. The working element is read here because Cancel stores no packet;
  // the name reached it when Next left the first page.
  EXPECT_EQ(std::u16string(WorkingGeometry().head.name), u"ABCDEFGHIJKLMNOPQRST");
}

TEST_F(SectionMaskTest, BackAndNextKeepTheEdits) {
  // Back runs the page's check too: H is still 0, the page stays.
  shell.AnswerBoxes({kIdOk});
  // The edits survive the change of page because both pages read and write the same working
  // element.
  dialog.Expect(kMaskGeometry, 0, kShowFirstPage, Dialog::kForm).Click(kRadioRectangleXY).Press(kDlgNext);
  dialog.Expect(kMaskGeometry, 1003, kShowLastPage, Dialog::kForm)
      .Set(1, 3, 0.3)
      .PressKeptOpen(kDlgBack)
      .Set(1, 4, 0.5)
      .Press(kDlgBack);
  dialog.Expect(kMaskGeometry, 0, kShowFirstPage, Dialog::kForm)
      .Inspect([](MaskRecord& m) { EXPECT_EQ(IntCell(m, 1, kRadioRectangleXY), 1); })
      .Press(kDlgNext);
  dialog.Expect(kMaskGeometry, 1003, kShowLastPage, Dialog::kForm)
      .Inspect([](MaskRecord& m) {
        // B and H were accepted before Back and are shown again without a stored packet in the
        // document.
        EXPECT_EQ(RealCell(m, 1, 3), 0.3);
        EXPECT_EQ(RealCell(m, 1, 4), 0.5);
      })
      .Press(kDlgFinish);
  int32_t finished = -1;
  InputSezGeoCmd(10003, finished);
  EXPECT_EQ(finished, 1);
  const GeometryElement g = Stored<GeometryElement>(1003);
  EXPECT_EQ(double(g.params[2]), 0.3);
  EXPECT_EQ(double(g.params[3]), 0.5);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(kStrRowNotPositive, {4})});
}

TEST_F(SectionMaskTest, BarAndTendonSelectionPagesNeedALayout) {
  struct Case {
    int32_t command;
    int32_t mask;
    int32_t firstLabel;
    int32_t message;
    void (*run)(int32_t, int32_t&);
  };
  // The function pointer lets one loop run both drivers. Commands 10004 and 10005 share the bar
  // mask, so the header is what tells them apart.
  const Case cases[] = {{10004, kMaskBars, 16543, 17053, &InputSezArmCmd},
                        {10005, kMaskBars, 16543, 17053, &InputSezArmCmd},
                        {10006, kMaskTendons, 16553, 17054, &InputSezCavCmd}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    shell.boxes.clear();
    shell.AnswerBoxes({kIdOk});
    dialog.Expect(c.mask, 0, kShowFirstPage, Dialog::kForm)
        .Inspect([&](MaskRecord& m) {
          EXPECT_EQ(m.rowSize, 182);
          EXPECT_EQ(m.fieldCount, 5);
          EXPECT_EQ(m.headerIds[0], c.command);
          EXPECT_EQ(m.labelIds[3], c.firstLabel);
          // Index 4 is the second radio. Labels and helps alternate, so with 16543 as the first
          // label its help is 16543 + 3 = 16546.
          EXPECT_EQ(m.helpIds[4], c.firstLabel + 3);
        })
        .PressKeptOpen(kDlgNext)
        .Press(kDlgCancel);
    int32_t finished = -1;
    c.run(c.command, finished);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(c.message)});
  }
}

TEST_F(SectionMaskTest, TendonsLeaveTheMaterialsConfirmed) {
  MaterialsConfirmed() = 1;
  // Field 4 is the first layout radio of this page, after the load box, the name and the
  // description; it leads to the grid 3001.
  dialog.Expect(kMaskTendons, 0, kShowFirstPage, Dialog::kForm).Click(4).Press(kDlgNext);
  dialog.Expect(kMaskTendons, 3001, kShowLastPage, Dialog::kGrid)
      .Append()
      .Set(1, 3, 1.4e-4)
      .Set(1, 5, 1.0e9)
      .Press(kDlgFinish);
  int32_t finished = -1;
  InputSezCavCmd(10006, finished);
  EXPECT_EQ(finished, 1);
  // Unlike the concrete geometry, which resets the flag to 0, storing tendons leaves it as it was.
  EXPECT_EQ(MaterialsConfirmed(), 1);
  PacketDescriptor d;
  const TendonElement t = Stored<TendonElement>(1006, &d);
  EXPECT_EQ(d.size, 6092);
  EXPECT_EQ(t.head.items, 1);
  EXPECT_EQ(TendonRow(t.tendons[0]).sigma, 1.0e9);
}

TEST_F(SectionMaskTest, CommandsOutsideTheirIdsAreFatal) {
  int32_t finished = -1;
  // The values enclose what each driver accepts: 10001 to 10003 for the geometry, 10004 and 10005
  // for the bars, 10006 for the tendons.
  for (int32_t id : {0, 10000, 10004}) EXPECT_EQ(FatalIdentifier([&] { InputSezGeoCmd(id, finished); }), "*");
  for (int32_t id : {10003, 10006}) EXPECT_EQ(FatalIdentifier([&] { InputSezArmCmd(id, finished); }), "*");
  for (int32_t id : {10005, 10007}) EXPECT_EQ(FatalIdentifier([&] { InputSezCavCmd(id, finished); }), "*");
}

TEST_F(SectionMaskTest, DriversRefuseAnUnexpectedResult) {
  // The handler takes the place of the dialog and returns a code that does not end a page. Each
  // driver must stop under its own name instead of taking it for Finish, and nothing may be
  // stored.
  shell.maskHandler = [](MaskPointer, int32_t, bool) { return kDlgFormUpdate; };
  int32_t finished = -1;
  EXPECT_EQ(FatalIdentifier([&] { InputSezGeoCmd(kPageSteelSection, finished); }), "InputSezGeo");
  EXPECT_EQ(FatalIdentifier([&] { InputSezArmCmd(10004, finished); }), "InputSezArm");
  EXPECT_EQ(FatalIdentifier([&] { InputSezCavCmd(10006, finished); }), "InputSezCav");
  EXPECT_EQ(BoxFindPacket(DocumentBox(), 1001), 0);
}

}  // namespace
}  // namespace ek::test
