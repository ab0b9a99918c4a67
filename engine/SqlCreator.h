#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/LoadType.h"
#include "engine/StatementTemplate.h"
#include "platform/NameValueList.h"

namespace tavrio {

// The statement builder of an import: the statement that empties the table for a Replace and
// the per-row template (INSERT to append or replace, UPDATE to update) that names each
// field by a placeholder ":" + parameter name + " ".
//
// Names and templates are UTF-8; values UTF-16. The lists are the caller's: they must outlive
// the builder's use and not change during a run (they are read when GetRowSql is called and
// whenever a setter is called). Table and field names are written in brackets with every "]"
// doubled, so a name can never end its bracket early. The base class builds the two templates
// and yields empty text (true for HasValue) from the dialect operations.
class TSqlCreator {
public:
    TSqlCreator();
    virtual ~TSqlCreator();

    void SetSchema(std::string schema);
    void SetTableName(std::string tableName);
    void SetFields(const std::vector<std::string>& fields);
    void SetFieldTypes(const TNameValueList& fieldTypes);
    void SetDateFormats(const TNameValueList& dateFormats);
    void SetLoadType(TLoadType loadType);
    void SetUpdateKey(std::string updateKey);
    void SetNullIfs(const TNameValueList& nullIfs);

    const std::string& Schema() const { return FSchema; }
    const std::string& TableName() const { return FTableName; }
    const std::vector<std::string>& Fields() const { return *FFields; }
    const TNameValueList& FieldTypes() const { return *FFieldTypes; }
    const TNameValueList& DateFormats() const { return *FDateFormats; }
    TLoadType LoadType() const { return FLoadType; }
    const std::string& UpdateKey() const { return FUpdateKey; }
    const TNameValueList& NullIfs() const { return *FNullIfs; }

    // The statement with field `index`'s placeholder replaced by the literal of `value`. Only
    // placeholders outside [names] and 'literals' are replaced, but an unquoted literal filled
    // earlier can still hold one: to fill a whole row use ValueLiteral and
    // TStatementTemplate::Fill, which fill every placeholder of the template in one pass.
    virtual std::u16string FillValue(std::u16string_view statement, int index,
                                     std::u16string_view value);
    virtual std::string GetDeleteSql();
    // Also (re)reads the lists: call it once a run's settings are complete.
    virtual std::string GetRowSql();
    virtual std::string GetParamName(int index);
    // Whether the cell text is a value rather than a null.
    virtual bool HasValue(int index, std::u16string_view value);
    // Appends the SQL literal that stands for `value` in field `index` ("null", 42,
    // 'O''Brien'). The base class appends nothing.
    virtual void AppendValueLiteral(std::u16string& out, int index, std::u16string_view value);
    // The same literal as a new text.
    std::u16string ValueLiteral(int index, std::u16string_view value);

    // "insert into [T] ([A],[B]) " CR LF "  Values (:A ,:B ) ".
    std::string BuildInsertSql();
    // "update [T] set [A]=:A ,[B]=:B " CR LF "where [K]=:K ".
    std::string BuildUpdateSql();

    // The template of a statement with its placeholders located, for filling it row by row. The
    // base class finds the ":" + GetParamName + " " placeholders of the fields; a dialect whose
    // placeholders differ overrides it.
    virtual TStatementTemplate MakeTemplate(std::u16string_view statement);

    // The text a script of this dialect starts with (UTF-8, each statement ended by CR LF), before
    // any statement of the run; the base class has none.
    virtual std::string GetScriptPreamble() const { return {}; }
    // The text a completed script of this dialect ends with (a stopped run's script goes without
    // it); the base class has none.
    virtual std::string GetScriptEnd() const { return {}; }

    // Whether a date cell goes to field `index` as its serial value (AppendDateSerialLiteral)
    // rather than its display text (AppendValueLiteral). The base class answers false.
    virtual bool WantsDateSerial(int index);
    // Appends the SQL literal of a date cell's serial value (1900 date system) for a field that
    // WantsDateSerial; raises TException naming field and value when it is no date the field can
    // hold. Only called for such fields: the base class appends nothing.
    virtual void AppendDateSerialLiteral(std::u16string& out, int index, double serial);

    // Whether a number cell goes to field `index` as its stored value (AppendNumberLiteral); the
    // base class answers false.
    virtual bool WantsNumber(int index);
    // Appends the SQL literal of a number cell's value for a field that WantsNumber; raises
    // TException naming field and value when the field cannot hold it. Only called for such
    // fields: the base class appends nothing.
    virtual void AppendNumberLiteral(std::u16string& out, int index, double value);

    // "[" + name with every "]" doubled + "]".
    static std::string BracketName(std::string_view name);

protected:
    // The field at `index`; raises TException when it is outside Fields.
    const std::string& FieldAt(int index) const;
    // Called by every setter: dialects drop what they derived from the settings.
    virtual void SettingsChanged() {}

private:
    std::string FSchema;
    std::string FTableName;
    const std::vector<std::string>* FFields;
    const TNameValueList* FFieldTypes;
    const TNameValueList* FDateFormats;
    TLoadType FLoadType = TLoadType::Append;
    std::string FUpdateKey;
    const TNameValueList* FNullIfs;
};

}  // namespace tavrio
