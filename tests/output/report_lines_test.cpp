/*
 * Checks the functions that write single report lines, and two whole blocks: the material laws and
 * the data of confined concrete. The small writers take a text directly or by its id, some put
 * numbers or other texts into its placeholders, and they end the line with CR LF. The blocks
 * choose their lines from the document settings and the stored groups. Bytes shows encoding and
 * line ends, Lines the contents. Clear empties the output file but leaves settings and flags
 * alone, so the steps within a test depend on their order.
 */
#include "output/report_lines.h"
#include "resources/string_ids.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "store/action_records.h"
#include "store/box.h"
#include "store/document.h"
#include "store/language.h"
#include "tests/output/report_fixture.h"

namespace ek {
namespace {

std::string Blanks(size_t n) { return std::string(n, ' '); }

class ReportLinesTest : public test::ReportTest {};

TEST_F(ReportLinesTest, LinesEndInCrLfInTheCodePage) {
  WriteReportLine(u"ignored", 0);
  EXPECT_EQ(Bytes(), "\r\n") << "length 0: CR LF alone";
  Clear();
  WriteReportResLine(kBlankLine);
  EXPECT_EQ(Bytes(), " \r\n") << "a blank line is one blank";
  Clear();
  // The two counts are the blank lines before and after the text; with id 0 there is no text line
  // between them.
  WriteReportBlankLines(0, 2, 0);
  EXPECT_EQ(Bytes(), " \r\n \r\n") << "two blank lines and nothing else";
  Clear();
  // Length 7 cuts the text right after the a, since the three symbols and their blanks are 6
  // characters. In Windows-1252 € is 0x80 and è is 0xE8; ∑ has no code there and becomes a
  // question mark.
  WriteReportLine(u"€ è ∑ abc", 7);
  EXPECT_EQ(Bytes(), "\x80 \xE8 ? a\r\n") << "the code page's bytes; no terminator looked for";
  Clear();
  WriteReportBlankLines(kStrAreas, 1, 1);
  // A count of -1 after the text adds no blank line, so the next line follows directly.
  WriteReportBlankLines(kStrBarycentreAndAreas, 0, -1);
  WriteReportResLine(9);
  EXPECT_EQ(Text(), " \r\nAREE SEZIONE\r\n \r\nBARICENTRO E AREE SEZIONE\r\n\r\n")
      << "an id without text gives an empty line";
}

TEST_F(ReportLinesTest, NumbersAndTextsGoIntoTheirPlaceholders) {
  // 15113 "xn=[§V] [§UdM], yn=[§V] [§UdM], sezione in acciaio (carpenteria)"
  const int32_t ints[2] = {3, -4};
  const double reals[2] = {2.5, -0.125};
  // Values fill the [§V] placeholders from left to right. The [§UdM] ones are given nothing and
  // stay in the line as they are.
  WriteReportIntsLine(15113, ints, 2);
  WriteReportIntsRealsLine(15113, ints, 1, reals, 1);
  // The reals go first here. Three values meet two placeholders, so 2.5 and -0.125 take both and
  // the integer 3 is dropped. The half in -0.125 rounds away from zero, to -0.13.
  WriteReportRealsIntsLine(15113, ints, 1, reals, 2);
  // 18234 "nv  = [§V], numero vertici"
  WriteReportTextLine(kLabelVertexCount, u"dodici", 7);
  // The text of the second id goes into the placeholder of the first.
  WriteReportTwoIdsLine(kLabelVertexCount, kStrAreas);
  WriteReportCaptionLine(kStrAreas, 1, 0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "xn=3 [§UdM], yn=-4 [§UdM], sezione in acciaio (carpenteria)",
                         "xn=3 [§UdM], yn=2.50 [§UdM], sezione in acciaio (carpenteria)",
                         "xn=2.50 [§UdM], yn=-0.13 [§UdM], sezione in acciaio (carpenteria)",
                         "nv  = dodici, numero vertici",
                         "nv  = AREE SEZIONE, numero vertici",
                         " ",
                         "AREE SEZIONE",
                     }));
}

// A zero, and a value that rounds to zero at the digits shown, print
// without a sign: in the value lines, the tables and the filled texts (the
// start-up units: m and N/m² in two decimals, strains in four in exponent
// notation).
TEST_F(ReportLinesTest, ZerosPrintWithoutASign) {
  WriteRealRow(kStrBarycentreX, -1e-17, 10, kUnitLengths);  // a barycentre on a symmetry axis
  WriteRealRow(kStrFcd, -0.001, 12, kUnitStresses);
  WriteRealRow(kStrEz, -0.0, 12, kUnitStrainExp4);
  // The sign depends on the digits shown, not on how small the value is: exponent notation leaves
  // 1.0000 to see, so the minus stays, whereas -0.001 in two decimals is all zeros and loses it.
  WriteRealRow(kStrEz, -1e-7, 12, kUnitStrainExp4);
  const int32_t ints[1] = {3};
  const double reals[1] = {-0.004};
  WriteReportIntsRealsLine(15113, ints, 1, reals, 1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "xBar =" + Blanks(6) + "0.00 m, ascissa baricentro sezione",
                         "fcd = " + Blanks(8) + "0.00 N/m², resistenza di progetto a compressione",
                         "ez = " + Blanks(2) + "0.0000e+00 m/m, deformazione assiale",
                         "ez = " + Blanks(1) + "-1.0000e-07 m/m, deformazione assiale",
                         "xn=3 [§UdM], yn=0.00 [§UdM], sezione in acciaio (carpenteria)",
                     }));
}

