/*
 * Gives provider tests a throwaway place to work. TTempFolder creates a uniquely named folder and
 * deletes it, with its contents, when destroyed. The string builders produce the provider's open
 * and create strings, and CreateAndOpen creates a database file and opens a connection on it.
 * WriteFile and ReadFile move whole files as raw bytes.
 */
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "database/provider/Catalog.h"
#include "database/provider/Connection.h"

namespace tavrio::testing {

// A temporary folder, removed with everything in it.
class TTempFolder {
public:
    TTempFolder() {
        // mkdtemp replaces the trailing XXXXXX in place, so this buffer becomes the created
        // folder's path.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tavrio-provider-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            throw std::runtime_error("mkdtemp failed");
        }
        FPath = pattern;
    }
    ~TTempFolder() {
        std::error_code ignored;
        // Errors are ignored because a destructor must not throw; a folder that cannot be removed
        // stays behind.
        std::filesystem::remove_all(FPath, ignored);
    }
    std::string File(const std::string& name) const { return (FPath / name).string(); }
    const std::filesystem::path& Path() const { return FPath; }

private:
    std::filesystem::path FPath;
};

inline std::string OpenString(const std::string& file, const std::string& user = "",
                              const std::string& password = "") {
    // The user and password keys are always present, and are empty when not given.
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file + ";User ID=" + user +
           ";Jet OLEDB:Database Password=" + password + ";Persist Security Info=False";
}

inline std::string CreateString(const std::string& file, const std::string& user = "",
                                const std::string& password = "") {
    std::string text = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file;
    // Without a user, the create string carries no credential keys at all.
    if (!user.empty()) {
        text += ";User ID=" + user + ";Jet OLEDB:Database Password=" + password;
    }
    return text;
}

// A new database in the folder, opened.
inline void CreateAndOpen(TConnection& connection, const std::string& file) {
    TCatalog().Create(CreateString(file));
    connection.SetConnectionString(OpenString(file));
    connection.Open();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace tavrio::testing
