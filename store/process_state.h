// The application layer's process state has one owner: the packet store, the
// section group flags, the shared values, the document's globals (title,
// settings, flags, print font), the language table and recording, the unit
// records, the units menu's list, and whatever the upper layers (and the
// tests' doubles) register (the engine's transport point and progress).
// ResetProcessState() puts all of it back as the process found it at start,
// releasing the memory it holds (the blocks kept for reuse too); it leaves
// alone the files the caller opened.
#pragma once

namespace ek {

void ResetProcessState();

// Upper layers register the reset of their own state, once, on the first use
// of that state; at most 32 entries. The registry is a file of its own
// (store/process_reset.cpp), so that a folder that registers a reset links
// nothing of the store's state with it.
void RegisterProcessReset(void (*reset)());

// The resets of the store's modules, which ResetProcessState calls in turn.
namespace state_reset {
void RegisteredResets();  // those the upper layers registered, in their order
void BoxState();
void DocumentState();
void LanguageState();
void UnitsState();
void MaterialsState();
}  // namespace state_reset

}  // namespace ek
