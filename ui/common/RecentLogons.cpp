/*
 * Keeps the recent logons as a settings array under "RecentLogons". Each entry holds Kind and then
 * either File, or Host, Port, Database and User. RecentLogons reads at most kMaxRecentLogons
 * entries and skips unusable ones. RememberLogon reads through RecentLogons, moves the given logon
 * first using SameDatabase to find its earlier entry, and rewrites the whole group. Caption builds
 * the text the logon dialog lists.
 */
#include "ui/common/RecentLogons.h"

#include <QSettings>
#include <algorithm>

namespace tavrio {

namespace {

const char kGroup[] = "RecentLogons";

bool IsUsable(const TRecentLogon& logon) {
    // Only the field that the kind uses is checked, and a path or host of blanks alone counts as
    // missing.
    return logon.Kind == TRecentLogon::File ? !logon.FileName.trimmed().isEmpty()
                                            : !logon.Host.trimmed().isEmpty();
}

}  // namespace

QString TRecentLogon::Caption() const {
    if (Kind == File) {
        return FileName;
    }
    // Example: user "u", host "db1", port "5432", database "sales" gives "u@db1:5432/sales". With
    // no user and no port it gives "db1/sales".
    QString caption = User.isEmpty() ? Host : User + QLatin1Char('@') + Host;
    if (!Port.isEmpty()) {
        caption += QLatin1Char(':') + Port;
    }
    return caption + QLatin1Char('/') + Database;
}

bool TRecentLogon::SameDatabase(const TRecentLogon& other) const {
    if (Kind != other.Kind) {
        return false;
    }
    // Exact, case-sensitive comparison of the fields the kind uses. A different user on the same
    // server database is a separate entry, and fields of the other kind are ignored.
    return Kind == File ? FileName == other.FileName
                        : Host == other.Host && Port == other.Port &&
                              Database == other.Database && User == other.User;
}

QList<TRecentLogon> RecentLogons() {
    QSettings settings;
    QList<TRecentLogon> list;
    // A size damaged to a huge number reads no further than the entries ever written.
    const int count =
        std::min(settings.beginReadArray(QString::fromLatin1(kGroup)), kMaxRecentLogons);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        TRecentLogon logon;
        // Only the exact text "Server" gives a server entry; a missing or other Kind reads as a
        // file.
        logon.Kind = settings.value(QStringLiteral("Kind")).toString() == QStringLiteral("Server")
                         ? TRecentLogon::Server
                         : TRecentLogon::File;
        if (logon.Kind == TRecentLogon::File) {
            logon.FileName = settings.value(QStringLiteral("File")).toString();
        } else {
            logon.Host = settings.value(QStringLiteral("Host")).toString();
            logon.Port = settings.value(QStringLiteral("Port")).toString();
            logon.Database = settings.value(QStringLiteral("Database")).toString();
            logon.User = settings.value(QStringLiteral("User")).toString();
        }
        if (IsUsable(logon)) {
            list.append(logon);
        }
    }
    settings.endArray();
    return list;
}

void RememberLogon(const TRecentLogon& logon) {
    QList<TRecentLogon> list = RecentLogons();
    // Removing before prepending keeps one entry per database, so the new logon's fields replace
    // the old ones.
    list.removeIf([&logon](const TRecentLogon& old) { return old.SameDatabase(logon); });
    list.prepend(logon);
    while (list.size() > kMaxRecentLogons) {
        list.removeLast();
    }
    QSettings settings;
    // Rewritten whole, so no key of a longer earlier list is left behind.
    settings.remove(QString::fromLatin1(kGroup));
    // The size is written with the array, so beginReadArray returns it as the count on the next
    // read.
    settings.beginWriteArray(QString::fromLatin1(kGroup), static_cast<int>(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        const TRecentLogon& entry = list[i];
        settings.setArrayIndex(i);
        if (entry.Kind == TRecentLogon::File) {
            settings.setValue(QStringLiteral("Kind"), QStringLiteral("File"));
            settings.setValue(QStringLiteral("File"), entry.FileName);
        } else {
            settings.setValue(QStringLiteral("Kind"), QStringLiteral("Server"));
            settings.setValue(QStringLiteral("Host"), entry.Host);
            settings.setValue(QStringLiteral("Port"), entry.Port);
            settings.setValue(QStringLiteral("Database"), entry.Database);
            settings.setValue(QStringLiteral("User"), entry.User);
        }
    }
    settings.endArray();
}

}  // namespace tavrio
