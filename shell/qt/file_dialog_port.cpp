/*
 * Turns a request for a file name into a Qt file dialog, runs it modally and hands back the chosen
 * path. The request's name and pattern pairs are first rewritten as Qt filter strings.
 */
#include "shell/qt/file_dialog_port.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

#include "shell/core/memory_short.h"
#include "shell/qt/box_owner.h"
#include "shell/qt/qt_text.h"

namespace ek::qt {
namespace {

QString FromUtf16(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// "EK Files (*.ek)" with "*.EK": the name without its own pattern, then the
// patterns in both cases, since the names on the disk keep their case.
QString FilterText(const std::u16string& name, const std::u16string& pattern) {
  QString shown = FromUtf16(name).trimmed();
  if (shown.endsWith(QLatin1Char(')'))) {
    const qsizetype open = shown.lastIndexOf(QLatin1Char('('));
    // A name that starts with its only parenthesis is kept whole, or nothing would be left to
    // show.
    if (open > 0) shown = shown.left(open).trimmed();
  }
  QStringList patterns;
  for (const QString& p : FromUtf16(pattern).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString trimmed = p.trimmed();
    // "*.EK" gives "*.EK" and "*.ek", its upper form being a duplicate, so the filter reads "EK
    // Files (*.EK *.ek)".
    for (const QString& variant : {trimmed, trimmed.toLower(), trimmed.toUpper()}) {
      if (!patterns.contains(variant)) patterns.append(variant);
    }
  }
  return QStringLiteral("%1 (%2)").arg(shown, patterns.join(QLatin1Char(' ')));
}

}  // namespace

bool RunQtFileDialog(const FileDialogRequest& request, std::string& path) {
  QFileDialog dialog(BoxOwner(), FromUtf16(request.title));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (request.save && !request.overwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  QStringList filters;
  for (const auto& [name, pattern] : request.filters) filters.append(FilterText(name, pattern));
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  dialog.setDirectory(QDir::current());
  // After setDirectory, because an absolute path moves the dialog on to its own folder.
  if (!request.initialPath.empty()) dialog.selectFile(FromPath(request.initialPath));
  const int answer = dialog.exec();
  // Stands before the answer is read, so path is still unchanged if the command ends here.
  ResumeMemoryShort();
  // A cancelled dialog returns false and leaves path as it was.
  if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  path = ToPath(dialog.selectedFiles().front());
  return !path.empty();
}

}  // namespace ek::qt
