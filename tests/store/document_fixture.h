// A fresh document for the tests of the store: program identity, start-up
// units and print font, an empty store with the new-document defaults; the
// store is released at the end.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "store/box.h"
#include "store/byte_appender.h"
#include "store/document.h"
#include "store/file_header.h"
#include "store/file_io.h"
#include "store/gv_block.h"
#include "store/memory_blocks.h"
#include "store/units.h"
#include "tests/support/process_guard.h"
#include "tests/support/scripted_backend.h"

namespace ek::test {

// What the program sets up before its first document, and a new document.
inline void StartWithNewDocument() {
  SetProgramIdentity();
  InitUnitRecords();
  InitPrintFont(PrintFont());
  FileHandle none = 0;
  NewDocument(none);
}

class DocumentFixture : public ::testing::Test {
 protected:
  void SetUp() override { StartWithNewDocument(); }
  void TearDown() override { CloseDocument(); }

  ProcessGuard guard;
  ScriptedBackend shell;
};

// A unit record shown in the unit of the factor, with its symbol (a unit
// the user chose).
inline void ShowInUnit(int32_t group, double factor, const std::u16string& symbol) {
  UnitRecord* r = UnitGroupRecord(group);
  ASSERT_NE(r, nullptr);
  r->factor = factor;
  r->choice = 3;
  std::memset(r->symbol, 0, sizeof r->symbol);
  std::memcpy(r->symbol, symbol.data(), 2 * std::min(symbol.size(), sizeof r->symbol / 2));
  r->symbolLength = static_cast<int8_t>(symbol.size());
}

// UTF-16 from ASCII.
inline void SetText(char16_t* slot, int32_t capacity, const std::string& ascii) {
  std::memset(slot, 0, static_cast<size_t>(capacity) * 2);
  for (size_t i = 0; i < ascii.size() && i < static_cast<size_t>(capacity); ++i) slot[i] = static_cast<char16_t>(ascii[i]);
}

inline std::u16string TextOf(const char16_t* slot, int32_t capacity) {
  std::u16string s;
  for (int32_t i = 0; i < capacity && slot[i] != 0; ++i) s += slot[i];
  return s;
}

// Everything a load may change.
struct DocumentImage {
  std::vector<std::byte> settings, title, font, units;
  std::vector<std::vector<std::byte>> packets;
  bool operator==(const DocumentImage&) const = default;
};

inline DocumentImage Image() {
  DocumentImage d;
  auto bytes = [](const void* p, size_t n) {
    const auto* b = static_cast<const std::byte*>(p);
    return std::vector<std::byte>(b, b + n);
  };
  d.settings = bytes(&DocSettings(), sizeof(DocumentSettings));
  d.title = bytes(DocumentTitle(), kTitleUnits * 2);
  d.font = bytes(&PrintFont(), sizeof(PrintFontRecord));
  AppendUdMBlock(d.units);
  const Box& box = DocumentBox();
  for (int32_t i = 1; i <= box.count; ++i) {
    const PacketDescriptor& p = BoxDescriptorAt(box, i);
    auto v = bytes(BlockData(p.data), static_cast<size_t>(p.size));
    AppendInt(v, p.code);
    AppendInt(v, p.items);
    AppendInt(v, p.state);
    d.packets.push_back(v);
  }
  // Compared regardless of order: a save moves the element packets last.
  std::sort(d.packets.begin(), d.packets.end());
  return d;
}

}  // namespace ek::test
