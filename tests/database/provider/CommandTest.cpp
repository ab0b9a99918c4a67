#include "database/provider/Command.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "TempDatabase.h"
#include "database/provider/Connection.h"
#include "database/provider/Engine.h"
#include "database/provider/Recordset.h"
#include "platform/Exception.h"
#include "platform/TextConvert.h"

namespace tavrio {
namespace {

using testing::TTempFolder;

template <class TAction>
std::string MessageOf(TAction&& action) {
    try {
        action();
    } catch (const TException& e) {
        return e.what();
    }
    return "";
}

// The rows of a select as "a|b|c" lines.
std::vector<std::string> Rows(TConnection& connection, const std::string& sql) {
    TRecordset set;
    set.Open(connection, sql);
    std::vector<std::string> rows;
    for (; !set.Eof(); set.Next()) {
        std::string line;
        for (int i = 0; i < set.FieldCount(); ++i) {
            line += (i ? "|" : "") + (set.FieldIsNull(i) ? std::string("null") : set.FieldText(i));
        }
        rows.push_back(line);
    }
    return rows;
}

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::CreateAndOpen(connection, folder.File("test.mdb"));
        connection.Execute(
            "create table [People] (\r\n[ID] Long not null  CONSTRAINT pk_People PRIMARY KEY,\r\n"
            "[Full Name] Text(20),\r\n[Age] Byte,\r\n[Born] DateTime,\r\n[Paid] Currency,\r\n"
            "[Member] YesNo,\r\n[Code] Text(8) not null,\r\n[Score] Double\r\n)");
        connection.Execute("create unique index idx_Code on [People] ([Code])");
        // Index names belong to their table, as the table creator names them.
        connection.Execute("create table [Other] ([Code] Text(8))");
        connection.Execute("create index idx_Code on [Other] ([Code])");
    }

    TTempFolder folder;
    TConnection connection;
};

