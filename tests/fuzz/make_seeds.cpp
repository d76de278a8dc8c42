// Writes the seed inputs of every fuzz corpus: files as the program's own
// writers produce them (the reference documents, units files and blocks, a
// language table, a translator file, counter and request files, section
// databases, the drawings and reports of the reference documents'
// calculations, the profile, the socket's frames, the grid's copy, the engine's
// door's models and actions) and, for the older
// document formats, files laid out as those versions wrote them.
//
// usage: ek_fuzz_seeds <corpus folder>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "commands/command_result.h"
#include "input/dispatch.h"
#include "output/report_data.h"
#include "output/report_results.h"
#include "output/result_views.h"
#include "platform/file.h"
#include "resources/string_ids.h"
#include "shell/core/app.h"
#include "shell/core/grid_clipboard.h"
#include "shell/core/main_frame_core.h"
#include "shell/core/print_layout.h"
#include "shell/core/profile.h"
#include "store/box.h"
#include "store/command_state.h"
#include "store/database.h"
#include "store/document.h"
#include "store/document_settings.h"
#include "store/file_header.h"
#include "store/gv_block.h"
#include "store/startup.h"
#include "store/units.h"
#include "store/viewer_files.h"
#include "tests/fixtures/document_files.h"
#include "tests/fixtures/reference_documents.h"
#include "tests/fuzz/fuzz_support.h"
#include "viewer/protocol/viewer_protocol.h"
#include "viewer/vexfile/vex_file.h"

namespace {

using Bytes = std::vector<uint8_t>;
std::string g_corpus;

void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
  const std::string folder = g_corpus + "/" + target;
  std::filesystem::create_directories(folder);
  std::FILE* f = std::fopen((folder + "/" + name).c_str(), "wb");
  if (f == nullptr || (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())) {
    std::fprintf(stderr, "cannot write %s/%s\n", folder.c_str(), name.c_str());
    std::exit(1);
  }
  std::fclose(f);
}

struct Out {
  Bytes b;
  Out& I(int32_t v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    b.insert(b.end(), p, p + 4);
    return *this;
  }
  Out& D(double v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    b.insert(b.end(), p, p + 8);
    return *this;
  }
  Out& U(const std::u16string& t) {
    const auto* p = reinterpret_cast<const uint8_t*>(t.data());
    b.insert(b.end(), p, p + 2 * t.size());
    return *this;
  }
  Out& Raw(const Bytes& x) {
    b.insert(b.end(), x.begin(), x.end());
    return *this;
  }
  Out& Fill(size_t n, uint8_t c = 0) {
    b.insert(b.end(), n, c);
    return *this;
  }
};

Bytes UnitsBlock() {
  std::vector<std::byte> block;
  ek::AppendUdMBlock(block);
  const auto* p = reinterpret_cast<const uint8_t*>(block.data());
  return Bytes(p, p + block.size());
}

Bytes Font() {
  const auto* p = reinterpret_cast<const uint8_t*>(&ek::PrintFont());
  return Bytes(p, p + sizeof(ek::PrintFontRecord));
}

Bytes OldHeader(int32_t format) { return Out().I(0x06050403).I(0x156B4515).I(0x2AD692D2).I(1300).I(format).I(100).b; }

Bytes Rectangle() { return Out().D(-0.15).D(-0.25).D(0.15).D(-0.25).D(0.15).D(0.25).D(-0.15).D(0.25).b; }
Bytes Strains() { return Out().D(-1e-4).D(0).D(2e-3).b; }

Bytes Packet12(int32_t code, const Bytes& data, int32_t items = 1, int32_t state = 0) {
  return Out().I(static_cast<int32_t>(data.size())).I(code).I(items).I(state).Raw(data).b;
}

Bytes Frame(int32_t format, const std::vector<Bytes>& packets) {
  Out o;
  o.Raw(OldHeader(format)).Fill(288);
  const std::u16string title = u"Trave di un tempo";
  o.I(static_cast<int32_t>(2 * title.size())).U(title).Raw(Font()).Raw(UnitsBlock());
  o.I(static_cast<int32_t>(packets.size()));
  for (const Bytes& p : packets) o.Raw(p);
  return o.b;
}

