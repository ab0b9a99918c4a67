#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include "database/UiDatabase.h"
#include "engine/Config.h"
#include "support/UiTestSupport.h"
#include "ui/common/FileNameEdit.h"
#include "ui/database/CreateTableDlg.h"
#include "ui/database/LogonDlg.h"
#include "ui/database/ProviderNoticeDlg.h"
#include "ui/database/SqlMessageForm.h"
#include "ui/import/ImportWizard.h"
#include "ui/import/OpenExcelDlg.h"
#include "ui/import/OutputDlg.h"
#include "ui/import/PreviewDlg.h"
#include "ui/import/SaveSqlDlg.h"
#include "ui/import/SelectColumnsDlg.h"
#include "ui/import/SetTableDlg.h"
#include "ui/import/XlsLoadForm.h"
#include "ui/query/SqlForm.h"
#include "ui/shell/AboutBox.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/StartTaskDlg.h"
#include "ui/shell/WindowClasses.h"

using namespace tavrio;
using namespace tavrio::uitest;

namespace {

// The controls of a window that a user can reach and that have no accessible name: every
// focusable widget, and every action with neither text nor accessible name.
QStringList Unnamed(QWidget& window) {
    QStringList unnamed;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (control->focusPolicy() == Qt::NoFocus || !control->isVisibleTo(&window)) {
            continue;
        }
        // Parts of a widget that name themselves to screen readers: the viewport of a view, the
        // line edit inside a combo box, the scroll bars.
        if (qobject_cast<QLineEdit*>(control) && qobject_cast<QComboBox*>(control->parent())) {
            continue;
        }
        if (control->objectName().startsWith(QLatin1String("qt_"))) {
            continue;
        }
        // Buttons and labels are named by their text.
        const auto* button = qobject_cast<QAbstractButton*>(control);
        const auto* label = qobject_cast<QLabel*>(control);
        const bool namedByText =
            (button && !button->text().isEmpty()) || (label && !label->text().isEmpty());
        if (control->accessibleName().isEmpty() && !namedByText) {
            unnamed.append(QString::fromLatin1(control->metaObject()->className()) + " " +
                           control->objectName());
        }
    }
    for (QAction* action : window.findChildren<QAction*>()) {
        if (!action->isSeparator() && action->text().isEmpty() &&
            action->objectName().startsWith(QLatin1String("act"))) {
            unnamed.append(QStringLiteral("QAction ") + action->objectName());
        }
    }
    return unnamed;
}

}  // namespace

// Screen readers and UI automation find every control of every window by its name.
class AccessibilityTest : public QObject {
    Q_OBJECT

    void Check(QWidget& window) {
        window.show();
        QCoreApplication::processEvents();
        const QStringList unnamed = Unnamed(window);
        QVERIFY2(unnamed.isEmpty(), qPrintable(window.objectName() + ": " + unnamed.join(", ")));
        window.hide();
    }

private slots:
    void initTestCase() { RegisterWindowClasses(); }

    void everyWindowNamesItsControls() {
        TModalAnswers answers;
        TCapturedMessages messages;
        TDataOperator data;
        TLogonDlg logon(data);
        Check(logon);
        TProviderNoticeDlg notice;
        Check(notice);
        TMainForm main(data, false);
        Check(main);
        TStartTaskDlg start({});
        Check(start);
        TAboutBox about;
        Check(about);
        TXlsLoadForm import(data);
        Check(import);
        TSqlForm query(data);
        Check(query);
        TCreateTableDlg createTable;
        Check(createTable);
        TSqlMessageForm sqlMessages;
        Check(sqlMessages);
        TSelectColumnsDlg columns;
        Check(columns);
        TSaveSqlDlg script;
        Check(script);
    }

    // The wizard's four pages over examples/demo.xls, each as the user reaches it; page 3 with
    // the update key shown, page 4 after a run.
    void everyWizardPageNamesItsControls() {
        TModalAnswers answers;
        TCapturedMessages messages;
        TDataOperator data;
        TUiDatabase database(data, "wizard.mdb");
        database.Exec(
            "create table [People] ([ID] Long, [Full Name] Text(50), [Born] DateTime, "
            "[Salary] Currency, [Active] YesNo, [Code] Text(10))");
        TConfig dialect(data);
        TImportWizard wizard(dialect);
        wizard.Start();
        // A copy: the run's reject workbook goes beside the workbook it read.
        QTemporaryDir folder;
        const QString demo = folder.filePath(QStringLiteral("demo.xls"));
        QVERIFY(QFile::copy(SourceFile("examples/demo.xls"), demo));
        wizard.Page1().edtFilename->SetFileName(demo);
        wizard.Page1().edtFilenameChange();
        Check(wizard.Page1());
        wizard.Page1().btnNext->click();
        wizard.Page2().cbbTable->setCurrentText(QStringLiteral("People"));
        Check(wizard.Page2());
        wizard.Page2().btnNext->click();
        wizard.Page3().cbbLoadType->setCurrentText(QStringLiteral("Update"));
        Check(wizard.Page3());
        wizard.Page3().cbbLoadType->setCurrentText(QStringLiteral("Append"));
        wizard.Page3().btnImport->click();
        Check(wizard.Page4());
        QVERIFY(messages.Messages.empty());
    }
};

TAVRIO_UI_TEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