TEST_F(CommandTest, PreparedInsertConvertsEveryParameter) {
    TCommand command(&connection);
    command.SetCommandText(
        "insert into [People] ([ID],[Full Name],[Age],[Born],[Paid],[Member],[Code],[Score]) "
        "\r\n  Values (:ID ,:Full_Name ,:Age ,:Born ,:Paid ,:Member ,:Code ,:Score ) ");
    ASSERT_EQ(command.ParameterCount(), 8);
    EXPECT_EQ(command.ParameterName(1), "Full_Name");
    command.Prepare();
    auto row = [&](std::vector<const char16_t*> values) {
        for (int i = 0; i < 8; ++i) {
            if (values[static_cast<std::size_t>(i)]) {
                command.SetParameterText(i, values[static_cast<std::size_t>(i)]);
            } else {
                command.SetParameterNull(i);
            }
        }
        return command.Execute();
    };
    EXPECT_EQ(row({u"1", u"Ann", u"42", u"3/14/1990", u"$1,234.5678", u"Yes", u"0042", u"1.5e2"}),
              1);
    EXPECT_EQ(row({u"2", u"", nullptr, u"1990-03-15 08:30", u"(5)", u"False", u"A'B", nullptr}), 1);
    EXPECT_EQ(Rows(connection, "select * from [People] order by [ID]"),
              (std::vector<std::string>{"1|Ann|42|1990-03-14|1234.5678|True|0042|150",
                                        "2||null|1990-03-15 08:30:00|-5|False|A'B|null"}));
    // What other tools read: the stored forms.
    EXPECT_EQ(Rows(connection,
                   "select typeof([Born]) || ':' || [Born], typeof([Age]), "
                   "typeof([Code]) from [People] where [ID] = 1"),
              (std::vector<std::string>{"text:1990-03-14 00:00:00|integer|text"}));

    const std::pair<std::vector<const char16_t*>, const char*> failures[] = {
        {{u"3", u"Bob", u"300", nullptr, nullptr, nullptr, u"B", nullptr},
         "The field \"Age\" (Byte) cannot take the value \"300\": it is outside 0 to 255."},
        {{u"3", u"Bob", u"x1", nullptr, nullptr, nullptr, u"B", nullptr},
         "The field \"Age\" (Byte) cannot take the value \"x1\": it is not a number."},
        {{u"3", u"Bob", nullptr, u"2/30/2024", nullptr, nullptr, u"B", nullptr}, "\"Born\""},
        {{u"3", u"Bob", nullptr, nullptr, nullptr, nullptr, u"TooLongCode", nullptr},
         "The field \"Code\" (Text(8)) cannot take the value \"TooLongCode\": it is longer than 8 "
         "characters."},
        {{u"3", u"Bob", nullptr, nullptr, nullptr, u"perhaps", u"B", nullptr}, "\"Member\""},
        {{u"3", u"Bob", nullptr, nullptr, nullptr, nullptr, u"0042", nullptr},
         "The table \"People\" already has a row with the value \"0042\" in the field \"Code\": "
         "the index \"idx_Code\" allows no duplicates."},
        {{u"1", u"Bob", nullptr, nullptr, nullptr, nullptr, u"B", nullptr},
         "The table \"People\" already has a row with the value \"1\" in the field \"ID\": the "
         "primary key allows no duplicates."},
        {{u"3", u"Bob", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
         "The field \"Code\" of the table \"People\" cannot be empty: it needs a value."},
        {{nullptr, u"Bob", nullptr, nullptr, nullptr, nullptr, u"B", nullptr}, "\"ID\""},
    };
    for (const auto& [values, expected] : failures) {
        const std::string message = MessageOf([&] { row(values); });
        EXPECT_NE(message.find(expected), std::string::npos) << message;
    }
    // A failed row leaves nothing behind, and the command goes on.
    EXPECT_EQ(row({u"3", u"Bob", u"7", nullptr, nullptr, nullptr, u"B", nullptr}), 1);
    EXPECT_EQ(Rows(connection, "select count(*) from [People]"), (std::vector<std::string>{"3"}));
}

// The engine's own checks are switched off while every written value was converted here, and
// on again for statements whose values were not; a connection opened anew starts with them on
// and must switch them off again (the switch must not believe the old database's state).
TEST_F(CommandTest, TheEnginesChecksFollowEachStatementAcrossReopening) {
    auto ignored = [&] {
        sqlite3_stmt* raw = nullptr;
        sqlite3_prepare_v2(connection.Impl().Handle(), "PRAGMA ignore_check_constraints", -1,
                           &raw, nullptr);
        const int value = sqlite3_step(raw) == SQLITE_ROW ? sqlite3_column_int(raw, 0) : -1;
        sqlite3_finalize(raw);
        return value;
    };
    auto insertConverted = [&](const char16_t* id) {
        TCommand command(&connection);
        command.SetCommandText("insert into [People] ([ID],[Code]) values (:ID ,:Code )");
        command.SetParameterText(0, id);
        command.SetParameterText(1, id);
        command.Execute();
    };
    for (int round = 0; round < 2; ++round) {
        insertConverted(round == 0 ? u"1" : u"2");
        EXPECT_EQ(ignored(), 1) << "round " << round;
        // A value the provider did not convert: the engine's checks judge it.
        EXPECT_THROW(connection.Execute("insert into [People] ([ID],[Code],[Age]) values "
                                        "(9, 'X', 'old' || 'er')"),
                     TException);
        EXPECT_EQ(ignored(), 0) << "round " << round;
        insertConverted(round == 0 ? u"3" : u"4");
        connection.Close();
        connection.Open();
    }
    EXPECT_EQ(Rows(connection, "select count(*) from [People]"), (std::vector<std::string>{"4"}));
}

TEST_F(CommandTest, LiteralsConvertInInsertsUpdatesAndComparisons) {
    connection.Execute(
        "insert into [People] values (1, 'Ann', '42', '3/14/1990', '1,000.5', "
        "true, 'A', '2.5')");
    connection.Execute(
        "insert into [People] ([ID], [Code], [Born], [Age]) values (2.5, 'B', "
        "#1990-03-15 10:00:00#, 3.5)");
    EXPECT_EQ(Rows(connection,
                   "select [ID], [Age], [Born], [Paid], [Member], [Score] from "
                   "[People] order by [ID]"),
              (std::vector<std::string>{"1|42|1990-03-14|1000.5|True|2.5",
                                        "2|4|1990-03-15 10:00:00|null|null|null"}));
    EXPECT_EQ(connection.Execute("update [People] set [Born] = '12/31/2000 1:02:03 PM', "
                                 "[Member] = 'off' where [Born] = #3/14/1990#"),
              1);
    EXPECT_EQ(Rows(connection, "select [Born], [Member] from [People] where [ID] = 1"),
              (std::vector<std::string>{"2000-12-31 13:02:03|False"}));
    EXPECT_EQ(Rows(connection,
                   "select [ID] from [People] where [Born] between '1/1/2000' and "
                   "'1/1/2001'"),
              (std::vector<std::string>{"1"}));
    EXPECT_NE(MessageOf([&] {
                  connection.Execute("update [People] set [Age] = 'old'");
              }).find("\"Age\" (Byte) cannot take the value \"old\""),
              std::string::npos);
    EXPECT_NE(
        MessageOf([&] {
            connection.Execute("insert into [People] ([ID], [Code]) values (9, 'ABCDEFGHIJ')");
        }).find("\"Code\""),
        std::string::npos);
}

TEST_F(CommandTest, ExpressionsAndOtherPathsKeepTheColumnTypes) {
    connection.Execute(
        "insert into [People] ([ID], [Code], [Age], [Born]) values (1, 'A', 200, "
        "'1/1/2000')");
    const std::pair<const char*, const char*> refused[] = {
        {"update [People] set [Age] = [Age] + 100", "\"Age\" of the table \"People\""},
        {"update [People] set [Age] = [Age] / 3.0", "\"Age\""},
        {"update [People] set [Code] = [Code] || 'BCDEFGHIJ'", "\"Code\""},
        {"update [People] set [Born] = [Born] || 'x'", "\"Born\""},
        {"update [People] set [Member] = 5 - 3", "\"Member\""},
        {"insert into [People] ([ID], [Code], [Score]) select 2, 'B', 'many'", "\"Score\""},
    };
    for (auto [sql, field] : refused) {
        const std::string message = MessageOf([&] { connection.Execute(sql); });
        EXPECT_NE(message.find(field), std::string::npos) << sql << ": " << message;
    }
    // Statements the provider converts whole and statements the engine checks take turns.
    TCommand insert(&connection);
    insert.SetCommandText("insert into [People] ([ID],[Code],[Age]) values (:ID ,:Code ,:Age )");
    for (int i = 2; i <= 3; ++i) {
        insert.SetParameterText(0, Utf8ToUtf16(std::to_string(i)));
        insert.SetParameterText(1, Utf8ToUtf16("K" + std::to_string(i)));
        insert.SetParameterText(2, u"250");
        insert.Execute();
        EXPECT_NE(MessageOf([&] { connection.Execute("update [People] set [Age] = [Age] + 10"); }),
                  "");
        insert.SetParameterText(2, u"256");
        EXPECT_NE(MessageOf([&] { insert.Execute(); }), "");
    }
    connection.Execute("delete from [People] where [ID] > 1");
    EXPECT_EQ(connection.Execute("update [People] set [Age] = [Age] + 55"), 1);
    EXPECT_EQ(Rows(connection, "select [Age], [Code], [Born] from [People]"),
              (std::vector<std::string>{"255|A|2000-01-01"}));
}

TEST_F(CommandTest, RegionalSettingsApplyToTextsButNotToNumbersInStatements) {
    TRegionalSettings german;
    german.DecimalSeparator = ",";
    german.ThousandSeparator = ".";
    german.ShortDateFormat = "dd.MM.yyyy";
    connection.SetRegionalSettings(german);
    connection.Execute(
        "insert into [People] ([ID], [Code], [Score], [Born]) values (1, 'A', "
        "'1.234,5', '24.12.2024')");
    connection.Execute(
        "insert into [People] ([ID], [Code], [Score], [Born]) values (2, 'B', "
        "1234.5, #12/24/2024#)");
    EXPECT_EQ(Rows(connection, "select [Score], [Born] from [People]"),
              (std::vector<std::string>{"1234.5|2024-12-24", "1234.5|2024-12-24"}));
}

TEST_F(CommandTest, RowsAffectedAndStatementsThatChangeNothing) {
    for (int i = 1; i <= 5; ++i) {
        connection.Execute("insert into [People] ([ID], [Code]) values (" + std::to_string(i) +
                           ", 'C" + std::to_string(i) + "')");
    }
    TCommand update(&connection);
    update.SetCommandText("update [People] set [Age]=:Age \r\nwhere [ID]=:ID ");
    update.SetParameterText(update.ParameterIndex("Age"), u"30");
    update.SetParameterText(update.ParameterIndex("id"), u"99");
    EXPECT_EQ(update.Execute(), 0);  // an absent key is no failure
    update.SetParameterText(update.ParameterIndex("ID"), u" 3 ");
    EXPECT_EQ(update.Execute(), 1);
    EXPECT_THROW(update.ParameterIndex("Nope"), TException);
    EXPECT_EQ(connection.Execute("update [People] set [Age] = 1 where [ID] > 2"), 3);
    EXPECT_EQ(connection.Execute("delete from [People] where [ID] in (1, 2)"), 2);
    EXPECT_EQ(connection.Execute("delete * from [People]"), 3);
    EXPECT_EQ(connection.Execute("create table [X] ([A] Long)"), 0);
    EXPECT_NE(MessageOf([&] { connection.Execute("delete from [People]; drop table [X]"); }), "");
    EXPECT_EQ(Rows(connection, "select count(*) from [X]"), (std::vector<std::string>{"0"}));
}

TEST_F(CommandTest, CountersAreNumberedByTheEngine) {
    connection.Execute(
        "create table [A] ([ID] Counter not null CONSTRAINT pk_A PRIMARY KEY, [V] Text(5))");
    connection.Execute("create table [B] ([K] Text(5) CONSTRAINT pk_B PRIMARY KEY, [N] Counter)");
    for (const char* v : {"x", "y"}) {
        connection.Execute(std::string("insert into [A] ([V]) values ('") + v + "')");
        connection.Execute(std::string("insert into [B] ([K]) values ('") + v + "')");
    }
    EXPECT_NE(MessageOf([&] {
                  connection.Execute("insert into [A] ([ID], [V]) values (2, 'z')");
              }).find("the value \"2\" in the field \"ID\": the primary key"),
              std::string::npos);
    EXPECT_EQ(Rows(connection, "select [ID], [V] from [A]"),
              (std::vector<std::string>{"1|x", "2|y"}));
    EXPECT_EQ(Rows(connection, "select [K], [N] from [B] order by [N]"),
              (std::vector<std::string>{"x|1", "y|2"}));
}

TEST_F(CommandTest, BatchesCommitOnTimeAndBeforeAnyOtherUse) {
    TConnection reader;
    reader.SetConnectionString(testing::OpenString(folder.File("test.mdb")));
    reader.Open();
    TCommand insert(&connection);
    insert.SetBatched(true);
    insert.SetCommandText("insert into [People] ([ID],[Code]) values (:ID ,:Code )");
    connection.SetBatchInterval(std::chrono::milliseconds(100000));
    for (int i = 1; i <= 3; ++i) {
        insert.SetParameterText(0, Utf8ToUtf16(std::to_string(i)));
        insert.SetParameterText(1, i == 2 ? u"C1" : u"C" + Utf8ToUtf16(std::to_string(i)));
        if (i == 2) {
            EXPECT_THROW(insert.Execute(), TException);  // undoes only itself
        } else {
            insert.Execute();
        }
    }
    EXPECT_TRUE(connection.InBatch());
    EXPECT_EQ(Rows(reader, "select count(*) from [People]"), (std::vector<std::string>{"0"}));
    // Any other use of the connection commits first.
    EXPECT_EQ(Rows(connection, "select count(*) from [People]"), (std::vector<std::string>{"2"}));
    EXPECT_FALSE(connection.InBatch());
    EXPECT_EQ(Rows(reader, "select count(*) from [People]"), (std::vector<std::string>{"2"}));

    connection.SetBatchInterval(std::chrono::milliseconds(20));
    insert.SetParameterText(0, u"10");
    insert.SetParameterText(1, u"C10");
    insert.Execute();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    insert.SetParameterText(0, u"11");
    insert.SetParameterText(1, u"C11");
    insert.Execute();  // the batch is older than the interval: committed after this row
    EXPECT_FALSE(connection.InBatch());
    EXPECT_EQ(Rows(reader, "select count(*) from [People]"), (std::vector<std::string>{"4"}));
    connection.RollbackBatch();
}

// Long runs of writes keep the write-ahead log bounded: its pages reach the database file while
// the connection stays open and goes on writing.
TEST_F(CommandTest, TheLogIsCopiedIntoTheFileWhileTheConnectionWrites) {
    connection.Execute("create table [Big] ([N] Long, [T] Memo)");
    const std::string file = folder.File("test.mdb");
    const auto before = std::filesystem::file_size(file);
    {
        TCommand insert(&connection);
        insert.SetBatched(true);
        insert.SetCommandText("insert into [Big] ([N],[T]) values (:N ,:T )");
        const std::u16string text(1000, u'x');
        for (int i = 0; i < 8000; ++i) {
            insert.SetParameterText(0, Utf8ToUtf16(std::to_string(i)));
            insert.SetParameterText(1, text);
            insert.Execute();
            if (i % 500 == 499) {
                connection.CommitBatch();
            }
        }
        connection.CommitBatch();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::filesystem::file_size(file) < before + 4'000'000 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GE(std::filesystem::file_size(file), before + 4'000'000);
    EXPECT_EQ(Rows(connection, "select count(*), sum(len([T])) from [Big]"),
              (std::vector<std::string>{"8000|8000000"}));
    connection.Close();
    EXPECT_FALSE(std::filesystem::exists(file + "-wal"));
    connection.Open();
    EXPECT_EQ(Rows(connection, "pragma integrity_check"), (std::vector<std::string>{"ok"}));
}

TEST_F(CommandTest, ReadersInOtherProcessesNeverMakeWritesFail) {
    connection.Close();
    const std::string file = folder.File("test.mdb");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Reads in a loop while the parent writes: every read sees whole batches.
        int status = 0;
        try {
            TConnection reader;
            reader.SetConnectionString(testing::OpenString(file));
            reader.Open();
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
            while (std::chrono::steady_clock::now() < end) {
                TRecordset set;
                set.Open(reader, "select count(*), count(distinct [Code]) from [People]");
                if (set.FieldInteger(0) % 50 != 0 || set.FieldInteger(0) != set.FieldInteger(1)) {
                    status = 3;
                }
            }
        } catch (...) {
            status = 2;
        }
        _exit(status);
    }
    connection.Open();
    TCommand insert(&connection);
    insert.SetBatched(true);
    insert.SetCommandText("insert into [People] ([ID],[Code]) values (:ID ,:Code )");
    connection.SetBatchInterval(std::chrono::hours(1));
    int written = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    while (std::chrono::steady_clock::now() < end) {
        for (int i = 0; i < 50; ++i, ++written) {
            insert.SetParameterText(0, Utf8ToUtf16(std::to_string(written)));
            insert.SetParameterText(1, u"K" + Utf8ToUtf16(std::to_string(written)));
            ASSERT_NO_THROW(insert.Execute());
        }
        connection.CommitBatch();
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Rows(connection, "select count(*) from [People]"),
              (std::vector<std::string>{std::to_string(written)}));
}

TEST_F(CommandTest, AKilledWriterLeavesAnIntactPrefixOfItsRows) {
    connection.Close();
    const std::string file = folder.File("test.mdb");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Writes until killed; never returns into the test program.
        try {
            TConnection writer;
            writer.SetConnectionString(testing::OpenString(file));
            writer.Open();
            writer.SetBatchInterval(std::chrono::milliseconds(5));
            TCommand insert(&writer);
            insert.SetBatched(true);
            insert.SetCommandText(
                "insert into [People] ([ID],[Code],[Full Name]) values (:ID ,:Code ,:N )");
            for (int i = 1;; ++i) {
                insert.SetParameterText(0, Utf8ToUtf16(std::to_string(i)));
                insert.SetParameterText(1, Utf8ToUtf16("K" + std::to_string(i)));
                insert.SetParameterText(2, u"Some name to fill");
                insert.Execute();
            }
        } catch (...) {
        }
        _exit(2);
    }
    // Killed once its first batches are in (it writes for as long as it lives).
    {
        TConnection reader;
        reader.SetConnectionString(testing::OpenString(file));
        reader.Open();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::vector<std::string> seen = Rows(reader, "select count(*) from [People]");
            if (!seen.empty() && std::stoll(seen[0]) >= 1000) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));  // still writing when killed
    connection.Open();
    EXPECT_EQ(Rows(connection, "pragma integrity_check"), (std::vector<std::string>{"ok"}));
    const auto counts = Rows(connection, "select count(*), coalesce(max([ID]), 0) from [People]");
    ASSERT_EQ(counts.size(), 1u);
    const std::string count = counts[0].substr(0, counts[0].find('|'));
    EXPECT_GT(std::stoi(count), 0);
    EXPECT_EQ(counts[0], count + "|" + count);  // rows 1 to n, nothing missing or half-written
}

