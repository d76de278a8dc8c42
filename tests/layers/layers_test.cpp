// Each folder of the program includes only the folders below it in the layer
// order, and nothing below the windows shell includes a toolkit header. The
// order is the one docs/layers.md draws; its table is read and compared.
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/layers/source_lines.h"

namespace {

namespace fs = std::filesystem;
using ek::test::WithoutComment;

using LayerTable = std::map<std::string, std::set<std::string>>;

// The folders a folder's sources may include from, itself included.
const LayerTable& AllowedIncludes() {
  static const LayerTable allowed = {
      {"platform", {"platform"}},
      {"bridge", {"bridge", "platform"}},
      {"store", {"store", "bridge", "platform", "viewer/exchange"}},
      {"engine", {"engine", "store", "bridge", "platform", "viewer/exchange"}},
      {"run", {"run", "engine", "store", "bridge", "platform", "viewer/exchange"}},
      {"commands", {"commands", "run", "engine", "store", "bridge", "platform", "viewer/exchange"}},
      {"output", {"output", "commands", "run", "engine", "store", "bridge", "platform", "viewer/exchange"}},
      {"input",
       {"input", "output", "commands", "run", "engine", "store", "bridge", "platform", "viewer/exchange"}},
      {"shell/core",
       {"shell/core", "output", "input", "commands", "run", "engine", "store", "bridge", "platform",
        "viewer/vexfile", "viewer/protocol", "viewer/exchange"}},
      {"shell/qt",
       {"shell/qt", "shell/core", "output", "input", "commands", "run", "engine", "store", "bridge", "platform",
        "viewer/vexfile", "viewer/protocol", "viewer/exchange"}},
      {"viewer/vexfile", {"viewer/vexfile"}},
      {"viewer/protocol", {"viewer/protocol", "platform"}},
      {"viewer/exchange", {"viewer/exchange", "platform"}},
      // The viewer is a program of its own: it shares the drawing reader,
      // the protocol and the exchange files with the program, never the
      // store or the shell.
      {"viewer", {"viewer", "viewer/vexfile", "viewer/protocol", "viewer/exchange", "platform"}},
  };
  return allowed;
}

// The header the build writes from the string table: the names of the
// strings, which every folder may include (ek_resources, under the platform).
const std::string kStringNames = "resources/string_ids.h";

// Folders whose sources may not include a toolkit header.
const std::set<std::string> kToolkitFree = {"platform", "bridge",     "store",          "engine",
                                            "run",      "commands",   "input",          "output",
                                            "shell/core", "viewer/vexfile", "viewer/protocol", "viewer/exchange"};

// The layer a repository path belongs to: "shell/core", "viewer/vexfile", or its first folder.
std::string LayerOf(const std::string& path) {
  for (const char* two : {"shell/core", "shell/qt", "viewer/vexfile", "viewer/protocol", "viewer/exchange"}) {
    const std::string prefix = std::string(two) + "/";
    if (path.rfind(prefix, 0) == 0) return two;
  }
  const size_t slash = path.find('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The target of an #include line and whether it is in quotes; empty when the
// line is not an include.
std::string IncludeOf(const std::string& line, bool& quoted) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return {};
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return {};
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || (line[i] != '"' && line[i] != '<')) return {};
  quoted = line[i] == '"';
  const size_t end = line.find(quoted ? '"' : '>', i + 1);
  if (end == std::string::npos) return {};
  return line.substr(i + 1, end - i - 1);
}

// A Qt header: <QWidget>, <QtCore/...>, <qpa/...>.
bool IsToolkitHeader(const std::string& target) {
  return (!target.empty() && target[0] == 'Q') || target.rfind("qt", 0) == 0 || target.rfind("qpa/", 0) == 0;
}

// The table of the diagram: each row "| `folder` | `below`, `below` |" gives
// the folder and the folders it may include from (itself added).
LayerTable DocumentedLayers(const fs::path& file) {
  LayerTable table;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("| `", 0) != 0) continue;
    std::vector<std::string> names;
    size_t open = line.find('`');
    while (open != std::string::npos) {
      const size_t close = line.find('`', open + 1);
      if (close == std::string::npos) break;
      names.push_back(line.substr(open + 1, close - open - 1));
      open = line.find('`', close + 1);
    }
    table[names.front()] = std::set<std::string>(names.begin(), names.end());
  }
  return table;
}

