/*
 * Turns names given on the command line into absolute, normalized paths for messages. Adds a note
 * only when nothing at all exists at a name.
 */
#include "tools/cli/FilePath.h"

#include <filesystem>
#include <system_error>

namespace tavrio::cli {

namespace fs = std::filesystem;

std::string ResolvedPath(const std::string& given) {
    if (given.empty()) {
        return given;
    }
    std::error_code error;
    fs::path path = fs::absolute(given, error);
    if (error) {
        return given;
    }
    // weakly_canonical follows the links of the part that exists. If it fails, the absolute path
    // is only normalized lexically. If even absolute fails, the name is returned as given.
    const fs::path canonical = fs::weakly_canonical(path, error);
    return (error ? path.lexically_normal() : canonical).string();
}

std::string GivenAndResolved(const std::string& given) {
    const std::string resolved = ResolvedPath(given);
    return resolved == given ? given : given + " (" + resolved + ")";
}

std::string MissingFileNote(const std::string& option, const std::string& given) {
    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as present and gets no note;
    // any other status error also gives an empty note.
    if (given.empty() || fs::symlink_status(given, error).type() != fs::file_type::not_found) {
        return {};
    }
    return option + " " + given + ": no such file (resolved: " + ResolvedPath(given) + ")";
}

}  // namespace tavrio::cli
