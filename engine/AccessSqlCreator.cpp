/*
 * Turns cell texts, numbers and date serials into SQL literals for the Access dialect, chosen by
 * each field's type code. Info builds a per-field cache of type classes and upper-cased NULLIF
 * texts on first use after GetRowSql or a settings change empties it. HasValue,
 * AppendValueLiteral, WantsDateSerial, WantsNumber and AppendNumberLiteral read that cache.
 * Integer codes are range-checked before their number is written, and date serials go through
 * ConvertDateSerial.
 */
#include "engine/AccessSqlCreator.h"

#include <array>
#include <charconv>
#include <cmath>

#include "database/provider/ValueConversion.h"
#include "platform/Exception.h"
#include "platform/TextConvert.h"

namespace tavrio {

namespace {

// Only a to z are raised; other letters stay as they are.
char16_t UpperAscii(char16_t c) {
    return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c;
}

std::u16string UpperCase16(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        c = UpperAscii(c);
    }
    return out;
}

// Equal when upper-cased (a to z only); `upper` is upper-cased already.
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

// Every code unit up to 32, the blank included, counts.
bool IsBlankOrControl(char16_t c) {
    return c <= 32;
}

}  // namespace

bool TAccessSqlCreator::IsNumericTypeCode(std::string_view typeCode) {
    // Small integer, integer, single, double, currency, boolean, decimal, tiny integer,
    // unsigned tiny, small, normal and big integers, big integer, numeric.
    static constexpr std::array<std::string_view, 14> kNumeric = {
        "2", "3", "4", "5", "6", "11", "14", "16", "17", "18", "19", "20", "21", "131"};
    for (std::string_view code : kNumeric) {
        if (code == typeCode) {
            return true;
        }
    }
    return false;
}

const TAccessSqlCreator::TFieldInfo& TAccessSqlCreator::Info(int index) {
    const std::string& name = FieldAt(index);
    // The cache is rebuilt whole whenever its size no longer matches the field list; GetRowSql and
    // SettingsChanged empty it so a changed list is read again.
    if (FFieldInfo.size() != Fields().size()) {
        FFieldInfo.clear();
        for (const std::string& field : Fields()) {
            TFieldInfo info;
            const std::string code = FieldTypes().Value(field);
            info.Numeric = IsNumericTypeCode(code);
            // Code "130" is the only one taken as text: for it HasValue keeps blank or empty
            // cells.
            info.Text = code == "130";
            info.Date = code == "7" || code == "133" || code == "134" || code == "135";
            info.Code = code;
            const int at = NullIfs().IndexOfName(field);
            // A field absent from the NULLIF list has no null text of its own, only NULL.
            if (at >= 0) {
                info.HasNullIf = true;
                info.NullIf =
                    UpperCase16(Utf8ToUtf16(NullIfs().ValueAt(static_cast<std::size_t>(at))));
            }
            FFieldInfo.push_back(std::move(info));
        }
    }
    (void)name;
    return FFieldInfo[static_cast<std::size_t>(index)];
}

bool TAccessSqlCreator::IsNullText(const TFieldInfo& info, std::u16string_view value) const {
    // For example, with NULLIF "n/a", the cells "N/A", "n/a" and "Null" are all null.
    return (info.HasNullIf && SameUpper(value, info.NullIf)) || SameUpper(value, u"NULL");
}

std::string TAccessSqlCreator::GetParamName(int index) {
    std::string name = FieldAt(index);
    for (char& c : name) {
        if (c == ' ') {
            c = '_';
        }
    }
    return name;
}

std::string TAccessSqlCreator::GetDeleteSql() {
    return "delete from " + BracketName(TableName());
}

std::string TAccessSqlCreator::GetRowSql() {
    FFieldInfo.clear();
    return LoadType() == TLoadType::Update ? BuildUpdateSql() : BuildInsertSql();
}

bool TAccessSqlCreator::HasValue(int index, std::u16string_view value) {
    const TFieldInfo& info = Info(index);
    // A null text gives false, so the writer binds null instead of the text.
    if (IsNullText(info, value)) {
        return false;
    }
    if (info.Text) {
        return true;
    }
    // Other types need a character above 32: "  " in a numeric field gives false, while a text
    // field keeps it.
    for (char16_t c : value) {
        if (!IsBlankOrControl(c)) {
            return true;
        }
    }
    return false;
}

std::u16string TAccessSqlCreator::QuoteValue(std::string_view typeCode, std::u16string_view value) {
    if (IsNumericTypeCode(typeCode)) {
        // Unlike AppendValueLiteral, quotes inside the text are not doubled here.
        return value.empty() ? std::u16string(u"null") : std::u16string(value);
    }
    std::u16string out;
    out.reserve(value.size() + 2);
    out.push_back(u'\'');
    out.append(value);
    out.push_back(u'\'');
    return out;
}

