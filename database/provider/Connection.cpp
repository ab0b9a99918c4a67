#include "database/provider/Connection.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "database/provider/Command.h"
#include "database/provider/ConnectionString.h"
#include "database/provider/Engine.h"
#include "database/provider/Recordset.h"
#include "database/provider/WriteAccess.h"
#include "platform/Exception.h"
#include "platform/TextConvert.h"

namespace tavrio {
namespace {

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

std::uint32_t BigEndian(const unsigned char* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// Checks that the file is a database of this engine before the engine touches it, so a file of
// any other kind is refused unchanged. Returns whether its header says it is in WAL mode.
bool CheckDatabaseFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            throw TException("The database file " + Quoted(path) + " does not exist.");
        }
        throw TException("The database file " + Quoted(path) +
                         " cannot be read: " + std::strerror(errno) + ".");
    }
    if (S_ISDIR(info.st_mode)) {
        throw TException(Quoted(path) + " is a folder, not a database file.");
    }
    if (!S_ISREG(info.st_mode)) {
        throw TException(Quoted(path) + " is not a database file.");
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw TException("The database file " + Quoted(path) +
                         " cannot be read: " + std::strerror(errno) + ".");
    }
    unsigned char header[100] = {};
    ssize_t got = 0;
    while (got < static_cast<ssize_t>(sizeof header)) {
        const ssize_t n = ::read(fd, header + got, sizeof header - static_cast<std::size_t>(got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += n;
    }
    ::close(fd);
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size == 0) {
        throw TException(Quoted(path) + " is empty: it is not a database file.");
    }
    if (got >= 19 && (std::memcmp(header + 4, "Standard Jet DB", 15) == 0 ||
                      std::memcmp(header + 4, "Standard ACE DB", 15) == 0)) {
        throw TException(Quoted(path) +
                         " is a database in the Jet/ACE (.mdb/.accdb) file format, which this "
                         "program cannot open. Export its tables and import them into a new "
                         "database.");
    }
    static constexpr char magic[] = "SQLite format 3";
    if (got < 16 || std::memcmp(header, magic, 16) != 0) {
        throw TException(Quoted(path) + " is not a database file.");
    }
    if (got < 100) {
        throw TException("The database file " + Quoted(path) + " is truncated.");
    }
    std::uint32_t pageSize = BigEndian(header + 16, 2);
    if (pageSize == 1) {
        pageSize = 65536;
    }
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) {
        throw TException("The database file " + Quoted(path) +
                         " is damaged: its header is invalid.");
    }
    // The file format's read and write versions (bytes 18 and 19): 2 in WAL mode.
    const bool wal = header[18] == 2 || header[19] == 2;
    // With a write-ahead log beside it, a program stopped in the middle of a checkpoint may have
    // left a header that is ahead of the file; the engine completes it from the log.
    struct stat log {};
    if (::stat((path + "-wal").c_str(), &log) == 0 && log.st_size > 0) {
        return wal;
    }
    if (size % pageSize != 0) {
        throw TException("The database file " + Quoted(path) + " is truncated or damaged.");
    }
    const std::uint32_t changeCounter = BigEndian(header + 24, 4);
    const std::uint32_t pages = BigEndian(header + 28, 4);
    const std::uint32_t validFor = BigEndian(header + 92, 4);
    if (pages != 0 && changeCounter == validFor &&
        static_cast<std::uint64_t>(pages) * pageSize > size) {
        throw TException("The database file " + Quoted(path) + " is truncated.");
    }
    return wal;
}

// A file name as an engine URI: every byte but unreserved ones and "/" percent-encoded.
std::string FileUri(const std::string& path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
            c == '/') {
            uri += c;
        } else {
            uri += '%';
            uri += hex[byte >> 4];
            uri += hex[byte & 0x0F];
        }
    }
    return uri;
}

// How the engine opens a database file.
struct TOpenTarget {
    std::string Name;  // a file name, or a URI with SQLITE_OPEN_URI
    int Flags = 0;
    bool ReadOnly = false;
};

