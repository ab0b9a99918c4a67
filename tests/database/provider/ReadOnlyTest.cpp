/*
 * Checks that a database whose file or folder cannot be written opens read-only, that its selects
 * still work, that every write path is refused with the message from ReadOnlyMessage, and that the
 * file stays byte for byte as it was. The parameterised test crosses two header kinds (WAL and
 * rollback journal) with three ways of denying writes. Each case builds a closed database,
 * snapshots its bytes, denies writes and only then opens it. Two further tests check that a
 * writable file stays writable, that damage is still reported as damage, and that a copied log
 * with unread changes is refused rather than skipped.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "TempDatabase.h"
#include "database/provider/Catalog.h"
#include "database/provider/Connection.h"
#include "database/provider/Recordset.h"
#include "platform/Exception.h"
#include "support/ReadOnlyAccess.h"

namespace tavrio {
namespace {

using testing::CreateString;
using testing::OpenString;
using testing::ReadFile;
using testing::ReadOnlyMessage;
using testing::TDeniedWrites;
using testing::TTempFolder;
using testing::WriteFile;
namespace fs = std::filesystem;

// Returns the TException text, or an empty string when nothing throws, so a missing refusal shows
// up as a failed comparison; other exception types pass through.
template <class TAction>
std::string MessageOf(TAction&& action) {
    try {
        action();
    } catch (const TException& e) {
        return e.what();
    }
    return "";
}

// A database with the table People holding one row, closed. The provider keeps its files in WAL
// mode; a rollback-journal file (as other tools and older files have it) differs only in the
// header's read and write versions, bytes 18 and 19.
void MakeDatabase(const std::string& file, bool rollbackJournal) {
    TCatalog().Create(CreateString(file));
    {
        // The inner scope closes the connection before the bytes are read, so the file is complete
        // and no -wal file is left beside it.
        TConnection connection;
        connection.SetConnectionString(OpenString(file));
        connection.Open();
        connection.Execute("create table [People] ([ID] Long, [Name] Text(50))");
        connection.Execute("insert into [People] ([ID], [Name]) values (1, 'Ann')");
    }
    std::string bytes = ReadFile(file);
    // A failed ASSERT here returns only from this helper, and the calling test goes on.
    ASSERT_EQ(bytes[18], 2) << "a closed database of the provider is in WAL mode";
    ASSERT_FALSE(fs::exists(file + "-wal"));
    if (rollbackJournal) {
        bytes[18] = 1;
        bytes[19] = 1;
        WriteFile(file, bytes);
    }
}

// Puts modes back so the folder can be removed.
struct TRestoreModes {
    std::string Folder;
    std::string File;
    ~TRestoreModes() {
        ::chmod(Folder.c_str(), 0700);
        ::chmod(File.c_str(), 0600);
    }
};

// File and Folder inject refusals through TDeniedWrites; Modes sets real permission bits, which
// root ignores.
enum class TDenial { File, Folder, Modes };

struct TReadOnlyCase {
    const char* Name;
    bool Rollback;
    TDenial Denial;
};

class ReadOnlyOpenTest : public ::testing::TestWithParam<TReadOnlyCase> {};

TEST_P(ReadOnlyOpenTest, SelectsWorkAndWritesAreRefusedWithoutChangingTheFile) {
    const TReadOnlyCase& c = GetParam();
    if (c.Denial == TDenial::Modes && !testing::FileModesApply()) {
        GTEST_SKIP() << "file modes do not bind root; the injected cases cover it";
    }
    TTempFolder folder;
    const std::string file = folder.File("shop.mdb");
    MakeDatabase(file, c.Rollback);
    // Taken before writes are denied, as the reference for the final byte comparison.
    const std::string before = ReadFile(file);

    // Declared after folder, so it is destroyed first and restores the modes before the folder is
    // removed, even when an ASSERT ends the test early.
    TRestoreModes restore{folder.Path().string(), file};
    std::unique_ptr<TDeniedWrites> denied;
    if (c.Denial == TDenial::File) {
        denied = std::make_unique<TDeniedWrites>(std::vector<std::string>{file});
    } else if (c.Denial == TDenial::Folder) {
        denied = std::make_unique<TDeniedWrites>(std::vector<std::string>{folder.Path().string()});
    } else {
        ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
        // With the folder at 0555 no journal or log file can be created beside the database.
        ASSERT_EQ(::chmod(folder.Path().c_str(), 0555), 0);
    }

    TConnection connection;
    connection.SetConnectionString(OpenString(file));
    ASSERT_NO_THROW(connection.Open());
    EXPECT_TRUE(connection.IsReadOnly());
    {
        TRecordset rows;
        rows.Open(connection, "select [Name] from [People] where [ID] = 1");
        ASSERT_FALSE(rows.Eof());
        EXPECT_EQ(rows.FieldText(0), "Ann");
    }
    const std::string refused = ReadOnlyMessage(file);
    // Every refusal, whether direct or through Execute or BeginBatch, must give the same message.
    EXPECT_EQ(MessageOf([&] { connection.RequireWritable(); }), refused);
    for (const char* sql : {"insert into [People] ([ID], [Name]) values (2, 'Bob')",
                            "update [People] set [Name] = 'Bea'", "delete from [People]",
                            "create table [Other] ([ID] Long)"}) {
        EXPECT_EQ(MessageOf([&] { connection.Execute(sql); }), refused) << sql;
    }
    EXPECT_EQ(MessageOf([&] { connection.BeginBatch(); }), refused);
    connection.Close();
    // Close clears the read-only flag.
    EXPECT_FALSE(connection.IsReadOnly());
    EXPECT_EQ(ReadFile(file), before) << "a read-only open writes nothing";
    // When only the file is denied, the folder stays writable, so the file count is checked only
    // in the other cases; 1 means shop.mdb alone.
    if (c.Denial != TDenial::File) {
        // Nothing made beside it where nothing can be made.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()),
                  1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    JournalsAndDenials, ReadOnlyOpenTest,
    ::testing::Values(TReadOnlyCase{"WalFileNotWritable", false, TDenial::File},
                      TReadOnlyCase{"WalFolderNotWritable", false, TDenial::Folder},
                      TReadOnlyCase{"RollbackFileNotWritable", true, TDenial::File},
                      TReadOnlyCase{"RollbackFolderNotWritable", true, TDenial::Folder},
                      TReadOnlyCase{"WalModes", false, TDenial::Modes},
                      TReadOnlyCase{"RollbackModes", true, TDenial::Modes}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ReadOnlyTest, AWritableDatabaseStaysWritableAndDamageIsStillReportedAsDamage) {
    TTempFolder folder;
    const std::string file = folder.File("shop.mdb");
    MakeDatabase(file, false);
    TConnection connection;
    connection.SetConnectionString(OpenString(file));
    // The same connection is reopened after the file is damaged.
    connection.Open();
    EXPECT_FALSE(connection.IsReadOnly());
    EXPECT_NO_THROW(connection.RequireWritable());
    connection.Close();

    // The schema page overwritten: damaged, whether or not it can be written.
    std::string bytes = ReadFile(file);
    // Leaves the first 100 bytes as they were and overwrites from there up to 4096 or the end of
    // the file, whichever comes first.
    for (std::size_t i = 100; i < 4096 && i < bytes.size(); ++i) {
        bytes[i] = '\x5A';
    }
    WriteFile(file, bytes);
    // Writes are denied so that the open could take the read-only path; the message must still
    // speak of damage.
    const TDeniedWrites denied({folder.Path().string()});
    const std::string message = MessageOf([&] { connection.Open(); });
    EXPECT_NE(message.find("is damaged"), std::string::npos) << message;
    EXPECT_EQ(message.find("read-only"), std::string::npos) << message;
    EXPECT_FALSE(connection.IsOpen());
}

TEST(ReadOnlyTest, ALogWithChangesThatCannotBeReadIsRefusedNotHidden) {
    TTempFolder folder;
    const std::string file = folder.File("shop.mdb");
    MakeDatabase(file, false);
    // A copy of the database and its log while a writer holds rows in the log, without the log's
    // index: what is left when a program stops in the middle of its work.
    TTempFolder copyFolder;
    const std::string copy = copyFolder.File("shop.mdb");
    {
        TConnection writer;
        writer.SetConnectionString(OpenString(file));
        writer.Open();
        writer.Execute("insert into [People] ([ID], [Name]) values (2, 'Bob')");
        // A log that is not empty shows the inserted row is still held in it when the copies are
        // made.
        ASSERT_GT(fs::file_size(file + "-wal"), 0U);
        fs::copy_file(file, copy);
        fs::copy_file(file + "-wal", copy + "-wal");
    }
    // With the copy's folder unwritable, the changes in the copied log cannot be brought into the
    // database.
    const TDeniedWrites denied({copyFolder.Path().string()});
    TConnection connection;
    connection.SetConnectionString(OpenString(copy));
    const std::string message = MessageOf([&] { connection.Open(); });
    EXPECT_NE(message.find("\"" + copy + "\" is read-only and its log"), std::string::npos)
        << message;
    EXPECT_FALSE(connection.IsOpen());
}

}  // namespace
}  // namespace tavrio
