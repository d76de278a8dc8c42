#include "output/result_views.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "output/cad_drawing.h"
#include "store/document_settings.h"
#include "store/viewer_files.h"

namespace ek {
namespace {

constexpr char kSuffix[] = ", condizione di carico n. ";
constexpr char kExtension[] = ".TXT";

}  // namespace

void ResultViewTitleId(ViewKind view, int32_t& captionId) {
  const int32_t type = DocSettings().analysisType;
  captionId = 10056;
  if (view == kViewSectionStresses || IsLoadConditionView(view)) {
    if (type >= 1 && type <= 3) captionId = 10073 + type;
  } else if (view == kViewDomain2D) {
    if (type == 4) captionId = 10058;
    if (type == 5) captionId = 10059;
    if (type == 6 || type == 7) captionId = 10061;
  } else if (view == kViewDomain3D) {
    captionId = 10060;
  } else if (view == 107) {
    captionId = 10073;
  } else if (view >= 200101 && view <= 200103) {
    captionId = 10081 + (view - 200101);
  }
}

void AppendLoadConditionSuffix(char* text, int32_t& length, int32_t number, int32_t capacity) {
  const std::string suffix = kSuffix + std::to_string(number);
  const auto n = static_cast<int32_t>(suffix.size());
  if (capacity < n + 1) return;
  length = std::clamp(length, 0, capacity - 1 - n);
  std::memcpy(text + length, suffix.data(), static_cast<size_t>(n));
  length += n;
  text[length] = '\0';
}

void SanitizeFileName(char* text, int32_t length) {
  for (int32_t k = 0; k < length; ++k) {
    if (std::strchr("\"*/:<>?\\|", text[k]) != nullptr && text[k] != '\0') text[k] = '-';
  }
}

int32_t ViewDrawingTitle(ViewKind view, char* title) {
  int32_t captionId = 0;
  ResultViewTitleId(view, captionId);
  // The caption may be longer than a file name can be: room for all of it,
  // then cut.
  char stem[2 * kPathRecordSize + 16];
  int32_t length = 0;
  VexFileName(captionId, stem, static_cast<int32_t>(sizeof stem), length);
  const int32_t condition = CurrentLoadCondition();
  if (condition > 0) {
    AppendLoadConditionSuffix(stem, length, condition, kViewTitleMax + 1);
  } else {
    length = std::min(length, kViewTitleMax);
  }
  SanitizeFileName(stem, length);
  std::memcpy(title, stem, static_cast<size_t>(length));
  title[length] = '\0';
  return length;
}

void WriteViewDrawingFile(ViewKind view) {
  PathRecord folder;
  if (!DrawingFolderPath(folder)) return;
  char title[kViewTitleMax + 1];
  const int32_t length = ViewDrawingTitle(view, title);
  const std::string path = std::string(folder.text) + "/" + std::string(title, static_cast<size_t>(length)) + kExtension;
  // A path longer than a path holds cannot be created.
  if (path.size() > static_cast<size_t>(kPathRecordSize - 1)) return;
  FileHandle file = 0;
  OpenFile(file, path.c_str(), kCreateAlways, kWrite);
  if (file == 0) return;
  WriteVexDrawing(file, view, title, length);
  CloseFile(file, path.c_str(), 0);
}

void ShowResultView(CommandResult& result, ViewKind first, ViewKind second) {
  LastViewPair() = ViewPair{first, second};
  VexShowRequest request;
  request.first = 0;
  request.second = 1;
  const ViewKind views[2] = {first, second};
  for (int32_t slot = 0; slot < 2; ++slot) {
    if (views[slot] == kViewNone) continue;
    char title[kViewTitleMax + 1];
    const int32_t length = ViewDrawingTitle(views[slot], title);
    std::memcpy(request.names[slot], title, static_cast<size_t>(length));
    std::memcpy(request.names[slot] + length, kExtension, sizeof kExtension);
  }
  CleanDrawingFolder();
  WriteVexShowRequest(request);
  for (const ViewKind view : views) {
    if (view == kViewNone) continue;
    WriteViewDrawingFile(view);
    result.drawingsFlag = 1;
  }
}

}  // namespace ek
