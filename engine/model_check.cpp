#include "engine/model_check.h"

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

// Σ v·0 over n reals: 0 when all are finite, not a number otherwise. One
// pass without branches, whatever the reals hold, in four sums side by side
// so that the additions do not wait on each other.
double ZeroWhenFinite(const double* v, int64_t n) {
  double sums[4] = {0.0, 0.0, 0.0, 0.0};
  int64_t i = 0;
  for (; i + 4 <= n; i += 4) {
    for (int32_t j = 0; j < 4; ++j) sums[j] += v[i + j] * 0.0;
  }
  for (; i < n; ++i) sums[0] += v[i] * 0.0;
  return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}

template <typename Record>
double ZeroWhenFinite(const Record& record) {
  static_assert(sizeof(Record) % sizeof(double) == 0);
  return ZeroWhenFinite(reinterpret_cast<const double*>(&record), sizeof(Record) / sizeof(double));
}

// The rows, the imposed plane and the design values of a group in use.
double GroupZeroWhenFinite(const SectionModel& m, int32_t group, int32_t count) {
  double sum = ZeroWhenFinite(m.planes[group - 1]) + ZeroWhenFinite(m.mta[group - 1]);
  if (group == kGroupSteel) {
    sum += ZeroWhenFinite(m.steel);
  } else if (group <= kGroupSecondCasting) {
    sum += ZeroWhenFinite(m.concrete[group - 2]);
  } else if (group <= kGroupSecondBars) {
    sum += ZeroWhenFinite(m.barSteel[group - 4]);
  } else {
    sum += ZeroWhenFinite(m.tendonSteel);
  }
  if (group <= kGroupSecondCasting) {
    sum += ZeroWhenFinite(&m.polygon[group - 1][0].x, int64_t{2} * count);
  } else if (group <= kGroupSecondBars) {
    const BarSet& bars = m.bars[group - 4];
    sum += ZeroWhenFinite(bars.x, count) + ZeroWhenFinite(bars.y, count) + ZeroWhenFinite(bars.area, count);
  } else {
    sum += ZeroWhenFinite(&m.tendons[0].x, int64_t{5} * count);
  }
  return sum;
}

}  // namespace

int32_t CountRefusal(int32_t group, int32_t count) {
  const GroupRule& rule = kRules[group - 1];
  return count < 0 || count > rule.capacity ? rule.countMessage : 0;
}

int32_t CheckSectionModel(const SectionModel& model) {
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
  double sum = s.concreteStrengthCoefficient * 0.0 + ZeroWhenFinite(s.actionEccentricity, 2);
  for (int32_t g = 1; g <= 6; ++g) {
    if (inUse(g)) sum += GroupZeroWhenFinite(model, g, ModelCount(model, g));
  }
  return sum == 0.0 ? 0 : kMsgNotFinite;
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
