/*
 * Wraps the SQLite engine for the provider. TImpl keeps the state of one open connection: the held
 * cursor of a result set, a cache of table columns checked against the schema version, and whether
 * the tables' CHECK constraints are skipped. TBoundStatement compiles one translated statement and
 * resolves each slot to a table column. It binds literals once when built and parameters at each
 * Bind, converting values to the column types. Step then runs the statement and turns engine
 * failures into plain messages that name the table, field and value. Statements are used in the
 * order: construct, Bind, Step until it returns false, Reset.
 */
#include "database/provider/Engine.h"

#include <charconv>
#include <cstring>

#include "platform/Exception.h"
#include "platform/TextConvert.h"

namespace tavrio {
namespace {

// Only ASCII a–z change; any other byte, including the bytes of a multi-byte UTF-8 character, is
// returned unchanged.
char UpperChar(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A NULL column gives a null pointer and so an empty string. The length comes from
// sqlite3_column_bytes, called after the text, so embedded zero bytes are kept.
std::string ColumnText(sqlite3_stmt* statement, int index) {
    const unsigned char* text = sqlite3_column_text(statement, index);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(statement, index)))
                : std::string();
}

// Numbers written in a statement: "." decimal point, no thousands separator.
const TRegionalSettings& StatementNumberSettings() {
    // Built once on first use. The thousands separator is cleared so a comma inside a statement's
    // number is never read as digit grouping.
    static const TRegionalSettings settings = [] {
        TRegionalSettings s = TRegionalSettings::EnUS();
        s.ThousandSeparator.clear();
        return s;
    }();
    return settings;
}

// A number literal bound where no column type is known.
TStoredValue SqlNumber(const std::string& text) {
    // Tries, in order: a hex integer, a decimal int64, a double, and otherwise keeps the text. For
    // example "0x1F" gives 31, "-0x1F" gives -31, "12" gives 12 and "1.5" gives 1.5.
    std::int64_t integer = 0;
    std::string_view digits = text;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative) {
        digits.remove_prefix(1);
    }
    // The size check needs at least one digit after "0x". A hex text that fails to parse falls
    // through; the later parses stop at the 'x', so it ends as text.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        std::uint64_t value = 0;
        auto [end, ec] =
            std::from_chars(digits.data() + 2, digits.data() + digits.size(), value, 16);
        if (ec == std::errc() && end == digits.data() + digits.size()) {
            const auto signedValue = static_cast<std::int64_t>(value);
            return negative ? -signedValue : signedValue;
        }
    }
    // Parses the whole text, sign included. An integer too large for int64 fails with
    // result_out_of_range and is taken as a double instead: "9223372036854775808" becomes about
    // 9.22e18.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), integer);
    if (ec == std::errc() && end == text.data() + text.size()) {
        return integer;
    }
    double number = 0;
    auto [dend, dec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (dec == std::errc() && dend == text.data() + text.size()) {
        return number;
    }
    // Neither number form used every character, so the literal is bound as text.
    return text;
}

// "T.a, T.b" after the engine's "... constraint failed: " as (table, columns).
void SplitFailedColumns(const std::string& message, std::string& table,
                        std::vector<std::string>& columns) {
    // For "UNIQUE constraint failed: T.a, T.b" this gives table "T" and columns {"a", "b"}.
    // Without ": " both outputs are left as they were. Items without a dot are added as column
    // names and do not change the table.
    const std::size_t colon = message.find(": ");
    if (colon == std::string::npos) {
        return;
    }
    std::string_view rest = std::string_view(message).substr(colon + 2);
    while (!rest.empty()) {
        std::size_t comma = rest.find(", ");
        std::string_view item = rest.substr(0, comma);
        const std::size_t dot = item.find('.');
        if (dot != std::string_view::npos) {
            table = std::string(item.substr(0, dot));
            columns.emplace_back(item.substr(dot + 1));
        } else {
            columns.emplace_back(item);
        }
        if (comma == std::string_view::npos) {
            break;
        }
        // Skips the ", " between items.
        rest.remove_prefix(comma + 2);
    }
}