void TAccessSqlCreator::AppendValueLiteral(std::u16string& out, int index,
                                           std::u16string_view value) {
    const TFieldInfo& info = Info(index);
    // An empty cell is null only for numeric codes; a text field writes ''.
    if (IsNullText(info, value) || (info.Numeric && value.empty())) {
        out.append(u"null");
        return;
    }
    // "'&" becomes "&", then every "'" is doubled.
    if (!info.Numeric) {
        out.push_back(u'\'');
    }
    // Trace: it's becomes 'it''s'; a'&b becomes 'a&b', the quote dropped and the & kept by the
    // next slice. Numeric fields get the same doubling without the enclosing quotes.
    std::size_t from = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != u'\'') {
            continue;
        }
        out.append(value.substr(from, i - from));
        from = i + 1;
        if (i + 1 < value.size() && value[i + 1] == u'&') {
            continue;
        }
        out.append(u"''");
    }
    out.append(value.substr(from));
    if (!info.Numeric) {
        out.push_back(u'\'');
    }
}

std::u16string TAccessSqlCreator::FillValue(std::u16string_view statement, int index,
                                            std::u16string_view value) {
    // ValueLiteral builds the literal, which then takes this field's place in the statement's
    // template.
    const std::u16string literal = ValueLiteral(index, value);
    return MakeTemplate(statement).FillField(index, literal);
}

bool TAccessSqlCreator::WantsDateSerial(int index) {
    // The bounds test comes first because Info indexes its cache without one.
    return index >= 0 && static_cast<std::size_t>(index) < Fields().size() && Info(index).Date;
}

void TAccessSqlCreator::AppendDateSerialLiteral(std::u16string& out, int index, double serial) {
    // A DateTime column type, since ConvertDateSerial refuses any other; it still raises, naming
    // the field, for serial 60 and serials past 9999-12-31.
    static const TColumnType dateType{TAccessType::DateTime};
    const TStoredValue stored = ConvertDateSerial(serial, dateType, FieldAt(index));
    out.push_back(u'\'');
    out.append(Utf8ToUtf16(std::get<std::string>(stored)));
    out.push_back(u'\'');
}

bool TAccessSqlCreator::WantsNumber(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= Fields().size()) {
        return false;
    }
    const TFieldInfo& info = Info(index);
    // Boolean ("11") is left out, so its cells are written from their text.
    return info.Numeric && info.Code != "11";
}

void TAccessSqlCreator::AppendNumberLiteral(std::u16string& out, int index, double value) {
    const TFieldInfo& info = Info(index);
    // Made first so every refusal shows the value as it reads back, e.g. "0.1".
    const std::string text = ShortestNumberText(value);
    const auto refuse = [&](const std::string& why) {
        throw TException("The field \"" + FieldAt(index) + "\" cannot take the value \"" + text +
                         "\": " + why + ".");
    };
    if (!std::isfinite(value)) {
        refuse("it is not a number a field can store");
    }
    // The integer codes and their ranges.
    struct TRange {
        const char* Code;
        double Low;
        double High;
        const char* Shown;
    };
    static constexpr TRange kRanges[] = {
        {"2", -32768.0, 32767.0, "-32768 to 32767"},
        {"3", -2147483648.0, 2147483647.0, "-2147483648 to 2147483647"},
        {"16", -128.0, 127.0, "-128 to 127"},
        {"17", 0.0, 255.0, "0 to 255"},
        {"18", 0.0, 65535.0, "0 to 65535"},
        {"19", 0.0, 4294967295.0, "0 to 4294967295"},
        // 2^63 and 2^64 are past the ranges: the bounds are exclusive there.
        {"20", -9223372036854775808.0, 9223372036854775808.0,
         "-9223372036854775808 to 9223372036854775807"},
        {"21", 0.0, 18446744073709551616.0, "0 to 18446744073709551615"},
    };
    for (const TRange& range : kRanges) {
        if (info.Code != range.Code) {
            continue;
        }
        // For example 3.5 in code "17" fails here, and 256 fails the range test below.
        if (value != std::floor(value)) {
            refuse("it is not a whole number");
        }
        const bool exclusive = info.Code == "20" || info.Code == "21";
        if (value < range.Low || value > range.High || (exclusive && value == range.High)) {
            refuse(std::string("it is outside ") + range.Shown);
        }
        // Whole numbers in plain decimal, never in exponent form.
        char buffer[32];
        // Fixed form writes 1e19 as 10000000000000000000; at most 20 digits and a sign, which the
        // 32-byte buffer holds.
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, value,
                                           std::chars_format::fixed);
        out.append(Utf8ToUtf16(std::string_view(buffer, static_cast<std::size_t>(written.ptr - buffer))));
        return;
    }
    // The non-integer numeric codes ("4", "5", "6", "14", "131") take the shortest text as it is.
    out.append(Utf8ToUtf16(text));
}

}  // namespace tavrio