// Read-write when this user can write the file and make the journal's files in its folder, else
// read-only. A rollback-journal database reads without writing anything. A WAL database reads
// through its log and the log's index file, which the engine makes beside it when they are
// missing: where it cannot, the file opens immutable (no locks, no log), which shows every
// committed row when the log is empty or absent, and is refused when the log holds changes that
// cannot be read without its index.
TOpenTarget ChooseOpenTarget(const std::string& path, bool walFormat) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(path).parent_path();
    const bool folderWritable = CanWrite(folder.empty() ? std::string(".") : folder.string());
    if (folderWritable && CanWrite(path)) {
        return {path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, false};
    }
    std::string uri = FileUri(path) + "?mode=ro";
    if (walFormat && !folderWritable) {
        const std::string log = path + "-wal";
        std::error_code error;
        const bool logHoldsChanges = fs::exists(log, error) && fs::file_size(log, error) > 0;
        if (!logHoldsChanges) {
            uri += "&immutable=1";
        } else if (!fs::exists(path + "-shm", error)) {
            throw TException("The database file " + Quoted(path) + " is read-only and its log " +
                             Quoted(log) +
                             " holds changes that cannot be read without the right to write in "
                             "its folder. Open it once where it can be written.");
        }
    }
    return {uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, true};
}

bool SameUser(std::string_view a, std::string_view b) {
    return SameTextAscii(a, b);
}

// Refuses the open unless the credentials match the database's account (when it has one).
void CheckAccount(sqlite3* db, const TConnectionSettings& settings) {
    sqlite3_stmt* raw = nullptr;
    const std::string sql = std::string("SELECT user, hash FROM ") + AccountTable;
    // A database without the table was made without an account: any credentials open it.
    if (sqlite3_table_column_metadata(db, "main", AccountTable, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr) != SQLITE_OK) {
        return;
    }
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
        throw TException("Not a valid account name or password.");
    }
    TStatementHandle statement(raw);
    if (sodium_init() < 0) {
        throw TException("The password check is not available (libsodium failed to start).");
    }
    const auto verify = [&settings](const char* hash) {
        return crypto_pwhash_str_verify(hash, settings.Password.c_str(),
                                        settings.Password.size()) == 0;
    };
    bool any = false;
    bool userFound = false;
    bool match = false;
    std::string someHash;
    while (sqlite3_step(raw) == SQLITE_ROW) {
        any = true;
        const auto* user = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        const auto* hash = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1));
        if (hash && someHash.empty()) {
            someHash = hash;
        }
        if (!user || !hash || !SameUser(user, settings.UserId)) {
            continue;
        }
        userFound = true;
        if (verify(hash)) {
            match = true;
            break;
        }
    }
    // An unknown user costs the same hash check as a wrong password, so the time taken does not
    // tell which of the two was wrong.
    if (any && !userFound && !someHash.empty()) {
        static_cast<void>(verify(someHash.c_str()));
    }
    if (any && !match) {
        throw TException("Not a valid account name or password.");
    }
}

}  // namespace

TConnection::TConnection() : FImpl(std::make_unique<TImpl>()) {}

TConnection::~TConnection() {
    try {
        Close();
    } catch (...) {
        // A commit that fails while the program ends leaves the rows of the last batch unwritten;
        // there is nobody left to tell.
    }
}

void TConnection::SetConnectionString(std::string text) {
    FConnectionString = std::move(text);
}

void TConnection::SetRegionalSettings(const TRegionalSettings& settings) {
    FRegionalSettings = settings;
}

TConnection::TImpl& TConnection::Impl() {
    return *FImpl;
}

bool TConnection::IsOpen() const {
    return FImpl->Db != nullptr;
}

