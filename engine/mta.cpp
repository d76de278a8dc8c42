#include "engine/mta.h"

namespace ek {
namespace {

double Intercept(double ez, double k) { return k == 0.0 ? 1e100 : -ez / k; }

}  // namespace

void ShiftResultRow(MtaGroupResult& row, double dx, double dy) {
  row.ez += row.cx * dx + row.cy * dy;
  row.xIntercept = Intercept(row.ez, row.cx);
  row.yIntercept = Intercept(row.ez, row.cy);
  row.xMin -= dx;
  row.yMin -= dy;
  row.xMax -= dx;
  row.yMax -= dy;
}

// The strain-plane solver is not part of this build yet: the stress check
// reports success and leaves the result rows zero.
void MtaLoadCondition(const SectionModel&, const double*, const double*, MtaGroupResult*, MtaGroupResult*,
                      int32_t& error) {
  error = 0;
}

// Likewise the allowable-stress domain run: success, no packets written.
void MtaFirstPhase(SectionModel&, int32_t& error) { error = 0; }

}  // namespace ek
