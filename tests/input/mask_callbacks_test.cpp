/*
 * Tests the callbacks behind the input masks (cell check, closing check, new-row values, cell
 * colours, mirroring) and then the scripted dialog used to drive whole showings. The fixture keeps
 * one MaskRecord: a test fills it with Build, writes cells through MaskCell and calls a callback
 * on it. The handlers in kProbeRows note what they are asked in one shared Probe, which SetUp
 * clears. Answers to message boxes and dialog scripts are queued before the call that uses them,
 * and the results are then read back from shell, dialog and the record.
 */
#include "input/mask_callbacks.h"
#include "resources/string_ids.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "input/mask_table.h"
#include "store/document_settings.h"
#include "tests/input/mask_fixture.h"

namespace ek::test {
namespace {

constexpr int32_t kPlainMask = 99000;   // no row of the table names it
constexpr int32_t kProbeMask = 99101;   // the probe's row below
constexpr int32_t kNestedMask = 99102;

// A mask of this test's own, added to the table from this file as every
// group of masks adds its rows: it records what the callbacks ask of it.
struct Probe {
  // Holds the modes in call order. The check handler wants exactly one entry, 2, so a test that
  // runs a second closing check has to assign a fresh Probe first.
  std::vector<int32_t> memoryModes;
  std::vector<std::pair<int32_t, int32_t>> findings;  // string id, severity
  bool changeOnRebuild = false;
  // -1 means the rebuild step has not run. It cannot be confused with 0, which EditedField() gives
  // outside a rebuild.
  int32_t editedFieldSeen = -1;
  bool openNested = false;
};
// The handlers are plain functions and captureless lambdas without a context argument, so they can
// reach their state only through something static. It outlives each test, hence the reset in
// SetUp.
Probe& probe() {
  static Probe p;
  return p;
}

void ProbeMemory(MaskRecord&, int32_t mode) {
  probe().memoryModes.push_back(mode);
  // The inner mask has an empty handler set in kProbeRows, so showing it from here does not lead
  // back into this function.
  if (probe().openNested && mode == 2) {
    // A dialog opened from inside a closing check, as a database pick is.
    MaskRecord inner{};
    inner.maskId = kNestedMask;
    inner.rowCount = 1;
    AddMaskField(inner, {18251, 18351, 12, kStorageReal8, 8, 1101, 0});
    // The guard comes after the fields and the row count because it provides the block, whose size
    // follows from both. Other tests write cells straight after their guard with no further
    // allocation.
    MaskRowsGuard rows(inner);
    EXPECT_EQ(ShowMask(inner, kShowSingle | 2), kDlgOk);
  }
}

const MaskHandlerRow kProbeRows[] = {
    {kProbeMask, kProbeMask,
     {.memory = &ProbeMemory,
      .check =
          [](MessageList& list, const MaskRecord&) {
            EXPECT_EQ(probe().memoryModes, std::vector<int32_t>{2}) << "the rows are taken before the check";
            // Findings are passed on in the order given. With none, the list stays empty and the
            // closing check has nothing to show.
            for (auto [id, severity] : probe().findings) MsgListAddId(list, id, severity);
          },
      .rebuild =
          [](MaskRecord& mask, int32_t, int32_t field) {
            // EditedField() is read inside the lambda because it names the field only while the
            // rebuild runs. Widening a column is the change the tests use: they expect code 2 with
            // it and code 0 without it, though no cell differs.
            return RebuildCompared(mask, field, [&] {
              probe().editedFieldSeen = EditedField();
              if (probe().changeOnRebuild) mask.widths[0] += 1;
            });
          }}},
    {kNestedMask, kNestedMask, {}},
};

class MaskCallbacksTest : public MaskTest {
 protected:
  void SetUp() override {
    MaskTest::SetUp();
    probe() = Probe{};
  }
  void TearDown() override {
    // A handle of 0 means no block was allocated, as in tests that never call Build.
    if (mask_.rows != 0) Deallocate(mask_.rows);
    MaskTest::TearDown();
  }

  // A mask of the given fields and rows, its block allocated.
  MaskRecord& Build(std::initializer_list<MaskField> fields, int32_t rows, int32_t maskId = kPlainMask,
                    int32_t options = kMaskGrid) {
    // Fields are appended to whatever mask_ already holds, and the allocation needs them all for
    // the row size, so it comes last. Calling Build twice on one record needs the old block freed
    // and the record cleared first, as CellCheckByStyle does.
    mask_.maskId = maskId;
    mask_.options = options;
    mask_.rowCount = rows;
    for (const MaskField& f : fields) AddMaskField(mask_, f);
    AllocateMaskRows(mask_);
    return mask_;
  }

