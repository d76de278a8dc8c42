/*
 * Runs the shear wizard page by page and keeps its data in the document's packets and settings.
 * InputVTAG holds the section model for the run, takes a copy of the opening state, and for the
 * current page builds the mask, fills its row, stores it, fills it again, shows it and stores what
 * the user left. Mask, memory and check functions pick their page by the page number in the mask
 * record, and the two form pages share one field table between building, filling and storing. The
 * AUTO SET state is shared as well: storing a form page reads it from the row, and building the
 * page turns it into field styles. The checks read the stored data rather than the row, so a page
 * has to be stored before it is checked.
 */
#include "input/shear_wizard.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "resources/string_ids.h"
#include "store/scoped_block.h"
#include "run/run_driver.h"
#include "engine/shear.h"
#include "input/material_state.h"
#include "input/form_helpers.h"
#include "input/mask_table.h"
#include "store/action_records.h"
#include "store/box.h"
#include "store/document_settings.h"
#include "store/process_state.h"

namespace ek {
namespace {

constexpr int32_t kGridOptionsKind1 = kMaskRowNumbers | kMaskGrid | kMaskSeries;  // 37
// Packet sizes are given in bytes, so row counts are multiplied by these sizes and byte sizes
// divided by them.
constexpr int32_t kShearRowBytes = static_cast<int32_t>(sizeof(ShearActionRow));
constexpr int32_t kResultRowBytes = static_cast<int32_t>(sizeof(ShearResultRow));

int32_t Kind() { return DocSettings().shearElementKind; }
// Members without shear reinforcement (kinds 2 and 3) have the short grid;
// every other kind the layout of kind 1.
bool ReinforcedLayout() { return Kind() != 2 && Kind() != 3; }

// The model the wizard works on, for the proposed values; set only while the
// wizard runs.
const SectionModel*& WizardModel() {
  // The initialiser runs once, at the first call, so the process reset is registered a single time
  // however often the pointer is read.
  static const SectionModel* model = [] {
    RegisterProcessReset([] { WizardModel() = nullptr; });
    return static_cast<const SectionModel*>(nullptr);
  }();
  return model;
}

// Sets the model pointer for the length of a scope, so that each return from the wizard clears it.
// Copying is deleted because the end of a copy would clear the pointer while the wizard still
// runs.
struct KeptModel {
  explicit KeptModel(const SectionModel& model) { WizardModel() = &model; }
  ~KeptModel() { WizardModel() = nullptr; }
  KeptModel(const KeptModel&) = delete;
  KeptModel& operator=(const KeptModel&) = delete;
};

// Without a running wizard the answer is false, and the tendon fields then count as absent.
bool HasTendons() { return WizardModel() != nullptr && WizardModel()->tendonCount > 0; }

// Overwrites values in the caller's copy only; nothing reaches the document until the caller
// stores it. The proposals are derived from the section, so a call outside the wizard is fatal.
void ProposeValues(ShearData& data, std::initializer_list<int32_t> pages) {
  if (WizardModel() == nullptr) FatalError("InputVTAG_Memory");
  for (int32_t page : pages) ShearAutoValues(*WizardModel(), data, page);
}

// One double of the shear data on a page.
struct DataField {
  int32_t label;
  int32_t help;
  int32_t unit;
  // The pointer to member lets one table serve the mask, the filling and the storing. The order of
  // a table is therefore both the field order on the page and the layout of the row; a new entry
  // also shifts the field numbers used in DisabledByKind and in the style lists.
  double ShearData::*value;
};

// Page 11301 after the AUTO SET box, before the web angle.
constexpr DataField kMaterialFields[] = {
    {12321, kBlankLine, kUnitStress, &ShearData::fck},  {12322, kBlankLine, kUnitStress, &ShearData::fcd},
    {12320, kBlankLine, kUnitStress, &ShearData::fctd}, {12051, kBlankLine, kUnitRatio2, &ShearData::cs},
    {12326, kBlankLine, kUnitStress, &ShearData::fskw}, {12327, kBlankLine, kUnitStress, &ShearData::fsdw},
    {12328, 13328, kUnitRatio2, &ShearData::nu},
};
constexpr int32_t kMaterialSlot = 8;  // the AUTO SET word takes an 8-byte slot
// Eight doubles follow the slot, the seven of the table and the web angle: 8 + 8 * 8 = 72 bytes,
// with the web angle at 8 + 8 * 7 = 64.
constexpr int32_t kMaterialRow = kMaterialSlot + 8 * 8;

// Page 11302 after the AUTO SET box; the last three only with tendons.
constexpr DataField kGeometryFields[] = {
    {12340, 13201, kUnitArea, &ShearData::ac},       {12341, 13202, kUnitLength, &ShearData::h},
    {12342, 13203, kUnitLength, &ShearData::bw},     {12343, 13204, kUnitLength, &ShearData::dMinus},
    {12344, 13205, kUnitLength, &ShearData::dPlus},  {12345, 13206, kUnitLength, &ShearData::zMinus},
    {12346, 13207, kUnitLength, &ShearData::zPlus},  {12347, 13208, kUnitArea, &ShearData::als},
    {12348, 13209, kUnitArea, &ShearData::ali},      {12351, 13212, kUnitArea, &ShearData::ast},
    {12349, 13210, kUnitArea, &ShearData::aps},      {12350, 13211, kUnitArea, &ShearData::api},
    {12352, 13352, kUnitForce, &ShearData::fzp},
};
// Here the check box takes just 4 bytes and the doubles start at offsets 4, 12, 20 and so on,
// which are not multiples of 8. They are read and written through ReadBytes and WriteBytes, not
// through a double pointer.
constexpr int32_t kGeometrySlot = 4;
// Leaves out aps, api and fzp, which must stay the last three of the table for this cut to work.
constexpr int32_t kGeometryFieldsWithoutTendons = 10;

// Fields (1-based, the AUTO SET box being field 1) that the element kind
// disables on the two form pages.
bool DisabledByKind(int32_t page, int32_t field, int32_t kind) {
  auto among = [&](std::initializer_list<int32_t> fields) {
    return std::find(fields.begin(), fields.end(), field) != fields.end();
  };
  // Table entry i (from 0) is field i + 2. Kind 1 thus loses fctd and cs, kind 2 fctd, fskw, fsdw
  // and nu, and kind 3 cs, fskw, fsdw and nu. InputVTAG_Check demands the values in the same
  // split, so the two have to change together.
  if (page == kShearPageMaterials) {
    switch (kind) {
      case 1: return among({4, 5});
      case 2: return among({4, 6, 7, 8});
      case 3: return among({5, 6, 7, 8});
      default: return false;
    }
  }
  // Fields 9 to 13 are als, ali, ast, aps and api. Kind 1 keeps only ast of them, kind 2 loses
  // only ast, and kind 3 loses all five; fzp, field 14, is open to every kind.
  switch (kind) {
    case 1: return among({9, 10, 12, 13});
    case 2: return field == 11;
    case 3: return field >= 9 && field <= 13;
    default: return false;
  }
}

// Field numbers beyond the page are ignored, so callers may name the tendon fields 12 to 14 even
// when the page was built without them.
void SetStyle(MaskRecord& mask, int32_t field, int32_t style) {
  if (field >= 1 && field <= mask.fieldCount) mask.styles[field - 1] = style;
}

void MaterialsPage(MaskRecord& mask) {
  const int32_t kind = Kind();
  const int32_t title = kind == 2 ? 12024 : kind == 3 ? 12025 : 12021;
  SetMaskHeader(mask, {title, kBlankLine, kShearPageMaterials});
  AddMaskField(mask, {kAutoSetLabel, kBlankLine, 0, kStorageLogical4, kMaterialSlot, 0, kStyleCheckBox});
  for (const DataField& f : kMaterialFields) AddRealField(mask, f.label, f.help, 12, f.unit, kStylePositive);
  AddRealField(mask, 12329, 13329, 12, kUnitAngle, kStyleNonNegative);
  // Proposed values can't be typed over. The web angle, field 9, is outside the loop because it is
  // a document setting and gets no proposal.
  if (AutoSetState() != 0) {
    for (int32_t field = 2; field <= 8; ++field) SetStyle(mask, field, kStyleReadOnlyZero);
  }
  // Runs after the AUTO SET styles so that a field the kind doesn't use ends up disabled rather
  // than read-only.
  for (int32_t field = 2; field <= 8; ++field) {
    if (DisabledByKind(kShearPageMaterials, field, kind)) SetStyle(mask, field, kStyleDisabledFirst);
  }
}

void GeometryPage(MaskRecord& mask) {
  const int32_t kind = Kind();
  SetMaskHeader(mask, {kShearPageGeometry});
  AddMaskField(mask, {kAutoSetLabel, kBlankLine, 0, kStorageLogical4, kGeometrySlot, 0, kStyleCheckBox});
  // With the check box the page has 14 or 11 fields; GeometryMemory tells the two layouts apart by
  // that count.
  const int32_t count = HasTendons() ? 13 : kGeometryFieldsWithoutTendons;
  for (int32_t i = 0; i < count; ++i) {
    const DataField& f = kGeometryFields[i];
    AddRealField(mask, f.label, f.help, 12, f.unit, kStylePositive);
  }
  if (AutoSetState() != 0) {
    // Field 11, ast, is missing from this list, so AUTO SET leaves it open for typing.
    for (int32_t field : {2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14}) SetStyle(mask, field, kStyleReadOnlyZero);
  }
  // With this setting GeometryMemory derives zMinus and zPlus from the effective depths, so
  // anything typed in fields 7 and 8 would be lost.
  if (DocSettings().words[kWordLeverArm] == 2) {
    SetStyle(mask, 7, kStyleReadOnlyZero);
    SetStyle(mask, 8, kStyleReadOnlyZero);
  }
  for (int32_t field = 2; field <= 14; ++field) {
    if (DisabledByKind(kShearPageGeometry, field, kind)) SetStyle(mask, field, kStyleDisabledFirst);
  }
}

void StrutAnglePage(MaskRecord& mask) {
  SetMaskHeader(mask, {kShearPageStrutAngle, kBlankLine, 11312, 11313, 11314, kBlankLine});
  AddRealField(mask, 12365, 13361, 12, kUnitRatio2, kStyleNonNegative);
}

// Read-only column: ActionsMemory fills it from the results and skips it when the grid is stored.
void ResultColumn(MaskRecord& mask, int32_t label, int32_t help, int32_t unit) {
  AddRealField(mask, label, help, 12, unit, kStyleReadOnlyZero);
}

// The action rows of packet 4024 and their count (the whole rows it holds).
const ShearActionRow* StoredActions(int32_t& count) {
  return BoxPacketRows<const ShearActionRow>(kPkShearActions, count);
}

void ActionsPage(MaskRecord& mask, bool fresh) {
  const bool reinforced = ReinforcedLayout();
  // Only a newly built page takes its row count from the packet. A rebuild keeps the count of the
  // grid on screen, which may hold rows not stored yet.
  if (fresh) StoredActions(mask.rowCount);
  mask.options = reinforced ? kGridOptionsKind1 : kMaskGridNoSymmetry;
  mask.maxRows = kMaxShearActions;
  if (reinforced) {
    SetMaskHeader(mask, {kShearPageActions});
  } else {
    SetMaskHeader(mask, {kShearPageActions, kBlankLine});
  }
  // The three typed columns come first in both layouts, at byte offsets 0, 8 and 16, where
  // ActionsMemory and the row matching read them. With the result columns a row has 8 doubles (64
  // bytes) or 5 (40 bytes).
  AddRealField(mask, 12331, 13331, 12, kUnitForce, kStylePlain);
  AddRealField(mask, 12332, 13332, 12, kUnitMoment, kStylePlain);
  AddRealField(mask, 12333, 13333, 12, kUnitForce, kStylePlain);
  ResultColumn(mask, 12358, 13363, kUnitForce);
  if (reinforced) {
    ResultColumn(mask, 12359, 13364, kUnitForce);
    ResultColumn(mask, 12355, 13365, kUnitRatio2);
    ResultColumn(mask, 12364, 13361, kUnitRatio3);
    ResultColumn(mask, 12366, 13362, kUnitRatio3);
  } else {
    ResultColumn(mask, 12355, 13365, kUnitRatio2);
  }
}

// ---- memory of the pages --------------------------------------------------------

void MaterialsMemory(MaskRecord& mask, int32_t mode) {
  std::byte* row = FormRow(mask, kMaterialRow, "InputVTAG_Memory");
  // The whole record is loaded first, in both modes, because StoreShearData writes it whole: the
  // quantities of the other pages must go back unchanged.
  ShearData d;
  LoadShearData(d);
  DocumentSettings& s = DocSettings();
  const int32_t angleAt = kMaterialSlot + 8 * static_cast<int32_t>(std::size(kMaterialFields));
  if (mode == 1) {
    // The state word fills only 4 bytes of its 8-byte slot; clearing the row leaves the other 4
    // defined.
    std::memset(row, 0, kMaterialRow);
    WriteBytes(row, AutoSetState());
    for (size_t i = 0; i < std::size(kMaterialFields); ++i) WriteBytes(row + kMaterialSlot + 8 * i, d.*kMaterialFields[i].value);
    WriteBytes(row + angleAt, s.webAngle);
  } else if (mode == 2) {
    for (size_t i = 0; i < std::size(kMaterialFields); ++i) {
      d.*kMaterialFields[i].value = ReadBytes<double>(row + kMaterialSlot + 8 * i);
    }
    AutoSetState() = ReadBytes<int32_t>(row);
    s.webAngle = ReadBytes<double>(row + angleAt);
    // Comes after the row has been read, so while the box is ticked the proposals win over the
    // values on the page.
    if (AutoSetState() == 1) ProposeValues(d, {kShearPageMaterials});
    StoreShearData(d);
  }
}

void GeometryMemory(MaskRecord& mask, int32_t mode) {
  // The mask's own field count, less the check box, gives the layout the row was built with: 13
  // doubles make 4 + 8 * 13 = 108 bytes, 10 make 84. Any other count would misplace the values and
  // is fatal.
  const int32_t count = mask.fieldCount - 1;
  if (count != 13 && count != kGeometryFieldsWithoutTendons) FatalError("InputVTAG_Memory");
  std::byte* row = FormRow(mask, kGeometrySlot + 8 * count, "InputVTAG_Memory");
  ShearData d;
  LoadShearData(d);
  if (mode == 1) {
    WriteBytes(row, AutoSetState());
    for (int32_t i = 0; i < count; ++i) WriteBytes(row + kGeometrySlot + 8 * i, d.*kGeometryFields[i].value);
  } else if (mode == 2) {
    // Quantities without a field keep their values.
    for (int32_t i = 0; i < count; ++i) d.*kGeometryFields[i].value = ReadBytes<double>(row + kGeometrySlot + 8 * i);
    AutoSetState() = ReadBytes<int32_t>(row);
    // Uses the depths just read from the row: a dMinus of 0.50 gives a zMinus of 0.45, whatever
    // the row held for it. Proposals, if ticked, are applied after this step.
    if (DocSettings().words[kWordLeverArm] == 2) {
      d.zMinus = 0.9 * d.dMinus;
      d.zPlus = 0.9 * d.dPlus;
    }
    if (AutoSetState() == 1) ProposeValues(d, {kShearPageGeometry, kShearPageReinforcement});
    StoreShearData(d);
  }
}

// The value belongs to the document settings, not to the shear data, which is why ShearOpening
// keeps it separately.
void StrutAngleMemory(MaskRecord& mask, int32_t mode) {
  std::byte* row = FormRow(mask, 8, "InputVTAG_Memory");
  if (mode == 1) WriteBytes(row, DocSettings().strutCotangent);
  if (mode == 2) DocSettings().strutCotangent = ReadBytes<double>(row);
}

// Packet 6301 anew, zero-filled, one row per action row, then the results
// (kind 3 reads its stresses on the wizard's section).
void RecomputeResults(int32_t rows) {
  if (WizardModel() == nullptr) FatalError("InputVTAG_Memory");
  // The packet is sized for the rows the caller passes, so the action rows have to be stored first
  // and their count handed over. Zero rows give an empty packet.
  BoxPacketNew(rows * kResultRowBytes, rows, kPkShearResults, 0);
  ShearResistanceSLU(*WizardModel());
}

// The stored row each grid row continues (-1: a new row). The grid rows
// carry no description and the grid deletes and inserts rows without a word,
// so the rows are matched by their values: in order, a row is paired with a
// stored row whose N, M and VEd it repeats, or all but one of them (the
// value just typed), and the pairing that repeats the most values wins.
std::vector<int32_t> StoredRowOfGridRows(const MaskRecord& mask, int32_t rows, const ShearActionRow* stored,
                                         int32_t storedCount) {
  // Counts how many of N, M and VEd agree, 0 to 3, by exact comparison of the doubles; a value
  // changed in its last digit already counts as different.
  auto same = [&](int32_t s, int32_t g) {
    const std::byte* row = MaskRow(mask, g + 1);
    const ShearActionRow& a = stored[s];
    return (ReadBytes<double>(row) == a.n ? 1 : 0) + (ReadBytes<double>(row + 8) == a.m ? 1 : 0) +
           (ReadBytes<double>(row + 16) == a.ved ? 1 : 0);
  };
  // best[s][g]: the most values repeated by pairs among stored rows s.. and grid rows g..
  const auto width = static_cast<size_t>(rows) + 1;
  // One extra row and column of zeros stand for "no rows left", so the lookups at s + 1 and g + 1
  // stay inside the table for the last rows too.
  std::vector<int32_t> best((static_cast<size_t>(storedCount) + 1) * width, 0);
  auto at = [&](int32_t s, int32_t g) -> int32_t& { return best[static_cast<size_t>(s) * width + static_cast<size_t>(g)]; };
  // A pair with fewer than two equal values yields -1, which can't win against the other choices,
  // as these are never below 0.
  auto paired = [&](int32_t s, int32_t g) {
    const int32_t n = same(s, g);
    return n >= 2 ? n + at(s + 1, g + 1) : -1;
  };
  // Filled from the last rows backwards, since each cell needs the cells after it. The best of
  // three is kept: skip the stored row, skip the grid row, or pair them.
  for (int32_t s = storedCount - 1; s >= 0; --s) {
    for (int32_t g = rows - 1; g >= 0; --g) at(s, g) = std::max({at(s + 1, g), at(s, g + 1), paired(s, g)});
  }
  std::vector<int32_t> of(static_cast<size_t>(rows), -1);
  for (int32_t s = 0, g = 0; s < storedCount && g < rows;) {
    // Walks forward along the choices that reach the best total, preferring a pair on a tie. With
    // stored rows (1, 2, 3) and (4, 5, 6) and the single grid row (4, 5, 7), the first stored row
    // repeats nothing and is skipped; the second repeats two values, equal to the best total of 2,
    // so the grid row continues stored row 1.
    if (paired(s, g) == at(s, g)) {
      of[static_cast<size_t>(g)] = s;
      ++s;
      ++g;
    } else if (at(s + 1, g) == at(s, g)) {
      ++s;
    } else {
      ++g;
    }
  }
  return of;
}

void ActionsMemory(MaskRecord& mask, int32_t mode) {
  const bool reinforced = ReinforcedLayout();
  // The kind decides how the row is read, so a grid built for the other layout has to be stopped
  // here.
  if (mask.rowSize != (reinforced ? 64 : 40)) FatalError("InputVTAG_Memory");
  // The count is held between 0 and what the row buffer can take, which bounds the loops below.
  const int32_t rows = std::clamp(mask.rowCount, 0, MaskRowCapacity(mask));
  int32_t stored = 0;
  const ShearActionRow* actions = StoredActions(stored);
  if (mode == 1) {
    int32_t size = 0, items = 0, state = 0;
    const auto* results = static_cast<const ShearResultRow*>(BoxPacketGet(size, items, kPkShearResults, state));
    // Only whole result rows count. An action row without a result shows zeros.
    const int32_t resultRows = results == nullptr ? 0 : size / kResultRowBytes;
    for (int32_t i = 0; i < std::min(rows, stored); ++i) {
      ShearResultRow r{};
      if (i < resultRows) std::memcpy(&r, results + i, sizeof r);
      const ShearActionRow& a = actions[i];
      const double kind1[8] = {a.n, a.m, a.ved, r.vrcd, r.vrsd, r.ratio, r.cotTheta, r.alphaC};
      const double others[5] = {a.n, a.m, a.ved, r.vrd, r.ratio};
      // The row size checked above picks the right length: 64 bytes copy the eight values of the
      // first array, 40 bytes the five of the second.
      std::memcpy(MaskRow(mask, i + 1), reinforced ? kind1 : others, static_cast<size_t>(mask.rowSize));
    }
  } else if (mode == 2) {
    // A new packet of the grid's rows; each description goes with its row.
    const std::vector<int32_t> of = StoredRowOfGridRows(mask, rows, actions, stored);
    // The new rows are built in a block of their own because the descriptions are still being
    // copied out of the stored packet; that packet is replaced only once all rows are complete.
    ScopedBlock block(static_cast<int64_t>(rows) * kShearRowBytes);
    auto* out = block.As<ShearActionRow>();
    for (int32_t i = 0; i < rows; ++i) {
      const int32_t from = of[static_cast<size_t>(i)];
      if (from >= 0) std::memcpy(out[i].description, actions[from].description, sizeof out[i].description);
      const std::byte* row = MaskRow(mask, i + 1);
      out[i].n = ReadBytes<double>(row);
      out[i].m = ReadBytes<double>(row + 8);
      out[i].ved = ReadBytes<double>(row + 16);
    }
    BoxPacketPut(out, rows * kShearRowBytes, rows, kPkShearActions, 0);
    // Has to follow the packet's replacement, so that there is one result row for each new action
    // row.
    RecomputeResults(rows);
  }
}

// Stores the page, builds it again under its own number and refills it, so that a change of the
// check box shows at once in both styles and values. The result is 2 if storing changed the AUTO
// SET state, else 0; on pages without the box storing leaves the state alone, which gives 0.
int32_t RebuildShearPage(MaskRecord& mask, int32_t, int32_t) {
  const int32_t before = AutoSetState();
  InputVTAG_Memory(mask, 2);
  InputVTAG_Mask(mask, 0);
  InputVTAG_Memory(mask, 1);
  return AutoSetState() != before ? 2 : 0;
}

// Ties the mask number to the functions below. The check gets only the page number, since it works
// on the stored data.
const MaskHandlerRow kShearRow{
    kMaskShear, kMaskShear,
    {.memory = &InputVTAG_Memory,
     .check = [](MessageList& list, const MaskRecord& mask) { InputVTAG_Check(list, mask.page); },
     .rebuild = &RebuildShearPage}};

// What Cancel puts back: the shear data, the action rows, the web angle and
// the strut angle; the results are then recomputed from them.
class ShearOpening {
 public:
  // The block is sized in the initialiser list and filled in the body. A copy of the bytes is
  // needed because storing the grid replaces the packet; an empty or absent packet copies nothing.
  ShearOpening() : actions_(ActionBytes()) {
    LoadShearData(data_);
    const void* stored = BoxPacketGet(size_, items_, kPkShearActions, state_);
    if (stored != nullptr && size_ > 0) std::memcpy(actions_.As<std::byte>(), stored, static_cast<size_t>(size_));
    webAngle_ = DocSettings().webAngle;
    strutCotangent_ = DocSettings().strutCotangent;
  }

