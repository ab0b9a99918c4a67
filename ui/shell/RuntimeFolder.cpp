#include "ui/shell/RuntimeFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace tavrio {

TPrivateRuntimeFolder::TPrivateRuntimeFolder() {
    const char* named = std::getenv("XDG_RUNTIME_DIR");
    if (named != nullptr && *named != '\0') {
        return;
    }
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = temporary != nullptr && *temporary != '\0' ? temporary : "/tmp";
    pattern += "/tavrio-runtime-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp makes the folder with mode 0700 under a name nobody else can have taken.
    if (::mkdtemp(name.data()) == nullptr) {
        return;  // the toolkit's own word on standard error is all that is lost
    }
    FPath = name.data();
    ::setenv("XDG_RUNTIME_DIR", FPath.c_str(), 1);
}

TPrivateRuntimeFolder::~TPrivateRuntimeFolder() {
    if (FPath.empty()) {
        return;
    }
    std::error_code error;
    std::filesystem::remove_all(FPath, error);
    ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace tavrio