void LegacySeeds() {
  const Bytes stored = Out().I(4).U(u"ab").I(0).I(1003).I(4).I(4).D(0).D(0).D(0.3).D(0.5).Raw(Rectangle()).b;
  const Bytes row = Out().D(-5e5).D(0).D(8e4).D(0).D(0).D(0).I(3).U(u"SLU").b;
  Write("legacy2", "seed-elements-actions",
        Frame(2, {Packet12(1002, stored, 1, 1), Packet12(4102, Strains()), Packet12(4001, Out().D(-1e5).D(0).D(0).b),
                  Packet12(4002, row), Packet12(4010, Out().D(-1e6).b), Packet12(5202, Bytes(176, 7))}));
  const Bytes old = Out().I(1003).I(4).I(4).D(0).D(0).D(0.3).D(0.5).Raw(Rectangle()).Raw(Strains()).b;
  const Bytes bars = Out().I(2001).I(2).I(0).D(0.1).D(0.2).D(3e-4).D(-0.1).D(0.2).D(3e-4).Raw(Strains()).b;
  Write("legacy1", "seed-elements-actions",
        Frame(1, {Packet12(1002, old, 1, 1), Packet12(1004, bars, 1, 1), Packet12(4002, row),
                  Packet12(4001, Out().D(-1e5).D(0).D(0).b)}));
  // Format 0: the old block, font, units, then the body.
  Out body;
  const std::u16string title = u"Prova";
  body.I(static_cast<int32_t>(title.size())).U(title).Fill(8);
  Out flags;
  flags.I(1).Fill(20).I(1).I(1).I(1).Fill(820 - 36);
  body.Raw(flags.b);
  body.I(0);
  body.I(1003).I(4).I(4).I(2).U(u"cs").D(0).D(0).D(0.3).D(0.5).Raw(Strains()).Raw(Rectangle());
  body.I(0).I(0);
  body.I(2001).I(-2).I(0).I(0).Raw(Strains()).D(0.1).D(0.2).D(3e-4).D(-0.1).D(0.2).D(3e-4);
  body.I(0);
  body.D(-1000).D(5).D(0);
  body.D(-5e5).D(1).D(2).D(3).D(4).D(5).I(2).U(u"c1");
  body.D(-3e5).I(2).U(u"n1");
  body.D(-2e5).I(2).U(u"n2");
  Out file;
  file.Raw(OldHeader(0)).Fill(252 - 24);
  const int32_t length = static_cast<int32_t>(body.b.size());
  std::memcpy(file.b.data() + 208, &length, 4);
  file.Raw(Font()).Raw(UnitsBlock()).Raw(body.b);
  Write("legacy0", "seed-elements-actions", file.b);
}

// Saves the units records in force as a units file and returns its bytes.
Bytes UnitsFile() {
  const std::string path = ek::fuzz::Folder() + "/seed.UdM";
  ek::FileHandle h = 0;
  ek::OpenFile(h, path.c_str(), ek::kCreateAlways, ek::kReadWrite);
  ek::SaveUdMFile(h, path.c_str());
  ek::CloseFile(h, path.c_str(), 0);
  return ek::fuzz::ReadFile(path);
}

Bytes LanguageTable() {
  Out o;
  o.I(0x06050403).I(0x20204B45).I(0x56525115).I(100).I(0).I(0);
  struct Entry {
    int32_t id;
    std::u16string source, translation;
  };
  const Entry entries[] = {{ek::kLanguageFrench, u"Francese", u"French"},
                           {ek::kStrIncompatible, u"[\u00A7V]\nFile incompatibile.", u"[\u00A7V]\nIncompatible file."},
                           {ek::kStrBarAreaNegative, u"[\u00A7I]", u"n. [\u00A7I]"},
                           {ek::kMsgTooManyLoadConditions, u"", u""}};
  o.I(4);
  for (const Entry& e : entries) {
    o.I(static_cast<int32_t>(e.source.size())).I(static_cast<int32_t>(e.translation.size())).I(e.id);
  }
  for (const Entry& e : entries) o.U(e.source).U(e.translation);
  return o.b;
}

Bytes BytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }
std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// ---- section databases ---------------------------------------------------------

