/*
 * Gathers every unmet condition of confined concrete, or of the ductility output, into one message
 * list and turns a list that holds any into a refusal. Both checks hand a lambda to one shared
 * routine, which writes the heading first, lets the lambda report its conditions one after another
 * without stopping at the first, and shows the list only when something was added below the
 * heading.
 */
#include "input/data_check_preconditions.h"

#include "engine/shapes.h"
#include "resources/string_ids.h"
#include "store/box.h"
#include "store/document_settings.h"
#include "store/groups.h"
#include "store/ucstring.h"

namespace ek {
namespace {

enum : int32_t {
  kSeverityNote = 0,
};

}  // namespace

int32_t AddHeadingLines(MessageList& list, int32_t id) {
  char16_t text[512];
  const int32_t length = LoadUCString(id, text, 512);
  int32_t added = 0;
  int32_t start = 0;
  // The loop runs one step past the last character so that the text after the final break is added
  // too: A, break, B has length 3 and gives entries at i = 1 and i = 3. An empty text still gives
  // one empty entry.
  for (int32_t i = 0; i <= length; ++i) {
    if (i == length || text[i] == u'\n') {
      MsgListAddText(list, text + start, i - start, kSeverityNote);
      ++added;
      start = i + 1;
    }
  }
  return added;
}

namespace {

// The list of a heading and the conditions that hold, shown (refused 1) when
// any condition holds.
template <typename Conditions>
void CheckPreconditions(int32_t heading, int32_t& refused, Conditions&& conditions) {
  refused = 0;
  MessageList list;
  MsgListInit(list);
  const int32_t lines = AddHeadingLines(list, heading);
  conditions([&](bool holds, int32_t id) {
    if (holds) MsgListAddId(list, id, kSeverityNote);
  });
  // Heading lines and conditions share one severity, so only the count tells them apart: under a
  // two-line heading, 2 entries pass and 3 refuse.
  if (list.count > lines) {
    MsgListShow(list, kCaptionDataCheck, 0);
    refused = 1;
  }
  MsgListFree(list);
}

}  // namespace

void CheckConfinedPreconditions(int32_t& refused) {
  CheckPreconditions(kHeadingConfined, refused, [](auto&& note) {
    const DocumentSettings& s = DocSettings();
    note(s.calcMethod != kMethodSlu, 14131);
    note(IsGroupPresent(kGroupSteel), 14133);
    note(IsGroupPresent(kGroupSecondCasting), 14134);
    note(IsGroupPresent(kGroupSecondBars), 14135);
    note(IsGroupPresent(kGroupTendons), 14136);
    const int32_t law = s.words[kWordConcreteLaw];
    note(law != kLawConcreteParabolaRectangle && law != kLawConcreteTriangleRectangle, 14137);
    int32_t imposed = 0;
    HasImposedDeformations(imposed);
    note(imposed == 1, 14139);
    ElementRecord concrete;
    GetGroupElement(kGroupConcrete, concrete);
    const int32_t shape = concrete.head.type;
    note(shape != kShapeRectangleXY && shape != kShapeCircle, 14140);
  });
}

void CheckDuctilityPreconditions(int32_t& refused) {
  CheckPreconditions(kHeadingDuctility, refused, [](auto&& note) {
    const DocumentSettings& s = DocSettings();
    note(s.calcMethod != kMethodSlu, 14131);
    note(s.referenceSystem != 2 && s.referenceSystem != 3, 14132);
    note(s.words[kWordAddEccentricity] != 0, 14142);
  });
}

}  // namespace ek
