/*
 * Keeps the shared words of the materials wizard in one static object and hands out references to
 * its members, so a caller's assignment is seen at once by the other users.
 */
#include "input/material_state.h"

#include "resources/string_ids.h"
#include "store/process_state.h"

namespace ek {
namespace {

struct MaterialState {
  MaterialRecord working{};
  ConfinedConcreteData confined{};
  double referenceModulus = 1.0;
  int32_t pageHeader = kBlankLine;
  int32_t pageNumber = 0;
  int32_t autoSet = 0;
  int32_t classSelection = 0;
  int32_t recalculateS2 = 0;
  int32_t concreteClass = 0;
  int32_t barClass = 0;
};

// Set to its start values at start and by the process-state reset.
MaterialState& State() {
  // The first call creates the object and registers the reset. The reset assigns start values into
  // the same object, so references obtained earlier stay valid while their contents change.
  static MaterialState* state = [] {
    RegisterProcessReset([] { State() = MaterialState{}; });
    static MaterialState s{};
    return &s;
  }();
  return *state;
}

}  // namespace

MaterialRecord& WorkingMaterial() { return State().working; }
ConfinedConcreteData& WorkingConfinedData() { return State().confined; }
double& WizardReferenceModulus() { return State().referenceModulus; }
int32_t& MaterialPageHeader() { return State().pageHeader; }
int32_t& MaterialPageNumber() { return State().pageNumber; }
int32_t& AutoSetState() { return State().autoSet; }
int32_t& ClassSelectionFlag() { return State().classSelection; }
int32_t& RecalculateS2State() { return State().recalculateS2; }
int32_t& ConcreteClassWord() { return State().concreteClass; }
int32_t& BarClassWord() { return State().barClass; }

}  // namespace ek
