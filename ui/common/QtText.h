/*
 * Inline conversions between the core's UTF-8 and UTF-16 strings and Qt's strings and string
 * lists. Each conversion builds a new string from explicit lengths.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

// The one place where the core's text (UTF-8 std::string, UTF-16 std::u16string) meets QString.
namespace tavrio {

inline QString ToQString(std::string_view utf8) {
    // The length is passed, not found by a NUL, so a view that is not NUL-terminated or holds a
    // NUL converts whole.
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline QString ToQString(std::u16string_view utf16) {
    // char16_t and QChar are both one 16-bit UTF-16 code unit, so the cast reads the same units
    // without re-encoding. The size counts code units.
    return QString(reinterpret_cast<const QChar*>(utf16.data()),
                   static_cast<qsizetype>(utf16.size()));
}

inline std::string ToUtf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // bytes.size() is used rather than a NUL search, so an embedded NUL in the QString survives
    // into the std::string.
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

inline std::u16string ToUtf16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

inline QStringList ToQStringList(const std::vector<std::string>& items) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(items.size()));
    for (const auto& item : items) {
        list.append(ToQString(item));
    }
    return list;
}

inline std::vector<std::string> ToUtf8List(const QStringList& items) {
    std::vector<std::string> list;
    list.reserve(static_cast<std::size_t>(items.size()));
    for (const auto& item : items) {
        list.push_back(ToUtf8(item));
    }
    return list;
}

}  // namespace tavrio
