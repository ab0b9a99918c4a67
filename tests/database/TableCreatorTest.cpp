#include "database/TableCreator.h"

#include <gtest/gtest.h>

#include "database/SqlNames.h"

namespace tavrio {
namespace {

std::string Build(const TTableInfo& info, TAccessTableCreator& creator) {
    creator.SetTableInfo(&info);
    creator.BuildSql();
    return creator.CreateSql();
}

TEST(TableCreatorTest, ExampleTableIsByteExact) {
    TTableInfo info;
    info.TableName = "My Table";
    info.AddColumn("ID", "AutoNumber", true, "No", true);
    info.AddColumn("Name", "Text(255)", false, "Yes", false);
    info.AddColumn("Note", "Memo");
    TAccessTableCreator creator;
    EXPECT_EQ(Build(info, creator),
              "create table [My Table] (\r\n"
              "[ID] Counter not null  CONSTRAINT pk_MyTable PRIMARY KEY,\r\n"
              "[Name] Text(255),\r\n"
              "[Note] Memo\r\n"
              ")");
    ASSERT_EQ(creator.IndexSqls().size(), 1u);
    EXPECT_EQ(creator.IndexSqls()[0], "create index idx_Name on [My Table] ([Name])");
    EXPECT_EQ(creator.GetSqlText(),
              creator.CreateSql() + "\r\ncreate index idx_Name on [My Table] ([Name])\r\n");
}

TEST(TableCreatorTest, SingleColumnAndTypeWords) {
    TTableInfo single;
    single.TableName = "T";
    single.AddColumn("A", "Text(255)");
    TAccessTableCreator creator;
    EXPECT_EQ(Build(single, creator), "create table [T] (\r\n[A] Text(255)\r\n)");
    EXPECT_TRUE(creator.IndexSqls().empty());
    EXPECT_EQ(creator.GetSqlText(), "create table [T] (\r\n[A] Text(255)\r\n)\r\n");

    const std::pair<const char*, const char*> words[] = {
        {"Text(255)", "Text(255)"}, {"Memo", "Memo"},
        {"Number", "Number"},       {"Date/Time", "DateTime"},
        {"Currency", "Currency"},   {"AutoNumber", "Counter"},
        {"Yes/No", "YESNO"},        {"OLE Object", "LONGBINARY"},
        {"Text(40)", "Text(40)"},   {"date/time", "date/time"},
    };
    for (const auto& [display, word] : words) {
        EXPECT_EQ(TAccessTableCreator::SqlTypeWord(display), word);
    }
}

TEST(TableCreatorTest, VocabularyOfTheDialect) {
    TAccessTableCreator creator;
    EXPECT_EQ(creator.DataTypes(),
              (std::vector<std::string>{"Text(255)", "Memo", "Number", "Date/Time", "Currency",
                                        "AutoNumber", "Yes/No", "OLE Object"}));
    EXPECT_EQ(creator.NoIndexTypes(), (std::vector<std::string>{"OLE Object", "Memo"}));
    EXPECT_EQ(creator.InvalidNameChars(), (std::vector<std::string>{"-", "(", ")", "'", "."}));
    EXPECT_EQ(creator.DefaultDataType(), "Text(255)");
}

TEST(TableCreatorTest, ConstraintAndIndexNamesDropBlanks) {
    TTableInfo info;
    info.TableName = "Order Items";
    info.AddColumn("Part No", "Number", false, "Yes (Unique)", true);
    info.AddColumn("Qty", "Number", true, "", false);
    info.AddColumn("Memo Col", "Memo", false, "yes", false);
    TAccessTableCreator creator;
    EXPECT_EQ(Build(info, creator),
              "create table [Order Items] (\r\n"
              "[Part No] Number CONSTRAINT pk_OrderItems PRIMARY KEY,\r\n"
              "[Qty] Number not null ,\r\n"
              "[Memo Col] Memo\r\n"
              ")");
    // Only "Yes" and "Yes (Unique)" exactly make an index.
    ASSERT_EQ(creator.IndexSqls().size(), 1u);
    EXPECT_EQ(creator.IndexSqls()[0],
              "create unique index idx_PartNo on [Order Items] ([Part No])");
}

TEST(TableCreatorTest, EachBuildStartsWithoutEarlierIndexes) {
    TTableInfo first;
    first.TableName = "A";
    first.AddColumn("X", "Number", false, "Yes");
    TTableInfo second;
    second.TableName = "B";
    second.AddColumn("Y", "Number", false, "Yes");
    TAccessTableCreator creator;
    Build(first, creator);
    Build(second, creator);
    ASSERT_EQ(creator.IndexSqls().size(), 1u);
    EXPECT_EQ(creator.IndexSqls()[0], "create index idx_Y on [B] ([Y])");
}

TEST(TableCreatorTest, NamesCannotLeaveTheirBrackets) {
    TTableInfo info;
    info.TableName = "T] (x); drop table [U";
    info.AddColumn("a]b", "Text(255)", false, "Yes", true);
    TAccessTableCreator creator;
    EXPECT_EQ(Build(info, creator),
              "create table [T]] (x); drop table [U] (\r\n"
              "[a]]b] Text(255) CONSTRAINT [pk_T]](x);droptable[U] PRIMARY KEY\r\n"
              ")");
    EXPECT_EQ(creator.IndexSqls()[0],
              "create index [idx_a]]b] on [T]] (x); drop table [U] ([a]]b])");
}

TEST(TableCreatorTest, ObjectNames) {
    EXPECT_EQ(ObjectName("pk_Orders"), "pk_Orders");
    EXPECT_EQ(ObjectName("idx_Straße"), "idx_Straße");
    EXPECT_EQ(ObjectName("idx_a-b"), "[idx_a-b]");
    EXPECT_EQ(ObjectName("1abc"), "[1abc]");
    EXPECT_EQ(ObjectName(""), "[]");
    EXPECT_EQ(BracketName("a]]b"), "[a]]]]b]");
}

}  // namespace
}  // namespace tavrio
