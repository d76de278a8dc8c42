// The values the framework reads and writes by code: a positive code stores
// the caller's value into the application layer, a negative code loads it.
#pragma once

#include <cstdint>

namespace ek {

enum SharedValueCode : int32_t {
  kSvMainWindow = 1,      // store: the main frame window (4 bytes)
  kSvConstant = 2,        // load: the constant 8
  kSvCleanFlag = 3,       // load: 1 saved, 0 changed
  kSvResultsFlags = 4,    // load
  kSvPrintFont = 12,      // store and load: PrintFontRecord (60 bytes); a store clears the clean flag
  kSvScratchFile = 13,    // store: the scratch file's handle (4 bytes)
  kSvPrintLanguage = 21,  // store and load: the report language id
  // +-UnitGroup of a kept group: its UnitRecord, 120 bytes for 1000 and 1400,
  // 112 for the others; a store clears the clean flag.
};

// Any code not listed, in either direction, is fatal "LoadStoreValueGV".
void LoadStoreValueGV(void* value, int32_t code);
// With the code made negative / positive.
void LoadValueGV(void* destination, int32_t code);
void StoreValueGV(const void* source, int32_t code);

}  // namespace ek