// The unique index of a table over exactly these columns: its name, "" for the primary key
// (or none found).
std::string UniqueIndexOf(sqlite3* db, const std::string& table,
                          const std::vector<std::string>& columns, bool& primaryKey) {
    primaryKey = false;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, \"unique\", origin FROM pragma_index_list(?1)", -1,
                           &raw, nullptr) != SQLITE_OK) {
        return "";
    }
    TStatementHandle list(raw);
    sqlite3_bind_text(raw, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(raw) == SQLITE_ROW) {
        // Column 1 is the index's unique flag; non-unique indexes cannot raise a duplicate error.
        if (sqlite3_column_int(raw, 1) == 0) {
            continue;
        }
        const std::string name = ColumnText(raw, 0);
        const std::string origin = ColumnText(raw, 2);
        sqlite3_stmt* rawInfo = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_index_info(?1)", -1, &rawInfo,
                               nullptr) != SQLITE_OK) {
            continue;
        }
        TStatementHandle info(rawInfo);
        sqlite3_bind_text(rawInfo, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        std::vector<std::string> indexColumns;
        while (sqlite3_step(rawInfo) == SQLITE_ROW) {
            indexColumns.push_back(ColumnText(rawInfo, 0));
        }
        // An index over a different number of columns cannot be the one that failed.
        if (indexColumns.size() != columns.size()) {
            continue;
        }
        bool same = true;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            same = same && SameTextAscii(indexColumns[i], columns[i]);
        }
        if (same) {
            // The engine marks the index it builds for a PRIMARY KEY with origin "pk".
            primaryKey = origin == "pk";
            // Indexes made by the program's DDL are stored as "table.index".
            if (name.size() > table.size() + 1 && name[table.size()] == '.' &&
                SameTextAscii(std::string_view(name).substr(0, table.size()), table)) {
                // For table "orders", an index named "orders.byDate" is reported as "byDate".
                return name.substr(table.size() + 1);
            }
            // The primary key's own index gives "", so the message names the primary key and not
            // an engine-made index name.
            return primaryKey ? "" : name;
        }
    }
    return "";
}

// Cuts the UTF-8 text to at most 100 bytes plus "...". The cut moves back over continuation bytes
// (10xxxxxx), so no character is split. If byte 100 continues a character that starts at byte 99,
// the result keeps 99 bytes.
std::string ShownValue(std::u16string_view value) {
    std::string text = Utf16ToUtf8(value);
    if (text.size() > 100) {
        std::size_t cut = 100;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        text = text.substr(0, cut) + "...";
    }
    return text;
}

}  // namespace

// Linear, ASCII-case-insensitive, first match. The pointer points into Columns and is only valid
// while the table's cache entry lives.
const TColumnInfo* TEngineTable::Find(std::string_view column) const {
    for (const TColumnInfo& info : Columns) {
        if (SameTextAscii(info.Name, column)) {
            return &info;
        }
    }
    return nullptr;
}

// A null handle is reported as "out of memory". The first letter is upper-cased and a period is
// added, so "no such table: X" becomes "No such table: X.".
std::string EngineMessage(sqlite3* db) {
    std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    if (!message.empty()) {
        message[0] = UpperChar(message[0]);
    }
    if (!message.empty() && message.back() != '.') {
        message += '.';
    }
    return message;
}

TConnection::TImpl::~TImpl() {
    CloseDb();
}

void TConnection::TImpl::CloseDb() {
    // The copier ends first, so the connection's close copies what remains and removes the log.
    Checkpointer.reset();
    // Resets a held result-set statement so no read snapshot stays open during the close.
    ReleaseCursor();
    if (Batch) {
        LastLostBatch = BatchNumber;  // closing undoes an open batch
    }
    if (Db) {
        // sqlite3_close_v2 puts off the real close while prepared statements are still
        // unfinalized, so bound statements outliving the open do not make it fail.
        sqlite3_close_v2(Db);
        Db = nullptr;
    }
    ReadOnly = false;
    Batch = false;
    Held = false;
    ChecksIgnored = false;  // a database opens with its checks on
    // Clearing the column cache and schema version makes the next open read its tables afresh.
    Tables.clear();
    SchemaVersion = -1;
}

