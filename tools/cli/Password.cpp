/*
 * Obtains the password from TAVRIO_PASSWORD or from a terminal prompt with echo off, and
 * recognises credential refusals by fixed phrases in the error text.
 */
#include "tools/cli/Password.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

namespace tavrio::cli {

std::optional<std::string> PasswordFromEnvironment() {
    const char* value = std::getenv("TAVRIO_PASSWORD");
    // A variable set to empty gives an empty text, not nothing, so WithPassword treats it as a
    // given password and never prompts.
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

std::optional<std::string> PromptPassword(const std::string& prompt) {
    // Standard input must be a terminal even though the reading itself goes through /dev/tty.
    if (!::isatty(STDIN_FILENO)) {
        return std::nullopt;
    }
    const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0) {
        return std::nullopt;
    }
    termios saved{};
    const bool canHide = ::tcgetattr(tty, &saved) == 0;
    if (canHide) {
        termios quiet = saved;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        // ECHONL still echoes the Enter key, so later output starts on a new line.
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(tty, TCSANOW, &quiet);
    }
    (void)!::write(tty, prompt.data(), prompt.size());
    std::string password;
    char c = 0;
    // End of input or a read error also ends the line, and whatever was typed so far is returned.
    while (::read(tty, &c, 1) == 1 && c != '\n' && c != '\r') {
        // Characters past 4096 are read and dropped, so the rest of the line is still consumed.
        if (password.size() < 4096) {
            password.push_back(c);
        }
    }
    if (canHide) {
        ::tcsetattr(tty, TCSANOW, &saved);
    }
    ::close(tty);
    return password;
}

bool IsCredentialError(const std::string& message) {
    return message.find("Not a valid account name or password") != std::string::npos ||
           message.find("password authentication failed") != std::string::npos ||
           message.find("no password supplied") != std::string::npos ||
           message.find("fe_sendauth") != std::string::npos;
}

}  // namespace tavrio::cli
