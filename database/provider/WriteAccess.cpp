/*
 * CanWrite asks the check installed by SetWriteAccessCheck when one is set, else access(2) with
 * W_OK.
 */
#include "database/provider/WriteAccess.h"

#include <unistd.h>

#include <utility>

namespace tavrio {
namespace {

TWriteAccessCheck& Check() {
    static TWriteAccessCheck check;
    return check;
}

}  // namespace

bool CanWrite(const std::string& path) {
    // An empty function tests false, which falls through to access(2).
    if (const TWriteAccessCheck& check = Check()) {
        return check(path);
    }
    return ::access(path.c_str(), W_OK) == 0;
}

TWriteAccessCheck SetWriteAccessCheck(TWriteAccessCheck check) {
    return std::exchange(Check(), std::move(check));
}

}  // namespace tavrio