// The mask turns an extended code into its primary code: SQLITE_IOERR_READ (266) & 0xFF gives 10,
// SQLITE_IOERR.
bool IsDatabaseFault(int code) {
    switch (code & 0xFF) {
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_NOMEM:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_CANTOPEN:
        case SQLITE_PROTOCOL:
            return true;
        default:
            return false;
    }
}

// Trailing periods are stripped from the engine's text, so the appended "." is not doubled. A null
// handle or a file without a name gives an empty name. Codes other than busy, locked, full,
// corrupt and not-a-database give "", and the caller keeps its own message.
std::string FaultMessage(sqlite3* db, int code, const std::string& engineText) {
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    const std::string fileName = file ? file : "";
    std::string text = engineText;
    while (text.ends_with('.')) {
        text.pop_back();
    }
    switch (code & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "The database \"" + fileName +
                   "\" is busy: another program is writing to it. Try again.";
        case SQLITE_FULL:
            return "The disk of the database \"" + fileName + "\" is full.";
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return "The database \"" + fileName + "\" is damaged: " + text + ".";
        default:
            return {};
    }
}

// The guard behind every call on the connection. While InPump, messages are handled from inside a
// running statement's step, so a call made then would re-enter the connection; it is refused as
// busy.
sqlite3* TConnection::TImpl::Handle() const {
    if (!Db) {
        throw TDatabaseFault("The connection to the database is not open.");
    }
    if (InPump) {
        throw TException(
            "The database is busy running a statement; wait until it ends or break it.");
    }
    return Db;
}

// Holding the same statement again only changes the owner, with no reset. A different statement
// resets the old one first, so at most one cursor is held.
void TConnection::TImpl::HoldCursor(sqlite3_stmt* statement, const void* owner) {
    if (Cursor != statement) {
        ReleaseCursor();
    }
    Cursor = statement;
    CursorOwner = owner;
}

void TConnection::TImpl::ReleaseCursor() {
    if (InPump) {
        return;  // a statement runs (perhaps the cursor): what comes now is refused as busy
    }
    if (Cursor) {
        // The reset ends the statement's read, which frees its snapshot and its lock on the
        // tables.
        sqlite3_reset(Cursor);
    }
    Cursor = nullptr;
    CursorOwner = nullptr;
}

