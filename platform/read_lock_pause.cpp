// The program's pause of a read that waits for a writer, in a file of its
// own so that a program of the tests may link its own in its place (a fuzz
// target that waits on nobody).
#include <time.h>

#include "platform/seams.h"

namespace ek::platform::seam {

void ReadLockPause(int, int milliseconds) {
  const struct timespec pause = {0, milliseconds * 1000000L};
  ::nanosleep(&pause, nullptr);
}

}  // namespace ek::platform::seam
