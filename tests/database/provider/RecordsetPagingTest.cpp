// Paged selects read out of order, after their pages were dropped, and while the connection is
// used for other statements between their reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TempDatabase.h"
#include "database/provider/Command.h"
#include "database/provider/Connection.h"
#include "database/provider/Recordset.h"
#include "platform/Exception.h"

namespace tavrio {
namespace {

// Each select's first field is what it is sorted by; names repeat, so many records sort alike.
const char* const Selects[] = {
    "select * from [T] order by [Name]",  // the table's columns: Name, then V
    "select [Name], [V] * 2 as [Twice] from [T] where [V] % 3 <> 0 order by [Name] desc",
    "select top 500 [Name], [V] from [T] order by [Name]",
    "select a.[Name], b.[V] from [T] as a inner join [T] as b on b.[V] = a.[V] + 1 "
    "order by a.[Name]",
    "select [Name], count(*) as [N], max([V]) as [Top] from [T] group by [Name], [V] % 7 "
    "order by [Name]",
};

class RecordsetPagingTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        connection.SetRegionalSettings(TRegionalSettings::EnUS());
        testing::CreateAndOpen(connection, folder.File("p.accdb"));
        MakeTables();
    }
    // [T]: 1,000 rows, V in an order unrelated to the rows', 13 names; [Other] empty.
    void MakeTables() {
        for (const char* table : {"T", "Other"}) {
            if (connection.OpenColumnsSchema(table)->RecordCount() > 0) {
                connection.Execute(std::string("drop table [") + table + "]");
            }
        }
        connection.Execute("create table [T] ([Name] Text(20), [V] Long)");
        connection.Execute(
            "insert into [T] with recursive c(x) as (select 1 union all select x + 1 from c "
            "where x < 1000) select 'n' || (x * 7 % 13), x * 37 % 1000 from c");
        connection.Execute("create table [Other] ([A] Long)");
    }
    static std::string RowText(const TRecordset& set) {
        std::string text;
        for (int c = 0; c < set.FieldCount(); ++c) {
            text += set.FieldText(c) + "|";
        }
        return text;
    }
    // The select read in one page.
    std::vector<std::string> Unpaged(const std::string& sql) {
        TRecordset set;
        set.SetPaging({1 << 20, 1});
        set.Open(connection, sql);
        std::vector<std::string> rows;
        for (set.First(); !set.Eof(); set.Next()) {
            rows.push_back(RowText(set));
        }
        return rows;
    }
    static std::vector<std::string> FirstFields(std::vector<std::string> rows) {
        for (std::string& row : rows) {
            row.resize(row.find('|'));
        }
        return rows;
    }
    testing::TTempFolder folder;
    TConnection connection;
};

// Read in any order, with pages dropped and read again, a select gives the rows of an unpaged
// read, each once, in its order, and a record reads the same each time it is visited.
TEST_F(RecordsetPagingTest, ReadsOutOfOrderAsTheWholeSelect) {
    for (const char* sql : Selects) {
        const std::vector<std::string> whole = Unpaged(sql);
        ASSERT_GT(whole.size(), 50u) << sql;
        const auto count = static_cast<std::int64_t>(whole.size());
        TRecordset set;
        set.SetPaging({7, 2});
        set.Open(connection, sql);
        std::map<std::int64_t, std::string> seen;
        auto visit = [&](std::int64_t n) {
            set.MoveTo(n);
            const std::string text = RowText(set);
            const auto [at, first] = seen.emplace(n, text);
            EXPECT_EQ(at->second, text) << sql << ", record " << n;
        };
        for (std::int64_t n : {count, std::int64_t{1}, count / 2, std::int64_t{8}, count - 7}) {
            visit(n);
        }
        for (std::int64_t n = 1; n <= count; ++n) {
            visit(n);
        }
        for (std::int64_t n = count; n >= 1; n -= 3) {
            visit(n);
        }
        EXPECT_EQ(set.RecordCount(), count) << sql;
        EXPECT_LE(set.CachedRecords(), 14) << sql;
        std::vector<std::string> paged;
        for (const auto& [n, text] : seen) {
            paged.push_back(text);
        }
        EXPECT_EQ(FirstFields(paged), FirstFields(whole)) << sql;
        std::vector<std::string> sortedWhole = whole;
        std::sort(paged.begin(), paged.end());
        std::sort(sortedWhole.begin(), sortedWhole.end());
        EXPECT_EQ(paged, sortedWhole) << sql;
    }
}

