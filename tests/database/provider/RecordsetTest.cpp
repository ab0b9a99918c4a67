/*
 * Tests TRecordset on an Items table that SetUp builds for each test: a counter primary key, a
 * unique index on Name and three rows, the last with nulls. The first test covers navigation,
 * typed reads, errors for out-of-range positions, empty and computed sets, and Open refusing a
 * statement that is not a select without running it. The second covers edits on a select of one
 * table: field edits and their errors, inserts numbered by the counter, deletes, and which selects
 * are not editable.
 */
#include "database/provider/Recordset.h"

#include <gtest/gtest.h>

#include "TempDatabase.h"
#include "database/provider/Connection.h"
#include "platform/Exception.h"

namespace tavrio {
namespace {

class RecordsetTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::CreateAndOpen(connection, folder.File("rs.accdb"));
        connection.Execute(
            "create table [Items] ([No] Counter not null CONSTRAINT pk_Items "
            "PRIMARY KEY, [Name] Text(10) not null, [Price] Currency, "
            "[Added] Date, [Open] YesNo)");
        // The index name is quoted in the duplicate-name error that EditsTheRowsOfOneTable
        // expects.
        connection.Execute("create unique index idx_Name on [Items] ([Name])");
        for (const char* row :
             {"('Apple', '1.25', '1/2/2024', 'Yes')", "('Pear', '2', '2024-01-03 10:30', 'No')",
              "('Plum', null, null, null)"}) {
            connection.Execute(std::string("insert into [Items] ([Name], [Price], [Added], [Open]) "
                                           "values ") +
                               row);
        }
    }
    testing::TTempFolder folder;
    TConnection connection;
};

TEST_F(RecordsetTest, NavigatesAndReadsTypedFields) {
    TRecordset set;
    // Open places the set on record 1.
    set.Open(connection, "select * from [Items] order by [No]");
    ASSERT_EQ(set.RecordCount(), 3);
    ASSERT_EQ(set.FieldCount(), 5);
    EXPECT_EQ(set.FieldName(1), "Name");
    EXPECT_EQ(set.FieldType(0), TOleDbType::Integer);
    EXPECT_EQ(set.FieldType(2), TOleDbType::Currency);
    EXPECT_EQ(set.FieldType(3), TOleDbType::Date);
    EXPECT_EQ(set.FieldType(4), TOleDbType::Boolean);
    EXPECT_EQ(set.RecNo(), 1);
    EXPECT_EQ(set.FieldValue(1), TVariant(std::u16string(u"Apple")));
    EXPECT_EQ(set.FieldValue(2), TVariant(1.25));
    EXPECT_EQ(set.FieldValue(3), TVariant(TDateTime{45293}));
    EXPECT_EQ(set.FieldValue(4), TVariant(true));
    EXPECT_EQ(set.FieldInteger(0), 1);
    // Positions count from 1; record 3 is Plum, whose null price reads as empty text.
    set.MoveTo(3);
    EXPECT_TRUE(set.FieldIsNull(2));
    EXPECT_EQ(set.FieldText(2), "");
    EXPECT_FALSE(set.Eof());
    // Next past the last record sets Eof, after which field reads throw; MoveTo accepts only 1 to
    // RecordCount.
    set.Next();
    EXPECT_TRUE(set.Eof());
    EXPECT_THROW(set.FieldValue(0), TException);
    EXPECT_THROW(set.MoveTo(0), TException);
    EXPECT_THROW(set.MoveTo(4), TException);
    EXPECT_THROW(set.FieldName(5), TException);
    set.MoveTo(2);
    EXPECT_EQ(set.FieldText(3), "2024-01-03 10:30:00");
    EXPECT_EQ(set.FieldText(4), "False");

    TRecordset empty;
    empty.Open(connection, "select * from [Items] where [No] > 100");
    EXPECT_EQ(empty.RecordCount(), 0);
    // An empty set sits at position 0 yet still reports its five fields.
    EXPECT_EQ(empty.RecNo(), 0);
    EXPECT_TRUE(empty.Eof());
    EXPECT_EQ(empty.FieldCount(), 5);

    TRecordset top;
    top.Open(connection, "select top 2 [Name], [Price] * 2 as Twice from [Items] order by [No]");
    EXPECT_EQ(top.RecordCount(), 2);
    // The computed column makes the set not editable; its value for Apple is 1.25 * 2 = 2.5.
    EXPECT_FALSE(top.CanEdit());
    EXPECT_EQ(top.FieldText(1), "2.5");

    // Open throws for a delete, and the count that follows shows it removed nothing.
    EXPECT_THROW(TRecordset().Open(connection, "delete from [Items]"), TException);
    EXPECT_THROW(TRecordset().Open(connection, "select * from [Missing]"), TException);
    TRecordset check;
    check.Open(connection, "select count(*) from [Items]");
    EXPECT_EQ(check.FieldInteger(0), 3);  // the delete above never ran
}

