#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <exception>
#include <string>
#include <vector>

#include "database/DataOperator.h"
#include "database/provider/Recordset.h"
#include "support/ReadOnlyAccess.h"
#include "ui/common/QtText.h"

// A database file in a temporary folder that the test's data operator is logged on to while the
// object lives.
namespace tavrio::uitest {

class TUiDatabase {
public:
    explicit TUiDatabase(TDataOperator& data, const char* name = "test.mdb") : FData(data) {
        FFile = FFolder.filePath(QString::fromLatin1(name));
        FData.Logoff();
        try {
            FData.CreateMdbFile(ToUtf8(FFile), "", "");
        } catch (const std::exception&) {
            qFatal("cannot create the test database");
        }
        TNameValueList params;
        params.SetValue("database", ToUtf8(FFile));
        if (!FData.LogonWithParams(params)) {
            qFatal("cannot log on to the test database");
        }
    }
    ~TUiDatabase() { FData.Logoff(); }

    // Logs on again as a user who cannot write the file.
    void LogonReadOnly() const {
        FData.Logoff();
        const testing::TDeniedWrites denied({ToUtf8(FFile)});
        TNameValueList params;
        params.SetValue("database", ToUtf8(FFile));
        if (!FData.LogonWithParams(params) || !FData.IsReadOnly()) {
            qFatal("cannot log on read-only to the test database");
        }
    }

    TDataOperator& Data() const { return FData; }
    QString File() const { return FFile; }
    QString Path(const char* name) const { return FFolder.filePath(QString::fromLatin1(name)); }
    void Exec(const std::string& sql) const { FData.ExecuteSql(sql); }

    // Every row of a select as texts ("<null>" for NULL), each row's fields joined by "|".
    QStringList Rows(const std::string& sql) const {
        TRecordset rows;
        rows.Open(FData.Connection(), sql);
        QStringList out;
        for (rows.First(); !rows.Eof(); rows.Next()) {
            QStringList row;
            for (int i = 0; i < rows.FieldCount(); ++i) {
                row.append(rows.FieldIsNull(i) ? QStringLiteral("<null>")
                                               : ToQString(rows.FieldText(i)));
            }
            out.append(row.join(QLatin1Char('|')));
        }
        return out;
    }

private:
    TDataOperator& FData;
    QTemporaryDir FFolder;
    QString FFile;
};

}  // namespace tavrio::uitest
