// The reports of a document: a new document (its settings, the start-up
// units, the language tables in use), the report banner as start-up fills it,
// the section helpers of the engine tests, and the current output file in a
// fresh folder, whose bytes the tests read back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/file.h"
#include "resources/string_ids.h"
#include "store/document.h"
#include "store/file_header.h"
#include "store/file_io.h"
#include "store/gv_block.h"
#include "store/language.h"
#include "store/startup.h"
#include "store/units.h"
#include "tests/engine/engine_fixture.h"
#include "tests/store/document_fixture.h"
#include "tests/support/temp_dir.h"

namespace ek::test {

class ReportTest : public EngineTest {
 protected:
  void SetUp() override {
    StartWithNewDocument();
    const std::string banner = kReportBannerText;
    for (size_t i = 0; i < banner.size(); ++i) ReportBanner()[i] = static_cast<char16_t>(banner[i]);
    output = platform::FileOpen(dir.File("report.txt"), platform::kCreateAlways, platform::kAccessReadWrite);
    ASSERT_NE(output, 0u);
    GV().openFile.outputFile = output;
  }
  void TearDown() override {
    if (GV().scratchFile != 0) CloseFile(GV().scratchFile, scratchPath.c_str(), 0);
    GV().openFile.outputFile = 0;
    platform::FileClose(output);
    CloseDocument();
  }

  // Opens the program's scratch file, through which the message lists of
  // the results chapter go; closed at the end of the test.
  void OpenScratchFile() {
    scratchPath = dir.File("scratch.tmp");
    OpenFile(GV().scratchFile, scratchPath.c_str(), kCreateAlways, kReadWrite);
    ASSERT_NE(GV().scratchFile, 0u);
  }

  // The whole file as written (Windows-1252 bytes); the position stays.
  std::string Bytes() const {
    const int64_t at = platform::FileTell(output);
    platform::FileSeek(output, 0);
    std::string bytes(static_cast<size_t>(platform::FileSize(output)), '\0');
    platform::FileRead(output, bytes.data(), bytes.size());
    platform::FileSeek(output, at);
    return bytes;
  }
  // The file as UTF-8 text.
  std::string Text() const { return Utf8(Bytes()); }
  // Its lines (UTF-8), each without its CR LF; a last line without one is kept.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    const std::string text = Text();
    size_t from = 0;
    while (from < text.size()) {
      const size_t end = text.find("\r\n", from);
      if (end == std::string::npos) {
        lines.push_back(text.substr(from));
        break;
      }
      lines.push_back(text.substr(from, end - from));
      from = end + 2;
    }
    return lines;
  }
  // Loads an English table that translates the ids (translations from
  // ASCII) and makes the tables used; the text layer still decides.
  void UseEnglishTable(const std::vector<std::pair<int32_t, std::string>>& entries) {
    auto put = [](std::string& s, int32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
    std::string file;
    for (int32_t v : {kHeaderMagic, kProgramIdentity, kLanguageKind, 100, 0, 0}) put(file, v);
    put(file, static_cast<int32_t>(entries.size()));
    for (const auto& [id, text] : entries) {
      put(file, 0);
      put(file, static_cast<int32_t>(text.size()));
      put(file, id);
    }
    for (const auto& entry : entries) {
      for (char c : entry.second) file.append({c, '\0'});
    }
    ASSERT_TRUE(platform::MakeDirectory(dir.File("System")));
    ASSERT_TRUE(platform::MakeDirectory(dir.File("System/System")));
    dir.Write("System/System/EK-Inglese.LNG", file);
    GV().programParent.Assign(dir.path().c_str());
    GV().programName.Assign("System");
    LanguageSwitch() = 1;
    LanguageLoad(kLanguageEnglish);
    ASSERT_EQ(LanguageTableCount(), static_cast<int32_t>(entries.size()));
  }

  // Opens a document file as the frame does; false when it was refused.
  bool Load(const std::string& path) {
    FileHandle h = 0;
    OpenFile(h, path.c_str(), kOpenExisting, kRead);
    if (h == 0) return false;
    int32_t refuse = 1;
    CheckDocFile(h, path.c_str(), 1, refuse);
    int32_t error = 1;
    FileHandle temp = 0;
    if (refuse == 0) LoadDOC(h, temp, error);
    CloseFile(h, path.c_str(), 0);
    return refuse == 0 && error == 0;
  }
  // Saves the document as a new file, as the program saves one; false when
  // it was not written.
  bool Save(const std::string& path) {
    platform::FileDelete(path);
    return SaveDocumentFile(path.c_str()) == kDocumentSaved;
  }

  // Loads a document from a private copy in the folder: opening a document
  // locks its file, and the tests run side by side in separate processes.
  void LoadCopyOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    const std::string name = std::filesystem::path(path).filename().string();
    dir.Write(name, std::string(std::istreambuf_iterator<char>(in), {}));
    ASSERT_TRUE(Load(dir.File(name)));
  }

  // Empties the file.
  void Clear() const {
    platform::FileSeek(output, 0);
    platform::FileTruncateHere(output);
  }

  TempDir dir;
  uint32_t output = 0;
  std::string scratchPath;
};

}  // namespace ek::test
