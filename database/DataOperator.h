#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "database/provider/Command.h"
#include "database/provider/Connection.h"
#include "platform/NameValueList.h"

namespace tavrio {

// The program's database data module: holds the connection that every window, the import engine
// and the command-line run share, builds connection strings, creates database files, logs on and
// off, answers the schema questions (tables, fields and their OLE DB type codes) and executes the
// statements that create tables.
//
// Ownership: there is no global one. The top of each program makes exactly one and keeps it for
// the whole run: RunProgram (ui/shell/StartUp.cpp) owns the desktop program's, and hands it by
// reference to the logon dialog, the main window and the unattended run; the main window passes
// it on to each window it opens (query windows, import forms) and, inside its TConfig, to the
// wizard, whose pages and the create-table dialog reach it through the dialect and its table
// creator. Each tavrio-cli command owns its own for the command's run. Whoever takes a reference
// keeps it no longer than the owner lives; tests make one per test case or fixture.
//
// It never shows a window and never asks the user: its errors raise (the provider's text, which
// never holds a password) and the user interface decides how to show them. Lists it returns are
// new and belong to the caller; nothing here logs or shows a connection string.
class TDataOperator {
public:
    TDataOperator();
    // Logs off.
    ~TDataOperator();
    TDataOperator(const TDataOperator&) = delete;
    TDataOperator& operator=(const TDataOperator&) = delete;

    TConnection& Connection() { return FConnection; }

    // Reads "database", "username" and "password" from the list (names in any letter case,
    // values trimmed), builds the open-file connection string, sets it and opens. The provider's
    // error raises to the caller. Returns whether the connection is open.
    bool LogonWithParams(const TNameValueList& params);
    // Closes the connection when open; whether it is closed now.
    bool Logoff();
    bool IsConnected() const;
    // Whether the open database is read-only (the file or its folder cannot be written).
    bool IsReadOnly() const { return FConnection.IsReadOnly(); }
    // The one check of everything that writes (an import into the database, a table made, a
    // grid edit), before it starts: raises TException "The database "<file>" is read-only."
    // when it is.
    void RequireWritable() const { FConnection.RequireWritable(); }
    // Asked before a run into the database; always true.
    bool CanImport() const { return true; }

    // Access has no schemas: empty text and an empty list.
    std::string GetDefaultSchema() const { return {}; }
    std::vector<std::string> GetSchemaList() const { return {}; }

    // The user's own tables (TABLE_TYPE exactly "TABLE") in the order the provider reports them.
    // Errors raise.
    std::vector<std::string> GetTableList(std::string_view schema);
    // "name=type code" lines, one per field in ordinal order. Errors raise.
    TNameValueList GetFieldTypes(std::string_view schema, std::string_view table);
    std::vector<std::string> GetFieldNames(const TNameValueList& fieldTypes) const;
    // The names whose type text, upper-cased, is "DATETIME" (none with numeric type codes).
    std::vector<std::string> GetDateFields(const TNameValueList& fieldTypes) const;

    // Executes one statement that returns no rows; the rows it changed. Errors raise.
    std::int64_t ExecuteSql(const std::string& sql);

    // Create an empty database file (the existing connection is not touched). A failure raises
    // with the provider's text.
    void CreateMdbFile(const std::string& fileName, const std::string& user,
                       const std::string& password);
    void CreateAccdbFile(const std::string& fileName, const std::string& user,
                         const std::string& password);

private:
    TConnection FConnection;
    TCommand FQuery;
};

}  // namespace tavrio