void TConnection::Open() {
    Close();
    const TConnectionSettings settings = ParseConnectionString(FConnectionString);
    const std::string& path = settings.DataSource;
    const bool walFormat = CheckDatabaseFile(path);
    const TOpenTarget target = ChooseOpenTarget(path, walFormat);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(target.Name.c_str(), &db, target.Flags, nullptr);
    struct TCloser {
        sqlite3*& Db;
        ~TCloser() {
            if (Db) {
                sqlite3_close_v2(Db);
            }
        }
    } closer{db};
    if (rc != SQLITE_OK) {
        throw TException("The database file " + Quoted(path) +
                         " cannot be opened: " + EngineMessage(db));
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, static_cast<int>(FImpl->BusyTimeout.count()));  // while it opens
    // Reading the schema finds a damaged file before anything is written.
    char* error = nullptr;
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, &error) !=
        SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw TException("The database file " + Quoted(path) + " is damaged or not a database (" +
                         message + ").");
    }
    CheckAccount(db, settings);
    // The engine also opens read-only what the file system refuses to write (a read-only mount).
    const bool readOnly = target.ReadOnly || sqlite3_db_readonly(db, "main") == 1;
    const bool writable = !readOnly;
    if (writable) {
        if (sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            throw TException("The database file " + Quoted(path) + " cannot be opened (" + message +
                             ").");
        }
    }
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON", nullptr, nullptr,
                 nullptr);
    FImpl->Db = db;
    db = nullptr;
    if (writable) {
        // As often as the engine's own default (1000 pages of the log), but beside the writer;
        // the file by the full name the engine resolved (the working folder may change).
        const char* file = sqlite3_db_filename(FImpl->Db, "main");
        FImpl->Checkpointer =
            std::make_unique<TWalCheckpointer>(FImpl->Db, file ? file : path, 1000);
    }
    InstallProgressHandler(*FImpl);
    RegisterAccessFunctions(FImpl->Db, *this);
    ++FImpl->Generation;
    FImpl->ReadOnly = readOnly;
    FImpl->Batch = false;
    FImpl->Held = false;
    FImpl->Tables.clear();
    FImpl->SchemaVersion = -1;
    FFileName = path;
}

bool TConnection::IsReadOnly() const {
    return FImpl->Db != nullptr && FImpl->ReadOnly;
}

void TConnection::RequireWritable() const {
    if (IsReadOnly()) {
        throw TException("The database " + Quoted(FFileName) + " is read-only.");
    }
}

void TConnection::Close() {
    if (!FImpl->Db) {
        return;
    }
    if (FImpl->InPump) {
        throw TException(
            "The database is busy running a statement; wait until it ends or break it.");
    }
    std::string failure;
    if (FImpl->Batch) {
        try {
            CommitBatch();
        } catch (const TException& e) {
            failure = e.what();
        }
    }
    FImpl->CloseDb();
    FFileName.clear();
    if (!failure.empty()) {
        throw TException(failure);
    }
}

std::int64_t TConnection::Execute(std::string_view sql) {
    TCommand command(this);
    command.SetCommandText(std::string(sql));
    return command.Execute();
}

void TConnection::SetBusyTimeout(std::chrono::milliseconds timeout) {
    FImpl->BusyTimeout = timeout;
}

void TConnection::BeginBatch() {
    if (FImpl->Batch) {
        return;
    }
    RequireWritable();
    FImpl->Exec("BEGIN IMMEDIATE");
    FImpl->Batch = true;
    ++FImpl->BatchNumber;
    FImpl->BatchStart = std::chrono::steady_clock::now();
}

void TConnection::CommitBatch() {
    FImpl->ReleaseCursor();
    if (!FImpl->Batch || FImpl->Held) {
        return;
    }
    if (!FImpl->Db || sqlite3_get_autocommit(FImpl->Db)) {
        // The engine ended the transaction itself (after an I/O error, a full disk): its rows are
        // gone, which the writer learns from BatchLost.
        FImpl->Batch = false;
        FImpl->LastLostBatch = FImpl->BatchNumber;
        return;
    }
    FImpl->Exec("COMMIT");
    FImpl->Batch = false;
}

void TConnection::RollbackBatch() {
    if (!FImpl->Batch) {
        return;
    }
    FImpl->Batch = false;
    FImpl->Held = false;
    FImpl->LastLostBatch = FImpl->BatchNumber;
    if (FImpl->Db && !sqlite3_get_autocommit(FImpl->Db)) {
        FImpl->Exec("ROLLBACK");
    }
}

bool TConnection::InBatch() const {
    return FImpl->Batch;
}

void TConnection::HoldBatch() {
    if (FImpl->Held) {
        return;
    }
    CommitBatch();
    BeginBatch();
    FImpl->Held = true;
}

void TConnection::CommitHeldBatch() {
    if (!FImpl->Held) {
        return;
    }
    FImpl->Held = false;
    CommitBatch();
}

std::uint64_t TConnection::BatchNumber() const {
    return FImpl->BatchNumber;
}

bool TConnection::BatchLost(std::uint64_t number) const {
    return FImpl->LastLostBatch == number;
}

bool TConnection::BatchHeld() const {
    return FImpl->Held;
}

