// The engine links alone: its library linked whole into an empty program
// (engine_link_map, tests/layers/CMakeLists.txt) pulls in, from the layers
// below it, only the store's records and memory, the bridge's end of the
// process at an internal fault and the platform's processors, memory and
// text conversion. No file, document, dialog or language code comes with it:
// the engine gives its messages back as ids with their numbers and the run
// makes their texts. The includes say what the engine's sources name; the
// link map says what the linker takes for them, symbol by symbol.
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// An archive member the link took, and the file and symbol that took it.
struct Member {
  std::string archive;  // "libek_store.a"
  std::string object;   // "document.cpp.o"
  std::string reason;   // "libek_engine.a(workers.cpp.o) (ek::RegisterProcessReset(void (*)()))"
};

// The section "Archive member included to satisfy reference by file
// (symbol)" of a GNU link map: each member starts a line, the file and
// symbol that pulled it follow on the same line or on the next, indented.
std::vector<Member> IncludedMembers(const fs::path& map) {
  static const std::regex member(R"(^\S*?(lib[^/()\s]+\.a)\(([^)]+)\)\s*(.*)$)");
  std::vector<Member> members;
  std::ifstream in(map);
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    if (!inSection) {
      inSection = line.rfind("Archive member included", 0) == 0;
      continue;
    }
    if (line.empty()) continue;
    std::smatch m;
    if (line[0] != ' ' && std::regex_match(line, m, member)) {
      members.push_back({m[1], m[2], m[3]});
    } else if (line[0] == ' ' && !members.empty()) {
      members.back().reason += line.substr(line.find_first_not_of(' '));
    } else {
      break;  // the next section of the map
    }
  }
  return members;
}

// The objects the engine may pull in, archive by archive; an archive not
// listed (the viewer's exchange files, the string table's texts) gives none.
const std::map<std::string, std::set<std::string>>& AllowedMembers() {
  static const std::map<std::string, std::set<std::string>> allowed = {
      {"libek_store.a",
       {"element_record.cpp.o", "material_record.cpp.o", "memory_blocks.cpp.o",
        // The registry of the process's resets, which the worker pool joins.
        "process_reset.cpp.o"}},
      // The end of the process at an internal fault, and the workers' mark
      // that turns it into an exception on a worker thread.
      {"libek_bridge.a", {"bridge.cpp.o"}},
      // The memory comes with its seam, where the tests refuse a block.
      {"libek_platform.a", {"cpu_load.cpp.o", "memory.cpp.o", "memory_seam.cpp.o", "cp1252.cpp.o", "utf8.cpp.o"}},
  };
  return allowed;
}

// The store's file, document, dialog and language code by name, which the
// engine once pulled in through the reset of the process state and the
// texts of its messages; each is a source of the store.
const std::map<std::string, const char*>& ForbiddenStoreObjects() {
  static const std::map<std::string, const char*> forbidden = {
      {"document.cpp.o", "the document"},
      {"legacy_doc.cpp.o", "the document's old format"},
      {"process_state.cpp.o", "the reset of the whole process state, the document's included"},
      {"shared_values.cpp.o", "the document's shared values"},
      {"command_state.cpp.o", "the commands' state"},
      {"gv_block.cpp.o", "the document's globals"},
      {"box.cpp.o", "the document's packets"},
      {"file_io.cpp.o", "the files"},
      {"file_header.cpp.o", "the files' headers"},
      {"file_failures.cpp.o", "the files' failure messages"},
      {"whole_file_write.cpp.o", "the files' writes"},
      {"paths.cpp.o", "the paths"},
      {"viewer_files.cpp.o", "the viewer's files"},
      {"file_dialogs.cpp.o", "the file dialogs"},
      {"messages.cpp.o", "the message lists' texts"},
      {"language.cpp.o", "the language tables"},
      {"ucstring.cpp.o", "the string table's texts"},
      {"caption_text.cpp.o", "the captions' texts"},
      {"units.cpp.o", "the units' texts"},
  };
  return forbidden;
}

TEST(EngineLink, TheEngineLinkedWholePullsInOnlyTheRecordsMemoryAndProcessors) {
  const std::vector<Member> members = IncludedMembers(EK_ENGINE_LINK_MAP);
  std::set<std::string> engine;
  for (const Member& m : members) {
    if (m.archive == "libek_engine.a") {
      engine.insert(m.object);
      continue;
    }
    if (m.archive.rfind("libek_", 0) != 0) continue;  // the compiler's and the system's libraries
    const auto allowed = AllowedMembers().find(m.archive);
    if (allowed != AllowedMembers().end() && allowed->second.count(m.object) != 0) continue;
    const auto named = m.archive == "libek_store.a" ? ForbiddenStoreObjects().find(m.object)
                                                     : ForbiddenStoreObjects().end();
    ADD_FAILURE() << m.archive << "(" << m.object << ")"
                  << (named != ForbiddenStoreObjects().end() ? std::string(", ") + named->second + "," : std::string())
                  << " is linked in by " << m.reason;
  }
  // The map is the one of the whole library: every routine of the engine is in it.
  EXPECT_EQ(engine.count("domain_run.cpp.o"), 1u) << "no link map of the engine at " << EK_ENGINE_LINK_MAP;
  EXPECT_EQ(engine.count("workers.cpp.o"), 1u);
  EXPECT_GT(engine.size(), 15u);
}

// The names of the table stay the store's own: a source renamed or moved
// would let its object through unnamed.
TEST(EngineLink, TheForbiddenObjectsAreTheStoresSources) {
  const fs::path store = fs::path(EK_SOURCE_DIR) / "store";
  for (const auto& [object, what] : ForbiddenStoreObjects()) {
    const std::string source = object.substr(0, object.size() - 2);
    EXPECT_TRUE(fs::exists(store / source)) << "store/" << source << " (" << what << ") is not a source of the store";
  }
}

}  // namespace
