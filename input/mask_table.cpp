/*
 * Keeps a table of mask id ranges with their handlers: rows are appended at start, each checked
 * against those already held, and found by a linear scan.
 */
#include "input/mask_table.h"

#include <vector>

namespace ek {
namespace {

struct Row {
  int32_t first;
  int32_t last;
  MaskHandler handler;
};

// Filled while the program starts, read-only afterwards; not process state.
std::vector<Row>& Rows() {
  // Created on first use, so namespace-scope registrations in other source files can run in any
  // order.
  static std::vector<Row> rows;
  return rows;
}

}  // namespace

void RegisterMaskHandler(int32_t first, int32_t last, const MaskHandler& handler) {
  if (first > last) FatalError("RegisterMaskHandler");
  for (const Row& r : Rows()) {
    if (first <= r.last && r.first <= last) FatalError("RegisterMaskHandler");
  }
  Rows().push_back(Row{first, last, handler});
}

const MaskHandler* FindMaskHandler(int32_t maskId) {
  for (const Row& r : Rows()) {
    if (maskId >= r.first && maskId <= r.last) return &r.handler;
  }
  return nullptr;
}

}  // namespace ek