TEST_F(RecordsetTest, EditsTheRowsOfOneTable) {
    auto count = [&] {
        TRecordset c;
        c.Open(connection, "select count(*) from [Items]");
        return c.FieldInteger(0);
    };
    TRecordset set;
    set.Open(connection,
             "select [Name], [Price], [No] from [Items] as i where [No] >= 1 order by [No]");
    // An alias and a where clause still leave the select editable.
    ASSERT_TRUE(set.CanEdit());
    set.MoveTo(2);
    // The comma form is rejected, while the dollar form is accepted and reads back as 3.5.
    EXPECT_THROW(set.EditField(1, u"3,5"), TException);
    set.EditField(1, u"$3.5");
    EXPECT_EQ(set.FieldValue(1), TVariant(3.5));
    std::string message;
    try {
        // Apple already exists, so the unique index refuses it; the message names the value, the
        // field and the index.
        set.EditField(0, u"Apple");
    } catch (const TException& e) {
        message = e.what();
    }
    EXPECT_NE(message.find("\"Apple\" in the field \"Name\": the index \"idx_Name\""),
              std::string::npos)
        << message;
    // Name is not null, so null is refused and the field keeps Pear.
    EXPECT_THROW(set.EditField(0, std::nullopt), TException);
    EXPECT_EQ(set.FieldText(0), "Pear");

    // Values are given by position for Name and Price; No is left to the counter, which gives 4,
    // and the set moves to the new record.
    set.InsertRecord({u"Kiwi", u"0.5"});
    EXPECT_EQ(set.RecordCount(), 4);
    EXPECT_EQ(set.RecNo(), 4);
    EXPECT_EQ(set.FieldText(0), "Kiwi");
    EXPECT_EQ(set.FieldInteger(2), 4);  // the counter numbered it
    // The duplicate name is refused and the record count stays at 4.
    EXPECT_THROW(set.InsertRecord({u"Kiwi"}), TException);
    EXPECT_EQ(set.RecordCount(), 4);

    set.MoveTo(1);
    // Deleting Apple leaves the set at position 1, now Pear; count() opens a separate set to
    // confirm the row is gone from the table.
    set.DeleteRecord();
    EXPECT_EQ(set.RecordCount(), 3);
    EXPECT_EQ(set.RecNo(), 1);
    EXPECT_EQ(set.FieldText(0), "Pear");
    EXPECT_EQ(count(), 3);

    TRecordset again;
    again.Open(connection, "select [Name], [Price] from [Items] order by [No]");
    EXPECT_EQ(again.FieldText(0), "Pear");
    EXPECT_EQ(again.FieldText(1), "3.5");

    // Distinct, grouped, joined, computed and system-table selects are not editable, and
    // DeleteRecord throws for each.
    for (const char* sql : {"select distinct [Name] from [Items]",
                            "select [Name], count(*) from [Items] group by [Name]",
                            "select a.[Name] from [Items] a join [Items] b on a.[No] = b.[No]",
                            "select [Name] || 'x' from [Items]", "select * from sqlite_schema"}) {
        TRecordset readOnly;
        readOnly.Open(connection, sql);
        EXPECT_FALSE(readOnly.CanEdit()) << sql;
        EXPECT_THROW(readOnly.DeleteRecord(), TException) << sql;
    }
}

}  // namespace
}  // namespace tavrio
