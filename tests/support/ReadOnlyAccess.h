#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "database/provider/WriteAccess.h"

namespace tavrio::testing {

// While it lives, the provider sees the given files and folders as ones this user cannot write
// (everything else as access(2) says). Tests run as root in CI, and root may write a 0444 file.
class TDeniedWrites {
public:
    explicit TDeniedWrites(std::vector<std::string> paths) {
        std::vector<std::filesystem::path> denied;
        for (const std::string& path : paths) {
            denied.push_back(std::filesystem::weakly_canonical(path));
        }
        FPrevious = SetWriteAccessCheck([denied](const std::string& path) {
            std::error_code error;
            const std::filesystem::path asked = std::filesystem::weakly_canonical(path, error);
            for (const std::filesystem::path& one : denied) {
                if (one == asked) {
                    return false;
                }
            }
            return ::access(path.c_str(), W_OK) == 0;
        });
    }
    ~TDeniedWrites() { SetWriteAccessCheck(std::move(FPrevious)); }
    TDeniedWrites(const TDeniedWrites&) = delete;
    TDeniedWrites& operator=(const TDeniedWrites&) = delete;

private:
    TWriteAccessCheck FPrevious;
};

// Whether file modes bind this process (they do not bind root).
inline bool FileModesApply() {
    return ::geteuid() != 0;
}

// The refusal of every write to a read-only database.
inline std::string ReadOnlyMessage(const std::string& file) {
    return "The database \"" + file + "\" is read-only.";
}

}  // namespace tavrio::testing
