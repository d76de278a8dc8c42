/*
 * Turns the bytes of a drawing file into a VexDrawing, or into an error with a line number and a
 * reason. ReadVexFile loads the bytes and passes them to ParseVexFile, which cuts them into lines
 * and lets a Parser walk them from front to back with a single cursor. A failed check throws a
 * Refusal, which ParseVexFile catches; the drawing is built in a local and moved out on success.
 * Lines, rows and fields are views into the caller's bytes, so these must outlive the parse, while
 * the texts kept in the drawing are copies.
 */
#include "viewer/vexfile/vex_file.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <utility>

namespace ek::vexfile {
namespace {

constexpr std::string_view kStart = "START_GRAPHIC_INTERMEDIATE_FILE";
constexpr std::string_view kEnd = "END_GRAPHIC_INTERMEDIATE_FILE";
// Stands twice in a file: on the third line, and again before kEnd, where it tells Run that no
// further entity or style follows.
constexpr std::string_view kProgram = "Drafmont";
constexpr size_t kMaxFileBytes = size_t{256} << 20;

// Where parsing stopped: thrown inside, turned into the VexError outside.
struct Refusal {
  int32_t line;
  std::string what;
};

// Being noreturn, it lets checks stand as plain statements: the code after a Refuse may rely on
// the condition that was tested.
[[noreturn]] void Refuse(int32_t line, std::string what) { throw Refusal{line, std::move(what)}; }

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Compares against ASCII directly; std::isdigit is undefined for negative char values, which bytes
// above 0x7F can be.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// ---- fields ------------------------------------------------------------------

// An integer field: "-" and digits without leading zeros, within 32 bits.
bool IntegerField(std::string_view s, int32_t& value) {
  std::string_view digits = s;
  if (!digits.empty() && digits[0] == '-') digits.remove_prefix(1);
  // With at most ten digits the sum below stays under 10,000,000,000, so a long long cannot
  // overflow before the range test.
  if (digits.empty() || digits.size() > 10 || !std::all_of(digits.begin(), digits.end(), IsDigit)) return false;
  // "0" passes; "007" fails by its length, and "-0" fails because its one digit is shorter than
  // the whole field.
  if (digits[0] == '0' && (digits.size() > 1 || digits.size() != s.size())) return false;
  long long v = 0;
  for (char c : digits) v = v * 10 + (c - '0');
  if (s[0] == '-') v = -v;
  // Tested after the sign is applied, so that -2147483648 is accepted while 2147483648 is refused.
  if (v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

// A real field: "d...d.dddddddd" (at most 11 integer digits, no leading zero)
// or "d.ddddddddE+dd" (first digit not 0), each with an optional "-"; or the
// zero "0.00000000". The exponent may have three digits ("E+ddd", the first
// not 0): the program writes so the magnitudes of 1e100 and more.
bool RealField(std::string_view s, double& value) {
  std::string_view body = s;
  if (!body.empty() && body[0] == '-') body.remove_prefix(1);
  const size_t point = body.find('.');
  // Refusing an empty integer part here also makes the whole[0] below a valid access.
  if (point == std::string_view::npos || point == 0) return false;
  const std::string_view whole = body.substr(0, point);
  const std::string_view rest = body.substr(point + 1);
  if (!std::all_of(whole.begin(), whole.end(), IsDigit)) return false;
  bool ok = false;
  // The length of what follows the point picks the form: 8 decimals for the fixed one, 12 or 13
  // characters for decimals, "E", sign and exponent. So "12.50000000" is fixed, while "0.50000000"
  // is refused and must be written "5.00000000E-01". "-0.00000000" fails because body is shorter
  // than s.
  if (rest.size() == 8 && std::all_of(rest.begin(), rest.end(), IsDigit)) {
    // Fixed form.
    ok = whole.size() <= 11 && (whole[0] != '0' || (whole.size() == 1 && rest == "00000000" && body.size() == s.size()));
  } else if ((rest.size() == 12 || rest.size() == 13) && whole.size() == 1 && whole[0] != '0') {
    const std::string_view decimals = rest.substr(0, 8);
    const std::string_view exponent = rest.substr(10);
    ok = std::all_of(decimals.begin(), decimals.end(), IsDigit) && rest[8] == 'E' && (rest[9] == '+' || rest[9] == '-') &&
         std::all_of(exponent.begin(), exponent.end(), IsDigit) && (exponent.size() == 2 || exponent[0] != '0');
  }
  if (!ok) return false;
  // The form alone is not enough: "1.00000000E+999" has the right shape but is out of a double's
  // range, so from_chars reports an error and the field is refused.
  const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
  return result.ec == std::errc() && result.ptr == s.data() + s.size();
}

// ---- style values --------------------------------------------------------------

enum class StyleForm { kName, kColour, kSize, kCount };

// Decides by the code alone, whatever block the row stands in. A code not listed here is a count,
// so a new code for a name or a size must be added above or its values will be refused.
StyleForm FormOf(std::string_view code) {
  if (code == "NS" || code == "NF" || code == "NA" || code == "NU") return StyleForm::kName;
  if (code == "C1" || code == "C2") return StyleForm::kColour;
  for (std::string_view size : {"sp", "lc", "hc", "dm", "ms", "fc", "py"}) {
    if (code == size) return StyleForm::kSize;
  }
  return StyleForm::kCount;
}

// Up to `most` digits, right-aligned with blanks: "255", " 90", "  9".
bool CountText(std::string_view s, size_t most, uint32_t& value) {
  // Skips leading blanks only: a blank after or between the digits stays in the rest and fails the
  // digit test. An empty or all-blank text has no first character to find and is refused.
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  const std::string_view digits = s.substr(first);
  // Callers pass a limit of 5 or 8 digits, so the largest number is 99,999,999 and the uint32_t
  // below cannot wrap.
  if (digits.size() > most || !std::all_of(digits.begin(), digits.end(), IsDigit)) return false;
  value = 0;
  for (char c : digits) value = value * 10 + static_cast<uint32_t>(c - '0');
  return true;
}

// "+", one to three digits, then "." and one to eight decimals, or nothing.
bool SizeText(std::string_view s) {
  if (s.size() < 2 || s[0] != '+') return false;
  const std::string_view body = s.substr(1);
  const size_t point = body.find('.');
  // Without a point, find gives npos and substr takes the whole body, so "+1" needs no case of its
  // own. "+.5" fails on the empty integer part and "+1." on the empty decimals.
  const std::string_view whole = body.substr(0, point);
  const std::string_view decimals = point == std::string_view::npos ? std::string_view() : body.substr(point + 1);
  if (whole.empty() || whole.size() > 3 || !std::all_of(whole.begin(), whole.end(), IsDigit)) return false;
  if (point == std::string_view::npos) return true;
  return !decimals.empty() && decimals.size() <= 8 && std::all_of(decimals.begin(), decimals.end(), IsDigit);
}

constexpr uint32_t kLargestColour = 0xFFFFFF;

// What is wrong with the value of a style row of the code; empty when it is
// of the code's form.
std::string StyleValueFault(std::string_view code, std::string_view value) {
  uint32_t number = 0;
  switch (FormOf(code)) {
    case StyleForm::kName: return {};
    case StyleForm::kColour:
      // Eight digits are allowed because the largest colour, 16777215, has eight. CountText runs
      // first and fails on an empty value, so value[0] is there to look at; the blank test then
      // refuses the right-aligned padding that counts may have.
      if (CountText(value, 8, number) && value[0] != ' ' && number <= kLargestColour) return {};
      return Quoted(value) + " is not a colour of 24 bits";
    case StyleForm::kSize:
      if (SizeText(value)) return {};
      return Quoted(value) + " is not a size (a \"+\", digits and decimals)";
    case StyleForm::kCount:
      if (CountText(value, 5, number)) return {};
      return Quoted(value) + " is not a count of at most five digits";
  }
  return {};
}

// Uses the same check as the parser's StyleRows, so a style the parser accepted also passes
// StyleIsValid as long as its rows are unchanged.
bool RowsAreValid(const std::vector<VexStyleRow>& rows) {
  return std::all_of(rows.begin(), rows.end(),
                     [](const VexStyleRow& row) { return StyleValueFault(row.code, row.value).empty(); });
}

// ---- lines -------------------------------------------------------------------

// The file's lines, each ended by CR LF.
std::vector<std::string_view> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t k = 0; k < bytes.size(); ++k) {
    const auto number = static_cast<int32_t>(lines.size() + 1);
    if (bytes[k] == '\n') Refuse(number, "a line feed without a carriage return before it");
    if (bytes[k] != '\r') continue;
    if (k + 1 >= bytes.size() || bytes[k + 1] != '\n') Refuse(number, "a carriage return without a line feed after it");
    lines.push_back(bytes.substr(start, k - start));
    start = k + 2;
    // Steps over the line feed of the pair, so the test for '\n' above sees only a bare one. For
    // "a\r\nb\r\n" the first line is cut at k = 1, start becomes 3, and the loop goes on at k = 3.
    ++k;
  }
  if (start < bytes.size()) Refuse(static_cast<int32_t>(lines.size() + 1), "the last line has no line end");
  return lines;
}

// One row: two letters, then a blank and the value, or nothing.
struct Row {
  std::string_view code;
  std::string_view value;
  bool hasValue = false;
};

// "HM 1" gives the code "HM" and the value "1". "HM" alone has no value, while "HM" with one blank
// after it has a value that is empty; callers treat these two differently. The row is left
// untouched when the line does not split.
bool SplitRow(std::string_view line, Row& row) {
  if (line.size() < 2 || line[0] == ' ' || line[1] == ' ') return false;
  if (line.size() > 2 && line[2] != ' ') return false;
  row.code = line.substr(0, 2);
  row.hasValue = line.size() > 2;
  row.value = row.hasValue ? line.substr(3) : std::string_view();
  return true;
}

// Whole lines, compared exactly, including the two blanks after FILL. A name added here also needs
// a branch in Parser::Entity, whose last else reads whatever is left as a FILL.
const std::set<std::string_view, std::less<>> kEntityNames = {
    "LINE", "RTEXT", "POLYLINE", "DIMENSION", "POINT", "FILL  !!! Solid", "FILL  !!! Lines", "SURFACE"};

// The style kinds by reference code, with their style numbers.
struct StyleKindInfo {
  std::string_view code;
  std::string_view keyword;
  int32_t first;
  int32_t last;
};
// References indexes this table by VexStyleKind, so the order must stay that of the enum. The
// ranges are inclusive, ascending and do not overlap, so a number belongs to one kind; as Style
// demands ascending numbers, the blocks of a file also come in this order of kinds.
constexpr StyleKindInfo kStyleKinds[6] = {
    {"HC", "COLOR", 2, 13},      {"HL", "LINE", 22, 31}, {"HT", "TEXT", 42, 44},
    {"HQ", "DIMENSION", 62, 62}, {"HF", "FILL", 82, 82}, {"HP", "POINT", 102, 106},
};

// The codes each style block may hold after its name, and its sub-blocks.
struct StyleGrammar {
  std::set<std::string_view, std::less<>> codes;
  std::map<std::string_view, std::set<std::string_view, std::less<>>, std::less<>> subBlocks;
  // The exact total of sub-blocks, not the number of types: a DIMENSION needs 8 drawn from its 5
  // types, so types may repeat.
  size_t subBlockCount;
};

const std::map<std::string_view, StyleGrammar, std::less<>>& StyleGrammars() {
  // Built on the first call and kept for the program's life, so iterators from one call can be
  // compared with end() from another, as Style does.
  static const std::map<std::string_view, StyleGrammar, std::less<>> grammars = {
      {"COLOR", {{"C1", "C2"}, {}, 0}},
      {"LINE", {{"TY", "MD", "sp", "lc", "P1", "P2"}, {}, 0}},
      {"TEXT", {{"TY", "MD", "hc", "BC", "PB", "NF"}, {}, 0}},
      {"DIMENSION",
       {{"dm", "TY", "MD", "L1", "L3", "L4", "L5", "L8", "L9", "T1", "T2", "T3", "T4", "T5", "T8", "T9", "Tb", "Tc",
         "Te", "Tf", "Th", "Ti", "Tk", "Tl"},
        {{"SG", {"HK", "M1", "ME", "L2", "L3", "C1", "C2"}},
         {"MK", {"HK", "TY", "MD", "D1", "D2", "D3", "D4", "C1", "C2"}},
         {"ST", {"TY", "MD", "hc", "BC", "PB", "NF"}},
         {"UL", {"ms", "CU", "FM", "ND", "NA", "NU"}},
         {"UA", {"ms", "CU", "DS", "ND", "NA"}}},
        8}},
      {"FILL", {{"dm", "MD"}, {{"LF", {"HK", "TY", "MD", "NI", "NL", "fc", "py"}}}, 1}},
      {"POINT", {{"dm", "TY", "MD", "F1", "F2"}, {}, 0}},
  };
  return grammars;
}

// ---- the parser ----------------------------------------------------------------

class Parser {
 public:
  explicit Parser(std::vector<std::string_view> lines) : lines_(std::move(lines)) {}

