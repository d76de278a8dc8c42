/*
 * Checks, line by line, the Italian text that the report writes for the geometry, bars and tendons
 * of a section, and for its areas and barycentre. A test usually stores packets for numbered
 * groups, reads one back through Element, hands it to a writer and compares the output file;
 * ReportGroupAreas is given no element and works from the store. Output piles up in one file, so a
 * test with several scenarios calls Clear between them. Clear empties the file alone: packets,
 * presence flags and document settings carry over into the next scenario.
 */
#include "output/report_elements.h"
#include "resources/string_ids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "store/box.h"
#include "store/document.h"
#include "store/groups.h"
#include "store/units.h"
#include "tests/output/report_fixture.h"

namespace ek {
namespace {

using test::FatalIdentifier;

std::string Blanks(size_t n) { return std::string(n, ' '); }
// A text (UTF-8) right-aligned in a column of characters.
std::string Col(const std::string& text, size_t width) {
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), since the report aligns by
  // characters: "A (m²)" is 7 bytes but 6 characters, so a column of 8 gets 2 blanks. The text
  // must fit the width; with a longer one the unsigned subtraction wraps and building the string
  // throws.
  size_t characters = 0;
  for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return Blanks(width - characters) + text;
}

using LineList = std::vector<std::string>;

class ReportElementsTest : public test::ReportTest {
 protected:
  // The stored element of a group, as the data chapter reads it.
  const ElementRecord& Element(int32_t group) {
    // Refills the fixture's one record and returns a reference to it, so a reference kept from an
    // earlier call shows the later group. A change to the stored packet has to come before this
    // call to be seen.
    GetGroupElement(group, *element);
    return *element;
  }

  static void PutBarFields(int32_t group, std::initializer_list<BarFieldRow> rows) {
    auto b = std::make_unique<BarElement>();
    // Zeroed as a whole, so that the rows and fields not set below read as 0.
    std::memset(b.get(), 0, sizeof *b);
    b->head.type = kBarLayoutFields;
    int32_t i = 0;
    // i numbers the rows while they are copied and ends as their count: three rows leave 3 in
    // head.rows, an empty list leaves 0. The list is not checked against the size of the fields
    // array.
    for (const BarFieldRow& r : rows) b->fields[i++] = r;
    b->head.rows = i;
    // The packet id is 1000 plus the group, but the flags count from zero: group 4 is packet 1004
    // and flag index 3.
    BoxPacketPut(b.get(), sizeof *b, 1, 1000 + group, 1);
    GroupPresentFlags()[group - 1] = 1;
  }

  // Stores group 6 for either tendon layout: count copies of one row in the list, and one field
  // row in any case. The layout in head.type decides which of the two is printed, so a test passes
  // {} for the part it does not use.
  static void PutTendons(int32_t layout, int32_t count, const TendonRow& row, const TendonFieldRow& field) {
    auto t = std::make_unique<TendonElement>();
    std::memset(t.get(), 0, sizeof *t);
    t->head.type = layout;
    for (int32_t i = 0; i < count; ++i) t->tendons[i] = row;
    t->fields[0] = field;
    t->head.items = count;
    t->head.rows = 1;
    BoxPacketPut(t.get(), sizeof *t, 1, 1006, 1);
    GroupPresentFlags()[5] = 1;
  }

