/*
 * Builds the OLE DB connection strings for opening and creating database files. The provider is
 * picked from the file's extension, and every value goes through ConnectionStringValue before it
 * is appended after its key.
 */
#include "database/AccessConnectionString.h"

namespace tavrio {

std::string_view FileExtension(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    const std::size_t slash = fileName.rfind('/');
    // A dot before the last slash belongs to a folder name, so "a.b/c" has no extension and gives
    // an empty view.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return {};
    }
    return fileName.substr(dot);
}

std::string ConnectionStringValue(std::string_view value) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const bool needsQuotes =
        value.find_first_of(";=\"'") != std::string_view::npos ||
        (!value.empty() && (blank(value.front()) || blank(value.back())));
    if (!needsQuotes) {
        return std::string(value);
    }
    // Single quotes are chosen only when they avoid doubling. For example, a"b becomes 'a"b', but
    // a"b'c holds both quote kinds and so becomes "a""b'c".
    const char quote =
        value.find('"') != std::string_view::npos && value.find('\'') == std::string_view::npos
            ? '\''
            : '"';
    std::string text(1, quote);
    for (char c : value) {
        text += c;
        // Each occurrence of the chosen quote inside the value is doubled, which keeps the closing
        // quote unambiguous when the string is read back.
        if (c == quote) {
            text += quote;
        }
    }
    text += quote;
    return text;
}

const char* ProviderForFile(std::string_view fileName) {
    return FileExtension(fileName) == ".accdb" ? kAceProvider : kJetProvider;
}

std::string OpenConnectionString(std::string_view fileName, std::string_view user,
                                 std::string_view password) {
    std::string text = "Provider=";
    text += ProviderForFile(fileName);
    text += ";Data Source=";
    text += ConnectionStringValue(fileName);
    text += ";User ID=";
    text += ConnectionStringValue(user);
    text += ";Jet OLEDB:Database Password=";
    text += ConnectionStringValue(password);
    text += ";Persist Security Info=False";
    return text;
}

std::string CreateConnectionString(const char* provider, std::string_view fileName,
                                   std::string_view user, std::string_view password) {
    std::string text = "Provider=";
    text += provider;
    text += ";Data Source=";
    text += ConnectionStringValue(fileName);
    if (!user.empty()) {
        text += ";User ID=";
        text += ConnectionStringValue(user);
        text += ";Jet OLEDB:Database Password=";
        text += ConnectionStringValue(password);
    }
    return text;
}

}  // namespace tavrio
