#pragma once

#include <string>
#include <string_view>

namespace tavrio {

// OLE DB type indicators, as the COLUMNS rowset reports them in DATA_TYPE and result sets report
// them for their fields.
enum class TOleDbType : int {
    Empty = 0,
    SmallInt = 2,
    Integer = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    Boolean = 11,
    Decimal = 14,
    TinyInt = 16,
    UnsignedTinyInt = 17,
    BigInt = 20,
    Bytes = 128,
    WideText = 130,
    Numeric = 131,
};

// The kind of value a column holds, named after the database's own type words.
enum class TAccessType {
    Text,      // Text(n), Char(n), VarChar(n): at most Size characters
    Memo,      // Memo, LongText: text of any length
    Byte,      // 0 to 255
    Short,     // 16-bit integer
    Long,      // 32-bit integer
    Counter,   // 32-bit integer numbered by the engine when an insert leaves it out
    BigInt,    // 64-bit integer (columns made by other tools)
    Single,    // single precision
    Double,    // double precision
    Currency,  // 4 decimals
    Decimal,   // Decimal(Precision, Scale)
    DateTime,  // held as the text "YYYY-MM-DD HH:MM:SS"
    YesNo,     // -1 true, 0 false
    Binary,    // bytes
    Any,       // a column without a known type (made by other tools): values stored unconverted
};

// The type of one column, read from its declared type in the database schema.
struct TColumnType {
    TAccessType Type = TAccessType::Any;
    int Size = 0;        // Text: maximum characters; Binary: maximum bytes (0: no limit)
    int Precision = 18;  // Decimal
    int Scale = 0;       // Decimal

    TOleDbType OleDbType() const;
    // The type as the database names it: "Text(50)", "Long", "Decimal(10,2)", ...
    std::string TypeName() const;
    bool operator==(const TColumnType&) const = default;
};

// The type of a declared column type as it stands in the schema ("TEXT(50)", "LONG", "INTEGER",
// "DECIMAL(10,2)", "LONGTEXT", "DATETIME", ...). Words other tools write (VARCHAR, REAL, BLOB,
// BIGINT, ...) map to the nearest type; an unknown or empty declared type gives Any.
TColumnType ParseColumnType(std::string_view declaredType);

}  // namespace tavrio
