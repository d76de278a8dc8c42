/*
 * Covers the two forms of a stored record: the working form of fixed size, with full text slots
 * and tables, and the packed form, with a length before each text and only the rows in use. Single
 * records are packed and expanded first, then the passes over a whole store are run, and last come
 * the group flags and the coefficients m that are derived from the packets. Round trips are
 * compared as raw bytes, so unused rows must come back as zeros. Expanding is the step that meets
 * damaged input, and it refuses a record whose counts and length do not agree.
 */
#include "store/element_record.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/action_records.h"
#include "store/byte_appender.h"
#include "store/material_record.h"
#include "store/memory_blocks.h"
#include "tests/store/document_fixture.h"

namespace ek {
namespace {

using test::SetText;
using test::TextOf;

// The records under test need no document of their own, but the passes and the refresh work on the
// document's store, which the fixture sets up and releases.
class ElementRecordTest : public test::DocumentFixture {};

// Packs a working record and returns the packed bytes.
std::vector<std::byte> Pack(const void* record, int32_t kind) {
  MemBlock block = 0;
  int32_t size = 0;
  ComprimiElem(record, block, size, kind);
  // The first size bytes of the block are the record. They are copied out before the block is
  // released.
  std::vector<std::byte> out(BlockData(block), BlockData(block) + size);
  Deallocate(block);
  return out;
}

// Expands packed bytes; the working record, or an empty vector when refused.
std::vector<std::byte> Expand(const std::vector<std::byte>& packed, int32_t kind) {
  MemBlock block = 0;
  const bool ok = EspandiElem(block, packed.data(), static_cast<int32_t>(packed.size()), kind);
  std::vector<std::byte> out;
  if (ok) out.assign(BlockData(block), BlockData(block) + ElementLayoutOf(kind)->workingSize);
  // Needed after a refusal too, since the block then holds a working record of zeros.
  Deallocate(block);
  return out;
}

// Takes in unused rows and the tails of text slots, so a record compared this way has to start out
// zeroed.
template <typename T>
std::vector<std::byte> BytesOf(const T& record) {
  const auto* p = reinterpret_cast<const std::byte*>(&record);
  return {p, p + sizeof record};
}

// A packed record built field by field.
struct PackedBuilder {
  // Nothing is checked here, so that tests can build records that packing would not produce. A
  // text is written as its length in bytes, two for each unit, and then its units without a
  // terminator.
  std::vector<std::byte> bytes;
  PackedBuilder& Text(const std::u16string& text) {
    AppendInt(bytes, static_cast<int32_t>(text.size() * 2));
    AppendBytes(bytes, text.data(), text.size() * 2);
    return *this;
  }
  PackedBuilder& Int(int32_t v) {
    AppendInt(bytes, v);
    return *this;
  }
  PackedBuilder& Zeros(size_t n) {
    bytes.insert(bytes.end(), n, std::byte{0});
    return *this;
  }
};

// The 20 fixed bytes are two text lengths and the integers type, items and rows. With 14 and 10
// bytes of text, three parameters of 8 and four vertices of 16, the record takes 132 bytes.
TEST_F(ElementRecordTest, GeometryPacksToItsUsedRowsAndExpandsBack) {
  auto* g = new GeometryElement{};
  SetText(g->head.name, 64, "HEB 200");   // Ln = 14
  SetText(g->head.description, 64, "prova");  // Ld = 10
  g->head.type = 1001;
  g->head.items = 4;
  g->head.rows = 3;
  for (int i = 0; i < 3; ++i) g->params[i] = 0.1 * (i + 1);
  const Vertex v[4] = {{0, 0}, {0.2, 0}, {0.2, 0.3}, {0, 0.3}};
  for (int i = 0; i < 4; ++i) g->vertices[i] = v[i];
  const auto packed = Pack(g, kKindGeometry);
  EXPECT_EQ(packed.size(), 20u + 14 + 10 + 24 + 64);
  EXPECT_EQ(Expand(packed, kKindGeometry), BytesOf(*g));
  delete g;
}

TEST_F(ElementRecordTest, EveryKindRoundTrips) {
  auto* b = new BarElement{};
  SetText(b->head.name, 64, "barre");
  b->head.type = kBarLayoutFields;
  b->head.rows = 2;
  b->head.items = 5;
  b->fields[0] = {1, 3, 0.016, 0.1, 0.2, 0.3, 0.0};
  b->fields[1] = {3, 2, 0.020, 0.0, 0.0, 0.5, 0.5};
  for (int i = 0; i < 5; ++i) b->bars[i] = {0.01 * i, -0.02 * i, 2e-4};
  // A field row takes 48 bytes and a bar 24, so the record has 20 + 10 + 96 + 120 = 246 bytes.
  EXPECT_EQ(Pack(b, kKindBarLayout).size(), 20u + 10 + 2 * 48 + 5 * 24);
  EXPECT_EQ(Expand(Pack(b, kKindBarLayout), kKindBarLayout), BytesOf(*b));
  delete b;

  TendonElement t{};
  SetText(t.head.description, 64, "trefoli");
  t.head.type = kTendonLayoutFields;
  t.head.rows = 1;
  t.head.items = 3;
  t.fields[0] = {1, 3, 1.4e-4, 0.0, 1.2e9, 0.0, 0.1, 0.2, 0.0};
  for (int i = 0; i < 3; ++i) t.tendons[i] = {0.1 * i, 0.1, 1.4e-4, 0.01, 1.2e9};
  EXPECT_EQ(Expand(Pack(&t, kKindTendonLayout), kKindTendonLayout), BytesOf(t));

  // Materials keep 48 bytes of the allowable-stress block and the whole
  // ultimate-limit-state block; the rest comes back zero.
  for (int32_t kind : {kKindConcrete, kKindBarSteel, kKindPrestressingSteel, kKindStructuralSteel}) {
    MaterialRecord m{};
    SetText(m.head.name, 64, "C25/30");
    m.head.type = 7;
    m.mta = {3e7, 3.1e10, 1.0, -9.75e6, 0.0, {1, 2, 3, 4, 5}};
    for (int i = 0; i < 16; ++i) m.slu.values[i] = i + 0.5;
    // Set to a value that is not zero, so that their loss in the packed form can be seen.
    for (int i = 0; i < 7; ++i) m.derived[i] = 9.0;
    const auto packed = Pack(&m, kind);
    // Two text lengths, 12 bytes of name, an empty description, three integers and the two kept
    // blocks: 208 bytes.
    EXPECT_EQ(packed.size(), 4u + 12 + 4 + 12 + 48 + 128) << kind;
    MaterialRecord expected = m;
    auto* raw = reinterpret_cast<std::byte*>(&expected);
    // The allowable-stress block starts at 268, after two text slots of 128 bytes and 12 of
    // integers. Of its 80 bytes 48 are kept, so the last 32 are cleared. The derived values start
    // at 268 + 80 + 128 = 476, seven reals or 56 bytes.
    std::memset(raw + 268 + 48, 0, 32);
    std::memset(raw + 476, 0, 56);
    EXPECT_EQ(Expand(packed, kind), BytesOf(expected)) << kind;
  }
}

TEST_F(ElementRecordTest, FullGeometryWithLongestTextsFitsItsBlock) {
  auto* g = new GeometryElement{};
  SetText(g->head.name, 64, std::string(63, 'N'));
  SetText(g->head.description, 64, std::string(63, 'D'));
  g->head.type = 1001;
  g->head.items = kMaxVertices;
  g->head.rows = kMaxShapeParams;
  for (int i = 0; i < kMaxShapeParams; ++i) g->params[i] = i;
  for (int i = 0; i < kMaxVertices; ++i) g->vertices[i] = {1.0 * i, -1.0 * i};
  const auto packed = Pack(g, kKindGeometry);
  EXPECT_EQ(packed.size(), 8u + 126 + 126 + 12 + 160 + 162 * 16);
  // The sum is 3024. Two texts of 63 units take 2 * (4 + 126) = 260 bytes when packed but 256 in
  // their slots, so a completely full record is longer packed than in working form. The block
  // needs the spare bytes for this.
  EXPECT_LE(packed.size(), static_cast<size_t>(kGeometryRecordSize + kExpansionSpare));
  EXPECT_EQ(Expand(packed, kKindGeometry), BytesOf(*g));
  delete g;
}

TEST_F(ElementRecordTest, TextsAreCutOrEmptied) {
  // A 70-unit name in a packed record comes back as its first 63 units.
  const std::u16string longName(70, u'x');
  // Built by hand, because the slot of a working record has no room for 70 units.
  PackedBuilder p;
  p.Text(longName).Text(u"d").Int(1001).Int(0).Int(0);
  const auto record = Expand(p.bytes, kKindGeometry);
  ASSERT_FALSE(record.empty());
  const auto* head = reinterpret_cast<const ElementHead*>(record.data());
  EXPECT_EQ(TextOf(head->name, 64), std::u16string(63, u'x'));
  // The last unit of the slot is kept for the terminator, hence 63 units and not 64.
  EXPECT_EQ(head->name[63], 0);
  EXPECT_EQ(TextOf(head->description, 64), u"d");

  // A description that fills all 64 units without a terminator is stored empty.
  GeometryElement g{};
  for (char16_t& c : g.head.description) c = u'z';
  const auto packed = Pack(&g, kKindGeometry);
  int32_t ld = -1;
  // The name is empty, so its length of 0 is followed at once by the length of the description, at
  // byte 4.
  std::memcpy(&ld, packed.data() + 4, 4);
  EXPECT_EQ(ld, 0);
  const auto back = Expand(packed, kKindGeometry);
  ASSERT_FALSE(back.empty());
  EXPECT_EQ(reinterpret_cast<const ElementHead*>(back.data())->description[0], 0);
}

TEST_F(ElementRecordTest, DamagedPackedRecordsAreRefused) {
  struct Case {
    const char* what;
    int32_t kind;
    std::vector<std::byte> bytes;
  };
  // Counts and payload are given apart. 163 vertices come with 163 * 16 bytes, so the record
  // agrees with itself and only the capacity is exceeded.
  auto geometry = [](int32_t items, int32_t rows, size_t payload) {
    PackedBuilder p;
    p.Text(u"a").Text(u"").Int(1001).Int(items).Int(rows).Zeros(payload);
    return p.bytes;
  };
  std::vector<Case> cases = {
      {"vertices over capacity", kKindGeometry, geometry(163, 0, 163 * 16)},
      {"parameters over capacity", kKindGeometry, geometry(0, 21, 21 * 8)},
      {"negative count", kKindGeometry, geometry(-1, 0, 0)},
      {"truncated rows", kKindGeometry, geometry(4, 0, 4 * 16 - 1)},
      {"bytes left over", kKindGeometry, geometry(4, 0, 4 * 16 + 8)},
      {"truncated head", kKindGeometry, std::vector<std::byte>(6)},
  };
  {
    PackedBuilder p;
    // The three bytes of text are really there, so the odd length is at fault and not the end of
    // the data.
    p.Int(3).Zeros(3).Text(u"").Int(0).Int(0).Int(0);
    cases.push_back({"odd text length", kKindGeometry, p.bytes});
  }
  {
    PackedBuilder p;
    p.Int(1000).Zeros(4);
    cases.push_back({"text beyond the end", kKindGeometry, p.bytes});
  }
  {
    PackedBuilder p;
    p.Text(u"").Text(u"").Int(2001).Int(1001).Int(0).Zeros(1001 * 24);
    cases.push_back({"bars over capacity", kKindBarLayout, p.bytes});
  }
  {
    PackedBuilder p;
    p.Text(u"").Text(u"").Int(3001).Int(121).Int(0).Zeros(121 * 40);
    cases.push_back({"tendons over capacity", kKindTendonLayout, p.bytes});
  }
  {
    PackedBuilder p;
    // A material needs 48 + 128 bytes after its head; this one is a single byte short.
    p.Text(u"").Text(u"").Int(0).Int(0).Int(0).Zeros(48 + 127);
    cases.push_back({"short material", kKindConcrete, p.bytes});
  }
  for (const Case& c : cases) {
    MemBlock block = 0;
    EXPECT_FALSE(EspandiElem(block, c.bytes.data(), static_cast<int32_t>(c.bytes.size()), c.kind)) << c.what;
    // The block is a zeroed working record all the same.
    const std::byte* p = BlockData(block);
    for (int32_t i = 0; i < ElementLayoutOf(c.kind)->workingSize; ++i) ASSERT_EQ(p[i], std::byte{0}) << c.what;
    Deallocate(block);
  }
}

TEST_F(ElementRecordTest, UnknownKindsAreInternalErrors) {
  MemBlock block = 0;
  int32_t size = 0;
  char record[64] = {};
  EXPECT_THROW(EspandiElem(block, nullptr, 0, 200104), test::FatalErrorException);
  EXPECT_THROW(ComprimiElem(record, block, size, 200200), test::FatalErrorException);
  // An unknown kind is turned away before a block is allocated, so there is nothing to release.
  EXPECT_EQ(block, 0u);
}

// ---- whole-store passes --------------------------------------------------------

// A store with every saved packet code in working form.
void FillEveryCode() {
  auto* g = new GeometryElement{};
  for (int32_t code = 1001; code <= 1003; ++code) {
    *g = GeometryElement{};
    SetText(g->head.name, 64, "geo" + std::to_string(code));
    g->head.type = 1001;
    g->head.items = 3;
    g->vertices[1] = {1.0, 0.0};
    g->vertices[2] = {0.0, 1.0};
    BoxPacketPut(g, sizeof *g, 1, code, code == 1002 ? 1 : 0);
  }
  delete g;
  auto* b = new BarElement{};
  b->head.type = kBarLayoutList;
  b->head.items = 2;
  b->bars[0] = {0.1, 0.1, 3e-4};
  b->bars[1] = {-0.1, 0.1, 3e-4};
  BoxPacketPut(b, sizeof *b, 1, 1004, 1);
  BoxPacketPut(b, sizeof *b, 1, 1005, 0);
  delete b;
  TendonElement t{};
  t.head.type = kTendonLayoutList;
  t.head.items = 1;
  t.tendons[0] = {0, -0.2, 1.4e-4, 0, 1e9};
  BoxPacketPut(&t, sizeof t, 1, 1006, 1);
  const double shear[20] = {1, 2, 3};
  BoxPacketPut(shear, 160, 1, 2001, 0);
  ConfinedConcreteData cc{};
  cc.tipo = 1;
  cc.s = 0.1;
  BoxPacketPut(&cc, sizeof cc, 1, 2011, 0);
  const FirstPhaseActions fp{1e5, 2e4, 3e4};
  BoxPacketPut(&fp, sizeof fp, 1, 4001, 0);
  LoadConditionRow lc[3] = {};
  lc[0].n = -1e6;
  SetText(lc[0].description, 64, std::string(63, 'c'));
  for (char16_t& c : lc[1].description) c = u'w';  // no terminator: stored empty
  lc[1].mx = 5.0;
  BoxPacketPut(lc, sizeof lc, 3, 4002, 0);
  AxialForceRow ax[2] = {};
  ax[0].nz = -2e6;
  SetText(ax[1].description, 64, "livello");
  BoxPacketPut(ax, sizeof ax, 2, 4003, 0);
  // The same array with the size of one row: 4004 gets the first row alone.
  BoxPacketPut(ax, sizeof ax[0], 1, 4004, 0);
  const double nref = -1e6;
  BoxPacketPut(&nref, 8, 1, 4010, 0);
  DomainActionRow da[2] = {};
  da[1].my = 7.0;
  SetText(da[0].description, 64, "azione");
  BoxPacketPut(da, sizeof da, 2, 4013, 0);
  BoxPacketPut(da, sizeof da, 2, 4014, 0);
  ShearActionRow sa[1] = {};
  sa[0].ved = 2e5;
  BoxPacketPut(sa, sizeof sa, 1, 4024, 0);
  for (int32_t code = 4101; code <= 4106; ++code) {
    // From 1e-4 for 4101 to 6e-4 for 4106, so that the six packets can be told apart.
    const StrainPlane plane{1e-4 * (code - 4100), 0, 0};
    BoxPacketPut(&plane, sizeof plane, 1, code, 0);
  }
  const HomogenisationCoefficients hc{{1, 15, 15, 15, 15, 6}};
  BoxPacketPut(&hc, sizeof hc, 1, 5200, 0);
  for (int32_t code = 5201; code <= 5207; ++code) {
    MaterialRecord m{};
    SetText(m.head.name, 64, "mat" + std::to_string(code));
    // The code serves as a value, so data that came back under another code would be noticed. The
    // same number goes into values[15], the last real of a packed material.
    m.mta.strength = code;
    m.mta.e = 2e11;
    m.mta.m = 15;
    m.slu.values[15] = code;
    BoxPacketPut(&m, sizeof m, 1, code, 0);
  }
}

struct Snapshot {
  int32_t code, size, items, state;
  // A copy and not the block handle, because the passes put new blocks in place of the old ones.
  std::vector<std::byte> bytes;
  bool operator==(const Snapshot&) const = default;
};

std::vector<Snapshot> Take(const Box& box) {
  std::vector<Snapshot> out;
  // Packets are numbered from 1 to count.
  for (int32_t i = 1; i <= box.count; ++i) {
    const PacketDescriptor& d = BoxDescriptorAt(box, i);
    const std::byte* p = BlockData(d.data);
    out.push_back({d.code, d.size, d.items, d.state, std::vector<std::byte>(p, p + d.size)});
  }
  return out;
}

TEST_F(ElementRecordTest, CompressThenExpandGivesIdenticalWorkingPackets) {
  FillEveryCode();
  // The row without a terminator comes back empty, as the packing stores it.
  auto before = Take(DocumentBox());
  for (Snapshot& s : before) {
    if (s.code != 4002) continue;
    // The second row starts at 176 and its text 48 bytes further on; 128 bytes are the 64 units of
    // the slot.
    std::memset(s.bytes.data() + 176 + 48, 0, 128);
  }
  CompressAllPackets();
  int32_t size = 0, items = 0, state = 0;
  BoxPacketGet(size, items, 4002, state);
  // Each row keeps 48 bytes of reals and a count of 4. Only the first has a text, 63 units or 126
  // bytes, so the packet has 178 + 52 + 52 = 282 bytes instead of 3 * 176 = 528.
  EXPECT_EQ(size, (48 + 4 + 126) + (48 + 4) + (48 + 4));
  EXPECT_EQ(items, 3);
  ASSERT_TRUE(ExpandAllPackets());
  const auto after = Take(DocumentBox());
  // Packets the passes do not touch keep their order; then elements,
  // materials and text rows in code order.
  const std::vector<int32_t> order = {2001, 2011, 4001, 4010, 4101, 4102, 4103, 4104, 4105, 4106,
                                      5200, 1001, 1002, 1003, 1004, 1005, 1006, 5201, 5202, 5203,
                                      5204, 5205, 5206, 5207, 4002, 4003, 4004, 4013, 4014, 4024};
  ASSERT_EQ(after.size(), order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(after[i].code, order[i]) << i;
    bool found = false;
    // Searched by code, since the passes have changed the order and the two indexes no longer
    // agree.
    for (const Snapshot& s : before) {
      if (s.code != after[i].code) continue;
      found = true;
      EXPECT_TRUE(s == after[i]) << "packet " << s.code;
    }
    EXPECT_TRUE(found);
  }
}

TEST_F(ElementRecordTest, EmptyPacketsAreLeftAlone) {
  // A packet without data still carries a state word, from which the refresh takes whether a group
  // is present. A pass that dropped or moved such packets would change the store.
  BoxPacketPut(nullptr, 0, 0, 4002, 3);
  BoxPacketPut(nullptr, 0, 0, 1001, 1);
  const double nref = 1.0;
  BoxPacketPut(&nref, 8, 1, 4010, 0);
  const auto before = Take(DocumentBox());
  CompressAllPackets();
  EXPECT_TRUE(Take(DocumentBox()) == before);
  ASSERT_TRUE(ExpandAllPackets());
  EXPECT_TRUE(Take(DocumentBox()) == before);
}

TEST_F(ElementRecordTest, DamagedTextRowsAreRefused) {
  struct Case {
    const char* what;
    int32_t items;
    std::vector<std::byte> bytes;
  };
  // A packed row of code 4003: one real, a count and the text. The count is in units here, while
  // the texts of elements count bytes. A row without text takes 12 bytes.
  auto row = [](int32_t n, size_t units) {
    std::vector<std::byte> b(8);
    AppendInt(b, n);
    const std::u16string text(units, u'A');
    AppendBytes(b, text.data(), units * 2);
    return b;
  };
  auto rows = [&](int32_t count) {
    std::vector<std::byte> b;
    for (int32_t i = 0; i < count; ++i) {
      auto r = row(0, 0);
      b.insert(b.end(), r.begin(), r.end());
    }
    return b;
  };
  // In the first case all 65 units are there, so the slot of 64 is what rules them out. The 21
  // rows likewise come with all their bytes and fail on the capacity alone.
  const std::vector<Case> cases = {
      {"text count beyond the slot", 1, row(65, 65)},
      {"negative text count", 1, row(-1, 0)},
      {"text beyond the packet", 1, row(10, 9)},
      {"more rows than bytes", 999, rows(2)},
      {"rows over capacity", 21, rows(21)},
      {"bytes left over", 1, rows(2)},
      {"no rows but bytes", 0, rows(1)},
  };
  for (const Case& c : cases) {
    // A box of its own leaves the document's store out of the test; it has to be freed here.
    Box box;
    BoxInit(box);
    BoxPut(box, c.bytes.data(), static_cast<int32_t>(c.bytes.size()), c.items, 4003, 0);
    EXPECT_FALSE(ExpandPackets(box)) << c.what;
    BoxFree(box);
  }
  // A full slot of 64 units is cut to 63, keeping its terminator.
  Box box;
  BoxInit(box);
  const auto full = row(64, 64);
  BoxPut(box, full.data(), static_cast<int32_t>(full.size()), 1, 4003, 0);
  ASSERT_TRUE(ExpandPackets(box));
  int32_t size = 0, items = 0, state = 0;
  const auto* r = static_cast<const AxialForceRow*>(BoxGet(box, size, items, 4003, state));
  // One real and a slot of 64 units: 8 + 128 = 136.
  ASSERT_EQ(size, 136);
  EXPECT_EQ(TextOf(r->description, 64), std::u16string(63, u'A'));
  BoxFree(box);
}

// ---- refresh and homogenisation ------------------------------------------------

TEST_F(ElementRecordTest, HomogenisationFollowsTheOptionWord) {
  double e = 0.0, m = 15.0;
  // At 1 the coefficient is given and E follows from it: 15 * 3e10 = 4.5e11. At 0 it is the other
  // way round: 2.1e11 / 3e10 = 7.
  DocSettings().words[kWordHomogenisation] = 1;
  HomogenisationCoefficient(3e10, e, m);
  EXPECT_DOUBLE_EQ(e, 4.5e11);
  DocSettings().words[kWordHomogenisation] = 0;
  e = 2.1e11;
  HomogenisationCoefficient(3e10, e, m);
  EXPECT_DOUBLE_EQ(m, 7.0);
  HomogenisationCoefficient(0.0, e, m);  // a zero reference never divides
  // The result is E itself, as if the reference were 1.
  EXPECT_DOUBLE_EQ(m, 2.1e11);
}

TEST_F(ElementRecordTest, ReferenceModulusComesFromConcreteOrSteel) {
  double eref = 0.0;
  ReferenceModulus(eref);
  // With no material in the store the answer is 1, which can still be divided by.
  EXPECT_EQ(eref, 1.0);
  MaterialRecord steel{}, concrete{};
  steel.mta.e = 2.1e11;
  concrete.mta.e = 3e10;
  BoxPacketPut(&steel, sizeof steel, 1, 5201, 0);
  BoxPacketPut(&concrete, sizeof concrete, 1, 5202, 0);
  ReferenceModulus(eref);
  EXPECT_EQ(eref, 2.1e11);
  // Index 1 stands for packet 1002. Both materials were in the store before; the flag alone moves
  // the choice from 5201 to 5202.
  GroupPresentFlags()[1] = 1;
  ReferenceModulus(eref);
  EXPECT_EQ(eref, 3e10);
}

TEST_F(ElementRecordTest, RefreshTakesFlagsFromStateWordsAndRecomputesM) {
  // Packets without data are enough, since a flag is taken from the state word: 1001 + i belongs
  // to index i.
  BoxPacketPut(nullptr, 0, 0, 1002, 1);
  BoxPacketPut(nullptr, 0, 0, 1004, 1);
  BoxPacketPut(nullptr, 0, 0, 1001, 0);
  GroupPresentFlags()[5] = 1;  // group 6 without a packet becomes absent
  MaterialRecord concrete{}, bars{}, confined{};
  concrete.mta.e = 3e10;
  concrete.mta.m = 2.0;
  bars.mta.e = 2.1e11;
  bars.mta.m = 1.0;
  confined.mta.e = 6e10;
  confined.mta.m = 5.0;
  BoxPacketPut(&concrete, sizeof concrete, 1, 5202, 0);
  BoxPacketPut(&bars, sizeof bars, 1, 5204, 0);
  BoxPacketPut(&confined, sizeof confined, 1, 5207, 0);
  DocSettings().words[kWordHomogenisation] = 0;
  // Cleared so that the 1 expected at the end must come from the refresh.
  MaterialsConfirmed() = 0;
  // The flags have to be settled before the coefficients, because the flag of 1002 makes the
  // concrete the reference. With its E of 3e10 the concrete gets 1 and the bars 2.1e11 / 3e10 = 7.
  // Code 5207 is left out and keeps its 5, where the division would have given 2.
  RefreshGroupFlags(1);
  const int32_t expected[6] = {0, 1, 0, 1, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(GroupPresentFlags()[i], expected[i]) << i;
  int32_t size = 0, items = 0, state = 0;
  EXPECT_DOUBLE_EQ(static_cast<const MaterialRecord*>(BoxPacketGet(size, items, 5202, state))->mta.m, 1.0);
  EXPECT_DOUBLE_EQ(static_cast<const MaterialRecord*>(BoxPacketGet(size, items, 5204, state))->mta.m, 7.0);
  EXPECT_DOUBLE_EQ(static_cast<const MaterialRecord*>(BoxPacketGet(size, items, 5207, state))->mta.m, 5.0);
  EXPECT_EQ(MaterialsConfirmed(), 1);
}

}  // namespace
}  // namespace ek
