// One name for each string and each capacity. The ids of the string table
// are declared once, by the build, in resources/string_ids.h (the name on
// the string's line of resources/strings*.txt); the capacities of the
// element records once, in store/element_record.h. These tests read every
// source of the program, its tests, benchmarks and examples and fail on a
// second declaration.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resources/string_source.h"
#include "tests/layers/source_lines.h"

namespace {

namespace fs = std::filesystem;
using ek::test::WithoutComment;

struct Source {
  std::string rel;
  std::vector<std::string> lines;  // without their "//" comments
};

// Every .h and .cpp of the repository but the string table's own folder and
// the build trees.
std::vector<Source> AllSources(const fs::path& root) {
  std::vector<Source> sources;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (name == "build" || name == "resources" || name[0] == '.')) {
      it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (!it->is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    Source source{fs::relative(it->path(), root).generic_string(), {}};
    std::ifstream in(it->path());
    std::string line;
    while (std::getline(in, line)) source.lines.push_back(WithoutComment(line));
    sources.push_back(std::move(source));
  }
  return sources;
}

// A constant declared with a number: "constexpr int32_t kName = 18100;" or the
// entry "kName = 18100," of an enum.
struct Declaration {
  std::string where;  // file:line
  std::string name;
  int64_t value = 0;
  bool countsOn = false;  // an enum entry the next entry counts on from (it has no value)
};

std::vector<Declaration> Declarations(const std::vector<Source>& sources) {
  static const std::regex kConstant(R"(\bconstexpr\s+[\w:]+\s+(k\w+)\s*=\s*(\d+)\s*;)");
  static const std::regex kEntry(R"((?:^|[{,])\s*(k\w+)\s*=\s*(\d+)\s*(?=[,}]|$))");
  static const std::regex kNextEntry(R"(^\s*,?\s*(k\w+)\s*([=,}]|$))");
  std::vector<Declaration> found;
  for (const Source& source : sources) {
    bool inEnum = false;
    for (size_t n = 0; n < source.lines.size(); ++n) {
      const std::string& line = source.lines[n];
      const std::string where = source.rel + ":" + std::to_string(n + 1);
      std::smatch m;
      if (std::regex_search(line, m, kConstant)) found.push_back({where, m[1], std::stoll(m[2])});
      const size_t open = line.find("enum");
      if (open != std::string::npos && line.find('{', open) != std::string::npos) inEnum = true;
      if (inEnum) {
        const std::string body = line.substr(line.find('{') == std::string::npos ? 0 : line.find('{'));
        for (auto it = std::sregex_iterator(body.begin(), body.end(), kEntry); it != std::sregex_iterator(); ++it) {
          Declaration d{where, (*it)[1], std::stoll((*it)[2])};
          // What follows the entry, on its line or the next.
          std::string after = body.substr(static_cast<size_t>(it->position() + it->length()));
          if (after.find_first_not_of(" \t,") == std::string::npos && n + 1 < source.lines.size()) {
            after = source.lines[n + 1];
          }
          std::smatch next;
          d.countsOn = std::regex_search(after, next, kNextEntry) && next[2] != "=";
          found.push_back(d);
        }
      }
      if (line.find('}') != std::string::npos) inEnum = false;
    }
  }
  return found;
}

std::set<int64_t> StringTableIds(const fs::path& root) {
  std::set<int64_t> ids;
  std::map<uint32_t, std::u16string> table;
  std::map<uint32_t, std::string> names;
  for (const auto& entry : fs::directory_iterator(root / "resources")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("strings", 0) != 0 || entry.path().extension() != ".txt") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    int line = 0;
    std::string error;
    EXPECT_TRUE(ek::resources::ReadStringSource(text.str(), table, names, line, error))
        << name << ":" << line << ": " << error;
  }
  for (const auto& [id, text] : table) ids.insert(id);
  return ids;
}

// Constants whose number is an id of the string table but that name no
// string: a command (its id is also the id of its prompt), the first id of
// the dynamic menu commands, a count of points.
bool NamesNoString(const std::string& name) {
  return name.rfind("kCmd", 0) == 0 || name == "kDynamicCommandFirst" || name == "kManyPoints";
}

