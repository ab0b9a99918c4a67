/*
 * Implements the PostgreSQL table creator. The constructor fills the type list the dialog offers.
 * BuildSql turns the given table info into one CREATE TABLE text and a list of CREATE INDEX texts,
 * checking every type with IsTypeName first. RunSql sends only those stored texts to the
 * operator's server inside one transaction, so BuildSql must run before it, as the base class's
 * CreateTable does.
 */
#include "database/PgTableCreator.h"

#include "database/DataOperator.h"
#include "database/PgSqlNames.h"
#include "database/postgres/PgConnection.h"
#include "platform/Exception.h"
#include "platform/NameValueList.h"
#include "platform/StringFormat.h"

namespace tavrio {

namespace {

// Only ASCII letters count, so a non-ASCII byte in a type name makes IsTypeName fail.
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

TPgTableCreator::TPgTableCreator() {
    FDataTypes = {"text",
                  "character varying(255)",
                  "char(10)",
                  "integer",
                  "bigint",
                  "smallint",
                  "numeric(18,2)",
                  "numeric",
                  "double precision",
                  "real",
                  "boolean",
                  "date",
                  "timestamp",
                  "timestamp with time zone",
                  "time",
                  "interval",
                  "uuid",
                  "json",
                  "jsonb",
                  "bytea",
                  "serial",
                  "bigserial"};
    // BuildSql refuses an index on a column whose type matches one of these through SameTextAscii.
    FNoIndexTypes = {"json", "jsonb", "bytea"};
    FDefaultDataType = "text";
}

// Trace of "character varying(255)": letters and blanks advance i, "(" sets modifier, the ")" is
// found at the end, "255" passes the digit check, and i jumps past ")" so the result is true.
// "numeric(18,2)(3)" fails because a second "(" falls to the last branch.
bool TPgTableCreator::IsTypeName(std::string_view dataType) {
    std::size_t i = 0;
    if (dataType.empty() || !IsLetter(dataType[0])) {
        return false;
    }
    // Words, then at most one modifier, then more words, then an optional "[]".
    bool modifier = false;
    while (i < dataType.size()) {
        const char c = dataType[i];
        if (IsLetter(c) || IsDigit(c) || c == '_' || c == ' ') {
            ++i;
        } else if (c == '(' && !modifier) {
            modifier = true;
            const std::size_t close = dataType.find(')', i);
            // close == i + 1 refuses an empty modifier "()". No ")" at all also fails.
            if (close == std::string_view::npos || close == i + 1) {
                return false;
            }
            for (std::size_t k = i + 1; k < close; ++k) {
                if (!IsDigit(dataType[k]) && dataType[k] != ',' && dataType[k] != ' ') {
                    return false;
                }
            }
            i = close + 1;
        } else if (c == '[') {
            // A "[" must be followed only by "]". "int[]" passes, while "int[][]" and "int[] x"
            // fail.
            return dataType.substr(i) == "[]";
        } else {
            return false;
        }
    }
    return true;
}

void TPgTableCreator::BuildSql() {
    // Both are emptied first, so statements from an earlier build never mix with this one's.
    FIndexSqls.clear();
    FCreateSql.clear();
    if (FTableInfo == nullptr) {
        throw TException("No table definition was given");
    }
    const TTableInfo& info = *FTableInfo;
    const std::string table = PgQualifiedName(info.Schema, info.TableName);
    std::string lines;
    std::string keys;
    for (std::size_t i = 0; i < info.ColumnCount(); ++i) {
        const std::string name = PgQuoteName(info.ColumnNames[i]);
        // The .at(i) reads throw std::out_of_range when a list is shorter than ColumnNames. The
        // five lists must stay parallel.
        const std::string& type = info.DataTypes.at(i);
        if (!IsTypeName(type)) {
            throw TException("Column " + QuotedValue(info.ColumnNames[i]) + ": " +
                             QuotedValue(type) + " is not a PostgreSQL type name");
        }
        if (!lines.empty()) {
            // Column lines are separated by a comma and CR LF, so the last line has no comma.
            lines += ",\r\n";
        }
        lines += "  " + name + " " + type;
        if (info.NotNulls.at(i)) {
            lines += " NOT NULL";
        }
        if (info.PrimaryKeys.at(i)) {
            // Key columns are joined in column order into the one PRIMARY KEY clause added after
            // the loop.
            keys += (keys.empty() ? "" : ", ") + name;
        }
        const std::string& kind = info.IndexKinds.at(i);
        // Only "Yes" and "Yes (Unique)" make an index. "No", empty or any other text makes none,
        // so the no-index check below only applies to indexed columns.
        if (kind == "Yes" || kind == "Yes (Unique)") {
            for (const std::string& noIndex : FNoIndexTypes) {
                if (SameTextAscii(type, noIndex)) {
                    throw TException("Column " + QuotedValue(info.ColumnNames[i]) +
                                     ": a column of type " + type + " takes no index");
                }
            }
            // No index name is written, so the server chooses one.
            FIndexSqls.push_back(
                std::string(kind == "Yes" ? "CREATE INDEX ON " : "CREATE UNIQUE INDEX ON ") +
                table + " (" + name + ")");
        }
    }
    if (!keys.empty()) {
        lines += ",\r\n  PRIMARY KEY (" + keys + ")";
    }
    // With no columns the text is "CREATE TABLE t (\r\n)". The extra CR LF before ")" is added
    // only when there are lines.
    FCreateSql = "CREATE TABLE " + table + " (\r\n" + lines + (lines.empty() ? "" : "\r\n") + ")";
}

void TPgTableCreator::RunSql() {
    // The operator must be a server operator. A file-database operator is refused here, as well as
    // a missing one.
    if (FOperator == nullptr || !FOperator->IsServer()) {
        throw TException("Creating table " +
                         QuotedValue(FTableInfo ? FTableInfo->TableName : "") +
                         " needs a PostgreSQL connection, and none is given to this table creator");
    }
    // One transaction: a table whose index fails is not left behind half made.
    TPgConnection& server = FOperator->Server();
    // Begin sits outside the try, so a failed BEGIN raises at once and leaves nothing to roll
    // back.
    server.Begin();
    try {
        server.Execute(FCreateSql);
        for (const std::string& sql : FIndexSqls) {
            server.Execute(sql);
        }
        server.Commit();
    } catch (...) {
        // Rollback is tried only while the connection is open and a transaction is open or failed.
        // A failing rollback is swallowed so that the statement's own exception is rethrown.
        if (server.IsOpen() && server.InTransaction()) {
            try {
                server.Rollback();
            } catch (const std::exception&) {
                // The statement's own error says more.
            }
        }
        throw;
    }
}

}  // namespace tavrio