  int32_t Check(int32_t row, int32_t field) {
    // Starts at -1, a code no test expects, so a check that leaves it unwritten shows up. The
    // tests expect 0 for an accepted value, 1 for a refused one and 2 when the rebuild changed the
    // mask.
    int32_t code = -1;
    InputCellCheck(mask_, row, field, code);
    return code;
  }

  MaskRecord mask_{};
};

TEST_F(MaskCallbacksTest, MaskRecordKeepsItsLayout) {
  // The numbers are written out so that adding, resizing or moving a member fails here. exitCode
  // at 704 and a size of 708 leave four bytes for it and nothing after it. rows has four bytes
  // too, so it is a handle that could not hold a 64-bit pointer.
  EXPECT_EQ(sizeof(MaskRecord), 708u);
  EXPECT_EQ(offsetof(MaskRecord, rows), 260u);
  EXPECT_EQ(offsetof(MaskRecord, styles), 600u);
  EXPECT_EQ(offsetof(MaskRecord, exitCode), 704u);
  EXPECT_EQ(sizeof(MaskRecord::rows), 4u);
}

// One row of the cell-check table: the checked field holds `value` in row 1;
// with a kind, a 4-byte field kind stands before it (as in the field lists)
// and `others` adds rows of kind 1 with those counts.
struct CellCase {
  const char* name;
  int32_t style;
  int32_t storage;
  int32_t bytes;
  // Kept as a double for every storage; WriteNumber converts it to the width of the cell.
  double value;
  // 0 leaves the kind field out, which makes the checked field number 1 instead of 2.
  int32_t kind;
  std::vector<int32_t> others;
  int32_t code;
  const char* box;  // UTF-8; empty for none
};

// The cast decides how many bytes are written: a double put into a 4-byte cell would run over the
// next field. Any other storage leaves the cell as allocated, which is what the text case uses.
void WriteNumber(std::byte* cell, int32_t storage, double value) {
  switch (storage) {
    case kStorageInt1: WriteBytes(cell, static_cast<int8_t>(value)); break;
    case kStorageInt4: WriteBytes(cell, static_cast<int32_t>(value)); break;
    case kStorageReal8: WriteBytes(cell, value); break;
    default: break;
  }
}

TEST_F(MaskCallbacksTest, CellCheckByStyle) {
  // The limit applies to the sum over the rows: 600 + 401 = 1001 is refused, 600 + 400 = 1000
  // passes, and a total of 0 is below the minimum of 1. Kind 2 also needs a multiple of 4, so 6 is
  // refused and 8 passes, while kind 1 takes 6.
  const char* kTotalBars = "Il numero totale massimo di armature ammesso è 1000 con minimo 1";
  // A count of -1 also makes a total below 1, yet this text is expected, so the sign is judged
  // before the total.
  const char* kAtLeastZero = "Assegnare un valore maggiore o uguale a zero";
  // Limits are tested on both sides and belong to the allowed range: 162 passes and 163 does not,
  // 0.8 and -0.8 pass and 0.81 does not. For reals a second rule applies even where the sign is
  // right: a nonzero magnitude below 1e-9 is refused, while 0 itself is left to the style. Styles
  // such as 50, 105, 150 and 600 are refused as unknown, whereas 0, 199, 512 and 599 accept the
  // value.
  const std::vector<CellCase> cases = {
      {"bars of all fields above 1000", 113, 13, 4, 600, 1, {401}, 1, kTotalBars},
      {"bars of all fields 1000", 113, 13, 4, 600, 1, {400}, 0, ""},
      {"bars of all fields 0", 113, 13, 4, 0, 1, {}, 1, kTotalBars},
      {"type 2 with 6 bars", 113, 13, 4, 6, 2, {}, 1, "Per campo  tipo 2 assegnare un numero armature multiplo di 4"},
      {"type 2 with 8 bars", 113, 13, 4, 8, 2, {}, 0, ""},
      {"type 1 with 6 bars", 113, 13, 4, 6, 1, {}, 0, ""},
      {"negative bars", 113, 13, 4, -1, 1, {}, 1, kAtLeastZero},
      {"tendons of all fields above 80", 115, 13, 4, 50, 1, {40}, 1,
       "Il numero totale massimo di cavi ammesso è 80 con minimo 1"},
      {"negative tendons", 115, 13, 4, -2, 1, {}, 1, kAtLeastZero},
      {"tendons of a field", 115, 13, 4, 80, 1, {}, 0, ""},
      {"101 on a 1-byte integer", 101, 11, 1, -5, 0, {}, 0, ""},
      {"101 on a real", 101, 34, 8, -0.5, 0, {}, 1, kAtLeastZero},
      {"101 on a text", 101, 50, 8, 0, 0, {}, 0, ""},
      {"100 with 0", 100, 13, 4, 0, 0, {}, 1, "Assegnare un valore diverso da zero"},
      {"102 with 0", 102, 34, 8, 0, 0, {}, 1, "Assegnare un valore maggiore di zero"},
      {"102 with the smallest value of its range", 102, 34, 8, 1e-9, 0, {}, 0, ""},
      {"103 with 1", 103, 13, 4, 1, 0, {}, 1, "Assegnare un valore minore uguale a zero"},
      {"104 with 0", 104, 34, 8, 0, 0, {}, 1, "Assegnare un valore minore di zero"},
      {"104 with -1", 104, 34, 8, -1, 0, {}, 0, ""},
      {"111 with 2", 111, 13, 4, 2, 0, {}, 1, "Assegnare un valore compreso tra 3 e 162"},
      {"111 with 163", 111, 13, 4, 163, 0, {}, 1, "Assegnare un valore compreso tra 3 e 162"},
      {"111 with 162", 111, 13, 4, 162, 0, {}, 0, ""},
      {"112 with 5", 112, 13, 4, 5, 0, {}, 1, "Scegliere un codice di campo armatura tra 1 e 4"},
      {"112 with 4", 112, 13, 4, 4, 0, {}, 0, ""},
      {"114 with 2", 114, 13, 4, 2, 0, {}, 1, "Scegliere un codice di campo cavi tra 1 e 1"},
      {"117 with 0.81", 117, 34, 8, 0.81, 0, {}, 1, "Valore dell'inclinazione del cavo oltre il limite ammesso"},
      {"117 with 0.8", 117, 34, 8, 0.8, 0, {}, 0, ""},
      {"117 with -0.8", 117, 34, 8, -0.8, 0, {}, 0, ""},
      {"150", 150, 34, 8, 1, 0, {}, 1, "Errore (sconosciuto)"},
      {"105", 105, 34, 8, 1, 0, {}, 1, "Errore (sconosciuto)"},
      {"50", 50, 34, 8, 1, 0, {}, 1, "Errore (sconosciuto)"},
      {"600", 600, 34, 8, 1, 0, {}, 1, "Errore (sconosciuto)"},
      {"negative style", -1, 34, 8, 1, 0, {}, 1, "Errore (sconosciuto)"},
      {"plain", 0, 34, 8, -1, 0, {}, 0, ""},
      // A magnitude below the least of the quantity, in every sign class:
      // refused with the bounds of its sign.
      {"plain with 1e-120", 0, 34, 8, 1e-120, 0, {}, 1, "Assegnare un valore compreso tra 1.00E-09 e 1000000.00"},
      {"plain with -1e-320", 0, 34, 8, -1e-320, 0, {}, 1, "Assegnare un valore compreso tra -1000000.00 e -1.00E-09"},
      {"plain with 0", 0, 34, 8, 0, 0, {}, 0, ""},
      {"plain with the least", 0, 34, 8, 1e-9, 0, {}, 0, ""},
      {"101 with 1e-12", 101, 34, 8, 1e-12, 0, {}, 1, "Assegnare un valore compreso tra 1.00E-09 e 1000000.00"},
      {"103 with -1e-12", 103, 34, 8, -1e-12, 0, {}, 1, "Assegnare un valore compreso tra -1000000.00 e -1.00E-09"},
      {"100 with 1e-12", 100, 34, 8, 1e-12, 0, {}, 1, "Assegnare un valore compreso tra 1.00E-09 e 1000000.00"},
      {"199", 199, 34, 8, -1, 0, {}, 0, ""},
      {"radio", 512, 23, 4, 1, 0, {}, 0, ""},
      {"599", 599, 34, 8, -1, 0, {}, 0, ""},
  };
  for (const CellCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The block is freed before the record is cleared, since the record holds its only handle.
    // Clearing is needed because Build would append the new fields to those of the previous case.
    if (mask_.rows != 0) Deallocate(mask_.rows);
    mask_ = MaskRecord{};
    const MaskField checked{18238, 18338, 8, c.storage, c.bytes, 0, c.style};
    // Row 1 holds the checked value and each entry of others adds a row, so {401} gives two rows.
    const int32_t rows = 1 + static_cast<int32_t>(c.others.size());
    if (c.kind > 0) {
      Build({{18237, 18337, 6, kStorageInt4, 4, 0, 0}, checked}, rows);
      WriteBytes(MaskCell(mask_, 1, 1), c.kind);
      for (int32_t r = 2; r <= rows; ++r) {
        WriteBytes(MaskCell(mask_, r, 1), int32_t{1});
        // Row 2 takes others[0], hence the offset of 2.
        WriteBytes(MaskCell(mask_, r, 2), c.others[static_cast<size_t>(r - 2)]);
      }
    } else {
      Build({checked}, rows);
    }
    const int32_t field = c.kind > 0 ? 2 : 1;
    WriteNumber(MaskCell(mask_, 1, field), c.storage, c.value);
    // Boxes pile up over the cases, so each case is judged by how many it adds.
    const size_t boxesBefore = shell.boxes.size();
    // Queued only for a case that expects a box, so no answer is left over for the next one.
    if (*c.box != '\0') shell.AnswerBoxes({kIdOk});
    EXPECT_EQ(Check(1, field), c.code);
    if (*c.box == '\0') {
      EXPECT_EQ(shell.boxes.size(), boxesBefore);
    } else {
      // An ASSERT because back() on an empty vector is undefined. It also ends the test, so the
      // cases after a missing box are not run.
      ASSERT_EQ(shell.boxes.size(), boxesBefore + 1);
      EXPECT_EQ(shell.boxes.back().text, Ansi(c.box));
      EXPECT_EQ(shell.boxes.back().caption, Ansi("Errore"));
      EXPECT_EQ(shell.boxes.back().type, kMbOk | kMbIconError);
    }
  }
}

TEST_F(MaskCallbacksTest, CellOutsideTheRowsIsFatal) {
  Build({{18251, 18351, 12, kStorageReal8, 8, 1101, 0}}, 2);
  // Rows and fields count from 1. With two rows and one field, row 3, field 2 and row 0 each lie
  // just outside.
  EXPECT_EQ(FatalIdentifier([&] { Check(3, 1); }), "InputCellCheck");
  EXPECT_EQ(FatalIdentifier([&] { Check(1, 2); }), "InputCellCheck");
  EXPECT_EQ(FatalIdentifier([&] { Check(0, 1); }), "InputCellCheck");
}

TEST_F(MaskCallbacksTest, RebuildFollowsOnlyAnAcceptedValue) {
  // The positive style lets 2.0 through and refuses the 0.0 written further down, so one mask
  // covers both paths.
  Build({{18251, 18351, 12, kStorageReal8, 8, 1101, kStylePositive}}, 1, kProbeMask, 0);
  WriteBytes(MaskCell(mask_, 1, 1), 2.0);
  EXPECT_EQ(Check(1, 1), 0);
  EXPECT_EQ(probe().editedFieldSeen, 1);
  // The edited field is back to 0 after the check, whether or not the rebuild changed something.
  EXPECT_EQ(EditedField(), 0);

  probe().changeOnRebuild = true;
  EXPECT_EQ(Check(1, 1), 2);
  EXPECT_EQ(EditedField(), 0);

  // Puts the marker back; otherwise the 1 from the earlier checks would hide whether the refused
  // value reached the rebuild.
  probe().editedFieldSeen = -1;
  WriteBytes(MaskCell(mask_, 1, 1), 0.0);
  shell.AnswerBoxes({kIdOk});
  EXPECT_EQ(Check(1, 1), 1);
  EXPECT_EQ(probe().editedFieldSeen, -1) << "a refused value is not rebuilt";
}

TEST_F(MaskCallbacksTest, ClosingCheckShowsTheListAndKeepsOpenOnErrors) {
  Build({{18251, 18351, 12, kStorageReal8, 8, 1101, 0}}, 1, kProbeMask, 0);
  int32_t keepOpen = -1;

  // Nothing found: nothing shown.
  InputControl(mask_, keepOpen);
  EXPECT_EQ(keepOpen, 0);
  EXPECT_TRUE(shell.boxes.empty());

  // One error: a box, and the dialog stays open.
  probe() = Probe{};
  // A single finding goes to a message box, whereas the two warnings below go to the text window.
  probe().findings = {{kStrAreaNotPositive, kSeverityError}};
  shell.AnswerBoxes({kIdOk});
  InputControl(mask_, keepOpen);
  EXPECT_EQ(keepOpen, 1);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, Ansi("Area sezione negativa o nulla"));

