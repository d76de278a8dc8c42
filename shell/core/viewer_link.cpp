#include "shell/core/viewer_link.h"

namespace ek {

void CADWindowLink::Reset() { window_ = 0; }

void CADWindowLink::Connect() {}

int32_t CADWindowLink::Post(int32_t, int32_t) {
  if (window_ == 0) Connect();
  return 0;
}

void CADWindowLink::Disconnect() {
  SayGoodbye();
  window_ = 0;
}

void CADWindowLink::SayGoodbye() {}

}  // namespace ek