  // Reads the fixed opening lines and the header, then one separator and one block per pass until
  // the closing lines. The order is entities and layers first, styles after them, then the end.
  void Run(VexDrawing& out) {
    ExpectLine("");
    ExpectLine("<>");
    ExpectLine(kProgram);
    ExpectLine(kStart);
    Separator();
    if (!AtLine("MODULE")) Refuse(Number(), "the header entity MODULE must come first");
    Header(out.header);
    for (;;) {
      Separator();
      const int32_t line = Number();
      if (AtEnd()) Refuse(line, "the file ends without " + std::string(kEnd));
      const std::string_view name = lines_[at_];
      if (name == kProgram) {
        ++at_;
        ExpectLine(kEnd);
        if (!AtEnd()) Refuse(Number(), "bytes after " + std::string(kEnd));
        break;
      }
      if (name == "STYLE") {
        Style(out);
        continue;
      }
      // The first stored style closes the entity part: from then on only further styles or the
      // closing lines are accepted.
      if (!out.styles.empty()) Refuse(line, "an entity after the style blocks");
      if (name == "LAYER") {
        Layer(out);
      } else if (kEntityNames.count(name) != 0) {
        Entity(out);
      } else {
        Refuse(line, "unknown entity " + Quoted(name));
      }
    }
    // References can be checked only now, because the style blocks stand after the entities that
    // name them. The line kept with each number lets the error point at the reference.
    for (const auto& [number, line] : references_) {
      if (out.Style(number) == nullptr) Refuse(line, "style " + std::to_string(number) + " has no style block");
    }
  }

