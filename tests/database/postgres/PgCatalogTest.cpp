#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "PgTestServer.h"
#include "platform/Exception.h"

namespace tavrio::testing {
namespace {

using PgCatalogTest = PgServerTest;

TEST_F(PgCatalogTest, ListsTheSchemasAUserMayUse) {
    Conn.Execute("CREATE SCHEMA ct_sales");
    Conn.Execute("CREATE SCHEMA \"ct Mixed Case\"");
    Conn.Execute("CREATE SCHEMA ct_hidden");
    Conn.Execute("REVOKE ALL ON SCHEMA ct_hidden FROM PUBLIC");
    Conn.Execute("CREATE TEMPORARY TABLE ct_temp (x integer)");  // makes a pg_temp_N schema
    Conn.Execute("GRANT USAGE ON SCHEMA ct_sales TO tavrio_login");

    const auto schemas = Conn.ListSchemas();
    for (const char* present : {"ct Mixed Case", "ct_hidden", "ct_sales", "public"}) {
        EXPECT_NE(std::find(schemas.begin(), schemas.end(), present), schemas.end()) << present;
    }
    EXPECT_TRUE(std::is_sorted(schemas.begin(), schemas.end()));
    for (const std::string& schema : schemas) {
        EXPECT_NE(schema, "pg_catalog");
        EXPECT_NE(schema, "information_schema");
        EXPECT_NE(schema.rfind("pg_t", 0), 0u) << schema;  // pg_toast, pg_temp_N, pg_toast_temp_N
    }
    EXPECT_EQ(Conn.CurrentSchema(), "public");

    // Another user does not see the schema closed to it.
    TPgConnection login;
    login.Open(Server().LoginUri(), Server().LoginPassword);
    const auto theirs = login.ListSchemas();
    EXPECT_NE(std::find(theirs.begin(), theirs.end(), "ct_sales"), theirs.end());
    EXPECT_EQ(std::find(theirs.begin(), theirs.end(), "ct_hidden"), theirs.end());

    Conn.Execute("SET search_path = ct_sales, public");
    EXPECT_EQ(Conn.CurrentSchema(), "ct_sales");
    Conn.Execute("SET search_path = no_such_schema");
    EXPECT_EQ(Conn.CurrentSchema(), "");
}

TEST_F(PgCatalogTest, ListsTablesAndTheirFieldTypes) {
    Conn.Execute("CREATE SCHEMA ct_shop");
    Conn.Execute(
        "CREATE TABLE ct_shop.orders (id integer NOT NULL, amount numeric(12,2),"
        " code character varying(20), note text, placed timestamp, placed_tz timestamptz,"
        " day date, flag boolean, big bigint, small smallint, ratio double precision,"
        " letter char(3), raw bytea, tag uuid, doc jsonb, dropped integer)");
    Conn.Execute("ALTER TABLE ct_shop.orders DROP COLUMN dropped");
    Conn.Execute("CREATE TABLE ct_shop.\"Order Lines\" (\"Line No\" integer)");
    Conn.Execute("CREATE VIEW ct_shop.order_view AS SELECT id FROM ct_shop.orders");
    Conn.Execute("CREATE TABLE ct_shop.parted (d date) PARTITION BY RANGE (d)");
    Conn.Execute(
        "CREATE TABLE ct_shop.parted_2024 PARTITION OF ct_shop.parted"
        " FOR VALUES FROM ('2024-01-01') TO ('2025-01-01')");

    EXPECT_EQ(Conn.ListTables("ct_shop"),
              (std::vector<std::string>{"Order Lines", "orders", "parted"}));
    EXPECT_TRUE(Conn.ListTables("no_such_schema").empty());

    std::vector<std::string> described;
    for (const TPgField& field : Conn.FieldTypes("ct_shop", "orders")) {
        described.push_back(field.Name + " " + field.Type + (field.NotNull ? " not null" : ""));
    }
    EXPECT_EQ(
        described,
        (std::vector<std::string>{
            "id integer not null", "amount numeric(12,2)", "code character varying(20)",
            "note text", "placed timestamp without time zone", "placed_tz timestamp with time zone",
            "day date", "flag boolean", "big bigint", "small smallint", "ratio double precision",
            "letter character(3)", "raw bytea", "tag uuid", "doc jsonb"}));
    const auto lines = Conn.FieldTypes("ct_shop", "Order Lines");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Name, "Line No");

    Conn.Execute("CREATE TABLE ct_shop.no_columns ()");
    EXPECT_TRUE(Conn.FieldTypes("ct_shop", "no_columns").empty());
    try {
        Conn.FieldTypes("ct_shop", "missing");
        ADD_FAILURE() << "described a missing table";
    } catch (const TException& e) {
        EXPECT_NE(std::string(e.what()).find("\"ct_shop\".\"missing\" does not exist"),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace tavrio::testing
