#include "input/material_check.h"
#include "resources/string_ids.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/box.h"
#include "store/document.h"
#include "store/ucstring.h"
#include "tests/support/process_guard.h"
#include "tests/support/scripted_backend.h"

namespace ek {
namespace {

std::vector<std::u16string> Texts(const MessageList& list) {
  std::vector<std::u16string> out;
  const auto* entries = BlockAs<const MessageEntry>(list.entries);
  const auto* texts = reinterpret_cast<const char*>(BlockData(list.texts));
  for (int32_t i = 0; i < list.count; ++i) {
    std::u16string s(static_cast<size_t>(entries[i].bytes / 2), u'\0');
    std::memcpy(s.data(), texts + entries[i].position - 1, static_cast<size_t>(entries[i].bytes));
    out.push_back(s);
  }
  return out;
}

std::vector<std::u16string> Ids(std::initializer_list<int32_t> ids) {
  std::vector<std::u16string> out;
  for (int32_t id : ids) {
    char16_t text[256];
    const int32_t n = LoadUCString(id, text, 256);
    out.emplace_back(text, static_cast<size_t>(n));
  }
  return out;
}

class MaterialCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FileHandle none = 0;
    NewDocument(none);
  }
  void TearDown() override { CloseDocument(); }

  test::ProcessGuard guard;

  // The messages of one check, with their severities.
  std::vector<std::u16string> Check(const MaterialRecord& r, int32_t page) {
    MessageList list;
    MsgListInit(list);
    InputMAT_Check(list, r, page);
    EXPECT_EQ(list.errors, list.count);
    auto out = Texts(list);
    MsgListFree(list);
    return out;
  }

  static MaterialRecord GoodMta(double tension) {
    MaterialRecord r{};
    r.mta.strength = 3e7;
    r.mta.e = 3e10;
    r.mta.m = 1.0;
    r.mta.allowCompression = -1e7;
    r.mta.allowTension = tension;
    return r;
  }

  test::ScriptedBackend shell;
};

TEST_F(MaterialCheckTest, AllowableStressRules) {
  DocSettings().calcMethod = kMethodMta;
  // Tension 0 is allowed for concrete only.
  EXPECT_TRUE(Check(GoodMta(0.0), kPageSecondCasting).empty());
  EXPECT_EQ(Check(GoodMta(0.0), kPageBars), Ids({17254}));
  EXPECT_EQ(Check(GoodMta(0.0), kPageTendons), Ids({17254}));

  MaterialRecord bad{};
  bad.mta.allowCompression = 1.0;
  EXPECT_EQ(Check(bad, kPageSecondCasting), Ids({18481, 17258, 17255, 17253}));
  EXPECT_EQ(Check(bad, kPageTendons), Ids({17256, 17258, 17255, 17253, 17254}));
  bad.mta.strength = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(Check(bad, kPageBars).front(), Ids({18483}).front()) << "a NaN is not a strength";

  // The reference material must have m = 1.
  MaterialRecord m15 = GoodMta(1e6);
  m15.mta.m = 1.5;
  EXPECT_TRUE(Check(m15, kPageSecondCasting).empty());
  EXPECT_TRUE(Check(m15, kPageConcrete).empty()) << "group 2 absent";
  EXPECT_EQ(Check(m15, kPageStructuralSteel), Ids({14073}));
  GroupPresentFlags()[1] = 1;
  EXPECT_EQ(Check(m15, kPageConcrete), Ids({14074}));
  EXPECT_TRUE(Check(m15, kPageStructuralSteel).empty());
}

