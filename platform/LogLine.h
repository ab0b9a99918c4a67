#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/Exception.h"

namespace tavrio {

// A log file that could not be opened or written (a full disk, a folder that is gone).
class TLogFileError : public TException {
public:
    using TException::TException;
};

// One line of a log file: "[yyyy-mm-dd hh:mm:ss:zzz] " + text + CR LF, the time being local
// time on a 24-hour clock with milliseconds in three digits.
std::string FormatLogLine(std::chrono::system_clock::time_point when, std::string_view text);

// Appends one time-stamped line to a log file, creating the file when it does not exist. The
// file is opened, written and closed on every call, so the line is on disk when this returns.
// Nothing happens when fileName is empty. A text holding line breaks is written as it is.
// Raises TLogFileError naming the file when it cannot be opened or written.
void AppendLogLine(const std::string& fileName, std::string_view text);

}  // namespace tavrio
