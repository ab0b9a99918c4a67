/*
 * Routes each database request either to a PostgreSQL connection or to the file connection with
 * its one reusable command. The PostgreSQL connection exists only after a logon to a server's
 * address, and whether FServer is set decides the route in every method. LogonWithParams picks the
 * route from the database name, LogonToFile drops any server, and Logoff closes both. On a file,
 * schema questions read the provider's schema rowsets. Creating files or a server database uses
 * separate connections and leaves the current one untouched.
 */
#include "database/DataOperator.h"

#include <map>

#include "database/AccessConnectionString.h"
#include "database/postgres/PgConninfo.h"
#include "database/postgres/PgConnection.h"
#include "database/provider/Catalog.h"
#include "database/provider/Recordset.h"
#include "platform/Exception.h"
#include "platform/TextTrim.h"

namespace tavrio {

TDataOperator::TDataOperator() {
    FConnection.SetLoginPrompt(false);
    // The command is bound once to the member connection. Later logons only change that
    // connection's string, so the binding holds across every logon.
    FQuery.SetConnection(&FConnection);
}

TDataOperator::~TDataOperator() {
    // An exception escaping a destructor would terminate the program, so any failure of Logoff is
    // dropped here.
    try {
        Logoff();
    } catch (...) {
        // Closing at the end of the program has nobody left to tell.
    }
}

TPgConnection& TDataOperator::Server() {
    if (FServer == nullptr) {
        throw TException("The database is not a PostgreSQL server.");
    }
    return *FServer;
}

bool TDataOperator::LogonWithParams(const TNameValueList& params) {
    const std::string user(Trimmed(params.Value("username")));
    // A password is used exactly as given, as it was when the database was made.
    const std::string password = params.Value("password");
    const std::string database(Trimmed(params.Value("database")));
    if (IsServerDatabase(database)) {
        // Logoff closes the file connection and any earlier server session. An existing
        // TPgConnection object is then reused rather than replaced.
        Logoff();
        if (FServer == nullptr) {
            FServer = std::make_unique<TPgConnection>();
        }
        FServer->Open(database, password, user);
        return FServer->IsOpen();
    }
    return LogonToFile(OpenConnectionString(database, user, password));
}

bool TDataOperator::LogonToFile(const std::string& connectionString) {
    // Resetting FServer makes IsServer false, so every later request goes to the file connection.
    if (FServer != nullptr) {
        FServer->Close();
        FServer.reset();
    }
    // The command may hold a statement prepared on the previous connection, so it is released
    // before the connection string changes.
    FQuery.Unprepare();
    FConnection.SetConnectionString(connectionString);
    FConnection.SetLoginPrompt(false);
    FConnection.Open();
    return FConnection.IsOpen();
}

bool TDataOperator::Logoff() {
    if (FServer != nullptr) {
        FServer->Close();
    }
    if (FConnection.IsOpen()) {
        FQuery.Unprepare();
        FConnection.Close();
    }
    // The result reflects only the file connection. FServer is closed but kept, so IsServer stays
    // true after a server logoff.
    return !FConnection.IsOpen();
}

bool TDataOperator::IsConnected() const {
    return FServer != nullptr ? FServer->IsOpen() : FConnection.IsOpen();
}

std::string TDataOperator::GetDefaultSchema() {
    return IsServer() ? FServer->CurrentSchema() : std::string();
}

std::vector<std::string> TDataOperator::GetSchemaList() {
    return IsServer() ? FServer->ListSchemas() : std::vector<std::string>();
}

std::string TDataOperator::ServerSchema(std::string_view schema) {
    // This dereferences FServer without a check, so callers call it only after IsServer is true.
    return schema.empty() ? FServer->CurrentSchema() : std::string(schema);
}

std::vector<std::string> TDataOperator::GetTableList(std::string_view schema) {
    if (IsServer()) {
        return FServer->ListTables(ServerSchema(schema));
    }
    std::vector<std::string> tables;
    const std::unique_ptr<TRecordset> rows = FConnection.OpenTablesSchema();
    const int typeField = rows->FieldIndex("TABLE_TYPE");
    const int nameField = rows->FieldIndex("TABLE_NAME");
    for (rows->First(); !rows->Eof(); rows->Next()) {
        if (rows->FieldText(typeField) == "TABLE") {
            tables.push_back(rows->FieldText(nameField));
        }
    }
    return tables;
}

TNameValueList TDataOperator::GetFieldTypes(std::string_view schema, std::string_view table) {
    if (IsServer()) {
        TNameValueList fieldTypes;
        for (const TPgField& field : FServer->FieldTypes(ServerSchema(schema), std::string(table))) {
            fieldTypes.SetValue(field.Name, field.Type);
        }
        return fieldTypes;
    }
    const std::unique_ptr<TRecordset> rows = FConnection.OpenColumnsSchema(table);
    const int positionField = rows->FieldIndex("ORDINAL_POSITION");
    const int nameField = rows->FieldIndex("COLUMN_NAME");
    const int typeField = rows->FieldIndex("DATA_TYPE");
    // Rows are keyed by ORDINAL_POSITION as text, and std::map orders text keys as "1", "10", "2".
    // The second loop therefore looks the keys up as the numbers 1 to count to emit the fields in
    // ordinal order. A position above the row count is never looked up.
    std::map<std::string, std::string> names;
    std::map<std::string, std::string> types;
    std::int64_t count = 0;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const std::string key = rows->FieldText(positionField);
        names[key] = rows->FieldText(nameField);
        types[key] = rows->FieldText(typeField);
        ++count;
    }
    TNameValueList fieldTypes;
    for (std::int64_t n = 1; n <= count; ++n) {
        const std::string key = std::to_string(n);
        const auto name = names.find(key);
        if (name != names.end()) {
            fieldTypes.SetValue(name->second, types[key]);
        }
    }
    return fieldTypes;
}

