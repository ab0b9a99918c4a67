#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include "support/UiTestSupport.h"
#include "ui/database/CreateTableDlg.h"
#include "ui/database/MyConnect.h"
#include "ui/database/Office2007NotifyDlg.h"
#include "ui/database/SqlMessageForm.h"
#include "ui/import/SaveSqlDlg.h"
#include "ui/import/SelectColumnsDlg.h"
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
        TfmMyConnect logon;
        Check(logon);
        TOffice2007NotifyDlg notice;
        Check(notice);
        TMainForm main(false);
        Check(main);
        TStartTaskDlg start({});
        Check(start);
        TAboutBox about;
        Check(about);
        TXlsLoadForm import;
        Check(import);
        TSqlForm query;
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
};

TAVRIO_UI_TEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
