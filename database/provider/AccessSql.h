#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrio {

// What a statement does, by its first word.
enum class TStatementKind { Select, Insert, Update, Delete, CreateTable, CreateIndex, Other };

// One statement of the program's SQL rewritten for the engine.
//
// Every ":name" parameter and every literal that stands for a column's value (an insert's values,
// an update's assignments, a comparison of a column with a literal) becomes a numbered slot
// "?N" of the engine, so its value can be converted to the column's type before it is bound.
struct TTranslatedSql {
    struct TSlot {
        // The named parameter this slot takes its value from (index into ParameterNames), or -1
        // when the slot holds Literal.
        int Parameter = -1;
        // The literal's value (UTF-8, quotes removed, a date literal as written between the #s);
        // LiteralIsNull for null.
        std::string Literal;
        bool LiteralIsNull = false;
        bool LiteralIsDate = false;
        // A number written in the statement (with "." as its decimal point), True or False.
        bool LiteralIsNumber = false;
        // The column the value is bound for ("" when unknown) and its table ("" for the
        // statement's own table).
        std::string Table;
        std::string Column;
        // For an insert without a column list: the 0-based position among the table's columns
        // (-1 otherwise).
        int ColumnPosition = -1;
    };

    TStatementKind Kind = TStatementKind::Other;
    std::string Sql;                          // the engine's text; slot k is "?" + (k + 1)
    std::vector<std::string> ParameterNames;  // in order of first appearance
    std::vector<TSlot> Slots;
    std::string Table;  // the table of an insert, update, delete, create or single-table select
    bool SingleTableSelect = false;  // a select of one table, without join, grouping or compound
    // Every value an insert or update writes is a slot bound for a named column, so the provider
    // converts and checks each one itself.
    bool ValuesConverted = false;
    // Statements to run after this one, in the same transaction (the numbering of a Counter
    // column that is not the table's key).
    std::vector<std::string> FollowUp;
};

// Rewrites one statement: [names] (with "]]" inside) become quoted names, ":name" parameters and
// value literals become slots, #date# literals quoted date texts, True and False -1 and 0,
// "TOP n" a LIMIT, the type words of CREATE TABLE the engine's declared types, and an index name
// is kept per table. Raises TException (naming the problem and where) for an unclosed quote,
// bracket, # or comment, a TOP without a count, and a text holding more than one statement.
// A parameter name runs from the ":" to a blank, ",", ";" or a ")" it did not open.
TTranslatedSql TranslateAccessSql(std::string_view sql);

}  // namespace tavrio
