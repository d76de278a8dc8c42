/*
 * Turns a caption id into its string-table text, inserting the current number where the id calls
 * for one, and offers the same text as a narrow string.
 */
#include "store/caption_text.h"

#include <cstdlib>

#include "bridge/bridge.h"
#include "resources/string_ids.h"
#include "store/command_state.h"
#include "store/document.h"
#include "store/document_settings.h"
#include "store/gv_block.h"
#include "store/seams.h"
#include "store/ucstring.h"

namespace ek {
namespace {

void LoadWithNumber(int32_t textId, int32_t number, char16_t* text, int32_t capacity) {
  LoadUCString(textId, text, capacity);
  InsertIValuesToUCString(text, capacity, &number, 1);
}

}  // namespace

void CaptionText(int32_t id, char16_t* text, int32_t capacity) {
  if (text == nullptr || capacity < 1) return;
  text[0] = 0;
  // INT32_MIN has no positive counterpart in int32_t, so std::abs could not represent the result;
  // it is handled as id 0.
  const int32_t code = id == INT32_MIN ? 0 : std::abs(id);
  if (code == 10065) {
    const int32_t type = DocSettings().analysisType;
    // An analysis type outside the known range falls back to the general text 10065.
    const int32_t textId = type >= kAnalysisBendingXz && type <= kAnalysisBendingBiaxial ? 10065 + type : 10065;
    LoadWithNumber(textId, CurrentLoadCondition(), text, capacity);
  } else if (code == 15004) {
    LoadWithNumber(15004, CurrentLoadCondition(), text, capacity);
  } else if (code == kGraphText) {
    LoadWithNumber(kGraphText, GV().menuGraphNumber, text, capacity);
  } else if (code >= 19001 && code <= 19060) {
    // All sixty ids share the text 19001: id 19037 loads it with the number 37.
    LoadWithNumber(19001, code - 19000, text, capacity);
  } else {
    LoadUCString(code, text, capacity);
  }
}

std::string LoadText(int32_t id) {
  char16_t buffer[256] = {};
  seam::CaptionText(id, buffer, 255);
  buffer[255] = 0;
  int32_t n = 0;
  while (n < 255 && buffer[n] != 0) ++n;
  std::string out;
  WideToAnsiTrimmed(buffer, out, n);
  return out;
}

}  // namespace ek
