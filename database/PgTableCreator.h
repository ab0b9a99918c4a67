#pragma once

#include <string>
#include <string_view>

#include "database/TableCreator.h"

namespace tavrio {

// The CREATE TABLE and CREATE INDEX text of the PostgreSQL dialect, with its type vocabulary:
//
//   CREATE TABLE "s"."My Table" (
//     "ID" integer NOT NULL,
//     "Name" text,
//     PRIMARY KEY ("ID")
//   )
//
// lines joined by CR LF, and per indexed column CREATE INDEX ON "s"."My Table" ("Name")
// (CREATE UNIQUE INDEX for "Yes (Unique)"). Names are quoted by PgQuoteName; the table info's
// schema is left out when empty. Constraint and index names are left to the server, which makes
// them unique within the schema and fits them to its name length. Primary key columns form one
// key, in column order.
//
// A data type is written as given, after a check that it is a type name (letters, digits,
// blanks and "_", an optional modifier "(n)" or "(p,s)", optional "[]"), so a type typed into
// the dialog cannot change the statement; anything else raises TException naming the column.
// json, jsonb and bytea columns take no index: asking for one raises TException.
//
// RunSql runs the statements on the operator's server in one transaction, so a table whose
// index fails is not left behind; without a server operator it raises TException.
class TPgTableCreator : public TTableCreator {
public:
    TPgTableCreator();

    void BuildSql() override;
    void RunSql() override;

    // Whether a data type text is a plain type name as described above.
    static bool IsTypeName(std::string_view dataType);
};

}  // namespace tavrio
