// The answers of the interleaved-series dialog to its one-row grid: one
// column per selected field of the mask, each holding that field's
// increment; widths and headings are the mask dialog's own.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/core/grid_protocol.h"

namespace ek {

class InterleavedSeriesOwner final : public GridOwner {
 public:
  // The mask dialog answers for the fields firstField..lastField; the
  // increments (one per field) are read and written in place.
  InterleavedSeriesOwner(GridOwner& mask, int32_t firstField, int32_t lastField, std::vector<double>& increments,
                         int32_t descriptionHeight);
  int32_t OnGridRequest(int32_t code, int32_t value, GridCellRequest* cell) override;
  void SetDescriptionHeight(int32_t height) { descriptionHeight_ = height; }

 private:
  GridOwner& mask_;
  int32_t firstField_;
  int32_t lastField_;
  std::vector<double>& increments_;
  int32_t descriptionHeight_;
};

}  // namespace ek