 private:
  // The 1-based number of the line at the cursor. At the end it is one past the last line, the
  // place where something was still expected.
  int32_t Number() const { return static_cast<int32_t>(at_ + 1); }
  bool AtEnd() const { return at_ >= lines_.size(); }
  bool AtLine(std::string_view text) const { return !AtEnd() && lines_[at_] == text; }

  void ExpectLine(std::string_view text) {
    if (!AtLine(text)) {
      Refuse(Number(), AtEnd() ? "the file ends where " + Quoted(text) + " belongs" : "expected " + Quoted(text));
    }
    ++at_;
  }

  // The separator before an entity or a style block: an empty line and "<>".
  void Separator() {
    if (AtEnd()) Refuse(Number(), "the file ends without " + std::string(kEnd));
    const std::string_view line = lines_[at_];
    // Readers of optional rows consume nothing when the code differs, so an unknown row, or one
    // out of order, stays at the cursor until the code gets here. This is where such rows are
    // refused, with a message chosen by what the line looks like.
    if (!line.empty()) {
      if (kEntityNames.count(line) != 0 || line == "LAYER" || line == "STYLE" || line == kProgram || line == "<>") {
        Refuse(Number(), "the separator is missing before " + Quoted(line));
      }
      Row row;
      if (SplitRow(line, row)) Refuse(Number(), "unknown code " + Quoted(row.code) + " here");
      Refuse(Number(), "unexpected line " + Quoted(line));
    }
    ++at_;
    ExpectLine("<>");
  }