  // Callable only while the wizard's model is set, as recomputing the results needs it. The action
  // rows go back before they are counted, so the results get the row count of the opening state.
  void Restore() const {
    StoreShearData(data_);
    BoxPacketPut(actions_.As<std::byte>(), size_, items_, kPkShearActions, state_);
    DocSettings().webAngle = webAngle_;
    DocSettings().strutCotangent = strutCotangent_;
    int32_t rows = 0;
    StoredActions(rows);
    RecomputeResults(rows);
  }

 private:
  // Static, with its own locals, because it runs while actions_ is being initialised, before
  // size_, items_ and state_ have their values.
  static int32_t ActionBytes() {
    int32_t size = 0, items = 0, state = 0;
    BoxPacketGet(size, items, kPkShearActions, state);
    return std::max(size, 0);
  }

  ShearData data_{};
  ScopedBlock actions_;
  int32_t size_ = 0, items_ = 0, state_ = 0;
  double webAngle_ = 0.0;
  double strutCotangent_ = 0.0;
};

}  // namespace

void PrepareShearCheck(const SectionModel& model, int32_t& notDone) {
  notDone = 0;
  const bool foreign = IsGroupPresent(kGroupSteel) || IsGroupPresent(kGroupSecondCasting) ||
                       IsGroupPresent(kGroupSecondBars) || model.vertexCount[kGroupConcrete - 1] == 0;
  if (foreign) {
    MsgBox(14284, kBoxError);
    notDone = 1;
    return;
  }
  int32_t size = 0, items = 0, state = 0;
  // Packets already in the document are kept, so data from an earlier run open again in the
  // wizard.
  if (BoxPacketGet(size, items, kPkShearData, state) == nullptr) {
    BoxPacketNew(static_cast<int32_t>(sizeof(ShearData)), 1, kPkShearData, 0);
  }
  if (BoxPacketGet(size, items, kPkShearActions, state) == nullptr) BoxPacketNew(0, 0, kPkShearActions, 0);
  if (BoxPacketGet(size, items, kPkShearResults, state) == nullptr) {
    int32_t rows = 0;
    // Sized to the stored action rows, so that rows entered earlier have a result row each before
    // anything is computed.
    StoredActions(rows);
    BoxPacketNew(rows * kResultRowBytes, rows, kPkShearResults, 0);
  }
  int32_t result = 0;
  InputVTAG(model, result);
  notDone = result == 1 ? 0 : 1;
}

void InputVTAG(const SectionModel& model, int32_t& result) {
  result = 0;
  // Declared before the opening state and alive until the function returns: proposals, results and
  // Restore depend on it.
  const KeptModel kept(model);
  AutoSetState() = 0;
  int32_t pages[4] = {kShearPageMaterials, kShearPageGeometry, kShearPageActions, 0};
  int32_t count = 3;
  // Only kind 1 has the strut angle page, placed before the grid because its value should be
  // stored by the time the grid's results are computed.
  if (Kind() == 1) {
    pages[2] = kShearPageStrutAngle;
    pages[3] = kShearPageActions;
    count = 4;
  }
  // Must be taken before the loop, since even showing the first page stores data.
  const ShearOpening opening;

  int32_t index = 0;
  for (;;) {
    if (index < 0 || index >= count) FatalError("InputVTAG_0");
    // The box starts unticked on each page; a tick left from the page before would otherwise put
    // proposals over this page's values at the first store.
    AutoSetState() = 0;
    MaskRecord mask{};
    InputVTAG_Mask(mask, pages[index]);
    int32_t shown = 0;
    {
      MaskRowsGuard rows(mask);
      // Storing before showing applies what the settings impose (the 0.9 d
      // lever arms) and computes the results the grid opens with.
      InputVTAG_Memory(mask, 1);
      // On the grid this reads back the rows just filled, so they match their stored rows in full
      // and keep their descriptions.
      InputVTAG_Memory(mask, 2);
      InputVTAG_Memory(mask, 1);
      shown = ShowMask(mask, WizardPageFlags(index, count));
      // Stores after every closing, Cancel included; the Cancel branch below undoes it with the
      // opening copy.
      InputVTAG_Memory(mask, 2);
    }
    switch (shown) {
      case kDlgCancel:
        AutoSetState() = 0;
        opening.Restore();
        return;
      case kDlgBack: --index; break;
      case kDlgNext: ++index; break;
      case kDlgFinish:
        AutoSetState() = 0;
        result = 1;
        return;
      default: FatalError("InputVTAG");
    }
  }
}

void InputVTAG_Mask(MaskRecord& mask, int32_t page) {
  // The number is taken before StartMask and written back after it, so a rebuild doesn't depend on
  // what StartMask does to the record.
  const int32_t which = page == 0 ? mask.page : page;
  StartMask(mask, kMaskShear, page == 0 ? 0 : 1);
  mask.page = which;
  switch (which) {
    case kShearPageMaterials: MaterialsPage(mask); break;
    case kShearPageGeometry: GeometryPage(mask); break;
    case kShearPageStrutAngle: StrutAnglePage(mask); break;
    case kShearPageActions: ActionsPage(mask, page != 0); break;
    default: FatalError("InputVTAG_Mask");
  }
}

void InputVTAG_Memory(MaskRecord& mask, int32_t mode) {
  switch (mask.page) {
    case kShearPageMaterials: MaterialsMemory(mask, mode); break;
    case kShearPageGeometry: GeometryMemory(mask, mode); break;
    case kShearPageStrutAngle: StrutAngleMemory(mask, mode); break;
    case kShearPageActions: ActionsMemory(mask, mode); break;
    default: FatalError("InputVTAG_Memory");
  }
}

void InputVTAG_Check(MessageList& list, int32_t page) {
  ShearData d;
  LoadShearData(d);
  const int32_t kind = Kind();
  auto error = [&](int32_t id) { MsgListAddId(list, id, kSeverityError); };
  switch (page) {
    case kShearPageMaterials:
      // Written as "not greater than zero" so that a NaN, for which every comparison is false, is
      // reported too.
      if (!(d.fck > 0.0)) error(18481);
      if (!(d.fcd > 0.0)) error(18482);
      if (kind == 3 && !(d.fctd > 0.0)) error(18482);
      if (kind == 1 && !(d.fskw > 0.0)) error(18481);
      if (kind == 1 && !(d.fsdw > 0.0)) error(18482);
      if (kind == 2 && !(d.cs > 0.0)) error(17257);
      // The upper limit lies slightly above 1 so that a value of 1 with a rounding error still
      // passes.
      if (kind == 1 && !(d.nu >= 0.1 && d.nu <= 1.0001)) error(14111);
      // The limit is in radians, just under 45 degrees, and holds for either direction of
      // inclination.
      if (std::fabs(DocSettings().webAngle) > 0.785) MsgListAddId(list, 14113, kSeverityWarning);
      break;
    case kShearPageGeometry: {
      if (!(d.ac > 0.0)) error(14100);
      if (!(d.h > 0.0)) error(14101);
      if (!(d.bw > 0.0)) error(14102);
      if (!(d.dMinus > 0.0 && d.dPlus > 0.0)) error(14103);
      if (!(d.zMinus > 0.0 && d.zPlus > 0.0)) error(14104);
      // The reinforcement the page lets the user type may not be negative.
      auto open = [&](int32_t field) {
        return (field < 12 || HasTendons()) && !DisabledByKind(kShearPageGeometry, field, kind);
      };
      if (open(11) && d.ast < 0.0) error(14106);
      if ((open(9) && d.als < 0.0) || (open(10) && d.ali < 0.0)) error(14107);
      if ((open(12) && d.aps < 0.0) || (open(13) && d.api < 0.0)) error(14108);
      if (open(14) && d.fzp < 0.0) error(14109);
      break;
    }
    case kShearPageStrutAngle: {
      const double cot = DocSettings().strutCotangent;
      // Zero is accepted as a value outside the range: 0, 1.0 and 2.5 pass, 0.5 and 3.0 are
      // errors.
      if (cot != 0.0 && (cot < 1.0 || cot > 2.5)) error(14112);
      break;
    }
    // The grid of the actions ends here and adds no message.
    default:
      break;
  }
}

}  // namespace ek
