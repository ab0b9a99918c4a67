#include "database/postgres/PgStatements.h"

#include <gtest/gtest.h>

namespace tavrio {
namespace {

TEST(PgStatementsTest, SemicolonsEndStatementsOnlyOutsideQuotesBodiesAndComments) {
    struct TCase {
        std::string Sql;
        std::vector<std::string> Statements;
    };
    const TCase cases[] = {
        {"select 1; select 2;", {"select 1", "select 2"}},
        {"  ;; insert into t values ('a;b') ;\n", {"insert into t values ('a;b')"}},
        {"select 'it''s;' ; select \"a;\"\"b\" from t", {"select 'it''s;'", "select \"a;\"\"b\" from t"}},
        {"select E'\\';' ; select 2", {"select E'\\';'", "select 2"}},
        {"create function f() returns int as $$ select 1; $$ language sql; select f()",
         {"create function f() returns int as $$ select 1; $$ language sql", "select f()"}},
        {"do $body$ begin perform 1; end $body$; select $1", {"do $body$ begin perform 1; end $body$", "select $1"}},
        {"select 1 -- a; comment\n; select /* a /* nested; */ ; */ 2",
         {"select 1 -- a; comment", "select /* a /* nested; */ ; */ 2"}},
        {"select 'never closed; select 2", {"select 'never closed; select 2"}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(SplitPgStatements(c.Sql), c.Statements) << c.Sql;
    }
}

TEST(PgStatementsTest, StatementsThatReturnRows) {
    for (const char* rows : {"select 1", "  WITH a as (select 1) select * from a", "values (1)",
                             "-- note\n/* c */ Table t", "show search_path"}) {
        EXPECT_TRUE(ReturnsPgRows(rows)) << rows;
    }
    for (const char* none : {"insert into t select 1", "update t set a = 1", "", "selected"}) {
        EXPECT_FALSE(ReturnsPgRows(none)) << none;
    }
}

}  // namespace
}  // namespace tavrio
