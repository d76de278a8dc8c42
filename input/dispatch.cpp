/*
 * Carries out the commands of the input and analysis menus, each started by clearing its result
 * while keeping the output file. Input commands go through a table whose rows name the routine to
 * run, how its answer counts as done, and what a done routine invalidates and redraws.
 * Calculations pass the data check, build a section model in a scoped block, and raise their bit
 * in the results flags only on success. Reports of results are refused while those flags are all
 * zero, so the flags link the calculations to the later output.
 */
#include "input/dispatch.h"

#include "resources/string_ids.h"
#include "run/run_driver.h"
#include "run/section_reader.h"
#include "store/scoped_block.h"
#include "engine/section_model.h"
#include "engine/section_props.h"
#include "input/action_masks.h"
#include "input/calc_setup_masks.h"
#include "input/confined_masks.h"
#include "input/data_check.h"
#include "input/data_check_preconditions.h"
#include "input/database_masks.h"
#include "input/material_classes.h"
#include "input/materials_wizard.h"
#include "input/section_masks.h"
#include "input/shear_wizard.h"
#include "output/report_data.h"
#include "output/report_results.h"
#include "output/result_views.h"
#include "store/box.h"
#include "store/command_state.h"
#include "store/database.h"
#include "store/document.h"
#include "store/document_settings.h"
#include "store/element_record.h"
#include "store/gv_block.h"
#include "store/language.h"
#include "store/messages.h"
#include "store/startup.h"

