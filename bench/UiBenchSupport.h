#pragma once

// What the window benchmarks share: a database made anew, timers, CPU time and medians.

#include <sys/resource.h>

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <algorithm>
#include <vector>

#include "database/DataOperator.h"
#include "ui/common/QtText.h"

namespace tavrio::bench {

// A new database with the table `createTable` makes; `data` is logged on to it.
inline void NewDatabase(TDataOperator& data, const QString& database, const char* createTable) {
    data.Logoff();
    QFile::remove(database);
    data.CreateMdbFile(ToUtf8(database), "", "");
    TNameValueList params;
    params.SetValue("database", ToUtf8(database));
    data.LogonWithParams(params);
    data.ExecuteSql(createTable);
}

inline double Ms(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// CPU time (user and system) of this process (RUSAGE_SELF) or of its finished children
// (RUSAGE_CHILDREN), in milliseconds: the machine may be shared, and CPU time is what the other
// programs running beside do not change.
inline double CpuMs(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace tavrio::bench
