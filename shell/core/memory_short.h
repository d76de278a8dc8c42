// Memory that runs short ends the command that asked for it, not the
// program with the user's changes (bridge/fatal_error.h): the shell runs
// each command it starts through RunEndingOnMemoryShort, which unwinds the
// command to its start when memory is refused to it, says so, and lets the
// program go on with its document as the command left it. What a command
// holds (its files, its blocks, its progress window) goes back on the way
// out, by the owners that hold it.
#pragma once

#include <functional>

namespace ek {

// The error box 29017 "Memoria insufficiente: il comando è stato
// interrotto.", once the blocks kept for reuse went back to the system, so
// that the box and what the user does next find room. A box that itself
// finds none is said on standard error instead.
void ReportMemoryShort();

// Runs the command inside a CommandMemoryScope: true when it ran to its
// end; false when memory refused to it (MemoryShort, or any std::bad_alloc
// of the standard library or the toolkit) ended it: a progress window it
// left open is closed and ReportMemoryShort has said why.
bool RunEndingOnMemoryShort(const std::function<void()>& command);

// Memory refused inside the toolkit's own code (a handler of one of its
// events, a slot it calls), which no exception may cross, is held there
// (HoldMemoryShort) until the program's code is back from the toolkit:
// ResumeMemoryShort then throws it on as MemoryShort and forgets it. A
// command that ends with one still held ends as memory short.
void HoldMemoryShort();
void ResumeMemoryShort();

}  // namespace ek
