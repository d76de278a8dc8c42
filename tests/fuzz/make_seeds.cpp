// Writes the seed inputs of every fuzz corpus: files as the program's own
// writers produce them (the reference documents, units files and blocks, a
// language table, a translator file, counter and request files) and, for the
// older document formats, files laid out as those versions wrote them.
//
// usage: ek_fuzz_seeds <corpus folder>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "store/byte_reader.h"
#include "store/document.h"
#include "store/file_header.h"
#include "store/files.h"
#include "store/units.h"
#include "store/viewer_files.h"
#include "store/gv_block.h"
#include "tests/fixtures/document_files.h"
#include "tests/fixtures/reference_documents.h"
#include "tests/fuzz/fuzz_support.h"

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
  const Entry entries[] = {{16573, u"Francese", u"French"},
                           {18511, u"[\u00A7V]\nFile incompatibile.", u"[\u00A7V]\nIncompatible file."},
                           {18441, u"[\u00A7I]", u"n. [\u00A7I]"},
                           {14290, u"", u""}};
  o.I(4);
  for (const Entry& e : entries) {
    o.I(static_cast<int32_t>(e.source.size())).I(static_cast<int32_t>(e.translation.size())).I(e.id);
  }
  for (const Entry& e : entries) o.U(e.source).U(e.translation);
  return o.b;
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
  return 0;
}
