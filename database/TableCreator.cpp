/*
 * Holds the shared creation flow and the Access dialect. CreateTable checks that the database is
 * writable, then has the dialect's BuildSql fill FCreateSql and FIndexSqls, then RunSql execute
 * them. GetSqlText shows the same stored statements. TAccessTableCreator writes bracketed Access
 * SQL and maps display type names to SQL words through SqlTypeWord.
 */
#include "database/TableCreator.h"

#include "database/DataOperator.h"
#include "database/SqlNames.h"
#include "platform/Exception.h"

namespace tavrio {

namespace {

// Only the ASCII space is removed. A tab stays, and ObjectName then brackets the name because a
// tab is not a letter.
std::string WithoutBlanks(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != ' ') {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

void TTableCreator::RequireWritable() const {
    if (FOperator != nullptr) {
        FOperator->RequireWritable();
    }
}

void TTableCreator::CreateTable() {
    // The read-only refusal comes before anything is built or run.
    RequireWritable();
    BuildSql();
    RunSql();
}

std::string TTableCreator::GetSqlText() const {
    // Before any BuildSql, FCreateSql is empty and the text is a lone CR LF.
    std::string text = FCreateSql + "\r\n";
    for (const std::string& sql : FIndexSqls) {
        text += sql;
        text += "\r\n";
    }
    return text;
}

TAccessTableCreator::TAccessTableCreator() {
    FDataTypes = {"Text(255)", "Memo",       "Number", "Date/Time",
                  "Currency",  "AutoNumber", "Yes/No", "OLE Object"};
    FNoIndexTypes = {"OLE Object", "Memo"};
    FInvalidNameChars = {"-", "(", ")", "'", "."};
    FDefaultDataType = "Text(255)";
}

// "Text(255)", "Memo", "Number" and "Currency" are already SQL words and fall through unchanged.
std::string TAccessTableCreator::SqlTypeWord(std::string_view displayName) {
    if (displayName == "Date/Time")
        return "DateTime";
    if (displayName == "AutoNumber")
        return "Counter";
    if (displayName == "Yes/No")
        return "YESNO";
    if (displayName == "OLE Object")
        return "LONGBINARY";
    return std::string(displayName);
}

void TAccessTableCreator::BuildSql() {
    FIndexSqls.clear();
    if (FTableInfo == nullptr) {
        throw TException("No table definition was given");
    }
    const TTableInfo& info = *FTableInfo;
    const std::string table = BracketName(info.TableName);
    // The table info's Schema is not used by this dialect.
    FCreateSql = "create table " + table + " (\r\n";
    const std::size_t count = info.ColumnCount();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& name = info.ColumnNames[i];
        std::string line = BracketName(name) + " " + SqlTypeWord(info.DataTypes.at(i));
        if (info.NotNulls.at(i)) {
            // The trailing blank gives the double blank before CONSTRAINT seen in the class's
            // example.
            line += " not null ";
        }
        if (info.PrimaryKeys.at(i)) {
            // The key constraint sits on the column itself, named from the table name without
            // blanks: "My Table" gives pk_MyTable.
            line +=
                " CONSTRAINT " + ObjectName("pk_" + WithoutBlanks(info.TableName)) + " PRIMARY KEY";
        }
        // Every line but the last ends in a comma.
        if (i + 1 < count) {
            line += ",";
        }
        FCreateSql += line;
        FCreateSql += "\r\n";
        const std::string& kind = info.IndexKinds.at(i);
        if (kind == "Yes" || kind == "Yes (Unique)") {
            // The index name comes from the column name without blanks: "First Name" gives
            // idx_FirstName, written bare.
            FIndexSqls.push_back(
                std::string(kind == "Yes" ? "create index " : "create unique index ") +
                ObjectName("idx_" + WithoutBlanks(name)) + " on " + table + " (" +
                BracketName(name) + ")");
        }
    }
    FCreateSql += ")";
}

void TAccessTableCreator::RunSql() {
    // Only a missing operator is refused here. The statements then go through the operator's
    // ExecuteSql one by one, with no transaction.
    if (FOperator == nullptr) {
        throw TException("No database connection was given for creating the table");
    }
    FOperator->ExecuteSql(FCreateSql);
    for (const std::string& sql : FIndexSqls) {
        FOperator->ExecuteSql(sql);
    }
}

}  // namespace tavrio
