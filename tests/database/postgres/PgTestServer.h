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
#include "support/PgServerProcess.h"

namespace tavrio::testing {

namespace detail {

// The server of this test program, started by the first test that asks for it and stopped when
// the program ends.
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
        if (!StopPgServer(SharedServer())) {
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