  std::unique_ptr<ElementRecord> element = std::make_unique<ElementRecord>();
};

TEST_F(ReportElementsTest, APolygonIsATableOfItsVertices) {
  PutPolygon(2, {{0.15, 0.25}, {-0.15, 0.25}, {-0.15, -0.25}, {0.15, -0.25}});
  ReportGeometryElement(Element(2), 10002, 0);
  // A row is the vertex number in 4 characters and two coordinates in 12 each, 28 in all. The
  // heads end at the same columns: 6 blanks, 10 letters, 2 blanks and 10 letters make 28 too.
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         " ",
                         "SEZIONE IN CALCESTRUZZO",
                         "Sezione geometrica generica",
                         "Coordinate vertici sezione",
                         "",
                         Blanks(6) + "Coordinata  Coordinata",
                         Blanks(11) + "x (m)" + Blanks(7) + "y (m)",
                         "",
                         "   1" + Col("0.15", 12) + Col("0.25", 12),
                         "   2" + Col("-0.15", 12) + Col("0.25", 12),
                         "   3" + Col("-0.15", 12) + Col("-0.25", 12),
                         "   4" + Col("0.15", 12) + Col("-0.25", 12),
                     }));
}

TEST_F(ReportElementsTest, ARectangleIsAFormOfItsDimensions) {
  PutRectangle(2, 0.3, 0.5);
  ReportGeometryElement(Element(2), 10002, 0);
  // Four lines come before the dimensions: a blank one, the heading, the name of the shape and an
  // empty one. The origin is printed even when it is zero, and there is no table of vertices.
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         " ",
                         "SEZIONE IN CALCESTRUZZO",
                         "Sezione rettangolare simmetrica agli assi x,y",
                         "",
                         "Xo  =" + Col("0.00", 12) + " m, ascissa origine relativa",
                         "Yo  =" + Col("0.00", 12) + " m, ordinata origine relativa",
                         "B   =" + Col("0.30", 12) + " m, larghezza sezione",
                         "H   =" + Col("0.50", 12) + " m, altezza sezione",
                     }));
}

TEST_F(ReportElementsTest, EveryParametricShapeHasItsNameAndDimensions) {
  struct Shape {
    int32_t code;
    std::string name;
    std::vector<std::string> labels;  // the start of each dimension line
  };
  // A label keeps its trailing blank where a longer one starts the same way: without it "Hal"
  // would also accept Hals or Hali, and "B" would accept Ban.
  const std::vector<Shape> shapes = {
      {1002, "Sezione rettangolare simmetrica all'asse y", {"Xo", "Yo", "B ", "H "}},
      {1003, "Sezione rettangolare simmetrica agli assi x,y", {"Xo", "Yo", "B ", "H "}},
      {1004, "Sezione a T", {"Xo", "Yo", "B ", "H ", "Ban", "Hal "}},
      {1005, "Sezione a T rovescio", {"Xo", "Yo", "B ", "H ", "Ban", "Hal "}},
      {1006, "Sezione a L", {"Xo", "Yo", "B ", "H ", "Ban", "Hal "}},
      {1014, "Sezione a L rovescia", {"Xo", "Yo", "B ", "H ", "Ban", "Hal "}},
      {1007, "Sezione a I", {"Xo", "Yo", "Bals", "Ban", "Bali", "H ", "Hals", "Hrs", "Hri", "Hali"}},
      {1008, "Sezione poligonale inscritta", {"Xo", "Yo", "D ", "nv"}},
      {1009, "Sezione circolare", {"Xo", "Yo", "D "}},
      {1010, "Sezione ellittica", {"Xo", "Yo", "Dx", "Dy"}},
      {1011, "Sezione anulare circolare", {"Xo", "Yo", "De", "Di"}},
      {1012, "Sezione anulare ellittica", {"Xo", "Yo", "Dex", "Dey", "Dix", "Diy"}},
      {1013, "Sezione IPE-HE", {"Xo", "Yo", "Bal ", "Ban", "H ", "Hal ", "Rr"}},
  };
  for (const Shape& s : shapes) {
    Clear();
    // The dimensions 1, 2, 3, ... metres; the regular polygon's count of 12
    // vertices in the first four bytes behind its three reals.
    PutPolygon(1, {{0.0, 0.0}}, s.code, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0});
    if (s.code == 1008) {
      int32_t size = 0;
      int32_t items = 0;
      int32_t state = 0;
      // Patches the packet in the store, so it has to happen before Element reads the packet into
      // the record.
      auto* g = static_cast<GeometryElement*>(BoxPacketGet(size, items, 1001, state));
      const int32_t nv = 12;
      std::memcpy(g->params[3].bytes, &nv, sizeof nv);
    }
    ReportGeometryElement(Element(1), kPageSteelSection, 0);
    const LineList lines = Lines();
    // The four lines before the dimensions are added to the labels. This must stop the test on a
    // mismatch, because the lines are indexed below.
    ASSERT_EQ(lines.size(), 4 + s.labels.size()) << s.code;
    EXPECT_EQ(lines[1], "SEZIONE IN ACCIAIO (carpenteria)");
    EXPECT_EQ(lines[2], s.name);
    for (size_t i = 0; i < s.labels.size(); ++i) {
      // A reverse search from position 0 can match only at the start, so this tests for a prefix.
      EXPECT_EQ(lines[4 + i].rfind(s.labels[i], 0), 0u) << s.code << ": " << lines[4 + i];
    }
    if (s.code == 1008) {
      EXPECT_EQ(lines[7], "nv  =   12, numero vertici") << "an integer right-aligned in 4";
    } else {
      // Each dimension has its own position as its value, so a shape with six labels must end in
      // 6.00. The label and the equals sign take 5 characters, the number the next 12.
      EXPECT_EQ(lines.back().substr(5, 12), Col(std::to_string(s.labels.size()) + ".00", 12)) << s.code;
    }
  }
}