// A value the masks take but whose text in the unit's format is wider than
// its column prints in exponent notation, with the decimals that fit; only a
// number that is not one prints as the overflow mark.
TEST_F(ReportLinesTest, WideValuesFitTheirColumnInExponentNotation) {
  // In two decimals 1e14 needs 18 characters and -2.55e8 needs 13, both more than the 12 of the
  // column. In exponent notation they need 8 and 9, and blanks fill the rest.
  WriteRealRow(kStrFcd, 1e14, 12, kUnitStresses);  // the largest stress a mask takes
  WriteRealRow(kStrFcd, -2.55e8, 12, kUnitStresses);
  WriteRealRow(kStrFcd, 1e300, 12, kUnitStresses);
  WriteRealRow(kStrFcd, std::numeric_limits<double>::quiet_NaN(), 12, kUnitStresses);
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "fcd = " + Blanks(4) + "1.00e+14 N/m², resistenza di progetto a compressione",
                         "fcd = " + Blanks(3) + "-2.55e+08 N/m², resistenza di progetto a compressione",
                         "fcd = " + Blanks(3) + "1.00e+300 N/m², resistenza di progetto a compressione",
                         "fcd =  *********** N/m², resistenza di progetto a compressione",
                     }));
}

TEST_F(ReportLinesTest, MaterialLawsUnderTheUltimateLimitStateOnly) {
  DocSettings().analysisType = 4;
  // Each class has its own word in the settings, and the hundreds of a law's code go with the
  // class: 2 for steel, 1 for concrete, 4 for bars, 5 for tendons. Laws 202 and 402 print the same
  // description, each under its own title.
  DocSettings().words[kWordSteelLaw] = 202;
  DocSettings().words[kWordConcreteLaw] = 103;
  DocSettings().words[kWordBarLaw] = 402;
  DocSettings().words[kWordTendonLaw] = 503;
  for (int32_t g : {1, 2, 4, 6}) GroupPresentFlags()[g - 1] = 1;
  ReportMaterialLaws();
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         " ",
                         "TIPO LEGAME TENSIONI-DEFORMAZIONI RESISTENZE MATERIALI",
                         "Curva di resistenza materiale acciaio per carpenteria",
                         "Elasto plastica con tratto finale inclinato",
                         "Curva di resistenza materiale calcestruzzo",
                         "Triangolo-Rettangolo",
                         "Curva di resistenza materiale acciaio per armature ordinarie",
                         "Elasto plastica con tratto finale inclinato",
                         "Curva di resistenza materiale armature di precompressione",
                         "Discretizzata a tratti",
                     }))
      << "no blank line between the classes";

  Clear();
  for (int32_t& flag : GroupPresentFlags()) flag = 0;
  // Group 3 takes the concrete law from the same word as group 2, so its flag alone brings up the
  // concrete title.
  GroupPresentFlags()[2] = 1;
  DocSettings().words[kWordConcreteLaw] = 101;
  ReportMaterialLaws();
  EXPECT_EQ(Lines(), (std::vector<std::string>{" ", "TIPO LEGAME TENSIONI-DEFORMAZIONI RESISTENZE MATERIALI",
                                               "Curva di resistenza materiale calcestruzzo", "Parabola rettangolo"}))
      << "the second casting alone: the concrete class";

  // A title translated without its placeholder gives an empty line; a law
  // that is not the class's writes none.
  Clear();
  UseEnglishTable({{17354, "Crv"}});
  // The loaded table is put to use by mode 2. The heading has no entry in it and stays Italian.
  // The mode goes back to 0 after the call, so that the reports below run as before.
  TextLayerMode() = 2;
  // Code 401 is in the range of the bar laws, so no law line follows the title.
  DocSettings().words[kWordConcreteLaw] = 401;
  ReportMaterialLaws();
  TextLayerMode() = 0;
  EXPECT_EQ(Lines(), (std::vector<std::string>{" ", "TIPO LEGAME TENSIONI-DEFORMAZIONI RESISTENZE MATERIALI", ""}));

  // Method and type both have to fit: type 4 is not enough under methods 2 and 1, and method 3 is
  // not enough with type 0.
  for (const auto& [method, type] : {std::pair{2, 4}, std::pair{1, 4}, std::pair{3, 0}}) {
    Clear();
    DocSettings().calcMethod = method;
    DocSettings().analysisType = type;
    ReportMaterialLaws();
    EXPECT_EQ(Bytes(), "") << "method " << method << " type " << type << ": not even the heading";
  }
}