  // Warnings alone: the window with the count line, and the dialog closes.
  probe() = Probe{};
  // The count line counts errors only, so two warnings still read as 0, and the dialog may close.
  probe().findings = {{kStrAreaNotPositive, kSeverityWarning}, {kStrJxxNotPositive, kSeverityWarning}};
  InputControl(mask_, keepOpen);
  EXPECT_EQ(keepOpen, 0);
  ASSERT_EQ(shell.streams.size(), 1u);
  EXPECT_EQ(shell.streams[0].captionId, kCaptionDataCheck);
  EXPECT_EQ(shell.streams[0].text, Ansi("Area sezione negativa o nulla\r\nMomento d'inerzia Jxx negativo o nullo\r\n"
                                        "\r\nRiscontrati 0 errori nei dati\r\n"));
}

TEST_F(MaskCallbacksTest, ClosingCheckOfMasksWithoutDataAndOfUnknownMasks) {
  // None of these masks has anything to check at closing. keepOpen starts at -1, so the 0 must
  // have been written by InputControl.
  for (int32_t id : {kMaskDomainActionsMta, kMaskDomainActionsSlu, kMaskLoadConditions, kMaskFirstPhase,
                     kMaskEccentricityFlag, kMaskMaterialPriority, kMaskReferenceForce, kListConcreteClasses,
                     kListSteelClasses, kMaskDomainDisplay, kMaskBarDisplay, kMaskDocumentName, kMaskPrintSelection}) {
    mask_.maskId = id;
    int32_t keepOpen = -1;
    InputControl(mask_, keepOpen);
    EXPECT_EQ(keepOpen, 0) << id;
  }
  EXPECT_TRUE(shell.boxes.empty());
  // An id that InputControl does not know is a fatal error and not a silent pass, so a new mask
  // has to be made known to it.
  for (int32_t id : {0, 10016, kStrLoadCondition, 99999}) {
    mask_.maskId = id;
    int32_t keepOpen = 0;
    EXPECT_EQ(FatalIdentifier([&] { InputControl(mask_, keepOpen); }), "InputControl") << id;
  }
}

TEST_F(MaskCallbacksTest, NewRowValuesByStyleAndStorage) {
  // Styles 200, 201 and 202 give a new row 0, 1 and 2, written in the storage of each field. For
  // the text field, style 200 means an empty string: its first UTF-16 unit becomes 0.
  Build({{1, 1, 4, kStorageInt1, 1, 0, 200},
         {2, 2, 4, kStorageInt2, 2, 0, 201},
         {3, 3, 4, kStorageInt4, 4, 0, 202},
         {4, 4, 4, kStorageLogical4, 4, 0, 201},
         {5, 5, 12, kStorageReal8, 8, 0, 201},
         {6, 6, 8, kStorageUtf16, 8, 0, 200},
         {7, 7, 12, kStorageReal8, 8, 0, 0}},
        2);
  for (int32_t mode : {2, 1}) {
    SCOPED_TRACE(mode);
    // Filled with a pattern that matches no expected value, so a cell that is skipped or only
    // partly written is noticed.
    std::memset(MaskRow(mask_, 2), 0xAB, static_cast<size_t>(mask_.rowSize));
    InputInitialize(mask_, 2, mode);
    EXPECT_EQ(ReadBytes<int8_t>(MaskCell(mask_, 2, 1)), 0);
    EXPECT_EQ(ReadBytes<int16_t>(MaskCell(mask_, 2, 2)), 1);
    EXPECT_EQ(ReadBytes<int32_t>(MaskCell(mask_, 2, 3)), 2);
    EXPECT_EQ(ReadBytes<int32_t>(MaskCell(mask_, 2, 4)), 1);
    EXPECT_EQ(ReadBytes<double>(MaskCell(mask_, 2, 5)), 1.0);
    EXPECT_EQ(ReadBytes<char16_t>(MaskCell(mask_, 2, 6)), 0);
    // A field of another style keeps its bytes unless the row is zeroed first.
    EXPECT_EQ(ReadBytes<uint8_t>(MaskCell(mask_, 2, 7)), mode == 2 ? 0x00 : 0xAB);
  }
  // The grid initialises a new row in its new block before it raises the row count.
  mask_.rowCount = 1;
  // With rowCount at 1, row 2 is the one being added and is accepted, while row 3 is fatal. The
  // block was allocated for two rows, so the write stays inside it. An empty identifier means that
  // no fatal error was raised.
  EXPECT_EQ(FatalIdentifier([&] { InputInitialize(mask_, 2, 2); }), "");
  EXPECT_EQ(FatalIdentifier([&] { InputInitialize(mask_, 3, 2); }), "InputInitialize");
}

TEST_F(MaskCallbacksTest, NewRowValueOfAFourByteRealIsFatal) {
  // Style 201 has a value for 8-byte reals but none for 4-byte ones, so the storage is refused and
  // the cell is not left unset.
  Build({{1, 1, 12, kStorageReal4, 4, 0, 201}}, 1);
  EXPECT_EQ(FatalIdentifier([&] { InputInitialize(mask_, 1, 2); }), "InputInitialize");
}

TEST_F(MaskCallbacksTest, CellColours) {
  // Both start at 1, which is none of the colours expected, so an output left unwritten is
  // noticed.
  uint32_t text = 1, background = 1;
  // The grid: read-only fields in blue.
  Build({{1, 1, 12, kStorageReal8, 8, 0, 200}, {2, 2, 12, kStorageReal8, 8, 0, 0}}, 1);
  InputCellColor(mask_, 1, 1, text, background);
  // Colours are laid out as 0x00BBGGRR, as in a Windows COLORREF, so 0xFF0000 is blue.
  EXPECT_EQ(text, 0xFF0000u);
  EXPECT_EQ(background, 0xFFFFFFu);
  InputCellColor(mask_, 1, 2, text, background);
  EXPECT_EQ(text, 0u);

  // The form: fields 5 and 6 of the material pages under allowable stresses in orange.
  mask_.options = 0;
  mask_.page = kPageStructuralSteel;
  DocSettings().calcMethod = kMethodMta;
  for (int32_t field : {5, 6}) {
    // Build added two fields; the count is raised to take in numbers 5 and 6.
    mask_.fieldCount = 6;
    InputCellColor(mask_, 1, field, text, background);
    // Red 0xFF, green 0x64 and blue 0 make the orange.
    EXPECT_EQ(text, 0x0064FFu) << field;
    EXPECT_EQ(background, 0xFFFFFFu);
  }
  // From here each call drops one of the conditions for orange, namely the field number, the page
  // or the calculation method, and the text must turn black.
  InputCellColor(mask_, 1, 4, text, background);
  EXPECT_EQ(text, 0u);
  mask_.page = kPageConfinedConcrete;
  InputCellColor(mask_, 1, 5, text, background);
  EXPECT_EQ(text, 0u);
  mask_.page = kPageStructuralSteel;
  DocSettings().calcMethod = kMethodSlu;
  InputCellColor(mask_, 1, 5, text, background);
  EXPECT_EQ(text, 0u);
}

TEST_F(MaskCallbacksTest, ShearResultsBelowTheDesignShearInRed) {
  const MaskField real{1, 1, 12, kStorageReal8, 8, 0, 200};
  Build({real, real, real, real, real, real}, 1);
  mask_.page = kShearPageActions;
  // N, M, VEd = 100, then 99.98 (below 0.9999 VEd), 200, 0.9.
  const double row[6] = {0, 0, 100, 99.98, 200, 0.9};
  // One copy fills the row because its six fields are 8-byte reals lying side by side: 48 bytes,
  // with field n at offset 8 * (n - 1).
  std::memcpy(MaskRow(mask_, 1), row, sizeof row);
  auto colour = [&](int32_t field) {
    uint32_t text = 0, background = 0;
    InputCellColor(mask_, 1, field, text, background);
    return text;
  };
  // For kind 1, field 4 is compared with 0.9999 * 100 = 99.99, so 99.98 is red, and field 6 is
  // read as a ratio, so 0.9 is red. For kind 2 the ratio is field 5: 200 stays blue, the 0.9
  // written later turns red, and field 6 is no longer judged.
  DocSettings().shearElementKind = 1;
  EXPECT_EQ(colour(3), kColourBlue);
  EXPECT_EQ(colour(4), kColourRed);
  EXPECT_EQ(colour(5), kColourBlue);
  EXPECT_EQ(colour(6), kColourRed);
  DocSettings().shearElementKind = 2;
  EXPECT_EQ(colour(4), kColourRed);
  EXPECT_EQ(colour(5), kColourBlue);  // 200 is no ratio below 1
  const double ratio = 0.9;
  WriteBytes(MaskCell(mask_, 1, 5), ratio);
  EXPECT_EQ(colour(5), kColourRed);
  EXPECT_EQ(colour(6), kColourBlue);
  EXPECT_EQ(kColourRed, 0x0000FFu);
}

TEST_F(MaskCallbacksTest, SymmetryOfAMaskThatCannotBeMirrored) {
  Build({{1, 1, 12, kStorageReal8, 8, 0, 0}, {2, 2, 12, kStorageReal8, 8, 0, 0}}, 2);
  WriteBytes(MaskCell(mask_, 1, 2), 5.0);
  shell.AnswerBoxes({kIdOk});
  MirrorMaskRows(mask_, 1);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, Ansi("Simmetria richiesta non ammessa"));
  // Row 2 still has the zero it was allocated with. The 5.0 in row 1 is there so that a copy,
  // mirrored or not, would show.
  EXPECT_EQ(ReadBytes<double>(MaskCell(mask_, 2, 2)), 0.0);
}

