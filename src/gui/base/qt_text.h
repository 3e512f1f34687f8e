#pragma once
// The GUI's edge: Text (GBK) <-> QString.
#include <QString>

#include "text/encoding.h"

namespace cheyu {

inline QString ToQString(const Text& text) {
  std::u16string u = GbkToUtf16(text);
  return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

inline Text ToText(const QString& s) {
  return Utf16ToGbk(std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), s.size()));
}

// A system text written in the source as UTF-8.
inline QString Ui(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace cheyu
