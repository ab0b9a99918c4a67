#pragma once

// Copies a database's write-ahead log back into the database file on a thread of its own, so a
// long run of writes goes on while the copy and its flushes to disk take place. The engine would
// otherwise do this copy inside the commit that finds the log grown past its limit, holding the
// writer (and the windows' event loop between rows) for tens of milliseconds.
//
// The copy never changes what the database holds: it moves committed pages from the log into the
// file, which readers see the same either way. It yields to everything else (the engine's
// "passive" mode): a copy that finds the log busy leaves the rest for the next request.

#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tavrio {

class TWalCheckpointer {
public:
    // Copies pages for the database of `db` (opened in WAL mode) once its log holds at least
    // `frames` pages after a commit. Installs itself as the connection's commit hook for the log,
    // which replaces the engine's own copy-on-commit.
    TWalCheckpointer(sqlite3* db, std::string path, int frames);
    // Waits for a copy under way, then leaves what remains in the log to the connection's close.
    ~TWalCheckpointer();
    TWalCheckpointer(const TWalCheckpointer&) = delete;
    TWalCheckpointer& operator=(const TWalCheckpointer&) = delete;

private:
    static int OnCommit(void* self, sqlite3* db, const char* schema, int frames);
    void Request();
    void Run();

    sqlite3* FDb;
    std::string FPath;
    int FFrames;
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FRequested = false;
    bool FStopping = false;
    bool FFailed = false;  // the thread's own connection could not open: copy on commit instead
    sqlite3* FCopier = nullptr;
    std::thread FThread;
};

}  // namespace tavrio
