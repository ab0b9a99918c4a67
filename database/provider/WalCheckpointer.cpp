#include "database/provider/WalCheckpointer.h"

#include <system_error>
#include <utility>

namespace tavrio {

TWalCheckpointer::TWalCheckpointer(sqlite3* db, std::string path, int frames)
    : FDb(db), FPath(std::move(path)), FFrames(frames) {
    sqlite3_wal_hook(FDb, &TWalCheckpointer::OnCommit, this);
}

TWalCheckpointer::~TWalCheckpointer() {
    sqlite3_wal_hook(FDb, nullptr, nullptr);
    {
        std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FWake.notify_one();
    if (FThread.joinable()) {
        FThread.join();
    }
    sqlite3_close_v2(FCopier);
}

int TWalCheckpointer::OnCommit(void* self, sqlite3*, const char*, int frames) {
    auto* checkpointer = static_cast<TWalCheckpointer*>(self);
    if (frames >= checkpointer->FFrames) {
        checkpointer->Request();
    }
    return SQLITE_OK;
}

void TWalCheckpointer::Request() {
    if (!FThread.joinable() && !FFailed) {
        // The copier's own connection, opened on first need; it only ever copies the log.
        const int rc = sqlite3_open_v2(FPath.c_str(), &FCopier,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK ||
            sqlite3_exec(FCopier, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) !=
                SQLITE_OK) {
            sqlite3_close_v2(FCopier);
            FCopier = nullptr;
            FFailed = true;
        } else {
            try {
                FThread = std::thread(&TWalCheckpointer::Run, this);
            } catch (const std::system_error&) {
                // No thread to be had (this runs inside the engine's call): copy on commit.
                sqlite3_close_v2(FCopier);
                FCopier = nullptr;
                FFailed = true;
            }
        }
    }
    if (FFailed) {
        // As the engine does by itself.
        sqlite3_wal_checkpoint_v2(FDb, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return;
    }
    {
        std::lock_guard lock(FMutex);
        FRequested = true;
    }
    FWake.notify_one();
}

void TWalCheckpointer::Run() {
    std::unique_lock lock(FMutex);
    for (;;) {
        FWake.wait(lock, [this] { return FRequested || FStopping; });
        if (FStopping) {
            return;
        }
        FRequested = false;
        lock.unlock();
        // A failure (a full disk, the log busy) leaves the pages in the log, where they are as
        // safe; the next request or the close copies them.
        sqlite3_wal_checkpoint_v2(FCopier, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
}

}  // namespace tavrio
