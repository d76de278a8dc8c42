#include "store/language.h"

#include "shell/core/bridge/bridge.h"

namespace ek {

int32_t& LanguageSwitch() {
  static int32_t value = 0;
  return value;
}

int32_t& TextLayerMode() {
  static int32_t value = 0;
  return value;
}

// No language table is loaded yet: nothing is ever translated.
void LanguageText(int32_t, char16_t* text, int32_t capacity, int32_t& length) {
  (void)text;
  (void)capacity;
  length = 0;
}

// Nothing is recorded until the translator file exists.
void LanguageResource(int32_t, const char16_t*, int32_t, int32_t mode) {
  if (mode < 1 || mode > 3) FatalError("LanguageResource");
}

}  // namespace ek
