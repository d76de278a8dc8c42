// Writes the example documents into the folder given on the command line,
// with the program's own document writer, in the units a new document gets
// from the program folder (Engineering units, below): a document keeps its
// units, and those of program start (N/m², m², N·m) overflow the report's
// fields for every modulus and leave every bar area at 0.00 m².
//
// Rettangolo-300x500.EK: a concrete rectangle 300 x 500 mm (group 2) with four
// bars of 20 mm at 40 mm from the edges to their centres (group 4), concrete
// C25/30 and bar steel B450C. With --static-properties the same document is
// set for the static properties of the homogenised section: that method, and
// the coefficients 1 for the concrete and 15 for the bars.
//
// With --units it writes instead the units file that a new document loads
// from the program folder (AutoLoad-EK.UdM): the same engineering units.
#include <algorithm>
#include <cstdio>
#include <numbers>
#include <string>

#include "engine/shapes.h"
#include "platform/cp1252.h"
#include "platform/file.h"
#include "shell/core/console_backend.h"
#include "store/box.h"
#include "store/document.h"
#include "store/document_settings.h"
#include "store/element_record.h"
#include "store/file_header.h"
#include "store/gv_block.h"
#include "store/material_record.h"
#include "store/ucstring.h"
#include "store/units.h"
#include "store/units_core.h"