namespace ek {
namespace {

// Item ids of the analysis menu; the last two bound an inclusive range of 60 load condition views.
enum : int32_t {
  kStaticProperties = 1,
  kBending = 2,
  kShear = 3,
  kShowData = 4,
  kShowResults = 5,
  kShowDataAndResults = 6,
  kRedraw = 10,
  kLoadConditionViewFirst = 100101,
  kLoadConditionViewLast = 100160,
};

// The first two steps of every command: the result's file takes the report
// lines, and the result is cleared but for its file.
void BeginCommand(CommandResult& result) {
  GV().openFile.outputFile = static_cast<FileHandle>(result.fileHandle);
  const int32_t file = result.fileHandle;
  result = CommandResult{};
  result.fileHandle = file;
}

// ---- input commands ---------------------------------------------------------

// When a routine counts as having done something: its out-argument is 1
// (confirmed), non-zero (changed), or never (the row has no test).
enum class Test { kConfirmed, kChanged, kNone };
// What a done routine does to the results flags.
enum class Results { kUnchanged, kCleared, kClearedUnderMta };
// The views drawn after a done routine.
enum class Views { kNone, kSection, kLast };

// One row serves the item ids first to last, both included. The results, clearsClean and views
// fields take effect only when the routine counts as done under test.
struct InputRow {
  int32_t first;
  int32_t last;
  void (*run)(int32_t command, int32_t& out);
  Test test;
  Results results;
  bool clearsClean;
  Views views;
};

void RunMaterials(int32_t, int32_t& out) {
  // Preset to 0 so that a method with no materials form counts as unchanged.
  out = 0;
  const int32_t method = DocSettings().calcMethod;
  if (method == kMethodStaticProperties) {
    InputMatCOM(out);
  } else if (method == kMethodMta || method == kMethodSlu) {
    InputMAT(out);
  }
}

// The form is passed as a callback, so the database code asks for name and action itself. The
// answer stays 0, and the row has no done test anyway.
void RunDatabase(int32_t command, int32_t& out) {
  out = 0;
  ManageDBE(command, &DatabaseActionForm);
}

// Adapts a routine that needs no command id to the signature of the table.
template <void (*Routine)(int32_t&)>
void Plain(int32_t, int32_t& out) {
  Routine(out);
}

// Searched from the top, first match wins. A null routine, as for 10028, makes the command valid
// but leaves only the refresh of the group flags; an id outside these ranges is fatal.
constexpr InputRow kInputRows[] = {
    {17511, 17511, &Plain<InputNDOC>, Test::kConfirmed, Results::kUnchanged, true, Views::kNone},
    {10000, 10000, &Plain<InputESEZ>, Test::kConfirmed, Results::kCleared, true, Views::kSection},
    {10001, 10003, &InputSezGeoCmd, Test::kConfirmed, Results::kCleared, true, Views::kSection},
    {10004, 10005, &InputSezArmCmd, Test::kConfirmed, Results::kCleared, true, Views::kSection},
    {10006, 10006, &InputSezCavCmd, Test::kConfirmed, Results::kCleared, true, Views::kSection},
    {10009, 10009, &Plain<InputXYRIF>, Test::kChanged, Results::kCleared, true, Views::kSection},
    {10011, 10011, &RunMaterials, Test::kChanged, Results::kCleared, true, Views::kSection},
    {10012, 10012, &Plain<InputCOAZ>, Test::kChanged, Results::kCleared, true, Views::kSection},
    {10014, 10015, &InputSVDOMI, Test::kConfirmed, Results::kUnchanged, true, Views::kLast},
    {10017, 10017, &Plain<InputICALC>, Test::kConfirmed, Results::kCleared, true, Views::kSection},
    {10020, 10022, &RunDatabase, Test::kNone, Results::kUnchanged, false, Views::kNone},
    {10028, 10028, nullptr, Test::kNone, Results::kUnchanged, false, Views::kNone},
    {10063, 10063, &Plain<InputNpDomi>, Test::kChanged, Results::kCleared, true, Views::kSection},
    {10064, 10064, &Plain<InputNormRIF>, Test::kChanged, Results::kCleared, true, Views::kNone},
    {10069, 10069, &Plain<InputEccAggFlag>, Test::kChanged, Results::kCleared, true, Views::kSection},
    {10071, 10071, &Plain<InputFmtaEorM>, Test::kChanged, Results::kClearedUnderMta, true, Views::kSection},
    {10072, 10072, &Plain<InputNRIF>, Test::kConfirmed, Results::kUnchanged, true, Views::kLast},
    {10094, 10094, &Plain<InputGraSCC>, Test::kConfirmed, Results::kCleared, true, Views::kSection},
    {10241, 10241, &InputOPZ, Test::kChanged, Results::kUnchanged, true, Views::kNone},
    {10242, 10242, &InputOPZ, Test::kChanged, Results::kUnchanged, true, Views::kSection},
};

const InputRow* InputRowOf(int32_t command) {
  for (const InputRow& row : kInputRows) {
    if (command >= row.first && command <= row.last) return &row;
  }
  return nullptr;
}

bool Done(Test test, int32_t out) {
  switch (test) {
    case Test::kConfirmed: return out == 1;
    case Test::kChanged: return out != 0;
    case Test::kNone: return false;
  }
  return false;
}

// A document title that begins with the access code switches the recording
// of the report texts on for the rest of the run.
void RecordingTest() {
  static constexpr char kAccessCode[] = "=[QT]=";
  const char16_t* title = DocumentTitle();
  for (int32_t i = 0; i < 6; ++i) {
    if (static_cast<char>(title[i] & 0xFF) != kAccessCode[i]) return;
  }
  LanguageSwitch() = -1;
  LanguageResource(0, nullptr, 0, 1);
}

// ---- calculation commands -------------------------------------------------

// The data check; true when the calculation may run.
bool DataChecked() {
  int32_t refused = 0;
  ControlloDati(refused);
  return refused == 0;
}

// Any early return leaves the result without caption or view, so nothing is announced when the
// check refuses or the model cannot be built.
void StaticProperties(CommandResult& result) {
  if (!DataChecked()) return;
  ScopedBlock block(sizeof(SectionModel));
  SectionModel& model = *block.As<SectionModel>();
  if (BuildSectionModel(model, 0) != 0) return;
  StoreHomogenisedProperties(model);
  ResultsFlags() |= kResultsStatic;
  ReportResultsChapterChecked(1);
  result.captionId = kCaptionResults;
  ShowResultView(result, kViewSection, kViewNone);
}

// The run of the allowable-stress method by analysis type; false on an error.
bool RunMta(SectionModel& model, ViewPair& views) {
  int32_t error = 0;
  const int32_t type = DocSettings().analysisType;
  if (type >= kAnalysisBendingXz && type <= kAnalysisBendingBiaxial) {
    ComputeLoadConditionStresses(model, error);
    if (error != 0) return false;
    // The command started with load condition 0; the stress view is drawn for the first one.
    CurrentLoadCondition() = 1;
    views = {kViewSectionStresses, kViewNone};
  } else if (type >= kAnalysisDomainNMx && type <= kAnalysisDomainNMxMy3D) {
    RunAnalysis(model, error);
    if (error != 0) return false;
    // The 3D type shows the 2D and 3D domains side by side as a pair; the other domain types pair
    // the section with the 2D domain.
    views =
        type == kAnalysisDomainNMxMy3D ? ViewPair{kViewDomain2D, kViewDomain3D} : ViewPair{kViewSection, kViewDomain2D};
  } else {
    FatalError("Analisi_MTA");
  }
  return true;
}

// The run of the ultimate limit state, on the confined model where the
// settings ask for one (its groups are the model's own; the document's group
// flags stay as they are).
bool RunSlu(SectionModel& model, ViewPair& views) {
  // Unlike the other method, this one builds its own model, with 1 as the second argument, so the
  // caller must not build it beforehand.
  if (BuildSectionModel(model, 1) != 0) return false;
  const int32_t type = DocSettings().analysisType;
  if (type < kAnalysisDomainNMx || type > kAnalysisDomainNMxMy3D) FatalError("Analisi_SLU");
  int32_t error = 0;
  RunAnalysis(model, error);
  if (error != 0) return false;
  views =
      type == kAnalysisDomainNMxMy3D ? ViewPair{kViewDomain2D, kViewDomain3D} : ViewPair{kViewSection, kViewDomain2D};
  return true;
}

void Bending(CommandResult& result) {
  // Starts at -1 so that only an explicit 0 from the actions form ends the command, before any
  // flag is touched.
  int32_t actions = -1;
  InputAZIONI(actions);
  if (actions == 0) return;
  CleanFlag() = 0;
  // The old bending bit goes before the data check, so a refused or failed run cannot leave
  // earlier results marked as valid. Bits of other calculations stay.
  ResultsFlags() &= ~kResultsBending;
  if (!DataChecked()) return;
  const int32_t method = DocSettings().calcMethod;
  if (method != kMethodMta && method != kMethodSlu) return;
  ScopedBlock block(sizeof(SectionModel));
  SectionModel& model = *block.As<SectionModel>();
  ViewPair views;
  if (method == kMethodMta) {
    // The order matters: the analysis runs only when the build returned 0.
    if (BuildSectionModel(model, 0) != 0 || !RunMta(model, views)) return;
  } else if (!RunSlu(model, views)) {
    return;
  }
  ResultsFlags() |= kResultsBending;
  ShowResultView(result, views.first, views.second);
}

void Shear() {
  CleanFlag() = 0;
  ResultsFlags() &= ~kResultsShear;
  if (!DataChecked()) return;
  ScopedBlock block(sizeof(SectionModel));
  SectionModel& model = *block.As<SectionModel>();
  if (BuildSectionModel(model, 0) != 0) return;
  // Starts at 1, so the shear bit is raised only if the preparation writes 0.
  int32_t notDone = 1;
  PrepareShearCheck(model, notDone);
  if (notDone == 0) ResultsFlags() |= kResultsShear;
}

void Report(CommandResult& result, bool data, bool results, int32_t caption) {
  // Tested before anything is written: asking for data and results together with no results gives
  // the box alone, not a report of the data.
  if (results && ResultsFlags() == 0) {
    MsgBox(kStrNoResults, kBoxError);
    return;
  }
  WriteTitleUnderlined(ReportBanner());
  if (data) ReportDataChapter(1);
  if (results) ReportResultsChapterChecked(1);
  // Set last, so a refused report leaves the caption cleared.
  result.captionId = caption;
}

}  // namespace

void Input(MenuItem& item, CommandResult& result) {
  BeginCommand(result);
  const int32_t command = item.itemId;
  CurrentLoadCondition() = 0;
  if (command == 0) return;
  const InputRow* row = InputRowOf(command);
  // The row is dereferenced below, so this relies on the fatal error not returning.
  if (row == nullptr) FatalError("Input");
  int32_t out = 0;
  if (row->run != nullptr) row->run(command, out);
  const bool done = Done(row->test, out);
  if (done) {
    // Changing a form marked for one method only, as 10071 is, drops the results just when that
    // method is the current one; the other marked rows drop them whatever the method.
    if (row->results == Results::kCleared ||
        (row->results == Results::kClearedUnderMta && DocSettings().calcMethod == kMethodMta)) {
      ResultsFlags() = 0;
    }
    if (row->clearsClean) CleanFlag() = 0;
    if (command == kMaskDocumentName) RecordingTest();
  }
  // Runs even when the routine was cancelled, and before the views are drawn, so that they follow
  // the refreshed flags.
  RefreshGroupFlags(0);
  if (!done) return;
  if (row->views == Views::kSection) {
    ShowResultView(result, kViewSection, kViewNone);
  } else if (row->views == Views::kLast) {
    // Redraws whatever pair was shown last, and nothing when both of its views are none.
    const ViewPair last = LastViewPair();
    if (last.first != kViewNone || last.second != kViewNone) ShowResultView(result, last.first, last.second);
  }
}

void ReportResultsChapterChecked(int32_t forced) {
  // Stays 0 when the chapter has no ductility factors, so the chapter is then written with its
  // second argument true and no list is shown.
  int32_t refused = 0;
  if (ResultsChapterHasDuctility(forced)) CheckDuctilityPreconditions(refused);
  // The chapter is finished before the first box appears, since the loop walks the list it
  // returns.
  for (const int32_t box : ReportResultsChapter(forced, refused == 0)) MsgBox(box, kBoxError);
}

void Analisi(MenuItem& item, CommandResult& result) {
  BeginCommand(result);
  const int32_t command = item.itemId;
  CurrentLoadCondition() = 0;
  switch (command) {
    case kStaticProperties: StaticProperties(result); return;
    case kBending: Bending(result); return;
    case kShear: Shear(); return;
    case kShowData: Report(result, true, false, kCaptionData); return;
    case kShowResults: Report(result, false, true, kCaptionResults); return;
    case kShowDataAndResults: Report(result, true, true, kCaptionDataAndResults); return;
    case kRedraw: ShowResultView(result, kViewSection, kViewNone); return;
    default: break;
  }
  if (command < kLoadConditionViewFirst || command > kLoadConditionViewLast) FatalError("Analisi");
  // Maps the id to a 1-based load condition: 100101 gives 1, 100137 gives 37 and 100160 gives 60.
  // The unchanged id then serves as the view to draw.
  CurrentLoadCondition() = command - kLoadConditionViewFirst + 1;
  ShowResultView(result, command, kViewNone);
}

}  // namespace ek
