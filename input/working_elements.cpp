/*
 * Keeps the process's single set of element records and the file-load word, created on first use
 * and handed out as writable references, so an edit through one accessor stays visible to later
 * callers until the reset zeroes the whole set.
 */
#include "input/working_elements.h"

#include "store/process_state.h"

namespace ek {
namespace {

struct WorkingElements {
  GeometryElement geometry;
  BarElement bars;
  TendonElement tendons;
  int32_t loadFromFile;
};

// Zeroed at start and by the process-state reset.
WorkingElements& Working() {
  static WorkingElements* working = [] {
    RegisterProcessReset([] { Working() = WorkingElements{}; });
    static WorkingElements w{};
    return &w;
  }();
  return *working;
}

}  // namespace

GeometryElement& WorkingGeometry() { return Working().geometry; }
BarElement& WorkingBars() { return Working().bars; }
TendonElement& WorkingTendons() { return Working().tendons; }
int32_t& LoadFromFileFlag() { return Working().loadFromFile; }

}  // namespace ek