struct SourceFile {
  std::string rel;
  std::string layer;
  bool header = false;
  std::vector<std::string> lines;  // without their comments
};

std::vector<SourceFile> ProductSources(const fs::path& root) {
  std::vector<SourceFile> sources;
  for (const auto& [layer, allowed] : AllowedIncludes()) {
    const fs::path folder = root / layer;
    if (!fs::exists(folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      const std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      SourceFile file;
      file.rel = fs::relative(entry.path(), root).generic_string();
      if (LayerOf(file.rel) != layer) continue;
      file.layer = layer;
      file.header = ext == ".h";
      std::ifstream in(entry.path());
      std::string line;
      while (std::getline(in, line)) file.lines.push_back(WithoutComment(line));
      sources.push_back(std::move(file));
    }
  }
  return sources;
}

struct Violation {
  std::string file;
  std::string include;
};

TEST(Layers, EachFolderIncludesOnlyTheFoldersBelowIt) {
  std::vector<Violation> violations;
  const std::vector<SourceFile> sources = ProductSources(EK_SOURCE_DIR);
  for (const SourceFile& file : sources) {
    const std::set<std::string>& allowed = AllowedIncludes().at(file.layer);
    for (const std::string& line : file.lines) {
      bool quoted = false;
      const std::string target = IncludeOf(line, quoted);
      if (target.empty()) continue;
      if (quoted) {
        // Includes relative to the file's own folder stay in its layer.
        if (target.find('/') == std::string::npos) continue;
        // The names of the string table sit below every layer.
        if (target == kStringNames) continue;
        if (allowed.count(LayerOf(target)) == 0) violations.push_back({file.rel, target});
      } else if (kToolkitFree.count(file.layer) != 0 && IsToolkitHeader(target)) {
        violations.push_back({file.rel, "<" + target + ">"});
      }
    }
  }
  EXPECT_GT(sources.size(), 50u) << "the sources were not found under " << EK_SOURCE_DIR;
  for (const Violation& v : violations) ADD_FAILURE() << v.file << " includes " << v.include;
}

// The engine's calculations read the document's settings only through the
// section model, which the run fills once where it builds it
// (run/section_reader.cpp): on the workers nothing reads the document, and
// no file of the engine reads the document's settings or takes a copy of
// them. engine/run_settings.h includes the document's settings for their
// codes alone.
TEST(Layers, TheEngineReadsTheSettingsThroughTheModel) {
  const fs::path root = EK_SOURCE_DIR;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(root / "engine")) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const std::string rel = fs::relative(entry.path(), root).generic_string();
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      bool quoted = false;
      if (IncludeOf(line, quoted) == "store/document_settings.h" && rel != "engine/run_settings.h") {
        ADD_FAILURE() << rel << ":" << number << " includes the document's settings";
      }
      if (line.find("DocSettings(") != std::string::npos) {
        ADD_FAILURE() << rel << ":" << number << " reads the document's settings";
      }
      if (line.find("DocumentRunSettings(") != std::string::npos) {
        ADD_FAILURE() << rel << ":" << number << " takes the document's settings: read the model's";
      }
    }
  }
  EXPECT_GT(files, 30) << "the engine's sources were not found under " << root;
}