// Releases the cursor first so BEGIN, COMMIT, ROLLBACK or a DROP does not meet the held read.
void TConnection::TImpl::Exec(const char* sql) {
    ReleaseCursor();
    char* error = nullptr;
    if (sqlite3_exec(Handle(), sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // sqlite3_exec's own message is allocated by the engine and freed with sqlite3_free;
        // without one, the connection's message is used.
        std::string message = error ? error : EngineMessage(Db);
        sqlite3_free(error);
        if (!message.empty()) {
            message[0] = UpperChar(message[0]);
        }
        if (!message.ends_with('.')) {
            message += '.';
        }
        // The extended code picks the exception type: engine faults raise TDatabaseFault, using
        // FaultMessage's wording when it has one. All other failures raise TException.
        const int code = sqlite3_extended_errcode(Db);
        if (IsDatabaseFault(code)) {
            const std::string fault = FaultMessage(Db, code, message);
            throw TDatabaseFault(fault.empty() ? message : fault);
        }
        throw TException(message);
    }
}

void TConnection::TImpl::CheckSchema(bool force) {
    sqlite3_stmt* raw = nullptr;
    int version = -2;
    if (!force &&
        sqlite3_prepare_v2(Handle(), "PRAGMA schema_version", -1, &raw, nullptr) == SQLITE_OK) {
        TStatementHandle statement(raw);
        if (sqlite3_step(raw) == SQLITE_ROW) {
            version = sqlite3_column_int(raw, 0);
        }
    }
    if (force || version != SchemaVersion) {
        Tables.clear();
        SchemaVersion = force ? -1 : version;
    }
}

// Looks up the column cache by upper-cased name. Names with no table or view are cached too, with
// no columns, so repeated misses skip the queries and still return null.
const TEngineTable* TConnection::TImpl::Table(std::string_view name) {
    if (name.empty()) {
        return nullptr;
    }
    const std::string key = UpperCaseAscii(name);
    auto found = Tables.find(key);
    if (found != Tables.end()) {
        return found->second.Columns.empty() ? nullptr : &found->second;
    }
    TEngineTable info;
    info.Name = std::string(name);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(Handle(),
                           "SELECT name FROM sqlite_schema WHERE type IN ('table', 'view') "
                           "AND name = ?1 COLLATE NOCASE",
                           -1, &raw, nullptr) == SQLITE_OK) {
        TStatementHandle statement(raw);
        sqlite3_bind_text(raw, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(raw) == SQLITE_ROW) {
            // Keeps the spelling stored in the schema. When no table or view matches, the name as
            // given stays.
            info.Name = ColumnText(raw, 0);
        }
    }
    raw = nullptr;
    if (sqlite3_prepare_v2(Handle(),
                           "SELECT name, type, \"notnull\", dflt_value IS NOT NULL, pk "
                           "FROM pragma_table_info(?1)",
                           -1, &raw, nullptr) == SQLITE_OK) {
        TStatementHandle statement(raw);
        sqlite3_bind_text(raw, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(raw) == SQLITE_ROW) {
            TColumnInfo column;
            column.Name = ColumnText(raw, 0);
            column.Type = ParseColumnType(ColumnText(raw, 1));
            column.NotNull = sqlite3_column_int(raw, 2) != 0;
            column.HasDefault = sqlite3_column_int(raw, 3) != 0;
            column.PrimaryKey = sqlite3_column_int(raw, 4) != 0;
            info.Columns.push_back(std::move(column));
        }
    }
    // std::map keeps element addresses stable when entries are added, so pointers returned earlier
    // stay valid until Tables is cleared.
    auto inserted = Tables.emplace(key, std::move(info)).first;
    return inserted->second.Columns.empty() ? nullptr : &inserted->second;
}

void TConnection::TImpl::SetTypeChecks(bool needed) {
    // Returns when the state already matches: checks are wanted and not ignored, or not wanted and
    // ignored. It also returns when closed.
    if (needed != ChecksIgnored || !Db) {
        return;
    }
    // Changing it makes prepared statements compile again at their next step, with or without
    // the checks.
    Exec(needed ? "PRAGMA ignore_check_constraints=OFF" : "PRAGMA ignore_check_constraints=ON");
    ChecksIgnored = !needed;
}

// Any alternative other than an integer, a double or text, including TStoredNull, binds NULL.
// SQLITE_TRANSIENT makes the engine copy the text.
void BindValue(sqlite3_stmt* statement, int index, const TStoredValue& value) {
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        sqlite3_bind_int64(statement, index, *integer);
    } else if (const auto* number = std::get_if<double>(&value)) {
        sqlite3_bind_double(statement, index, *number);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
        sqlite3_bind_text64(statement, index, text->data(), text->size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8);
    } else {
        sqlite3_bind_null(statement, index);
    }
}

// The storage class of the stored value decides first, and the column's Access type then shapes
// it. An integer in a YesNo column becomes a bool, and 3 in a DateTime column becomes
// TDateTime{3.0}. Text in a DateTime column is parsed as a stored date, and stays text when that
// fails.
TVariant ReadColumn(sqlite3_stmt* statement, int index, const TColumnType& type) {
    const int storage = sqlite3_column_type(statement, index);
    switch (storage) {
        case SQLITE_NULL:
            return TNull{};
        case SQLITE_INTEGER: {
            const std::int64_t value = sqlite3_column_int64(statement, index);
            switch (type.Type) {
                case TAccessType::YesNo:
                    return value != 0;
                case TAccessType::Single:
                case TAccessType::Double:
                case TAccessType::Currency:
                    return static_cast<double>(value);
                case TAccessType::DateTime:
                    return TDateTime{static_cast<double>(value)};
                default:
                    return value;
            }
        }
        case SQLITE_FLOAT: {
            const double value = sqlite3_column_double(statement, index);
            if (type.Type == TAccessType::DateTime) {
                return TDateTime{value};
            }
            if (type.Type == TAccessType::YesNo) {
                return value != 0;
            }
            return value;
        }
        case SQLITE_BLOB: {
            const auto* bytes =
                static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, index));
            const int size = sqlite3_column_bytes(statement, index);
            // The blob's bytes are copied out, since the engine's pointer only lasts until the
            // next step or reset.
            return std::vector<std::uint8_t>(bytes, bytes + size);
        }
        default: {
            const std::string text = ColumnText(statement, index);
            if (type.Type == TAccessType::DateTime) {
                double days = 0;
                if (ParseStoredDate(text, days)) {
                    return TDateTime{days};
                }
            }
            return Utf8ToUtf16(text);
        }
    }
}

