#include "database/PgTableCreator.h"

#include <gtest/gtest.h>

#include "database/PgSqlNames.h"
#include "platform/Exception.h"

namespace tavrio {
namespace {

TEST(PgSqlNamesTest, NamesAreQuotedWithQuotesDoubled) {
    EXPECT_EQ(PgQuoteName("People"), "\"People\"");
    EXPECT_EQ(PgQuoteName("a\"b\"\""), "\"a\"\"b\"\"\"\"\"");
    EXPECT_EQ(PgQuoteName("x\"; DROP TABLE t; --"), "\"x\"\"; DROP TABLE t; --\"");
    EXPECT_EQ(PgQuoteName("Größe"), "\"Größe\"");
    EXPECT_EQ(PgQualifiedName("", "T"), "\"T\"");
    EXPECT_EQ(PgQualifiedName("my schema", "T.x"), "\"my schema\".\"T.x\"");
    EXPECT_THROW(PgQuoteName(""), TException);
    try {
        PgQuoteName(std::string("a\0b", 3));
        FAIL() << "a name with a NUL character was quoted";
    } catch (const TException& e) {
        EXPECT_STREQ(
            e.what(),
            "The name \"a\\0b\" holds a NUL character, which PostgreSQL names cannot hold");
    }
}

TEST(PgTableCreatorTest, CreateAndIndexStatementsAreByteExact) {
    TTableInfo info;
    info.TableName = "My \"Table\"";
    info.AddColumn("ID", "integer", true, "No", true);
    info.AddColumn("Code", "character varying(20)", true, "Yes (Unique)", true);
    info.AddColumn("Full Name", "text", false, "Yes");
    info.AddColumn("Price", "numeric(12,2)");
    info.AddColumn("Tags", "text[]");
    info.Schema = "sales";
    TPgTableCreator creator;
    creator.SetTableInfo(&info);
    creator.BuildSql();
    EXPECT_EQ(creator.CreateSql(),
              "CREATE TABLE \"sales\".\"My \"\"Table\"\"\" (\r\n"
              "  \"ID\" integer NOT NULL,\r\n"
              "  \"Code\" character varying(20) NOT NULL,\r\n"
              "  \"Full Name\" text,\r\n"
              "  \"Price\" numeric(12,2),\r\n"
              "  \"Tags\" text[],\r\n"
              "  PRIMARY KEY (\"ID\", \"Code\")\r\n"
              ")");
    ASSERT_EQ(creator.IndexSqls().size(), 2u);
    EXPECT_EQ(creator.IndexSqls()[0],
              "CREATE UNIQUE INDEX ON \"sales\".\"My \"\"Table\"\"\" (\"Code\")");
    EXPECT_EQ(creator.IndexSqls()[1],
              "CREATE INDEX ON \"sales\".\"My \"\"Table\"\"\" (\"Full Name\")");

    // Built again without a schema: the index list starts afresh.
    info.Schema.clear();
    info.IndexKinds[1] = "No";
    creator.BuildSql();
    EXPECT_EQ(creator.CreateSql().rfind("CREATE TABLE \"My \"\"Table\"\"\" (\r\n", 0), 0u);
    ASSERT_EQ(creator.IndexSqls().size(), 1u);
    EXPECT_EQ(creator.IndexSqls()[0], "CREATE INDEX ON \"My \"\"Table\"\"\" (\"Full Name\")");
}

TEST(PgTableCreatorTest, VocabularyAndRefusals) {
    TPgTableCreator creator;
    EXPECT_EQ(creator.DefaultDataType(), "text");
    for (const std::string& type : creator.DataTypes()) {
        EXPECT_TRUE(TPgTableCreator::IsTypeName(type)) << type;
    }
    EXPECT_EQ(creator.NoIndexTypes(), (std::vector<std::string>{"json", "jsonb", "bytea"}));

    for (const char* bad : {"text); DROP TABLE x; --", "text -- x", "int'", "numeric(12,2", "",
                            "numeric(a)", "text[][", "1nt", "varchar(10)(20)"}) {
        EXPECT_FALSE(TPgTableCreator::IsTypeName(bad)) << bad;
        TTableInfo info;
        info.TableName = "T";
        info.AddColumn("C", bad);
        creator.SetTableInfo(&info);
        EXPECT_THROW(creator.BuildSql(), TException) << bad;
    }

    TTableInfo indexed;
    indexed.TableName = "T";
    indexed.AddColumn("Doc", "JSONB", false, "Yes");
    creator.SetTableInfo(&indexed);
    try {
        creator.BuildSql();
        FAIL() << "an index on jsonb was built";
    } catch (const TException& e) {
        EXPECT_STREQ(e.what(), "Column \"Doc\": a column of type JSONB takes no index");
    }
    TTableInfo empty;
    empty.TableName = "";
    creator.SetTableInfo(&empty);
    EXPECT_THROW(creator.BuildSql(), TException);
    creator.SetTableInfo(nullptr);
    EXPECT_THROW(creator.BuildSql(), TException);
    EXPECT_THROW(creator.RunSql(), TException);
}

}  // namespace
}  // namespace tavrio