  // The next line as a row of the code; false (nothing consumed) when it is another.
  bool NextIs(std::string_view code, Row& row) const {
    // Fills the row for any line that splits, even one with another code, so callers may use it
    // only after a true result. The cursor does not move; that is left to the caller.
    return !AtEnd() && SplitRow(lines_[at_], row) && row.code == code;
  }

  void Code(std::string_view code) {
    Row row;
    if (!NextIs(code, row) || row.hasValue) Refuse(Number(), "expected the row " + Quoted(code));
    ++at_;
  }

  // Like Code, but an absent row is no error, which lets loops run while a marker such as "RE" or
  // "<<" follows.
  bool OptionalCode(std::string_view code) {
    Row row;
    if (!NextIs(code, row) || row.hasValue) return false;
    ++at_;
    return true;
  }

  // An optional row with a value; returns it and moves on.
  bool Value(std::string_view code, std::string_view& value) {
    Row row;
    if (!NextIs(code, row)) return false;
    // A row with a blank and nothing after it passes this test with an empty value. Int and Real
    // then refuse the empty text, while Text keeps it.
    if (!row.hasValue) Refuse(Number(), "the row " + Quoted(code) + " has no value");
    value = row.value;
    ++at_;
    return true;
  }

  // Returns false and leaves value alone when the row is absent, so the caller's default of 0
  // stands. A written 0 is refused: zero is expressed by leaving the row out.
  bool Int(std::string_view code, int32_t& value) {
    std::string_view text;
    if (!Value(code, text)) return false;
    // Value has already moved the cursor on, so the row at fault is Number() - 1.
    if (!IntegerField(text, value) || value == 0) Refuse(Number() - 1, Quoted(text) + " is not an integer field");
    return true;
  }