// A select left part-way holds no lock against the connection's other statements: they run,
// and the set reads on afterwards.
TEST_F(RecordsetPagingTest, OtherStatementsRunWhileASelectIsOpenPartWay) {
    struct TCase {
        const char* Name;
        std::function<void(TConnection&)> Run;
    } cases[] = {
        {"drop table", [](TConnection& c) { c.Execute("drop table [Other]"); }},
        {"create and drop a table",
         [](TConnection& c) {
             c.Execute("create table [Fresh] ([A] Long)");
             c.Execute("drop table [Fresh]");
         }},
        {"batched insert",
         [](TConnection& c) {
             TCommand insert(&c);
             insert.SetBatched(true);
             insert.SetCommandText("insert into [Other] ([A]) values (1)");
             insert.Execute();
             c.CommitBatch();
         }},
        {"held batch, as a replacing import",
         [](TConnection& c) {
             c.HoldBatch();
             for (const char* text :
                  {"delete from [Other]", "insert into [Other] ([A]) values (2)"}) {
                 TCommand command(&c);
                 command.SetBatched(true);
                 command.SetCommandText(text);
                 command.Execute();
             }
             c.CommitHeldBatch();
         }},
    };
    for (const char* sql : Selects) {
        const std::vector<std::string> whole = Unpaged(sql);
        const auto count = static_cast<std::int64_t>(whole.size());
        for (const TCase& c : cases) {
            MakeTables();
            TRecordset set;
            set.SetPaging({7, 2});
            set.Open(connection, sql);
            set.MoveTo(count / 2);  // not counted: read on to here
            const std::string middle = RowText(set);
            try {
                c.Run(connection);
            } catch (const TException& e) {
                ADD_FAILURE() << sql << ", " << c.Name << ": " << e.what();
            }
            set.MoveTo(count / 2 + 1);
            EXPECT_EQ(RowText(set), whole[static_cast<std::size_t>(count / 2)]) << sql;
            set.MoveTo(1);
            EXPECT_EQ(RowText(set), whole[0]) << sql << ", " << c.Name;
            set.MoveTo(count / 2);
            EXPECT_EQ(RowText(set), middle) << sql << ", " << c.Name;
            EXPECT_EQ(set.RecordCount(), count) << sql << ", " << c.Name;
        }
    }
}

// The first page is read before the select is sorted whole; when its rows changed before the
// rest is read, it is read again rather than left to show them twice or not at all.
TEST_F(RecordsetPagingTest, AFirstPageChangedMeanwhileIsReadAgain) {
    for (const char* sql : {Selects[0], Selects[4]}) {
        MakeTables();
        TRecordset set;
        set.SetPaging({7, 4});
        set.Open(connection, sql);
        connection.Execute("update [T] set [Name] = 'zz' where [Name] = '" + set.FieldText(0) +
                           "'");
        set.MoveTo(8);
        const std::vector<std::string> whole = Unpaged(sql);
        ASSERT_EQ(set.RecordCount(), static_cast<std::int64_t>(whole.size())) << sql;
        std::vector<std::string> paged;
        for (set.First(); !set.Eof(); set.Next()) {
            paged.push_back(RowText(set));
        }
        EXPECT_EQ(paged, whole) << sql;
    }
}

// Rows deleted, or the table dropped, while a set is open: the set never reads out of range.
// Its records keep their numbers (those gone read as empty), or the reading fails with a message.
TEST_F(RecordsetPagingTest, RowsGoneMeanwhileReadAsEmptyOrFail) {
    for (const char* sql : Selects) {
        TRecordset set;
        set.SetPaging({7, 2});
        set.Open(connection, sql);
        const std::int64_t count = set.RecordCount();
        set.MoveTo(count / 2);
        connection.Execute("delete from [T] where [Name] in ('n1', 'n2', 'n3')");
        const auto left = static_cast<std::int64_t>(Unpaged(sql).size());
        int empty = 0;
        for (std::int64_t n = count; n >= 1; --n) {
            set.MoveTo(n);
            empty += set.FieldIsNull(0) ? 1 : 0;
        }
        EXPECT_EQ(empty, count - left) << sql;
        EXPECT_EQ(set.RecordCount(), count) << sql;

        set.Open(connection, sql);
        set.MoveTo(std::min<std::int64_t>(count / 4, set.RecordCount()));
        connection.Execute("drop table [T]");
        try {
            for (std::int64_t n = 1; n <= count; n += 5) {
                set.MoveTo(n);
                RowText(set);
            }
        } catch (const TException& e) {
            EXPECT_NE(std::string(e.what()).find("such table"), std::string::npos) << e.what();
        }
        MakeTables();
    }
}

}  // namespace
}  // namespace tavrio
