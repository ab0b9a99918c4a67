// The windows on a PostgreSQL server: the logon dialog's Server tab, the main window logged on to
// the server, the import form with a table in a schema, the create-table dialog and the query
// window. Taken only when TAVRIO_SHOT_SERVER holds the address of a throw-away server
// (scripts/screenshots.sh starts one); its schema "sales" and table sales.people are made here.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QUrl>
#include <cstdio>

#include "database/DataOperator.h"
#include "platform/Exception.h"
#include "platform/UiServices.h"
#include "ui/common/Dialogs.h"
#include "ui/common/QtText.h"
#include "ui/database/LogonDlg.h"
#include "ui/import/XlsLoadForm.h"
#include "ui/query/SqlForm.h"
#include "ui/screenshots/Screenshots.h"
#include "ui/shell/MainForm.h"

using namespace tavrio;
using tavrio::shots::TShotContext;
using tavrio::shots::WhileShown;

namespace {

// The server's address (postgresql://user@host:port/db, no password); empty when the run has
// no server, and then the shots of this file save nothing.
QString ServerUri() {
    return QString::fromLocal8Bit(qgetenv("TAVRIO_SHOT_SERVER"));
}

// The shots' own data operator on the server, so the file database of the other shots stays
// as it is. Logged on at first use, and the demo schema made then.
TDataOperator& ServerData() {
    static TDataOperator data;
    static bool prepared = false;
    if (!data.IsConnected()) {
        TNameValueList params;
        params.SetValue("database", ToUtf8(ServerUri()));
        data.LogonWithParams(params);
    }
    if (!prepared) {
        data.ExecuteSql("create schema if not exists sales");
        data.ExecuteSql(
            "create table if not exists sales.people (id integer primary key, "
            "full_name varchar(50), born date, salary numeric(12,2), active boolean, "
            "code varchar(10))");
        data.ExecuteSql("delete from sales.people");
        data.ExecuteSql(
            "insert into sales.people values "
            "(1, 'Maria Anders', '1968-12-08', 4250.00, true, 'MA-01'), "
            "(2, 'Ana Trujillo', '1975-04-21', 3890.50, true, 'AT-02'), "
            "(3, 'Thomas Hardy', '1981-07-02', 5120.75, false, 'TH-03'), "
            "(4, 'Christina Berglund', '1990-01-30', 4675.00, true, 'CB-04'), "
            "(5, 'Hanna Moos', '1986-09-14', 3999.99, true, 'HM-05'), "
            "(6, 'Frédérique Citeaux', '1979-03-05', 6010.25, false, 'FC-06')");
        prepared = true;
    }
    return data;
}

// Fills the Server tab with the server's host, port, database and user; the password stays
// empty (the throw-away server trusts its own machine).
void FillServerTab(TLogonDlg& dialog) {
    const QUrl address(ServerUri());
    dialog.SetKind(TLogonDlg::ServerDatabase);
    dialog.edHost()->setText(address.host());
    dialog.edPort()->setText(QString::number(address.port(5432)));
    dialog.edDatabase()->setText(address.path().mid(1));
    dialog.edServerUser()->setText(address.userName());
    dialog.edServerPassword()->clear();
}

// The logon dialog made for a shot installs itself as the logon service; the run's own comes
// back when the shot ends.
class TLogonServiceKeeper {
public:
    TLogonServiceKeeper() : FPrevious(LogonDialogService()) {}
    ~TLogonServiceKeeper() { SetLogonDialogService(&FPrevious); }

private:
    TLogonDialog& FPrevious;
};

// A logon on the server's tab is remembered among the recent logons (ui/common/RecentLogons);
// forgotten when the shot ends, so the logon dialog of the other shots offers none.
class TRecentLogonsEraser {
public:
    ~TRecentLogonsEraser() { QSettings().remove(QStringLiteral("RecentLogons")); }
};

// The window with a title bar of the style above it, as a window manager would frame it: the
// screen of the run has none, and the caption is what the shot shows.
void SaveWithCaption(const TShotContext& context, QWidget* widget, const QString& name) {
    context.Settle();
    QWidget* window = widget->window();
    const QPixmap body = window->grab();
    QStyle* style = window->style();
    QStyleOptionTitleBar bar;
    bar.initFrom(window);
    bar.text = window->windowTitle();
    bar.icon = window->windowIcon().isNull() ? QApplication::windowIcon() : window->windowIcon();
    bar.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    bar.titleBarState = Qt::WindowActive;
    bar.state |= QStyle::State_Active;
    bar.subControls = QStyle::SC_TitleBarLabel | QStyle::SC_TitleBarSysMenu |
                      QStyle::SC_TitleBarMinButton | QStyle::SC_TitleBarMaxButton |
                      QStyle::SC_TitleBarCloseButton;
    const int height = style->pixelMetric(QStyle::PM_TitleBarHeight, &bar, window);
    bar.rect = QRect(0, 0, body.width(), height);
    QImage image(body.width(), body.height() + height, QImage::Format_RGB32);
    image.fill(window->palette().window().color());
    {
        QPainter painter(&image);
        style->drawComplexControl(QStyle::CC_TitleBar, &bar, &painter, window);
        painter.drawPixmap(0, height, body);
    }
    const QString file = QDir(context.OutDir).filePath(name);
    image.save(file);
    std::printf("%s\n", qPrintable(file));
    std::fflush(stdout);
}

// A session of the demo workbook's sheet People into sales.people, written next to the demo
// files: every column mapped, Salary "n/a" standing for NULL.
QString WriteServerSession(const TShotContext& context) {
    const QString fileName = context.Document(QStringLiteral("demo-server.xlf"));
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw TException("Cannot write the session " + ToUtf8(fileName));
    }
    file.write(
        "[Load]\n"
        "DataFile=demo.xls\n"
        "Sheet=People\n"
        "Header=-1\n"
        "Schema=sales\n"
        "Table=people\n"
        "Columns=1|2|3|4|5|6\n"
        "Fields=id***NULL|full_name***NULL|born***NULL|salary***n/a|active***NULL|code***NULL\n"
        "LoadRowsType=All\n"
        "LoadRows=0\n"
        "SkipRows=0\n"
        "LoadType=0\n");
    return fileName;
}