  bool Real(std::string_view code, double& value) {
    std::string_view text;
    if (!Value(code, text)) return false;
    if (!RealField(text, value) || value == 0.0) Refuse(Number() - 1, Quoted(text) + " is not a real field");
    return true;
  }

  bool Text(std::string_view code, std::string& value) {
    std::string_view text;
    if (!Value(code, text)) return false;
    value = std::string(text);
    return true;
  }

  // A comma-joined list of exactly `count` places, an empty place a 0.
  template <typename T, typename Field>
  void ListOf(std::string_view text, int32_t line, T* values, size_t count, Field field, std::string_view what) {
    size_t start = 0;
    for (size_t k = 0; k < count; ++k) {
      const size_t comma = text.find(',', start);
      const bool last = k + 1 == count;
      // One test catches both wrong lengths: too few places leave a place before the last without
      // a comma, and too many leave a comma after the last. With count 3, ",2.50000000," gives 0,
      // 2.5 and 0.
      if (last != (comma == std::string_view::npos)) {
        Refuse(line, Quoted(text) + " is not a list of " + std::to_string(count) + " " + std::string(what) + "s");
      }
      const std::string_view place = text.substr(start, last ? std::string_view::npos : comma - start);
      values[k] = T{};
      // A zero must be left empty, so a place that reads as 0 is refused just like one that is no
      // number.
      if (!place.empty() && (!field(place, values[k]) || values[k] == T{})) {
        Refuse(line, Quoted(place) + (what == "integer" ? " is not an " : " is not a ") + std::string(what) + " field");
      }
      start = comma + 1;
    }
  }

  template <size_t N>
  bool RealList(std::string_view code, std::array<double, N>& values) {
    std::string_view text;
    if (!Value(code, text)) return false;
    ListOf(text, Number() - 1, values.data(), N, RealField, "real");
    return true;
  }

  // A row of reals without code.
  Point3 Step() {
    // Such a row has no code to recognise it by, so this may be called only where the grammar
    // demands one. The row ",," is a valid step of zeros.
    if (AtEnd()) Refuse(Number(), "the file ends where a row of three reals belongs");
    Point3 p{};
    ListOf(lines_[at_], Number(), p.data(), 3, RealField, "real");
    ++at_;
    return p;
  }

  // A row of 1-10 integers without code.
  std::vector<int32_t> Integers(size_t count) {
    // An empty place comes back as 0 without a refusal, so callers must test the numbers; Surface
    // does so with its tests for values below 1.
    if (AtEnd()) Refuse(Number(), "the file ends where a row of integers belongs");
    std::vector<int32_t> values(count);
    ListOf(lines_[at_], Number(), values.data(), count, IntegerField, "integer");
    ++at_;
    return values;
  }

  // The codes are tried in this fixed order and may each be missing, which is why the results are
  // ignored. A row out of order is not picked up later but refused by the next Separator.
  void Header(VexHeader& h) {
    ExpectLine("MODULE");
    ExpectLine("DISEGNO");
    Text("NM", h.title);
    Int("HM", h.hm);
    Int("LM", h.lm);
    Int("DM", h.dm);
    Int("VM", h.vm);
    Int("PM", h.pm);
    Int("IM", h.im);
    RealList("PP", h.pp);
    Real("DF", h.df);
    Real("DT", h.dt);
    RealList("PI", h.pi);
    RealList("DI", h.di);
  }

  void Layer(VexDrawing& out) {
    VexLayer layer;
    layer.line = Number();
    ++at_;
    Int("HM", layer.hm);
    Int("HL", layer.number);
    Text("LN", layer.name);
    out.layers.push_back(std::move(layer));
  }

