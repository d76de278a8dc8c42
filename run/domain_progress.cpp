/*
 * Drives the progress dialog of a level loop and lists a run's warnings. OpenLevelProgress,
 * LevelProgressStep and CloseLevelProgress are called in that order, and each goes through
 * ProgressBar to ProgressService. The level and count reach the dialog's text through the shared
 * CurrentDomainProgress, not as arguments, so a step sets them before it moves the bar.
 */
#include "run/domain_progress.h"

#include "bridge/bridge.h"
#include "resources/string_ids.h"
#include "run/engine_notes.h"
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
  // The pattern is in place before this body runs, so only the two fields change: level 3 of 12
  // gives "Calcolo dominio   3 di  12".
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

void OpenLevelProgress() {
  int32_t cancel = 0;
  ProgressBar(kProgressOpen, 0, kProgressCreate, cancel);
}

bool LevelProgressStep(int32_t level, int32_t count) {
  CurrentDomainProgress() = {level, count};
  int32_t cancelled = 0;
  // count must not be 0. The division truncates, so level 1 of 3 shows 33.
  ProgressBar(kProgressMove, level * 100 / count, 0, cancelled);
  return cancelled != 0;
}

void CloseLevelProgress() {
  int32_t closed = 0;
  ProgressBar(kProgressClose, 0, 0, closed);
}

void ShowDomainWarnings(const NoteList& warnings) {
  if (warnings.empty()) return;
  // The list is freed on every way out.
  struct Warnings {
    Warnings() { MsgListInit(list); }
    ~Warnings() { MsgListFree(list); }
    Warnings(const Warnings&) = delete;
    Warnings& operator=(const Warnings&) = delete;
    MessageList list;
  } shown;
  for (const Note& note : warnings) AddNote(shown.list, note, kSeverityWarning);
  MsgListAddId(shown.list, kBlankLine, kSeverityWarning);
  MsgListAddId(shown.list, kMsgApproximate, kSeverityWarning);
  MsgListAddId(shown.list, kMsgCheckCoefficient, kSeverityWarning);
  MsgListShow(shown.list, 0, 0);
}

DomainProgress& CurrentDomainProgress() {
  static DomainProgress progress = [] {
    // Runs once, at the first call; the reset registered here puts level and levels back to 0.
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
      // The limit of 255 leaves room in text for the terminator, written at the index the
      // conversion returns.
      text[UCStringToAnsi(caption, text, units < 255 ? units : 255)] = '\0';
      ProgressService(text, value, operation, cancel);
      // Only a move reports a cancel; whatever the service set on opening is dropped.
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
