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

}  // namespace tavrio