  // The references of an entity, in the order of the kinds; `allowed` holds
  // the kinds this entity may refer to.
  void References(VexEntity& e, std::initializer_list<VexStyleKind> allowed) {
    // Int looks only at the line under the cursor, so `allowed` must list the kinds in the order
    // the file writes them. A missing reference leaves 0 in e.styles.
    for (VexStyleKind kind : allowed) {
      const StyleKindInfo& info = kStyleKinds[kind];
      int32_t number = 0;
      if (!Int(info.code, number)) continue;
      // Checks the kind, not the existence: "HC 14" is refused here because colours run from 2 to
      // 13, while "HC 5" is noted for the check at the end of Run.
      if (number < info.first || number > info.last) {
        Refuse(Number() - 1, "style number " + std::to_string(number) + " is not one of " + std::string(info.keyword));
      }
      e.styles[static_cast<size_t>(kind)] = number;
      references_.emplace(number, Number() - 1);
    }
  }

  // "RE" steps from the last point.
  void Steps(VexEntity& e) {
    // Needs at least one point in e.points, because back() is read; both callers store the first
    // point before. From (1, 0, 0) the steps (2, 0, 0) and (0, 3, 0) give (3, 0, 0) and (3, 3, 0).
    while (OptionalCode("RE")) {
      const Point3 step = Step();
      const Point3& last = e.points.back();
      // The new point is complete before push_back can move the storage that `last` refers to.
      e.points.push_back({last[0] + step[0], last[1] + step[1], last[2] + step[2]});
    }
  }

  void Entity(VexDrawing& out) {
    VexEntity e;
    e.line = Number();
    e.name = std::string(lines_[at_]);
    ++at_;
    Int("HM", e.hm);
    Int("HO", e.ho);
    Int("LY", e.layer);
    RealList("sr", e.sr);
    const Point3 origin = {e.sr[0], e.sr[1], e.sr[2]};
    // A view into e.name, so e must not be moved or renamed until the branches below are done.
    const std::string_view name = e.name;
    if (name == "LINE") {
      Code("PT");
      const Point3 step = Step();
      e.points = {origin, {origin[0] + step[0], origin[1] + step[1], origin[2] + step[2]}};
      References(e, {kColour, kLineType});
    } else if (name == "RTEXT") {
      Real("ms", e.ms);
      Int("LG", e.anchor);
      // The text row is required, unlike the rows before it, though its value may be empty.
      if (!Text("TX", e.text)) Refuse(Number(), "expected the row \"TX\"");
      References(e, {kColour, kTextStyle});
    } else if (name == "POLYLINE") {
      e.points = {origin};
      Steps(e);
      References(e, {kColour, kLineType});
    } else if (name == "DIMENSION") {
      Real("ds", e.ds);
      Real("ms", e.ms);
      Int("TQ", e.tq);
      while (OptionalCode("<<")) {
        Code("PT");
        // Set back to 0 for each point, so a point without "xp" adds 0 to the chain rather than
        // the value of the one before. The "yp" row is read to get past it and is not kept.
        double xp = 0.0, yp = 0.0;
        Real("xp", xp);
        Real("yp", yp);
        Code(">>");
        e.chain.push_back(xp);
      }
      References(e, {kDimension});
    } else if (name == "POINT") {
      Real("ms", e.ms);
      References(e, {kColour, kPoint});
    } else if (name == "SURFACE") {
      Surface(e);
    } else {  // FILL
      Real("ms", e.ms);
      Int("FT", e.ft);
      Code("<<");
      ExpectLine("Polyline");
      // The outline has its own "sr" row, apart from the entity's; its first three numbers start
      // the chain of steps, and without the row the chain starts at zero.
      std::array<double, 6> sr = {};
      RealList("sr", sr);
      e.points = {{sr[0], sr[1], sr[2]}};
      Steps(e);
      Code(">>");
      References(e, {kColour, kFill});
      // This block may follow the references. Its presence sets directColour even when C1 and C2
      // are left out and stay 0.
      if (OptionalCode("<<")) {
        Code("SC");
        Int("C1", e.c1);
        Int("C2", e.c2);
        Code(">>");
        e.directColour = true;
      }
    }
    out.entities.push_back(std::move(e));
  }

