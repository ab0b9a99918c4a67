/*
 * Translates one Access-dialect SQL statement into the engine's SQL and reports what the statement
 * is and which values it binds. TranslateAccessSql rewrites operators first, then TTranslator
 * tokenizes the result, cuts it at the statement terminator and indexes the non-blank tokens. Run
 * picks analysis passes by the first word. The passes never edit tokens; they record per-token
 * replacements, text appended after tokens, and value slots, and fill the table name and flags.
 * Emit then walks every raw token, blanks included, and writes the output, turning slots into
 * numbered placeholders. Emit must come last, because it reads everything the passes record.
 */
#include "database/provider/AccessSql.h"

#include <cctype>
#include <map>
#include <optional>

#include "database/provider/AccessSqlOperators.h"
#include "database/provider/AccessSqlTokens.h"
#include "database/provider/ValueConversion.h"
#include "platform/Exception.h"
#include "platform/TextConvert.h"

namespace tavrio {
namespace {

using sql::Fail;
using sql::IsKeyword;
using sql::Tokenize;
using sql::TToken;
using sql::TTokenKind;
using sql::UpperText;

// Declared ahead because ScopedIndexName and the CREATE TABLE checks use it before its definition
// further down.
std::string QuoteName(const std::string& name);

// The engine's name of an index of a table: "table.index", quoted.
std::string ScopedIndexName(const std::string& table, const std::string& index) {
    // The joined text is quoted as one identifier, not as a qualified reference: table Orders and
    // index ix give "Orders.ix".
    return QuoteName(table + "." + index);
}

// The condition a column of a type keeps (empty when the type needs none).
std::string TypeCheck(const TColumnType& type, const std::string& c) {
    // The argument c is an already-quoted column name. NULL passes the typeof test, and BETWEEN on
    // NULL is unknown, which a CHECK constraint does not reject, so nullable columns still accept
    // NULL.
    auto integer = [&](const char* low, const char* high) {
        return "typeof(" + c + ") IN ('integer', 'null') AND " + c + " BETWEEN " + low + " AND " +
               high;
    };
    switch (type.Type) {
        case TAccessType::Text:
            // The limit counts characters with length(); a type with Size 50 gives length("Name")
            // <= 50.
            return "length(" + c + ") <= " + std::to_string(type.Size);
        case TAccessType::Byte:
            return integer("0", "255");
        case TAccessType::Short:
            return integer("-32768", "32767");
        case TAccessType::Long:
        case TAccessType::Counter:
            return integer("-2147483648", "2147483647");
        case TAccessType::Single:
        case TAccessType::Double:
        case TAccessType::Currency:
            // Floating and currency types accept integer or real storage, with no range check.
            return "typeof(" + c + ") IN ('integer', 'real', 'null')";
        case TAccessType::YesNo:
            // Yes/No values are stored as -1 and 0, the same numbers that TRUE and FALSE become in
            // MarkValue and Emit.
            return c + " IN (-1, 0)";
        case TAccessType::DateTime:
            // Only the shape of the stored text is checked, one character class per position, not
            // whether the date exists.
            return c +
                   " GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9] "
                   "[0-2][0-9]:[0-5][0-9]:[0-5][0-9]'";
        // The caller adds no constraint when this is empty.
        default:
            return "";
    }
}

// The statement's tokens without blanks, with the analysis that decides how each is written.
class TTranslator {
public:
    // Token views point into sql, so offsets for errors come from pointer differences. The first
    // End token ends the statement; anything non-blank after it fails, pointing at that token.
    explicit TTranslator(std::string_view sql) : FSql(sql), FTokens(Tokenize(sql)) {
        for (std::size_t i = 0; i < FTokens.size(); ++i) {
            if (FTokens[i].Kind == TTokenKind::End) {
                for (std::size_t j = i + 1; j < FTokens.size(); ++j) {
                    if (FTokens[j].Kind != TTokenKind::Blank &&
                        FTokens[j].Kind != TTokenKind::End) {
                        Fail("Only one statement can run at a time; this text holds more",
                             static_cast<std::size_t>(FTokens[j].Text.data() - sql.data()));
                    }
                }
                // The terminator and everything after it, trailing blanks included, are dropped,
                // so they never reach the output.
                FTokens.resize(i);
                break;
            }
        }
        // FSig maps a significant index k to a raw token index. Analysis works in k, while
        // FReplace, FAppend and FSlots are keyed by the raw index FSig[k].
        for (std::size_t i = 0; i < FTokens.size(); ++i) {
            if (FTokens[i].Kind != TTokenKind::Blank) {
                FSig.push_back(i);
            }
        }
        // Sized to the raw tokens so that Emit can look up every token, blanks included.
        FReplace.resize(FTokens.size());
        FAppend.resize(FTokens.size());
    }