TEST(Names, NoStringIdIsDeclaredByHand) {
  const fs::path root = EK_SOURCE_DIR;
  const std::set<int64_t> ids = StringTableIds(root);
  ASSERT_GT(ids.size(), 1000u) << "the string table was not found under " << root;
  const std::vector<Source> sources = AllSources(root);
  ASSERT_GT(sources.size(), 300u) << "the sources were not found under " << root;
  for (const Declaration& d : Declarations(sources)) {
    if (d.value < 10000 || ids.count(d.value) == 0 || NamesNoString(d.name)) continue;
    // The first of a run of ids an enum counts on (the unit names of the unit
    // dialogs) stays: its followers take their numbers from it.
    if (d.countsOn) continue;
    ADD_FAILURE() << d.where << " declares string " << d.value << " as " << d.name
                  << ": give the string a name on its line of resources/strings*.txt and use that name";
  }
}

// The names on the lines of the string table: a name is an identifier of
// the code, names one id only, and an id given in two files bears one name
// (on ids the table does not hold).
TEST(Names, TheStringTableGivesEachNameOneIdAndEachIdOneName) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    bool accepted;
    std::map<uint32_t, std::string> names;
  };
  const Case cases[] = {
      {"a named and an unnamed line", {"90100 kBlankLine\t \n90101\tx\n"}, true, {{90100, "kBlankLine"}}},
      {"the same name in two files", {"90100 kBlankLine\t \n", "90100 kBlankLine\t \n"}, true, {{90100, "kBlankLine"}}},
      {"named in one file only", {"90100\t \n", "90100 kBlankLine\t \n"}, true, {{90100, "kBlankLine"}}},
      {"not an identifier of the code", {"90100 blank\t \n"}, false, {}},
      {"a space in the name", {"90100 kBlank Line\t \n"}, false, {}},
      {"one name for two ids", {"90100 kBlankLine\t \n90101 kBlankLine\tx\n"}, false, {}},
      {"one name for two ids in two files", {"90100 kBlankLine\t \n", "90101 kBlankLine\tx\n"}, false, {}},
      {"two names for one id in two files", {"90100 kBlankLine\t \n", "90100 kEmptyLine\t \n"}, false, {}},
  };
  for (const Case& c : cases) {
    std::map<uint32_t, std::u16string> table;
    std::map<uint32_t, std::string> names;
    bool accepted = true;
    for (const std::string& file : c.files) {
      int line = 0;
      std::string error;
      accepted = accepted && ek::resources::ReadStringSource(file, table, names, line, error);
    }
    EXPECT_EQ(accepted, c.accepted) << c.what;
    if (c.accepted) {
      EXPECT_EQ(names, c.names) << c.what;
      EXPECT_EQ(table.at(90100), u" ") << c.what;
    }
  }
}

// The capacities of the element records this test guards: the one name of
// each, defined with the record in store/element_record.h; a constant of the
// same number whose name speaks of the same thing is a second name.
struct Capacity {
  int64_t value;
  const char* noun;  // in the name of a second declaration
  const char* name;
};
constexpr Capacity kGuarded[] = {
    {162, "Vertices", "kMaxVertices"},      // vertices of a polygon
    {1000, "Bars", "kMaxBars"},             // bars of a bar element or a model's bar group
    {80, "Tendons", "kMaskMaxTendons"},     // tendons the masks admit and a section model holds
    {20, "Param", "kMaxShapeParams"},       // parameter slots of a geometry element and of its shape
};

TEST(Names, EachCapacityIsDefinedOnce) {
  const std::vector<Declaration> declarations = Declarations(AllSources(EK_SOURCE_DIR));
  for (const Capacity& c : kGuarded) {
    std::vector<std::string> seen;
    for (const Declaration& d : declarations) {
      if (d.value == c.value && d.name.find(c.noun) != std::string::npos) seen.push_back(d.where + " " + d.name);
    }
    ASSERT_FALSE(seen.empty()) << c.name << " = " << c.value << " was not found";
    EXPECT_EQ(seen.size(), 1u) << c.value << " " << c.noun << " is declared " << seen.size() << " times: "
                               << ::testing::PrintToString(seen);
    EXPECT_EQ(seen.front().rfind("store/element_record.h:", 0), 0u) << seen.front();
    EXPECT_NE(seen.front().find(std::string(" ") + c.name), std::string::npos) << seen.front();
  }
}

}  // namespace