class ConfinedDataTest : public test::ReportTest {
 protected:
  void SetUp() override {
    // The base class creates the document, so the mode and the packet can be set only after it.
    ReportTest::SetUp();
    DocSettings().confinedMode = 1;
    // The values set below all differ, so a line that took the wrong field would show it.
    ConfinedConcreteData d{};
    d.fykSt = 450.0;
    d.bx = 0.25;
    d.by = 0.45;
    d.astX = 1.0;
    d.astY = 1.5;
    d.d0 = 0.35;
    d.astC = 0.5;
    d.tipo = 2;
    d.padding = 0x7FFFFFFF;  // the other half of the type's word is never read
    d.s = 0.1;
    d.alphaN = 0.8;
    d.alphaS = 0.75;
    d.sigma2 = 1.2e6;
    BoxPacketPut(&d, sizeof d, 1, kPkConfinedConcrete, 0);
  }
};

// The lines of both layouts: the title and the core's kind before, the
// strength of the stirrups, then the layout's own lines, then the spacing,
// the coefficients and the pressure.
std::vector<std::string> ConfinedLines(const std::string& core, const std::vector<std::string>& own) {
  // The number on each line ends at character 16 whatever the length of the label: "s= " is
  // followed by 13 characters, "fyk,st=" by 9. A new line in own has to keep to this.
  std::vector<std::string> lines = {" ", "GRANDEZZE SEZIONE CALCESTRUZZO CONFINATO", core,
                                    "fyk,st=   450.00 N/m², resistenza caratteristica armature staffe"};
  lines.insert(lines.end(), own.begin(), own.end());
  for (const std::string& line : {"s= " + Blanks(9) + "0.10 m, passo delle staffe",
                                  "an= " + Blanks(8) + "0.80, coefficiente an",
                                  "as= " + Blanks(8) + "0.75, coefficiente as",
                                  "S2= " + Blanks(2) + "1200000.00 N/m², pressione efficace di confinamento"}) {
    lines.push_back(line);
  }
  return lines;
}

TEST_F(ConfinedDataTest, RectangularCore) {
  // The shape of group 2 selects the layout. The packet holds the fields of both, but d0, astC and
  // tipo must not appear for a rectangle.
  PutRectangle(2, 0.3, 0.5);
  ReportConfinedData();
  EXPECT_EQ(Lines(), ConfinedLines("SEZIONE RETTANGOLARE",
                                   {
                                       "bx= " + Blanks(8) + "0.25 m, dimensioni del nucleo confinato in direzione x",
                                       "by= " + Blanks(8) + "0.45 m, dimensioni del nucleo confinato in direzione y",
                                       "Ast,x= " + Blanks(5) + "1.00 m², area delle sezioni delle staffe in direzione x",
                                       "Ast,y= " + Blanks(5) + "1.50 m², area delle sezioni delle staffe in direzione y",
                                   }));
}

TEST_F(ConfinedDataTest, CircularCoreWithTheStirrupTypeAsAnInteger) {
  // Code 1009 makes the section a circle, although only three vertices are given. The fields bx,
  // by, astX and astY are left out, and tipo prints as a plain 2 without decimals.
  PutPolygon(2, {{0.2, 0.0}, {0.0, 0.2}, {-0.2, 0.0}}, 1009, {0.0, 0.0, 0.4});
  ReportConfinedData();
  EXPECT_EQ(Lines(),
            ConfinedLines("SEZIONE CIRCOLARE",
                          {
                              "Do= " + Blanks(8) + "0.35 m, diametro del nucleo confinato",
                              "Ast,c= " + Blanks(5) + "0.50 m², area della sezione della staffa",
                              "tipo= " + Blanks(9) +
                                  "2, tipo staffa: 1 per staffa spirale, 2 per staffe circolari singole",
                          }));
}

TEST_F(ConfinedDataTest, OtherShapesOrTheModeOffWriteNothing) {
  PutRectangle(2, 0.3, 0.5);
  // Mode 0 silences even the rectangle that prints in RectangularCore. The file is then still
  // empty, so the second half needs no Clear.
  DocSettings().confinedMode = 0;
  ReportConfinedData();
  EXPECT_EQ(Bytes(), "");
  DocSettings().confinedMode = 2;
  PutPolygon(2, {{0.0, 0.0}, {0.3, 0.0}, {0.3, 0.5}}, 1002, {0.0, 0.0, 0.3, 0.5});
  ReportConfinedData();
  EXPECT_EQ(Bytes(), "") << "a rectangle symmetric to the y axis only";
}

}  // namespace
}  // namespace ek
