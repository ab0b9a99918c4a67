#pragma once

#include <string>
#include <string_view>

namespace tavrio {

// The log of errors that no command handled: `exception.log` in the program's folder when that
// folder can be written, else in $XDG_STATE_HOME/tavrio/ (~/.local/state/tavrio/).
std::string ExceptionLogPath();
// Tests point the log elsewhere; an empty path restores the rule above.
void SetExceptionLogPath(std::string path);

// What the application does with an error that left a command handler: nothing is shown; the
// message goes to standard error and is appended to exception.log as one time-stamped line
// (line breaks inside the message become "; "). Never raises: a log that cannot be written is
// reported on standard error only.
void HandleException(std::string_view message);

}  // namespace tavrio
