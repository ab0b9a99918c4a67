#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "database/DataOperator.h"
#include "database/provider/Recordset.h"
#include "platform/TextConvert.h"
#include "platform/UiServices.h"
#include "support/CapturedMessages.h"
#include "support/ReadOnlyAccess.h"

namespace tavrio::testing {

// A folder of its own for one test, removed afterwards.
class TTempDir {
public:
    TTempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        FPath = std::filesystem::temp_directory_path() /
                ("tavrio-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                 std::to_string(::getpid()));
        std::filesystem::remove_all(FPath);
        std::filesystem::create_directories(FPath);
    }
    ~TTempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(FPath, ignored);
    }
    const std::filesystem::path& Path() const { return FPath; }
    std::string File(const std::string& name) const { return (FPath / name).string(); }

private:
    std::filesystem::path FPath;
};

// Creates a database file and logs a data operator on to it.
inline void CreateAndLogon(TDataOperator& data, const std::string& file,
                           const std::string& user = "", const std::string& password = "") {
    ASSERT_NO_THROW(data.CreateMdbFile(file, user, password)) << file;
    TNameValueList params;
    params.SetValue("database", file);
    params.SetValue("username", user);
    params.SetValue("password", password);
    ASSERT_TRUE(data.LogonWithParams(params));
}

// Logs a data operator on to an existing database file as a user who cannot write it.
inline void LogonReadOnly(TDataOperator& data, const std::string& file) {
    data.Logoff();
    const TDeniedWrites denied({file});
    TNameValueList params;
    params.SetValue("database", file);
    ASSERT_TRUE(data.LogonWithParams(params));
    ASSERT_TRUE(data.IsReadOnly());
}

// Every row of a select as texts (null as "<null>").
inline std::vector<std::vector<std::string>> SelectRows(TConnection& connection,
                                                        const std::string& sql) {
    TRecordset rows;
    rows.Open(connection, sql);
    std::vector<std::vector<std::string>> out;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        std::vector<std::string> row;
        for (int i = 0; i < rows.FieldCount(); ++i) {
            row.push_back(rows.FieldIsNull(i) ? "<null>" : rows.FieldText(i));
        }
        out.push_back(std::move(row));
    }
    return out;
}

inline std::int64_t CountRows(TConnection& connection, const std::string& table) {
    TRecordset rows;
    rows.Open(connection, "select count(*) from [" + table + "]");
    return rows.FieldInteger(0);
}

}  // namespace tavrio::testing