// Numbers and date serials bound as they are: the column's type checks them, no text decides.
TEST_F(CommandTest, NumbersAndDateSerialsBindExactly) {
    connection.Execute("create table [N] ([I] Short, [B] Byte, [D] Double, [W] DateTime)");
    TCommand command(&connection);
    command.SetCommandText("insert into [N] ([I],[B],[D],[W]) values (:I ,:B ,:D ,:W )");
    command.Prepare();
    ASSERT_TRUE(command.ParameterColumnType(0));
    EXPECT_EQ(command.ParameterColumnType(0)->Type, TAccessType::Short);
    EXPECT_EQ(command.ParameterColumnType(3)->Type, TAccessType::DateTime);
    command.SetParameterNumber(0, -32768);
    command.SetParameterNumber(1, 255);
    command.SetParameterNumber(2, 3.141592653589793);
    command.SetParameterDateSerial(3, 45351.75);
    command.Execute();
    EXPECT_EQ(Rows(connection, "select * from [N]"),
              std::vector<std::string>{"-32768|255|3.141592653589793|2024-02-29 18:00:00"});

    for (const double bad : {32768.0, -32769.0, 2.5}) {
        command.SetParameterNumber(0, bad);
        EXPECT_NE(MessageOf([&] { command.Execute(); }).find("The field \"I\" (Short)"),
                  std::string::npos)
            << bad;
    }
    // A text given after a number replaces it.
    command.SetParameterText(0, u"7");
    command.Execute();
    EXPECT_EQ(Rows(connection, "select count(*) from [N] where [I] = 7"),
              std::vector<std::string>{"1"});
}

}  // namespace
}  // namespace tavrio