// The engine's one door to the document is the run (run/): the reading of
// the section model and the run driver. The engine's files compute from the
// model and the actions they are given and give their results back; none of
// them reads or writes a packet, the group-present flags or the transport
// point, builds a model from the document or reads the store's copies of a
// group's data.
TEST(Layers, TheEngineReachesTheDocumentOnlyThroughItsDoor) {
  static const char* const kDocumentNames[] = {"BoxPacket",          "DocumentBox(",       "DocSettings(",
                                               "GroupPresentFlags(", "IsGroupPresent(",    "CurrentTransportPoint(",
                                               "BuildSectionModel(", "DocumentRunSettings("};
  const std::vector<SourceFile> sources = ProductSources(EK_SOURCE_DIR);
  int files = 0;
  for (const SourceFile& file : sources) {
    if (file.layer != "engine") continue;
    ++files;
    for (size_t i = 0; i < file.lines.size(); ++i) {
      const std::string& line = file.lines[i];
      for (const char* name : kDocumentNames) {
        if (line.find(name) != std::string::npos) {
          ADD_FAILURE() << file.rel << ":" << i + 1 << " reaches the document (" << name << ")";
        }
      }
    }
  }
  EXPECT_GT(files, 25) << "the engine's sources were not found under " << EK_SOURCE_DIR;
}

// What the engine's files may include besides the engine's own headers: the
// records it computes on and the values it gives back (its messages as the
// names of their ids, engine/notes.h: the texts are the run's), the memory
// blocks, the processors and the end of the process at an internal fault. A header not listed here (the document, its groups,
// the store's files, the texts of the string table, the bridge's services)
// is a new door to the document or to the shell and fails here. The
// document's settings are taken for their codes by engine/run_settings.h
// alone (TheEngineReadsTheSettingsThroughTheModel), and the process state
// by the worker pool alone, for the reset of the count of threads a test
// pins (TheEngineKeepsNoStateOfARun).
const std::map<std::string, std::string> kEngineIncludes = {
    {"bridge/fatal_error.h", "an internal fault ends the process wherever it happens"},
    {"platform/cpu_load.h", "the workers weigh the machine's load"},
    {"platform/memory.h", "the workers' memory"},
    {"resources/string_ids.h", "the names of the messages the solvers give back (constants only)"},
    {"store/action_records.h", "the records of the actions and of the results"},
    {"store/box.h", "the codes of the groups and the records' layouts (no packet: see above)"},
    {"store/document_settings.h", "the codes of the methods and of the laws (engine/run_settings.h)"},
    {"store/element_record.h", "the records of the elements"},
    {"store/material_record.h", "the records of the materials"},
    {"store/memory_blocks.h", "the memory blocks"},
    {"store/process_state.h", "the reset of the worker pool's count of threads (engine/workers.cpp)"},
    {"store/scoped_block.h", "the memory blocks"},
};

// The headers a quoted include of the file names outside its own folder.
std::vector<std::pair<size_t, std::string>> ForeignIncludes(const SourceFile& file) {
  std::vector<std::pair<size_t, std::string>> found;
  for (size_t i = 0; i < file.lines.size(); ++i) {
    bool quoted = false;
    const std::string target = IncludeOf(file.lines[i], quoted);
    if (quoted && target.find('/') != std::string::npos && LayerOf(target) != file.layer) {
      found.emplace_back(i, target);
    }
  }
  return found;
}

TEST(Layers, TheEngineIncludesOnlyTheHeadersItComputesWith) {
  int files = 0;
  for (const SourceFile& file : ProductSources(EK_SOURCE_DIR)) {
    if (file.layer != "engine") continue;
    ++files;
    for (const auto& [line, target] : ForeignIncludes(file)) {
      if (kEngineIncludes.count(target) == 0) {
        ADD_FAILURE() << file.rel << ":" << line + 1 << " includes " << target << ", which the engine does not compute with";
      }
      if (target == "store/process_state.h" && file.rel != "engine/workers.cpp") {
        ADD_FAILURE() << file.rel << ":" << line + 1 << " includes the process state";
      }
    }
  }
  EXPECT_GT(files, 25) << "the engine's sources were not found under " << EK_SOURCE_DIR;
}

