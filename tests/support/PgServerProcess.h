#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace tavrio::testing {

// A throw-away server (scripts/pg-server.sh) in a folder of its own under /tmp. As root the
// script runs the server as an unprivileged account, so the folder is made where that account
// can reach it. Should the test program die first, the script stops the server itself.
struct TPgTestServer {
    std::string Dir;
    std::string Uri;  // postgresql://tavrio@127.0.0.1:PORT/tavrio, no password needed
    std::string Port;
    std::string LoginPassword;  // of the role tavrio_login, which must give it
    std::string Error;          // why it did not start

    bool Running() const { return !Uri.empty(); }

    // Conninfo for the password-only role, without its password.
    std::string LoginUri() const {
        return "postgresql://tavrio_login@127.0.0.1:" + Port + "/tavrio";
    }
};

inline TPgTestServer StartPgServer() {
    TPgTestServer server;
    char pattern[] = "/tmp/tavrio-pg-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        server.Error = "mkdtemp failed";
        return server;
    }
    server.Dir = pattern;
    const std::string command = std::string("sh '") + TAVRIO_PG_SERVER_SCRIPT + "' start '" +
                                server.Dir + "' " + std::to_string(::getpid());
    FILE* out = ::popen(command.c_str(), "r");
    if (out == nullptr) {
        server.Error = "popen failed";
        return server;
    }
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, out) != nullptr) {
        text += buffer;
    }
    const int status = ::pclose(out);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    if (status != 0 || text.rfind("postgresql://", 0) != 0) {
        server.Error = "pg-server.sh start failed (see its messages above): " + text;
        return server;
    }
    server.Uri = text;
    std::ifstream(server.Dir + "/port") >> server.Port;
    std::ifstream(server.Dir + "/login.password") >> server.LoginPassword;
    return server;
}

// Stops a server StartPgServer started, removing its folder; whether the script succeeded.
inline bool StopPgServer(const TPgTestServer& server) {
    if (server.Dir.empty()) {
        return true;
    }
    const std::string command =
        std::string("sh '") + TAVRIO_PG_SERVER_SCRIPT + "' stop '" + server.Dir + "'";
    return std::system(command.c_str()) == 0;
}

}  // namespace tavrio::testing