// An IPE 300 (b 150, tw 7.1, h 300, tf 10.7, r 15 mm) typed in metres with
// lengths in three decimals, as a new document has them: each dimension as
// typed, as the masks show it; a bar's position and area too. A computed
// value keeps the format (the bar area below is πr², not typed).
TEST_F(ReportElementsTest, TypedLengthsAndAreasShowTheDigitsTheyWereTypedWith) {
  UnitGroupRecord(1101)->digits = 3;  // the lengths of the section
  // With three decimals set, 0.150 keeps its closing zero, and 0.0071 gets a fourth decimal where
  // the format alone would give 0.007.
  PutPolygon(1, {{0.0, 0.0}}, 1013, {0.0, 0.0, 0.150, 0.0071, 0.300, 0.0107, 0.015});
  ReportGeometryElement(Element(1), kPageSteelSection, 0);
  EXPECT_EQ(Lines(), (LineList{
                         " ",
                         "SEZIONE IN ACCIAIO (carpenteria)",
                         "Sezione IPE-HE",
                         "",
                         "Xo  =" + Col("0.000", 12) + " m, ascissa origine relativa",
                         "Yo  =" + Col("0.000", 12) + " m, ordinata origine relativa",
                         "Bal =" + Col("0.150", 12) + " m, larghezza ala",
                         "Ban =" + Col("0.0071", 12) + " m, larghezza anima",
                         "H   =" + Col("0.300", 12) + " m, altezza sezione",
                         "Hal =" + Col("0.0107", 12) + " m, altezza ala",
                         "Rr  =" + Col("0.015", 12) + " m, raggio di raccordo ala anima",
                     }));

  Clear();
  // Areas have a format of two decimals, yet the typed 0.000201 prints in full. The computed πr²
  // for r = 0.008 is about 0.00020106 with many more digits, so it falls back to the format and
  // prints as 0.00. The coordinate 0.1 is padded to 0.100.
  PutBars(4, {{-0.0425, 0.1, 0.000201}, {0.0, -0.0, std::numbers::pi * 0.008 * 0.008}});
  ReportBarElement(Element(4), 10004, 0);
  const LineList lines = Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "   1" + Col("-0.0425", 12) + Col("0.100", 12) + Col("0.000201", 12));
  EXPECT_EQ(lines.back(), "   2" + Col("0.000", 12) + Col("0.000", 12) + Col("0.00", 12))
      << "no sign on a zero; the area πr² of 8 mm has more digits than are typed: the format's two decimals";
}