namespace {

void SetText(char16_t* slot, int32_t capacity, const std::u16string& text) {
  for (int32_t i = 0; i < capacity; ++i) slot[i] = i < static_cast<int32_t>(text.size()) ? text[i] : u'\0';
  slot[capacity - 1] = u'\0';
}

void PutRectangle() {
  ek::GeometryElement g{};
  SetText(g.head.name, ek::kElementTextUnits, u"Rettangolo 300 x 500");
  SetText(g.head.description, ek::kElementTextUnits, u"Sezione rettangolare in calcestruzzo");
  g.head.type = ek::kShapeRectangleXY;
  g.head.rows = 4;  // Xo, Yo, B, H
  g.params[0] = 0.0;
  g.params[1] = 0.0;
  g.params[2] = 0.30;
  g.params[3] = 0.50;
  int32_t count = 0;
  // A shape of the generator's table: neither call refuses it.
  (void)ek::GetSezGeoNV(g.params, count, g.head.type);
  ek::Vertex v[ek::kMaxVertices] = {};
  (void)ek::GetSezGeoXY(g.params, v, g.head.type);
  g.head.items = count;
  for (int32_t i = 0; i < count; ++i) g.vertices[i] = v[i];
  ek::BoxPacketPut(&g, sizeof g, 1, ek::kPkElementFirst + 1, 1);
}

void PutBars() {
  static ek::BarElement b{};  // large: kept off the stack
  SetText(b.head.name, ek::kElementTextUnits, u"4 barre diametro 20");
  b.head.type = ek::kBarLayoutList;
  b.head.items = 4;
  const double area = std::numbers::pi * 0.010 * 0.010;
  const double x = 0.15 - 0.04;
  const double y = 0.25 - 0.04;
  const ek::BarRow rows[4] = {{-x, -y, area}, {x, -y, area}, {x, y, area}, {-x, y, area}};
  for (int32_t i = 0; i < 4; ++i) b.bars[i] = rows[i];
  ek::BoxPacketPut(&b, sizeof b, 1, ek::kPkElementFirst + 3, 1);
}

void PutMaterials() {
  ek::MaterialRecord c{};
  SetText(c.head.name, ek::kElementTextUnits, u"C25/30");
  c.mta.strength = 30e6;
  c.mta.e = 31e9;
  c.mta.m = 1.0;
  c.mta.allowCompression = -9.75e6;
  c.mta.allowTension = 0.0;
  ek::ConcreteSluBlock& cs = c.slu.concrete;
  cs.rck = 30e6;
  cs.fck = 25e6;
  cs.e = 31e9;
  cs.gamma = 1.5;
  cs.ec2 = -0.002;
  cs.ecu2 = -0.0035;
  cs.ec3 = -0.00175;
  cs.ecu3 = -0.0035;
  ek::BoxPacketPut(&c, sizeof c, 1, ek::kPkMaterialFirst + 1, 0);

  ek::MaterialRecord s{};
  SetText(s.head.name, ek::kElementTextUnits, u"B450C");
  s.mta.strength = 450e6;
  s.mta.e = 200e9;
  s.mta.m = 200e9 / 31e9;
  s.mta.allowCompression = -255e6;
  s.mta.allowTension = 255e6;
  ek::SteelSluBlock& ss = s.slu.steel;
  ss.fyk = 450e6;
  ss.ftk = 540e6;
  ss.e = 200e9;
  ss.gamma = 1.15;
  ss.eud = 0.0675;
  ss.euk = 0.075;
  ek::BoxPacketPut(&s, sizeof s, 1, ek::kPkMaterialFirst + 3, 0);
}

// The method of the static properties and its homogenisation coefficients.
void SetStaticProperties() {
  ek::DocSettings().calcMethod = ek::kMethodStaticProperties;
  ek::HomogenisationCoefficients c{};
  c.m[1] = 1.0;   // the concrete section, the reference
  c.m[3] = 15.0;  // its bars
  ek::BoxPacketPut(&c, sizeof c, 1, ek::kPkHomogenisation, 0);
}

// ---- engineering units ----------------------------------------------------------

void SetRecordText(char16_t* slot, int8_t& length, int32_t capacity, const std::u16string& text) {
  for (int32_t i = 0; i < capacity; ++i) slot[i] = i < static_cast<int32_t>(text.size()) ? text[i] : u'\0';
  length = static_cast<int8_t>(std::min<size_t>(text.size(), static_cast<size_t>(capacity)));
}

// A unit of the user's own (choice 3), as the derived-unit dialog stores one.
void SetUserUnit(int32_t group, double factor, const std::u16string& symbol, int32_t digits) {
  ek::UnitRecord& r = *ek::UnitGroupRecord(group);
  r.choice = 3;
  r.factor = factor;
  r.format = 1;
  r.digits = static_cast<uint8_t>(digits);
  SetRecordText(r.symbol, r.symbolLength, 16, symbol);
}

// A unit defined from the base units (choice 2): factor and symbol as the
// base units give them.
void SetDefinedUnit(int32_t group, int32_t digits) {
  ek::UnitRecord& r = *ek::UnitGroupRecord(group);
  std::string symbol;
  double factor = 1.0;
  ek::ComputeDefinedUnit(group, factor, symbol);
  r.choice = 2;
  r.factor = factor;
  r.format = 1;
  r.digits = static_cast<uint8_t>(digits);
  SetRecordText(r.symbol, r.symbolLength, 16, ek::platform::Cp1252ToUtf16(symbol));
}

// Lengths in metres (3 decimals), forces in kilonewtons, the section's
// quantities in centimetres (cm², cm³, cm4), moduli and stresses in N/mm²
// (moduli without decimals); angles and rotations, volumes as at start-up.
void SetEngineeringUnits() {
  ek::InitUnitRecords();
  ek::UnitRecord& length = *ek::UnitGroupRecord(1100);
  length.digits = 3;
  ek::UnitRecord& force = *ek::UnitGroupRecord(1400);
  force.choice = 2;  // system 0 (SI), its second unit: kiloNewton
  force.factor = 1000.0;
  force.symbolLength = static_cast<int8_t>(ek::LoadUCString(20243, force.symbol, 16));
  force.nameLength = static_cast<int8_t>(ek::LoadUCString(20239, force.name, 32));
  SetDefinedUnit(1101, 3);
  SetUserUnit(1102, 1e-4, u"cm²", 2);
  SetUserUnit(1104, 1e-6, u"cm³", 2);
  SetUserUnit(1105, 1e-8, u"cm4", 2);
  SetDefinedUnit(1401, 2);
  SetDefinedUnit(1403, 2);
  SetUserUnit(1406, 1e6, u"N/mm²", 0);
  SetUserUnit(1410, 1e6, u"N/mm²", 2);
}

// Writes the units in force as a new units file; false when it cannot be written.
bool SaveUnits(const std::string& path) {
  ek::FileHandle h = 0;
  ek::OpenFile(h, path.c_str(), ek::kCreateAlways, ek::kReadWrite);
  if (h == 0) return false;
  const bool saved = ek::SaveUdMFile(h, path.c_str());
  ek::CloseFile(h, path.c_str(), 0);
  return saved;
}

// Saves the document as a new file, as the program saves one (whatever
// stood under the name goes first); false when it cannot be written.
bool Save(const std::string& path) {
  ek::platform::FileDelete(path);
  return ek::SaveDocumentFile(path.c_str()) == ek::kDocumentSaved;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string option = argc == 3 ? argv[1] : "";
  const bool staticProperties = option == "--static-properties";
  const bool units = option == "--units";
  if (argc != 2 && !staticProperties && !units) {
    std::fprintf(stderr, "usage: ek_make_examples [--static-properties] <folder>\n"
                         "       ek_make_examples --units <units file>\n");
    return 2;
  }
  ek::InstallBridgeBackend(&ek::ConsoleBridgeBackend());
  ek::GV() = ek::GVBlock{};
  ek::SetProgramIdentity();
  if (units) {
    SetEngineeringUnits();
    if (SaveUnits(argv[2])) return 0;
    std::fprintf(stderr, "ek_make_examples: cannot write %s\n", argv[2]);
    return 1;
  }
  const std::string folder = argv[argc - 1];
  SetEngineeringUnits();
  ek::InitPrintFont(ek::PrintFont());
  ek::FileHandle none = 0;
  ek::NewDocument(none);
  SetText(ek::DocumentTitle(), ek::kTitleUnits, u"Esempio: rettangolo 300 x 500 mm in c.a. con 4 barre diametro 20 mm");
  PutRectangle();
  PutBars();
  PutMaterials();
  if (staticProperties) SetStaticProperties();
  const std::string file = folder + "/Rettangolo-300x500.EK";
  const bool saved = Save(file);
  ek::CloseDocument();
  if (!saved) {
    std::fprintf(stderr, "ek_make_examples: cannot write %s\n", file.c_str());
    return 1;
  }
  return 0;
}
