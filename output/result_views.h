// The result views: the drawings that the viewer shows in windows of its own
// (the section, the section with the stresses of a load condition, the 2D and
// the 3D resisting domain). Each view's drawing file is named from the
// program code, the run number and the view's caption; the request file
// "VexShow" tells the viewer which files to show.
#pragma once

#include <cstdint>

#include "commands/command_result.h"
#include "store/command_state.h"
#include "store/paths.h"

namespace ek {

// Shows one or two views (0 asks for none in its place): records the pair as
// LastViewPair, cleans the drawing folder, writes each drawing, then the
// request file, which names in the slot of each view (1 the first, 2 the
// second) its drawing when it was written, and sets the drawings flag of the
// result for each view asked for. With both codes 0 the folder is still
// cleaned and an empty request written, and no flag is set.
void ShowResultView(CommandResult& result, ViewKind first, ViewKind second);

// The caption string id of a view: 10056 "SEZIONE" for the section, the
// empty drawing and every code it does not know; by the analysis type for the
// stress views (10074-10076) and the 2D domain (10058, 10059, 10061).
void ResultViewTitleId(ViewKind view, int32_t& captionId);

// Appends ", condizione di carico n. " and the number in decimal, without
// blanks or leading zeros, with a zero behind. The text is cut where the
// suffix would not leave room for that zero within the capacity; length is
// the new length.
void AppendLoadConditionSuffix(char* text, int32_t& length, int32_t number, int32_t capacity);

// Turns each of " * / : < > ? \ | within the length into "-".
void SanitizeFileName(char* text, int32_t length);

// The longest title of a drawing: with ".TXT" and its zero it fills the
// 260 bytes of a request slot.
inline constexpr int32_t kViewTitleMax = kPathRecordSize - 5;

// The title of the view's drawing, the file name without ".TXT": the name
// stem of the caption, the load-condition suffix while a load condition is
// current, the forbidden characters turned into "-"; cut to kViewTitleMax
// bytes before the suffix. title needs kViewTitleMax + 1 bytes. Returns the
// length.
int32_t ViewDrawingTitle(ViewKind view, char* title);

// Creates the view's drawing file in the drawing folder (replacing an old
// one) and writes the drawing into it; true when the drawing is there whole.
// A file that cannot be created, or whose path would be longer than a path
// holds, is skipped without a message; one whose write failed is removed
// (the failure is the command's, store/file_failures.h).
bool WriteViewDrawingFile(ViewKind view);

}  // namespace ek
