#pragma once

#include <string>

namespace tavrio {

// The toolkit keeps its sockets and locks in the user's runtime folder (XDG_RUNTIME_DIR) and says
// on standard error when there is none, as in runs started from cron, ssh or a script. While an
// object lives, such a program has a private one of its own: a new folder of mode 0700 in the
// temporary folder, named in XDG_RUNTIME_DIR and removed with everything in it at the end. A
// runtime folder already named is left as it is.
class TPrivateRuntimeFolder {
public:
    TPrivateRuntimeFolder();
    ~TPrivateRuntimeFolder();
    TPrivateRuntimeFolder(const TPrivateRuntimeFolder&) = delete;
    TPrivateRuntimeFolder& operator=(const TPrivateRuntimeFolder&) = delete;

    // The folder made; empty when none was needed or none could be made.
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

}  // namespace tavrio
