// Texts between the shell's 8-bit (Windows-1252) strings and Qt's, and paths.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>
#include <string_view>

#include "platform/cp1252.h"
#include "store/caption_text.h"

namespace ek::qt {

inline QString FromAnsi(std::string_view ansi) {
  const std::string utf8 = platform::Cp1252ToUtf8(ansi);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline QString FromUtf8(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline std::string ToAnsi(const QString& text) { return platform::Utf8ToCp1252(text.toUtf8().toStdString()); }

// Paths between the program (the file system's own bytes, UTF-8) and Qt:
// never through the 8-bit texts above, so that a name keeps every letter.
inline QString FromPath(std::string_view path) {
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}
inline std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The text of a string id.
inline QString Text(int32_t id) { return FromAnsi(LoadText(id)); }

}  // namespace ek::qt
