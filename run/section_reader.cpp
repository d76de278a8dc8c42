// The reading of the document into a section model: the elements, the
// materials, the group-present flags and the settings.
#include "run/section_reader.h"

#include <cstring>

#include "bridge/fatal_error.h"
#include "engine/model_check.h"
#include "engine/shapes.h"
#include "run/engine_notes.h"
#include "store/box.h"
#include "store/document_settings.h"
#include "store/element_record.h"
#include "store/groups.h"
#include "store/messages.h"

namespace ek {
namespace {

// The item count that the readers would copy from an element packet: the
// record's count when the packet is present (state word and size non-zero).
int32_t StoredItemCount(int32_t code) {
  int32_t size = 0, items = 0, state = 0;
  const auto* data = static_cast<const std::byte*>(BoxPacketGet(size, items, code, state));
  if (data == nullptr || state == 0 || size < static_cast<int32_t>(sizeof(ElementHead))) return 0;
  int32_t count = 0;
  std::memcpy(&count, data + offsetof(ElementHead, items), sizeof count);
  return count;
}

// Checks every stored element against the model's capacities; shows the
// message of the first that does not fit and returns false.
bool ElementsFit() {
  for (int32_t group = 1; group <= 6; ++group) {
    const int32_t refused = CountRefusal(group, StoredItemCount(kPkElementFirst - 1 + group));
    if (refused != 0) {
      ShowNote(RefusalNote(refused), kBoxError);
      return false;
    }
  }
  return true;
}

void Shift(Vertex* v, int32_t n, double x0, double y0) {
  for (int32_t i = 0; i < n; ++i) {
    v[i].x += x0;
    v[i].y += y0;
  }
}

// The confined model of a concrete rectangle (symmetric about both axes) or
// circle: polygon 2 the cover ring, polygon 3 the core.
void BuildConfinedGeometry(SectionModel& model) {
  ElementRecord element{};
  GetGroupElement(kGroupConcrete, element);
  ConfinedConcreteData confined{};
  GetConfinedData(confined);
  double p[kMaxShapeParams];
  std::memcpy(p, reinterpret_cast<const std::byte*>(&element) + offsetof(GeometryElement, params), sizeof p);
  const double xo = p[0], yo = p[1];
  Vertex* cover = model.polygon[1];
  Vertex* core = model.polygon[2];
  switch (element.head.type) {
    case kShapeRectangleXY: {
      const double b = p[2] / 2, h = p[3] / 2, d = confined.bx / 2, e = confined.by / 2;
      // The outer rectangle counter-clockwise from the middle of its right
      // side, a seam along the positive x axis, the core clockwise.
      const Vertex ring[12] = {{b, 0}, {b, h},  {-b, h},  {-b, -h}, {b, -h}, {b, 0},
                               {d, 0}, {d, -e}, {-d, -e}, {-d, e},  {d, e},  {d, 0}};
      const Vertex inner[4] = {{d, e}, {-d, e}, {-d, -e}, {d, -e}};
      std::memcpy(cover, ring, sizeof ring);
      std::memcpy(core, inner, sizeof inner);
      model.vertexCount[1] = 12;
      model.vertexCount[2] = 4;
      Shift(cover, 12, xo, yo);
      Shift(core, 4, xo, yo);
      break;
    }
    case kShapeCircle: {
      double ring[kMaxShapeParams] = {xo, yo, p[2], confined.d0};
      double circle[kMaxShapeParams] = {xo, yo, confined.d0};
      std::memset(cover, 0, sizeof model.polygon[1]);
      // Shapes of the generator's table: none of the calls refuses them.
      (void)GetSezGeoNV(ring, model.vertexCount[1], kShapeCircularRing);
      (void)GetSezGeoXY(ring, cover, kShapeCircularRing);
      (void)GetSezGeoNV(circle, model.vertexCount[2], kShapeCircle);
      (void)GetSezGeoXY(circle, core, kShapeCircle);
      break;
    }
    default:
      break;  // the data check admits only the two shapes above
  }
}

// Copies count words from the byte offset of a material packet into out, as
// far as the packet holds them; false when the packet is absent.
bool ReadMaterialWords(int32_t code, int32_t offset, void* out, int32_t count) {
  int32_t size = 0, items = 0, state = 0;
  const auto* data = static_cast<const std::byte*>(BoxPacketGet(size, items, code, state));
  if (data == nullptr) return false;
  const int32_t available = size - offset;
  const int32_t wanted = count * static_cast<int32_t>(sizeof(double));
  const int32_t bytes = available < wanted ? available : wanted;
  if (bytes > 0) std::memcpy(out, data + offset, static_cast<size_t>(bytes));
  return true;
}

// A design record of a material: zeroed, then, when the packet is there, its
// stored words read and the rest derived from them.
template <typename Values, typename Derive>
void ReadDesignValues(Values& out, int32_t code, int32_t offset, int32_t words, Derive derive) {
  out = {};
  if (ReadMaterialWords(code, offset, &out, words)) derive(out);
}

// The same for a design record of the ultimate limit state, its words at the
// packet's SLU offset; a law the record has no rule for is fatal with the
// reader's identifier (the data check refuses such a law first).
template <typename Values>
void ReadSluValues(Values& out, int32_t code, int32_t words, const RunSettings& s,
                   bool (*derive)(Values&, const RunSettings&), const char* identifier) {
  ReadDesignValues(out, code, kMaterialSluOffset, words, [&](Values& v) {
    if (!derive(v, s)) FatalError(identifier);
  });
}

}  // namespace

int32_t BuildSectionModel(SectionModel& model, int32_t mode) {
  std::memset(static_cast<void*>(&model), 0, sizeof model);  // every field is plain data
  if (!ElementsFit()) return 1;
  model.settings = DocumentRunSettings();
  const RunSettings& settings = model.settings;
  std::memcpy(model.present, GroupPresentFlags(), sizeof model.present);
  HasImposedDeformations(model.imposed);

  for (int32_t g = 0; g < 3; ++g) {
    GetGroupVertices(reinterpret_cast<double*>(model.polygon[g]), model.vertexCount[g], kPkElementFirst + g,
                     kMaxVertices);
  }
  for (int32_t g = 0; g < 2; ++g) {
    // The stored rows, then each bar into the arrays.
    BarRow rows[kMaxBars];
    GetGroupBars(reinterpret_cast<double*>(rows), model.barCount[g], kPkElementFirst + 3 + g, kMaxBars);
    for (int32_t i = 0; i < model.barCount[g]; ++i) model.bars[g].Put(i, rows[i]);
  }
  GetGroupTendons(reinterpret_cast<double*>(model.tendons), model.tendonCount, kMaskMaxTendons);

  for (int32_t g = 1; g <= 5; ++g) GetGroupReferenceRecord(g, model.planes[g - 1]);

  for (int32_t g = 1; g <= 6; ++g) {
    if (IsGroupPresent(g)) GetMatMTA(model.mta[g - 1], kPkMaterialFirst - 1 + g, settings);
  }
  if (IsGroupPresent(kGroupSteel)) GetMatAccSLU(model.steel, settings);
  if (IsGroupPresent(kGroupConcrete)) GetMatClsSLU(model.concrete[0], kPkMaterialFirst + 1, settings);
  if (IsGroupPresent(kGroupSecondCasting)) GetMatClsSLU(model.concrete[1], kPkMaterialFirst + 2, settings);
  if (IsGroupPresent(kGroupBars)) GetMatArmSLU(model.barSteel[0], kPkMaterialFirst + 3, settings);
  if (IsGroupPresent(kGroupSecondBars)) GetMatArmSLU(model.barSteel[1], kPkMaterialFirst + 4, settings);
  if (IsGroupPresent(kGroupTendons)) GetMatCavSLU(model.tendonSteel, settings);

  if (mode == 1 && settings.calcMethod == kMethodSlu && settings.confinedMode > 0) {
    int32_t(&present)[6] = model.present;
    const int32_t confined[6] = {0, 1, 1, 1, 0, 0};
    std::memcpy(present, confined, sizeof confined);
    BuildConfinedGeometry(model);
    GetMatClsSLU(model.concrete[1], kPkConfinedMaterial, settings);
    if (settings.confinedMode == 1) {
      // Only the core and the bars remain.
      present[kGroupConcrete - 1] = 0;
      model.vertexCount[1] = 0;
      std::memset(model.polygon[1], 0, sizeof model.polygon[1]);
    }
  }
  return 0;
}

RunSettings DocumentRunSettings() {
  const DocumentSettings& s = DocSettings();
  RunSettings r;
  r.calcMethod = s.calcMethod;
  r.analysisType = s.analysisType;
  r.referenceSystem = s.referenceSystem;
  r.impossibleState = s.reserved196;
  r.concreteTension = s.concreteTension;
  r.secondCastingTension = s.words[kWordSecondCastingTension];
  r.steelLaw = s.words[kWordSteelLaw];
  r.concreteLaw = s.words[kWordConcreteLaw];
  r.barLaw = s.words[kWordBarLaw];
  r.tendonLaw = s.words[kWordTendonLaw];
  r.confinedMode = s.confinedMode;
  r.domainPoints = s.words[kWordDomainPoints];
  r.curvePoints = s.words[kWordCurvePoints];
  r.addEccentricity = s.words[kWordAddEccentricity];
  r.levels3D = s.words[kWordLevels3D];
  r.concreteStrengthCoefficient = s.concreteStrengthCoefficient;
  r.actionEccentricity[0] = s.actionEccentricity[0];
  r.actionEccentricity[1] = s.actionEccentricity[1];
  return r;
}

void GetMatMTA(MtaDesignValues& out, int32_t materialCode, const RunSettings& s) {
  ReadDesignValues(out, materialCode, kMaterialMtaOffset, kStoredMtaWords,
                   [&](MtaDesignValues& v) { DeriveMtaValues(v, materialCode - (kPkMaterialFirst - 1), s); });
}

void GetMatClsSLU(ConcreteDesignValues& out, int32_t materialCode, const RunSettings& s) {
  ReadSluValues(out, materialCode, kStoredConcreteWords, s, DeriveConcreteValues, "GetMatClsSLU");
}

void GetMatAccSLU(SteelDesignValues& out, const RunSettings& s) {
  ReadSluValues(out, kPkMaterialFirst, kStoredSteelWords, s, DeriveStructuralSteelValues, "GetMatAccSLU");
}

void GetMatArmSLU(SteelDesignValues& out, int32_t materialCode, const RunSettings& s) {
  ReadSluValues(out, materialCode, kStoredSteelWords, s, DeriveBarSteelValues, "GetMatArmSLU");
}

void GetMatCavSLU(TendonDesignValues& out, const RunSettings& s) {
  ReadSluValues(out, kPkMaterialLast, kStoredTendonWords, s, DeriveTendonValues, "GetMatCavSLU");
}

void GetMatMTA(MtaDesignValues& out, int32_t materialCode) { GetMatMTA(out, materialCode, DocumentRunSettings()); }

void GetMatClsSLU(ConcreteDesignValues& out, int32_t materialCode) {
  GetMatClsSLU(out, materialCode, DocumentRunSettings());
}

void GetMatAccSLU(SteelDesignValues& out) { GetMatAccSLU(out, DocumentRunSettings()); }

void GetMatArmSLU(SteelDesignValues& out, int32_t materialCode) {
  GetMatArmSLU(out, materialCode, DocumentRunSettings());
}

void GetMatCavSLU(TendonDesignValues& out) { GetMatCavSLU(out, DocumentRunSettings()); }

}  // namespace ek
