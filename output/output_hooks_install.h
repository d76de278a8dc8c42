// Fills the table through which the commands of the layer below reach the
// result views and the report chapters of this layer.
#pragma once

namespace ek {

// Sets every hook this layer provides; called once at start-up, and again
// after a process-state reset has emptied the table.
void InstallOutputHooks();

}  // namespace ek
