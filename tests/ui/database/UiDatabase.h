#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <vector>

#include "database/DataOperator.h"
#include "database/provider/Recordset.h"
#include "ui/common/QtText.h"

// A database file in a temporary folder that the program's data operator is logged on to while
// the object lives.
namespace tavrio::uitest {

class TUiDatabase {
public:
    explicit TUiDatabase(const char* name = "test.mdb") {
        FFile = FFolder.filePath(QString::fromLatin1(name));
        TDataOperator& data = DataOperator();
        data.Logoff();
        if (!data.CreateMdbFile(ToUtf8(FFile), "", "")) {
            qFatal("cannot create the test database");
        }
        TNameValueList params;
        params.SetValue("database", ToUtf8(FFile));
        if (!data.LogonWithParams(params)) {
            qFatal("cannot log on to the test database");
        }
    }
    ~TUiDatabase() { DataOperator().Logoff(); }

    QString File() const { return FFile; }
    QString Path(const char* name) const { return FFolder.filePath(QString::fromLatin1(name)); }
    void Exec(const std::string& sql) const { DataOperator().ExecuteSql(sql); }

    // Every row of a select as texts ("<null>" for NULL), each row's fields joined by "|".
    static QStringList Rows(const std::string& sql) {
        TRecordset rows;
        rows.Open(DataOperator().Connection(), sql);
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
    QTemporaryDir FFolder;
    QString FFile;
};

}  // namespace tavrio::uitest
