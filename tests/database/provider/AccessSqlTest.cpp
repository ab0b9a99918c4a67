#include "database/provider/AccessSql.h"

#include <gtest/gtest.h>

#include "platform/Exception.h"

namespace tavrio {
namespace {

struct TCase {
    const char* Access;
    const char* Engine;
};

TEST(AccessSqlTest, RewritesTheProgramsForms) {
    const TCase cases[] = {
        {"insert into [People] ([ID],[Full Name]) \r\n  Values (:ID ,:Full_Name ) ",
         "insert into \"People\" (\"ID\",\"Full Name\") \r\n  Values (?1 ,?2 ) "},
        {"update [People] set [Full Name]=:Full_Name ,[Age]=:Age \r\nwhere [ID]=:ID ",
         "update \"People\" set \"Full Name\"=?1 ,\"Age\"=?2 \r\nwhere \"ID\"=?3 "},
        {"delete from [a]]b]", "delete from \"a]b\""},
        {"delete * from [T]", "delete  from \"T\""},
        {"select [say \"hi\"] from [T]", "select \"say \"\"hi\"\"\" from \"T\""},
        {"select top 5 * from [T] order by [A]", "select   * from \"T\" order by \"A\" LIMIT 5"},
        {"select * from [T] where [A] in (select top 1 [A] from [U])",
         "select * from \"T\" where \"A\" in (select   \"A\" from \"U\" LIMIT 1)"},
        {"select * from [T] where [D] > #1/2/2024#", "select * from \"T\" where \"D\" > ?1"},
        {"select #2024-03-04 10:11:12#, True, False, [t].True",
         "select '2024-03-04 10:11:12', -1, 0, \"t\".True"},
        {"select 'it''s', 'a:b ' from [T];  ", "select 'it''s', 'a:b ' from \"T\""},
        {"create table [My Table] (\r\n[ID] Counter not null  CONSTRAINT pk_MyTable PRIMARY "
         "KEY,\r\n[Name] Text(255),\r\n[Note] Memo,\r\n[Code] Text\r\n)",
         "create table \"My Table\" (\r\n\"ID\" INTEGER not null  CONSTRAINT pk_MyTable PRIMARY "
         "KEY,\r\n\"Name\" Text(255) CONSTRAINT \"field Name\" CHECK (length(\"Name\") <= "
         "255),\r\n\"Note\" LONGTEXT,\r\n\"Code\" TEXT(255) CONSTRAINT \"field Code\" CHECK "
         "(length(\"Code\") <= 255)\r\n)"},
        {"create table [T] ([N] Counter, [V] YesNo)",
         "create table \"T\" (\"N\" INTEGER PRIMARY KEY, \"V\" YesNo CONSTRAINT \"field V\" CHECK "
         "(\"V\" IN (-1, 0)))"},
        {"create unique index idx_PartNo on [T] ([Part No]) with disallow null",
         "create unique index \"T.idx_PartNo\" on \"T\" (\"Part No\")   "},
        {"drop index idx_A on [T]", "drop index \"T.idx_A\"  "},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TranslateAccessSql(c.Access).Sql, c.Engine) << c.Access;
    }
}

TEST(AccessSqlTest, ParametersAndValueLiteralsBecomeSlotsForTheirColumns) {
    TTranslatedSql t = TranslateAccessSql(
        "update [P] set [A]=:Unit_Price_(net) ,[B]=:b where [ID]=:ID or [Other]=:B");
    EXPECT_EQ(t.Kind, TStatementKind::Update);
    EXPECT_EQ(t.Table, "P");
    ASSERT_EQ(t.ParameterNames, (std::vector<std::string>{"Unit_Price_(net)", "b", "ID"}));
    ASSERT_EQ(t.Slots.size(), 4u);
    EXPECT_EQ(t.Slots[0].Column, "A");
    EXPECT_EQ(t.Slots[1].Parameter, 1);
    EXPECT_EQ(t.Slots[3].Parameter, 1);  // :B is :b
    EXPECT_EQ(t.Slots[3].Column, "Other");

    t = TranslateAccessSql("insert into [T] values ('1,5', -2, null, #1/2/2024#, [x] + 1)");
    EXPECT_EQ(t.Sql, "insert into \"T\" values (?1, ?2, ?3, ?4, \"x\" + 1)");
    ASSERT_EQ(t.Slots.size(), 4u);
    EXPECT_EQ(t.Slots[0].Literal, "1,5");
    EXPECT_EQ(t.Slots[0].ColumnPosition, 0);
    EXPECT_EQ(t.Slots[1].Literal, "-2");
    EXPECT_TRUE(t.Slots[1].LiteralIsNumber);
    EXPECT_TRUE(t.Slots[2].LiteralIsNull);
    EXPECT_TRUE(t.Slots[3].LiteralIsDate);
    EXPECT_EQ(t.Slots[3].ColumnPosition, 3);

    t = TranslateAccessSql(
        "select * from [T] as x where x.[D] between '1/1/2024' and :to and 5 < [N]");
    EXPECT_TRUE(t.SingleTableSelect);
    ASSERT_EQ(t.Slots.size(), 3u);
    EXPECT_EQ(t.Slots[0].Table, "x");
    EXPECT_EQ(t.Slots[0].Column, "D");
    EXPECT_EQ(t.Slots[1].Column, "D");
    EXPECT_EQ(t.Slots[2].Column, "N");
    EXPECT_EQ(t.Slots[2].Literal, "5");
}

TEST(AccessSqlTest, StatementsWhoseEveryValueIsASlotAreMarked) {
    for (const char* sql :
         {"insert into [T] ([A],[B]) \r\n  Values (:A ,:B ) ",
          "insert into [T] values (1, 'x', null, #1/1/2024#)",
          "update [T] set [A]=:A ,[B]=:B \r\nwhere [ID]=:ID ", "update [T] set [A] = -1"}) {
        EXPECT_TRUE(TranslateAccessSql(sql).ValuesConverted) << sql;
    }
    for (const char* sql :
         {"insert into [T] ([A]) values ([B] + 1)", "insert into [T] ([A]) values (1, 2)",
          "insert into [T] ([A]) select [B] from [U]", "update [T] set [A] = [A] + 1",
          "update [T] set [A] = 1, [B] = upper([B])", "delete from [T]"}) {
        EXPECT_FALSE(TranslateAccessSql(sql).ValuesConverted) << sql;
    }
}

TEST(AccessSqlTest, SingleTableSelectsAreRecognised) {
    EXPECT_TRUE(
        TranslateAccessSql("select * from [T] where [A] = 1 order by [B]").SingleTableSelect);
    EXPECT_TRUE(TranslateAccessSql("select top 3 [A], [B] from T").SingleTableSelect);
    for (const char* sql : {"select distinct [A] from [T]", "select * from [T], [U]",
                            "select * from [T] join [U] on 1", "select count(*) from T group by A",
                            "select 1", "select * from T union select * from U"}) {
        EXPECT_FALSE(TranslateAccessSql(sql).SingleTableSelect) << sql;
    }
}

TEST(AccessSqlTest, RefusesWhatItCannotRunSafely) {
    for (const char* sql :
         {"delete from [T]; drop table [U]", "select 1; select 2", "select [unclosed from T",
          "select 'unclosed from T", "select #1/2/2024 from T", "select /* open",
          "select * from T where a = ?", "select top x * from T", "select top 10 percent * from T",
          "select #31/31/2024#", "", "  ;  "}) {
        EXPECT_THROW(TranslateAccessSql(sql), TException) << sql;
    }
    // A trailing ";" and blanks or comments after it are not a second statement.
    EXPECT_NO_THROW(TranslateAccessSql("select 1; -- done\n;"));
}

}  // namespace
}  // namespace tavrio
