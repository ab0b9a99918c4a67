// One table of cell kinds through every path a value takes, whole processes of tavrio-cli: a
// direct run and a script (Save to Sql) into the database file and into a throw-away server, and
// the reject workbook mended and imported again with --data; from .xls (BIFF8 and BIFF5) and
// .xlsx, each in the 1900 and the 1904 date system. Every path must store the same values.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "database/postgres/PgTestServer.h"
#include "tools/RunCli.h"

namespace tavrio {
namespace {

using namespace tavrio::testing;
namespace fs = std::filesystem;

// The workbooks of make_value_fixtures.py; the first is the one the others are compared with.
const char* const kSources[] = {"cells.xlsx",     "cells-1904.xlsx", "cells.xls",
                                "cells-1904.xls", "cells5.xls",      "cells5-1904.xls"};

// A table's rows as CSV lines of `tavrio-cli query`, the header line left out, keyed by the
// first field (the case number).
using TTable = std::map<int, std::vector<std::string>>;

// The fields of one CSV line (quoted fields with "" inside; no line breaks in these values).
std::vector<std::string> CsvFields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

TTable ParseTable(const std::string& csv) {
    TTable table;
    std::size_t start = csv.find('\n');  // past the header
    while (start != std::string::npos && start + 1 < csv.size()) {
        std::size_t end = csv.find('\n', start + 1);
        std::string line = csv.substr(start + 1, end == std::string::npos ? std::string::npos
                                                                           : end - start - 1);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            std::vector<std::string> fields = CsvFields(line);
            table[std::stoi(fields[0])] = fields;
        }
        start = end;
    }
    return table;
}

// The columns `columns` (0-based) of every row.
TTable Columns(const TTable& table, const std::vector<std::size_t>& columns) {
    TTable out;
    for (const auto& [n, row] : table) {
        for (std::size_t c : columns) {
            out[n].push_back(c < row.size() ? row[c] : "<missing>");
        }
    }
    return out;
}

std::string Show(const TTable& table) {
    std::string text;
    for (const auto& [n, row] : table) {
        text += std::to_string(n) + ":";
        for (const std::string& field : row) {
            text += " [" + (field.size() > 40 ? field.substr(0, 40) + "..." : field) + "]";
        }
        text += "\n";
    }
    return text;
}

// The folder of the generated workbooks, made once for the test program.
const fs::path& FixtureFolder() {
    static const fs::path folder = [] {
        fs::path dir = fs::temp_directory_path() /
                       ("tavrio-cell-values-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string command = "/usr/bin/python3 " TAVRIO_TEST_DATA
                                    "/make_value_fixtures.py '" +
                                    dir.string() + "'";
        if (std::system(command.c_str()) != 0) {
            ADD_FAILURE() << "make_value_fixtures.py failed";
        }
        return dir;
    }();
    return folder;
}

// What one dialect needs: how to make a fresh database with the table (its FAIL field too small
// for 300 when `failing`), the session's field list, and the query that reads the table back.
class TDialect {
public:
    virtual ~TDialect() = default;
    // A fresh database holding table T; its address.
    virtual std::string Fresh(const std::string& name, bool failing) = 0;
    virtual std::string Table() const = 0;
    virtual std::string Fields() const = 0;
    virtual std::string Select() const = 0;
    // The script's text made ready to run against a database (the server's has its own).
    virtual std::string ScriptSql(const std::string& script) const { return script; }
    // The cases whose row the dialect refuses on every path.
    virtual std::size_t RefusedRows() const { return 0; }
};

class CellValuePaths {
public:
    CellValuePaths(TDialect& dialect, fs::path dir) : FDialect(dialect), FDir(std::move(dir)) {}

    std::string Session(const std::string& source) {
        const fs::path file = FDir / (source + ".xlf");
        std::ofstream(file, std::ios::binary)
            << "[Load]\r\nDataFile=" << (FixtureFolder() / source).string()
            << "\r\nSheet=Cells\r\nHeader=-1\r\nSchema=\r\nTable=" << FDialect.Table()
            << "\r\nColumns=1|2|3|4|5\r\n"
            << FDialect.Fields()
            << "\r\nLoadRowsType=All\r\nLoadRows=0\r\nSkipRows=0\r\nLoadType=0\r\n";
        return file.string();
    }

    TTable Query(const std::string& database) {
        const TCliResult r = RunCli({"query", "--database", database, FDialect.Select()});
        EXPECT_EQ(r.ExitStatus, 0) << r.Err;
        return ParseTable(r.Out);
    }

    TTable Direct(const std::string& source) {
        const std::string db = FDialect.Fresh(source + "-direct", false);
        const TCliResult r = RunCli({"run", "--database", db, "--session", Session(source)});
        EXPECT_EQ(r.ExitStatus, Refusing() ? 1 : 0) << source << "\n" << r.Out << r.Err;
        return Query(db);
    }

    TTable Script(const std::string& source) {
        const std::string db = FDialect.Fresh(source + "-script", false);
        const std::string script = (FDir / (source + ".sql")).string();
        // A server script takes the server's names; a file's needs no database.
        std::vector<std::string> args{"run", "--session", Session(source), "--sql", script};
        if (db.rfind("postgresql://", 0) == 0) {
            args.insert(args.begin() + 1, {"--database", db});
        }
        const TCliResult written = RunCli(args);
        EXPECT_EQ(written.ExitStatus, Refusing() ? 1 : 0)
            << source << "\n" << written.Out << written.Err;
        const TCliResult ran = RunCli(
            {"query", "--database", db, FDialect.ScriptSql(ReadWholeFile(script))});
        EXPECT_EQ(ran.ExitStatus, 0) << source << "\n" << ran.Out << ran.Err;
        return Query(db);
    }

    // Every row fails on FAIL; the reject workbook, imported again into a table that takes 300.
    TTable Rejected(const std::string& source) {
        const std::string failing = FDialect.Fresh(source + "-failing", true);
        const std::string rejects = (FDir / (source + ".rejects.xlsx")).string();
        const TCliResult failed = RunCli(
            {"run", "--database", failing, "--session", Session(source), "--rejects", rejects});
        EXPECT_EQ(failed.ExitStatus, 1) << source << "\n" << failed.Out << failed.Err;
        const std::string db = FDialect.Fresh(source + "-mended", false);
        const TCliResult again = RunCli(
            {"run", "--database", db, "--session", Session(source), "--data", rejects});
        EXPECT_EQ(again.ExitStatus, Refusing() ? 1 : 0)
            << source << "\n" << again.Out << again.Err;
        return Query(db);
    }

    // Runs every path from every source; checks that they agree and returns the direct tables.
    std::map<std::string, TTable> RunAll() {
        std::map<std::string, TTable> direct;
        for (const char* source : kSources) {
            direct[source] = Direct(source);
            EXPECT_EQ(direct[source].size(), 20u - FDialect.RefusedRows())
                << source << "\n" << Show(direct[source]);
            const TTable script = Script(source);
            EXPECT_EQ(script, direct[source])
                << source << ": script\n" << Show(script) << "direct\n" << Show(direct[source]);
            TTable mended = Rejected(source);
            TTable shown = direct[source];
            if (std::string(source) == "cells-1904.xlsx" && mended.count(14) && shown.count(14)) {
                // The provider shows a duration as a date of the workbook's system: 1904-01-02
                // 18:00 there, 1900-01-01 18:00 in the reject workbook (of the 1900 system,
                // where a duration does not move). The value stored is the same.
                mended[14][1] = shown[14][1] = "";
            }
            EXPECT_EQ(mended, shown)
                << source << ": reject workbook\n" << Show(mended) << "direct\n"
                << Show(shown);
        }
        // Numbers and dates are the same from every file type and date system; texts are what
        // each file type shows (BIFF5 holds its texts in a code page, the provider shows its own
        // forms).
        const TTable expected = Columns(direct[kSources[0]], {0, 2, 3});
        for (const char* source : kSources) {
            const TTable values = Columns(direct[source], {0, 2, 3});
            EXPECT_EQ(values, expected)
                << source << "\n" << Show(values) << kSources[0] << "\n" << Show(expected);
        }
        return direct;
    }

private:
    bool Refusing() const { return FDialect.RefusedRows() > 0; }

    TDialect& FDialect;
    fs::path FDir;
};

fs::path TestFolder(const std::string& prefix) {
    fs::path dir = fs::temp_directory_path() /
                   (prefix + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// ---- the database file ----

class TFileDialect : public TDialect {
public:
    explicit TFileDialect(fs::path dir) : FDir(std::move(dir)) {}
    std::string Fresh(const std::string& name, bool failing) override {
        const std::string db = (FDir / (name + ".mdb")).string();
        EXPECT_EQ(RunCli({"create", "--database", db}).ExitStatus, 0);
        const TCliResult r = RunCli(
            {"query", "--database", db,
             std::string("create table T (N Long, T Memo, D Double, DT DateTime, FAIL ") +
                 (failing ? "Byte" : "Long") + ")"});
        EXPECT_EQ(r.ExitStatus, 0) << r.Err;
        return db;
    }
    std::string Table() const override { return "T"; }
    std::string Fields() const override { return "Fields=N*3**|T*130**|D*5**|DT*7**|FAIL*3**"; }
    std::string Select() const override { return "select N, T, D, DT from T order by N"; }

private:
    fs::path FDir;
};

TEST(CellValuePathsTest, EveryPathStoresTheSameValuesInTheDatabaseFile) {
    const fs::path dir = TestFolder("tavrio-cell-values-file-");
    TFileDialect dialect(dir);
    const std::map<std::string, TTable> direct = CellValuePaths(dialect, dir).RunAll();

    // The numbers the cells hold, whatever their formats show, with every digit; the dates they
    // hold, whatever format shows them; a duration and a time of day as they are.
    const TTable values = Columns(direct.at("cells.xls"), {0, 2, 3});
    const TTable expected = {
        {1, {"1", "12345.678", ""}},
        {2, {"2", "1234567.891", ""}},
        {3, {"3", "2.5", ""}},
        {4, {"4", "3.141592653589793", ""}},
        {5, {"5", "0.25", ""}},
        {6, {"6", "1234.5", ""}},
        {7, {"7", "123", ""}},
        {8, {"8", "1234567890.123456", ""}},
        {9, {"9", "", "2024-02-29"}},
        {10, {"10", "", "2024-02-29"}},
        {11, {"11", "", "2024-02-29"}},
        {12, {"12", "", "2024-02-29 18:30:00"}},
        {13, {"13", "", "1899-12-30 18:00:00"}},
        {14, {"14", "", "1900-01-01 18:00:00"}},
        {15, {"15", "", ""}},
        {16, {"16", "7", ""}},
        {17, {"17", "", "2024-02-29"}},
        {18, {"18", "", ""}},
        {19, {"19", "", ""}},
        {20, {"20", "-1234.5", ""}},
    };
    EXPECT_EQ(values, expected) << Show(values);
    // Text fields take what an .xls shows, through the reject workbook too (checked above).
    const TTable& xls = direct.at("cells.xls");
    EXPECT_EQ(xls.at(5)[1], "25%");
    EXPECT_EQ(xls.at(7)[1], "00123");
    EXPECT_EQ(xls.at(15)[1], "TRUE");
    EXPECT_EQ(xls.at(19)[1], "Grüße – 你好 😀");
    EXPECT_EQ(xls.at(18)[1].size(), 5000u);
}

// ---- a server ----

class TServerDialect : public TDialect {
public:
    TServerDialect(TPgConnection& conn, std::string uri) : FConn(conn), FUri(std::move(uri)) {}
    std::string Fresh(const std::string& name, bool failing) override {
        (void)name;
        // One table, made anew for each path.
        FConn.Execute(std::string("DROP TABLE IF EXISTS t; CREATE TABLE t (n integer, t text, d "
                                  "double precision, dt timestamp, fail integer") +
                      (failing ? " CHECK (fail < 100)" : "") + ")");
        return FUri;
    }
    std::string Table() const override { return "t"; }
    std::string Fields() const override {
        return "Fields=n*integer**|t*text**|d*double precision**|dt*timestamp without time "
               "zone**|fail*integer**";
    }
    std::string Select() const override { return "SELECT n, t, d, dt FROM t ORDER BY n"; }
    // A time of day alone (case 13) is no timestamp the server takes.
    std::size_t RefusedRows() const override { return 1; }

private:
    TPgConnection& FConn;
    std::string FUri;
};

class CellValuePathsServerTest : public PgServerTest {};

TEST_F(CellValuePathsServerTest, EveryPathStoresTheSameValuesOnTheServer) {
    const fs::path dir = TestFolder("tavrio-cell-values-server-");
    TServerDialect dialect(Conn, Server().Uri);
    const std::map<std::string, TTable> direct = CellValuePaths(dialect, dir).RunAll();

    const TTable values = Columns(direct.at("cells.xls"), {0, 2, 3});
    const TTable expected = {
        {1, {"1", "12345.678", ""}},
        {2, {"2", "1234567.891", ""}},
        {3, {"3", "2.5", ""}},
        {4, {"4", "3.141592653589793", ""}},
        {5, {"5", "0.25", ""}},
        {6, {"6", "1234.5", ""}},
        {7, {"7", "123", ""}},
        {8, {"8", "1234567890.123456", ""}},
        {9, {"9", "", "2024-02-29 00:00:00"}},
        {10, {"10", "", "2024-02-29 00:00:00"}},
        {11, {"11", "", "2024-02-29 00:00:00"}},
        {12, {"12", "", "2024-02-29 18:30:00"}},
        {14, {"14", "", "1900-01-01 18:00:00"}},
        {15, {"15", "", ""}},
        {16, {"16", "7", ""}},
        {17, {"17", "", "2024-02-29 00:00:00"}},
        {18, {"18", "", ""}},
        {19, {"19", "", ""}},
        {20, {"20", "-1234.5", ""}},
    };
    EXPECT_EQ(values, expected) << Show(values);
    const TTable& xls = direct.at("cells.xls");
    EXPECT_EQ(xls.at(5)[1], "25%");
    EXPECT_EQ(xls.at(7)[1], "00123");
    EXPECT_EQ(xls.at(19)[1], "Grüße – 你好 😀");
}

}  // namespace
}  // namespace tavrio
