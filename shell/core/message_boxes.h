// The shell's own boxes: a warning, a temporary file that could not be
// created, a file that could not be written, an entry of a form or a grid
// that was refused; and the filling of the shell's printf-style texts that
// take one path.
#pragma once

#include <string>
#include <string_view>

#include "store/typed_values.h"

namespace ek {

// Replaces the first "%s" of an 8-bit template by the text (the shell's
// printf-style strings that take one path).
std::string FillPercentS(std::string_view templ, std::string_view text);

// A warning box with the text, captioned with the application title, with
// the OK button only.
void ShowWarning(const std::string& text);

// A temporary file of the shell could not be created: the warning box 20501
// "ATTENZIONE! Impossibile aprire il file "%s"." captioned with the
// application title, naming the path (without one, the name the file would
// have had).
void ReportTempFileNotCreated(std::string path);

// A file that cannot be written (the settings file at the program's end, the
// user's PDF of a print): the error box 18516 "<path>\nErrore in scrittura
// del file." naming the path (UTF-8).
void ReportNotWritten(const std::string& path);

// The box of an entry refused before anything was stored (StoreTypedNumber):
// the dialog's "Immettere un numero." (its string id) for a text that is no
// number, "Assegnare un valore compreso tra [§I] e [§I]" with the field's
// bounds for an integer it cannot hold; nothing for the other faults.
void ShowEntryFault(const NumberEntry& entry, int32_t notANumberText);

}  // namespace ek