    TTranslatedSql Run();

private:
    // Significant token k.
    const TToken& Tok(std::size_t k) const { return FTokens[FSig[k]]; }
    std::size_t Count() const { return FSig.size(); }
    // Bounds-checked and compared upper-cased, so upperWord must be given in upper case.
    bool IsWord(std::size_t k, std::string_view upperWord) const {
        return k < Count() && Tok(k).Kind == TTokenKind::Word &&
               UpperText(Tok(k).Value) == upperWord;
    }
    bool IsPunct(std::size_t k, std::string_view p) const {
        return k < Count() && Tok(k).Kind == TTokenKind::Punct && Tok(k).Value == p;
    }
    // Bracketed and quoted names always count; a bare word counts only when it is not a keyword.
    bool IsName(std::size_t k) const {
        if (k >= Count()) {
            return false;
        }
        const TToken& t = Tok(k);
        return t.Kind == TTokenKind::Bracket || t.Kind == TTokenKind::Quoted ||
               (t.Kind == TTokenKind::Word && !IsKeyword(UpperText(t.Value)));
    }
    // A position past the last token maps to the end of the text, so an error about something
    // missing points at the end.
    std::size_t Offset(std::size_t k) const {
        return k < Count() ? static_cast<std::size_t>(Tok(k).Text.data() - FSql.data())
                           : FSql.size();
    }

    // A value operand starting at k: a literal, a parameter, NULL, True/False, or a signed
    // number. Returns the number of tokens it takes (0 when not one).
    std::size_t ValueAt(std::size_t k) const;
    // Marks the value at k as a slot for a column; returns its length in tokens.
    std::size_t MarkValue(std::size_t k, const std::string& table, const std::string& column,
                          int position);
    // A column reference ending at k: (table, column) or nothing.
    std::optional<std::pair<std::string, std::string>> ColumnEndingAt(std::size_t k) const;
    // A column reference starting at k, with its length.
    std::optional<std::pair<std::string, std::string>> ColumnStartingAt(std::size_t k,
                                                                        std::size_t& length) const;

    void AnalyzeInsert(std::size_t from);
    void AnalyzeComparisons();
    void AnalyzeUpdateSet(std::size_t from);
    void AnalyzeSelect();
    void AnalyzeCreateTable(std::size_t from);
    void AnalyzeCreateIndex(std::size_t from);
    void AnalyzeTop();
    void AnalyzeDelete();
    std::string Emit();

