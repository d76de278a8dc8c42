// The words the materials wizard, its material pages, the class lists and the
// confined-concrete page share while they run. They live as long as the
// program (reset with the process state) and are not saved with the document.
#pragma once

#include <cstdint>

#include "store/action_records.h"
#include "store/material_record.h"

namespace ek {

// The material record the open material page edits; the wizard loads it from
// the page's packet and stores it back.
MaterialRecord& WorkingMaterial();
// The confined-concrete record the confined-quantities page edits.
ConfinedConcreteData& WorkingConfinedData();

// The reference modulus of the homogenisation while the wizard runs: 1.0 when
// it starts, then the E of its first page.
double& WizardReferenceModulus();
// The header line of the allowable-stress pages (kBlankLine, an empty line).
int32_t& MaterialPageHeader();
// 1-based position of the open page in the wizard.
int32_t& MaterialPageNumber();

// The state of the "AUTO SET DATI" boxes of the material, confined-concrete
// and shear pages: 0 not ticked, 1 ticked (the automatic values are applied
// at the next transfer), 2 applied (the SLU material pages then show their
// values read-only).
int32_t& AutoSetState();
// 1 from the tick of "SELEZIONE CLASSE DI RESISTENZA" to the end of the next
// rebuild of the page.
int32_t& ClassSelectionFlag();
// The "RICALCOLA S2" box of the confined-quantities page: a one-shot button
// that the page's transfer clears once it has recomputed S2.
int32_t& RecalculateS2State();

// The class index of the open concrete page (10032, 10033) and bar page
// (10034, 10035); the wizard copies them from and back to the group's
// settings index.
int32_t& ConcreteClassWord();
int32_t& BarClassWord();

}  // namespace ek
