#include "database/AccessConnectionString.h"

namespace tavrio {

std::string_view FileExtension(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    const std::size_t slash = fileName.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return {};
    }
    return fileName.substr(dot);
}

const char* ProviderForFile(std::string_view fileName) {
    return FileExtension(fileName) == ".accdb" ? kAceProvider : kJetProvider;
}

std::string OpenConnectionString(std::string_view fileName, std::string_view user,
                                 std::string_view password) {
    std::string text = "Provider=";
    text += ProviderForFile(fileName);
    text += ";Data Source=";
    text += fileName;
    text += ";User ID=";
    text += user;
    text += ";Jet OLEDB:Database Password=";
    text += password;
    text += ";Persist Security Info=False";
    return text;
}

std::string CreateConnectionString(const char* provider, std::string_view fileName,
                                   std::string_view user, std::string_view password) {
    std::string text = "Provider=";
    text += provider;
    text += ";Data Source=";
    text += fileName;
    if (!user.empty()) {
        text += ";User ID=";
        text += user;
        text += ";Jet OLEDB:Database Password=";
        text += password;
    }
    return text;
}

}  // namespace tavrio
