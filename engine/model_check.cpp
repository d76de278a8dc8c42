#include "engine/model_check.h"

#include <cmath>
#include <initializer_list>
#include <limits>

#include "resources/string_ids.h"

namespace ek {
namespace {

struct GroupRule {
  int32_t capacity;
  int32_t countMessage;
  int32_t lawMessage;
  bool (*knownLaw)(int32_t);
  int32_t RunSettings::*law;
};

constexpr GroupRule kRules[6] = {
    {kMaxVertices, kStrVertexCount, kStrSteelLawUnknown, IsSteelLaw, &RunSettings::steelLaw},
    {kMaxVertices, kStrVertexCount, kStrConcreteLawUnknown, IsConcreteLaw,
     &RunSettings::concreteLaw},
    {kMaxVertices, kStrVertexCount, kStrConcreteLawUnknown, IsConcreteLaw,
     &RunSettings::concreteLaw},
    {kMaxBars, kStrTooManyBars, kStrBarLawUnknown, IsBarLaw, &RunSettings::barLaw},
    {kMaxBars, kStrTooManyBars, kStrBarLawUnknown, IsBarLaw, &RunSettings::barLaw},
    {kMaskMaxTendons, kStrTooManyTendons, kStrTendonLawUnknown, IsTendonLaw,
     &RunSettings::tendonLaw},
};

// What one pass over reals finds: Σ v·0, 0 when all are finite and not a
// number otherwise, the greatest size among them and the least size of
// those that are not 0 (infinity for none).
struct Scan {
  double zero = 0.0;
  double largest = 0.0;
  double smallest = std::numeric_limits<double>::infinity();

