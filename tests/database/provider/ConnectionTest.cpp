/*
 * Tests the parsing of connection strings, the creation of database files through TCatalog and the
 * opening of those files through TConnection, each on files made in a fresh temporary folder. Each
 * test creates the file first, then sets a connection string and opens it, because Open needs an
 * existing file. Schema rowsets are walked with Eof and Next and read by looking up named columns
 * with FieldIndex. Failures are checked through the text of the TException they raise, and also by
 * confirming that a refused call left the files on disk as they were.
 */
#include "database/provider/Connection.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "TempDatabase.h"
#include "database/provider/Catalog.h"
#include "database/provider/ConnectionString.h"
#include "database/provider/Recordset.h"
#include "platform/Exception.h"

namespace tavrio {
namespace {

using testing::CreateString;
using testing::OpenString;
using testing::ReadFile;
using testing::TTempFolder;
using testing::WriteFile;

// The message of what `action` raises ("" when it raises nothing).
template <class TAction>
std::string MessageOf(TAction&& action) {
    // Only TException is caught, so an exception of any other type escapes and fails the test
    // instead of reading as an empty message.
    try {
        action();
    } catch (const TException& e) {
        return e.what();
    }
    // An empty result therefore means the action succeeded, which is why callers test for a
    // failure with EXPECT_NE against "".
    return "";
}

// Keys differ in case and spacing here, and values are trimmed of the blanks around them.
TEST(ConnectionStringTest, KeysIgnoreCaseAndProvidersAreChecked) {
    TConnectionSettings s = ParseConnectionString(
        "provider=MICROSOFT.ACE.OLEDB.12.0; data source = /tmp/a.accdb ;USER ID=Ann;"
        "jet oledb:database password=\"se;cr\"\"et\";Persist Security Info=False");
    EXPECT_EQ(s.DataSource, "/tmp/a.accdb");
    EXPECT_EQ(s.UserId, "Ann");
    // The quoted value "se;cr""et" becomes se;cr"et: the semicolon inside the quotes does not end
    // the pair, and the doubled quote becomes one quote.
    EXPECT_EQ(s.Password, "se;cr\"et");
    const std::string message = MessageOf(
        [] { ParseConnectionString("Provider=SQLOLEDB;Data Source=x;Password=hunter2"); });
    // The message must name the unsupported provider but must not repeat the password that came in
    // the same string.
    EXPECT_NE(message.find("\"SQLOLEDB\" is not available"), std::string::npos) << message;
    EXPECT_EQ(message.find("hunter2"), std::string::npos);
    // Provider and Data Source are both required, so a string missing either one throws.
    EXPECT_THROW(ParseConnectionString("Data Source=x"), TException);
    EXPECT_THROW(ParseConnectionString("Provider=Microsoft.Jet.OLEDB.4.0"), TException);
}

TEST(ConnectionTest, CreateMakesAnEmptyDatabaseAndRefusesExistingFiles) {
    TTempFolder folder;
    const std::string file = folder.File("shop.mdb");
    // Create takes a creation string for a path that must not exist yet, and the Open below uses a
    // separate open string.
    TCatalog().Create(CreateString(file));
    TConnection connection;
    // The file is created without an account, so any user and password in the open string are
    // expected to be accepted.
    connection.SetConnectionString(OpenString(file, "anyone", "anything"));
    connection.Open();
    EXPECT_TRUE(connection.IsOpen());
    EXPECT_EQ(connection.FileName(), file);
    auto tables = connection.OpenTablesSchema();
    int userTables = 0;
    for (; !tables->Eof(); tables->Next()) {
        // The bool result adds 0 or 1, so only rows whose TABLE_TYPE is exactly TABLE are counted,
        // and the engine's other entries in a new file are not.
        userTables += tables->FieldText(tables->FieldIndex("TABLE_TYPE")) == "TABLE";
    }
    EXPECT_EQ(userTables, 0);
    connection.Close();
    EXPECT_FALSE(connection.IsOpen());

    // The file's bytes are saved so the test can show that the refused second Create leaves them
    // unchanged.
    const std::string before = ReadFile(file);
    const std::string message = MessageOf([&] { TCatalog().Create(CreateString(file)); });
    EXPECT_NE(message.find("\"" + file + "\" already exists"), std::string::npos) << message;
    EXPECT_EQ(ReadFile(file), before);

    // A path whose parent folders do not exist must fail with a message that names the path; the
    // folders must not be created.
    const std::string inMissing = folder.File("no/such/folder/x.mdb");
    EXPECT_NE(MessageOf([&] { TCatalog().Create(CreateString(inMissing)); }).find(inMissing),
              std::string::npos);
    // A provider other than the expected one is refused before any file is written, which the next
    // check confirms.
    EXPECT_NE(
        MessageOf([&] { TCatalog().Create("Provider=Other;Data Source=" + folder.File("o.mdb")); }),
        "");
    EXPECT_FALSE(std::filesystem::exists(folder.File("o.mdb")));
    // Root can write into a folder that has no write permission, so this case runs only for other
    // users.
    if (geteuid() != 0) {
        std::filesystem::create_directory(folder.File("locked"));
        // Read and execute permission without write lets the folder be entered but not given a new
        // file.
        std::filesystem::permissions(folder.File("locked"), std::filesystem::perms::owner_read |
                                                                std::filesystem::perms::owner_exec);
        const std::string locked = folder.File("locked/x.mdb");
        EXPECT_NE(MessageOf([&] { TCatalog().Create(CreateString(locked)); }).find(locked),
                  std::string::npos);
    }
}

TEST(ConnectionTest, AccountsNeedTheirUserAndPassword) {
    TTempFolder folder;
    const std::string file = folder.File("secure.accdb");
    TCatalog().Create(CreateString(file, "Admin", "s3cret pass"));
    EXPECT_EQ(ReadFile(file).find("s3cret"), std::string::npos);  // only a salted hash is kept

    TConnection connection;
    // Every refused login gets this same text, so the message does not show whether the user name
    // or the password was wrong.
    const char* refused = "Not a valid account name or password.";
    // The cases are a wrong password, a wrong user, both fields empty, an empty password, and a
    // prefix of the real password, which must not match.
    for (auto [user, password] :
         {std::pair{"Admin", "wrong"}, std::pair{"Other", "s3cret pass"}, std::pair{"", ""},
          std::pair{"Admin", ""}, std::pair{"Admin", "s3cret"}}) {
        connection.SetConnectionString(OpenString(file, user, password));
        EXPECT_EQ(MessageOf([&] { connection.Open(); }), refused) << user << "/" << password;
        EXPECT_FALSE(connection.IsOpen());
    }
    // The user name matches without regard to case, while the password must match exactly.
    connection.SetConnectionString(OpenString(file, "aDMIN", "s3cret pass"));
    connection.Open();
    EXPECT_TRUE(connection.IsOpen());
    // The account table is the engine's own, not one of the user's tables.
    auto tables = connection.OpenTablesSchema();
    for (; !tables->Eof(); tables->Next()) {
        EXPECT_NE(tables->FieldText(tables->FieldIndex("TABLE_TYPE")), "TABLE")
            << tables->FieldText(tables->FieldIndex("TABLE_NAME"));
    }
}

TEST(ConnectionTest, BadFilesAreRefusedNamingTheFileAndLeftUnchanged) {
    TTempFolder folder;
    TCatalog().Create(CreateString(folder.File("good.mdb")));
    {
        // The writer lives in its own block, so it is destroyed before the file is read back as
        // the reference copy.
        TConnection writer;
        writer.SetConnectionString(OpenString(folder.File("good.mdb")));
        writer.Open();
        writer.Execute("create table [T] ([A] Long, [B] Text(200))");
        // There are 300 rows of about 150 bytes each, which the ASSERT below needs to grow the
        // file past 8192 bytes so that each truncation gives a different size.
        for (int i = 0; i < 300; ++i) {
            writer.Execute("insert into [T] values (" + std::to_string(i) + ", '" +
                           std::string(150, 'x') + "')");
        }
    }
    const std::string good = ReadFile(folder.File("good.mdb"));
    ASSERT_GT(good.size(), 8192u);
    // These are zero-filled 2048-byte files with a signature text at offset 4, and both are
    // expected to be refused with a message that mentions Jet/ACE.
    std::string jet(2048, '\0');
    jet.replace(4, 15, "Standard Jet DB");
    std::string ace(2048, '\0');
    ace.replace(4, 15, "Standard ACE DB");
    WriteFile(folder.File("jet.mdb"), jet);
    WriteFile(folder.File("ace.accdb"), ace);
    WriteFile(folder.File("notes.mdb"), "just some text\n");
    WriteFile(folder.File("empty.mdb"), "");
    // There are three truncations, 60 bytes, half the file, and the file less its last 100 bytes,
    // and each must be reported as truncated.
    WriteFile(folder.File("short.mdb"), good.substr(0, 60));
    WriteFile(folder.File("cut.mdb"), good.substr(0, good.size() / 2));
    WriteFile(folder.File("odd.mdb"), good.substr(0, good.size() - 100));
    std::string damaged = good;
    // Bytes 100 through 4095 are overwritten while the size stays the same, so the damage must be
    // found from the content and not from the length.
    for (std::size_t i = 100; i < 4096; ++i) {
        damaged[i] = static_cast<char>(0xA5);
    }
    WriteFile(folder.File("damaged.mdb"), damaged);
    std::filesystem::create_directory(folder.File("folder.mdb"));

    // Each pair holds a file name and a fragment that the error message must contain.
    const std::pair<const char*, const char*> cases[] = {
        {"missing.mdb", "does not exist"},
        {"folder.mdb", "is a folder"},
        {"jet.mdb", "Jet/ACE"},
        {"ace.accdb", "Jet/ACE"},
        {"notes.mdb", "is not a database file"},
        {"empty.mdb", "is empty"},
        {"short.mdb", "truncated"},
        {"cut.mdb", "truncated"},
        {"odd.mdb", "truncated"},
        {"damaged.mdb", "damaged"},
    };
    for (auto [name, why] : cases) {
        const std::string path = folder.File(name);
        const bool existed = std::filesystem::exists(path);
        // Only regular files are read; a missing path or a folder gets an empty baseline.
        const std::string before =
            existed && !std::filesystem::is_directory(path) ? ReadFile(path) : "";
        TConnection connection;
        connection.SetConnectionString(OpenString(path));
        const std::string message = MessageOf([&] { connection.Open(); });
        // The message must quote the full path, not just the file name.
        EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << name << ": " << message;
        EXPECT_NE(message.find(why), std::string::npos) << name << ": " << message;
        EXPECT_FALSE(connection.IsOpen());
        // Open must neither create a missing file nor remove an existing one.
        EXPECT_EQ(std::filesystem::exists(path), existed) << name;
        if (existed && !std::filesystem::is_directory(path)) {
            EXPECT_EQ(ReadFile(path), before) << name;
        }
        // A refused open must not leave a -wal file next to the path.
        EXPECT_FALSE(std::filesystem::exists(path + "-wal")) << name;
    }
    TConnection connection;
    // An older provider name is refused at Open even for a valid file.
    connection.SetConnectionString("Provider=Microsoft.Jet.OLEDB.3.51;Data Source=" +
                                   folder.File("good.mdb"));
    EXPECT_NE(MessageOf([&] { connection.Open(); }).find("not available"), std::string::npos);
}

TEST(ConnectionTest, ColumnsRowsetReportsAccessTypesInOrdinalOrder) {
    TTempFolder folder;
    TConnection connection;
    testing::CreateAndOpen(connection, folder.File("types.mdb"));
    connection.Execute(
        "create table [All Types] ([ID] Counter not null CONSTRAINT pk_AllTypes PRIMARY KEY, "
        "[T] Text(50), [M] Memo, [B] Byte, [S] Short, [L] Long, [Si] Single, [D] Double, "
        "[C] Currency, [N] Decimal(10,2), [Dt] DateTime, [Y] YesNo, [O] LongBinary, [I] Integer, "
        "[F] Float, [R] Real, [V] VarChar(20), [Bi] Bit, [Mo] Money, [Tm] Time)");
    // The table is asked for in lower case while it was created as [All Types], so the columns
    // schema matches table names without regard to case.
    auto columns = connection.OpenColumnsSchema("all types");
    // Each pair holds a column name and its expected DATA_TYPE as text; synonyms expect the same
    // code as their base type, such as Integer and Long, Bit and YesNo, or Money and Currency.
    const std::pair<const char*, const char*> expected[] = {
        {"ID", "3"}, {"T", "130"}, {"M", "130"}, {"B", "17"}, {"S", "2"},
        {"L", "3"},  {"Si", "4"},  {"D", "5"},   {"C", "6"},  {"N", "131"},
        {"Dt", "7"}, {"Y", "11"},  {"O", "128"}, {"I", "3"},  {"F", "5"},
        {"R", "4"},  {"V", "130"}, {"Bi", "11"}, {"Mo", "6"}, {"Tm", "7"}};
    // This is an ASSERT rather than an EXPECT because the loop below reads exactly this many rows.
    ASSERT_EQ(columns->RecordCount(), static_cast<std::int64_t>(std::size(expected)));
    const int name = columns->FieldIndex("COLUMN_NAME");
    const int type = columns->FieldIndex("DATA_TYPE");
    const int ordinal = columns->FieldIndex("ORDINAL_POSITION");
    for (std::size_t i = 0; i < std::size(expected); ++i, columns->Next()) {
        EXPECT_EQ(columns->FieldText(name), expected[i].first);
        EXPECT_EQ(columns->FieldText(type), expected[i].second) << expected[i].first;
        // Ordinals start at 1 and follow the order in which the columns were declared.
        EXPECT_EQ(columns->FieldText(ordinal), std::to_string(i + 1));
    }
    // An unknown table gives an empty rowset rather than an error.
    EXPECT_EQ(connection.OpenColumnsSchema("Nothing")->RecordCount(), 0);
    auto tables = connection.OpenTablesSchema();
    bool found = false;
    for (; !tables->Eof(); tables->Next()) {
        if (tables->FieldText(tables->FieldIndex("TABLE_NAME")) == "All Types") {
            // found keeps the result for the last row with that name, so the table must be listed
            // with type TABLE.
            found = tables->FieldText(tables->FieldIndex("TABLE_TYPE")) == "TABLE";
        }
    }
    EXPECT_TRUE(found);
    connection.Close();
    // After Close, schema calls throw instead of returning an empty rowset.
    EXPECT_THROW(connection.OpenTablesSchema(), TException);
}

}  // namespace
}  // namespace tavrio