TEST_F(MaskCallbacksTest, SameBytesComparesLengthsAndBytes) {
  const char a[] = "abcd", b[] = "abce";
  EXPECT_TRUE(SameBytes(a, a, 4, 4));
  // The pointers are the same, so only the differing lengths can make this false.
  EXPECT_FALSE(SameBytes(a, a, 4, 3));
  EXPECT_FALSE(SameBytes(a, b, 4, 4));
  // The two texts differ in the fourth byte only, so a length of 3 must not reach it.
  EXPECT_TRUE(SameBytes(a, b, 3, 3));
  EXPECT_TRUE(SameBytes(a, b, 0, 0));
}

// ---- the scripted dialog itself ---------------------------------------------------------

// A grid of two reals, the first read-only with 1 in a new row, at most 4 rows.
MaskRecord GridProbe() {
  // Returned without a block; each caller puts a MaskRowsGuard on its own copy before using the
  // rows.
  MaskRecord m{};
  m.maskId = kProbeMask;
  m.options = kMaskGridAll;
  m.maxRows = 4;
  m.rowCount = 1;
  AddMaskField(m, {18251, 18351, 12, kStorageReal8, 8, 1101, kStyleReadOnlyOne});
  AddMaskField(m, {18252, 18352, 12, kStorageReal8, 8, 1101, kStylePlain});
  return m;
}

