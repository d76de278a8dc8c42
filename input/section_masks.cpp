/*
 * Runs the two-page input of the section's geometry, bars and tendons. A command loads its packet
 * into a shared working element, the driver shows a selection page and then the page of the chosen
 * kind, and the element is stored again after Finish. The builders lay out the fields, the memory
 * routines move values between mask and working element, and the checks judge that element; the
 * handler rows tie these to the mask ids. Field order, row offsets and code tables depend on one
 * another and have to change together.
 */
#include "input/section_masks.h"

#include <cstring>

#include "engine/geometry.h"
#include "engine/shapes.h"
#include "input/layout_pages.h"
#include "input/mask_callbacks.h"
#include "input/mask_table.h"
#include "input/value_ranges.h"
#include "input/working_elements.h"
#include "resources/string_ids.h"
#include "store/box.h"
#include "store/database.h"
#include "store/ucstring.h"

namespace ek {
namespace {

enum : int32_t {
  kUnitLength = 1101,

  kParameterHelpOffset = 100,
};

// ---- selection pages ---------------------------------------------------------

// The row of a selection page: the load flag, the first 21 units of the name,
// the description, then one word per choice (1 = chosen).
constexpr int32_t kRowLoadFlag = 0;
constexpr int32_t kRowName = 4;
constexpr int32_t kRowNameBytes = 42;
constexpr int32_t kRowDescription = 46;
constexpr int32_t kRowDescriptionBytes = 128;
// Each offset is the sum of the field sizes before it, in the order BuildSelectionPage adds them:
// 4 + 42 = 46, 46 + 128 = 174. With 14 choices the geometry row takes 174 + 56 = 230 bytes, with 2
// choices a row takes 182.
constexpr int32_t kRowChoices = 174;

// labels and codes run in parallel and both hold count entries; the radio at index i stands for
// codes[i].
struct Choices {
  int32_t maskId;
  int32_t count;
  const int32_t* labels;  // the help line of each is its label id + 1
  const int32_t* codes;   // the shape or layout each radio stands for
};

constexpr int32_t kGeometryLabels[] = {16507, 16509, 16511, 16513, 16515, 16517, 16519,
                                       16521, 16523, 16525, 16527, 16529, 16531, 16533};
// Not in numeric order: 1014 stands seventh, in step with its label, so a choice has to be mapped
// through this table and not by adding its index to 1001.
constexpr int32_t kGeometryCodes[] = {1001, 1002, 1003, 1004, 1005, 1006, 1014,
                                      1007, 1008, 1009, 1010, 1011, 1012, 1013};
constexpr int32_t kBarLabels[] = {16543, 16545};
constexpr int32_t kBarCodes[] = {kBarLayoutList, kBarLayoutFields};
constexpr int32_t kTendonLabels[] = {16553, 16555};
constexpr int32_t kTendonCodes[] = {kTendonLayoutList, kTendonLayoutFields};

constexpr Choices kGeometryChoices{kMaskGeometry, 14, kGeometryLabels, kGeometryCodes};
constexpr Choices kBarChoices{kMaskBars, 2, kBarLabels, kBarCodes};
constexpr Choices kTendonChoices{kMaskTendons, 2, kTendonLabels, kTendonCodes};

// Sets no page number after the reset, since the memory routines recognise a selection page by
// page 0. The order of the fields fixes the row offsets used by SelectionMemory.
void BuildSelectionPage(MaskRecord& mask, const Choices& choices, int32_t command) {
  mask = MaskRecord{};
  mask.maskId = choices.maskId;
  SetMaskHeader(mask, {command});
  mask.rowCount = 1;
  AddMaskField(mask, {17093, 17094, 0, kStorageLogical4, 4, 0, kStyleCheckBox});
  AddMaskField(mask, {17018, 17019, 40, kStorageUtf16, kRowNameBytes, 0, kStylePlain});
  AddMaskField(mask, {17020, 17035, 40, kStorageUtf16, kRowDescriptionBytes, 0, kStylePlain});
  for (int32_t i = 0; i < choices.count; ++i) {
    AddMaskField(mask, {choices.labels[i], choices.labels[i] + 1, 0, kStorageLogical4, 4, 0,
                        i == 0 ? kStyleRadioFirst : kStyleRadioNext});
  }
}

// Ticking "LOAD DATI DA FILE" replaces the working copy of the mask by an
// element the user picks from a section database file of its kind (".SEZ",
// ".ARM", ".CAV"); nothing changes when the choice is cancelled.
void LoadElementFromDatabase(int32_t maskId) {
  if (maskId == kMaskGeometry) {
    DBElemLoad(WorkingGeometry());
  } else if (maskId == kMaskBars) {
    DBElemLoad(WorkingBars());
  } else if (maskId == kMaskTendons) {
    DBElemLoad(WorkingTendons());
  }
  LoadFromFileFlag() = 0;
}

// Mode 1 fills the row from the working element's head, mode 2 reads it back. The row size is
// compared first, because the fixed offsets are valid only for the exact fields that
// BuildSelectionPage laid out for these choices.
void SelectionMemory(MaskRecord& mask, ElementHead& head, const Choices& choices, const char* routine,
                     int32_t mode) {
  std::byte* row = MaskRow(mask, 1);
  if (row == nullptr || mask.rowSize != kRowChoices + 4 * choices.count) FatalError(routine);
  if (mode == 1) {
    WriteBytes(row + kRowLoadFlag, LoadFromFileFlag());
    std::memcpy(row + kRowName, head.name, kRowNameBytes);
    std::memcpy(row + kRowDescription, head.description, kRowDescriptionBytes);
    for (int32_t i = 0; i < choices.count; ++i) {
      WriteBytes(row + kRowChoices + 4 * i, int32_t{choices.codes[i] == head.type ? 1 : 0});
    }
  } else if (mode == 2) {
    LoadFromFileFlag() = ReadBytes<int32_t>(row + kRowLoadFlag);
    std::memcpy(head.name, row + kRowName, kRowNameBytes);
    TrimUCString(head.name, kElementTextUnits);
    std::memcpy(head.description, row + kRowDescription, kRowDescriptionBytes);
    // With no radio set the type stays 0, which the check of the first page reports as no kind
    // chosen. If several are set, the first one wins.
    head.type = 0;
    for (int32_t i = 0; i < choices.count; ++i) {
      if (ReadBytes<int32_t>(row + kRowChoices + 4 * i) != 0) {
        head.type = choices.codes[i];
        break;
      }
    }
    // Comes after the row has been read, so that a loaded element replaces the typed name,
    // description and kind; done earlier, the row would overwrite what was loaded.
    if (LoadFromFileFlag() == 1) LoadElementFromDatabase(choices.maskId);
    // The tick is a one-time request: once cleared, the next transfer to the row shows the box
    // empty and the element is not loaded again.
    LoadFromFileFlag() = 0;
  }
}

// ---- geometry pages ------------------------------------------------------------

void BuildParameterPage(MaskRecord& mask, const ShapeParameters& page, int32_t command) {
  mask = MaskRecord{};
  mask.maskId = kMaskGeometry;
  SetMaskHeader(mask, {command, page.nameId});
  // The shape code doubles as the page number, by which InputSezGeo_Memory finds the parameter
  // table again.
  mask.page = page.shape;
  mask.rowCount = 1;
  for (int32_t i = 0; i < page.count; ++i) {
    const int32_t label = page.labels[static_cast<size_t>(i)];
    const int32_t help = label + kParameterHelpOffset;
    // The vertex count is the one integer among the parameters. The others are 8-byte lengths,
    // where the first two, the origin, may have either sign and the rest take the positive style.
    if (label == kLabelVertexCount) {
      AddMaskField(mask, {label, help, 8, kStorageInt4, 4, 0, kStyleVertexCount});
    } else {
      AddMaskField(mask, {label, help, 12, kStorageReal8, 8, kUnitLength, i < 2 ? kStylePlain : kStylePositive});
    }
  }
}

void BuildPolygonPage(MaskRecord& mask, int32_t command) {
  mask = MaskRecord{};
  mask.maskId = kMaskGeometry;
  SetMaskHeader(mask, {command, kStrPolygon, kStrPolygonVertices});
  mask.page = kShapePolygon;
  mask.options = kMaskGridAll;
  mask.maxRows = kMaxVertices;
  // Opens the grid with the vertices the element already has, limited to what the grid can hold.
  mask.rowCount = ClampCount(WorkingGeometry().head.items, kMaxVertices);
  AddMaskField(mask, {18251, 18351, 12, kStorageReal8, 8, kUnitLength, kStylePlain});
  AddMaskField(mask, {18252, 18352, 12, kStorageReal8, 8, kUnitLength, kStylePlain});
}

// The polygon of a parametric shape (1002-1014, of the table: not refused) replaces the element's vertices.
void GenerateShapeVertices(GeometryElement& e, int32_t shape) {
  int32_t count = 0;
  (void)GetSezGeoNV(e.params, count, shape);
  Vertex vertices[kMaxVertices] = {};
  (void)GetSezGeoXY(e.params, vertices, shape);
  e.head.items = ClampCount(count, kMaxVertices);
  for (int32_t i = 0; i < e.head.items; ++i) e.vertices[i] = vertices[i];
}

void AddRowError(MessageList& list, int32_t id, int32_t position) {
  MsgListAddIdInt(list, id, position, kSeverityError);
}

// An error of a parameter page's field: its message, and the field is the
// one the page goes back to.
void AddFieldError(MessageList& list, int32_t id, int32_t field) {
  MsgListAddId(list, id, kSeverityError);
  NoteControlFault(1, field);
}
// Differs from AddFieldError in that the message also carries the field's position.
void AddLineError(MessageList& list, int32_t id, int32_t field) {
  AddRowError(list, id, field);
  NoteControlFault(1, field);
}

// The vertices, typed or generated, within the lengths the engine integrates.
void CheckVerticesInRange(MessageList& list, const GeometryElement& e) {
  const ValueRange lengths = RangeOfUnit(kUnitLength);
  const int32_t n = ClampCount(e.head.items, kMaxVertices);
  for (int32_t i = 0; i < n; ++i) {
    const Vertex v = e.vertices[i];
    if (!WithinRange(v.x, lengths, false) || !WithinRange(v.y, lengths, false)) {
      MsgListAddId(list, kStrVerticesOutOfRange, kSeverityError);
      // One message is enough for the whole outline, so the search ends at the first vertex
      // outside the range.
      return;
    }
  }
}

void CheckPolygon(MessageList& list, const GeometryElement& e) {
  Vertex vertices[kMaxVertices];
  const int32_t n = ClampCount(e.head.items, kMaxVertices);
  for (int32_t i = 0; i < n; ++i) vertices[i] = e.vertices[i];
  double a = 0, sx = 0, sy = 0, jxx = 0, jxy = 0, jyy = 0;
  PolygonIntegrals(a, sx, sy, jxx, jxy, jyy, vertices, n);
  // The comparisons are written as a negated "greater than" so that a result that is not a number
  // is reported as well.
  if (!(a > 0.0)) MsgListAddId(list, kStrAreaNotPositive, kSeverityError);
  if (!(jxx > 0.0)) MsgListAddId(list, kStrJxxNotPositive, kSeverityError);
  if (!(jyy > 0.0)) MsgListAddId(list, kStrJyyNotPositive, kSeverityError);
  // Tests the count as stored, not the clamped n, so that a count above the limit is still
  // reported.
  if (e.head.items < 3 || e.head.items > kMaxVertices) AddRowError(list, kStrVertexCount, kMaxVertices);
}

void CheckParameters(MessageList& list, const GeometryElement& e) {
  const int32_t shape = e.head.type;
  // Positions count from 1 like the fields on the page: p(3) reads params[2].
  auto p = [&](int32_t position) { return double(e.params[position - 1]); };
  if (shape == kShapeRegularPolygon) {
    int32_t nv = 0;
    // The fourth parameter of this shape holds an integer in its first four bytes, so the bytes
    // are copied; reading it through p(4) would take them as part of a real number.
    std::memcpy(&nv, e.params[3].bytes, sizeof nv);
    if (nv < 3 || nv > kMaxVertices) {
      AddRowError(list, kStrVertexCount, kMaxVertices);
      NoteControlFault(1, 4);
    }
  }
  // Equal diameters are refused too: 40 inside 40 is an error, 39 inside 40 passes.
  if (shape == kShapeCircularRing && p(4) >= p(3)) AddFieldError(list, kStrInnerDiameter, 4);
  if (shape == kShapeEllipticRing) {
    if (p(5) >= p(3)) AddFieldError(list, kStrInnerDiameter, 5);
    if (p(6) >= p(4)) AddFieldError(list, kStrInnerDiameter, 6);
  }
  // The row count is set when a parameter page is transferred back, so zero means that no
  // parameters have been entered to test.
  if (e.head.rows <= 0) {
    MsgListAddId(list, kStrError, kSeverityError);
    return;
  }
  // Xo and Yo are free; the vertex count of the inscribed polygon is checked above.
  int32_t last = ClampCount(e.head.rows, kMaxShapeParams);
  // The vertex count is the last field of this page: with 4 rows the loop below covers positions 1
  // to 3.
  if (shape == kShapeRegularPolygon) --last;
  const ValueRange lengths = RangeOfUnit(kUnitLength);
  for (int32_t position = 1; position <= last; ++position) {
    // Positions 1 and 2 are the origin and get the range test alone; from 3 on the value has to be
    // positive first. A size of 0 gives the "not positive" message and no second one.
    const bool size = position >= 3;
    if (size && !(p(position) > 0.0)) {
      AddLineError(list, kStrRowNotPositive, position);
    } else if (!WithinRange(p(position), lengths, size)) {
      AddLineError(list, kStrValueOutOfRange, position);
    }
  }
}

// ---- callbacks of the three masks -----------------------------------------------

// The first pages are applied and refilled after every edit, so that what the
// edit changes (a database element) shows at once.
template <void (*Memory)(MaskRecord&, int32_t)>
int32_t RefreshFirstPage(MaskRecord& mask, int32_t, int32_t) {
  // The order matters: mode 2 takes the edit into the working element, mode 1 then shows the
  // result. The other way round, the refill would wipe out the edit.
  if (mask.page == 0) {
    Memory(mask, 2);
    Memory(mask, 1);
  }
  return 0;
}

// The rows of a list page as the plain rows of the mirroring routines; the
// symmetry command of any other page is refused.
template <typename Row>
Row* ListRows(MaskRecord& mask, int32_t listPage, int32_t& count) {
  // Both conditions are needed because the block of rows is then used as an array of Row; a
  // different row size would make the mirroring step through the wrong bytes. A null return makes
  // the callers do nothing.
  if (mask.page != listPage || mask.rowSize != static_cast<int32_t>(sizeof(Row))) {
    MsgBox(kStrNoSymmetry, kBoxError);
    return nullptr;
  }
  count = ClampCount(mask.rowCount, MaskRowCapacity(mask));
  return BlockAs<Row>(mask.rows);
}

// The check takes just the page number from the mask and the values from the working element, so a
// mode 2 transfer has to come before it for new entries to be judged.
const MaskHandlerRow kGeometryMask{
    kMaskGeometry, kMaskGeometry,
    {.memory = &InputSezGeo_Memory,
     .check = [](MessageList& list, const MaskRecord& mask) { InputSezGeo_Check(list, WorkingGeometry(), mask.page); },
     .rebuild = &RefreshFirstPage<InputSezGeo_Memory>,
     .mirror =
         [](MaskRecord& mask, int32_t mode) {
           int32_t count = 0;
           if (Vertex* rows = ListRows<Vertex>(mask, kShapePolygon, count)) TransformVertexRows(rows, count, mode);
         }}};

const MaskHandlerRow kBarMask{
    kMaskBars, kMaskBars,
    {.memory = &InputSezArm_Memory,
     .check = [](MessageList& list, const MaskRecord& mask) { InputSezArm_Check(list, WorkingBars(), mask.page); },
     .rebuild = &RefreshFirstPage<InputSezArm_Memory>,
     .mirror =
         [](MaskRecord& mask, int32_t mode) {
           int32_t count = 0;
           if (BarRow* rows = ListRows<BarRow>(mask, kBarLayoutList, count)) TransformBarRows(rows, count, mode);
         }}};

const MaskHandlerRow kTendonMask{
    kMaskTendons, kMaskTendons,
    {.memory = &InputSezCav_Memory,
     .check = [](MessageList& list, const MaskRecord& mask) { InputSezCav_Check(list, WorkingTendons(), mask.page); },
     .rebuild = &RefreshFirstPage<InputSezCav_Memory>,
     .mirror =
         [](MaskRecord& mask, int32_t mode) {
           int32_t count = 0;
           if (TendonRow* rows = ListRows<TendonRow>(mask, kTendonLayoutList, count)) {
             TransformTendonRows(rows, count, mode);
           }
         }}};

// ---- drivers and commands -------------------------------------------------------

struct Wizard {
  const char* name;
  void (*builder)(MaskRecord& mask, int32_t page, int32_t command);
  void (*memory)(MaskRecord& mask, int32_t mode);
};

// The mask is rebuilt at each turn because the second page depends on the kind chosen on the
// first. The working element carries the values from one page to the other.
void RunWizard(const Wizard& wizard, int32_t command, int32_t& finished) {
  finished = 0;
  LoadFromFileFlag() = 0;
  int32_t page = 0;
  int32_t flags = kShowFirstPage;
  for (;;) {
    MaskRecord mask{};
    wizard.builder(mask, page, command);
    int32_t result = 0;
    {
      // Both transfers and the dialog run within the guard's lifetime; the block ends before the
      // result is handled and the next mask is built.
      MaskRowsGuard rows(mask);
      wizard.memory(mask, 1);
      result = ShowMask(mask, flags);
      // Done for each result, Cancel included. The stored packet is not affected by that, since
      // RunCommand writes it only after Finish.
      wizard.memory(mask, 2);
    }
    LoadFromFileFlag() = 0;
    switch (result) {
      case kDlgCancel:
        return;
      case kDlgFinish:
        finished = 1;
        return;
      case kDlgNext:
        // There are two pages, so Next leads to page 1 and Back to page 0 without any counting.
        page = 1;
        flags = kShowLastPage;
        break;
      case kDlgBack:
        page = 0;
        flags = kShowFirstPage;
        break;
      default:
        FatalError(wizard.name);
    }
  }
}

void RunCommand(int32_t command, int32_t packet, void* working, int32_t size, void (*driver)(int32_t, int32_t&),
                bool clearsMaterials, int32_t& finished) {
  // Zeroed first, because the working element is shared between commands and a missing or shorter
  // packet would otherwise leave values of an earlier one behind.
  std::memset(working, 0, static_cast<size_t>(size));
  int32_t bytes = 0, items = 0, state = 0;
  const void* stored = BoxPacketGet(bytes, items, packet, state);
  // Copies the smaller of the two sizes, so a packet longer than the record cannot write past the
  // working element.
  if (stored != nullptr && bytes > 0) std::memcpy(working, stored, static_cast<size_t>(bytes < size ? bytes : size));
  driver(command, finished);
  // After Cancel the stored packet keeps its old content, while the working element still holds
  // the abandoned entries until the next command reloads it.
  if (finished != 1) return;
  BoxPacketPut(working, size, 1, packet, 1);
  // A changed section makes the confirmation of the materials out of date; with confinement the
  // calculation then stays greyed until the materials wizard is finished again.
  if (clearsMaterials) MaterialsConfirmed() = 0;
}

}  // namespace

void InputSezGeoCmd(int32_t command, int32_t& finished) {
  finished = 0;
  if (command < 10001 || command > 10003) FatalError("*");
  // The packet code is the command less 9000, so 10002 edits packet 1002. Commands 10001 to 10003
  // share one working element, which is why each run loads it anew.
  RunCommand(command, command - 9000, &WorkingGeometry(), kGeometryRecordSize, &InputSezGeo, true, finished);
}

void InputSezArmCmd(int32_t command, int32_t& finished) {
  finished = 0;
  if (command < 10004 || command > 10005) FatalError("*");
  RunCommand(command, command - 9000, &WorkingBars(), kBarRecordSize, &InputSezArm, true, finished);
}

void InputSezCavCmd(int32_t command, int32_t& finished) {
  finished = 0;
  if (command != 10006) FatalError("*");
  // Passes false, so an edit of the tendons leaves the confirmation of the materials standing.
  RunCommand(command, command - 9000, &WorkingTendons(), kTendonRecordSize, &InputSezCav, false, finished);
}

void InputSezGeo(int32_t command, int32_t& finished) {
  RunWizard({"InputSezGeo", &InputSezGeo_Mask, &InputSezGeo_Memory}, command, finished);
}
void InputSezArm(int32_t command, int32_t& finished) {
  RunWizard({"InputSezArm", &InputSezArm_Mask, &InputSezArm_Memory}, command, finished);
}
void InputSezCav(int32_t command, int32_t& finished) {
  RunWizard({"InputSezCav", &InputSezCav_Mask, &InputSezCav_Memory}, command, finished);
}

void InputSezGeo_Mask(MaskRecord& mask, int32_t page, int32_t command) {
  if (page == 0) {
    BuildSelectionPage(mask, kGeometryChoices, command);
    return;
  }
  const int32_t shape = WorkingGeometry().head.type;
  if (shape == kShapePolygon) {
    BuildPolygonPage(mask, command);
    return;
  }
  const ShapeParameters* p = ShapeParametersOf(shape);
  // A kind without a parameter table, such as the 0 of an empty choice, ends here, so the first
  // page has to be left with a valid kind.
  if (p == nullptr) FatalError("InputSezGeo_Mask");
  BuildParameterPage(mask, *p, command);
}

void InputSezArm_Mask(MaskRecord& mask, int32_t page, int32_t command) {
  if (page == 0) {
    BuildSelectionPage(mask, kBarChoices, command);
  } else {
    BarLayoutPage_Mask(mask, command);
  }
}

void InputSezCav_Mask(MaskRecord& mask, int32_t page, int32_t command) {
  if (page == 0) {
    BuildSelectionPage(mask, kTendonChoices, command);
  } else {
    TendonLayoutPage_Mask(mask, command);
  }
}

void InputSezGeo_Memory(MaskRecord& mask, int32_t mode) {
  GeometryElement& e = WorkingGeometry();
  if (mask.page == 0) {
    SelectionMemory(mask, e.head, kGeometryChoices, "InputSezGeo_Memory", mode);
    return;
  }
  if (mask.page == kShapePolygon) {
    ListPageMemory(mask, e.vertices, static_cast<int32_t>(sizeof(Vertex)), e.head.items, kMaxVertices,
                   "InputSezGeo_Memory", mode);
    return;
  }
  const ShapeParameters* p = ShapeParametersOf(mask.page);
  // The row is copied straight into params, so a row larger than that array has to be stopped
  // here.
  if (p == nullptr || mask.rowSize > static_cast<int32_t>(sizeof e.params)) FatalError("InputSezGeo_Memory");
  if (mode == 1) {
    CopyRowsToMask(mask, e.params, 1);
  } else if (mode == 2) {
    CopyRowsFromMask(mask, e.params, 1);
    // The number of fields becomes the row count, which CheckParameters uses as the number of
    // positions to test.
    e.head.rows = mask.fieldCount;
    // Follows the copy of the parameters, so that the vertices that are checked and stored belong
    // to the values just entered and not to the previous ones.
    GenerateShapeVertices(e, p->shape);
  }
}

void InputSezArm_Memory(MaskRecord& mask, int32_t mode) {
  if (mask.page == 0) {
    SelectionMemory(mask, WorkingBars().head, kBarChoices, "InputSezArm_Memory", mode);
  } else {
    BarLayoutPage_Memory(mask, mode);
  }
}

void InputSezCav_Memory(MaskRecord& mask, int32_t mode) {
  if (mask.page == 0) {
    SelectionMemory(mask, WorkingTendons().head, kTendonChoices, "InputSezCav_Memory", mode);
  } else {
    TendonLayoutPage_Memory(mask, mode);
  }
}

void InputSezGeo_Check(MessageList& list, const GeometryElement& element, int32_t page) {
  const int32_t shape = element.head.type;
  if (page == 0) {
    // Relies on the shape codes being contiguous between these two constants; the 0 left by an
    // empty choice lies below them.
    if (shape < kShapePolygon || shape > kShapeInvertedL) MsgListAddId(list, kStrNoGeometryKind, kSeverityError);
    return;
  }
  if (shape == kShapePolygon) {
    CheckPolygon(list, element);
  } else if (ShapeParametersOf(shape) != nullptr) {
    CheckParameters(list, element);
  } else {
    MsgListAddId(list, kStrUnknownKind, kSeverityError);
    return;
  }
  // Also run for parametric shapes: an origin and a size can each lie within the range while the
  // vertex they lead to does not.
  CheckVerticesInRange(list, element);
}

// On the first page just the chosen layout is tested; the rows are left to BarLayoutPage_Check,
// which runs for the second page.
void InputSezArm_Check(MessageList& list, const BarElement& element, int32_t page) {
  if (page == 0) {
    const int32_t layout = element.head.type;
    if (layout != kBarLayoutList && layout != kBarLayoutFields) MsgListAddId(list, kStrNoBarLayoutKind, kSeverityError);
    return;
  }
  BarLayoutPage_Check(list, element);
}

void InputSezCav_Check(MessageList& list, const TendonElement& element, int32_t page) {
  if (page == 0) {
    const int32_t layout = element.head.type;
    // A type of 0, left when neither radio is set, matches neither layout and is reported here.
    if (layout != kTendonLayoutList && layout != kTendonLayoutFields) MsgListAddId(list, kStrNoTendonLayoutKind, kSeverityError);
    return;
  }
  TendonLayoutPage_Check(list, element);
}

}  // namespace ek
