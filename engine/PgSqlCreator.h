#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/PgFieldType.h"
#include "engine/PgValueConversion.h"
#include "engine/SqlCreator.h"

namespace tavrio {

// The statement builder of the PostgreSQL dialect. Field types are PostgreSQL type names
// ("integer", "numeric(12,2)", "character varying(20)", ...); the DateFormats list keys a
// field's date format by field name + TPgDateFormatParser::KeySuffix(type).
//
// Templates name schema and table ("s"."t", the table alone when the schema is empty) and every
// column in double quotes with '"' doubled, and take the parameters $1 to $n in field order:
//
//   INSERT INTO "s"."People" ("ID", "Full Name") VALUES ($1, $2)
//   UPDATE "s"."People" SET "Full Name" = $2 WHERE "ID" = $1
//
// The update key is the field that equals UpdateKey exactly, else the first that equals it
// ignoring the case of a to z; GetRowSql raises TException when no field is the key or the key
// is the only field, rather than build an UPDATE that touches every row or nothing.
//
// Literals (the script target) are written for standard_conforming_strings = on, the server's
// default: a quote is doubled and a backslash stands for itself. A script starts with
// ScriptPreamble so that a server set otherwise reads it alike, and is one transaction from the
// preamble's BEGIN to the COMMIT of GetScriptEnd: a row the server refuses keeps nothing of the
// script (a Replace's table keeps its rows), and a script cut short commits nothing. The null test: a cell text equal
// to the field's NULLIF value or to NULL (a to z in any case) is null; so is a blank cell,
// except in text fields, where it is ''. Numbers are unquoted when the text is a number
// (integers whole and in range, see TPgValueConversion), else quoted so the server refuses them
// instead of reading them another way; booleans become true or false (else quoted); dates and
// timestamps are read with the field's date format and written 'YYYY-MM-DD[ HH:MM:SS]' (a value
// that does not read raises TException naming field and value); everything else is quoted as it
// is.
class TPgSqlCreator : public TSqlCreator {
public:
    std::u16string FillValue(std::u16string_view statement, int index,
                             std::u16string_view value) override;
    // DELETE FROM "s"."t": run inside the run's transaction, so a failed Replace keeps the rows.
    std::string GetDeleteSql() override;
    std::string GetRowSql() override;
    // "$" + (index + 1).
    std::string GetParamName(int index) override;
    bool HasValue(int index, std::u16string_view value) override;
    void AppendValueLiteral(std::u16string& out, int index, std::u16string_view value) override;
    // Cut at the parameters $1 to $n of the fields (TStatementTemplate::Numbered).
    TStatementTemplate MakeTemplate(std::u16string_view statement) override;
    // ScriptPreamble.
    std::string GetScriptPreamble() const override { return ScriptPreamble(); }
    // "COMMIT;" CR LF: the script is one transaction.
    std::string GetScriptEnd() const override { return "COMMIT;\r\n"; }
    // True for date, timestamp (with or without time zone) and time fields.
    bool WantsDateSerial(int index) override;
    // 'YYYY-MM-DD' for a date, 'YYYY-MM-DD HH:MM:SS' for a timestamp, 'HH:MM:SS' for a time (see
    // TPgValueConversion::FromSerial, 1900 date system).
    void AppendDateSerialLiteral(std::u16string& out, int index, double serial) override;
    // Integer, numeric and floating-point fields take number cells' values
    // (TPgValueConversion::FromNumber), written unquoted.
    bool WantsNumber(int index) override;
    void AppendNumberLiteral(std::u16string& out, int index, double value) override;

    // INSERT and UPDATE templates as above.
    std::string BuildPgInsertSql();
    std::string BuildPgUpdateSql();

    // A comment saying that the script is one transaction, "SET standard_conforming_strings =
    // on;" and "BEGIN;", each line ended by CR LF.
    static std::string ScriptPreamble();

    // The statement with every parameter $k (outside "names" and 'literals', as
    // TStatementTemplate::Numbered finds them) replaced by literals[k - 1]; parameters without a
    // literal stay as they are. One pass, so a literal is never searched again.
    static std::u16string FillParameters(std::u16string_view statement,
                                         const std::vector<std::u16string>& literals);
    // The parameter $k replaced by the literal, every other one kept.
    static std::u16string FillParameter(std::u16string_view statement, int number,
                                        std::u16string_view literal);
    // "'" + text with every "'" doubled + "'". Raises TException for a NUL character.
    static void AppendQuoted(std::u16string& out, std::u16string_view text);

protected:
    void SettingsChanged() override { FFieldInfo.clear(); }

private:
    struct TFieldInfo {
        std::string Type;
        TPgTypeKind Kind = TPgTypeKind::Other;
        std::string DateFormat;
        bool HasNullIf = false;
        std::u16string NullIf;  // upper-cased a to z
    };
    const TFieldInfo& Info(int index);
    bool IsNullText(const TFieldInfo& info, std::u16string_view value) const;
    // The index of the update key among the fields; raises TException when there is none.
    std::size_t KeyIndex() const;

    std::vector<TFieldInfo> FFieldInfo;
    TPgValueConversion FConversion;
};

}  // namespace tavrio