// The database form's answer: add the document's element under the name.
std::u16string g_entryName;
void AddForm(int32_t, char16_t* name, int32_t& action, int32_t& confirmed) {
  std::memset(name, 0, ek::kDbeNameSlotBytes);
  std::memcpy(name, g_entryName.data(), 2 * std::min<size_t>(g_entryName.size(), ek::kDbeNameSlotUnits - 1));
  action = ek::kDbeAdd;
  confirmed = 1;
}

// Each kind's database as the database command builds it: an empty file,
// then the element of every reference document that has one, added under
// the document's name. The control byte picks the kind, the list's entry
// and the action (see database_fuzz.cpp).
void DatabaseSeeds() {
  struct Kind {
    int32_t command, kind, packet;
    const char* name;
  };
  const Kind kinds[3] = {{10020, ek::kKindGeometry, 1002, "SEZ"},
                         {10021, ek::kKindBarLayout, 1004, "ARM"},
                         {10022, ek::kKindTendonLayout, 1006, "CAV"}};
  for (uint8_t k = 0; k < 3; ++k) {
    const std::string path = ek::fuzz::Folder() + "/seed." + kinds[k].name;
    ek::FileHeader header;
    ek::GetCodesDBE(kinds[k].kind, header);
    ek::KeyedStore empty;
    ek::KeyedStoreCreate(empty);
    ek::FileHandle h = 0;
    ek::OpenFile(h, path.c_str(), ek::kCreateAlways, ek::kReadWrite);
    ek::KeyedStoreWrite(header, empty, h);
    ek::CloseFile(h, path.c_str(), 0);
    ek::KeyedStoreFree(empty);
    const auto control = [&](uint8_t pick, uint8_t action) {
      return Bytes{static_cast<uint8_t>(k | pick << 3 | action << 6)};
    };
    Write("database", std::string("seed-") + kinds[k].name + "-empty", Out().Raw(control(0, 1)).Raw(ek::fuzz::ReadFile(path)).b);
    for (const ek::fixtures::ReferenceDocument& d : ek::fixtures::ReferenceDocuments()) {
      ek::fixtures::BuildReferenceDocument(d);
      int32_t size = 0, items = 0, state = 0;
      if (ek::BoxPacketGet(size, items, kinds[k].packet, state) != nullptr && size > 0) {
        ek::fuzz::AnswerFileDialogsWith(path);
        const std::string stem = d.file.substr(0, d.file.find('.'));
        g_entryName.assign(stem.begin(), stem.end());
        ek::ManageDBE(kinds[k].command, &AddForm);
        ek::fuzz::AnswerFileDialogsWith({});
      }
      ek::CloseDocument();
    }
    const Bytes file = ek::fuzz::ReadFile(path);
    Write("database", std::string("seed-") + kinds[k].name + "-add", Out().Raw(control(0, 1)).Raw(file).b);
    Write("database", std::string("seed-") + kinds[k].name + "-replace", Out().Raw(control(1, 2)).Raw(file).b);
    Write("database", std::string("seed-") + kinds[k].name + "-delete", Out().Raw(control(2, 3)).Raw(file).b);
  }
}

// ---- drawings, the viewer's files and reports ------------------------------------

