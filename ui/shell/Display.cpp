/*
 * Decides, before Qt starts, whether windows can be shown. It reads the display variables and
 * tries a local socket connection to the named Wayland or X server, sending nothing.
 * ChooseWindowPlatform uses that check for interactive runs and, for unattended ones, sets
 * QT_QPA_PLATFORM to offscreen. Qt reads that variable when the application object is made, so
 * this must run first.
 */
#include "ui/shell/Display.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tavrio {

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// Connects to a local stream socket by path; `abstractName` uses the Linux abstract namespace.
bool SocketAnswers(const std::string& path, bool abstractName) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // For an abstract name, sun_path begins with a zero byte, left there by the zeroed struct, and
    // the name follows it.
    const std::size_t offset = abstractName ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // The length counts only the bytes used, so an abstract name gets no trailing zero as part of
    // it.
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    ::close(fd);
    return connected;
}

// DISPLAY is [host]:number[.screen]; a local display listens on /tmp/.X11-unix/X<number>.
bool XServerReachable(const std::string& display) {
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos) {
        return false;
    }
    const std::string host = display.substr(0, colon);
    if (!host.empty() && host != "unix" && host != "localhost" && host.front() != '/') {
        return true;  // a remote display: Qt finds out when it connects
    }
    if (!host.empty() && host.front() == '/') {
        return SocketAnswers(display, false);  // a launchd-style socket path
    }
    std::string number = display.substr(colon + 1);
    // Example: ":1.0" gives "1" and the socket /tmp/.X11-unix/X1; a bare ":" gives an empty number
    // and false.
    number = number.substr(0, number.find('.'));
    if (number.empty()) {
        return false;
    }
    const std::string socket = "/tmp/.X11-unix/X" + number;
    // The path name is tried first, then the same name in the abstract namespace.
    return SocketAnswers(socket, false) || SocketAnswers(socket, true);
}

bool WaylandReachable(const std::string& display) {
    // Called only with a non-empty name, so front is defined; an absolute name is the socket
    // itself, else it lies in XDG_RUNTIME_DIR.
    if (display.front() == '/') {
        return SocketAnswers(display, false);
    }
    const std::string runtime = Environment("XDG_RUNTIME_DIR");
    return !runtime.empty() && SocketAnswers(runtime + "/" + display, false);
}

}  // namespace

bool DisplayReachable() {
    if (!Environment("QT_QPA_PLATFORM").empty()) {
        return true;
    }
    const std::string wayland = Environment("WAYLAND_DISPLAY");
    if (!wayland.empty() && WaylandReachable(wayland)) {
        return true;
    }
    const std::string x11 = Environment("DISPLAY");
    return !x11.empty() && XServerReachable(x11);
}

std::optional<int> ChooseWindowPlatform(bool unattended) {
    if (unattended) {
        if (Environment("QT_QPA_PLATFORM").empty()) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        }
        return std::nullopt;
    }
    if (DisplayReachable()) {
        return std::nullopt;
    }
    std::fputs(
        "tavrio: no display to show the program's windows on; for an unattended import run "
        "`tavrio database=FILE session=FILE.xlf logfile=FILE.log` or tavrio-cli\n",
        stderr);
    return 2;
}

}  // namespace tavrio