  void Surface(VexEntity& e) {
    Int("FT", e.ft);
    Code("PT");
    // Taken before Integers moves the cursor, so that a refusal names the row with the count.
    const int32_t vertexLine = Number();
    const int32_t vertices = Integers(1)[0];
    if (vertices < 1) Refuse(vertexLine, "a surface needs at least one vertex");
    // Each vertex is kept as written, neither added to the one before nor to "sr". The vector
    // grows row by row, so a count far too large runs into a refusal instead of one huge
    // allocation.
    for (int32_t v = 0; v < vertices; ++v) e.points.push_back(Step());
    Code("FC");
    const int32_t faceLine = Number();
    const int32_t faces = Integers(1)[0];
    if (faces < 1) Refuse(faceLine, "a surface needs at least one face");
    int32_t size = 0;
    while (Int("fn", size)) {
      if (static_cast<int32_t>(e.faces.size()) == faces) Refuse(Number() - 1, "more faces than the surface counts");
      if (size < 1) Refuse(Number() - 1, "a face needs at least one vertex");
      std::vector<int32_t> face;
      while (static_cast<int32_t>(face.size()) < size) {
        const int32_t line = Number();
        // A face's numbers are written ten to a row, with the rest on the last row: a face of 23
        // vertices takes rows of 10, 10 and 3.
        const size_t count = static_cast<size_t>(std::min(size - static_cast<int32_t>(face.size()), 10));
        for (int32_t number : Integers(count)) {
          // The numbers are 1-based and must lie within the vertices already read, since the
          // drawing code uses them as indices after subtracting 1.
          if (number < 1 || number > vertices) Refuse(line, "vertex " + std::to_string(number) + " is not on the surface");
          face.push_back(number);
        }
      }
      e.faces.push_back(std::move(face));
    }
    References(e, {kColour, kLineType});
  }

  void StyleRows(std::vector<VexStyleRow>& rows, const std::set<std::string_view, std::less<>>& codes) {
    Row row;
    // Stops without consuming at a block marker, at the end, or at a line that is no row, such as
    // the empty line of a separator; the caller decides whether that is right. Rows may come in
    // any order and may repeat.
    while (!AtEnd() && SplitRow(lines_[at_], row) && row.code != "<<" && row.code != ">>") {
      if (codes.count(row.code) == 0) Refuse(Number(), "unknown code " + Quoted(row.code) + " in a style");
      if (!row.hasValue || row.value.empty()) Refuse(Number(), "the row " + Quoted(row.code) + " has no value");
      if (const std::string fault = StyleValueFault(row.code, row.value); !fault.empty()) Refuse(Number(), fault);
      rows.push_back({std::string(row.code), std::string(row.value)});
      ++at_;
    }
  }

  void Style(VexDrawing& out) {
    VexStyle style;
    style.line = Number();
    ++at_;
    if (AtEnd()) Refuse(Number(), "the file ends inside a style block");
    style.keyword = std::string(lines_[at_]);
    const auto grammar = StyleGrammars().find(style.keyword);
    if (grammar == StyleGrammars().end()) Refuse(Number(), "unknown style kind " + Quoted(style.keyword));
    ++at_;
    int32_t hm = 0;
    if (!Int("HM", hm) || hm != 1) Refuse(Number(), "expected the row \"HM 1\"");
    std::string_view hs;
    if (!Value("HS", hs)) Refuse(Number(), "expected the row \"HS\"");
    // The number is right-aligned in exactly three characters: "  2", " 42" or "102". The blanks
    // are cut off here because IntegerField accepts none.
    const size_t digits = hs.find_first_not_of(' ');
    if (hs.size() != 3 || digits == std::string_view::npos || !IntegerField(hs.substr(digits), style.number)) {
      Refuse(Number() - 1, Quoted(hs) + " is not a style number in three characters");
    }
    // Every keyword in StyleGrammars also stands in kStyleKinds, so the search finds a kind and
    // the pointer is set when it is read below. Keep the two tables in step when adding a keyword.
    const StyleKindInfo* kind = nullptr;
    for (const StyleKindInfo& info : kStyleKinds) {
      if (info.keyword == style.keyword) kind = &info;
    }
    if (style.number < kind->first || style.number > kind->last) {
      Refuse(Number() - 1, "style number " + std::to_string(style.number) + " is not one of " + style.keyword);
    }
    // Strictly ascending numbers rule out duplicates, so a lookup by number has at most one match
    // in a parsed drawing.
    if (!out.styles.empty() && style.number <= out.styles.back().number) {
      Refuse(Number() - 1, "style " + std::to_string(style.number) + " out of order or written twice");
    }
    if (!Text("NS", style.name)) Refuse(Number(), "expected the row \"NS\"");
    StyleRows(style.rows, grammar->second.codes);
    while (OptionalCode("<<")) {
      VexSubBlock sub;
      if (AtEnd()) Refuse(Number(), "the file ends inside a style block");
      const auto codes = grammar->second.subBlocks.find(lines_[at_]);
      if (codes == grammar->second.subBlocks.end()) Refuse(Number(), "unknown sub-block " + Quoted(lines_[at_]));
      sub.type = std::string(lines_[at_]);
      ++at_;
      StyleRows(sub.rows, codes->second);
      Code(">>");
      style.subBlocks.push_back(std::move(sub));
    }
    // Styles whose grammar has no sub-blocks need 0; for them an opening "<<" was already refused
    // above because no type matches.
    if (style.subBlocks.size() != grammar->second.subBlockCount) {
      Refuse(Number(), "a " + style.keyword + " style has " + std::to_string(grammar->second.subBlockCount) +
                           " sub-blocks");
    }
    out.styles.push_back(std::move(style));
  }

