/*
 * Stands in for the shell behind the bridge: each call is recorded, passed to a handler or
 * answered from a queue, so no window opens. The test fills the queues and handlers before it runs
 * the code, and reads the records afterwards. A call the script did not foresee mostly adds a test
 * failure and returns a harmless answer, so that the code under test can run on. Backends nest
 * like a stack, since each one restores the backend it replaced, so they must be destroyed in
 * reverse order.
 */
#include "tests/support/scripted_backend.h"

#include <gtest/gtest.h>

#include "platform/cp1252.h"
#include "platform/file.h"

namespace ek::test {

ScriptedBackend::ScriptedBackend() {
  previous_ = InstallBridgeBackend(this);
}

ScriptedBackend::~ScriptedBackend() {
  InstallBridgeBackend(previous_);
  EXPECT_TRUE(boxAnswers.empty()) << boxAnswers.size() << " scripted message-box answer(s) left over";
  EXPECT_TRUE(listAnswers.empty()) << listAnswers.size() << " scripted list answer(s) left over";
}

void ScriptedBackend::FatalError(std::string_view identifier) {
  throw FatalErrorException(std::string(identifier));
}

int32_t ScriptedBackend::ShowDlgInput(MaskPointer mask, int32_t flags) {
  if (!maskHandler) {
    ADD_FAILURE() << "unexpected input form";
    return kDlgCancel;
  }
  return maskHandler(mask, flags, false);
}

int32_t ScriptedBackend::ShowMaskInput(MaskPointer mask, int32_t flags) {
  if (!maskHandler) {
    ADD_FAILURE() << "unexpected grid dialog";
    return kDlgCancel;
  }
  return maskHandler(mask, flags, true);
}

int32_t ScriptedBackend::ShowMessageBox(uint32_t, std::string_view text, std::string_view caption, uint32_t type) {
  boxes.push_back(RecordedBox{std::string(text), std::string(caption), type});
  // Runs after the box is recorded but before its answer is taken: a second box opened from here
  // is recorded later, yet takes the front answer first.
  if (whileBoxUp) whileBoxUp();
  const bool question = (type & 0xF) == kMbYesNo;
  if (boxAnswers.empty()) {
    if (!lenientBoxes) ADD_FAILURE() << "unexpected message box [" << Utf8(caption) << "] " << Utf8(text);
    return question ? kIdNo : kIdOk;
  }
  const int32_t answer = boxAnswers.front();
  boxAnswers.pop_front();
  return answer;
}

void ScriptedBackend::ShowErrorStream(uint32_t file, int32_t captionId) {
  RecordedStream s;
  s.captionId = captionId;
  char buf[4096];
  for (;;) {
    const int64_t n = platform::FileRead(file, buf, sizeof buf);
    // A read error ends the text just as the end of the file does.
    if (n <= 0) break;
    s.text.append(buf, static_cast<size_t>(n));
  }
  streams.push_back(std::move(s));
}

int32_t ScriptedBackend::ShowSelectList(const std::string* entries, int32_t count, int32_t captionId,
                                        int32_t initial) {
  RecordedList l;
  l.entries.assign(entries, entries + count);
  l.captionId = captionId;
  l.initial = initial;
  lists.push_back(std::move(l));
  if (listAnswers.empty()) {
    ADD_FAILURE() << "unexpected list dialog (caption id " << captionId << ")";
    return 0;
  }
  const int32_t answer = listAnswers.front();
  listAnswers.pop_front();
  return answer;
}

int32_t ScriptedBackend::Progress(std::string_view text, int32_t value, int32_t operation) {
  progress.push_back(RecordedProgress{std::string(text), value, operation});
  if (operation != kProgressStep) return 0;
  ++progressSteps;
  // Counts steps, not other operations. With cancelAtStep 3, steps 1 and 2 return 0, and step 3
  // and every later one return 1.
  return cancelAtStep > 0 && progressSteps >= cancelAtStep ? 1 : 0;
}

bool ScriptedBackend::RunFileDialog(const FileDialogRequest& request, std::string& path) {
  return fileDialog ? fileDialog(request, path) : false;
}

std::string Ansi(std::string_view utf8) { return platform::Utf8ToCp1252(utf8); }
std::string Utf8(std::string_view ansi) { return platform::Cp1252ToUtf8(ansi); }

}  // namespace ek::test
