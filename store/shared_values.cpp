/*
 * Moves one value between a caller's buffer and the application layer's state. LoadValueGV and
 * StoreValueGV only settle the sign of the code; LoadStoreValueGV does the copying. Its switch
 * serves the fixed codes, and a code it does not list is tried as a unit group, whose record is
 * converted to or from its exchange form.
 */
#include "store/shared_values.h"

#include <cstdint>
#include <cstring>

#include "bridge/bridge.h"
#include "store/document.h"
#include "store/gv_block.h"
#include "store/seams.h"
#include "store/units.h"

namespace ek {
namespace {

// Copied bytewise, since the caller's buffer need not be aligned for an int32.
void Put4(void* value, int32_t v) { std::memcpy(value, &v, 4); }
int32_t Get4(const void* value) {
  int32_t v;
  std::memcpy(&v, value, 4);
  return v;
}

}  // namespace

void LoadStoreValueGV(void* value, int32_t code) {
  GVBlock& gv = GV();
  switch (code) {
    case kSvMainWindow: gv.mainWindow = static_cast<uint32_t>(Get4(value)); return;
    case kSvPrintFont:
      std::memcpy(&PrintFont(), value, sizeof(PrintFontRecord));
      CleanFlag() = 0;
      return;
    case -kSvPrintFont: std::memcpy(value, &PrintFont(), sizeof(PrintFontRecord)); return;
    case kSvScratchFile: gv.scratchFile = static_cast<FileHandle>(Get4(value)); return;
    case kSvPrintLanguage: {
      const int32_t language = Get4(value);
      DocSettings().printLanguage = language;
      seam::LanguageLoad(language);
      return;
    }
    case -kSvPrintLanguage: Put4(value, DocSettings().printLanguage); return;
    case -kSvConstant: Put4(value, 8); return;
    case -kSvCleanFlag: Put4(value, CleanFlag()); return;
    case -kSvResultsFlags: Put4(value, ResultsFlags()); return;
    default: break;
  }
  // INT32_MIN has no positive counterpart, so negating it below would overflow; it is refused
  // first.
  if (code == INT32_MIN) FatalError("LoadStoreValueGV");
  const int32_t group = code < 0 ? -code : code;
  UnitRecord* record = UnitGroupRecord(group);
  if (record == nullptr) FatalError("LoadStoreValueGV");
  if (code > 0) {
    UnitRecordFromExchange(*record, group, value);
    CleanFlag() = 0;
  } else {
    UnitRecordToExchange(*record, group, value);
  }
}

// A code already negative passes as it is, so 12 and -12 both load the print font.
void LoadValueGV(void* destination, int32_t code) { LoadStoreValueGV(destination, code < 0 ? code : -code); }

void StoreValueGV(const void* source, int32_t code) {
  // A store only reads the caller's value.
  LoadStoreValueGV(const_cast<void*>(source), code < 0 && code != INT32_MIN ? -code : code);
}

}  // namespace ek
