#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "database/TableCreator.h"
#include "engine/AccessWriter.h"
#include "engine/DateFormatParser.h"
#include "engine/SqlCreator.h"

namespace tavrio {

class TDataOperator;

// The target dialect for Access databases: the factory of the statement builder, the database
// target, the table creator and the date-format source, the statements that show and count a
// table's rows, and four capability flags (all false for Access) that hide the matching parts of
// the user interface. Every object it creates belongs to the caller.
class TConfig {
public:
    // The objects it makes work on `data`'s connection. The operator must outlive the config and
    // what it makes.
    explicit TConfig(TDataOperator& data);

    const bool HasDateFormats = false;
    const bool HasFieldTypes = false;
    const bool HasSchemas = false;
    const bool HasLoadOptions = false;

    std::unique_ptr<TDateFormatParser> CreateDateFormatParser() const;
    // A TAccessTableCreator bound to the data operator.
    std::unique_ptr<TTableCreator> CreateTableCreator() const;
    // A TAccessSqlCreator.
    std::unique_ptr<TSqlCreator> CreateSqlCreator() const;
    // A TAccessWriter on the data operator's connection.
    std::unique_ptr<TAccessWriter> CreateDataWriter() const;

    // "select * from [T]" and "select count(1) from [T]", the name bracketed with "]" doubled;
    // the schema is ignored.
    std::string GetSelectAllSql(std::string_view schema, std::string_view table) const;
    std::string GetCountSql(std::string_view schema, std::string_view table) const;

    TDataOperator& Operator() const { return FOperator; }

private:
    TDataOperator& FOperator;
};

}  // namespace tavrio
