#pragma once

#include <stdexcept>
#include <string>

namespace tavrio {

// Every failure the core raises. The message is UTF-8 text meant for the user: it names the
// file, sheet, row, field or value concerned, so callers show it unchanged.
class TException : public std::runtime_error {
public:
    explicit TException(const std::string& message) : std::runtime_error(message) {}
};

// A failure of the database itself rather than of one statement's values: its disk or file is
// full, an I/O error, no memory, its write lock held by another program, damage, a connection
// that is not open. The open transaction may be gone with it and the next statement would most
// likely fail alike, so an import stops at the first one instead of going on row after row.
class TDatabaseFault : public TException {
public:
    using TException::TException;
};

}  // namespace tavrio
