// Messages to the user: the message list that checks fill with warnings and
// errors and show at once, and the single message boxes.
#pragma once

#include <cstdint>

#include "store/memory_blocks.h"

namespace ek {

enum : int32_t { kSeverityWarning = 1, kSeverityError = 2 };

struct MessageEntry {
  int32_t position = 0;  // 1-based byte position of the text in the texts block
  int32_t bytes = 0;     // length of the text in bytes
  int32_t severity = 0;  // 1 warning, 2 error
};
static_assert(sizeof(MessageEntry) == 12);

// A list frees its blocks when it goes out of scope with them (a check that
// memory cut short, store/memory_blocks.h): MsgListFree has then not run.
struct MessageList {
  MessageList() = default;
  ~MessageList();
  MessageList(const MessageList&) = delete;
  MessageList& operator=(const MessageList&) = delete;

  MemBlock entries = 0;
  int32_t entriesCapacity = 0;  // bytes of the entries block
  int32_t count = 0;
  int32_t errors = 0;           // entries of severity 2
  MemBlock texts = 0;           // UTF-16 texts one after the other, without terminators
  int32_t textsCapacity = 0;    // bytes of the texts block
  int32_t textBytes = 0;
  int32_t nextPosition = 0;     // 1-based byte position of the next text
};

void MsgListInit(MessageList& list);
void MsgListFree(MessageList& list);
void MsgListAddId(MessageList& list, int32_t id, int32_t severity);
void MsgListAddIdInt(MessageList& list, int32_t id, int32_t value, int32_t severity);
void MsgListAddIdInt2(MessageList& list, int32_t id, int32_t value1, int32_t value2, int32_t severity);
void MsgListAddIdText(MessageList& list, int32_t id, const char* text, int32_t length, int32_t severity);
void MsgListAddText(MessageList& list, const char16_t* text, int32_t units, int32_t severity);
// Keeps the first `count` entries (0..count of the list): the count, the
// errors, the text bytes and the next text position become those of the
// entries kept; the blocks stay as they are.
void MsgListTruncate(MessageList& list, int32_t count);
// One message: a box; several: the error window on the scratch file, with a
// summary line of the error count when summary is 1. Returns 1 when the list
// holds an error, else 0.
int32_t MsgListShow(MessageList& list, int32_t captionId, int32_t summary);

// Box kinds: 2 warning ("Attenzione"), 3 plain (blank caption, MsgBox only),
// 4 Yes/No question (MsgBoxAsk only), anything else error ("Errore").
enum MessageBoxKind : int32_t {
  kBoxError = 1,
  kBoxWarning = 2,
  kBoxPlain = 3,
  kBoxQuestion = 4,
};

int32_t MsgBox(int32_t id, int32_t kind);
int32_t MsgBoxInt(int32_t id, int32_t kind, int32_t value);
void MsgBoxInts(int32_t id, int32_t kind, const int32_t* values, int32_t count);
int32_t MsgBoxLines(const int32_t* ids, int32_t count, int32_t kind);
int32_t MsgBoxText(int32_t id, int32_t kind, const char* text, int32_t capacity);
int32_t MsgBoxUCString(int32_t id, int32_t kind, const char16_t* text, int32_t capacity);
// The string with a path (UTF-8, up to its first zero within the capacity)
// in place of its "[§V]": a box that names a file names it as the file
// system does, whatever its letters.
int32_t MsgBoxPath(int32_t id, int32_t kind, const char* path, int32_t capacity);
// Yes/No question captioned "Attenzione"; returns kIdYes or kIdNo.
int32_t MsgBoxAsk(int32_t id, int32_t kind, const char16_t* text, int32_t capacity);
// The question with a path, as MsgBoxPath.
int32_t MsgBoxAskPath(int32_t id, const char* path, int32_t capacity);

}  // namespace ek
