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

bool IsDigit16(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool IsNameChar16(char16_t c) {
    return IsDigit16(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' ||
           c == u'$' || c >= 0x80;
}

// Walks the statement and hands each parameter $k found outside "names" and 'literals' to
// `fill` (number k, output), copying all other text to `out`.
template <class TFill>
void WalkParameters(std::u16string_view statement, std::u16string& out, TFill&& fill) {
    std::size_t i = 0;
    while (i < statement.size()) {
        const char16_t c = statement[i];
        if (c == u'"' || c == u'\'') {
            // To the closing quote; a doubled quote stays inside.
            std::size_t end = i + 1;
            while (end < statement.size()) {
                if (statement[end] == c) {
                    if (end + 1 < statement.size() && statement[end + 1] == c) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            end = end < statement.size() ? end + 1 : end;
            out.append(statement.substr(i, end - i));
            i = end;
            continue;
        }
        if (c == u'$' && i + 1 < statement.size() && IsDigit16(statement[i + 1]) &&
            (i == 0 || !IsNameChar16(statement[i - 1]))) {
            std::size_t end = i + 1;
            long number = 0;
            while (end < statement.size() && IsDigit16(statement[end])) {
                if (number < 1000000) {
                    number = number * 10 + (statement[end] - u'0');
                }
                ++end;
            }
            if (!fill(number, out)) {
                out.append(statement.substr(i, end - i));
            }
            i = end;
            continue;
        }
        out.push_back(c);
        ++i;
    }
}

}  // namespace

std::string TPgSqlCreator::ScriptPreamble() {
    return "SET standard_conforming_strings = on;\r\n";
}

const TPgSqlCreator::TFieldInfo& TPgSqlCreator::Info(int index) {
    FieldAt(index);
    if (FFieldInfo.size() != Fields().size()) {
        FFieldInfo.clear();
        for (const std::string& field : Fields()) {
            TFieldInfo info;
            info.Type = FieldTypes().Value(field);
            info.Kind = PgTypeKind(info.Type);
            info.DateFormat =
                DateFormats().Value(field + TPgDateFormatParser::KeySuffix(info.Type));
            const int at = NullIfs().IndexOfName(field);
            if (at >= 0) {
                info.HasNullIf = true;
                info.NullIf =
                    Utf8ToUtf16(UpperCaseAscii(NullIfs().ValueAt(static_cast<std::size_t>(at))));
            }
            FFieldInfo.push_back(std::move(info));
        }
    }
    return FFieldInfo[static_cast<std::size_t>(index)];
}

bool TPgSqlCreator::IsNullText(const TFieldInfo& info, std::u16string_view value) const {
    return (info.HasNullIf && SameUpper(value, info.NullIf)) || SameUpper(value, u"NULL");
}

std::string TPgSqlCreator::GetParamName(int index) {
    FieldAt(index);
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
    return "UPDATE " + PgQualifiedName(Schema(), TableName()) + " SET " + set + " WHERE " +
           PgQuoteName(Fields()[key]) + " = " + GetParamName(static_cast<int>(key));
}

std::string TPgSqlCreator::GetRowSql() {
    FFieldInfo.clear();
    return LoadType() == TLoadType::Update ? BuildPgUpdateSql() : BuildPgInsertSql();
}

bool TPgSqlCreator::HasValue(int index, std::u16string_view value) {
    const TFieldInfo& info = Info(index);
    if (IsNullText(info, value)) {
        return false;
    }
    return info.Kind == TPgTypeKind::Text || !Trimmed(value).empty();
}

void TPgSqlCreator::AppendQuoted(std::u16string& out, std::u16string_view text) {
    if (text.find(u'\0') != std::u16string_view::npos) {
        throw TException("The value " + PgShownValue(Utf16ToUtf8(text)) +
                         " holds a NUL character, which PostgreSQL cannot store");
    }
    out.push_back(u'\'');
    for (const char16_t c : text) {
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
        const std::string iso =
            FConversion.FromText(FieldAt(index), info.Type, value, info.DateFormat);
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
    WalkParameters(statement, out, [&](long number, std::u16string& to) {
        if (number < 1 || static_cast<std::size_t>(number) > literals.size()) {
            return false;
        }
        to.append(literals[static_cast<std::size_t>(number - 1)]);
        return true;
    });
    return out;
}

std::u16string TPgSqlCreator::FillParameter(std::u16string_view statement, int number,
                                            std::u16string_view literal) {
    std::u16string out;
    WalkParameters(statement, out, [&](long found, std::u16string& to) {
        if (found != number) {
            return false;
        }
        to.append(literal);
        return true;
    });
    return out;
}

std::u16string TPgSqlCreator::FillValue(std::u16string_view statement, int index,
                                        std::u16string_view value) {
    const std::u16string literal = ValueLiteral(index, value);
    return FillParameter(statement, index + 1, literal);
}

}  // namespace tavrio
