/*
 * Serves a one-row grid whose cells are the doubles of the caller's vector, so an accepted edit is
 * in that vector at once, with no copying back. Typed text is either parsed and stored or refused
 * with a warning, which leaves the old value standing. Column widths and headings are passed on to
 * the mask with the column shifted by firstField_. The mask and the vector are held by reference
 * and must outlive this object.
 */
#include "shell/core/mask_dialog_series.h"

#include <cstdio>
#include <string_view>

#include "resources/string_ids.h"
#include "shell/core/mask_dialog_core.h"
#include "shell/core/message_boxes.h"
#include "store/caption_text.h"

namespace ek {
namespace {

}  // namespace

InterleavedSeriesOwner::InterleavedSeriesOwner(GridOwner& mask, int32_t firstField, int32_t lastField,
                                               std::vector<double>& increments, int32_t descriptionHeight)
    : mask_(mask),
      firstField_(firstField),
      lastField_(lastField),
      increments_(increments),
      descriptionHeight_(descriptionHeight) {
  // Increments already in the vector keep their values and only added ones start at 1.0: fields 3
  // to 5 need three, and a last field before the first leaves none.
  increments_.resize(static_cast<size_t>(lastField >= firstField ? lastField - firstField + 1 : 0), 1.0);
}

int32_t InterleavedSeriesOwner::OnGridRequest(int32_t code, int32_t value, GridCellRequest* cell) {
  const int32_t columns = lastField_ - firstField_ + 1;
  switch (code) {
    case GR_CAN_EDIT_CELL:
    case GR_BEGIN_EDIT: return 1;
    case GR_ROW_COUNT: return 1;
    case GR_COLUMN_COUNT: return columns;
    case GR_LAST_COLUMN: return columns - 1;
    case GR_SET_TEXT: {
      if (cell == nullptr || cell->column < 0 || cell->column >= columns) return 0;
      const std::string_view text = cell->text;
      size_t skipped = 0;
      while (skipped < text.size() && (text[skipped] == ' ' || text[skipped] == '\t')) ++skipped;
      const std::string_view rest = text.substr(skipped);
      double v = 0.0;
      bool inRange = true;
      const int32_t read = rest.empty() ? 0 : ReadDecimalReal(rest, v, inRange);
      // The position counts from the start of the typed text, leading blanks included: "  12x"
      // with two characters read gives 4. Blank or out-of-range text gives -1.
      cell->extra = rest.empty() || !inRange ? -1 : static_cast<int32_t>(skipped) + read;
      if (rest.empty() || static_cast<size_t>(read) < rest.size() || !inRange) {
        // No number an increment can be: said as the series dialog says it.
        ShowWarning(LoadText(kStrNotANumber));
        return 0;
      }
      increments_[static_cast<size_t>(cell->column)] = v;
      return 1;
    }
    case GR_GET_TEXT: {
      if (cell == nullptr) return 0;
      cell->alignment = 2;
      if (cell->column >= 0 && cell->column < columns) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%g", increments_[static_cast<size_t>(cell->column)]);
        cell->text = buffer;
      }
      return 1;
    }
    case GR_COLUMN_WIDTH: return mask_.OnGridRequest(GR_COLUMN_WIDTH, firstField_ + value, nullptr);
    case GR_COLUMN_HEADER: {
      if (cell == nullptr) return 0;
      const int32_t column = cell->column;
      // The mask reads the column from the cell itself, so its own number is lent for the call and
      // the grid's put back afterwards: with firstField_ 4, column 2 is asked as 6.
      cell->column = firstField_ + column;
      const int32_t answer = mask_.OnGridRequest(GR_COLUMN_HEADER, 0, cell);
      cell->column = column;
      return answer;
    }
    case GR_HEADER_HEIGHT: return mask_.OnGridRequest(GR_HEADER_HEIGHT, 0, nullptr);
    case GR_DESCRIPTION:
      if (cell == nullptr) return 0;
      cell->alignment = 0;
      cell->text = LoadText(kStrIncrements);
      return 0;
    case GR_DESCRIPTION_HEIGHT: return descriptionHeight_;
    default: return 0;
  }
}

}  // namespace ek
