// The ranges of a strain region as a run meets them: a range refused is
// shown as an error box with the message the region gives back, and gives
// error 1, so that the tests hold each refusal to the text the user reads.
#pragma once

#include <cstdint>

#include "engine/strain_region.h"
#include "store/messages.h"

namespace ek::test {

inline void ShowRefusal(int32_t id, int32_t& error) {
  error = id != 0 ? 1 : 0;
  if (id != 0) MsgBox(id, kBoxError);
}

inline void CurvatureRange(const StrainLimitList& list, double& kmin, double& kmax, int32_t& error) {
  ShowRefusal(CurvatureRangeMessage(list, kmin, kmax), error);
}

inline void AxialStrainRange(const StrainLimitList& list, double& eps0min, double& eps0max, double kmin, double kmax,
                             int32_t& error) {
  ShowRefusal(AxialStrainRangeMessage(list, eps0min, eps0max, kmin, kmax), error);
}

}  // namespace ek::test
