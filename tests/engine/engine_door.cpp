/*
 * Puts the engine's entry points behind one call shape, so that a test can run them in a loop on
 * whatever model it likes and hold them to the same promises. An entry takes a model and an action
 * (N, Mx, My, in that order) and gives back a DoorOutcome: the error word, the box id and the
 * results flattened into a list of reals. Entries work on the caller's model itself, so the caller
 * keeps a copy and the count of live memory blocks from before the call, and hands both to
 * DoorPromiseBroken afterwards. The PutBeam functions build the models in layers, PutBeamModel
 * first.
 */
#include "tests/engine/engine_door.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>

#include "engine/domain2d.h"
#include "engine/domain_driver.h"
#include "engine/domain_run.h"
#include "engine/ductility.h"
#include "engine/geometry.h"
#include "engine/integration.h"
#include "engine/materials.h"
#include "engine/mta.h"
#include "engine/section_props.h"
#include "engine/shear.h"
#include "engine/verification.h"
#include "platform/memory.h"
#include "resources/string_ids.h"
#include "tests/fixtures/beam.h"
#include "tests/support/shear_record.h"

namespace ek::test {
namespace {

// Lengths are in metres and forces in newtons, so stresses and moduli are held in N/m²: 30 * kMPa
// is 3e7.
constexpr double kMPa = 1e6;

// The reals of records made of reals alone.
template <typename T>
void Append(std::vector<double>& reals, const T* records, size_t count) {
  // The assertion proves only that the size is a whole number of doubles and that the bytes may be
  // read as they lie. Two int32_t side by side would pass it too, so the caller must keep to
  // records whose fields are all doubles.
  static_assert(sizeof(T) % sizeof(double) == 0 && std::is_trivially_copyable_v<T>);
  const auto* all = reinterpret_cast<const double*>(records);
  // The count is in records and the pointer in doubles: two records of 48 bytes add 2 · 48 / 8 =
  // 12 reals. A count of 0 adds nothing.
  reals.insert(reals.end(), all, all + count * sizeof(T) / sizeof(double));
}

// The group matrices the model's method integrates with: the elastic ones
// under the allowable stresses (made on a copy of the model), zeros else.
std::vector<double> GroupMatrices(const SectionModel& model) {
  // The size is the same under either method, so callers can pass data() on without asking which
  // method the model has.
  std::vector<double> matrices(kGroupMatrixReals, 0.0);
  if (model.settings.calcMethod == kMethodMta) {
    auto copy = std::make_unique<SectionModel>(model);
    MtaDomainMatrices(*copy, matrices.data());
  }
  return matrices;
}

// The N-M curve of the model, made on a copy of it; the beam's own when the
// copy's is refused or fails, so that the entry points that take a curve
// beside the model still meet the model.
std::vector<DomainPoint> CurveOf(const SectionModel& model) {
  auto copy = std::make_unique<SectionModel>(model);
  std::vector<double> matrices = GroupMatrices(model);
  DomainRows rows;
  int32_t error = 0, box = 0;
  ComputeDomain2D(*copy, matrices.data(), rows, error, box);
  // The box id plays no part in the choice: a run that raised a box but no error, and gave rows,
  // keeps its own curve.
  if (error == 0 && rows.Count() > 0) return {rows.Data(), rows.Data() + rows.Count()};
  // Built at the first fallback and kept for the rest of the program. The beam is an SLU model, so
  // zeros are the very matrices GroupMatrices would give for it.
  static const std::vector<DomainPoint> beam = [] {
    auto m = std::make_unique<SectionModel>();
    PutBeamModel(*m);
    double zeros[kGroupMatrixReals] = {};
    DomainRows r;
    int32_t e = 0, b = 0;
    ComputeDomain2D(*m, zeros, r, e, b);
    return std::vector<DomainPoint>(r.Data(), r.Data() + r.Count());
  }();
  return beam;
}

// The stride is a whole DomainPoint and the scan starts at the first byte of the curve, so N has
// to stay the first real of the record.
double RangeOf(const std::vector<DomainPoint>& curve) {
  double nmin = 0.0, nmax = 0.0;
  MinMaxStrided(curve.data(), nmin, nmax, static_cast<int32_t>(curve.size()), static_cast<int32_t>(sizeof(DomainPoint)));
  return nmax - nmin;
}

int32_t Count(const std::vector<DomainPoint>& curve) { return static_cast<int32_t>(curve.size()); }

// What the Mx-My curves of levels take beside the model: its N-M curve
// (CurveOf) and the curve's N range, its group matrices, and room for the
// rows of the levels at the model's count of points to a curve (the count
// the caller gives the curves is that of the rows it gives them room for).
struct AtLevels {
  // The members are initialised in the order they are declared, not in the order written here:
  // curve must stay declared before range, whose initialiser reads it. The count of points is
  // raised to at least 1 before the cast, because a negative one would turn into a huge size_t; 3
  // levels of 100 points give 300 rows, and 3 levels of 0 or −5 points give 3.
  AtLevels(const SectionModel& model, int32_t levels)
      : curve(CurveOf(model)),
        range(RangeOf(curve)),
        matrices(GroupMatrices(model)),
        rows(static_cast<size_t>(levels) *
             static_cast<size_t>(std::max(model.settings.curvePoints, 1))) {}
  std::vector<DomainPoint> curve;
  double range;
  std::vector<double> matrices;
  std::vector<DomainPoint> rows;
};

// Flattens the six states, ultimate before yield and in index order within each. The found flag is
// not among the reals, so the values of a state that was not found are checked for being finite
// like the others.
void AppendDuctility(std::vector<double>& reals, const DuctilityStates& states) {
  for (const DuctilityState* s : {&states.ultimate[0], &states.ultimate[1], &states.ultimate[2], &states.yield[0],
                                  &states.yield[1], &states.yield[2]}) {
    reals.insert(reals.end(), {s->moment, s->curvature});
    Append(reals, &s->point, 1);
  }
}

// The lambdas with no error word of their own to pass on derive one from the box, so that the
// outcome reads alike for all entries. Helpers such as CurveOf and GroupMatrices run before the
// call under test and take the model as const, so the model reaches that call as the caller gave
// it.
std::vector<DoorEntry> MakeEntries() {
  std::vector<DoorEntry> entries;
  entries.push_back({"barycentre", [](SectionModel& m, const double*) {
                       DoorOutcome o;
                       double x = 0.0, y = 0.0;
                       o.box = ComputeBarycentre(m, x, y, m.settings.referenceSystem);
                       o.error = o.box != 0 ? 1 : 0;
                       o.reals = {x, y};
                       return o;
                     }});
  entries.push_back({"static properties", [](SectionModel& m, const double*) {
                       DoorOutcome o;
                       const HomogenisationCoefficients coefficients{{1, 1, 1, 15, 15, 5}};
                       const StaticPropertiesRecord r = ComputeHomogenisedProperties(m, coefficients, o.error, o.box);
                       Append(o.reals, &r, 1);
                       return o;
                     }});
  // The one action serves as both the first and the last load condition, and the results of both
  // are kept, six groups each.
  entries.push_back({"allowable stresses", [](SectionModel& m, const double* action) {
                       DoorOutcome o;
                       MtaGroupResult first[6] = {}, last[6] = {};
                       MtaLoadCondition(m, action, action, first, last, o.error, o.box);
                       Append(o.reals, first, 6);
                       Append(o.reals, last, 6);
                       return o;
                     }});
  // The solution starts from the zero plane, so the outcome does not depend on the entries run
  // before.
  entries.push_back({"allowable-stress plane", [](SectionModel& m, const double* action) {
                       DoorOutcome o;
                       StrainPlane plane{};
                       SolveStrainPlaneMTA(m, action, StrainPlane{}, plane, kMtaPhaseBoth, o.error, o.box);
                       Append(o.reals, &plane, 1);
                       return o;
                     }});
  entries.push_back({"first phase", [](SectionModel& m, const double* action) {
                       DoorOutcome o;
                       MtaGroupResult rows[6] = {};
                       LockFirstPhase(m, action, rows, o.error, o.box);
                       Append(o.reals, rows, 6);
                       return o;
                     }});
  entries.push_back({"N-M curve", [](SectionModel& m, const double*) {
                       DoorOutcome o;
                       std::vector<double> matrices = GroupMatrices(m);
                       DomainRows rows;
                       ComputeDomain2D(m, matrices.data(), rows, o.error, o.box);
                       Append(o.reals, rows.Data(), static_cast<size_t>(rows.Count()));
                       return o;
                     }});
  // The analysis type is passed outright, so this curve is asked for whatever type the model's
  // settings hold.
  entries.push_back({"N-Mx curve", [](SectionModel& m, const double*) {
                       DoorOutcome o;
                       std::vector<double> matrices = GroupMatrices(m);
                       DomainRows rows;
                       ComputeDomainNM(m, matrices.data(), kAnalysisDomainNMx, rows, o.error, o.box, nullptr);
                       Append(o.reals, rows.Data(), static_cast<size_t>(rows.Count()));
                       return o;
                     }});
  // Takes N and My of the action; Mx is not used here.
  entries.push_back({"edge point", [](SectionModel& m, const double* action) {
                       DoorOutcome o;
                       const std::vector<DomainPoint> curve = CurveOf(m);
                       DomainPoint out{};
                       DomainPointAtN(m, curve.data(), Count(curve), action[0], action[2], out, o.error, o.box);
                       Append(o.reals, &out, 1);
                       return o;
                     }});
  // The rows are sized from the same curvePoints that the call is given, and they are all
  // appended, those the engine did not write included.
  entries.push_back({"Mx-My curve", [](SectionModel& m, const double* action) {
                       DoorOutcome o;
                       AtLevels at(m, 1);
                       DomainCurveAtN(nullptr, m, at.matrices.data(), at.curve.data(), at.rows.data(), at.range,
                                      action[0], 1, Count(at.curve), m.settings.curvePoints, o.error, o.box);
                       Append(o.reals, at.rows.data(), at.rows.size());
                       return o;
                     }});
  // Traces the same level as the entry before, but through the function that takes a second model
  // to work in and a list for its notes.
  entries.push_back({"Mx-My curve on a worker", [](SectionModel& m, const double* action) {
                       DoorOutcome o;
                       AtLevels at(m, 1);
                       auto scratch = std::make_unique<SectionModel>(m);
                       NoteList notes;
                       TraceDomainCurve(m, *scratch, at.matrices.data(), at.curve.data(), at.rows.data(), at.range,
                                        action[0], 1, Count(at.curve), m.settings.curvePoints, nullptr, notes, o.error,
                                        o.box);
                       Append(o.reals, at.rows.data(), at.rows.size());
                       return o;
                     }});
  entries.push_back({"levels", [](SectionModel& m, const double* action) {
                       DoorOutcome o;
                       AtLevels at(m, 3);
                       // Reads the first row, so the curve must not be empty.
                       const double n0 = at.curve[0].n;
                       // One level at the action's N and two at thirds of the range, counted from
                       // the first row: with that row at −3000 kN and a range of 3600 kN they are
                       // −1800 and −600 kN. The action's N may lie outside the curve; the other
                       // two follow the model.
                       const double levels[3] = {action[0], n0 + at.range / 3, n0 + 2 * at.range / 3};
                       NoteList warnings;
                       TraceDomainLevels(m, at.matrices.data(), at.curve.data(), Count(at.curve), at.range, levels, 3,
                                         m.settings.curvePoints, at.rows.data(), nullptr, warnings, o.error, o.box);
                       Append(o.reals, at.rows.data(), at.rows.size());
                       return o;
                     }});
  entries.push_back({"whole run", [](SectionModel& m, const double* action) {
                       DoorOutcome o;
                       DomainRunRequest request;
                       request.actionLevels = action;
                       request.actionLevelCount = 1;
                       // Copies as many bytes as firstPhase holds, so the caller's action array
                       // must be at least that long, even for a test that cares only about N.
                       std::memcpy(request.firstPhase, action, sizeof request.firstPhase);
                       const auto run = std::make_unique<DomainRunResult>();
                       RunDomain(m, request, nullptr, *run);
                       o.error = run->error;
                       o.box = run->box.id;
                       o.reals = {run->origin.xb, run->origin.yb};
                       Append(o.reals, run->firstPhase, 6);
                       for (const DomainRows* rows : {&run->curve, &run->eccentric, &run->curves}) {
                         Append(o.reals, rows->Data(), static_cast<size_t>(rows->Count()));
                       }
                       // The whole array of levels goes in, not just those in use, so the unused
                       // places must hold finite values too.
                       o.reals.insert(o.reals.end(), run->levels, run->levels + kMaxDomainLevels);
                       o.reals.insert(o.reals.end(), run->poles, run->poles + 6);
                       Append(o.reals, &run->surface.extent, 1);
                       return o;
                     }});
  for (const int32_t kind : {1, 2, 3}) {
    // The kind is captured by value because the entry outlives the loop. The three entries share
    // one name, so a failure message built from the name alone does not tell the kinds apart.
    entries.push_back({"shear", [kind](SectionModel& m, const double* action) {
                         DoorOutcome o;
                         ShearSettings settings;
                         settings.elementKind = kind;
                         // The second and third reals of the action change places here: the row
                         // takes N, then My, then Mx.
                         const ShearActionRow row = {action[0], action[2], action[1], {}};
                         ShearResultRow result{};
                         ShearResistances(m, HandShearRecord(), settings, &row, 1, &result, o.error, o.box);
                         Append(o.reals, &result, 1);
                         return o;
                       }});
  }
  for (const int32_t page : {kShearPageMaterials, kShearPageGeometry, kShearPageReinforcement}) {
    // The data starts as a fresh copy of the hand record for each call, so the values proposed for
    // one page do not reach the next. The warning is dropped; the error and the box are kept.
    entries.push_back({"shear values proposed", [page](SectionModel& m, const double*) {
                         DoorOutcome o;
                         ShearData data = HandShearRecord();
                         int32_t warning = 0;
                         ShearAutoValues(m, data, page, ShearSettings{}, warning, o.error, o.box);
                         Append(o.reals, &data, 1);
                         return o;
                       }});
  }
  entries.push_back({"ductility", [](SectionModel& m, const double* action) {
                       DoorOutcome o;
                       double mu[3] = {};
                       NoteList notes;
                       DuctilityStates states;
                       // The action number is fixed at 1, and notes go to a local list that is not
                       // part of the outcome.
                       DuctilityFactorsOf(m, action[0], action[1], action[2], 1, mu[0], mu[1], mu[2], o.error, o.box,
                                          notes, &states);
                       o.reals.assign(mu, mu + 3);
                       AppendDuctility(o.reals, states);
                       return o;
                     }});
  entries.push_back({"points at the reference force", [](SectionModel& m, const double* action) {
                       DoorOutcome o;
                       const std::vector<DomainPoint> curve = CurveOf(m);
                       DomainPoint p1, p2;
                       int32_t flag = 0;
                       PointsAtReferenceForce(m.settings.analysisType, curve.data(), Count(curve), action[0],
                                              TransportPoint{}, p1, p2, flag, o.box);
                       // The flag the function gives back stands in the place of the error word.
                       o.error = flag;
                       Append(o.reals, &p1, 1);
                       Append(o.reals, &p2, 1);
                       return o;
                     }});
  entries.push_back({"vector coefficient", [](SectionModel& m, const double* action) {
                       DoorOutcome o;
                       const std::vector<DomainPoint> curve = CurveOf(m);
                       MeasuredDomain domain;
                       domain.curve = curve.data();
                       domain.curveRows = Count(curve);
                       DomainActionRow row{};
                       row.n = action[0];
                       row.mx = action[1];
                       row.my = action[2];
                       double coefficient = 0.0;
                       o.box = VectorCoefficients(m.settings, &row, 1, domain, &coefficient);
                       o.error = o.box != 0 ? 1 : 0;
                       o.reals = {coefficient};
                       return o;
                     }});
  return entries;
}

}  // namespace

// Fills the settings, the concrete polygon, the bars and their materials, and leaves the rest of
// the model as it finds it. Start from a value-initialised model, or old polygons, tendons and
// group flags stay in force.
void PutBeamModel(SectionModel& m) {
  // The whole record is assigned, so settings not named here go back to their defaults.
  m.settings = {.calcMethod = kMethodSlu, .analysisType = kAnalysisDomainNMy, .referenceSystem = 2,
                .steelLaw = kLawSteelHorizontal, .concreteLaw = kLawConcreteParabolaRectangle,
                .barLaw = kLawBarHorizontal, .tendonLaw = kLawTendonBilinear, .domainPoints = 100,
                .curvePoints = 100, .levels3D = 20, .concreteStrengthCoefficient = 0.85};
  // A reference, not a copy; the settings must be complete before the Derive calls below read them
  // through it.
  const RunSettings& s = m.settings;

  std::memcpy(m.polygon[1], kBeamCorners.begin(), kBeamCorners.size() * sizeof(Vertex));
  m.vertexCount[1] = static_cast<int32_t>(kBeamCorners.size());
  int32_t bar = 0;
  for (const BarRow& b : kBeamBars) m.bars[0].Put(bar++, b);
  m.barCount[0] = bar;
  // Groups are numbered from 1 and the arrays from 0, hence the −1.
  m.present[kGroupConcrete - 1] = m.present[kGroupBars - 1] = 1;

  m.concrete[0] = {.Rck = 30 * kMPa, .fck = 24.9 * kMPa, .Ec = 31447 * kMPa, .gammaC = 1.5,
                   .epsC2 = -0.002, .epsCu2 = -0.0035, .epsC3 = -0.00175, .epsCu3 = -0.0035};
  DeriveConcreteValues(m.concrete[0], s);
  m.barSteel[0] = {.fyk = 450 * kMPa, .ftk = 540 * kMPa, .E = 200000 * kMPa, .gammaS = 1.15, .eud = 0.0675,
                   .euk = 0.075};
  DeriveBarSteelValues(m.barSteel[0], s);
}

// Turns the beam of PutBeamModel to the allowable stresses. Section, bars and the other settings
// are kept, so that function has to run first; the Derive calls come after the method is changed
// because they take the settings.
void PutBeamAllowableValues(SectionModel& m) {
  m.settings.calcMethod = kMethodMta;
  m.settings.analysisType = kAnalysisDomainNMxMy3D;
  m.mta[kGroupConcrete - 1] = {.strength = 30 * kMPa, .E = 31447 * kMPa, .m = 1, .sigmaMinus = -9.75 * kMPa};
  m.mta[kGroupBars - 1] = {.strength = 450 * kMPa, .E = 200000 * kMPa, .m = 15, .sigmaMinus = -255 * kMPa,
                           .sigmaPlus = 255 * kMPa};
  DeriveMtaValues(m.mta[kGroupConcrete - 1], kGroupConcrete, m.settings);
  DeriveMtaValues(m.mta[kGroupBars - 1], kGroupBars, m.settings);
}

// Adds a second casting 0.30 m wide and 0.10 m high, from y = 0.25 to 0.35, its corners
// counter-clockwise. The given modulus goes to both castings, while the bars keep theirs.
void PutBeamSlab(SectionModel& m, double modulus) {
  PutBeamAllowableValues(m);
  m.mta[kGroupConcrete - 1] = {.strength = 30 * kMPa, .E = modulus, .m = 1, .sigmaMinus = -9.75 * kMPa};
  DeriveMtaValues(m.mta[kGroupConcrete - 1], kGroupConcrete, m.settings);
  // Copied after the derivation, so the second casting gets the derived values as well as the
  // given ones.
  m.mta[kGroupSecondCasting - 1] = m.mta[kGroupConcrete - 1];
  const Vertex slab[4] = {{0.15, 0.25}, {0.15, 0.35}, {-0.15, 0.35}, {-0.15, 0.25}};
  std::memcpy(m.polygon[2], slab, sizeof slab);
  m.vertexCount[2] = 4;
  m.present[kGroupSecondCasting - 1] = 1;
}

// Made at the first call and kept, so the reference stays good for the whole program.
const std::vector<DoorEntry>& DoorEntries() {
  static const std::vector<DoorEntry> entries = MakeEntries();
  return entries;
}

// The ids for which DoorPromiseBroken demands an untouched model. Any other id, 0 included, leaves
// the model free to change, so a new refusal goes unchecked until it is listed here.
bool IsDoorRefusal(int32_t id) {
  switch (id) {
    case kStrVertexCount:
    case kStrTooManyBars:
    case kStrTooManyTendons:
    case kStrSteelLawUnknown:
    case kStrConcreteLawUnknown:
    case kStrBarLawUnknown:
    case kStrTendonLawUnknown:
    case kMsgNotFinite:
    case kMsgOutOfScale:
    case kStrNoReferenceSystem:
    case kMsgPointCount:
    case kMsgTooManyLevels:
    case kStrMethodNotAllowed:
    case kStrMtaTypeNotAllowed:
    case kStrSluTypeNotAllowed:
    case kStrTypeNotSupported:
    case kMsgReferenceTypeRefused: return true;
    default: return false;
  }
}

// Returns an empty string when the promises are kept, otherwise one clause for each broken one.
// The models are compared as raw bytes, padding included, so before must be a bytewise copy of the
// model taken ahead of the call. The block count must be from that moment too.
std::string DoorPromiseBroken(const SectionModel& before, const SectionModel& after, const DoorOutcome& outcome,
                              size_t blocks) {
  std::string broken;
  if (IsDoorRefusal(outcome.box) && std::memcmp(&before, &after, sizeof(SectionModel)) != 0) {
    broken += "refused with " + std::to_string(outcome.box) + " and the model changed; ";
  }
  for (size_t i = 0; i < outcome.reals.size(); ++i) {
    if (!std::isfinite(outcome.reals[i])) {
      broken += "real " + std::to_string(i) + " of the results is " + std::to_string(outcome.reals[i]) +
                " (error " + std::to_string(outcome.error) + ", box " + std::to_string(outcome.box) + "); ";
      // The first bad real is enough: one NaN tends to spread through the results, and the list
      // can run to hundreds of rows.
      break;
    }
  }
  if (platform::MemLiveBlocks() != blocks) broken += "memory blocks left held; ";
  return broken;
}

}  // namespace ek::test
