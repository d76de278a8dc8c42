// The entries of every command of the "&Inserisci" (Input) and "&Analisi"
// (Analisi) menus. Both make the result's file the current output file,
// clear the rest of the result and the current load condition, and answer
// only through the result: the caption of the text window to open on the
// file, and the drawings flag.
#pragma once

#include "commands/command_result.h"
#include "input/menu_tree.h"

namespace ek {

// An input mask by the item id, then the group flags refreshed from the
// element packets and, after a confirmed change, the views of the section
// redrawn. Item 0 returns without the refresh; an unknown item is fatal
// "Input".
void Input(MenuItem& item, CommandResult& result);

// A calculation after the data check (1 static properties, 2 bending, 3
// shear), a report into the file (4 data, 5 results, 6 both), the redraw of
// the section (10) or the view of one load condition (100101-100160). An
// unknown item is fatal "Analisi"; a bending run of a type its method cannot
// make is fatal "Analisi_MTA" or "Analisi_SLU".
void Analisi(MenuItem& item, CommandResult& result);

// The results chapter as the commands and the print parts write it
// (ReportResultsChapter, output/report_results.h), which shows nothing
// itself: when it has ductility factors to write, their preconditions are
// checked first, and the list of what is missing or not admitted is shown
// when they fail; the boxes of the chapter's calculations follow it.
void ReportResultsChapterChecked(int32_t forced);

}  // namespace ek
