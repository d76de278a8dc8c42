// The shell's side of the bridge for tests: message boxes recorded and
// answered from a script, lists answered from a script, error streams
// captured as text, progress recorded with a scripted cancel, mask dialogs
// and file dialogs answered by handlers, and fatal errors thrown as
// exceptions.
//
// Constructing one installs it; destroying it puts the previous backend back
// and fails the test when a scripted answer was left over.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/bridge.h"

namespace ek::test {

// What FatalError throws in tests.
class FatalErrorException : public std::runtime_error {
 public:
  explicit FatalErrorException(std::string id) : std::runtime_error("FatalError: " + id), identifier(std::move(id)) {}
  std::string identifier;
};

struct RecordedBox {
  std::string text;     // Windows-1252
  std::string caption;  // Windows-1252
  uint32_t type = 0;
};

struct RecordedList {
  std::vector<std::string> entries;
  int32_t captionId = 0;
  int32_t initial = 0;
};

struct RecordedStream {
  int32_t captionId = 0;
  std::string text;  // Windows-1252, from the file's position to its end
};

struct RecordedProgress {
  std::string text;
  int32_t value = 0;
  int32_t operation = 0;
};

class ScriptedBackend final : public BridgeBackend {
 public:
  ScriptedBackend();
  ~ScriptedBackend() override;
  ScriptedBackend(const ScriptedBackend&) = delete;
  ScriptedBackend& operator=(const ScriptedBackend&) = delete;

  // Answers for the next message boxes, in order. A box with no answer left
  // fails the test, unless lenient boxes are on (then OK, or No for a question).
  void AnswerBoxes(std::initializer_list<int32_t> answers) { boxAnswers.insert(boxAnswers.end(), answers); }
  // Answers (1-based index, 0 = cancel) for the next lists.
  void AnswerLists(std::initializer_list<int32_t> answers) { listAnswers.insert(listAnswers.end(), answers); }
  // The user presses "Annulla" at the n-th progress step (1-based); 0 never.
  void CancelAtStep(int32_t n) { cancelAtStep = n; }

  bool lenientBoxes = false;
  // Runs while each box is up, before its answer: the events that a real
  // box lets through its own loop.
  std::function<void()> whileBoxUp;
  std::deque<int32_t> boxAnswers;
  std::deque<int32_t> listAnswers;
  int32_t cancelAtStep = 0;

  // Called for each form (grid = false) or grid dialog (grid = true); returns
  // the dialog's result. Without a handler a dialog fails the test and is cancelled.
  std::function<int32_t(MaskPointer mask, int32_t flags, bool grid)> maskHandler;
  // Answers each file dialog: true with the chosen path. Without one every
  // file dialog is cancelled.
  std::function<bool(const FileDialogRequest& request, std::string& path)> fileDialog;

  std::vector<RecordedBox> boxes;
  std::vector<RecordedList> lists;
  std::vector<RecordedStream> streams;
  std::vector<RecordedProgress> progress;
  int32_t progressSteps = 0;

  void FatalError(std::string_view identifier) override;
  int32_t ShowDlgInput(MaskPointer mask, int32_t flags) override;
  int32_t ShowMaskInput(MaskPointer mask, int32_t flags) override;
  int32_t ShowMessageBox(uint32_t owner, std::string_view text, std::string_view caption, uint32_t type) override;
  void ShowErrorStream(uint32_t file, int32_t captionId) override;
  int32_t ShowSelectList(const std::string* entries, int32_t count, int32_t captionId, int32_t initial) override;
  int32_t Progress(std::string_view text, int32_t value, int32_t operation) override;
  bool RunFileDialog(const FileDialogRequest& request, std::string& path) override;

 private:
  BridgeBackend* previous_ = nullptr;
};

// The identifier of the fatal error that the call raises; empty when none.
inline std::string FatalIdentifier(const std::function<void()>& call) {
  try {
    call();
  } catch (const FatalErrorException& e) {
    return e.identifier;
  }
  return {};
}

// Converts UTF-8 test literals to the Windows-1252 the boxes carry, and back.
std::string Ansi(std::string_view utf8);
std::string Utf8(std::string_view ansi);

}  // namespace ek::test
