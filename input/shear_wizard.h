// The shear check: its entry from the calculation menu and the wizard 10073
// "VERIFICA A TAGLIO" through which its data are entered and its results
// read. Pages: 11301 the materials, 11302 the geometric quantities, 11304 the
// strut angle (only for members with shear reinforcement) and the grid 11305
// of the actions with the resistance of each row beside it. Every page is
// stored when it is left; Cancel puts back the shear data, the action rows,
// the web angle and the strut angle as they were when the wizard opened.
#pragma once

#include <cstdint>

#include "commands/mask_record.h"
#include "engine/section_model.h"
#include "store/messages.h"

namespace ek {

// The shear command on the model just built: a section with a structural
// steel part, a second casting or bars of the second casting, or without a
// concrete polygon, is refused with message 14284; otherwise the missing
// packets 2001, 4024 and 6301 are created and the wizard runs. notDone is 0
// only when the wizard ended with Finish.
void PrepareShearCheck(const SectionModel& model, int32_t& notDone);

// The wizard; result 1 after Finish, 0 after Cancel. A dialog result other
// than Cancel, Back, Next or Finish is fatal "InputVTAG".
void InputVTAG(const SectionModel& model, int32_t& result);

// Builds the page (page 0: rebuilds the page the record holds, keeping its
// rows). A page other than the four is fatal "InputVTAG_Mask".
void InputVTAG_Mask(MaskRecord& mask, int32_t page);
// Mode 1 fills the page's rows from the document, mode 2 stores them; the
// proposed values replace the page's own while "AUTO SET DATI" is ticked, and
// storing the grid recomputes the results.
void InputVTAG_Memory(MaskRecord& mask, int32_t mode);
// The errors of the page (and warning 14113 of a very inclined web).
void InputVTAG_Check(MessageList& list, int32_t page);

}  // namespace ek