// The calculation of each reference document, as the calculation command
// runs it (with few points), then its views as the program writes them into
// the viewer's folder, and its data and results reports. The drawings seed
// the drawing reader, the folder's files the viewer's data, the reports the
// text files.
void CalculationSeeds() {
  const std::string tree = ek::fuzz::Folder() + "/tree";
  const std::string cad = tree + "/CadFiles";
  int32_t run = 0;
  for (const ek::fixtures::ReferenceDocument& d : ek::fixtures::ReferenceDocuments()) {
    std::filesystem::remove_all(tree);
    std::filesystem::create_directories(cad);
    std::filesystem::create_directories(tree + "/Drafmont");
    ek::fixtures::BuildReferenceDocument(d);
    const std::string scratch = ek::fuzz::Folder() + "/seed-scratch.TMP";
    ek::OpenFile(ek::GV().scratchFile, scratch.c_str(), ek::kCreateAlways, ek::kReadWrite);
    const std::string banner = ek::kReportBannerText;
    for (size_t i = 0; i < banner.size(); ++i) ek::ReportBanner()[i] = static_cast<char16_t>(banner[i]);
    ek::GV().viewerDataFolder.Assign(tree.c_str());
    ek::BumpVexCounter(run);
    ek::BumpVexCounter(run);
    ek::DrawingCounter() = run;
    const ek::DocumentSettings settings = ek::DocSettings();
    ek::fuzz::RunStoredAnalysis();
    ek::ResultsFlags() = settings.calcMethod == ek::kMethodStaticProperties ? 1 : 2;
    ek::CurrentLoadCondition() = settings.calcMethod == ek::kMethodMta && settings.analysisType <= 3 ? 1 : 0;
    const std::string stem = d.file.substr(0, d.file.find('.'));

    const auto [first, second] = ek::fuzz::ViewsOf(settings);
    ek::CommandResult result;
    ek::ShowResultView(result, first, second);
    const Bytes request = ek::fuzz::ReadFile(cad + "/VexShow");
    Out folder;
    // The pointer as the build lays out a program tree.
    folder.Raw(BytesOf("/home/utente/EK\r\nDrafmont\r\n")).Fill(1);
    folder.Raw(ek::fuzz::ReadFile(tree + "/Drafmont/VexApp")).Fill(1).Raw(request);
    ek::VexShowRequest names;
    int32_t line = 0;
    if (ek::ReadVexShowRequest(names, line) != ek::VexShowRefusal::kNone) {
      std::fprintf(stderr, "the request of %s is refused\n", d.file.c_str());
      std::exit(1);
    }
    int32_t drawings = 0;
    for (const auto& name : names.names) {
      if (name[0] == '\0') continue;
      const Bytes drawing = ek::fuzz::ReadFile(cad + "/" + name);
      ek::vexfile::VexDrawing parsed;
      ek::vexfile::VexError error;
      if (!ek::vexfile::ParseVexFile(Text(drawing), parsed, error) || parsed.entities.empty()) {
        std::fprintf(stderr, "the drawing %s of %s is refused or empty: %s\n", name, d.file.c_str(),
                     error.message.c_str());
        std::exit(1);
      }
      Write("vex_drawing", "seed-" + stem + "-" + std::to_string(++drawings), drawing);
      folder.Fill(1).Raw(drawing);
    }
    Write("viewer_data", "seed-" + stem, folder.b);

    const std::string report = ek::fuzz::Folder() + "/seed-report.txt";
    ek::FileHandle out = 0;
    ek::OpenFile(out, report.c_str(), ek::kCreateAlways, ek::kReadWrite);
    ek::GV().openFile.outputFile = out;
    ek::ReportDataChapter(1);
    ek::ReportResultsChapterChecked(1);
    ek::GV().openFile.outputFile = 0;
    ek::CloseFile(out, report.c_str(), 0);
    // Control: read from the start, 5 lines a page; read from three
    // eighths, held by another, 16 lines a page.
    const Bytes text = ek::fuzz::ReadFile(report);
    Write("text_files", "seed-" + stem, Out().Raw({0x40}).Raw(text).b);
    Write("text_files", "seed-" + stem + "-held", Out().Raw({0xFB}).Raw(text).b);
    ek::CloseFile(ek::GV().scratchFile, scratch.c_str(), 0);
    ek::GV().scratchFile = 0;
    ek::CloseDocument();
  }
  std::filesystem::remove_all(tree);
}

// The profile as the program leaves it: the recent files, the main
// window's placement and the print margins.
void ProfileSeeds() {
  const std::string config = ek::fuzz::Folder() + "/config";
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  std::filesystem::remove_all(config);
  ek::RecentFileList recent;
  recent.Add("/home/utente/Travi/Pilastro.EK");
  recent.Add("/home/utente/Travi/Trave 2.EK");
  // Names the profile writes between quotes, with its escapes.
  recent.Add("/home/utente/Travi/Trave 1.EK ");
  recent.Add("/home/utente/Travi/R&S \"a\\b\"\tc\nd.EK\t");
  if (!recent.Write()) std::exit(1);
  ek::WindowPlacement placement;
  placement.showCmd = ek::kSwShowNormal;
  placement.left = 40;
  placement.top = 30;
  placement.right = 1240;
  placement.bottom = 930;
  ek::WindowPlacementStore store;
  store.SavePlacement(ek::MainFrameCore::kPlacementSection, placement);
  ek::StorePrintMargins({1500, 2000, 1500, 2000});
  ek::ProfileStore().WriteProfileIntCached("MKInput", "Priority", 1);
  if (!ek::ProfileStore().FlushProfile()) std::exit(1);
  Write("profile", "seed-end", ek::fuzz::ReadFile(ek::ProfileFilePath()));
  std::filesystem::remove_all(config);
}

