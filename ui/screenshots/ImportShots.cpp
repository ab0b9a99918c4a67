// The import form: a workbook with its table and mapping, a run in progress, the create-table
// dialog and the column chooser, a run with failed rows and a Check.
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTabWidget>

#include "database/DataOperator.h"
#include "platform/UiServices.h"
#include "ui/common/Dialogs.h"
#include "ui/common/QtText.h"
#include "ui/import/XlsLoadForm.h"
#include "ui/screenshots/Screenshots.h"

using namespace tavrio;
using tavrio::shots::WhileShown;

namespace {

// The form as a user leaves it before Import: demo.xls, table People, every column mapped.
void ShowDemoForm(TXlsLoadForm& form, const tavrio::shots::TShotContext& context) {
    form.resize(870, 569);  // the size the form has in the main window at its first start
    form.show();
    form.LoadTableList();
    form.LoadSession(context.Document(QStringLiteral("demo.xlf")));
    form.findChild<QComboBox*>(QStringLiteral("cbbLoadType"))
        ->setCurrentText(QStringLiteral("Replace"));
}

// Pauses a run between rows: at `row` the shot is taken, after the progress of that row has
// been painted.
class TShotPump : public TMessagePump {
public:
    TShotPump(int row, std::function<void()> settle, std::function<void()> shoot)
        : FRow(row), FSettle(std::move(settle)), FShoot(std::move(shoot)) {}
    void ProcessMessages() override {
        ++FCalls;
        if (FCalls == FRow - 1) {
            // Long enough for the next row's progress to be painted at once.
            FSettle();
        } else if (FCalls == FRow) {
            FShoot();
        }
    }

private:
    int FRow;
    int FCalls = 0;
    std::function<void()> FSettle;
    std::function<void()> FShoot;
};

}  // namespace

TAVRIO_SCREENSHOT(ImportForm) {
    TXlsLoadForm form(context.Data);
    ShowDemoForm(form, context);
    context.Save(&form, QStringLiteral("import-form.png"));
}

TAVRIO_SCREENSHOT(ImportFormRunning) {
    TXlsLoadForm form(context.Data);
    ShowDemoForm(form, context);
    context.Settle(200);
    TShotPump pump(
        3, [&] { context.Settle(80); },
        [&] { context.Save(&form, QStringLiteral("import-form-running.png")); });
    TMessagePump& previous = MessagePumpService();
    SetMessagePumpService(&pump);
    try {
        form.PressImport();
    } catch (...) {
        SetMessagePumpService(&previous);
        throw;
    }
    SetMessagePumpService(&previous);
    context.Data.ExecuteSql("delete from [People]");
}

TAVRIO_SCREENSHOT(CreateTableDialog) {
    TXlsLoadForm form(context.Data);
    ShowDemoForm(form, context);
    context.Settle(200);
    WhileShown([&](QDialog& dialog) {
        if (dialog.objectName() == QStringLiteral("CreateTableDlg")) {
            context.Save(&dialog, QStringLiteral("create-table-dialog.png"));
        }
    });
    form.findChild<QPushButton*>(QStringLiteral("btnNew"))->click();
}

TAVRIO_SCREENSHOT(ColumnChooser) {
    TXlsLoadForm form(context.Data);
    ShowDemoForm(form, context);
    context.Settle(200);
    WhileShown([&](QDialog& dialog) {
        if (dialog.objectName() == QStringLiteral("SelectColumnsDlg")) {
            context.Save(&dialog, QStringLiteral("column-chooser.png"));
        }
    });
    form.findChild<QPushButton*>(QStringLiteral("btnSelectColumn"))->click();
}

namespace {

// Two of the sheet's five rows are in the table already: an Append of the demo session fails on
// their keys. Append, with a log file in the Documents folder.
void ShowFailingAppend(TXlsLoadForm& form, const tavrio::shots::TShotContext& context) {
    context.Data.ExecuteSql("delete from [People]");
    context.Data.ExecuteSql(
        "insert into [People] ([ID], [Full Name]) values (2, 'Bob O''Brien'), (4, 'Dmitri')");
    ShowDemoForm(form, context);
    form.findChild<QComboBox*>(QStringLiteral("cbbLoadType"))
        ->setCurrentText(QStringLiteral("Append"));
    form.SetLogFileName(context.Document(QStringLiteral("people.log")));
}

}  // namespace

TAVRIO_SCREENSHOT(ImportFormRejects) {
    TXlsLoadForm form(context.Data);
    ShowFailingAppend(form, context);
    form.PressImport();
    form.findChild<QTabWidget*>(QStringLiteral("pgcPages"))->setCurrentIndex(2);
    context.Settle(200);
    context.Save(&form, QStringLiteral("import-form-rejects.png"));
    context.Data.ExecuteSql("delete from [People]");
}

TAVRIO_SCREENSHOT(ImportFormCheck) {
    TXlsLoadForm form(context.Data);
    ShowFailingAppend(form, context);
    form.findChild<QPushButton*>(QStringLiteral("btnCheck"))->click();
    form.findChild<QTabWidget*>(QStringLiteral("pgcPages"))->setCurrentIndex(2);
    context.Settle(200);
    context.Save(&form, QStringLiteral("import-form-check.png"));
    context.Data.ExecuteSql("delete from [People]");
}
