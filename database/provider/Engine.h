#pragma once

// The provider's private view of the engine. Only files of this folder include it.

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/provider/AccessSql.h"
#include "database/provider/ColumnType.h"
#include "database/provider/Connection.h"
#include "database/provider/ValueConversion.h"
#include "database/provider/WalCheckpointer.h"
#include "platform/NameValueList.h"
#include "platform/Variant.h"

namespace tavrio {

// The table that records the account of a database made with a user name.
inline constexpr const char* AccountTable = "tavrio_account";

struct TStatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using TStatementHandle = std::unique_ptr<sqlite3_stmt, TStatementDeleter>;

struct TColumnInfo {
    std::string Name;
    TColumnType Type;
    bool NotNull = false;
    bool PrimaryKey = false;
    bool HasDefault = false;
};

struct TEngineTable {
    std::string Name;
    std::vector<TColumnInfo> Columns;
    const TColumnInfo* Find(std::string_view column) const;
};

struct TConnection::TImpl {
    sqlite3* Db = nullptr;
    // Counts the opens, so statements prepared on an earlier open are prepared again.
    std::uint64_t Generation = 0;
    bool ReadOnly = false;  // opened read-only (see TConnection::Open)
    bool Batch = false;
    bool Held = false;                // the batch is held (see TConnection::HoldBatch)
    std::uint64_t BatchNumber = 0;    // of the open batch, or of the last one
    std::uint64_t LastLostBatch = 0;  // the last batch whose rows were undone
    std::chrono::steady_clock::time_point BatchStart;
    std::map<std::string, TEngineTable> Tables;  // by upper-cased name; cleared on schema change
    int SchemaVersion = -1;
    // The tables' own type checks are skipped while statements whose every value the provider
    // converted and checked itself run (the database writer's row statements).
    bool ChecksIgnored = false;
    // Messages are handled while statements run (SetPumpWhileRunning); InPump while they are.
    bool Pump = false;
    bool InPump = false;
    // Waiting for another connection's lock (see OnBusy): how long at most (10 s unless set),
    // since when, and whether Break ended the wait.
    std::chrono::milliseconds BusyTimeout{10000};
    std::chrono::steady_clock::time_point BusySince;
    bool BusyBroken = false;
    // Copies the write-ahead log into the file beside the writer (made with the connection).
    std::unique_ptr<TWalCheckpointer> Checkpointer;
    void SetTypeChecks(bool needed);

    // A result set's statement left stepping between its reads (see Recordset.h), and the result
    // set it runs for. It keeps the connection's read snapshot and would make a DROP TABLE fail
    // as locked, so it is reset (released) before anything else runs on the connection: every
    // statement not run for its owner, Exec (BEGIN, COMMIT, ROLLBACK), CommitBatch and closing.
    // At most one is held: holding one releases another's. The owner learns of a release from
    // CursorHeldBy.
    void HoldCursor(sqlite3_stmt* statement, const void* owner);
    void ReleaseCursor();
    bool CursorHeldBy(const void* owner) const { return Cursor && CursorOwner == owner; }

    ~TImpl();
    void CloseDb();
    // Raises when closed.
    sqlite3* Handle() const;
    // Runs a statement without parameters; raises with the engine's message.
    void Exec(const char* sql);
    // The columns of a table (letter case ignored), or null when there is none.
    const TEngineTable* Table(std::string_view name);
    // Drops what is known of the tables when the schema changed (or always, with force).
    void CheckSchema(bool force);

private:
    sqlite3_stmt* Cursor = nullptr;
    const void* CursorOwner = nullptr;
};

// Sets up a newly opened engine connection: the message pump while statements run and the
// functions of Access SQL (AccessFunctions.cpp).
void InstallProgressHandler(TConnection::TImpl& impl);
void RegisterAccessFunctions(sqlite3* db, const TConnection& connection);

// Whether an engine result code is a failure of the database itself (TDatabaseFault): a full
// disk, an I/O error, no memory, a lock, damage.
bool IsDatabaseFault(int code);
// The message of a busy, full or damaged database, naming its file; empty for other codes.
std::string FaultMessage(sqlite3* db, int code, const std::string& engineText);

// The engine's message for a failed call, as plain text.
std::string EngineMessage(sqlite3* db);

// A compiled statement with its slots resolved to columns: shared by commands and result sets.
class TBoundStatement {
public:
    // Compiles the translated text on the connection. Raises with the engine's message.
    TBoundStatement(TConnection& connection, const TTranslatedSql& translated);

    sqlite3_stmt* Statement() const { return FStatement.get(); }
    std::uint64_t Generation() const { return FGeneration; }
    // Marks the statement as run by a result set for itself, beside its own held cursor (see
    // TImpl::HoldCursor); any other statement releases the cursor when it steps.
    void RunFor(const void* owner) { FCursorOwner = owner; }

    // Binds the parameter values (by parameter index) and the literals, converted to the types of
    // their columns. Raises TException naming the field and value on a conversion failure.
    void Bind(const std::vector<std::optional<std::u16string>>& values);
    // The same, where a parameter with a number in `numbers` takes that number (ConvertNumber,
    // ConvertDateSerial) in place of its text.
    void Bind(const std::vector<std::optional<std::u16string>>& values,
              const std::vector<std::optional<TParameterNumber>>& numbers);
    // Steps to the first row or the end; raises with a plain message naming table, field and
    // value for constraint failures. True when a row is ready.
    bool Step();
    void Reset();
    // The type of the column parameter `parameter` is first bound for; none when it is bound for
    // no column.
    std::optional<TColumnType> ParameterColumnType(int parameter) const;

private:
    struct TSlotPlan {
        int Parameter = -1;
        std::optional<TColumnInfo> Column;
        std::string TableName;
        std::string FieldName;              // for messages
        std::optional<TStoredValue> Fixed;  // a literal's value, bound once
        std::string Buffer;                 // the bound text lives here until the next bind
        std::u16string ShownValue;          // the value as given, for messages
        bool HasValue = false;
    };
    void BindSlot(int index, TSlotPlan& plan, const std::optional<std::u16string>& value);
    void BindNumber(int index, TSlotPlan& plan, const TParameterNumber& number);
    [[noreturn]] void RaiseStepError(int rc);

    TConnection& FConnection;
    sqlite3* FDb;
    std::uint64_t FGeneration;
    TStatementHandle FStatement;
    std::vector<TSlotPlan> FSlots;
    bool FWrites = false;       // an insert, update or other statement that may write values
    bool FChecksNeeded = true;  // some value it writes was not converted here
    std::string FTable;
    const void* FCursorOwner = nullptr;
};

// Binds a stored value to a slot (1-based); texts are copied.
void BindValue(sqlite3_stmt* statement, int index, const TStoredValue& value);

// The value of column `index` of the current row as the program reads it for a column type.
TVariant ReadColumn(sqlite3_stmt* statement, int index, const TColumnType& type);

}  // namespace tavrio