    // A view, so the text given to the constructor must outlive the translator.
    std::string_view FSql;
    std::vector<TToken> FTokens;
    std::vector<std::size_t> FSig;
    // nullopt keeps the token's own text; an empty string deletes the token from the output.
    std::vector<std::optional<std::string>> FReplace;     // by token index
    std::vector<std::string> FAppend;                     // text after a token
    // Keyed by the raw index of the value's last token, so a signed number is one slot placed at
    // the number.
    std::map<std::size_t, TTranslatedSql::TSlot> FSlots;  // by token index
    TTranslatedSql FResult;
};

// A leading sign counts only before a number: "-", "5" followed by "," gives 2, while "5" followed
// by "*" gives 0.
std::size_t TTranslator::ValueAt(std::size_t k) const {
    if (k >= Count()) {
        return 0;
    }
    const TToken& t = Tok(k);
    std::size_t length = 0;
    switch (t.Kind) {
        case TTokenKind::String:
        case TTokenKind::Number:
        case TTokenKind::Date:
        case TTokenKind::Param:
            length = 1;
            break;
        case TTokenKind::Word: {
            const std::string upper = UpperText(t.Value);
            if (upper == "NULL" || upper == "TRUE" || upper == "FALSE") {
                length = 1;
            }
            break;
        }
        case TTokenKind::Punct:
            if ((t.Value == "-" || t.Value == "+") && k + 1 < Count() &&
                Tok(k + 1).Kind == TTokenKind::Number) {
                length = 2;
            }
            break;
        default:
            break;
    }
    if (length == 0) {
        return 0;
    }
    // The operand must end there: not a function, a qualified name or part of an expression
    // that binds tighter.
    const std::size_t next = k + length;
    // Without this check, the 5 in "5 * x = A" would be bound to A alone.
    if (IsPunct(next, "(") || IsPunct(next, ".") || IsPunct(next, "*") || IsPunct(next, "/") ||
        IsPunct(next, "||") || IsPunct(next, "%") || IsPunct(next, "+") || IsPunct(next, "-") ||
        IsPunct(next, "&") || IsPunct(next, "|") || IsPunct(next, "<<") || IsPunct(next, ">>") ||
        IsWord(next, "COLLATE") || IsWord(next, "ESCAPE")) {
        return 0;
    }
    return length;
}

std::size_t TTranslator::MarkValue(std::size_t k, const std::string& table,
                                   const std::string& column, int position) {
    const std::size_t length = ValueAt(k);
    if (length == 0) {
        return 0;
    }
    const std::size_t last = k + length - 1;
    // A literal slot already bound to a column is kept, so the first pass to bind a value wins.
    // Parameter slots and positional INSERT slots are rebound.
    if (FSlots.count(FSig[last]) && FSlots[FSig[last]].Parameter < 0 &&
        !FSlots[FSig[last]].Column.empty()) {
        return length;  // already bound for a column
    }
    TTranslatedSql::TSlot slot;
    const TToken& t = Tok(last);
    switch (t.Kind) {
        case TTokenKind::String:
            slot.Literal = t.Value;
            break;
        case TTokenKind::Number:
            // Only a minus is kept: "-", "12" gives Literal "-12", and "+", "12" gives "12".
            slot.Literal = (length == 2 && Tok(k).Value == "-" ? "-" : "") + t.Value;
            slot.LiteralIsNumber = true;
            break;
        case TTokenKind::Date:
            slot.Literal = t.Value;
            slot.LiteralIsDate = true;
            break;
        case TTokenKind::Param:
            // The real parameter index is assigned by name in Emit.
            slot.Parameter = 0;  // resolved when emitted
            break;
        // Only NULL, TRUE and FALSE words reach here, because ValueAt accepted nothing else. TRUE
        // becomes -1 and FALSE becomes 0, matching the Yes/No storage.
        default: {
            const std::string upper = UpperText(t.Value);
            if (upper == "NULL") {
                slot.LiteralIsNull = true;
            } else {
                slot.Literal = upper == "TRUE" ? "-1" : "0";
                slot.LiteralIsNumber = true;
            }
            break;
        }
    }
    slot.Table = table;
    slot.Column = column;
    slot.ColumnPosition = position;
    if (length == 2) {
        // The sign token writes nothing; the placeholder written at the number carries the sign in
        // its literal.
        FReplace[FSig[k]] = std::string();
    }
    FSlots[FSig[last]] = slot;
    return length;
}

// "t", ".", "c" ending at k gives (t, c). A "." not preceded by a name gives nothing, and a bare
// name gives an empty table.
std::optional<std::pair<std::string, std::string>> TTranslator::ColumnEndingAt(
    std::size_t k) const {
    if (k >= Count() || !IsName(k)) {
        return std::nullopt;
    }
    if (k >= 1 && IsPunct(k - 1, ".")) {
        if (k >= 2 && IsName(k - 2)) {
            return std::make_pair(Tok(k - 2).Value, Tok(k).Value);
        }
        return std::nullopt;
    }
    return std::make_pair(std::string(), Tok(k).Value);
}

// Rejects function calls and names with three or more parts. The length is written only on
// success: 3 for t.c and 1 for a bare name.
std::optional<std::pair<std::string, std::string>> TTranslator::ColumnStartingAt(
    std::size_t k, std::size_t& length) const {
    if (!IsName(k) || IsPunct(k + 1, "(")) {
        return std::nullopt;
    }
    if (IsPunct(k + 1, ".")) {
        if (IsName(k + 2) && !IsPunct(k + 3, "(") && !IsPunct(k + 3, ".")) {
            length = 3;
            return std::make_pair(Tok(k).Value, Tok(k + 2).Value);
        }
        return std::nullopt;
    }
    length = 1;
    return std::make_pair(std::string(), Tok(k).Value);
}

// Each VALUES item that is a lone value gets a slot: bound to a column by name when there is a
// column list, and by item position otherwise. ValuesConverted is true only when every item of
// every row was a lone value with a column: INSERT INTO T (A, B) VALUES (1, x+1) binds 1 to A and
// leaves it false.
void TTranslator::AnalyzeInsert(std::size_t k) {
    // INSERT [OR x] INTO name [(columns)] VALUES (...)[, (...)]
    while (k < Count() && !IsWord(k, "INTO")) {
        ++k;
    }
    // Steps past INTO; without INTO, k is past the end and the name test below returns.
    ++k;
    if (!IsName(k)) {
        return;
    }
    std::size_t nameAt = k;
    // A qualified name s.t keeps only t as the table.
    if (IsPunct(k + 1, ".") && IsName(k + 2)) {
        nameAt = k + 2;
        k += 2;
    }
    FResult.Table = Tok(nameAt).Value;
    // Steps past the table name.
    ++k;
    std::vector<std::string> columns;
    bool hasColumnList = false;
    if (IsPunct(k, "(")) {
        hasColumnList = true;
        ++k;
        while (k < Count() && !IsPunct(k, ")")) {
            if (IsName(k)) {
                columns.push_back(Tok(k).Value);
            } else if (!IsPunct(k, ",")) {
                // Anything but names and commas, such as a default or an expression, ends the
                // analysis with ValuesConverted left unset.
                return;  // not a plain column list
            }
            ++k;
        }
        ++k;
    }
    // INSERT ... SELECT and DEFAULT VALUES stop here without binding values.
    if (!IsWord(k, "VALUES")) {
        return;
    }
    ++k;
    bool converted = true;
    // One pass per row of a multi-row VALUES list; item counts restart at 0 for each row.
    while (IsPunct(k, "(")) {
        ++k;
        int item = 0;
        int depth = 0;
        bool itemStart = true;
        while (k < Count()) {
            if (depth == 0 && IsPunct(k, ")")) {
                ++k;
                break;
            }
            if (depth == 0 && IsPunct(k, ",")) {
                ++item;
                itemStart = true;
                ++k;
                continue;
            }
            if (itemStart && depth == 0) {
                itemStart = false;
                const std::size_t length = ValueAt(k);
                // The value must fill the whole item, so 1 followed by "+" is not taken.
                if (length > 0 && (IsPunct(k + length, ",") || IsPunct(k + length, ")"))) {
                    const auto index = static_cast<std::size_t>(item);
                    if (hasColumnList) {
                        if (index < columns.size()) {
                            MarkValue(k, FResult.Table, columns[index], -1);
                        }
                    } else {
                        MarkValue(k, FResult.Table, std::string(), item);
                    }
                    // With a column list, an item beyond the listed columns has no column and
                    // clears the flag.
                    converted = converted && (!hasColumnList || index < columns.size());
                    k += length;
                    continue;
                }
                converted = false;  // an expression: the engine's checks keep the types
            }
            if (IsPunct(k, "(")) {
                ++depth;
            } else if (IsPunct(k, ")")) {
                --depth;
            }
            ++k;
        }
        // Another row follows only after a ","; anything else ends the list.
        if (!IsPunct(k, ",")) {
            break;
        }
        ++k;
    }
    FResult.ValuesConverted = converted;
}

// Only sets ValuesConverted, and only when every assignment up to the end or WHERE is column =
// lone value. Any other shape returns and leaves the flag alone. The values themselves are bound
// later by AnalyzeComparisons, because "=" is one of its operators.
void TTranslator::AnalyzeUpdateSet(std::size_t k) {
    // UPDATE name SET column = value, ... [WHERE ...]: whether every assignment is a value.
    while (k < Count() && !IsWord(k, "SET")) {
        ++k;
    }
    if (k >= Count()) {
        return;
    }
    ++k;
    while (k < Count()) {
        std::size_t length = 0;
        // ColumnStartingAt sets length only on success, and the test stops before length is used
        // otherwise.
        if (!ColumnStartingAt(k, length) || !IsPunct(k + length, "=")) {
            return;
        }
        k += length + 1;
        const std::size_t value = ValueAt(k);
        if (value == 0) {
            return;
        }
        k += value;
        if (k >= Count() || IsWord(k, "WHERE")) {
            FResult.ValuesConverted = true;
            return;
        }
        if (!IsPunct(k, ",")) {
            return;
        }
        ++k;
    }
}

// For each comparison operator, the lone value on the other side of a column gets a slot bound to
// that column; column-first is tried before value-first.
void TTranslator::AnalyzeComparisons() {
    static constexpr std::string_view operators[] = {"=", "==", "<>", "!=", "<", ">", "<=", ">="};
    auto isOperator = [&](std::size_t k) {
        if (k >= Count() || Tok(k).Kind != TTokenKind::Punct) {
            return false;
        }
        for (std::string_view op : operators) {
            if (Tok(k).Value == op) {
                return true;
            }
        }
        return false;
    };
    for (std::size_t k = 0; k < Count(); ++k) {
        if (isOperator(k) && k > 0) {
            if (auto column = ColumnEndingAt(k - 1)) {
                MarkValue(k + 1, column->first, column->second, -1);
                continue;
            }
            std::size_t length = 0;
            if (auto column = ColumnStartingAt(k + 1, length)) {
                // value op column: the value ends just before the operator and starts after a
                // boundary (the start, "(", ",", or a keyword such as WHERE, AND, ON)
                for (std::size_t back = 1; back <= 2 && back <= k; ++back) {
                    const std::size_t at = k - back;
                    // The at == 0 test comes first, so Tok(at - 1) is read only when at - 1
                    // exists.
                    const bool boundary = at == 0 || IsPunct(at - 1, "(") || IsPunct(at - 1, ",") ||
                                          (Tok(at - 1).Kind == TTokenKind::Word &&
                                           IsKeyword(UpperText(Tok(at - 1).Value)));
                    // In "x + 5 = A", the 5 follows "+", which is no boundary, so it is not bound.
                    // Trying back = 2 catches a signed number such as "-", "5".
                    if (boundary && ValueAt(at) == back) {
                        MarkValue(k - back, column->first, column->second, -1);
                        break;
                    }
                }
            }
            continue;
        }
        // column [NOT] IN (v, v, ...) and column [NOT] BETWEEN v AND v
        if (IsWord(k, "IN") || IsWord(k, "BETWEEN")) {
            // With NOT, before points at NOT: in "A NOT IN (1, 2)" the column is the token just
            // before NOT.
            std::size_t before = k - (k > 0 && IsWord(k - 1, "NOT") ? 1 : 0);
            if (before == 0) {
                continue;
            }
            auto column = ColumnEndingAt(before - 1);
            if (!column) {
                continue;
            }
            if (IsWord(k, "BETWEEN")) {
                // Binds the first bound, then the second only if AND directly follows it.
                const std::size_t first = MarkValue(k + 1, column->first, column->second, -1);
                if (first > 0 && IsWord(k + 1 + first, "AND")) {
                    MarkValue(k + 2 + first, column->first, column->second, -1);
                }
            } else if (IsPunct(k + 1, "(")) {
                // Binding stops at the first item that is not a lone value. IN (1, x+1, 3) binds
                // only 1, and IN (SELECT ...) binds nothing.
                std::size_t j = k + 2;
                while (j < Count()) {
                    const std::size_t length = ValueAt(j);
                    if (length == 0 || !(IsPunct(j + length, ",") || IsPunct(j + length, ")"))) {
                        break;
                    }
                    MarkValue(j, column->first, column->second, -1);
                    j += length;
                    if (IsPunct(j, ")")) {
                        break;
                    }
                    ++j;
                }
            }
        }
    }
}

// Counts keywords only at depth 0, so sub-queries do not count. The table after the first
// top-level FROM is recorded even when the select is not single-table. SELECT * FROM T AS a WHERE
// x = 1 sets T and true, while FROM T, U is false because "," follows the table.
void TTranslator::AnalyzeSelect() {
    // SELECT ... FROM name [[AS] alias] with nothing that joins, groups or combines.
    int depth = 0;
    std::optional<std::size_t> from;
    bool single = true;
    for (std::size_t k = 0; k < Count(); ++k) {
        if (IsPunct(k, "(")) {
            ++depth;
            continue;
        }
        if (IsPunct(k, ")")) {
            --depth;
            continue;
        }
        if (depth != 0) {
            continue;
        }
        if (IsWord(k, "DISTINCT") || IsWord(k, "GROUP") || IsWord(k, "UNION") ||
            IsWord(k, "INTERSECT") || IsWord(k, "EXCEPT") || IsWord(k, "JOIN") ||
            IsWord(k, "HAVING") || IsWord(k, "DISTINCTROW") || IsWord(k, "WITH")) {
            single = false;
        }
        if (IsWord(k, "FROM") && !from) {
            from = k;
        }
    }
    // A select with no FROM, or one not followed by a name, keeps the default flag and no table.
    if (!from || !IsName(*from + 1)) {
        return;
    }
    std::size_t k = *from + 1;
    std::size_t nameAt = k;
    if (IsPunct(k + 1, ".") && IsName(k + 2)) {
        nameAt = k + 2;
        k += 2;
    }
    FResult.Table = Tok(nameAt).Value;
    ++k;
    if (IsWord(k, "AS")) {
        ++k;
    }
    if (IsName(k)) {
        ++k;
    }
    // What follows the table must end the FROM part.
    if (k < Count() && !(IsWord(k, "WHERE") || IsWord(k, "ORDER") || IsWord(k, "LIMIT"))) {
        single = false;
    }
    // Checks the token right after FROM's name, the same place as a qualified name's ".".
    if (IsPunct(*from + 2, "(")) {
        single = false;  // a table-valued function
    }
    FResult.SingleTableSelect = single;
}

// The table becomes the last name-like token before the first "(". Items are then split at depth-0
// commas. Table constraints are noted only for PRIMARY; column definitions have their type
// rewritten, their counters handled, and a type check appended.
void TTranslator::AnalyzeCreateTable(std::size_t k) {
    // CREATE TABLE [IF NOT EXISTS] name ( column type constraints, ... )
    while (k < Count() && !IsPunct(k, "(")) {
        if (IsName(k)) {
            FResult.Table = Tok(k).Value;
        }
        ++k;
    }
    if (k >= Count()) {
        return;
    }
    const std::string table = FResult.Table;
    struct TColumnDef {
        std::string Name;
        std::size_t TypeFirst = 0;  // significant indexes of the type words
        std::size_t TypeLast = 0;
        bool HasType = false;
        bool PrimaryKey = false;
        bool Counter = false;
        std::size_t ItemLast = 0;  // the item's last significant token
    };
    std::vector<TColumnDef> columns;
    bool tablePrimaryKey = false;
    ++k;
    while (k < Count()) {
        // One item up to a "," or ")" at depth 0.
        std::size_t end = k;
        int depth = 0;
        while (end < Count()) {
            if (IsPunct(end, "(")) {
                ++depth;
            } else if (IsPunct(end, ")")) {
                if (depth == 0) {
                    break;
                }
                --depth;
            } else if (IsPunct(end, ",") && depth == 0) {
                break;
            }
            ++end;
        }
        if (IsWord(k, "CONSTRAINT") || IsWord(k, "PRIMARY") || IsWord(k, "UNIQUE") ||
            IsWord(k, "CHECK") || IsWord(k, "FOREIGN")) {
            for (std::size_t j = k; j < end; ++j) {
                if (IsWord(j, "PRIMARY")) {
                    tablePrimaryKey = true;
                }
            }
        } else if (IsName(k) || (k < Count() && Tok(k).Kind == TTokenKind::Word)) {
            TColumnDef column;
            column.Name = Tok(k).Value;
            std::size_t j = k + 1;
            static constexpr std::string_view stops[] = {
                "CONSTRAINT", "PRIMARY", "NOT",        "NULL",      "UNIQUE", "CHECK",
                "DEFAULT",    "COLLATE", "REFERENCES", "GENERATED", "AS",     "WITH"};
            auto isStop = [&](std::size_t at) {
                if (at >= Count() || Tok(at).Kind != TTokenKind::Word) {
                    return false;
                }
                const std::string upper = UpperText(Tok(at).Value);
                for (std::string_view stop : stops) {
                    if (upper == stop) {
                        return true;
                    }
                }
                return false;
            };
            // The type is the run of tokens from the first non-stop word after the name up to a
            // stop word or the item's end, size tokens included. In "Name TEXT(50) NOT NULL",
            // TypeFirst is TEXT and TypeLast is ")".
            if (j < end && Tok(j).Kind == TTokenKind::Word && !isStop(j)) {
                column.HasType = true;
                column.TypeFirst = j;
                while (j < end && !isStop(j)) {
                    ++j;
                }
                column.TypeLast = j - 1;
            }
            for (std::size_t m = j; m < end; ++m) {
                if (IsWord(m, "PRIMARY")) {
                    column.PrimaryKey = true;
                }
                // Access's WITH COMPRESSION / WITH COMP on text columns: nothing to do here.
                if (IsWord(m, "WITH") && (IsWord(m + 1, "COMPRESSION") || IsWord(m + 1, "COMP"))) {
                    // Both words are blanked out of the output; the test on m + 1 ensures that
                    // token exists.
                    FReplace[FSig[m]] = std::string();
                    FReplace[FSig[m + 1]] = std::string();
                }
            }
            if (column.HasType) {
                const std::string word = UpperText(Tok(column.TypeFirst).Value);
                // Any type longer than one token counts as sized; this matters only for the TEXT,
                // CHAR and VARCHAR case.
                const bool sized = column.TypeLast > column.TypeFirst;
                if ((word == "TEXT" || word == "CHAR" || word == "VARCHAR") && !sized) {
                    FReplace[FSig[column.TypeFirst]] = word + "(255)";
                } else if (word == "MEMO" || word == "LONGCHAR" || word == "NOTE") {
                    FReplace[FSig[column.TypeFirst]] = std::string("LONGTEXT");
                } else if (word == "COUNTER" || word == "AUTOINCREMENT" || word == "AUTONUMBER" ||
                           word == "IDENTITY") {
                    column.Counter = true;
                }
            }
            // The check constraint is appended after this token, inside the item, before its ","
            // or ")".
            column.ItemLast = end - 1;
            columns.push_back(column);
        }
        k = end;
        if (IsPunct(k, ")") || k >= Count()) {
            break;
        }
        ++k;
    }
    // A Counter becomes the table's row number (numbered by the engine) when it is the key or the
    // table has no key; otherwise a trigger numbers it.
    bool anyPrimaryKey = tablePrimaryKey;
    for (const TColumnDef& column : columns) {
        anyPrimaryKey = anyPrimaryKey || column.PrimaryKey;
    }
    bool rowNumberUsed = false;
    for (const TColumnDef& column : columns) {
        if (!column.Counter) {
            continue;
        }
        // Counter(seed, step): the arguments are dropped.
        for (std::size_t j = column.TypeFirst + 1; j <= column.TypeLast; ++j) {
            FReplace[FSig[j]] = std::string();
        }
        // Only the first qualifying counter can take the row number.
        if (!rowNumberUsed && (column.PrimaryKey || !anyPrimaryKey)) {
            rowNumberUsed = true;
            FReplace[FSig[column.TypeFirst]] =
                std::string(column.PrimaryKey ? "INTEGER" : "INTEGER PRIMARY KEY");
            continue;
        }
        FReplace[FSig[column.TypeFirst]] = std::string("COUNTER");
        auto quote = [](const std::string& name) {
            std::string out = "\"";
            for (char c : name) {
                out += c;
                if (c == '"') {
                    out += '"';
                }
            }
            return out + "\"";
        };
        const std::string t = quote(table);
        const std::string c = quote(column.Name);
        // After an insert that left the counter NULL, the trigger sets it to the column's maximum
        // plus 1, or 1 in an empty table. Table T and column N name the trigger "T$N$counter".
        FResult.FollowUp.push_back(
            "CREATE TRIGGER " + quote(table + "$" + column.Name + "$counter") +
            " AFTER INSERT ON " + t + " FOR EACH ROW WHEN NEW." + c + " IS NULL BEGIN UPDATE " + t +
            " SET " + c + " = (SELECT IFNULL(MAX(" + c + "), 0) + 1 FROM " + t +
            ") WHERE rowid = NEW.rowid; END");
    }
    // Each typed column checks what it holds, so values that reach it by any path (expressions,
    // insert ... select, other programs) keep the column's type.
    for (const TColumnDef& column : columns) {
        // Counters are skipped; their rewritten types need no check here.
        if (!column.HasType || column.Counter) {
            continue;
        }
        std::string declared;
        // The type text is rebuilt from the rewritten tokens, so ParseColumnType reads TEXT(255)
        // rather than a bare TEXT, and LONGTEXT rather than MEMO.
        for (std::size_t j = column.TypeFirst; j <= column.TypeLast; ++j) {
            const std::size_t token = FSig[j];
            declared += FReplace[token] ? *FReplace[token] : std::string(FTokens[token].Text);
            declared += ' ';
        }
        const std::string check = TypeCheck(ParseColumnType(declared), QuoteName(column.Name));
        if (!check.empty()) {
            // Column Age gets the constraint name "field Age".
            FAppend[FSig[column.ItemLast]] +=
                " CONSTRAINT " + QuoteName("field " + column.Name) + " CHECK (" + check + ")";
        }
    }
}

// The index name before ON becomes ScopedIndexName(table, name) unless it is qualified. A WITH
// clause fails for PRIMARY; any other WITH clause is removed together with everything after it.
void TTranslator::AnalyzeCreateIndex(std::size_t k) {
    // CREATE [UNIQUE] INDEX name ON table (columns) [WITH PRIMARY | DISALLOW NULL | IGNORE NULL]
    while (k < Count() && !IsWord(k, "ON")) {
        ++k;
    }
    // Without ON, k equals Count, so this test fails and neither the table nor the name is set.
    if (IsName(k + 1)) {
        FResult.Table = Tok(k + 1).Value;
        // Index names belong to their table (two tables may each have an idx_Name); the engine
        // names them per database, so the stored name carries the table's.
        if (k >= 1 && IsName(k - 1) && !IsPunct(k - 2, ".")) {
            FReplace[FSig[k - 1]] = ScopedIndexName(FResult.Table, Tok(k - 1).Value);
        }
    }
    for (; k < Count(); ++k) {
        if (IsWord(k, "WITH")) {
            if (IsWord(k + 1, "PRIMARY")) {
                Fail(
                    "An index made the table's key (WITH PRIMARY) is not supported; declare the "
                    "key in CREATE TABLE",
                    Offset(k));
            }
            // DISALLOW NULL and IGNORE NULL options are deleted along with the WITH, leaving a
            // plain index.
            for (std::size_t j = k; j < Count(); ++j) {
                FReplace[FSig[j]] = std::string();
            }
            break;
        }
    }
}

// DISTINCTROW becomes DISTINCT wherever it stands. In SELECT TOP 5 * FROM T WHERE x IN (SELECT TOP
// 2 id FROM U), " LIMIT 2" goes after U and " LIMIT 5" after the final ")". SELECT TOP 3 * FROM T
// ORDER BY x ends with "ORDER BY x LIMIT 3", keeping the order.
void TTranslator::AnalyzeTop() {
    // SELECT [ALL|DISTINCT|DISTINCTROW] TOP n  ->  SELECT ... LIMIT n, at the end of that select
    // (the end of the statement or the ")" that closes its sub-query).
    for (std::size_t k = 0; k < Count(); ++k) {
        if (IsWord(k, "DISTINCTROW")) {
            FReplace[FSig[k]] = std::string("DISTINCT");
        }
        if (!IsWord(k, "TOP")) {
            continue;
        }
        std::size_t before = k - 1;
        if (k == 0) {
            continue;
        }
        // FReplace leaves token values unchanged, so a DISTINCTROW already rewritten still matches
        // here.
        if (IsWord(before, "DISTINCT") || IsWord(before, "ALL") || IsWord(before, "DISTINCTROW")) {
            --before;
        }
        if (!IsWord(before, "SELECT")) {
            continue;
        }
        // The row count must be all digits, so TOP 1.5 fails.
        if (k + 1 >= Count() || Tok(k + 1).Kind != TTokenKind::Number ||
            Tok(k + 1).Value.find_first_not_of("0123456789") != std::string::npos) {
            Fail("TOP needs a whole number of rows", Offset(k));
        }
        if (IsWord(k + 2, "PERCENT")) {
            Fail("TOP n PERCENT is not supported", Offset(k));
        }
        // Only the words are removed; the blanks around them stay in the output.
        FReplace[FSig[k]] = std::string();
        FReplace[FSig[k + 1]] = std::string();
        int depth = 0;
        std::size_t j = k + 2;
        for (; j < Count(); ++j) {
            if (IsPunct(j, "(")) {
                ++depth;
            } else if (IsPunct(j, ")")) {
                if (depth == 0) {
                    break;
                }
                --depth;
            }
        }
        const std::string limit = " LIMIT " + Tok(k + 1).Value;
        if (j < Count()) {
            // Before the closing ")": after the token before it.
            FAppend[FSig[j - 1]] += limit;
        } else {
            FAppend[FSig[Count() - 1]] += limit;
        }
    }
}

// DELETE * FROM T and DELETE T.* FROM T both become DELETE FROM T; the table is the name after
// FROM.
void TTranslator::AnalyzeDelete() {
    // DELETE [*|t.*] FROM name ...
    std::size_t k = 1;
    if (IsPunct(k, "*")) {
        FReplace[FSig[k]] = std::string();
        ++k;
    } else if (IsName(k) && IsPunct(k + 1, ".") && IsPunct(k + 2, "*")) {
        for (std::size_t j = k; j < k + 3; ++j) {
            FReplace[FSig[j]] = std::string();
        }
        k += 3;
    }
    if (IsWord(k, "FROM") && IsName(k + 1)) {
        FResult.Table = Tok(k + 1).Value;
    }
}

// The text between two quote characters, each quote inside doubled.
std::string Quoted(const std::string& text, char quote) {
    // Each quote character inside is doubled: a"b becomes "a""b".
    std::string out(1, quote);
    for (char c : text) {
        out += c;
        if (c == quote) {
            out += quote;
        }
    }
    out += quote;
    return out;
}

std::string QuoteName(const std::string& name) {
    return Quoted(name, '"');
}

std::string QuoteString(const std::string& text) {
    return Quoted(text, '\'');
}

// The stored text of a #date# literal (always month/day/year or year-month-day).
std::string DateLiteral(const std::string& text, std::size_t offset) {
    // Parsed with the EnUS regional settings, so slash dates read month first. A conversion error
    // is caught and reported through Fail with the literal's offset, as is a non-text result.
    static const TColumnType dateType{TAccessType::DateTime};
    try {
        const TStoredValue stored =
            ConvertText(Utf8ToUtf16(text), dateType, TRegionalSettings::EnUS(), "");
        if (const auto* value = std::get_if<std::string>(&stored)) {
            return *value;
        }
    } catch (const TException&) {
    }
    Fail("#" + text + "# is not a date (m/d/yyyy or yyyy-mm-dd, with an optional time)", offset);
}

// Walks the raw tokens in order. A slot wins over a replacement, which wins over the token's own
// text, and appended text always follows. Placeholders are numbered by slot order, while parameter
// indexes follow each name's first appearance, upper-cased. The same name used twice gives two
// placeholders, ?1 and ?2, whose slots both carry Parameter 0.
std::string TTranslator::Emit() {
    std::string out;
    out.reserve(FSql.size() + 16);
    std::map<std::string, int> parameterIndex;  // by upper-cased name
    for (std::size_t i = 0; i < FTokens.size(); ++i) {
        const TToken& t = FTokens[i];
        const std::size_t offset = static_cast<std::size_t>(t.Text.data() - FSql.data());
        auto slot = FSlots.find(i);
        // A parameter no pass bound to a column, such as one inside an expression, still gets a
        // slot with no column.
        if (t.Kind == TTokenKind::Param && slot == FSlots.end()) {
            slot = FSlots.emplace(i, TTranslatedSql::TSlot{}).first;
            slot->second.Parameter = 0;
        }
        if (slot != FSlots.end()) {
            TTranslatedSql::TSlot s = slot->second;
            if (t.Kind == TTokenKind::Param) {
                const std::string key = UpperText(t.Value);
                auto found = parameterIndex.find(key);
                if (found == parameterIndex.end()) {
                    found =
                        parameterIndex.emplace(key, static_cast<int>(FResult.ParameterNames.size()))
                            .first;
                    FResult.ParameterNames.push_back(t.Value);
                }
                s.Parameter = found->second;
            } else if (s.LiteralIsDate) {
                // Only validates the date, so a bad date fails at its own position; the slot keeps
                // the literal's text.
                DateLiteral(s.Literal, offset);  // a bad date fails here, with its place
            }
            FResult.Slots.push_back(s);
            out += "?" + std::to_string(FResult.Slots.size());
        } else if (FReplace[i]) {
            out += *FReplace[i];
        } else {
            switch (t.Kind) {
                // Bracketed names are written as double-quoted identifiers.
                case TTokenKind::Bracket:
                    out += QuoteName(t.Value);
                    break;
                case TTokenKind::Date:
                    out += QuoteString(DateLiteral(t.Value, offset));
                    break;
                case TTokenKind::Word: {
                    const std::string upper = UpperText(t.Value);
                    const bool qualified = i > 0 && FTokens[i - 1].Kind == TTokenKind::Punct &&
                                           FTokens[i - 1].Value == ".";
                    // A TRUE or FALSE right after "." is a column name, as in t.True, and is
                    // written as it stands.
                    if ((upper == "TRUE" || upper == "FALSE") && !qualified) {
                        out += upper == "TRUE" ? "-1" : "0";
                    } else {
                        out += t.Text;
                    }
                    break;
                }
                default:
                    out += t.Text;
                    break;
            }
        }
        // Appended even when the token was replaced with nothing, so a LIMIT or CHECK attached to
        // a deleted token is still written.
        out += FAppend[i];
    }
    return out;
}

// Dispatches on the first word. AnalyzeTop runs for every kind, comparisons only for SELECT,
// INSERT, UPDATE and DELETE, and Emit runs last because it reads all the recorded edits.
TTranslatedSql TTranslator::Run() {
    if (Count() == 0) {
        // Also reached for text that is only blanks or a terminator.
        throw TException("The statement is empty.");
    }
    const std::string first = Tok(0).Kind == TTokenKind::Word ? UpperText(Tok(0).Value) : "";
    // VALUES and WITH count as selects but get no single-table analysis.
    if (first == "SELECT" || first == "VALUES" || first == "WITH") {
        FResult.Kind = TStatementKind::Select;
        if (first == "SELECT") {
            AnalyzeSelect();
        }
    } else if (first == "INSERT" || first == "REPLACE") {
        FResult.Kind = TStatementKind::Insert;
        AnalyzeInsert(1);
    } else if (first == "UPDATE") {
        FResult.Kind = TStatementKind::Update;
        std::size_t k = 1;
        // UPDATE OR REPLACE T skips OR and the word after it.
        if (IsWord(k, "OR")) {
            k += 2;
        }
        if (IsName(k)) {
            FResult.Table = Tok(k).Value;
        }
        AnalyzeUpdateSet(k + 1);
    } else if (first == "DELETE") {
        FResult.Kind = TStatementKind::Delete;
        AnalyzeDelete();
    } else if (first == "CREATE") {
        std::size_t k = 1;
        // Up to three words may come before TABLE or INDEX, as in CREATE UNIQUE INDEX. Any other
        // CREATE keeps its default kind.
        while (k < Count() && Tok(k).Kind == TTokenKind::Word && !IsWord(k, "TABLE") &&
               !IsWord(k, "INDEX") && k < 4) {
            ++k;
        }
        if (IsWord(k, "TABLE")) {
            FResult.Kind = TStatementKind::CreateTable;
            AnalyzeCreateTable(k + 1);
        } else if (IsWord(k, "INDEX")) {
            FResult.Kind = TStatementKind::CreateIndex;
            AnalyzeCreateIndex(k + 1);
        }
    } else if (first == "DROP" && IsWord(1, "INDEX")) {
        // DROP INDEX name ON table: the index's stored name carries its table's.
        for (std::size_t k = 2; k < Count(); ++k) {
            if (IsWord(k, "ON")) {
                if (IsName(k - 1) && IsName(k + 1)) {
                    // Uses the same scoped name as CREATE INDEX, so the drop finds the created
                    // index. ON and everything after it are deleted.
                    FReplace[FSig[k - 1]] = ScopedIndexName(Tok(k + 1).Value, Tok(k - 1).Value);
                }
                for (std::size_t j = k; j < Count(); ++j) {
                    FReplace[FSig[j]] = std::string();
                }
                break;
            }
        }
    }
    AnalyzeTop();
    if (FResult.Kind == TStatementKind::Select || FResult.Kind == TStatementKind::Insert ||
        FResult.Kind == TStatementKind::Update || FResult.Kind == TStatementKind::Delete) {
        // This pass runs after the kind-specific ones. MarkValue keeps literal slots already bound
        // to a column, so INSERT bindings survive it.
        AnalyzeComparisons();
    }
    FResult.Sql = Emit();
    // The result is moved out, so Run is meant to be called once.
    return std::move(FResult);
}

}  // namespace

TTranslatedSql TranslateAccessSql(std::string_view sql) {
    // The translator keeps views into rewritten, which lives until Run returns. Error offsets
    // refer to the rewritten text.
    const std::string rewritten = RewriteAccessOperators(sql);
    return TTranslator(rewritten).Run();
}

}  // namespace tavrio
