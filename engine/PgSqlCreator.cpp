/*
 * Builds the PostgreSQL statements of a run and turns cell values into SQL literals. GetRowSql
 * makes an INSERT, or an UPDATE for the Update load type, with numbered $n parameters, and clears
 * the per-field cache. Info refills that cache lazily (type, kind, date format, null-if text) from
 * Fields, FieldTypes, DateFormats and NullIfs. The Append…Literal methods render a cell's text,
 * serial date or number through FConversion, and the Fill… methods put literals into the $n slots
 * through TStatementTemplate.
 */
#include "engine/PgSqlCreator.h"

#include "database/PgSqlNames.h"
#include "engine/PgDateFormatParser.h"
#include "platform/Exception.h"
#include "platform/StringFormat.h"
#include "platform/TextConvert.h"
#include "platform/TextTrim.h"

namespace tavrio {

namespace {

char16_t UpperAscii(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// `upper` must already be upper case; only `text` is folded, non-ASCII characters must match
// exactly, and lengths must be equal.
bool SameUpper(std::u16string_view text, std::u16string_view upper) {
    if (text.size() != upper.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (UpperAscii(text[i]) != upper[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

// With standard_conforming_strings on, a backslash inside a quoted literal is a plain character,
// which AppendQuoted relies on since it doubles only quotes.
std::string TPgSqlCreator::ScriptPreamble() {
    return "-- One transaction: a statement the server refuses keeps nothing of this script, and\r\n"
           "-- neither does a script cut short before its COMMIT.\r\n"
           "SET standard_conforming_strings = on;\r\n"
           "BEGIN;\r\n";
}

const TPgSqlCreator::TFieldInfo& TPgSqlCreator::Info(int index) {
    FieldAt(index);
    // The cache is rebuilt whole whenever its length differs from the field list's, for example
    // after GetRowSql has emptied it.
    if (FFieldInfo.size() != Fields().size()) {
        FFieldInfo.clear();
        for (const std::string& field : Fields()) {
            TFieldInfo info;
            info.Type = FieldTypes().Value(field);
            info.Kind = PgTypeKind(info.Type);
            // The date format is keyed by field plus ":" and type, so a format chosen for one type
            // no longer applies once the field's type changes.
            info.DateFormat =
                DateFormats().Value(field + TPgDateFormatParser::KeySuffix(info.Type));
            const int at = NullIfs().IndexOfName(field);
            if (at >= 0) {
                info.HasNullIf = true;
                // The null-if text is upper-cased once here, so IsNullText can compare with
                // SameUpper.
                info.NullIf =
                    Utf8ToUtf16(UpperCaseAscii(NullIfs().ValueAt(static_cast<std::size_t>(at))));
            }
            FFieldInfo.push_back(std::move(info));
        }
    }
    return FFieldInfo[static_cast<std::size_t>(index)];
}

bool TPgSqlCreator::IsNullText(const TFieldInfo& info, std::u16string_view value) const {
    // "NULL" in any ASCII letter case is always null, besides the field's own null-if text.
    // Neither is trimmed, so " NULL " does not match.
    return (info.HasNullIf && SameUpper(value, info.NullIf)) || SameUpper(value, u"NULL");
}

std::string TPgSqlCreator::GetParamName(int index) {
    FieldAt(index);
    // Parameters count from one: field 0 is "$1".
    return "$" + std::to_string(index + 1);
}

std::string TPgSqlCreator::GetDeleteSql() {
    return "DELETE FROM " + PgQualifiedName(Schema(), TableName());
}

std::string TPgSqlCreator::BuildPgInsertSql() {
    std::string columns;
    std::string values;
    for (std::size_t i = 0; i < Fields().size(); ++i) {
        if (i > 0) {
            columns += ", ";
            values += ", ";
        }
        columns += PgQuoteName(Fields()[i]);
        values += GetParamName(static_cast<int>(i));
    }
    return "INSERT INTO " + PgQualifiedName(Schema(), TableName()) + " (" + columns + ") VALUES (" +
           values + ")";
}

// An exact name match wins over an ASCII case-insensitive one, so with fields "Id" and "ID" the
// key "ID" finds the second.
std::size_t TPgSqlCreator::KeyIndex() const {
    const std::vector<std::string>& fields = Fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i] == UpdateKey()) {
            return i;
        }
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (SameTextAscii(fields[i], UpdateKey())) {
            return i;
        }
    }
    throw TException("The update key " + QuotedValue(UpdateKey()) +
                     " is not one of the mapped fields of table " + QuotedValue(TableName()) +
                     "; map the key field to a column");
}

std::string TPgSqlCreator::BuildPgUpdateSql() {
    const std::size_t key = KeyIndex();
    // Tested after KeyIndex, so an unmapped key is reported first.
    if (Fields().size() < 2) {
        throw TException("An update of table " + QuotedValue(TableName()) +
                         " needs a mapped field besides the key " + QuotedValue(UpdateKey()));
    }
    std::string set;
    for (std::size_t i = 0; i < Fields().size(); ++i) {
        if (i == key) {
            continue;
        }
        if (!set.empty()) {
            set += ", ";
        }
        set += PgQuoteName(Fields()[i]) + " = " + GetParamName(static_cast<int>(i));
    }
    // Fields (id, name, price) with key id give SET name = $2, price = $3 WHERE id = $1. The
    // numbers stay the field positions, so one literal list fills both INSERT and UPDATE.
    return "UPDATE " + PgQualifiedName(Schema(), TableName()) + " SET " + set + " WHERE " +
           PgQuoteName(Fields()[key]) + " = " + GetParamName(static_cast<int>(key));
}

std::string TPgSqlCreator::GetRowSql() {
    // Emptied so that Info reads the field types, date formats and null-if texts afresh for the
    // new statement.
    FFieldInfo.clear();
    return LoadType() == TLoadType::Update ? BuildPgUpdateSql() : BuildPgInsertSql();
}

bool TPgSqlCreator::HasValue(int index, std::u16string_view value) {
    const TFieldInfo& info = Info(index);
    if (IsNullText(info, value)) {
        return false;
    }
    // A blank value stays a value for text fields and is NULL for every other kind.
    return info.Kind == TPgTypeKind::Text || !Trimmed(value).empty();
}

void TPgSqlCreator::AppendQuoted(std::u16string& out, std::u16string_view text) {
    if (text.find(u'\0') != std::u16string_view::npos) {
        throw TException("The value " + PgShownValue(Utf16ToUtf8(text)) +
                         " holds a NUL character, which PostgreSQL cannot store");
    }
    out.push_back(u'\'');
    for (const char16_t c : text) {
        // A quote is doubled: O'Brien becomes 'O''Brien'.
        if (c == u'\'') {
            out.push_back(u'\'');
        }
        out.push_back(c);
    }
    out.push_back(u'\'');
}

void TPgSqlCreator::AppendValueLiteral(std::u16string& out, int index, std::u16string_view value) {
    const TFieldInfo& info = Info(index);
    if (!HasValue(index, value)) {
        out.append(u"NULL");
        return;
    }
    // Conversions see the trimmed text. When a number or boolean conversion fails, control falls
    // through to quote the untrimmed value as it was given.
    const std::string text = Utf16ToUtf8(Trimmed(value));
    if (IsPgIntegerKind(info.Kind)) {
        if (const std::optional<std::string> number =
                TPgValueConversion::IntegerText(text, info.Kind)) {
            out.append(Utf8ToUtf16(*number));
            return;
        }
    } else if (info.Kind == TPgTypeKind::Numeric || info.Kind == TPgTypeKind::Float) {
        if (TPgValueConversion::IsNumberText(text)) {
            out.append(Utf8ToUtf16(text));
            return;
        }
    } else if (info.Kind == TPgTypeKind::Boolean) {
        if (const std::optional<std::string> truth = TPgValueConversion::BooleanText(text)) {
            out.append(Utf8ToUtf16(*truth));
            return;
        }
    } else if (IsPgDateKind(info.Kind)) {
        // Date kinds always take FConversion's result and never fall through to the quoted cell
        // text.
        const std::string iso =
            FConversion.FromText(FieldAt(index), info.Type, info.Kind, value, info.DateFormat);
        AppendQuoted(out, Utf8ToUtf16(iso));
        return;
    }
    try {
        AppendQuoted(out, value);
    } catch (const TException& e) {
        throw TException("Field " + QuotedValue(FieldAt(index)) + ": " + e.what());
    }
}

std::u16string TPgSqlCreator::FillParameters(std::u16string_view statement,
                                             const std::vector<std::u16string>& literals) {
    std::u16string out;
    TStatementTemplate::Numbered(statement, literals.size()).Fill(literals, out);
    return out;
}

std::u16string TPgSqlCreator::FillParameter(std::u16string_view statement, int number,
                                            std::u16string_view literal) {
    // A number below 1 leaves the statement unchanged.
    if (number < 1) {
        return std::u16string(statement);
    }
    return TStatementTemplate::Numbered(statement, static_cast<std::size_t>(number))
        .FillField(number - 1, literal);
}

std::u16string TPgSqlCreator::FillValue(std::u16string_view statement, int index,
                                        std::u16string_view value) {
    const std::u16string literal = ValueLiteral(index, value);
    // The zero-based field index becomes the one-based parameter number.
    return FillParameter(statement, index + 1, literal);
}

TStatementTemplate TPgSqlCreator::MakeTemplate(std::u16string_view statement) {
    return TStatementTemplate::Numbered(statement, Fields().size());
}

bool TPgSqlCreator::WantsDateSerial(int index) {
    // An out-of-range index answers false rather than reaching Info. Time fields take serials too,
    // though they are not a date kind.
    if (index < 0 || static_cast<std::size_t>(index) >= Fields().size()) {
        return false;
    }
    const TPgTypeKind kind = Info(index).Kind;
    return IsPgDateKind(kind) || kind == TPgTypeKind::Time;
}

void TPgSqlCreator::AppendDateSerialLiteral(std::u16string& out, int index, double serial) {
    const TFieldInfo& info = Info(index);
    AppendQuoted(out, Utf8ToUtf16(FConversion.FromSerial(FieldAt(index), info.Type, info.Kind,
                                                         serial)));
}

bool TPgSqlCreator::WantsNumber(int index) {
    return index >= 0 && static_cast<std::size_t>(index) < Fields().size() &&
           IsPgNumberKind(Info(index).Kind);
}

// The number is appended unquoted, as FConversion writes it.
void TPgSqlCreator::AppendNumberLiteral(std::u16string& out, int index, double value) {
    out.append(Utf8ToUtf16(FConversion.FromNumber(FieldAt(index), Info(index).Kind, value)));
}

}  // namespace tavrio
