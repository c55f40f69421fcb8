#pragma once
// Where the program's UTF-8 texts become Qt's strings (QString::toStdString() is the way back).

#include <QString>

#include <string_view>

namespace rk {

inline QString ToQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace rk