// The grid's copy of rows as a paste reads it back, behind the byte that
// picks the number of fields: three fields of an action grid (two numbers
// and a description with a comma, a line break, a tab and quotes), and one
// field of descriptions alone.
void GridPasteSeeds() {
  const auto copy = [](uint8_t fields, const std::vector<std::vector<std::string>>& rows) {
    std::string text(1, static_cast<char>(fields - 1));
    for (const std::vector<std::string>& row : rows) {
      for (size_t i = 0; i < row.size(); ++i) {
        if (i > 0) text += '\t';
        text += ek::ClipboardCellText(row[i]);
      }
      text += "\r\n";
    }
    return Bytes(text.begin(), text.end());
  };
  Write("grid_paste", "seed-actions",
        copy(3, {{"1.5", "-2.00", ""}, {"0.0071", "12.25", "a,b"}, {"3", "4", "due\nrighe"}, {"5", "6", "tab\t\"q\""}}));
  Write("grid_paste", "seed-descriptions", copy(1, {{"a, b, c"}, {" "}, {"\"citata\""}, {"x\r\ny"}}));
}

// Models and actions at the engine's door: the first byte picks the model
// (bits 0-1), its analysis type (bits 2-4) and its counts (bits 5-7), three
// reals the action, then edits of a word index (2 bytes) and 8 bytes.
void EngineDoorSeeds() {
  const auto seed = [](int32_t model, int32_t type, int32_t counts, double n, double mx, double my) {
    Out o;
    o.b.push_back(static_cast<uint8_t>(model | type << 2 | counts << 5));
    return o.D(n).D(mx).D(my);
  };
  Write("engine_door", "seed-beam-n-my", seed(0, 5, 1, -500e3, 30e3, 40e3).b);
  Write("engine_door", "seed-beam-3d-tiny-moment", seed(0, 7, 1, 0.002, 0.0, 1.9e-322).b);
  Write("engine_door", "seed-allowable-3d", seed(1, 7, 1, -100e3, 0.0, 20e3).b);
  Write("engine_door", "seed-slab-levels", seed(2, 6, 2, -300e3, 10e3, 10e3).b);
  // The second bar of the concrete section moved to y = 0.3 m: word 1976,
  // its y (the bars' y after their 1000 x, from byte 7800 of the model).
  Out moved = seed(0, 4, 2, -200e3, 20e3, 0.0);
  moved.b.insert(moved.b.end(), {1976 & 0xFF, 1976 >> 8});
  Write("engine_door", "seed-beam-n-mx-bar-moved", moved.D(0.3).b);
}

