/*
 * Keeps what the first pass of a drawing learned, in one memo shared by all the functions here, so
 * that the written pass can reuse it. The mode of the vex output alone tells the passes apart.
 */
#include "output/drawing_pass.h"

#include <cstring>

#include "run/run_driver.h"
#include "output/vex_writer.h"
#include "run/section_reader.h"
#include "store/messages.h"
#include "store/process_state.h"

namespace ek {
namespace {

struct PassMemo {
  bool modelAsked = false;
  int32_t modelResult = 0;
  bool referenceAsked = false;
  int32_t referenceFlag = 0;
  DomainPoint point1;
  DomainPoint point2;
};

PassMemo& Memo() {
  static PassMemo memo = [] {
    // Registered once, on first use; the reset may call Memo itself because it runs after the
    // static has been built.
    RegisterProcessReset([] { Memo() = PassMemo{}; });
    return PassMemo{};
  }();
  return memo;
}

}  // namespace

bool IsFirstDrawingPass() { return CurrentVexOutput().mode == kVexOutputOff; }

void BeginDrawingPass() {
  if (IsFirstDrawingPass()) Memo() = PassMemo{};
}

void EndDrawingPass() {
  if (!IsFirstDrawingPass()) Memo() = PassMemo{};
}

int32_t BuildDrawingSectionModel(SectionModel& model) {
  PassMemo& memo = Memo();
  // Only a refusal is answered from the memo. An accepted model is not stored, so each pass builds
  // it again.
  if (memo.modelAsked && memo.modelResult != 0) {
    std::memset(static_cast<void*>(&model), 0, sizeof model);
    return memo.modelResult;
  }
  const int32_t result = BuildSectionModel(model, 1);
  memo.modelAsked = true;
  memo.modelResult = result;
  return result;
}

void DrawingValoriNRif(DomainPoint& point1, DomainPoint& point2, int32_t& flag) {
  PassMemo& memo = Memo();
  if (!memo.referenceAsked) {
    // The box is shown before the answers are marked as asked; later calls copy the stored points
    // and flag and show nothing.
    int32_t box = 0;
    ValoriNRif(memo.point1, memo.point2, memo.referenceFlag, box);
    if (box != 0) MsgBox(box, kBoxError);
    memo.referenceAsked = true;
  }
  point1 = memo.point1;
  point2 = memo.point2;
  flag = memo.referenceFlag;
}

}  // namespace ek
