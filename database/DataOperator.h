#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <memory>

#include "database/provider/Command.h"
#include "database/provider/Connection.h"
#include "platform/NameValueList.h"

namespace tavrio {

class TPgConnection;

// The program's database data module: holds the connection that every window, the import engine
// and the command-line run share, builds connection strings, creates database files, logs on and
// off, answers the schema questions (tables, fields and their OLE DB type codes) and executes the
// statements that create tables.
//
// The database is a file of the embedded engine, or a PostgreSQL server when its name is a
// server's address (IsServerDatabase: "postgresql://user@host:port/db", "postgres://…", or
// libpq's "host=… dbname=…"). On a server the schema questions have the server's answers: its
// schemas, its tables per schema and each field's type name ("integer", "numeric(12,2)").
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
    // Whether the database of the last logon is a server; Server() is its connection then, and
    // raises TException otherwise.
    bool IsServer() const { return FServer != nullptr; }
    TPgConnection& Server();

    // Reads "database", "username" and "password" from the list (names in any letter case,
    // values trimmed), builds the open-file connection string, sets it and opens. The provider's
    // error raises to the caller. Returns whether the connection is open.
    //
    // A server's address connects to the server instead: a username overrides the address's
    // user, and an empty password leaves it to TAVRIO_PASSWORD and libpq's own sources
    // (PGPASSWORD, ~/.pgpass, peer authentication). The file connection is closed then.
    bool LogonWithParams(const TNameValueList& params);
    // Opens the file connection with a ready open-file connection string (the logon dialog's
    // file way), leaving a server of an earlier logon behind. The provider's error raises.
    // Returns whether the connection is open.
    bool LogonToFile(const std::string& connectionString);
    // Closes the connection when open; whether it is closed now.
    bool Logoff();
    bool IsConnected() const;
    // Whether the open database is read-only (the file or its folder cannot be written). A
    // server is never: it checks each statement's rights itself.
    bool IsReadOnly() const { return !IsServer() && FConnection.IsReadOnly(); }
    // The one check of everything that writes (an import into the database, a table made, a
    // grid edit), before it starts: raises TException "The database "<file>" is read-only."
    // when it is.
    void RequireWritable() const {
        if (!IsServer()) {
            FConnection.RequireWritable();
        }
    }
    // Asked before a run into the database; always true.
    bool CanImport() const { return true; }

    // A file has no schemas: empty text and an empty list. A server: the first schema of the
    // search path, and the schemas this user may use (not the system's own).
    std::string GetDefaultSchema();
    std::vector<std::string> GetSchemaList();

    // The user's own tables (TABLE_TYPE exactly "TABLE") in the order the provider reports them;
    // on a server the tables of the schema (the default schema when empty), by name. Errors
    // raise.
    std::vector<std::string> GetTableList(std::string_view schema);
    // "name=type code" lines, one per field in ordinal order; on a server "name=type name".
    // Errors raise.
    TNameValueList GetFieldTypes(std::string_view schema, std::string_view table);
    std::vector<std::string> GetFieldNames(const TNameValueList& fieldTypes) const;
    // The names whose type text, upper-cased, is "DATETIME" (none with numeric type codes); on
    // a server the date and timestamp fields.
    std::vector<std::string> GetDateFields(const TNameValueList& fieldTypes) const;

    // Executes one statement that returns no rows (on a server: SQL as written); the rows it
    // changed. Errors raise.
    std::int64_t ExecuteSql(const std::string& sql);
    // Runs a query whose first row's first field is a number (a count) and gives it; 0 when it
    // returns no row or NULL. Errors raise.
    std::int64_t QueryNumber(const std::string& sql);

    // Create an empty database file (the existing connection is not touched). A failure raises
    // with the provider's text.
    void CreateMdbFile(const std::string& fileName, const std::string& user,
                       const std::string& password);
    void CreateAccdbFile(const std::string& fileName, const std::string& user,
                         const std::string& password);

    // Creates an empty database on a PostgreSQL server: connects to the same server's
    // "postgres" database with the address and password and runs CREATE DATABASE for the
    // address's database name (the existing connection is not touched). Raises with the
    // server's message, also when the database exists.
    void CreateServerDatabase(const std::string& address, const std::string& password);

private:
    // The schema a server question is about: the given one, else the default.
    std::string ServerSchema(std::string_view schema);

    TConnection FConnection;
    TCommand FQuery;
    std::unique_ptr<TPgConnection> FServer;
};

}  // namespace tavrio
