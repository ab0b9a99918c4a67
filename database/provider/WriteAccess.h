#pragma once

#include <functional>
#include <string>

namespace tavrio {

// Whether this user may write a file, or make and remove files in a folder: access(2) with W_OK
// unless replaced. A connection opens its database read-only when either the file or its folder
// cannot be written (see TConnection::Open).
bool CanWrite(const std::string& path);

// Replaces the check that CanWrite makes, for the whole process; an empty function restores
// access(2). Returns the check it replaced. Tests use it: root may write any file whatever its
// mode, so a 0444 file proves nothing when they run as root.
using TWriteAccessCheck = std::function<bool(const std::string& path)>;
TWriteAccessCheck SetWriteAccessCheck(TWriteAccessCheck check);

}  // namespace tavrio