TEST_F(MaskCallbacksTest, ScriptedGridRowCommands) {
  MaskRecord m = GridProbe();
  MaskRowsGuard rows(m);
  // Marks the original row, so that its move from row 1 to row 2 can be followed when a row is
  // inserted above it.
  WriteBytes(MaskCell(m, 1, 2), 7.0);
  std::vector<MemBlock> blocks;
  // The steps are only queued here and run inside ShowMask below, so blocks, captured by
  // reference, must still be alive then.
  dialog.Expect(kProbeMask, 0, kShowSingle | 2, Dialog::kGrid)
      .Append()
      .Inspect([&](MaskRecord& r) {
        blocks.push_back(r.rows);
        EXPECT_EQ(r.rowCount, 2);
        EXPECT_EQ(RealCell(r, 2, 1), 1.0);  // initialised
        EXPECT_EQ(RealCell(r, 1, 2), 7.0);
      })
      .Insert(1)
      .Set(1, 2, 3.0)
      .Inspect([&](MaskRecord& r) {
        EXPECT_NE(r.rows, blocks.back()) << "every row command replaces the block";
        EXPECT_EQ(r.rowCount, 3);
        EXPECT_EQ(RealCell(r, 1, 2), 3.0);
        EXPECT_EQ(RealCell(r, 2, 2), 7.0);
      })
      .Delete(1, 2)
      .Inspect([&](MaskRecord& r) {
        // Before the delete there were three rows: the inserted one, the original with 7.0 and the
        // appended one. Two go and the appended row moves up to row 1, still with the 1 it was
        // initialised with.
        EXPECT_EQ(r.rowCount, 1);
        EXPECT_EQ(RealCell(r, 1, 1), 1.0);
      })
      .Symmetry(1, 1, 3)  // 4 rows: within the maximum
      .Inspect([&](MaskRecord& r) { EXPECT_EQ(r.rowCount, 4); })
      .Symmetry(1, 3, 1)  // 6 rows: refused
      .Inspect([&](MaskRecord& r) { EXPECT_EQ(r.rowCount, 4); })
      .Press(kDlgOk);
  // The probe cannot be mirrored; the six rows are refused by the dialog itself.
  shell.AnswerBoxes({kIdOk, kIdOk});
  EXPECT_EQ(ShowMask(m, kShowSingle | 2), kDlgOk);
  EXPECT_EQ(m.exitCode, kDlgOk);
  ASSERT_EQ(shell.boxes.size(), 2u);
  EXPECT_EQ(shell.boxes[0].text, Ansi("Simmetria richiesta non ammessa"));
  EXPECT_EQ(shell.boxes[1].text, Ansi("Numero di righe oltre il massimo consentito."));
  // One entry for the whole showing: the row commands do not call the memory handler, only the
  // closing does.
  EXPECT_EQ(probe().memoryModes, std::vector<int32_t>{2});
}

