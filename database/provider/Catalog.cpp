/*
 * Creates a new database file from a connection string. The path must not exist yet and its folder
 * must be a directory; the file is then made exclusively, opened with SQLite, switched to WAL, and
 * inside one immediate transaction given either an account table holding the user and a libsodium
 * hash of the password, or a throwaway table so a first page gets written. Any failure after the
 * file is made closes the handle and deletes the file together with its -wal, -shm and -journal
 * companions.
 */
#include "database/provider/Catalog.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "database/provider/ConnectionString.h"
#include "database/provider/Engine.h"
#include "platform/Exception.h"

namespace tavrio {
namespace {

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

std::string FolderOf(const std::string& path) {
    // Examples: "db/a.sqlite" gives "db", "/a" gives "/", and a bare "a" gives ".".
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Results are ignored, so companion files that were never made cause no error.
void RemoveFiles(const std::string& path) {
    ::unlink(path.c_str());
    ::unlink((path + "-wal").c_str());
    ::unlink((path + "-shm").c_str());
    ::unlink((path + "-journal").c_str());
}

// The salted hash of a password in libsodium's self-describing text form.
std::string HashPassword(const std::string& password) {
    // sodium_init returns 1 when it has already run, so only a negative result counts as failure
    // and calling it on every hash is harmless.
    if (sodium_init() < 0) {
        throw TException("The password cannot be protected: libsodium failed to start.");
    }
    // crypto_pwhash_STRBYTES leaves room for the terminating zero, so the array converts to the
    // returned string directly.
    char hash[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str(hash, password.c_str(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw TException("The password cannot be protected: not enough memory.");
    }
    return hash;
}

}  // namespace

void TCatalog::Create(std::string_view connectionString) {
    const TConnectionSettings settings = ParseConnectionString(connectionString);
    const std::string& path = settings.DataSource;
    struct stat info {};
    // lstat also catches a dangling symbolic link at the path.
    if (::lstat(path.c_str(), &info) == 0) {
        throw TException("The file " + Quoted(path) +
                         " already exists: choose a new name for the database.");
    }
    const std::string folder = FolderOf(path);
    // stat follows links, so a link to a folder is accepted.
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        throw TException("The folder " + Quoted(folder) + " of the new database " + Quoted(path) +
                         " does not exist.");
    }
    // Made here, exclusively, so a file that appears meanwhile is never taken over.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // EEXIST here means a file appeared between the lstat check and this open.
    if (fd < 0) {
        const int error = errno;
        if (error == EEXIST) {
            throw TException("The file " + Quoted(path) +
                             " already exists: choose a new name for the database.");
        }
        throw TException("The database " + Quoted(path) +
                         " cannot be created: " + std::strerror(error) + ".");
    }
    ::close(fd);
    // Stays null until the engine returns a handle, so the catch block closes only a handle that
    // exists; sqlite3_open_v2 can hand back a handle even when it fails.
    sqlite3* db = nullptr;
    try {
        // SQLITE_OPEN_CREATE is not passed, so only the file just created above is opened.
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            throw TException("The database " + Quoted(path) +
                             " cannot be created: " + EngineMessage(db));
        }
        auto exec = [&](const char* sql) {
            char* error = nullptr;
            if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
                // The error text from sqlite3_exec is preferred; the connection's message is the
                // fallback when none was given.
                std::string message = error ? error : EngineMessage(db);
                sqlite3_free(error);
                throw TException("The database " + Quoted(path) + " cannot be created: " + message +
                                 ".");
            }
        };
        // Set before BEGIN, since the journal mode cannot be changed inside a transaction.
        exec("PRAGMA journal_mode=WAL");
        // IMMEDIATE takes the write lock at once, before any table is written.
        exec("BEGIN IMMEDIATE");
        const std::string createAccount = std::string("CREATE TABLE ") + AccountTable +
                                          " (user TEXT NOT NULL, hash TEXT NOT NULL)";
        // Without a User ID no account table is made at all.
        if (!settings.UserId.empty()) {
            exec(createAccount.c_str());
            const std::string hash = HashPassword(settings.Password);
            sqlite3_stmt* raw = nullptr;
            const std::string insert =
                std::string("INSERT INTO ") + AccountTable + " (user, hash) VALUES (?1, ?2)";
            if (sqlite3_prepare_v2(db, insert.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
                throw TException("The database " + Quoted(path) +
                                 " cannot be created: " + EngineMessage(db));
            }
            TStatementHandle statement(raw);
            sqlite3_bind_text(raw, 1, settings.UserId.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(raw, 2, hash.c_str(), -1, SQLITE_TRANSIENT);
            // The one-row insert must finish with SQLITE_DONE; any other result removes the new
            // file through the catch block.
            if (sqlite3_step(raw) != SQLITE_DONE) {
                throw TException("The database " + Quoted(path) +
                                 " cannot be created: " + EngineMessage(db));
            }
        } else {
            // Writes the first page, so the new file is a database even without tables.
            exec("PRAGMA user_version=0");
            exec("CREATE TABLE tavrio_new (x); DROP TABLE tavrio_new");
        }
        exec("COMMIT");
        if (sqlite3_close(db) != SQLITE_OK) {
            throw TException("The database " + Quoted(path) +
                             " cannot be created: " + EngineMessage(db));
        }
        // Cleared after a successful close so the catch block cannot close the handle a second
        // time.
        db = nullptr;
    } catch (...) {
        if (db) {
            // sqlite3_close_v2 is used here because it does not fail when statements are still
            // open; it defers the close instead.
            sqlite3_close_v2(db);
        }
        RemoveFiles(path);
        // Rethrows the original exception once the files are removed.
        throw;
    }
}

}  // namespace tavrio
