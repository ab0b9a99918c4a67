#pragma once

// What the window benchmarks share: a database made anew, timers and medians.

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

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace tavrio::bench
