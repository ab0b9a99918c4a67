#pragma once

#include <QList>
#include <QString>

namespace tavrio {

// One database the logon dialog opened: a file by its path, or a server by host, port, database
// and user. A password is never part of it.
struct TRecentLogon {
    enum TKind { File, Server };

    TKind Kind = File;
    QString FileName;
    QString Host;
    QString Port;
    QString Database;
    QString User;

    // How the logon dialog lists it: the file's path, or "user@host:port/database".
    QString Caption() const;
    bool SameDatabase(const TRecentLogon& other) const;
};

// At most this many are kept, the latest first.
inline constexpr int kMaxRecentLogons = 8;

// The databases of the last successful logons, the latest first, from the user's settings
// ("RecentLogons" in the program's settings file under the XDG config folder). Entries that do
// not make sense (a file without a path, a server without a host) are left out, so a damaged
// settings file gives a shorter list, never an error.
QList<TRecentLogon> RecentLogons();
// Puts `logon` first, dropping an earlier entry for the same database and the oldest beyond
// kMaxRecentLogons.
void RememberLogon(const TRecentLogon& logon);

}  // namespace tavrio
