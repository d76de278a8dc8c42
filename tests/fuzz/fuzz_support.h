// What every fuzz target of a reader of outside bytes shares: a shell that
// answers every box and turns a fatal error into a stop of the run, a folder
// of the process's own for the files the readers open, the program's start
// values before each input, and the check after each input that no memory
// block or file is left open.
//
// A fuzz target ends the run with a message (and so a crash that libFuzzer
// keeps) on any fatal error, leak or broken promise of the reader; a refused
// input is no finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/command_state.h"
#include "store/document_settings.h"

namespace ek::fuzz {

// What FatalError throws while a target runs.
struct FatalStop {
  std::string identifier;
};

// Prints the finding and ends the process (libFuzzer keeps the input).
[[noreturn]] void Fail(std::string_view what, std::string_view detail = {});

// One input: Begin, the body, Finish; a fatal error on the way is a finding.
// Returns 0, as libFuzzer wants.
int RunInput(const std::function<void()>& body);

// Before each input: the process state as at program start (identity, print
// font, unit records, the program folders under Folder(), a new document).
void Begin();
// The 1-based entry that every list shown during this input picks; 0 (the
// start of each input) cancels them, and so does an entry beyond the list.
void AnswerListsWith(int32_t index);
// The path that every file dialog shown during this input chooses; empty
// (the start of each input) cancels them.
void AnswerFileDialogsWith(const std::string& path);

// After each input: the document closed, the process state reset, and no
// memory block or file left open (else Fail).
void Finish();

// This process's folder: the program's parent folder, with "System" (the
// program folder) and "System/System" (the language tables) inside it.
const std::string& Folder();
// Writes the bytes as a file in Folder(); returns its path.
std::string WriteFile(const std::string& name, const uint8_t* data, size_t size);
std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes);
// The whole file; empty when missing.
std::vector<uint8_t> ReadFile(const std::string& path);

// The input with its first 24 bytes replaced by the header (when the input
// is at least that long), so that runs are spent past the header check.
std::vector<uint8_t> WithHeader(const uint8_t* data, size_t size, const void* header);

// What a save keeps and an open gives back: settings, title, print font,
// units block and every saved packet (in a fixed order).
std::vector<uint8_t> SavedImage();

// After a document was read: saves it, opens the file again and compares;
// a document that cannot be opened again, or comes back changed, is a
// finding. The document is then the reopened one.
void ExpectSaveAndReopenUnchanged(const char* reader);

// Formats a value in every unit the records in force describe, as reports
// and messages do: a record that a filler cannot use is a finding.
void FormatWithEveryUnit();
// Writes the units block of the records in force and reads it back: it must
// be read, and give the same records.
void ExpectUnitsBlockRoundTrip();

// The counts of a domain run: points of the N-M curve, points of each Mx-My
// curve, levels of the 3D domain.
struct AnalysisCounts {
  int32_t domainPoints;
  int32_t curvePoints;
  int32_t levels;
};
// A few, so that an input runs in milliseconds; and the least the program
// accepts, which the few points fall short of.
inline constexpr AnalysisCounts kFewPoints{8, 4, 2};
inline constexpr AnalysisCounts kLeastPoints{100, 100, 20};

// The calculation the document's settings choose (static properties, the
// allowable-stress load conditions or a domain run) at the counts given in
// place of the document's; as the calculation command does, only for a
// document whose materials pass their checks. True when it ran and ended
// without an error, so that the document holds its results.
bool RunStoredAnalysis(const AnalysisCounts& counts = kFewPoints);

// The views that the calculation of the settings shows: the section and the
// stresses of the first load condition, the section and the 2D domain, the
// 2D and the 3D domain, or the section alone (the second kViewNone).
std::pair<ViewKind, ViewKind> ViewsOf(const DocumentSettings& settings);

}  // namespace ek::fuzz
