#include "output/result_views.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "output/cad_drawing.h"
#include "platform/file.h"
#include "platform/on_unwind.h"
#include "resources/string_ids.h"
#include "store/document_settings.h"
#include "store/file_failures.h"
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
    if (type >= kAnalysisBendingXz && type <= kAnalysisBendingBiaxial) captionId = 10073 + type;
  } else if (view == kViewDomain2D) {
    if (type == kAnalysisDomainNMx) captionId = 10058;
    if (type == kAnalysisDomainNMy) captionId = 10059;
    if (type == kAnalysisDomainNMxMy2D || type == kAnalysisDomainNMxMy3D) captionId = 10061;
  } else if (view == kViewDomain3D) {
    captionId = 10060;
  } else if (view == kViewShearCheck) {
    captionId = kMaskShear;
  } else if (view >= kViewDatabaseGeometry && view <= kViewDatabaseTendonLayout) {
    captionId = 10081 + (view - kViewDatabaseGeometry);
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

bool WriteViewDrawingFile(ViewKind view) {
  PathRecord folder;
  if (!DrawingFolderPath(folder)) return false;
  char title[kViewTitleMax + 1];
  const int32_t length = ViewDrawingTitle(view, title);
  const std::string path = std::string(folder.text) + "/" + std::string(title, static_cast<size_t>(length)) + kExtension;
  // A path longer than a path holds cannot be created.
  if (path.size() > static_cast<size_t>(kPathRecordSize - 1)) return false;
  FileHandle file = 0;
  OpenFile(file, path.c_str(), kCreateAlways, kWrite);
  if (file == 0) return false;
  // A drawing that memory cut short goes, file and all (the command ends).
  const platform::OnUnwind drop{[&] {
    platform::FileClose(file);
    platform::FileDelete(path);
  }};
  WriteVexDrawing(file, view, title, length);
  // A drawing whose write failed goes with the close.
  const bool written = !FileFailed(file);
  CloseFile(file, path.c_str(), 0);
  return written && platform::PathExists(path);
}

void ShowResultView(CommandResult& result, ViewKind first, ViewKind second) {
  LastViewPair() = ViewPair{first, second};
  VexShowRequest request;
  request.first = 0;
  request.second = 1;
  CleanDrawingFolder();
  // The drawings first: the request names those that were written, in the
  // slot of their view, and none that a full disk or a refused name kept out.
  const ViewKind views[2] = {first, second};
  for (int32_t slot = 0; slot < 2; ++slot) {
    if (views[slot] == kViewNone) continue;
    if (WriteViewDrawingFile(views[slot])) {
      char title[kViewTitleMax + 1];
      const int32_t length = ViewDrawingTitle(views[slot], title);
      std::memcpy(request.names[slot], title, static_cast<size_t>(length));
      std::memcpy(request.names[slot] + length, kExtension, sizeof kExtension);
    }
    result.drawingsFlag = 1;
  }
  WriteVexShowRequest(request);
}

}  // namespace ek