void TConnection::CommitBatchForWrite() {
    if (FImpl->Held) {
        throw TException(
            "The database is busy with an import that replaces the rows of a table; run this "
            "when the import has ended.");
    }
    CommitBatch();
}

bool TConnection::CommitBatchIfDue() {
    if (!FImpl->Batch || FImpl->Held ||
        std::chrono::steady_clock::now() - FImpl->BatchStart < FBatchInterval) {
        return false;
    }
    CommitBatch();
    return true;
}

std::unique_ptr<TRecordset> TConnection::OpenTablesSchema() {
    sqlite3* db = FImpl->Handle();
    CommitBatch();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT name, type FROM sqlite_schema WHERE type IN ('table', 'view') "
                           "ORDER BY name COLLATE NOCASE",
                           -1, &raw, nullptr) != SQLITE_OK) {
        throw TException(EngineMessage(db));
    }
    TStatementHandle statement(raw);
    std::vector<std::vector<TVariant>> rows;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1));
        std::string tableType = type == "view" ? "VIEW" : "TABLE";
        if (SameTextAscii(name, AccountTable) || SameTextAscii(name.substr(0, 7), "sqlite_")) {
            tableType = "SYSTEM TABLE";
        }
        rows.push_back({TNull{}, TNull{}, Utf8ToUtf16(name), Utf8ToUtf16(tableType), TNull{}});
    }
    if (rc != SQLITE_DONE) {
        throw TException(EngineMessage(db));
    }
    auto set = std::make_unique<TRecordset>();
    std::vector<TRecordset::TFieldInfo> fields;
    for (const char* name :
         {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE", "DESCRIPTION"}) {
        fields.push_back({name, TOleDbType::WideText, {}, {}});
    }
    set->OpenRows(std::move(fields), std::move(rows));
    return set;
}

std::unique_ptr<TRecordset> TConnection::OpenColumnsSchema(std::string_view tableName) {
    FImpl->Handle();
    CommitBatch();
    FImpl->CheckSchema(false);
    std::vector<std::vector<TVariant>> rows;
    if (const TEngineTable* table = FImpl->Table(tableName)) {
        std::int64_t ordinal = 0;
        for (const TColumnInfo& column : table->Columns) {
            ++ordinal;
            const TColumnType& type = column.Type;
            TVariant length = TNull{};
            if (type.Type == TAccessType::Text || (type.Type == TAccessType::Binary && type.Size)) {
                length = static_cast<std::int64_t>(type.Size);
            } else if (type.Type == TAccessType::Memo) {
                length = static_cast<std::int64_t>(1073741823);
            }
            TVariant precision = TNull{};
            TVariant scale = TNull{};
            if (type.Type == TAccessType::Decimal) {
                precision = static_cast<std::int64_t>(type.Precision);
                scale = static_cast<std::int64_t>(type.Scale);
            }
            rows.push_back({TNull{}, TNull{}, Utf8ToUtf16(table->Name), Utf8ToUtf16(column.Name),
                            ordinal, column.HasDefault, !column.NotNull && !column.PrimaryKey,
                            static_cast<std::int64_t>(type.OleDbType()), length, precision, scale,
                            Utf8ToUtf16(type.TypeName())});
        }
    }
    std::vector<TRecordset::TFieldInfo> fields;
    const std::pair<const char*, TOleDbType> names[] = {
        {"TABLE_CATALOG", TOleDbType::WideText},
        {"TABLE_SCHEMA", TOleDbType::WideText},
        {"TABLE_NAME", TOleDbType::WideText},
        {"COLUMN_NAME", TOleDbType::WideText},
        {"ORDINAL_POSITION", TOleDbType::BigInt},
        {"COLUMN_HASDEFAULT", TOleDbType::Boolean},
        {"IS_NULLABLE", TOleDbType::Boolean},
        {"DATA_TYPE", TOleDbType::SmallInt},
        {"CHARACTER_MAXIMUM_LENGTH", TOleDbType::BigInt},
        {"NUMERIC_PRECISION", TOleDbType::SmallInt},
        {"NUMERIC_SCALE", TOleDbType::SmallInt},
        {"TYPE_NAME", TOleDbType::WideText}};
    for (const auto& [name, type] : names) {
        fields.push_back({name, type, {}, {}});
    }
    auto set = std::make_unique<TRecordset>();
    set->OpenRows(std::move(fields), std::move(rows));
    return set;
}

}  // namespace tavrio
