// The fixture of the mask tests: a new document, a scratch file for the
// message lists that the closing checks show, the scripted shell and the
// scripted dialogs, and the texts of the messages as the boxes carry them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cp1252.h"
#include "store/box.h"
#include "store/document.h"
#include "store/file_io.h"
#include "store/gv_block.h"
#include "store/memory_blocks.h"
#include "store/messages.h"
#include "store/ucstring.h"
#include "tests/support/process_guard.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/scripted_dialog.h"
#include "tests/support/temp_dir.h"

namespace ek::test {

class MaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FileHandle none = 0;
    NewDocument(none);
    scratchPath_ = dir_.File("scratch.TMP");
    OpenFile(GV().scratchFile, scratchPath_.c_str(), kCreateAlways, kReadWrite);
    ASSERT_NE(GV().scratchFile, 0u);
  }
  void TearDown() override {
    CloseFile(GV().scratchFile, scratchPath_.c_str(), 0);
    CloseDocument();
  }

  // The text of a string with its integers filled in, in Windows-1252 as the
  // boxes and the error window carry it.
  static std::string Message(int32_t id, std::initializer_list<int32_t> values = {}) {
    char16_t text[512];
    LoadUCString(id, text, 512);
    for (int32_t v : values) InsertIValuesToUCString(text, 512, &v, 1);
    return platform::Utf16ToCp1252(text);
  }

  // The texts of a message list's entries, in Windows-1252.
  static std::vector<std::string> ListTexts(const MessageList& list) {
    std::vector<std::string> out;
    const auto* entries = BlockAs<const MessageEntry>(list.entries);
    const auto* texts = reinterpret_cast<const char*>(BlockData(list.texts));
    for (int32_t i = 0; i < list.count; ++i) {
      std::u16string s(static_cast<size_t>(entries[i].bytes / 2), u'\0');
      std::memcpy(s.data(), texts + entries[i].position - 1, static_cast<size_t>(entries[i].bytes));
      out.push_back(platform::Utf16ToCp1252(s));
    }
    return out;
  }

  // The messages of a page check, each of them an error.
  template <typename Element>
  static std::vector<std::string> Findings(void (*check)(MessageList&, const Element&, int32_t),
                                           const Element& element, int32_t page) {
    MessageList list;
    MsgListInit(list);
    check(list, element, page);
    EXPECT_EQ(list.errors, list.count);
    std::vector<std::string> out = ListTexts(list);
    MsgListFree(list);
    return out;
  }

  // The element of a group packet (zeros when there is none) and its descriptor.
  template <typename Element>
  static Element Stored(int32_t code, PacketDescriptor* descriptor = nullptr) {
    PacketDescriptor d;
    BoxPacketDescriptor(d, code, 1);
    if (descriptor != nullptr) *descriptor = d;
    Element e{};
    int32_t size = 0, items = 0, state = 0;
    const void* data = BoxPacketGet(size, items, code, state);
    if (data != nullptr) std::memcpy(&e, data, std::min(sizeof e, static_cast<size_t>(size)));
    return e;
  }

  // The texts of the message boxes shown so far.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> out;
    for (const RecordedBox& b : shell.boxes) out.push_back(b.text);
    return out;
  }

  ProcessGuard guard;
  TempDir dir_;
  ScriptedBackend shell;
  ScriptedDialog dialog{shell};

 private:
  std::string scratchPath_;
};

}  // namespace ek::test
