/*
 * Tests SplitText and SplitStatements through tables of cases. One output vector is reused across
 * calls, so each case also checks that a call replaces what was there before.
 */
#include "engine/TextSplit.h"

#include <gtest/gtest.h>

namespace tavrio {
namespace {

using TPieces = std::vector<std::string>;

TEST(TextSplitTest, SplitText) {
    struct {
        std::string text;
        char separator;
        TPieces pieces;
    } cases[] = {
        {"", '|', {""}},
        {"a|", '|', {"a", ""}},
        {"1|2|5", '|', {"1", "2", "5"}},
        {" \t a | b \r\n", '|', {"a ", " b"}},
        {"||", '|', {"", "", ""}},
        {"ID*3**NULL", '*', {"ID", "3", "", "NULL"}},
        {"a*130*", '*', {"a", "130", ""}},
        {"  Unit Price*5**n/a  ", '*', {"Unit Price", "5", "", "n/a"}},
    };
    // The leftover entry must be gone after the first call.
    TPieces pieces = {"left over"};
    for (const auto& c : cases) {
        SplitText(c.text, c.separator, pieces);
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
}

TEST(TextSplitTest, SplitStatements) {
    struct {
        std::string text;
        TPieces statements;
    } cases[] = {
        {"", {}},
        {" \r\n ", {}},
        {"select 1; select 2", {"select 1", "select 2"}},
        {"  \r\n select 1;\r\n\r\nselect 2;", {"select 1", "select 2", ""}},
        {";", {"", ""}},
        {"a;  ", {"a"}},
        {"a ;b", {"a ", "b"}},
        {"select *\r\nfrom t \r\n;x", {"select *\r\nfrom t \r\n", "x"}},
        {"a ;\t b", {"a ", "\t b"}},
        {"a\x01"
         "b;c",
         {"a", "b", "c"}},
        {"x 'a;b' y", {"x 'a", "b' y"}},
        {std::string("a;b\0c;d", 7), {"a", "b"}},
    };
    TPieces statements = {"left over"};
    for (const auto& c : cases) {
        SplitStatements(c.text, ';', statements);
        EXPECT_EQ(statements, c.statements) << c.text;
    }
}

}  // namespace
}  // namespace tavrio
