#include "database/DataOperator.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "database/TableCreator.h"
#include "platform/Exception.h"
#include "support/TestDatabase.h"

namespace tavrio {
namespace {

using namespace tavrio::testing;
namespace fs = std::filesystem;

TNameValueList Params(const std::string& database, const std::string& user,
                      const std::string& password) {
    TNameValueList params;
    params.SetValue("Database", database);
    params.SetValue("USERNAME", user);
    params.SetValue("password", password);
    return params;
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The message of a failed logon; empty when it succeeded.
std::string LogonError(TDataOperator& data, const TNameValueList& params) {
    try {
        data.LogonWithParams(params);
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

// The message `call` raised; empty when it raised nothing.
template <typename TCall>
std::string ErrorOf(TCall&& call) {
    try {
        call();
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

TEST(DataOperatorTest, CredentialsAreCheckedAndNeverShown) {
    TTempDir dir;
    const std::string file = dir.File("secure.mdb");
    const std::string secret = "Tr0ub4dor&3";
    TCapturedMessages messages;
    TDataOperator data;
    ASSERT_NO_THROW(data.CreateMdbFile(file, "Admin", secret));
    // The file holds no password in clear.
    EXPECT_EQ(ReadBytes(file).find(secret), std::string::npos);

    for (const auto& [user, password] : std::vector<std::pair<std::string, std::string>>{
             {"Admin", "wrong"}, {"Admin", ""}, {"Other", secret}, {"", secret}}) {
        const std::string error = LogonError(data, Params(file, user, password));
        EXPECT_NE(error.find("Not a valid account name or password."), std::string::npos)
            << user << "/" << password << ": " << error;
        EXPECT_EQ(error.find(secret), std::string::npos) << error;
        EXPECT_FALSE(data.IsConnected());
    }
    // User names ignore letter case; the file and user are trimmed, the password is used as
    // given.
    EXPECT_NE(LogonError(data, Params(file, "Admin", " " + secret + " ")), "");
    EXPECT_EQ(LogonError(data, Params(" " + file + " ", "aDMIN", secret)), "");
    EXPECT_TRUE(data.IsConnected());
    EXPECT_TRUE(data.Logoff());
    EXPECT_FALSE(data.IsConnected());
    EXPECT_TRUE(messages.Messages.empty());
}

// Blanks at the ends of a password are part of it, from creation to every logon.
TEST(DataOperatorTest, APasswordIsUsedExactlyAsGiven) {
    TTempDir dir;
    TCapturedMessages messages;
    TDataOperator data;
    const std::string blanks = " p;a=s\"s ";
    const std::string bare = "p;a=s\"s";
    for (const auto& [password, other] : {std::pair{blanks, bare}, std::pair{bare, blanks}}) {
        const std::string file = dir.File(std::to_string(password.size()) + ".mdb");
        ASSERT_NO_THROW(data.CreateMdbFile(file, "Admin", password));
        EXPECT_EQ(LogonError(data, Params(file, "Admin", password)), "") << password;
        EXPECT_NE(LogonError(data, Params(file, "Admin", other)), "") << password;
    }
}

TEST(DataOperatorTest, ADatabaseWithoutUserOpensWithAnyCredentials) {
    TTempDir dir;
    const std::string file = dir.File("open.accdb");
    TDataOperator data;
    ASSERT_NO_THROW(data.CreateAccdbFile(file, "", "ignored"));
    EXPECT_EQ(LogonError(data, Params(file, "someone", "anything")), "");
    EXPECT_TRUE(data.IsConnected());
}

// The provider's error raises, naming the file; nothing is shown and the file stays.
TEST(DataOperatorTest, CreatingOverAFileFailsAndChangesNothing) {
    TTempDir dir;
    TCapturedMessages messages;
    TDataOperator data;
    const fs::path file = dir.Path() / "exists.mdb";
    WriteBytes(file, "precious");
    const std::string mdbError = ErrorOf([&] { data.CreateMdbFile(file.string(), "", ""); });
    EXPECT_NE(mdbError.find(file.string()), std::string::npos) << mdbError;
    const fs::path accdb = dir.Path() / "exists.accdb";
    WriteBytes(accdb, "precious");
    const std::string accdbError = ErrorOf([&] { data.CreateAccdbFile(accdb.string(), "", ""); });
    EXPECT_NE(accdbError.find(accdb.string()), std::string::npos) << accdbError;
    EXPECT_EQ(ReadBytes(file), "precious");
    EXPECT_EQ(ReadBytes(accdb), "precious");
    // An unwritable folder.
    EXPECT_NE(ErrorOf([&] {
                  data.CreateMdbFile((dir.Path() / "no" / "such" / "x.mdb").string(), "", "");
              }),
              "");
    EXPECT_TRUE(messages.Messages.empty());
    EXPECT_TRUE(messages.Notices.empty());
}

TEST(DataOperatorTest, BadFilesGetClearMessagesAndStayUntouched) {
    TTempDir dir;
    TDataOperator data;
    const fs::path good = dir.Path() / "good.mdb";
    ASSERT_NO_THROW(data.CreateMdbFile(good.string(), "", ""));
    ASSERT_EQ(LogonError(data, Params(good.string(), "", "")), "");
    data.ExecuteSql("create table [T] ([A] Text(10))");
    data.Logoff();
    const std::string goodBytes = ReadBytes(good);

    WriteBytes(dir.Path() / "notes.mdb", "just some text\nnot a database\n");
    WriteBytes(dir.Path() / "truncated.mdb", goodBytes.substr(0, 1000));
    // The header of a real Jet database file.
    std::string jet(4096, '\0');
    jet.replace(0, 19, std::string("\x00\x01\x00\x00Standard Jet DB", 19));
    WriteBytes(dir.Path() / "real.mdb", jet);
    std::string ace = jet;
    ace.replace(4, 15, "Standard ACE DB");
    WriteBytes(dir.Path() / "real.accdb", ace);
    WriteBytes(dir.Path() / "empty.mdb", "");
    fs::create_directories(dir.Path() / "folder.mdb");

    const char* names[] = {"missing.mdb", "folder.mdb", "notes.mdb", "truncated.mdb",
                           "real.mdb",    "real.accdb", "empty.mdb"};
    for (const char* name : names) {
        const fs::path path = dir.Path() / name;
        const bool existed = fs::exists(path);
        const std::string before = fs::is_regular_file(path) ? ReadBytes(path) : "";
        const std::string error = LogonError(data, Params(path.string(), "", ""));
        EXPECT_NE(error, "") << name;
        EXPECT_NE(error.find(path.string()), std::string::npos) << name << ": " << error;
        EXPECT_FALSE(data.IsConnected()) << name;
        EXPECT_EQ(fs::exists(path), existed) << name;
        if (fs::is_regular_file(path)) {
            EXPECT_EQ(ReadBytes(path), before) << name;
        }
    }
    // No journal or other file was left beside them.
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 7u);

    // A provider that is not one of the two names.
    TConnection connection;
    connection.SetConnectionString("Provider=SQLOLEDB;Data Source=" + good.string());
    try {
        connection.Open();
        FAIL() << "opened with an unknown provider";
    } catch (const TException& e) {
        EXPECT_NE(std::string(e.what()).find("SQLOLEDB"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadBytes(good), goodBytes);
}

TEST(DataOperatorTest, SchemaQuestions) {
    TTempDir dir;
    TCapturedMessages messages;
    TDataOperator data;
    // Before any logon the table list raises the provider's message; nothing is shown.
    EXPECT_NE(ErrorOf([&] { data.GetTableList(""); }), "");
    EXPECT_TRUE(messages.Messages.empty());

    CreateAndLogon(data, dir.File("schema.mdb"));
    data.ExecuteSql("create table [B] ([Z] Long, [Y] Text(5), [When] DateTime, [Ok] YesNo)");
    data.ExecuteSql("create table [A] ([X] Double)");
    std::vector<std::string> tables = data.GetTableList("ignored");
    std::sort(tables.begin(), tables.end());
    EXPECT_EQ(tables, (std::vector<std::string>{"A", "B"}));

    const TNameValueList types = data.GetFieldTypes("", "b");
    ASSERT_EQ(types.Count(), 4u);
    EXPECT_EQ(types.Line(0), "Z=3");
    EXPECT_EQ(types.Line(1), "Y=130");
    EXPECT_EQ(types.Line(2), "When=7");
    EXPECT_EQ(types.Line(3), "Ok=11");
    EXPECT_EQ(data.GetFieldNames(types), (std::vector<std::string>{"Z", "Y", "When", "Ok"}));
    EXPECT_TRUE(data.GetDateFields(types).empty());
    EXPECT_TRUE(data.GetFieldTypes("", "Nowhere").Empty());
    EXPECT_EQ(data.GetDefaultSchema(), "");
    EXPECT_TRUE(data.GetSchemaList().empty());
    EXPECT_TRUE(data.CanImport());
    EXPECT_THROW(data.ExecuteSql("create table [A] ([X] Double)"), TException);
    EXPECT_TRUE(messages.Messages.empty());
}

TEST(DataOperatorTest, TableCreatorRunsItsStatementsInOrder) {
    TTempDir dir;
    TDataOperator data;
    CreateAndLogon(data, dir.File("tables.mdb"));
    TTableInfo info;
    info.TableName = "My Table";
    info.AddColumn("ID", "AutoNumber", true, "No", true);
    info.AddColumn("Name", "Text(255)", false, "Yes", false);
    info.AddColumn("Note", "Memo");
    info.AddColumn("Part No", "Number", false, "Yes (Unique)");
    TAccessTableCreator creator;
    creator.SetOperator(&data);
    creator.SetTableInfo(&info);
    creator.CreateTable();
    EXPECT_EQ(data.GetFieldTypes("", "My Table").Line(0), "ID=3");
    data.ExecuteSql("insert into [My Table] ([Name], [Part No]) values ('a', 1)");
    // The unique index holds; the counter numbers the rows.
    EXPECT_THROW(data.ExecuteSql("insert into [My Table] ([Name], [Part No]) values ('b', 1)"),
                 TException);
    EXPECT_EQ(SelectRows(data.Connection(), "select [ID], [Name] from [My Table]"),
              (std::vector<std::vector<std::string>>{{"1", "a"}}));

    // Two primary keys: the database refuses the table.
    TTableInfo twoKeys;
    twoKeys.TableName = "Two Keys";
    twoKeys.AddColumn("A", "Number", false, "No", true);
    twoKeys.AddColumn("B", "Number", false, "No", true);
    creator.SetTableInfo(&twoKeys);
    EXPECT_THROW(creator.CreateTable(), TException);
    EXPECT_TRUE(data.GetFieldTypes("", "Two Keys").Empty());
}

TEST(DataOperatorTest, AReadOnlyDatabaseAnswersQuestionsAndRefusesWrites) {
    TTempDir dir;
    TDataOperator data;
    const std::string file = dir.File("shop.mdb");
    CreateAndLogon(data, file);
    data.ExecuteSql("create table [People] ([ID] Long, [Name] Text(50))");
    data.ExecuteSql("insert into [People] ([ID], [Name]) values (1, 'Ann')");
    EXPECT_FALSE(data.IsReadOnly());
    LogonReadOnly(data, file);

    EXPECT_EQ(data.GetTableList(""), std::vector<std::string>{"People"});
    EXPECT_EQ(data.GetFieldTypes("", "People").Line(1), "Name=130");
    EXPECT_EQ(SelectRows(data.Connection(), "select [Name] from [People]"),
              (std::vector<std::vector<std::string>>{{"Ann"}}));
    const std::string refused = ReadOnlyMessage(file);
    EXPECT_EQ(ErrorOf([&] { data.RequireWritable(); }), refused);
    EXPECT_EQ(ErrorOf([&] { data.ExecuteSql("delete from [People]"); }), refused);
    TTableInfo info;
    info.TableName = "Other";
    info.AddColumn("ID", "Number");
    TAccessTableCreator creator;
    creator.SetOperator(&data);
    creator.SetTableInfo(&info);
    EXPECT_EQ(ErrorOf([&] { creator.CreateTable(); }), refused);
    EXPECT_TRUE(creator.CreateSql().empty()) << "refused before its statement is built";

    // Logged on again by a user who may write it: writable.
    data.Logoff();
    EXPECT_FALSE(data.IsReadOnly());
    ASSERT_TRUE(data.LogonWithParams(Params(file, "", "")));
    EXPECT_NO_THROW(data.RequireWritable());
    EXPECT_EQ(data.ExecuteSql("delete from [People]"), 1);
}

}  // namespace
}  // namespace tavrio