  std::vector<std::string_view> lines_;
  // Index of the next line not yet consumed; it equals the number of lines at the end.
  size_t at_ = 0;
  std::multimap<int32_t, int32_t> references_;  // style number, line
};

}  // namespace

const std::string* VexStyle::Value(std::string_view code) const {
  for (const VexStyleRow& row : rows) {
    if (row.code == code) return &row.value;
  }
  return nullptr;
}

// Judges the values alone: it does not check whether a code belongs in the block, how many
// sub-blocks there are, or the style's name and number.
bool StyleIsValid(const VexStyle& style) {
  return RowsAreValid(style.rows) && std::all_of(style.subBlocks.begin(), style.subBlocks.end(),
                                                 [](const VexSubBlock& block) { return RowsAreValid(block.rows); });
}

bool RefersToInvalidStyle(const VexDrawing& drawing, const VexEntity& entity) {
  // A number of 0 means no reference and is skipped. A number without a block does not count as
  // invalid here; the lookups of values then use their fallbacks.
  return std::any_of(entity.styles.begin(), entity.styles.end(), [&drawing](int32_t number) {
    const VexStyle* style = number > 0 ? drawing.Style(number) : nullptr;
    return style != nullptr && !StyleIsValid(*style);
  });
}

double StyleNumber(const std::string* value, double fallback) {
  if (value == nullptr) return fallback;
  uint32_t count = 0;
  // Plain digits, such as colours and counts, end here: " 90" gives 90. A size fails on its "+"
  // and goes on to the test below.
  if (CountText(*value, 8, count)) return static_cast<double>(count);
  if (!SizeText(*value)) return fallback;
  double size = 0.0;
  // Starts after the "+", because from_chars accepts no plus sign: "+0.050" gives 0.05.
  const auto [end, error] = std::from_chars(value->data() + 1, value->data() + value->size(), size);
  return error == std::errc() && end == value->data() + value->size() ? size : fallback;
}

const VexStyle* VexDrawing::Style(int32_t number) const {
  for (const VexStyle& style : styles) {
    if (style.number == number) return &style;
  }
  return nullptr;
}

bool ParseVexFile(std::string_view bytes, VexDrawing& drawing, VexError& error) {
  drawing = VexDrawing{};
  error = VexError{};
  try {
    Parser parser(SplitLines(bytes));
    // Filled apart from the caller's drawing, so a refusal halfway leaves that one empty.
    // Exceptions other than Refusal are not caught here.
    VexDrawing read;
    parser.Run(read);
    drawing = std::move(read);
    return true;
  } catch (const Refusal& refusal) {
    error.line = refusal.line;
    error.message = "line " + std::to_string(refusal.line) + ": " + refusal.what;
    return false;
  }
}

bool ReadVexFile(const std::string& path, VexDrawing& drawing, VexError& error) {
  drawing = VexDrawing{};
  error = VexError{};
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error.message = "cannot open " + path;
    return false;
  }
  std::string bytes;
  char chunk[65536];
  // The last read usually fills only part of the chunk and sets the fail state, so gcount decides
  // whether there are still bytes to take. The next read gives none and ends the loop.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.append(chunk, static_cast<size_t>(in.gcount()));
    // Checked inside the loop, so reading stops at most one chunk past the limit instead of
    // loading the whole file first.
    if (bytes.size() > kMaxFileBytes) {
      error.message = path + " is larger than a drawing file can be";
      return false;
    }
  }
  // The loop also ends on a device error; bad() tells that from the normal end of the file. The
  // error's line stays 0, as no line is at fault.
  if (in.bad()) {
    error.message = "cannot read " + path;
    return false;
  }
  return ParseVexFile(bytes, drawing, error);
}

}  // namespace ek::vexfile
