/*
 * Builds, for each part of an import, the file-engine or the server variant, chosen by whether the
 * data operator's database was a server when the config was made. Each factory hands back a new
 * object that the caller owns. The table creator and the writer are bound to the operator's
 * connection, so they must not outlive the operator.
 */
#include "engine/Config.h"

#include "database/DataOperator.h"
#include "database/PgSqlNames.h"
#include "database/PgTableCreator.h"
#include "database/SqlNames.h"
#include "database/TableCreator.h"
#include "engine/AccessSqlCreator.h"
#include "engine/AccessWriter.h"
#include "engine/DateFormatParser.h"
#include "engine/PgDateFormatParser.h"
#include "engine/PgLegacyTypes.h"
#include "engine/PgSqlCreator.h"
#include "engine/PgWriter.h"

namespace tavrio {

// All four capability flags copy the same IsServer answer, so they are always all true or all
// false together.
TConfig::TConfig(TDataOperator& data)
    : HasDateFormats(data.IsServer()),
      HasFieldTypes(data.IsServer()),
      HasSchemas(data.IsServer()),
      HasLoadOptions(data.IsServer()),
      FOperator(data),
      FServer(data.IsServer()) {}

std::unique_ptr<TDateFormatParser> TConfig::CreateDateFormatParser() const {
    if (FServer) {
        return std::make_unique<TPgDateFormatParser>();
    }
    return std::make_unique<TDateFormatParser>();
}

std::unique_ptr<TTableCreator> TConfig::CreateTableCreator() const {
    std::unique_ptr<TTableCreator> creator;
    if (FServer) {
        creator = std::make_unique<TPgTableCreator>();
    } else {
        creator = std::make_unique<TAccessTableCreator>();
    }
    // Binding after either branch gives both creators the same operator.
    creator->SetOperator(&FOperator);
    return creator;
}

std::unique_ptr<TSqlCreator> TConfig::CreateSqlCreator() const {
    if (FServer) {
        return std::make_unique<TPgSqlCreator>();
    }
    return std::make_unique<TAccessSqlCreator>();
}

std::unique_ptr<TDBWriter> TConfig::CreateDataWriter() const {
    if (FServer) {
        auto writer = std::make_unique<TPgWriter>();
        // The server writer takes the operator's Server() connection, and the file writer takes
        // its Connection().
        writer->SetConnection(&FOperator.Server());
        return writer;
    }
    auto writer = std::make_unique<TAccessWriter>();
    writer->SetConnection(&FOperator.Connection());
    return writer;
}

std::string TConfig::SessionFieldType(std::string_view storedType) const {
    // On a file, the stored type passes through as it is, even a server type name.
    return FServer ? PgTypeOfStoredType(storedType) : std::string(storedType);
}

std::string TConfig::GetSelectAllSql(std::string_view schema, std::string_view table) const {
    if (FServer) {
        return "SELECT * FROM " + PgQualifiedName(schema, table);
    }
    return "select * from " + BracketName(table);
}

std::string TConfig::GetCountSql(std::string_view schema, std::string_view table) const {
    if (FServer) {
        return "SELECT count(*) FROM " + PgQualifiedName(schema, table);
    }
    // count(1) and count(*) both count every row, nulls included.
    return "select count(1) from " + BracketName(table);
}

}  // namespace tavrio