// Nor do the headers the engine includes reach the shell: followed include
// by include from every file of the engine, none of them is bridge/bridge.h,
// so that the engine compiles against the end of the process alone.
TEST(Layers, TheEngineSeesNothingOfTheBridgeButTheFatalError) {
  const fs::path root = EK_SOURCE_DIR;
  std::map<std::string, std::string> reachedFrom;  // header, the engine's file it was first reached from
  std::vector<std::pair<std::string, std::string>> pending;
  for (const SourceFile& file : ProductSources(root)) {
    if (file.layer == "engine") pending.emplace_back(file.rel, file.rel);
  }
  ASSERT_GT(pending.size(), 25u) << "the engine's sources were not found under " << root;
  while (!pending.empty()) {
    const auto [rel, from] = pending.back();
    pending.pop_back();
    std::ifstream in(root / rel);
    std::string line;
    while (std::getline(in, line)) {
      bool quoted = false;
      const std::string target = IncludeOf(WithoutComment(line), quoted);
      if (!quoted || target.find('/') == std::string::npos || reachedFrom.count(target) != 0) continue;
      reachedFrom[target] = from;
      pending.emplace_back(target, from);
    }
  }
  EXPECT_EQ(reachedFrom.count("bridge/bridge.h"), 0u) << "reached from " << reachedFrom["bridge/bridge.h"];
  EXPECT_EQ(reachedFrom.count("bridge/fatal_error.h"), 1u);
}

// The calls of the bridge's boxes, lists and dialogs, and of the progress
// window, with the routine's name as the first group.
const std::regex& ShownCalls() {
  static const std::regex calls(
      R"(\b(MsgBox\w*|MsgListShow|ShowMask\w*|ShowDlgInput|ShowMessageBox|ShowErrorStream|ShowSelectList|)"
      R"(RunFileDialog|ProgressService|ProgressBar)\s*\()");
  return calls;
}

// Fails on every such call in the files chosen; gives the count of those files.
template <typename Chosen>
int FailOnShownCalls(Chosen chosen) {
  int files = 0;
  for (const SourceFile& file : ProductSources(EK_SOURCE_DIR)) {
    if (!chosen(file)) continue;
    ++files;
    for (size_t n = 0; n < file.lines.size(); ++n) {
      std::smatch m;
      if (std::regex_search(file.lines[n], m, ShownCalls())) {
        ADD_FAILURE() << file.rel << ":" << n + 1 << " opens a dialog: " << m[1];
      }
    }
  }
  return files;
}

// The engine shows nothing: the solvers give their messages back, and the
// level loop calls the progress routine its caller gives; the run shows the
// boxes, the lists and the progress (run/). No file of the engine opens a
// box, a list, a dialog or the progress window.
TEST(Layers, TheSolversLeaveTheBoxesToTheirCallers) {
  const int files = FailOnShownCalls([](const SourceFile& file) { return file.layer == "engine"; });
  EXPECT_GT(files, 25) << "the engine's sources were not found under " << EK_SOURCE_DIR;
}

// The engine keeps no state of a run: the transport point, the level under
// way of the progress and the like belong to the run (run/). Its one state
// of the process is the worker pool's count of threads, which a test pins
// (engine/workers.cpp); a routine of the engine that registers another
// reset keeps a state of its own and fails here.
TEST(Layers, TheEngineKeepsNoStateOfARun) {
  for (const SourceFile& file : ProductSources(EK_SOURCE_DIR)) {
    if (file.layer != "engine" || file.rel == "engine/workers.cpp") continue;
    for (size_t n = 0; n < file.lines.size(); ++n) {
      if (file.lines[n].find("RegisterProcessReset(") != std::string::npos) {
        ADD_FAILURE() << file.rel << ":" << n + 1 << " keeps a state of the process";
      }
    }
  }
}

// A report opens no dialog: what its calculations met (a box, a list of
// settings that are missing) goes back to the command that writes it, which
// shows it.
TEST(Layers, TheReportsOpenNoDialog) {
  const int files = FailOnShownCalls([](const SourceFile& file) { return file.rel.rfind("output/report_", 0) == 0; });
  EXPECT_GT(files, 5) << "the reports' sources were not found under " << EK_SOURCE_DIR;
}