  void Add(const Scan& other) {
    zero += other.zero;
    largest = other.largest > largest ? other.largest : largest;
    smallest = other.smallest < smallest ? other.smallest : smallest;
  }
};

// One pass without branches over n reals, whatever they hold, in four
// lanes side by side so that the additions and the comparisons do not wait
// on each other.
Scan ScanOf(const double* v, int64_t n) {
  constexpr int32_t kLanes = 4;
  Scan lanes[kLanes];
  auto take = [](Scan& lane, double value) {
    lane.zero += value * 0.0;
    const double a = std::fabs(value);
    lane.largest = a > lane.largest ? a : lane.largest;
    lane.smallest = a > 0.0 && a < lane.smallest ? a : lane.smallest;
  };
  int64_t i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    for (int32_t j = 0; j < kLanes; ++j) take(lanes[j], v[i + j]);
  }
  for (; i < n; ++i) take(lanes[0], v[i]);
  for (int32_t j = 1; j < kLanes; ++j) lanes[0].Add(lanes[j]);
  return lanes[0];
}

template <typename Record>
Scan ScanOf(const Record& record) {
  static_assert(sizeof(Record) % sizeof(double) == 0);
  return ScanOf(reinterpret_cast<const double*>(&record), sizeof(Record) / sizeof(double));
}

// Adds the sizes of design words to the bound and the floor of a scan, not
// to its not-finite sum (which covers the whole records).
void AddSizes(Scan& scan, std::initializer_list<double> words) {
  for (const double v : words) {
    const double a = std::fabs(v);
    scan.largest = a > scan.largest ? a : scan.largest;
    scan.smallest = a > 0.0 && a < scan.smallest ? a : scan.smallest;
  }
}

// The ultimate-limit-state words of a steel (structural or bars) that its
// law and its strain range read.
void AddSteelSizes(Scan& scan, const SteelDesignValues& v, bool inclined) {
  AddSizes(scan, {v.E, v.fyd, v.limitStrain});
  if (inclined) AddSizes(scan, {v.ftd, v.euk});
}

// The design values of a group in use: the not-finite sum over every word of
// both methods' records; the sizes of the words the calculations read, the
// others (reserved words, the other method's record) being read by none:
// - the allowable-stress modulus and strains under any method but the
//   ultimate limit state, and under it too for allowable (the calculations
//   of the allowable stresses, which read them whatever the method);
// - at the ultimate limit state, the words of the group's law and strain
//   range, and the modulus of a polygon (its weight in the barycentre);
// - under any method, those of the shear check: the concrete of group 2,
//   the bars of group 4, the tendons.
Scan DesignScan(const SectionModel& m, int32_t group, bool allowable) {
  const RunSettings& s = m.settings;
  const bool slu = s.calcMethod == kMethodSlu;
  const MtaDesignValues& mta = m.mta[group - 1];
  Scan whole = ScanOf(mta), read;
  if (allowable || !slu) AddSizes(read, {mta.E, mta.epsMinus, mta.epsPlus});
  if (group == kGroupSteel) {
    whole.Add(ScanOf(m.steel));
    if (slu) AddSteelSizes(read, m.steel, s.steelLaw == kLawSteelInclined);
  } else if (group <= kGroupSecondCasting) {
    const ConcreteDesignValues& v = m.concrete[group - 2];
    whole.Add(ScanOf(v));
    if (slu) AddSizes(read, {v.Ec, v.fcd, v.epsC, v.epsCu, v.epsPivot, v.upperLimit});
    if (slu && s.concreteLaw == kLawConcreteParabolaExponent) AddSizes(read, {v.n});
    if (group == kGroupConcrete) AddSizes(read, {v.Ec, v.fck, v.gammaC, v.fcd, v.fctd});
  } else if (group <= kGroupSecondBars) {
    const SteelDesignValues& v = m.barSteel[group - 4];
    whole.Add(ScanOf(v));
    if (slu) AddSteelSizes(read, v, s.barLaw == kLawBarInclined);
    if (group == kGroupBars) AddSizes(read, {v.E, v.fyk, v.fyd});
  } else {
    const TendonDesignValues& v = m.tendonSteel;
    const int32_t law = s.tendonLaw;
    whole.Add(ScanOf(v));
    AddSizes(read, {v.Ep});
    if (slu) AddSizes(read, {v.limitStrain});
    if (slu && law != kLawTendonMultilinear) AddSizes(read, {v.fpyd});
    if (slu && law != kLawTendonElasticPlastic) AddSizes(read, {v.euk, v.fptd});
    if (slu && law == kLawTendonMultilinear) AddSizes(read, {v.fp0d, v.fp01d, v.fp02d, v.fp1d});
  }
  read.zero = whole.zero;
  return read;
}

// The rows and the imposed plane of a group in use.
Scan RowScan(const SectionModel& m, int32_t group, int32_t count) {
  Scan scan = ScanOf(m.planes[group - 1]);
  if (group <= kGroupSecondCasting) {
    scan.Add(ScanOf(&m.polygon[group - 1][0].x, int64_t{2} * count));
  } else if (group <= kGroupSecondBars) {
    const BarSet& bars = m.bars[group - 4];
    scan.Add(ScanOf(bars.x, count));
    scan.Add(ScanOf(bars.y, count));
    scan.Add(ScanOf(bars.area, count));
  } else {
    scan.Add(ScanOf(&m.tendons[0].x, int64_t{5} * count));
  }
  return scan;
}

// The refusal of reals that must be finite and within kMaxModelMagnitude in
// size, the design values (design) also 0 or at least its reciprocal.
int32_t RefusalOf(const Scan& values, const Scan& design) {
  if (values.zero + design.zero != 0.0) return kMsgNotFinite;
  if (values.largest > kMaxModelMagnitude || design.largest > kMaxModelMagnitude) return kMsgOutOfScale;
  return design.smallest < 1.0 / kMaxModelMagnitude ? kMsgOutOfScale : 0;
}

// CheckSectionModel, the allowable-stress words checked under any method
// for allowable.
int32_t CheckModel(const SectionModel& model, bool allowable) {
  for (int32_t g = 1; g <= 6; ++g) {
    if (const int32_t refused = CountRefusal(g, ModelCount(model, g)); refused != 0) return refused;
  }
  auto inUse = [&](int32_t g) { return IsModelGroupPresent(model, g) || ModelCount(model, g) != 0; };
  if (model.settings.calcMethod == kMethodSlu) {
    for (int32_t g = 1; g <= 6; ++g) {
      const GroupRule& rule = kRules[g - 1];
      if (inUse(g) && !rule.knownLaw(model.settings.*rule.law)) return rule.lawMessage;
    }
  }
  const RunSettings& s = model.settings;
  Scan values = ScanOf(&s.concreteStrengthCoefficient, 1), design;
  values.Add(ScanOf(s.actionEccentricity, 2));
  for (int32_t g = 1; g <= 6; ++g) {
    if (!inUse(g)) continue;
    values.Add(RowScan(model, g, ModelCount(model, g)));
    design.Add(DesignScan(model, g, allowable));
  }
  if (const int32_t refused = RefusalOf(values, design); refused != 0) return refused;
  // The parabola of law 102 rises to its peak εc as 1 − (1 − ε/εc)^n: with
  // an exponent below 1 its slope there is infinite, below 0 its stress
  // has no bound.
  if (s.calcMethod == kMethodSlu && s.concreteLaw == kLawConcreteParabolaExponent) {
    for (int32_t g = kGroupConcrete; g <= kGroupSecondCasting; ++g) {
      const ConcreteDesignValues& v = model.concrete[g - 2];
      if (inUse(g) && v.epsC < 0.0 && !(v.n >= 1.0)) return kMsgOutOfScale;
    }
  }
  return 0;
}

}  // namespace

int32_t CountRefusal(int32_t group, int32_t count) {
  const GroupRule& rule = kRules[group - 1];
  return count < 0 || count > rule.capacity ? rule.countMessage : 0;
}

int32_t CheckSectionModel(const SectionModel& model) { return CheckModel(model, false); }

int32_t CheckAllowableStressModel(const SectionModel& model) { return CheckModel(model, true); }

int32_t CheckValues(const double* values, int32_t count) {
  if (values == nullptr) return count > 0 ? kMsgNotFinite : 0;
  return RefusalOf(ScanOf(values, count), Scan());
}

int32_t CheckFinite(const double* values, int32_t count) {
  if (values == nullptr) return count > 0 ? kMsgNotFinite : 0;
  return ScanOf(values, count).zero != 0.0 ? kMsgNotFinite : 0;
}

int32_t CheckSectionModelAndReference(const SectionModel& model) {
  const int32_t refused = CheckSectionModel(model);
  if (refused != 0) return refused;
  const int32_t system = model.settings.referenceSystem;
  return system >= 1 && system <= 3 ? 0 : kStrNoReferenceSystem;
}

Note RefusalNote(int32_t id) {
  for (const GroupRule& rule : kRules) {
    if (rule.countMessage == id) return NoteOf(id, rule.capacity);
  }
  return NoteOf(id);
}

}  // namespace ek