TEST_F(ReportElementsTest, BarFieldsShowTheDiameterInWholeMillimetres) {
  // Diameters are given in metres and printed as rounded millimetres: 0.0125 is 12.5 and gives 13,
  // while 0.0124999 is 12.4999 and gives 12.
  PutBarFields(4, {{1, 4, 0.016, 0.1, -0.2, 0.3, 0.0}, {2, 8, 0.0125, 0.0, 0.0, 0.2, 0.4}, {3, 6, 0.0124999, 0, 0, 0, 0}});
  ReportBarElement(Element(4), 10004, 0);
  // Columns of 4, 8, 10 and 10 characters and four of 12 make 80. The second head line has no text
  // over the last four, but is still filled up with 48 blanks.
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         " ",
                         "ARMATURE SEZIONE IN CALCESTRUZZO",
                         "Disposizione armature con campi predefiniti",
                         "Tipo campo: 1=Lineare, 2=Rettangolare, 3=Circolare, 4=Ellittico",
                         "",
                         Blanks(8) + "Tipo    Numero  Diametro" + Col("Xo (m)", 12) + Col("Yo (m)", 12) +
                             Col("dX (m)", 12) + Col("dY (m)", 12),
                         Blanks(7) + "campo  armature      (mm)" + Blanks(48),
                         "",
                         "   1" + Col("1", 8) + Col("4", 10) + Col("16", 10) + Col("0.10", 12) + Col("-0.20", 12) +
                             Col("0.30", 12) + Col("0.00", 12),
                         "   2" + Col("2", 8) + Col("8", 10) + Col("13", 10) + Col("0.00", 12) + Col("0.00", 12) +
                             Col("0.20", 12) + Col("0.40", 12),
                         "   3" + Col("3", 8) + Col("6", 10) + Col("12", 10) + Col("0.00", 12) + Col("0.00", 12) +
                             Col("0.00", 12) + Col("0.00", 12),
                     }));
  // The stored element keeps its diameters in metres.
  EXPECT_EQ(static_cast<BarFieldRow>(Element(4).bars.fields[1]).diameter, 0.0125);
  EXPECT_EQ(WholeMillimetres(-0.0125), -13) << "half away from zero";
  // A value too large for int32_t stops at its maximum, and NaN becomes 0. Converting either one
  // straight to an integer would be undefined in C++.
  EXPECT_EQ(WholeMillimetres(1e300), 2147483647);
  EXPECT_EQ(WholeMillimetres(std::nan("")), 0);
}

TEST_F(ReportElementsTest, TendonsSingleAndInFields) {
  // The row holds x, y, area, angle and stress. The angle prints in four decimals and the others
  // in two; the stress 100000000.00 is exactly 12 characters, so it fills its column without a
  // leading blank.
  PutTendons(kTendonLayoutList, 1, {0.1, -0.2, 1.5, 0.5236, 1.0e8}, {});
  ReportTendonElement(Element(6), 10006);
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         " ",
                         "ARMATURE DI PRECOMPRESSIONE",
                         "Disposizione generica dei cavi",
                         "",
                         Blanks(4) + Col("Coordinata", 12) + Col("Coordinata", 12) + Col("Area", 12) +
                             Col("Alfa", 12) + Col("Sigma", 12),
                         Blanks(4) + Col("x (m)", 12) + Col("y (m)", 12) + Col("A (m²)", 12) + Col("(rad)", 12) +
                             Col("(N/m²)", 12),
                         "",
                         "   1" + Col("0.10", 12) + Col("-0.20", 12) + Col("1.50", 12) + Col("0.5236", 12) +
                             Col("100000000.00", 12),
                     }));
  Clear();
  // No single tendons this time, only the field row: type, number, area, angle, stress and four
  // lengths. The area column is 8 characters wide here, against 12 in the list.
  PutTendons(kTendonLayoutFields, 0, {}, {1, 5, 2.0, 0.1, 2.0e6, 0.0, -0.1, 0.25, 0.0});
  ReportTendonElement(Element(6), 10006);
  const LineList lines = Lines();
  // Nine lines: the blank one, the heading, the layout, the legend, an empty one, two heads,
  // another empty one and the single field.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[2], "Disposizione dei cavi con campi predefiniti");
  EXPECT_EQ(lines[3], "Tipo campo: 1=Lineare");
  EXPECT_EQ(lines[6], Blanks(7) + "campo    cavi" + Col("A (m²)", 8) + Col("(rad)", 12) + Col("(N/m²)", 12) +
                          Blanks(48));
  EXPECT_EQ(lines[8], "   1" + Col("1", 8) + Col("5", 8) + Col("2.00", 8) + Col("0.1000", 12) +
                          Col("2000000.00", 12) + Col("0.00", 12) + Col("-0.10", 12) + Col("0.25", 12) +
                          Col("0.00", 12));
}