// Handle() refuses a closed or busy connection before anything is compiled. Generation records
// which open the statement was compiled on.
TBoundStatement::TBoundStatement(TConnection& connection, const TTranslatedSql& translated)
    : FConnection(connection),
      FDb(connection.Impl().Handle()),
      FGeneration(connection.Impl().Generation),
      FTable(translated.Table) {
    TConnection::TImpl& impl = connection.Impl();
    // Refreshes the column cache before slots are resolved, so a changed table is not resolved
    // with old columns.
    impl.CheckSchema(false);
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int rc =
        sqlite3_prepare_v3(FDb, translated.Sql.data(), static_cast<int>(translated.Sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &raw, &tail);
    // Taken into the handle before the result is checked, so a statement is finalized on every
    // path.
    FStatement.reset(raw);
    if (rc != SQLITE_OK) {
        throw TException(EngineMessage(FDb));
    }
    if (!raw) {
        throw TException("The statement is empty.");
    }
    // The translation already refuses a second statement; the engine checks again.
    const char* end = translated.Sql.data() + translated.Sql.size();
    // Any byte after the first statement other than blanks, control characters or ';' counts as a
    // second statement.
    for (const char* p = tail; p && p < end; ++p) {
        if (static_cast<unsigned char>(*p) > 0x20 && *p != ';') {
            throw TException("Only one statement can run at a time; this text holds more.");
        }
    }
    // Only statements of the remaining kinds set the CHECK-constraint mode before they step.
    FWrites = translated.Kind != TStatementKind::Select &&
              translated.Kind != TStatementKind::Delete &&
              translated.Kind != TStatementKind::CreateTable &&
              translated.Kind != TStatementKind::CreateIndex;
    bool allResolved = true;
    FSlots.resize(translated.Slots.size());
    for (std::size_t i = 0; i < translated.Slots.size(); ++i) {
        const TTranslatedSql::TSlot& slot = translated.Slots[i];
        TSlotPlan& plan = FSlots[i];
        plan.Parameter = slot.Parameter;
        // Uses the slot's own table, else the statement's; a slot table that is not found falls
        // back to the statement's table.
        const TEngineTable* table = impl.Table(slot.Table.empty() ? translated.Table : slot.Table);
        if (!table && !slot.Table.empty()) {
            table = impl.Table(translated.Table);
        }
        if (table) {
            const TColumnInfo* column = nullptr;
            // A column position in range wins over the column name.
            if (slot.ColumnPosition >= 0 &&
                static_cast<std::size_t>(slot.ColumnPosition) < table->Columns.size()) {
                column = &table->Columns[static_cast<std::size_t>(slot.ColumnPosition)];
            } else if (!slot.Column.empty()) {
                column = table->Find(slot.Column);
            }
            if (column) {
                plan.Column = *column;
                plan.TableName = table->Name;
            }
        }
        plan.FieldName = plan.Column ? plan.Column->Name : slot.Column;
        // A slot that names a column which could not be resolved keeps the tables' own checks on
        // for this statement.
        if (!plan.Column && (!slot.Column.empty() || slot.ColumnPosition >= 0)) {
            allResolved = false;
        }
        // Parameter slots are bound at each Bind call.
        if (slot.Parameter >= 0) {
            continue;
        }
        // A literal: converted and bound once.
        TStoredValue value = TStoredNull{};
        if (slot.LiteralIsNull) {
            value = TStoredNull{};
        } else if (slot.LiteralIsDate) {
            static const TColumnType dateType{TAccessType::DateTime};
            value = ConvertText(Utf8ToUtf16(slot.Literal), dateType, TRegionalSettings::EnUS(),
                                plan.FieldName);
            if (plan.Column && std::holds_alternative<std::string>(value)) {
                value = ConvertText(Utf8ToUtf16(std::get<std::string>(value)), plan.Column->Type,
                                    TRegionalSettings::EnUS(), plan.FieldName);
            }
        } else if (plan.Column) {
            // Number literals are read with "." and no grouping; other text literals are read in
            // the connection's regional style.
            value = ConvertText(
                Utf8ToUtf16(slot.Literal), plan.Column->Type,
                slot.LiteralIsNumber ? StatementNumberSettings() : connection.RegionalSettings(),
                plan.FieldName);
        } else if (slot.LiteralIsNumber) {
            value = SqlNumber(slot.Literal);
        } else {
            value = slot.Literal;
        }
        plan.ShownValue = Utf8ToUtf16(slot.Literal);
        plan.HasValue = !slot.LiteralIsNull;
        // Slot i is SQL parameter i + 1. BindValue copies text, so the value can be moved into
        // Fixed afterward.
        BindValue(raw, static_cast<int>(i) + 1, value);
        plan.Fixed = std::move(value);
    }
    // Checks can be skipped only when the translation converted the values and every slot naming a
    // column found it.
    FChecksNeeded = !(translated.ValuesConverted && allResolved);
}

// A missing value binds NULL and clears HasValue, so constraint messages do not quote it. Texts
// are bound with SQLITE_STATIC from plan.Buffer, so the buffer must stay unchanged until the next
// bind; FSlots is never resized after construction.
void TBoundStatement::BindSlot(int index, TSlotPlan& plan,
                               const std::optional<std::u16string>& value) {
    sqlite3_stmt* statement = FStatement.get();
    if (!value) {
        plan.HasValue = false;
        sqlite3_bind_null(statement, index + 1);
        return;
    }
    plan.HasValue = true;
    plan.ShownValue.assign(*value);
    const auto bindBuffer = [&] {
        sqlite3_bind_text64(statement, index + 1, plan.Buffer.data(), plan.Buffer.size(),
                            SQLITE_STATIC, SQLITE_UTF8);
    };
    // Texts are converted into the slot's own buffer, whose room is kept from row to row.
    if (!plan.Column) {
        // With no column to convert for, the UTF-16 text is only re-encoded as UTF-8.
        plan.Buffer.clear();
        AppendUtf16AsUtf8(plan.Buffer, *value);
        bindBuffer();
        return;
    }
    // The fast path writes the converted text straight into the buffer. When it returns false, the
    // general ConvertText, which can also give a number or NULL, is used.
    if (ConvertTextInto(*value, plan.Column->Type, plan.FieldName, plan.Buffer)) {
        bindBuffer();
        return;
    }
    TStoredValue stored =
        ConvertText(*value, plan.Column->Type, FConnection.RegionalSettings(), plan.FieldName);
    if (auto* text = std::get_if<std::string>(&stored)) {
        plan.Buffer = std::move(*text);
        bindBuffer();
    } else if (const auto* integer = std::get_if<std::int64_t>(&stored)) {
        sqlite3_bind_int64(statement, index + 1, *integer);
    } else if (const auto* number = std::get_if<double>(&stored)) {
        sqlite3_bind_double(statement, index + 1, *number);
    } else {
        sqlite3_bind_null(statement, index + 1);
    }
}

void TBoundStatement::Bind(const std::vector<std::optional<std::u16string>>& values) {
    Bind(values, {});
}

// Each parameter slot takes its value by parameter index, so a parameter used twice is bound in
// both slots. A number given for a parameter wins over its text. Indexes beyond both vectors bind
// NULL.
void TBoundStatement::Bind(const std::vector<std::optional<std::u16string>>& values,
                           const std::vector<std::optional<TParameterNumber>>& numbers) {
    // A static empty value, so a reference can be passed for parameters missing from values.
    static const std::optional<std::u16string> none;
    for (std::size_t i = 0; i < FSlots.size(); ++i) {
        TSlotPlan& plan = FSlots[i];
        if (plan.Parameter < 0) {
            continue;
        }
        const auto p = static_cast<std::size_t>(plan.Parameter);
        if (p < numbers.size() && numbers[p]) {
            BindNumber(static_cast<int>(i), plan, *numbers[p]);
        } else {
            BindSlot(static_cast<int>(i), plan, p < values.size() ? values[p] : none);
        }
    }
}

// The first slot in order with this parameter and a resolved column decides.
std::optional<TColumnType> TBoundStatement::ParameterColumnType(int parameter) const {
    for (const TSlotPlan& plan : FSlots) {
        if (plan.Parameter == parameter && plan.Column) {
            return plan.Column->Type;
        }
    }
    return std::nullopt;
}

// The shortest text of the number is kept for messages. With a column, the number is converted as
// a date serial or as a number for the column's type. A text result is bound from the slot's
// buffer like BindSlot's texts.
void TBoundStatement::BindNumber(int index, TSlotPlan& plan, const TParameterNumber& number) {
    plan.HasValue = true;
    plan.ShownValue = Utf8ToUtf16(ShortestNumberText(number.Value));
    TStoredValue stored = TStoredNull{};
    if (!plan.Column) {
        // No column to convert for (an expression): the number as it is.
        stored = number.Value;
    } else if (number.DateSerial) {
        stored = ConvertDateSerial(number.Value, plan.Column->Type, plan.FieldName);
    } else {
        stored = ConvertNumber(number.Value, plan.Column->Type, plan.FieldName);
    }
    if (auto* text = std::get_if<std::string>(&stored)) {
        plan.Buffer = std::move(*text);
        sqlite3_bind_text64(FStatement.get(), index + 1, plan.Buffer.data(), plan.Buffer.size(),
                            SQLITE_STATIC, SQLITE_UTF8);
    } else {
        BindValue(FStatement.get(), index + 1, stored);
    }
}

bool TBoundStatement::Step() {
    if (FConnection.Impl().InPump) {
        throw TException(
            "The database is busy running a statement; wait until it ends or break it.");
    }
    TConnection::TImpl& impl = FConnection.Impl();
    if (!FCursorOwner || !impl.CursorHeldBy(FCursorOwner)) {
        impl.ReleaseCursor();
    }
    if (FWrites) {
        impl.SetTypeChecks(FChecksNeeded);
    }
    const int rc = sqlite3_step(FStatement.get());
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    RaiseStepError(rc);
}

void TBoundStatement::Reset() {
    // sqlite3_reset keeps the bindings, so the statement can run again with the same values.
    sqlite3_reset(FStatement.get());
}

void TBoundStatement::RaiseStepError(int rc) {
    // Code and message are read before the reset, which can change the connection's error state.
    // The reset leaves the statement ready to run again.
    const int extended = sqlite3_extended_errcode(FDb);
    const std::string engineText = sqlite3_errmsg(FDb);
    (void)rc;
    sqlite3_reset(FStatement.get());
    std::string table = FTable;
    std::vector<std::string> columns;
    // Finds the first slot that holds a value for that field name, ignoring ASCII case.
    auto valueOf = [&](const std::string& column) -> const TSlotPlan* {
        for (const TSlotPlan& plan : FSlots) {
            if (plan.HasValue && SameTextAscii(plan.FieldName, column)) {
                return &plan;
            }
        }
        return nullptr;
    };
    switch (extended) {
        case SQLITE_CONSTRAINT_NOTNULL: {
            SplitFailedColumns(engineText, table, columns);
            // "NOT NULL constraint failed: T.Code" names field "Code"; "?" is used when the
            // message could not be split.
            const std::string column = columns.empty() ? std::string("?") : columns.front();
            throw TException("The field \"" + column + "\" of the table \"" + table +
                             "\" cannot be empty: it needs a value.");
        }
        // For column Code, with value "ABC" and index byCode, this gives: The table "T" already
        // has a row with the value "ABC" in the field "Code": the index "byCode" allows no
        // duplicates.
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY: {
            SplitFailedColumns(engineText, table, columns);
            bool primaryKey = false;
            std::string index = UniqueIndexOf(FDb, table, columns, primaryKey);
            if (index.empty() && !primaryKey) {
                // No index of its own: the row-number key, or an index not found by its columns.
                primaryKey = extended == SQLITE_CONSTRAINT_PRIMARYKEY;
            }
            std::string fields;
            std::string values;
            bool allKnown = true;
            for (std::size_t i = 0; i < columns.size(); ++i) {
                fields += (i ? ", \"" : "\"") + columns[i] + "\"";
                const TSlotPlan* plan = valueOf(columns[i]);
                allKnown = allKnown && plan;
                if (plan) {
                    values += (i ? ", \"" : "\"") + ShownValue(plan->ShownValue) + "\"";
                }
            }
            const bool several = columns.size() > 1;
            std::string message = "The table \"" + table + "\" already has a row with ";
            // Values are quoted only when every failed column has a known value; otherwise only
            // the fields are named.
            if (allKnown && !columns.empty()) {
                message += std::string(several ? "the values " : "the value ") + values +
                           (several ? " in the fields " : " in the field ") + fields;
            } else {
                message += std::string("the same ") +
                           (several ? "values in the fields " : "value in the field ") + fields;
            }
            message += primaryKey      ? ": the primary key allows no duplicates."
                       : index.empty() ? std::string(": a unique index allows no duplicates.")
                                       : ": the index \"" + index + "\" allows no duplicates.";
            throw TException(message);
        }
        case SQLITE_CONSTRAINT_CHECK: {
            // The type checks of the program's tables are named "field <name>".
            const std::size_t at = engineText.find(": field ");
            if (at != std::string::npos) {
                const std::string column = engineText.substr(at + 8);
                const TSlotPlan* plan = valueOf(column);
                throw TException("The field \"" + column + "\" of the table \"" + table +
                                 "\" cannot take " +
                                 (plan ? "the value \"" + ShownValue(plan->ShownValue) + "\""
                                       : std::string("the value given")) +
                                 ": it does not fit the field's type or size.");
            }
            throw TException("A value breaks a rule of the table \"" + table + "\" (" + engineText +
                             ").");
        }
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            throw TException("The row of the table \"" + table +
                             "\" refers to a row that does not exist, or is referred to by "
                             "another table.");
        default:
            break;
    }
    const char* file = sqlite3_db_filename(FDb, "main");
    const std::string fileName = file ? file : "";
    // The remaining cases switch on the primary code.
    switch (extended & 0xFF) {
        case SQLITE_INTERRUPT:
            throw TException("The statement was cancelled.");
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            if (FConnection.Impl().BusyBroken) {
                throw TException("The statement was cancelled.");  // Break ended the wait
            }
            throw TDatabaseFault(FaultMessage(FDb, extended, engineText));
        case SQLITE_READONLY:
            // RequireWritable is called first; when it returns, the message naming the file is
            // raised.
            FConnection.RequireWritable();
            throw TException("The database \"" + fileName + "\" cannot be written: " + engineText +
                             ".");
        case SQLITE_FULL:
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            throw TDatabaseFault(FaultMessage(FDb, extended, engineText));
        case SQLITE_MISMATCH:
            throw TException("A value does not fit the type of its field in the table \"" + table +
                             "\" (" + engineText + ").");
        default:
            break;
    }
    // Anything left keeps the engine's message, capitalized and ending in a period. It is raised
    // as a fault or as a plain exception by IsDatabaseFault.
    std::string message = engineText;
    if (!message.empty()) {
        message[0] = UpperChar(message[0]);
    }
    if (!message.ends_with('.')) {
        message += '.';
    }
    if (IsDatabaseFault(extended)) {
        throw TDatabaseFault(message);
    }
    throw TException(message);
}

}  // namespace tavrio
