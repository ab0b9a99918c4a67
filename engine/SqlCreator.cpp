/*
 * Keeps an import's table settings and builds the INSERT and UPDATE row templates from them; the
 * dialect operations default to empty text (true for HasValue) for subclasses to override. Each
 * setter stores its value, or a pointer to the caller's list, and then calls SettingsChanged so a
 * dialect can drop what it derived. BuildInsertSql, BuildUpdateSql and MakeTemplate all ask
 * GetParamName for each field's name, so the statements' placeholders and the ones the template
 * looks for agree.
 */
#include "engine/SqlCreator.h"

#include "database/SqlNames.h"
#include "platform/Exception.h"
#include "platform/StringFormat.h"

namespace tavrio {

namespace {

const std::vector<std::string> kNoFields;
const TNameValueList kNoValues;

}  // namespace

// Each list pointer starts at a shared empty list, so the getters return an empty list before any
// setter runs rather than dereferencing null.
TSqlCreator::TSqlCreator()
    : FFields(&kNoFields),
      FFieldTypes(&kNoValues),
      FDateFormats(&kNoValues),
      FNullIfs(&kNoValues) {}

TSqlCreator::~TSqlCreator() = default;

void TSqlCreator::SetSchema(std::string schema) {
    FSchema = std::move(schema);
    SettingsChanged();
}
void TSqlCreator::SetTableName(std::string tableName) {
    FTableName = std::move(tableName);
    SettingsChanged();
}
// Only the address is kept: the vector must outlive every later call that reads Fields.
void TSqlCreator::SetFields(const std::vector<std::string>& fields) {
    FFields = &fields;
    SettingsChanged();
}
void TSqlCreator::SetFieldTypes(const TNameValueList& fieldTypes) {
    FFieldTypes = &fieldTypes;
    SettingsChanged();
}
void TSqlCreator::SetDateFormats(const TNameValueList& dateFormats) {
    FDateFormats = &dateFormats;
    SettingsChanged();
}
void TSqlCreator::SetLoadType(TLoadType loadType) {
    FLoadType = loadType;
    SettingsChanged();
}
void TSqlCreator::SetUpdateKey(std::string updateKey) {
    FUpdateKey = std::move(updateKey);
    SettingsChanged();
}
void TSqlCreator::SetNullIfs(const TNameValueList& nullIfs) {
    FNullIfs = &nullIfs;
    SettingsChanged();
}

std::u16string TSqlCreator::FillValue(std::u16string_view, int, std::u16string_view) {
    return {};
}
std::string TSqlCreator::GetDeleteSql() {
    return {};
}
std::string TSqlCreator::GetRowSql() {
    return {};
}
std::string TSqlCreator::GetParamName(int) {
    return {};
}
bool TSqlCreator::HasValue(int, std::u16string_view) {
    return true;
}
void TSqlCreator::AppendValueLiteral(std::u16string&, int, std::u16string_view) {}
bool TSqlCreator::WantsDateSerial(int) {
    return false;
}
void TSqlCreator::AppendDateSerialLiteral(std::u16string&, int, double) {}

bool TSqlCreator::WantsNumber(int) {
    return false;
}

void TSqlCreator::AppendNumberLiteral(std::u16string&, int, double) {}

std::u16string TSqlCreator::ValueLiteral(int index, std::u16string_view value) {
    std::u16string literal;
    AppendValueLiteral(literal, index, value);
    return literal;
}

// Bounds-checked access for dialects; a negative index or one at or past the field count raises
// TException naming the index, the count and the table, e.g. index 3 of 3 fields.
const std::string& TSqlCreator::FieldAt(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= FFields->size()) {
        throw TException(Format("Field index %d is outside the %zu fields of table %s", index,
                                FFields->size(), FTableName.c_str()));
    }
    return (*FFields)[static_cast<std::size_t>(index)];
}

std::string TSqlCreator::BracketName(std::string_view name) {
    return tavrio::BracketName(name);
}

// With fields A and B whose parameter names are a and b, this yields "insert into [T] ([A],[B]) "
// CR LF "  Values (:a ,:b ) "; separators go only between fields.
std::string TSqlCreator::BuildInsertSql() {
    std::string columns = " (";
    std::string values = "  Values (";
    const std::vector<std::string>& fields = *FFields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        columns += BracketName(fields[i]);
        values += ":" + GetParamName(static_cast<int>(i));
        if (i + 1 < fields.size()) {
            columns += ",";
            values += " ,";
        }
    }
    columns += ") ";
    values += " ) ";
    return "insert into " + BracketName(FTableName) + columns + "\r\n" + values;
}

// The key and the field names are compared in ASCII upper case, so key "id" matches field "ID"; if
// several fields match, the last one sets the where clause. With fields A and K and key k: "update
// [T] set [A]=:a " CR LF "where [K]=:k ".
std::string TSqlCreator::BuildUpdateSql() {
    const std::string head = "update " + BracketName(FTableName) + " set ";
    std::string set;
    std::string where;
    const std::string key = UpperCaseAscii(FUpdateKey);
    const std::vector<std::string>& fields = *FFields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string param = GetParamName(static_cast<int>(i));
        if (UpperCaseAscii(fields[i]) != key) {
            set += BracketName(fields[i]) + "=:" + param + " ,";
        } else {
            where = "where " + BracketName(fields[i]) + "=:" + param + " ";
        }
    }
    // Drops the comma after the last set entry and keeps its space; a list holding only the key
    // leaves set empty.
    if (!set.empty() && set.back() == ',') {
        set.pop_back();
    }
    return head + set + "\r\n" + where;
}

// Parameter names are gathered in index order, so when the template locates placeholders, name i
// belongs to field i.
TStatementTemplate TSqlCreator::MakeTemplate(std::u16string_view statement) {
    std::vector<std::string> params;
    params.reserve(FFields->size());
    for (std::size_t i = 0; i < FFields->size(); ++i) {
        params.push_back(GetParamName(static_cast<int>(i)));
    }
    return TStatementTemplate(statement, params);
}

}  // namespace tavrio
