#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "database/TableCreator.h"
#include "engine/DBWriter.h"
#include "engine/DateFormatParser.h"
#include "engine/SqlCreator.h"

namespace tavrio {

class TDataOperator;

// The target dialect: the factory of the statement builder, the database target, the table
// creator and the date-format source, the statements that show and count a table's rows, and
// four capability flags that hide the matching parts of the user interface. Every object it
// creates belongs to the caller.
//
// Two dialects, chosen by the data operator's database when the config is made: a file of the
// embedded engine (every flag false) and a PostgreSQL server (every flag true: schemas, field
// types by the server's names, date formats for text cells, and the load options "Copy in
// batches" and "Insert row by row").
class TConfig {
public:
    // The objects it makes work on `data`'s connection. The operator must outlive the config and
    // what it makes, and keep the kind of database (file or server) it had.
    explicit TConfig(TDataOperator& data);

    const bool HasDateFormats;
    const bool HasFieldTypes;
    const bool HasSchemas;
    const bool HasLoadOptions;

    // Whether this is the server dialect.
    bool IsServer() const { return FServer; }

    std::unique_ptr<TDateFormatParser> CreateDateFormatParser() const;
    // A TAccessTableCreator or TPgTableCreator bound to the data operator.
    std::unique_ptr<TTableCreator> CreateTableCreator() const;
    // A TAccessSqlCreator or TPgSqlCreator.
    std::unique_ptr<TSqlCreator> CreateSqlCreator() const;
    // A TAccessWriter or TPgWriter on the data operator's connection.
    std::unique_ptr<TDBWriter> CreateDataWriter() const;

    // The type a session's field type stands for in this dialect: on a server, a numeric code
    // of a session saved for a file becomes the nearest server type (PgTypeOfStoredType);
    // otherwise the type unchanged.
    std::string SessionFieldType(std::string_view storedType) const;

    // File: "select * from [T]" and "select count(1) from [T]", the name bracketed with "]"
    // doubled, the schema ignored. Server: "SELECT * FROM "s"."T"" and
    // "SELECT count(*) FROM "s"."T"", names quoted, the schema left out when empty.
    std::string GetSelectAllSql(std::string_view schema, std::string_view table) const;
    std::string GetCountSql(std::string_view schema, std::string_view table) const;

    TDataOperator& Operator() const { return FOperator; }

private:
    TDataOperator& FOperator;
    bool FServer;
};

}  // namespace tavrio