// The import form on the server as a user leaves it before Import.
void ShowServerForm(TXlsLoadForm& form, TDataOperator& data, const TShotContext& context) {
    form.resize(870, 569);  // the size the form has in the main window at its first start
    form.show();
    form.FillSchemaList(data.GetSchemaList(), data.GetDefaultSchema());
    form.LoadTableList();
    form.LoadSession(WriteServerSession(context));
    form.findChild<QComboBox*>(QStringLiteral("cbbLoadType"))
        ->setCurrentText(QStringLiteral("Replace"));
}

}  // namespace

TAVRIO_SCREENSHOT(ServerLogonDialog) {
    if (ServerUri().isEmpty()) {
        return;
    }
    TLogonServiceKeeper keeper;
    TDataOperator data;
    TLogonDlg dialog(data);
    FillServerTab(dialog);
    dialog.show();
    context.Save(&dialog, QStringLiteral("server-logon-dialog.png"));
}

TAVRIO_SCREENSHOT(ServerMainWindow) {
    if (ServerUri().isEmpty()) {
        return;
    }
    TLogonServiceKeeper keeper;
    TRecentLogonsEraser eraser;
    TDataOperator& data = ServerData();
    data.Logoff();
    // The logon runs as a user would: the Server tab filled in, then OK.
    TLogonDlg logon(data);
    FillServerTab(logon);
    WhileShown([&](QDialog& dialog) {
        if (&dialog == &logon) {
            logon.btConnectClick();
        }
    });
    TMainForm mainForm(data, true);
    if (!data.IsConnected()) {
        throw TException("The logon to the server failed");
    }
    mainForm.show();
    SaveWithCaption(context, &mainForm, QStringLiteral("server-main-window.png"));
}

TAVRIO_SCREENSHOT(ServerImportForm) {
    if (ServerUri().isEmpty()) {
        return;
    }
    TDataOperator& data = ServerData();
    TXlsLoadForm form(data);
    ShowServerForm(form, data, context);
    context.Save(&form, QStringLiteral("server-import-form.png"));
}

TAVRIO_SCREENSHOT(ServerCreateTableDialog) {
    if (ServerUri().isEmpty()) {
        return;
    }
    TDataOperator& data = ServerData();
    TXlsLoadForm form(data);
    ShowServerForm(form, data, context);
    context.Settle(200);
    WhileShown([&](QDialog& dialog) {
        if (dialog.objectName() == QStringLiteral("CreateTableDlg")) {
            context.Save(&dialog, QStringLiteral("server-create-table-dialog.png"));
        }
    });
    form.findChild<QPushButton*>(QStringLiteral("btnNew"))->click();
}

TAVRIO_SCREENSHOT(ServerQueryWindow) {
    if (ServerUri().isEmpty()) {
        return;
    }
    TDataOperator& data = ServerData();
    TSqlForm form(data);
    form.resize(870, 569);
    form.show();
    form.SetSqlText(
        QStringLiteral("select full_name || ' (' || code || ')' as who, *\nfrom sales.people\n"
                       "where born >= date '1970-01-01'\norder by born"));
    form.RunSql();
    for (int waited = 0; form.IsRunning() && waited < 50; ++waited) {
        context.Settle(100);
    }
    context.Settle(300);
    context.Save(&form, QStringLiteral("server-query-window.png"));
}