// ---- tables and hooks ----------------------------------------------------------
//
// A folder calls only the folders below it, not even through a table of
// functions or a hook that a folder above fills. What a folder declares for
// that is found by its form in its headers:
//   - a slot: a member that holds a function (a std::function, a function
//     pointer, or a type named for either); a table: a class or struct that
//     holds slots;
//   - a hook: a routine that gives a function or a table by reference
//     ("Callbacks& TheCallbacks();");
//   - a registration: a routine named Install..., Set... or Register... that
//     takes a function, a table or an interface (a class of pure virtual
//     routines) to keep.
// A folder above fills one when it assigns a slot of a table of the folder
// below (the table named by the type of the variable, or of the routine,
// that the member is reached through), assigns through a hook, or calls a
// registration. A routine that takes a function as an argument and calls it
// before it returns (a callback, the body of a parallel loop) keeps
// nothing, and an interface handed to the object that uses it (ShellHost to
// the application object, the ports of the dialogs' logic) is an argument
// of that object: neither is a hook.

// The registrations a folder above may call: the bridge's backend, the one
// port up; and the reset of each folder's own state, which only the tests'
// ResetProcessState runs (TheProgramNeverResetsTheProcessState).
const std::set<std::string> kPortsUp = {"InstallBridgeBackend", "RegisterProcessReset"};

// The parentheses open before the position of the line.
int DepthAt(const std::string& line, size_t position) {
  int depth = 0;
  for (size_t i = 0; i < position && i < line.size(); ++i) {
    if (line[i] == '(') ++depth;
    if (line[i] == ')') --depth;
  }
  return depth;
}

// The slots the line declares, given the names of the function types: a
// std::function or a type of those names outside any parentheses, or a
// "(*name)(" whose "(" opens the line's first parentheses.
std::vector<std::string> SlotsOn(const std::string& line, const std::set<std::string>& functionTypes) {
  static const std::regex kFunctionSlot(R"(std::function<.*>\s+(\w+)\s*(?:;|=|\{))");
  static const std::regex kPointerSlot(R"(\(\s*\*\s*(\w+)\s*\)\s*\()");
  static const std::regex kNamed(R"(\b(\w+)\s+(\w+)\s*(?:;|=|\{))");
  std::vector<std::string> slots;
  if (line.find("using ") != std::string::npos) return slots;
  std::smatch m;
  if (std::regex_search(line, m, kFunctionSlot) && DepthAt(line, static_cast<size_t>(m.position(1))) == 0) {
    slots.push_back(m[1]);
  }
  if (std::regex_search(line, m, kPointerSlot) && DepthAt(line, static_cast<size_t>(m.position(1))) == 1) {
    slots.push_back(m[1]);
  }
  for (auto it = std::sregex_iterator(line.begin(), line.end(), kNamed); it != std::sregex_iterator(); ++it) {
    if (functionTypes.count((*it)[1]) != 0 && DepthAt(line, static_cast<size_t>(it->position(2))) == 0) {
      slots.push_back((*it)[2]);
    }
  }
  return slots;
}

// What the headers declare: the function types and, for each folder, its
// tables with their slots, its hooks and its registrations; and the type
// each routine that gives a reference returns.
struct DeclaredHooks {
  std::set<std::string> functionTypes;
  std::map<std::string, std::map<std::string, std::set<std::string>>> tables;  // folder, table, slots
  std::map<std::string, std::set<std::string>> hooks;                          // folder, routines
  std::map<std::string, std::set<std::string>> registrations;                  // folder, routines
  std::map<std::string, std::string> referenceTypes;                           // routine, type
};