std::vector<std::string> TDataOperator::GetFieldNames(const TNameValueList& fieldTypes) const {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < fieldTypes.Count(); ++i) {
        names.push_back(fieldTypes.Name(i));
    }
    return names;
}

std::vector<std::string> TDataOperator::GetDateFields(const TNameValueList& fieldTypes) const {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < fieldTypes.Count(); ++i) {
        const std::string type = UpperCaseAscii(fieldTypes.ValueAt(i));
        // On a server, "timestamp with time zone" upper-cases to a text starting with TIMESTAMP
        // and counts as a date field. On a file, only the exact text DATETIME counts.
        if (IsServer() ? type == "DATE" || type.starts_with("TIMESTAMP") : type == "DATETIME") {
            names.push_back(fieldTypes.Name(i));
        }
    }
    return names;
}

std::int64_t TDataOperator::ExecuteSql(const std::string& sql) {
    if (IsServer()) {
        return FServer->Execute(sql);
    }
    FQuery.Unprepare();
    FQuery.SetCommandText(sql);
    return FQuery.Execute();
}

std::int64_t TDataOperator::QueryNumber(const std::string& sql) {
    if (IsServer()) {
        const std::optional<std::string> value = FServer->QueryValue(sql);
        // A missing value, NULL or empty text gives 0. std::stoll accepts a numeric prefix, so
        // "12abc" gives 12, and only text with no leading number reaches the catch.
        if (!value || value->empty()) {
            return 0;
        }
        try {
            return std::stoll(*value);
        } catch (const std::exception&) {
            throw TException("The query " + sql + " gave " + *value + ", not a number.");
        }
    }
    TRecordset rows;
    rows.Open(FConnection, sql);
    // On a file, a query with no row, or with a NULL first field, gives 0.
    return rows.Eof() || rows.FieldIsNull(0) ? 0 : rows.FieldInteger(0);
}

void TDataOperator::CreateMdbFile(const std::string& fileName, const std::string& user,
                                  const std::string& password) {
    TCatalog().Create(CreateConnectionString(kJetProvider, fileName, user, password));
}

void TDataOperator::CreateAccdbFile(const std::string& fileName, const std::string& user,
                                    const std::string& password) {
    TCatalog().Create(CreateConnectionString(kAceProvider, fileName, user, password));
}

void TDataOperator::CreateServerDatabase(const std::string& address, const std::string& password) {
    // The database name comes from the address's dbname. The statement runs over a separate
    // connection to the same server's postgres database, with the name quoted as an identifier.
    const std::string name = PgConninfoValue(address, "dbname");
    if (name.empty()) {
        throw TException("The server address \"" + RedactedConninfo(address) +
                         "\" names no database to create.");
    }
    TPgConnection maintenance;
    maintenance.Open(address, password, {}, "postgres");
    maintenance.Execute("CREATE DATABASE " + PgQuoteIdentifier(name));
}

}  // namespace tavrio
