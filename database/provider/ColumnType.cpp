/*
 * Translates a column's declared type text into a TColumnType, and a TColumnType into an OLE DB
 * type code and a display name. ParseColumnType reads the first word and an optional "(a)" or
 * "(a,b)", then tries word lists in a fixed order: text types with or without a size, words
 * without sizes, then sized decimal and binary types. Whatever none of them take is judged by
 * substrings after the engine's affinity rules, and a type nothing matches stays Any.
 */
#include "database/provider/ColumnType.h"

#include <cctype>
#include <charconv>

namespace tavrio {
namespace {

// std::toupper works byte by byte, so non-ASCII bytes follow the current locale.
std::string UpperWord(std::string_view text) {
    std::string out;
    for (char c : text) {
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// Reads "(a)" or "(a,b)" after a type word; false when the text holds something else.
bool ReadSizes(std::string_view rest, int& a, int& b, int& count) {
    // `count` reports how many numbers were read; text that is empty or only blanks succeeds with
    // count 0.
    count = 0;
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < rest.size() && std::isspace(static_cast<unsigned char>(rest[i]))) {
            ++i;
        }
    };
    skipBlanks();
    if (i == rest.size()) {
        return true;
    }
    if (rest[i] != '(') {
        return false;
    }
    ++i;
    // At most two numbers: the second is read only when a comma follows the first. Example: " (10,
    // 2)" gives a=10, b=2, count=2 and true; "(10" and "(x)" give false. Text after the closing
    // ')' is not examined.
    for (int* target : {&a, &b}) {
        skipBlanks();
        // from_chars accepts a leading minus, so "(-3)" reads -3; the callers' positive-size
        // checks then refuse it.
        auto [end, ec] = std::from_chars(rest.data() + i, rest.data() + rest.size(), *target);
        if (ec != std::errc()) {
            return false;
        }
        i = static_cast<std::size_t>(end - rest.data());
        ++count;
        skipBlanks();
        if (i < rest.size() && rest[i] == ',' && target == &a) {
            ++i;
            continue;
        }
        break;
    }
    skipBlanks();
    return i < rest.size() && rest[i] == ')';
}

}  // namespace

// Text, Memo and Any all report WideText, Counter shares Integer with Long, and Decimal reports
// Numeric rather than Decimal.
TOleDbType TColumnType::OleDbType() const {
    switch (Type) {
        case TAccessType::Text:
        case TAccessType::Memo:
        case TAccessType::Any:
            return TOleDbType::WideText;
        case TAccessType::Byte:
            return TOleDbType::UnsignedTinyInt;
        case TAccessType::Short:
            return TOleDbType::SmallInt;
        case TAccessType::Long:
        case TAccessType::Counter:
            return TOleDbType::Integer;
        case TAccessType::BigInt:
            return TOleDbType::BigInt;
        case TAccessType::Single:
            return TOleDbType::Single;
        case TAccessType::Double:
            return TOleDbType::Double;
        case TAccessType::Currency:
            return TOleDbType::Currency;
        case TAccessType::Decimal:
            return TOleDbType::Numeric;
        case TAccessType::DateTime:
            return TOleDbType::Date;
        case TAccessType::YesNo:
            return TOleDbType::Boolean;
        case TAccessType::Binary:
            return TOleDbType::Bytes;
    }
    // Reached only for a value outside the enumerators.
    return TOleDbType::WideText;
}

std::string TColumnType::TypeName() const {
    switch (Type) {
        case TAccessType::Text:
            return "Text(" + std::to_string(Size) + ")";
        case TAccessType::Memo:
            return "Memo";
        case TAccessType::Byte:
            return "Byte";
        case TAccessType::Short:
            return "Short";
        case TAccessType::Long:
            return "Long";
        case TAccessType::Counter:
            return "Counter";
        case TAccessType::BigInt:
            return "BigInt";
        case TAccessType::Single:
            return "Single";
        case TAccessType::Double:
            return "Double";
        case TAccessType::Currency:
            return "Currency";
        case TAccessType::Decimal:
            return "Decimal(" + std::to_string(Precision) + "," + std::to_string(Scale) + ")";
        case TAccessType::DateTime:
            return "DateTime";
        case TAccessType::YesNo:
            return "YesNo";
        case TAccessType::Binary:
            // A Binary of size 0 has no limit and is named LongBinary; Any gives an empty name.
            return Size > 0 ? "Binary(" + std::to_string(Size) + ")" : "LongBinary";
        case TAccessType::Any:
            return "";
    }
    return "";
}

// The first word is letters, digits and '_'; everything after it, a second word included, is
// `rest`. For "DOUBLE PRECISION", `rest` is " PRECISION", ReadSizes fails, and the affinity rules
// below find "DOUB" and give Double.
TColumnType ParseColumnType(std::string_view declaredType) {
    std::size_t i = 0;
    while (i < declaredType.size() && std::isspace(static_cast<unsigned char>(declaredType[i]))) {
        ++i;
    }
    std::size_t start = i;
    while (i < declaredType.size() &&
           (std::isalnum(static_cast<unsigned char>(declaredType[i])) || declaredType[i] == '_')) {
        ++i;
    }
    const std::string word = UpperWord(declaredType.substr(start, i - start));
    std::string_view rest = declaredType.substr(i);
    // A second word ("DOUBLE PRECISION", "UNSIGNED BIG INT"...) is read by affinity below.
    int a = 0;
    int b = 0;
    int count = 0;
    const bool sizesRead = ReadSizes(rest, a, b, count);
    TColumnType type;
    auto is = [&](std::initializer_list<const char*> words) {
        for (const char* w : words) {
            if (word == w) {
                return true;
            }
        }
        return false;
    };
    // A positive size gives Text of that size ("VARCHAR(40)" is Text(40)); bare TEXT gives Memo;
    // anything else, such as bare CHAR or TEXT(0), gives Text(255).
    if (sizesRead && is({"TEXT", "CHAR", "VARCHAR", "NVARCHAR", "NCHAR", "CHARACTER", "STRING"})) {
        if (count >= 1 && a > 0) {
            type.Type = TAccessType::Text;
            type.Size = a;
        } else if (word == "TEXT" && count == 0) {
            // A bare TEXT written by other tools holds any length; the program's own DDL always
            // gives a size.
            type.Type = TAccessType::Memo;
        } else {
            type.Type = TAccessType::Text;
            type.Size = 255;
        }
        return type;
    }
    // A sizeless DECIMAL keeps the default Precision 18 and Scale 0.
    if (sizesRead && count == 0) {
        if (is({"MEMO", "LONGTEXT", "LONGCHAR", "NOTE", "CLOB", "NTEXT"})) {
            type.Type = TAccessType::Memo;
        } else if (is({"BYTE", "TINYINT", "INTEGER1"})) {
            type.Type = TAccessType::Byte;
        } else if (is({"SHORT", "SMALLINT", "INTEGER2"})) {
            type.Type = TAccessType::Short;
        } else if (is({"LONG", "INT", "INTEGER", "INTEGER4", "MEDIUMINT"})) {
            type.Type = TAccessType::Long;
        } else if (is({"COUNTER", "AUTOINCREMENT", "AUTONUMBER", "IDENTITY"})) {
            type.Type = TAccessType::Counter;
        } else if (is({"BIGINT", "INT8", "INTEGER8"})) {
            type.Type = TAccessType::BigInt;
        } else if (is({"SINGLE", "REAL", "FLOAT4", "IEEESINGLE"})) {
            type.Type = TAccessType::Single;
        } else if (is({"DOUBLE", "FLOAT", "NUMBER", "FLOAT8", "IEEEDOUBLE"})) {
            type.Type = TAccessType::Double;
        } else if (is({"CURRENCY", "MONEY"})) {
            type.Type = TAccessType::Currency;
        } else if (is({"DATETIME", "DATE", "TIME", "TIMESTAMP"})) {
            type.Type = TAccessType::DateTime;
        } else if (is({"YESNO", "BIT", "LOGICAL", "LOGICAL1", "BOOLEAN", "BOOL"})) {
            type.Type = TAccessType::YesNo;
        } else if (is({"LONGBINARY", "OLEOBJECT", "GENERAL", "IMAGE", "BLOB"})) {
            type.Type = TAccessType::Binary;
        } else if (is({"DECIMAL", "NUMERIC", "DEC"})) {
            type.Type = TAccessType::Decimal;
        }
        // Any here means no list matched, so the declared type goes on to the later checks.
        if (type.Type != TAccessType::Any) {
            return type;
        }
    }
    if (sizesRead && count >= 1) {
        // Precision must be 1 to 28 and the scale 0 to the precision: "DECIMAL(10,2)" gives 10 and
        // 2, while "DECIMAL(30,2)" fails and ends as Any, since its text holds none of the
        // affinity substrings.
        if (is({"DECIMAL", "NUMERIC", "DEC"}) && a >= 1 && a <= 28 && b >= 0 && b <= a) {
            type.Type = TAccessType::Decimal;
            type.Precision = a;
            // With a single number, b was never read and stays 0, so the scale is 0.
            type.Scale = count == 2 ? b : 0;
            return type;
        }
        // "BINARY(0)" fails the size test and, finding no affinity substring, ends as Any.
        if (is({"BINARY", "VARBINARY"}) && a > 0) {
            type.Type = TAccessType::Binary;
            type.Size = a;
            return type;
        }
    }
    // Declared types of other tools: by the engine's own affinity rules.
    const std::string upper = UpperWord(declaredType);
    if (upper.find("INT") != std::string::npos) {
        type.Type = TAccessType::BigInt;
    } else if (upper.find("CHAR") != std::string::npos || upper.find("CLOB") != std::string::npos ||
               upper.find("TEXT") != std::string::npos) {
        type.Type = TAccessType::Memo;
    } else if (upper.find("REAL") != std::string::npos || upper.find("FLOA") != std::string::npos ||
               upper.find("DOUB") != std::string::npos) {
        type.Type = TAccessType::Double;
    }
    return type;
}

}  // namespace tavrio