TEST_F(MaskCallbacksTest, ScriptedShowingsNest) {
  MaskRecord m = GridProbe();
  MaskRowsGuard rows(m);
  probe().openNested = true;
  dialog.Expect(kProbeMask, 0, kShowSingle | 2, Dialog::kGrid).Press(kDlgOk);
  // Scripts are queued in the order the dialogs open. The inner one opens from ProbeMemory while
  // the outer one is closing on OK, so it comes second.
  dialog.Expect(kNestedMask, 0, kShowSingle | 2, Dialog::kForm).Set(1, 1, 2.5).Press(kDlgOk);
  EXPECT_EQ(ShowMask(m, kShowSingle | 2), kDlgOk);
  ASSERT_EQ(dialog.opened.size(), 2u);
  EXPECT_EQ(dialog.opened[1].record.maskId, kNestedMask);
  EXPECT_EQ(dialog.opened[1].result, kDlgOk);
}

// Scenarios whose script breaks a rule of the dialogs; each must fail.
void TypeIntoAReadOnlyField() {
  // Each scenario builds its own backend and dialog, so whatever they report, up to and including
  // their destruction, falls inside the macro that expects the failure.
  ScriptedBackend shell;
  ScriptedDialog dialog(shell);
  MaskRecord m = GridProbe();
  MaskRowsGuard rows(m);
  // Field 1 of GridProbe has a read-only style, which a script has to respect as a user would.
  dialog.Expect(kProbeMask, 0, kShowSingle | 2, Dialog::kGrid).Set(1, 1, 2.0).Press(kDlgCancel);
  ShowMask(m, kShowSingle | 2);
}
void PressAButtonThePageHasNot() {
  ScriptedBackend shell;
  ScriptedDialog dialog(shell);
  MaskRecord m = GridProbe();
  MaskRowsGuard rows(m);
  dialog.Expect(kProbeMask, 0, kShowFirstPage, Dialog::kGrid).Press(kDlgFinish);
  ShowMask(m, kShowFirstPage);
}
void ShowUnexpectedly() {
  ScriptedBackend shell;
  ScriptedDialog dialog(shell);
  MaskRecord m = GridProbe();
  MaskRowsGuard rows(m);
  ShowMask(m, kShowSingle | 2);
}
void LeaveStepsOver() {
  ScriptedBackend shell;
  ScriptedDialog dialog(shell);
  MaskRecord m = GridProbe();
  MaskRowsGuard rows(m);
  // Press closes the dialog, so the Append after it can never run and must be reported.
  dialog.Expect(kProbeMask, 0, kShowSingle | 2, Dialog::kGrid).Press(kDlgCancel).Append();
  ShowMask(m, kShowSingle | 2);
}

TEST_F(MaskCallbacksTest, ScriptsThatBreakTheDialogsRulesFail) {
  // The macro passes only if the scenario yields exactly one non-fatal failure whose message
  // contains the text, so a scenario that breaks two rules at once would not do.
  EXPECT_NONFATAL_FAILURE(TypeIntoAReadOnlyField(), "cannot be typed into");
  EXPECT_NONFATAL_FAILURE(PressAButtonThePageHasNot(), "shows no button Finish");
  EXPECT_NONFATAL_FAILURE(ShowUnexpectedly(), "unexpected grid 99101");
  EXPECT_NONFATAL_FAILURE(LeaveStepsOver(), "step(s) left");
}

}  // namespace
}  // namespace ek::test