// The frames of the socket: the program's requests and the viewer's
// replies, with an empty packet and a packet that is not one among them.
void FrameSeeds() {
  const auto frame = [](int32_t code, int32_t lParam) {
    ek::ViewerFrame f;
    f.code = code;
    f.lParam = lParam;
    const auto bytes = ek::EncodeViewerFrame(f);
    return Out().Raw({static_cast<uint8_t>(bytes.size())}).Raw(Bytes(bytes.begin(), bytes.end())).b;
  };
  ek::ViewerFrame probe;
  ek::ViewerReplyTo(ek::ViewerFrame{ek::ViewerMessageId(), ek::kViewerProbe, 0}, probe);
  // Control: the code of the request in bits 2-4; bit 0/1 a side hangs up.
  Write("viewer_frames", "seed-probe",
        Out().Raw({ek::kViewerProbe << 2}).Raw(frame(ek::kViewerProbe, probe.lParam)).b);
  Write("viewer_frames", "seed-hello-after-empty",
        Out().Raw({ek::kViewerHello << 2}).Raw({0}).Raw(frame(ek::kViewerHello, 0)).Raw(frame(ek::kViewerDataChanged, 0)).b);
  Write("viewer_frames", "seed-goodbye-hang-up",
        Out().Raw({ek::kViewerGoodbye << 2 | 3}).Raw({3, 'a', 'b', 'c'}).Raw(frame(ek::kViewerProbe, 0)).Raw(frame(ek::kViewerGoodbye, 0)).b);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ek_fuzz_seeds <corpus folder>\n");
    return 2;
  }
  g_corpus = argv[1];
  ek::fuzz::Begin();
  for (const ek::fixtures::ReferenceDocument& d : ek::fixtures::ReferenceDocuments()) {
    ek::fixtures::BuildReferenceDocument(d);
    const std::string path = ek::fuzz::Folder() + "/seed.EK";
    if (!ek::fixtures::SaveDocumentFile(path)) return 1;
    Write("document", "seed-" + d.file, ek::fuzz::ReadFile(path));
  }
  ek::fuzz::Begin();
  LegacySeeds();
  Write("units_file", "seed-start-up", UnitsFile());
  Write("units_block", "seed-start-up", UnitsBlock());
  ek::UnitGroupRecord(1100)->factor = 0.01;
  ek::UnitGroupRecord(1100)->format = 3;
  ek::UnitGroupRecord(1410)->format = 2;
  ek::UnitGroupRecord(1410)->digits = 8;
  ek::UnitGroupRecord(1400)->choice = 12;
  Write("units_file", "seed-changed", UnitsFile());
  Write("units_block", "seed-changed", UnitsBlock());
  Write("language_table", "seed-english", LanguageTable());
  Write("translator_file", "seed-texts", LanguageTable());
  // The start of the system's processor statistics, as the system writes
  // it, behind a byte that picks the usual tick of 10 ms.
  const std::string stat =
      std::string("\x01") + "cpu  60508 7 16867 998439 452 3 580 11 0 0\ncpu0 7436 0 2118 124917 57 0 60 1 0 0\n";
  Write("cpu_stat", "seed-stat", Bytes(stat.begin(), stat.end()));
  Write("viewer_counter", "seed-empty", {});
  const std::string counter = "EK=  1\r\nXY= 12\r\nEK= 41\r\n";
  Write("viewer_counter", "seed-runs", Bytes(counter.begin(), counter.end()));
  const std::string names = std::string("EK_007_DOMINIO.TXT") + '\0' + "notes.txt" + '\0' + "VexShow" + '\0' +
                            "EK_007_SEZIONE 2D.TXT";
  Write("viewer_folder", "seed-names", Bytes(names.begin(), names.end()));
  // A run's lock file that nobody holds (its program crashed) beside its drawing.
  const std::string locks = std::string("EK_003.LCK") + '\0' + "EK_003_SEZIONE.TXT" + '\0' + "EK_03.LCK";
  Write("viewer_folder", "seed-locks", Bytes(locks.begin(), locks.end()));
  ek::GV().viewerDataFolder.Assign(ek::fuzz::Folder().c_str());
  std::filesystem::create_directories(ek::fuzz::Folder() + "/CadFiles");
  ek::VexShowRequest request;
  std::snprintf(request.names[0], 260, "%s", "EK_007_DOMINIO RESISTENTE N-Mx-My, 2D.TXT");
  std::snprintf(request.names[1], 260, "%s", "EK_007_DOMINIO RESISTENTE N-Mx-My.TXT");
  ek::WriteVexShowRequest(request);
  Write("viewer_request", "seed-two-drawings", ek::fuzz::ReadFile(ek::fuzz::Folder() + "/CadFiles/VexShow"));
  const std::string pointer = std::string("\r\nDrafmont\r\n") + '\0' + "\xA7\xA7_First_Block__[\xA7 dati";
  Write("startup_import", "seed-exchange-file", Bytes(pointer.begin(), pointer.end()));
  const std::string strings = "# texts\n18200\t[\xC2\xA7I]\n18511\t[\xC2\xA7V]\\nFile incompatibile.\n16573\tFrancese\n";
  Write("string_table", "seed-texts", Bytes(strings.begin(), strings.end()));
  ek::fuzz::Finish();
  ek::fuzz::Begin();
  DatabaseSeeds();
  CalculationSeeds();
  ek::fuzz::Begin();
  ProfileSeeds();
  FrameSeeds();
  GridPasteSeeds();
  EngineDoorSeeds();
  ek::fuzz::Finish();
  return 0;
}
