#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "database/TableInfo.h"

namespace tavrio {

class TDataOperator;

// Turns a TTableInfo into a CREATE TABLE statement and one CREATE INDEX statement per indexed
// column, and runs them through the data operator; also carries the dialect's vocabulary that
// the create-table dialog offers and checks. The base class builds and runs nothing.
//
// The operator and the table info are not owned and must outlive their use. Each BuildSql starts
// from an empty list of index statements.
class TTableCreator {
public:
    virtual ~TTableCreator() = default;

    virtual void BuildSql() {}
    virtual void RunSql() {}

    void SetOperator(TDataOperator* dataOperator) { FOperator = dataOperator; }
    TDataOperator* Operator() const { return FOperator; }
    void SetTableInfo(const TTableInfo* tableInfo) { FTableInfo = tableInfo; }
    // BuildSql, then RunSql. Database errors raise unchanged; statements after the first one
    // that fails are not run (a table made before a failing index stays). A read-only database
    // is refused first (RequireWritable).
    void CreateTable();
    // Raises the operator's refusal when its database is read-only; nothing without an operator.
    void RequireWritable() const;
    // The create statement, CR LF, then each index statement followed by CR LF.
    std::string GetSqlText() const;

    const std::string& CreateSql() const { return FCreateSql; }
    const std::vector<std::string>& IndexSqls() const { return FIndexSqls; }
    const std::string& DefaultDataType() const { return FDefaultDataType; }
    const std::vector<std::string>& DataTypes() const { return FDataTypes; }
    const std::vector<std::string>& NoIndexTypes() const { return FNoIndexTypes; }
    const std::vector<std::string>& InvalidNameChars() const { return FInvalidNameChars; }

protected:
    std::string FCreateSql;
    std::vector<std::string> FIndexSqls;
    TDataOperator* FOperator = nullptr;
    const TTableInfo* FTableInfo = nullptr;
    std::string FDefaultDataType;
    std::vector<std::string> FDataTypes;
    std::vector<std::string> FNoIndexTypes;
    std::vector<std::string> FInvalidNameChars;
};

// The Access dialect:
//
//   create table [My Table] (
//   [ID] Counter not null  CONSTRAINT pk_MyTable PRIMARY KEY,
//   [Name] Text(255)
//   )
//
// lines joined by CR LF, and "create index idx_Name on [My Table] ([Name])" ("create unique
// index" for "Yes (Unique)"). Table and column names are bracketed with "]" doubled. Constraint
// and index names are "pk_" + table name and "idx_" + column name with every blank removed,
// written bare when they hold only letters, digits and "_", else bracketed, so no name can
// change what a statement does.
class TAccessTableCreator : public TTableCreator {
public:
    TAccessTableCreator();

    void BuildSql() override;
    // Executes the create statement, then each index statement, through the operator.
    void RunSql() override;

    // The SQL type word of a display name ("Date/Time" gives "DateTime"); any other text is
    // returned unchanged.
    static std::string SqlTypeWord(std::string_view displayName);
};

}  // namespace tavrio
