#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "database/postgres/PgConnection.h"
#include "database/postgres/PgRowStream.h"

namespace tavrio::testing {

// The throw-away server of this test program (scripts/pg-server.sh), started by the first test
// that asks for it, in a folder of its own under /tmp, and stopped when the program ends. As
// root the script runs the server as an unprivileged account, so the folder is made where that
// account can reach it. Should the program die first, the script stops the server itself.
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

namespace detail {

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

inline TPgTestServer& SharedServer() {
    static TPgTestServer server = StartPgServer();
    return server;
}

inline bool& ServerAsked() {
    static bool asked = false;
    return asked;
}

// Stops the server once every test has run.
class TPgServerEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        if (!ServerAsked() || SharedServer().Dir.empty()) {
            return;
        }
        const std::string command =
            std::string("sh '") + TAVRIO_PG_SERVER_SCRIPT + "' stop '" + SharedServer().Dir + "'";
        if (std::system(command.c_str()) != 0) {
            ADD_FAILURE() << "pg-server.sh stop failed for " << SharedServer().Dir;
        }
    }
};

inline const bool kEnvironmentAdded =
    (::testing::AddGlobalTestEnvironment(new TPgServerEnvironment), true);

}  // namespace detail

inline const TPgTestServer& PgTestServer() {
    detail::ServerAsked() = true;
    return detail::SharedServer();
}

// A test with the server running and a connection to it as the superuser.
class PgServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PgTestServer(); }

    void SetUp() override {
        const TPgTestServer& server = PgTestServer();
        if (!server.Running()) {
            GTEST_FAIL() << server.Error;
        }
        Conn.Open(server.Uri);
    }

    const TPgTestServer& Server() const { return PgTestServer(); }

    // The rows of a query, each value in its text form, NULL as nothing.
    std::vector<std::vector<std::optional<std::string>>> Rows(const std::string& sql) {
        std::vector<std::vector<std::optional<std::string>>> rows;
        TPgRowStream stream(Conn, sql);
        while (stream.Next()) {
            auto& row = rows.emplace_back();
            for (int column = 0; column < static_cast<int>(stream.Columns().size()); ++column) {
                if (stream.IsNull(column)) {
                    row.emplace_back();
                } else {
                    row.emplace_back(std::string(stream.Value(column)));
                }
            }
        }
        return rows;
    }

    TPgConnection Conn;
};

}  // namespace tavrio::testing
