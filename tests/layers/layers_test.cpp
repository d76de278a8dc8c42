// Each folder of the program includes only the folders below it in the layer
// order, and nothing below the windows shell includes a toolkit header. The
// order is the one docs/layers.md draws; its table is read and compared.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

using LayerTable = std::map<std::string, std::set<std::string>>;

// The folders a folder's sources may include from, itself included.
const LayerTable& AllowedIncludes() {
  static const LayerTable allowed = {
      {"platform", {"platform"}},
      {"bridge", {"bridge", "platform"}},
      {"store", {"store", "bridge", "platform", "viewer/exchange"}},
      {"engine", {"engine", "store", "bridge", "platform", "viewer/exchange"}},
      {"output", {"output", "engine", "store", "bridge", "platform", "viewer/exchange"}},
      {"input", {"input", "output", "engine", "store", "bridge", "platform", "viewer/exchange"}},
      {"shell/core",
       {"shell/core", "output", "input", "engine", "store", "bridge", "platform", "viewer/vexfile", "viewer/protocol",
        "viewer/exchange"}},
      {"shell/qt",
       {"shell/qt", "shell/core", "output", "input", "engine", "store", "bridge", "platform", "viewer/vexfile",
        "viewer/protocol", "viewer/exchange"}},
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

// Folders whose sources may not include a toolkit header.
const std::set<std::string> kToolkitFree = {"platform", "bridge", "store", "engine", "input", "output", "shell/core",
                                            "viewer/vexfile", "viewer/protocol", "viewer/exchange"};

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

struct Violation {
  std::string file;
  std::string include;
};

TEST(Layers, EachFolderIncludesOnlyTheFoldersBelowIt) {
  const fs::path root = EK_SOURCE_DIR;
  std::vector<Violation> violations;
  int files = 0;
  for (const auto& [layer, allowed] : AllowedIncludes()) {
    const fs::path folder = root / layer;
    if (!fs::exists(folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      const std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      const std::string rel = fs::relative(entry.path(), root).generic_string();
      if (LayerOf(rel) != layer) continue;  // a nested layer of its own
      ++files;
      std::ifstream in(entry.path());
      std::string line;
      while (std::getline(in, line)) {
        bool quoted = false;
        const std::string target = IncludeOf(line, quoted);
        if (target.empty()) continue;
        if (quoted) {
          // Includes relative to the file's own folder stay in its layer.
          if (target.find('/') == std::string::npos) continue;
          if (allowed.count(LayerOf(target)) == 0) violations.push_back({rel, target});
        } else if (kToolkitFree.count(layer) != 0 && IsToolkitHeader(target)) {
          violations.push_back({rel, "<" + target + ">"});
        }
      }
    }
  }
  EXPECT_GT(files, 50) << "the sources were not found under " << root;
  for (const Violation& v : violations) ADD_FAILURE() << v.file << " includes " << v.include;
}

// The engine's calculations read the document's settings only through the
// section model, which takes them once where it is built: on the workers
// nothing reads the document. Only these files reach the document's settings.
const std::set<std::string> kSettingsReaders = {
    "engine/run_settings.cpp",             // fills the model's settings from the document
    "engine/run_driver.cpp",               // the drivers of a run
    "engine/domain_driver.cpp",
    "engine/domain_eccentricity.cpp",      // the domain's additional eccentricity, a step of the driver
    "engine/data_check_preconditions.cpp", // the data check before a run
    "engine/shear.cpp",                    // the shear check's own settings
};
// The files that take a copy of the document's settings for a calculation.
const std::set<std::string> kSettingsTakers = {
    "engine/run_settings.h", "engine/run_settings.cpp",
    "engine/section_model.cpp",  // builds the model
    "engine/materials.cpp",      // the design values the reports and masks ask for
    "engine/verification.cpp",   // the checks the reports and drawings ask for
};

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
      const bool reader = kSettingsReaders.count(rel) != 0;
      bool quoted = false;
      if (IncludeOf(line, quoted) == "store/document_settings.h" && !reader && rel != "engine/run_settings.h") {
        ADD_FAILURE() << rel << ":" << number << " includes the document's settings";
      }
      if (line.find("DocSettings(") != std::string::npos && !reader) {
        ADD_FAILURE() << rel << ":" << number << " reads the document's settings";
      }
      if (line.find("DocumentRunSettings(") != std::string::npos && kSettingsTakers.count(rel) == 0) {
        ADD_FAILURE() << rel << ":" << number << " takes the document's settings: read the model's";
      }
    }
  }
  EXPECT_GT(files, 30) << "the engine's sources were not found under " << root;
}

// The solvers show no message box: each gives its message back, and the
// driver or the report that called it shows it. The ductility factors show
// the boxes after which their run goes on, where they arise.
TEST(Layers, TheSolversLeaveTheBoxesToTheirCallers) {
  const fs::path root = EK_SOURCE_DIR;
  for (const char* rel : {"engine/mta.cpp", "engine/domain2d.cpp", "engine/verification.cpp"}) {
    std::ifstream in(root / rel);
    ASSERT_TRUE(in) << rel << " was not found under " << root;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      if (line.find("MsgBox") != std::string::npos) ADD_FAILURE() << rel << ":" << number << " shows a box";
    }
  }
}

TEST(Layers, TheDiagramShowsTheSameOrder) {
  EXPECT_EQ(DocumentedLayers(fs::path(EK_SOURCE_DIR) / "docs/layers.md"), AllowedIncludes())
      << "docs/layers.md and this test's table disagree";
}

}  // namespace
