// EK: structural analysis of beam and column cross-sections.
//
// The window shell is not built yet: the program starts the application layer
// on the console, reads the document named on the command line (or, without
// one, the start-up import file), says what the document holds and ends.
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/cp1252.h"
#include "platform/folders.h"
#include "bridge/bridge.h"
#include "shell/core/console_backend.h"
#include "store/box.h"
#include "store/document.h"
#include "store/element_record.h"
#include "store/files.h"
#include "store/gv_block.h"
#include "store/messages.h"
#include "store/startup.h"
#include "store/ucstring.h"

namespace {

std::string Utf8(std::string_view ansi) { return ek::platform::Cp1252ToUtf8(ansi); }

std::string Utf8(const char16_t* text, int32_t capacity) {
  return Utf8(ek::platform::Utf16ToCp1252(std::u16string_view(text, static_cast<size_t>(ek::LenUCString(text, capacity)))));
}

std::string Text(int32_t id) {
  char16_t text[256];
  const int32_t n = ek::LoadUCString(id, text, 256);
  return Utf8(ek::platform::Utf16ToCp1252(std::u16string_view(text, static_cast<size_t>(n))));
}

// The start-up changes the current folder: a relative name is taken from the
// folder the program was started in.
std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  return ek::platform::CurrentFolder() + "/" + path;
}

// Opens, checks and reads a document file; 0 when it was read.
int32_t OpenDocument(const std::string& path) {
  ek::FileHandle handle = 0;
  ek::OpenFile(handle, path.c_str(), ek::kOpenExisting, ek::kRead);
  if (handle == 0) {
    ek::MsgBoxText(18517, ek::kBoxError, path.c_str(), ek::kPathRecordSize);
    return 1;
  }
  int32_t refuse = 1;
  ek::CheckDocFile(handle, path.c_str(), 1, refuse);
  int32_t error = refuse;
  if (refuse == 0) {
    ek::FileHandle temp = 0;
    ek::LoadDOC(handle, temp, error);
  }
  ek::CloseFile(handle, path.c_str(), 0);
  return error;
}

void DescribeDocument() {
  std::printf("Titolo: %s\n", Utf8(ek::DocumentTitle(), ek::kTitleUnits).c_str());
  for (int32_t group = 1; group <= 6; ++group) {
    int32_t code = 0;
    ek::GetCodeGSez(group, code);
    int32_t size = 0, items = 0, state = 0;
    const auto* element = static_cast<const ek::ElementHead*>(ek::BoxPacketGet(size, items, code, state));
    if (element == nullptr || size < static_cast<int32_t>(sizeof(ek::ElementHead))) continue;
    const char* what = group <= 3 ? "vertici" : group <= 5 ? "barre" : "cavi";
    std::printf("  %s: %s, %d %s%s\n", Text(10000 + group).c_str(), Utf8(element->name, ek::kElementTextUnits).c_str(),
                element->items, what, ek::IsGroupPresent(group) ? "" : " (non presente)");
  }
  std::printf("  %d pacchetti di dati\n", ek::DocumentBox().count);
}

}  // namespace

int main(int argc, char** argv) {
  ek::InstallBridgeBackend(&ek::ConsoleBridgeBackend());
  std::string document;
  std::string commandLine = argc > 0 ? argv[0] : "EK";
  for (int i = 1; i < argc; ++i) commandLine += std::string(" ") + argv[i];
  if (argc > 1) document = AbsolutePath(ek::platform::Utf8ToCp1252(argv[1]));

  ek::StartupEnvironment environment;
  environment.commandLine = ek::platform::Utf8ToCp1252(commandLine);
  ek::ProgramStartup(0, environment);
  const ek::GVBlock& gv = ek::GV();
  std::printf("%s\n", Utf8(ek::ReportBanner(), 128).c_str());
  std::printf("Cartella del programma: %s/%s\n", Utf8(gv.programParent.text).c_str(), Utf8(gv.programName.text).c_str());
  std::printf("Cartella corrente: %s\n", Utf8(ek::platform::CurrentFolder()).c_str());
  std::printf("Cartella dati del visualizzatore: %s (esecuzione %d)\n", Utf8(gv.viewerDataFolder.text).c_str(),
              gv.drawingCounter);

  ek::FileHandle none = 0;
  ek::NewDocument(none);
  if (!document.empty()) {
    std::printf("Documento: %s\n", Utf8(document).c_str());
    if (OpenDocument(document) != 0) std::printf("Il documento non è stato letto: documento nuovo.\n");
  } else {
    int32_t flag = 0;
    ek::LoadStartupDocument(flag);
    if (flag != 0) std::printf("Nessun documento indicato: documento nuovo.\n");
  }
  DescribeDocument();
  std::printf("EK has no window yet: this build reads documents and reports on the console only.\n");
  ek::CloseDocument();
  return 0;
}