TEST_F(MaterialCheckTest, UltimateLimitStateSteelAndTendons) {
  DocSettings().calcMethod = kMethodSlu;
  MaterialRecord steel{};
  steel.slu.steel = {4.5e8, 5.4e8, 2.1e11, 1.15, 0.08, 0.075, {}};  // eud > euk
  DocSettings().words[kWordBarLaw] = kLawBarHorizontal;
  DocSettings().words[kWordSteelLaw] = kLawSteelHorizontal;
  EXPECT_TRUE(Check(steel, kPageBars).empty());
  EXPECT_TRUE(Check(steel, kPageStructuralSteel).empty());
  DocSettings().words[kWordBarLaw] = kLawBarInclined;
  DocSettings().words[kWordSteelLaw] = kLawSteelInclined;
  EXPECT_EQ(Check(steel, kPageBars), Ids({18488}));
  EXPECT_EQ(Check(steel, kPageStructuralSteel), Ids({18488}));
  steel.slu.steel.fyk = 6e8;
  steel.slu.steel.eud = 0.0;
  EXPECT_EQ(Check(steel, kPageSecondBars), Ids({18484, 18487}));

  MaterialRecord p{};
  p.slu.prestressing = {1.86e9, 1.67e9, 1.2e9, 1.5e9, 1.6e9, 1.7e9, 1.95e11, 1.15, 0.02, 0.02, {}};
  for (int32_t law : {kLawTendonBilinear, kLawTendonMultilinear}) {
    DocSettings().words[kWordTendonLaw] = law;
    EXPECT_EQ(Check(p, kPageTendons), Ids({18488})) << "eud equal to euk, law " << law;
  }
  DocSettings().words[kWordTendonLaw] = kLawTendonElasticPlastic;
  EXPECT_TRUE(Check(p, kPageTendons).empty());
  // Law 503: the stresses must rise, and eud must exceed fp(1)k / gamma / E + 1 %.
  DocSettings().words[kWordTendonLaw] = kLawTendonMultilinear;
  p.slu.prestressing.euk = 0.035;
  p.slu.prestressing.eud = 0.0175;  // 1.7e9 / 1.15 / 1.95e11 + 0.01 = 0.01758
  EXPECT_EQ(Check(p, kPageTendons), Ids({18488}));
  p.slu.prestressing.eud = 0.0176;
  EXPECT_TRUE(Check(p, kPageTendons).empty());
  p.slu.prestressing.fp02k = 1.4e9;  // below fp(0.1)k
  EXPECT_EQ(Check(p, kPageTendons), Ids({18485}));
}

// Law 503: the stress at 1 % residual strain must be above the one at
// 0.2 %, a rule of its own. A tendon whose other stresses rise (fp(0)k
// 1.2e9 < fp(0.1)k 1.5e9 < fp(0.2)k 1.6e9 < fptk 1.86e9) gets 18485 once
// for an fp(1)k equal to fp(0.2)k and once for one between fp(0.1)k and
// fp(0.2)k, where no other rule of the order is broken. Its eud 0.0176 is
// above fp(1)k / 1.15 / 1.95e11 + 0.01 for every fp(1)k of the table (at
// most 1.7e9: 0.01758), so the strain rule stays silent.
TEST_F(MaterialCheckTest, TheMultilinearTendonStressAtOnePercentRisesAboveTheOneAtTwoTenths) {
  DocSettings().calcMethod = kMethodSlu;
  DocSettings().words[kWordTendonLaw] = kLawTendonMultilinear;
  struct Case {
    const char* name;
    double fp1k;
    std::vector<std::u16string> messages;
  };
  const Case cases[] = {
      {"above fp(0.2)k", 1.7e9, {}},
      {"equal to fp(0.2)k", 1.6e9, Ids({18485})},
      {"between fp(0.1)k and fp(0.2)k", 1.55e9, Ids({18485})},
  };
  for (const Case& c : cases) {
    MaterialRecord p{};
    p.slu.prestressing = {1.86e9, 1.67e9, 1.2e9, 1.5e9, 1.6e9, c.fp1k, 1.95e11, 1.15, 0.0176, 0.035, {}};
    EXPECT_EQ(Check(p, kPageTendons), c.messages) << "fp(1)k " << c.name;
  }
}

