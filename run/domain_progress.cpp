#include "run/domain_progress.h"

#include "bridge/bridge.h"
#include "resources/string_ids.h"
#include "store/process_state.h"
#include "store/ucstring.h"

namespace ek {
namespace {

enum : int32_t { kProgressOpen = 101, kProgressMove = 102, kProgressClose = 103 };

// The text of the progress bar at a level: the pattern with its two "1234"
// written over by the level and the number of levels, each in a field of
// four places (Int4ToString's, right-justified, "????" when it does not fit).
class LevelProgressText {
 public:
  explicit LevelProgressText(const DomainProgress& p) {
    Int4ToString(p.level, text + kLevelAt, kPlaces);
    Int4ToString(p.levels, text + kLevelsAt, kPlaces);
  }
  char text[27] = "Calcolo dominio1234 di1234";

 private:
  static constexpr int32_t kPlaces = 4;
  static constexpr int32_t kLevelAt = 15;   // after "Calcolo dominio"
  static constexpr int32_t kLevelsAt = 22;  // after "Calcolo dominio1234 di"
  static_assert(sizeof "Calcolo dominio" - 1 == kLevelAt && sizeof "Calcolo dominio1234 di" - 1 == kLevelsAt);
};

}  // namespace

void TraceDomainLevelsWithProgress(const SectionModel& model, const double* matrices, const DomainPoint* curve,
                                   int32_t curveRows, double range, const double* levels, int32_t count,
                                   int32_t angles, const LevelRowsAt& rowsAt, MessageList& warnings,
                                   int32_t& error) {
  int32_t cancel = 0;
  ProgressBar(kProgressOpen, 0, kProgressCreate, cancel);
  const LevelProgress progress = [](int32_t level, int32_t of) {
    CurrentDomainProgress() = {level, of};
    int32_t cancelled = 0;
    ProgressBar(kProgressMove, level * 100 / of, 0, cancelled);
    return cancelled != 0;
  };
  int32_t box = 0;
  TraceDomainLevels(model, matrices, curve, curveRows, range, levels, count, angles, rowsAt, progress, warnings, error,
                    box);
  if (box != 0) MsgBox(box, kBoxError);
  int32_t closed = 0;
  ProgressBar(kProgressClose, 0, 0, closed);
}

void ShowDomainWarnings(MessageList& list) {
  if (list.count == 0) return;
  MsgListAddId(list, kBlankLine, kSeverityWarning);
  MsgListAddId(list, kMsgApproximate, kSeverityWarning);
  MsgListAddId(list, kMsgCheckCoefficient, kSeverityWarning);
  MsgListShow(list, 0, 0);
}

DomainProgress& CurrentDomainProgress() {
  static DomainProgress progress = [] {
    RegisterProcessReset([] { CurrentDomainProgress() = DomainProgress{}; });
    return DomainProgress{};
  }();
  return progress;
}

void ProgressBar(int32_t code, int32_t value, int32_t operation, int32_t& cancel) {
  cancel = 0;
  switch (code) {
    case kProgressOpen: {
      char16_t caption[256];
      const int32_t units = LoadUCString(kMsgProgressCaption, caption, 256);
      char text[256];
      text[UCStringToAnsi(caption, text, units < 255 ? units : 255)] = '\0';
      ProgressService(text, value, operation, cancel);
      cancel = 0;
      break;
    }
    case kProgressMove: {
      const LevelProgressText text(CurrentDomainProgress());
      ProgressService(text.text, value, kProgressStep, cancel);
      break;
    }
    case kProgressClose:
      ProgressService("", 0, kProgressDestroy, cancel);
      cancel = 0;
      break;
    default:
      FatalError("ProgressBar");
  }
}

}  // namespace ek
