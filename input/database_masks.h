// The form of the database commands: the name under which the document's
// element goes into a section database, and the action (add, replace,
// delete). The name and the action are kept from one database command to
// the next; the form shows the last name given.
#pragma once

#include <cstdint>

#include "commands/mask_record.h"
#include "store/messages.h"

namespace ek {

// The kept name (64 units, terminated) and action (DbeAction of
// store/database.h; 0 none chosen).
char16_t* DatabaseElementName();
int32_t& DatabaseAction();

// The form of command 10020, 10021 or 10022 (its mask id): confirmed 1 after
// OK, the name then trimmed and the action that of the ticked radio; 0 after
// Cancel, the name and the action as they were. Any other result is fatal
// "InputGestioneDBE".
void InputGestioneDBE(int32_t command, int32_t& confirmed);
// The form of the command id (10020-10022).
void InputGestioneDBE_Mask(MaskRecord& mask, int32_t command);
// Mode 1: the kept name into the row, no radio ticked; mode 2: the row into
// the kept name (trimmed) and the action.
void InputGestioneDBE_Memory(MaskRecord& mask, int32_t mode);
// Error 18524 when the kept name is empty.
void InputGestioneDBE_Check(MessageList& list);

// The form as the database command asks for it: the proposed name in, the
// name given and the action out.
void DatabaseActionForm(int32_t command, char16_t* name, int32_t& action, int32_t& confirmed);

}  // namespace ek