TEST_F(ReportElementsTest, NoItemsGiveTheHeadsAndFlagsTrimTheTable) {
  PutPolygon(3, {});
  ReportGeometryElement(Element(3), 10003, 0);
  EXPECT_EQ(Lines().size(), 8u) << "blank, heading, three header lines, two head lines, the empty line";
  Clear();
  PutBarFields(5, {});
  ReportBarElement(Element(5), 10005, 0);
  EXPECT_EQ(Lines().size(), 8u);

  Clear();
  // The three flags take out the three lines without text: the leading blank, the empty one after
  // the titles and the empty one under the heads. So 8 lines become 5 and the texts stay the same.
  ReportGeometryElement(Element(3), 10003, kElementNoBlankLine | kElementNoLastHeader | kElementNoLineUnderHeads);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"SEZIONE GETTO INTEGRATIVO", "Sezione geometrica generica",
                                               "Coordinate vertici sezione", Blanks(6) + "Coordinata  Coordinata",
                                               Blanks(11) + "x (m)" + Blanks(7) + "y (m)"}));
}

TEST_F(ReportElementsTest, LayoutCodes) {
  // An empty record, or the code for no element, writes nothing at all.
  std::memset(element.get(), 0, sizeof *element);
  // A count of 3 with type 0 shows that the type decides: items alone do not make a writer print.
  element->head.items = 3;
  ReportGeometryElement(*element, kPageSteelSection, 0);
  ReportBarElement(*element, 10004, 0);
  ReportTendonElement(*element, 10006);
  element->head.type = 1000;
  ReportGeometryElement(*element, kPageSteelSection, 0);
  element->head.type = 2000;
  ReportBarElement(*element, 10004, 0);
  element->head.type = 3000;
  ReportTendonElement(*element, 10006);
  EXPECT_EQ(Bytes(), "");

  // A code the writer does not know is an impossible state.
  element->head.type = 1099;
  EXPECT_EQ(FatalIdentifier([&] { ReportGeometryElement(*element, kPageSteelSection, 0); }), "*");
  // A code from another writer's range is as fatal as an unknown one: 2001 for the geometry here,
  // 3001 for the bars and 1001 for the tendons below.
  element->head.type = 2001;
  EXPECT_EQ(FatalIdentifier([&] { ReportGeometryElement(*element, kPageSteelSection, 0); }), "*");
  element->head.type = 2003;
  EXPECT_EQ(FatalIdentifier([&] { ReportBarElement(*element, 10004, 0); }), "*");
  element->head.type = 3001;
  EXPECT_EQ(FatalIdentifier([&] { ReportBarElement(*element, 10004, 0); }), "*");
  element->head.type = 1001;
  EXPECT_EQ(FatalIdentifier([&] { ReportTendonElement(*element, 10006); }), "*");
}

