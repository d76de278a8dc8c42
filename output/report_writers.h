// The two writers of report text: a whole table laid out from a mask record
// (the same description the input dialogs show), and one line made from a
// template text with values and units. The report chapters call them with
// the file they write (report_lines.h). Every value is shown in the user's
// display unit; every text is loaded through LoadText (so a report
// chapter's translation applies); every line is Windows-1252 ending in CR
// LF, appended at the file's current position. A failed write is fatal
// "WriteFile".
#pragma once

#include <cstdint>

#include "commands/mask_record.h"
#include "store/file_io.h"

namespace ek {

// The title (mask id, 0 none), the header lines, then for a tabular mask
// (option 4) the column heads, an empty line when option 0x10 is set and one
// line per row (no rows without a row block), or for a form one line per
// field with the first row's value in place of the label's first "[§...]".
// The field's control kind is the column's alignment mode (1 left, 3 blank,
// anything else right). No mask is the fatal "WriteMaskTableToFile".
void WriteMaskTableToFile(const MaskRecord* mask, FileHandle file);

// The template's k-th "[§UdM]" receives the symbol of the k-th value and its
// k-th "[§...]" placeholder the value, padded to its width in its alignment
// mode; surplus values are left out, surplus placeholders kept.
// values: count values one after another, each taking its byte size;
// widths, kinds (storage kinds), sizes, units (unit codes) and modes
// (alignment modes) hold count entries each.
void WriteValueRowToFile(FileHandle file, int32_t templateId, const void* values, const int32_t* widths,
                         const int32_t* kinds, const int32_t* sizes, const int32_t* units, const int32_t* modes,
                         int32_t count);

}  // namespace ek
