#include "engine/Config.h"

#include "database/DataOperator.h"
#include "database/SqlNames.h"
#include "database/TableCreator.h"
#include "engine/AccessSqlCreator.h"
#include "engine/AccessWriter.h"
#include "engine/DateFormatParser.h"

namespace tavrio {

TConfig::TConfig(TDataOperator& data) : FOperator(data) {}

std::unique_ptr<TDateFormatParser> TConfig::CreateDateFormatParser() const {
    return std::make_unique<TDateFormatParser>();
}

std::unique_ptr<TTableCreator> TConfig::CreateTableCreator() const {
    auto creator = std::make_unique<TAccessTableCreator>();
    creator->SetOperator(&FOperator);
    return creator;
}

std::unique_ptr<TSqlCreator> TConfig::CreateSqlCreator() const {
    return std::make_unique<TAccessSqlCreator>();
}

std::unique_ptr<TAccessWriter> TConfig::CreateDataWriter() const {
    auto writer = std::make_unique<TAccessWriter>();
    writer->SetConnection(&FOperator.Connection());
    return writer;
}

std::string TConfig::GetSelectAllSql(std::string_view, std::string_view table) const {
    return "select * from " + BracketName(table);
}

std::string TConfig::GetCountSql(std::string_view, std::string_view table) const {
    return "select count(1) from " + BracketName(table);
}

}  // namespace tavrio