TEST_F(ReportElementsTest, ACountBeyondTheRecordIsCut) {
  PutPolygon(1, {{1.0, 2.0}});
  int32_t size = 0;
  int32_t items = 0;
  int32_t state = 0;
  // Overwrites the count in the stored packet, which has a single vertex. The result is the 8
  // lines of titles and heads plus kMaxVertices rows, so the limit is the record's capacity and
  // not the number of vertices given.
  static_cast<GeometryElement*>(BoxPacketGet(size, items, 1001, state))->head.items = 100000;
  ReportGeometryElement(Element(1), kPageSteelSection, 0);
  EXPECT_EQ(Lines().size(), 8u + kMaxVertices);
}

TEST_F(ReportElementsTest, AreasAndBarycentre) {
  // Expected areas: 0.3 × 0.5 = 0.15 for the concrete, 0.02 + 0.03 = 0.05 for the bars and 2 ×
  // 0.125 = 0.25 for the tendons, which a reduction by the cosine of 30 degrees would turn into
  // 0.22. The geometric barycentre stays at the rectangle's 0.10; the bar and the tendons at x = 0
  // do not pull it.
  PutRectangle(2, 0.3, 0.5, 0.1, 0.0);
  PutBars(4, {{0.0, 0.0, 0.02}, {0.1, 0.0, 0.03}});
  GroupPresentFlags()[2] = 1;  // present without a packet: an area of 0
  const double alfa = std::numbers::pi / 6;
  PutTendons(kTendonLayoutList, 2, {0.0, 0.0, 0.125, alfa, 1.0e9}, {});
  ReportGroupAreas();
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         " ",
                         "BARICENTRO E AREE SEZIONE",
                         " ",
                         "Baricentro geometrico",
                         "xBar =      0.10 m, ascissa baricentro sezione",
                         "yBar =      0.00 m, ordinata baricentro sezione",
                         "Asc  =      0.15 m², area sezione in calcestruzzo",
                         "Asg  =      0.00 m², area sezione getto integrativo",
                         "Aac  =      0.05 m², area armature sezione in calcestruzzo",
                         "Acv  =      0.25 m², area armature di precompressione",
                     }))
      << "tendons inclined by 30 degrees count with their whole area";

  Clear();
  // Of the ten lines above, the name of the barycentre and its two coordinates go, and the heading
  // gets shorter.
  DocSettings().calcMethod = kMethodStaticProperties;
  ReportGroupAreas();
  EXPECT_EQ(Lines()[1], "AREE SEZIONE");
  EXPECT_EQ(Lines().size(), 7u) << "no barycentre";

  // A reference system the barycentre does not know (a foreign document)
  // names no barycentre and shows none.
  Clear();
  DocSettings().calcMethod = kMethodMta;
  // The heading follows the method, the barycentre lines follow the reference system. So the
  // heading still announces a barycentre here, although none is printed.
  DocSettings().referenceSystem = 0;
  ReportGroupAreas();
  EXPECT_EQ(Lines().size(), 7u);
  EXPECT_EQ(Lines()[1], "BARICENTRO E AREE SEZIONE");

  // A section the model refuses (more tendons than it holds) has no barycentre.
  Clear();
  DocSettings().calcMethod = kMethodSlu;
  DocSettings().referenceSystem = 3;
  // Replaces the two tendons in packet 1006; the other groups stay as stored above. The new total
  // is 81 × 0.01 = 0.81.
  PutTendons(kTendonLayoutList, 81, {0.0, 0.0, 0.01, 0.0, 0.0}, {});
  // The answer to the message box has to be ready before the report runs.
  shell.AnswerBoxes({kIdOk});
  ReportGroupAreas();
  const LineList lines = Lines();
  // One line more than in the case before: the barycentre is named, but its two coordinates are
  // missing.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[3], "Baricentro meccanico");
  EXPECT_EQ(lines[7], "Acv  =      0.81 m², area armature di precompressione") << "the stored tendons all count";
}

}  // namespace
}  // namespace ek