DeclaredHooks DeclaredIn(const std::vector<SourceFile>& sources) {
  static const std::regex kAlias(R"(using\s+(\w+)\s*=\s*(std::function<|[^;]*\(\s*\*\s*\)\s*\())");
  static const std::regex kClass(R"(^\s*(?:struct|class)\s+(\w+)\b[^;]*$)");
  static const std::regex kPureVirtual(R"(\bvirtual\b.*=\s*0\s*;)");
  static const std::regex kReference(R"(\b(\w+)\s*&\s*(\w+)\s*\(\s*\)\s*(?:const\s*)?[;{])");
  static const std::regex kRegistration(R"(\b((?:Install|Set|Register)\w*)\s*\()");
  static const std::regex kPointer(R"(\(\s*\*)");
  static const std::regex kWord(R"(\w+)");
  DeclaredHooks d;
  std::set<std::string> kept;  // the function types, the tables and the interfaces
  for (const SourceFile& file : sources) {
    for (const std::string& line : file.lines) {
      std::smatch m;
      if (file.header && std::regex_search(line, m, kAlias)) d.functionTypes.insert(m[1]);
    }
  }
  kept = d.functionTypes;
  // The classes, each from its line to the "};" that starts a line.
  for (const SourceFile& file : sources) {
    if (!file.header) continue;
    std::string within;
    for (const std::string& line : file.lines) {
      std::smatch m;
      if (std::regex_search(line, m, kClass)) within = m[1];
      if (line.rfind("};", 0) == 0) within.clear();
      if (std::regex_search(line, m, kReference)) d.referenceTypes[m[2]] = m[1];
      if (within.empty()) continue;
      if (std::regex_search(line, kPureVirtual)) kept.insert(within);
      for (const std::string& slot : SlotsOn(line, d.functionTypes)) {
        d.tables[file.layer][within].insert(slot);
        kept.insert(within);
      }
    }
  }
  for (const SourceFile& file : sources) {
    if (!file.header) continue;
    for (size_t n = 0; n < file.lines.size(); ++n) {
      const std::string& line = file.lines[n];
      std::smatch m;
      if (std::regex_search(line, m, kReference) && kept.count(m[1]) != 0) d.hooks[file.layer].insert(m[2]);
      if (!std::regex_search(line, m, kRegistration)) continue;
      // The declaration to its ";", over at most four lines more.
      std::string declaration = m.suffix();
      for (size_t k = n + 1; k < file.lines.size() && k <= n + 4 && declaration.find(';') == std::string::npos; ++k) {
        declaration += " " + file.lines[k];
      }
      bool keeps = declaration.find("std::function") != std::string::npos || std::regex_search(declaration, kPointer);
      for (auto it = std::sregex_iterator(declaration.begin(), declaration.end(), kWord);
           it != std::sregex_iterator() && !keeps; ++it) {
        keeps = kept.count(it->str()) != 0;
      }
      if (keeps) d.registrations[file.layer].insert(m[1]);
    }
  }
  return d;
}

// The type of the variable a member is reached through, as the nearest
// declaration above the line names it ("Table& name", "Table name;", "auto&
// name = Hook();"); empty when none is found.
std::string TypeOfVariable(const SourceFile& file, size_t lineIndex, const std::string& name,
                           const std::map<std::string, std::string>& referenceTypes) {
  const std::regex declared(R"(\b(\w+)\s*(?:<[^;]*>)?\s*[&*]?\s*\b)" + name + R"(\s*(?:=\s*(?:\w+::)*(\w+)\s*\(|[;={,)\[]))");
  for (size_t k = lineIndex + 1; k-- > 0;) {
    const std::string& line = file.lines[k];
    std::smatch m;
    if (!std::regex_search(line, m, declared) || m[1] == "return") continue;
    if (m[1] != "auto") return m[1];
    const auto it = m[2].matched ? referenceTypes.find(m[2]) : referenceTypes.end();
    return it == referenceTypes.end() ? std::string() : it->second;
  }
  return {};
}