// Under the inclined top branch the design strain may reach the strain at
// the characteristic strength, not pass it: eud = euk is a valid steel, for
// the bars of either casting and for structural steel alike.
TEST_F(MaterialCheckTest, TheInclinedSteelLawAllowsTheDesignStrainUpToTheCharacteristicOne) {
  DocSettings().calcMethod = kMethodSlu;
  DocSettings().words[kWordBarLaw] = kLawBarInclined;
  DocSettings().words[kWordSteelLaw] = kLawSteelInclined;
  MaterialRecord steel{};
  steel.slu.steel = {4.5e8, 5.4e8, 2.1e11, 1.15, 0.0675, 0.0675, {}};
  for (int32_t page : {kPageBars, kPageSecondBars, kPageStructuralSteel}) {
    SCOPED_TRACE(page);
    steel.slu.steel.eud = 0.0675;
    EXPECT_TRUE(Check(steel, page).empty()) << "eud equal to euk";
    steel.slu.steel.eud = 0.0676;
    EXPECT_EQ(Check(steel, page), Ids({18488})) << "eud just above euk";
  }
  EXPECT_EQ(Ids({18488}).front(),
            u"Deformazione corrispondente alla resistenza caratteristica negativa o nulla o incongruente");
}

// A steel may yield at its tensile strength (a law with no hardening): fyk
// equal to ftk, 450 N/mm² both, is a valid steel on the bars' page and on
// the structural steel's; fyk a step above ftk is not, and says so once.
TEST_F(MaterialCheckTest, TheYieldStrengthMayReachTheTensileStrength) {
  DocSettings().calcMethod = kMethodSlu;
  DocSettings().words[kWordBarLaw] = kLawBarHorizontal;
  DocSettings().words[kWordSteelLaw] = kLawSteelHorizontal;
  struct Case {
    double fyk;
    std::vector<std::u16string> messages;
  };
  const Case cases[] = {{4.5e8, {}}, {4.51e8, Ids({18484})}};
  for (int32_t page : {kPageBars, kPageStructuralSteel}) {
    for (const Case& c : cases) {
      MaterialRecord steel{};
      steel.slu.steel = {c.fyk, 4.5e8, 2.1e11, 1.15, 0.0675, 0.075, {}};
      EXPECT_EQ(Check(steel, page), c.messages) << "page " << page << ", fyk " << c.fyk << " against ftk 4.5e8";
    }
  }
}

TEST_F(MaterialCheckTest, UltimateLimitStateConcreteStrains) {
  DocSettings().calcMethod = kMethodSlu;
  MaterialRecord c{};
  c.slu.concrete.rck = 3e7;
  c.slu.concrete.fck = 2.5e7;
  c.slu.concrete.e = 3.1e10;
  c.slu.concrete.gamma = 1.5;
  c.slu.concrete.ec2 = -0.002;
  c.slu.concrete.ecu3 = -0.0035;
  c.slu.concrete.ec3 = -0.00175;
  c.slu.concrete.ecu2 = 0.0;  // not looked at under law 103
  DocSettings().words[kWordConcreteLaw] = kLawConcreteTriangleRectangle;
  EXPECT_TRUE(Check(c, kPageConcrete).empty());
  DocSettings().words[kWordConcreteLaw] = kLawConcreteParabolaRectangle;
  EXPECT_EQ(Check(c, kPageConfinedConcrete), Ids({17263}));
  c.slu.concrete.ecu2 = -0.0035;
  EXPECT_TRUE(Check(c, kPageConfinedConcrete).empty());
  c.slu.concrete.fck = 0.0;
  EXPECT_EQ(Check(c, kPageSecondCasting), Ids({18481}));
}

TEST_F(MaterialCheckTest, StaticPropertiesCheckNothing) {
  DocSettings().calcMethod = kMethodStaticProperties;
  EXPECT_TRUE(Check(MaterialRecord{}, kPageConcrete).empty());
  EXPECT_TRUE(Check(MaterialRecord{}, kPageTendons).empty());
}

}  // namespace
}  // namespace ek