TEST(Layers, NoFolderFillsATableOrAHookOfAFolderBelowIt) {
  const std::vector<SourceFile> sources = ProductSources(EK_SOURCE_DIR);
  ASSERT_GT(sources.size(), 50u) << "the sources were not found under " << EK_SOURCE_DIR;
  const DeclaredHooks declared = DeclaredIn(sources);
  // "name.slot =", "name->slot =", "Routine().slot =" and "Hook() =".
  static const std::regex kMemberAssigned(R"(\b(\w+)\s*(\(\s*\))?\s*(?:\.|->)\s*(\w+)\s*=(?!=))");
  static const std::regex kHookAssigned(R"(\b(\w+)\s*\(\s*\)\s*=(?!=))");
  static const std::regex kCall(R"(\b(\w+)\s*\()");
  auto below = [](const std::string& layer, const std::string& other) {
    return other != layer && AllowedIncludes().at(layer).count(other) != 0;
  };
  std::set<std::string> slotNames;
  for (const auto& [layer, tables] : declared.tables) {
    for (const auto& [table, slots] : tables) slotNames.insert(slots.begin(), slots.end());
  }
  int found = 0;
  for (const SourceFile& file : sources) {
    for (size_t n = 0; n < file.lines.size(); ++n) {
      const std::string& line = file.lines[n];
      const std::string where = file.rel + ":" + std::to_string(n + 1);
      for (auto it = std::sregex_iterator(line.begin(), line.end(), kMemberAssigned); it != std::sregex_iterator();
           ++it) {
        if (slotNames.count((*it)[3]) == 0) continue;
        const std::string receiver = (*it)[1];
        std::string type;
        if ((*it)[2].matched) {
          const auto t = declared.referenceTypes.find(receiver);
          if (t != declared.referenceTypes.end()) type = t->second;
        } else {
          type = TypeOfVariable(file, n, receiver, declared.referenceTypes);
        }
        for (const auto& [layer, tables] : declared.tables) {
          const auto table = tables.find(type);
          if (!below(file.layer, layer) || table == tables.end() || table->second.count((*it)[3]) == 0) continue;
          ADD_FAILURE() << where << " fills " << layer << "'s table " << type << ": " << (*it)[3];
          ++found;
        }
      }
      for (auto it = std::sregex_iterator(line.begin(), line.end(), kHookAssigned); it != std::sregex_iterator();
           ++it) {
        for (const auto& [layer, hooks] : declared.hooks) {
          if (!below(file.layer, layer) || hooks.count((*it)[1]) == 0) continue;
          ADD_FAILURE() << where << " fills " << layer << "'s hook " << (*it)[1] << "()";
          ++found;
        }
      }
      for (auto it = std::sregex_iterator(line.begin(), line.end(), kCall); it != std::sregex_iterator(); ++it) {
        for (const auto& [layer, registrations] : declared.registrations) {
          if (!below(file.layer, layer) || registrations.count((*it)[1]) == 0 || kPortsUp.count((*it)[1]) != 0) {
            continue;
          }
          ADD_FAILURE() << where << " gives " << layer << "'s " << (*it)[1] << " a routine of its own to call";
          ++found;
        }
      }
    }
  }
  // What the folders fill for themselves is found too: the masks' handlers
  // of input, the callbacks of the dialogs' logic, the bridge's backend.
  EXPECT_NE(declared.tables.count("input"), 0u) << "no table was found";
  EXPECT_NE(declared.registrations.count("bridge"), 0u) << "no registration was found";
  EXPECT_EQ(found, 0);
}

// The reset of every folder's state is the tests' (and the benchmarks'):
// the program runs from its start to its end without one, so that the
// routines each folder registers for it never carry a call of the program
// upward.
TEST(Layers, TheProgramNeverResetsTheProcessState) {
  for (const SourceFile& file : ProductSources(EK_SOURCE_DIR)) {
    for (size_t n = 0; n < file.lines.size(); ++n) {
      const std::string& line = file.lines[n];
      const size_t at = line.find("ResetProcessState(");
      if (at == std::string::npos || file.rel == "store/process_state.h" || file.rel == "store/process_state.cpp") {
        continue;
      }
      ADD_FAILURE() << file.rel << ":" << n + 1 << " resets the process state";
    }
  }
}

TEST(Layers, TheDiagramShowsTheSameOrder) {
  EXPECT_EQ(DocumentedLayers(fs::path(EK_SOURCE_DIR) / "docs/layers.md"), AllowedIncludes())
      << "docs/layers.md and this test's table disagree";
}

}  // namespace
