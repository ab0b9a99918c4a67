// The column chooser and the script file dialog.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "support/UiTestSupport.h"
#include "ui/import/SaveSqlDlg.h"
#include "ui/import/SelectColumnsDlg.h"

using namespace tavrio;
using namespace tavrio::uitest;

namespace {

// Reads the chosen columns through the dialog's out-parameter into a fresh vector, so nothing from
// an earlier call mixes in.
std::vector<std::string> Selected(const TSelectColumnsDlg& dialog) {
    std::vector<std::string> columns;
    dialog.GetSelectedColumns(columns);
    return columns;
}

// Replaces the dialog's rows with count columns captioned Column n and named Name n; each starts
// checked, as the twelve selected right after show.
void Fill(TSelectColumnsDlg& dialog, int count) {
    dialog.ClearColumns();
    for (int n = 1; n <= count; ++n) {
        dialog.AddColumn(QStringLiteral("Column %1").arg(n), QStringLiteral("Name%1").arg(n));
    }
}

}  // namespace

class SelectColumnsDlgTest : public QObject {
    Q_OBJECT

private slots:
    // TModalAnswers hands each modal showing that Execute starts to the handler stored under the
    // dialog's object name.
    void uncheckedColumnsLeaveTheList() {
        TModalAnswers modal;
        TSelectColumnsDlg dialog;
        Fill(dialog, 12);
        QCOMPARE(Selected(dialog).size(), std::size_t{12});
        modal.Handlers[QStringLiteral("SelectColumnsDlg")] = [](QDialog& shown) {
            auto& chooser = static_cast<TSelectColumnsDlg&>(shown);
            // Rows are counted from 0 here but reported from 1: unchecking rows 1 and 9 drops 2
            // and 10, leaving 1, 3 to 9, 11 and 12.
            chooser.SetChecked(1, false);
            chooser.SetChecked(9, false);
            Find<QPushButton>(&shown, "OKBtn")->click();
            return shown.result();
        };
        QVERIFY(dialog.Execute());
        const std::vector<std::string> expected = {"1", "3", "4", "5", "6", "7", "8", "9",
                                                   "11", "12"};
        QCOMPARE(Selected(dialog), expected);

        // Unselect All then OK still counts as accepted, with an empty selection.
        modal.Handlers[QStringLiteral("SelectColumnsDlg")] = [](QDialog& shown) {
            Find<QPushButton>(&shown, "btnUnselectAll")->click();
            Find<QPushButton>(&shown, "OKBtn")->click();
            return shown.result();
        };
        QVERIFY(dialog.Execute());
        QVERIFY(Selected(dialog).empty());
        // Select All works on the dialog while it is not shown, checking all twelve again.
        Find<QPushButton>(&dialog, "btnSelectAll")->click();
        QCOMPARE(Selected(dialog).size(), std::size_t{12});

        // Cancel clears the flag; the close box keeps the last one.
        modal.Handlers[QStringLiteral("SelectColumnsDlg")] = [](QDialog& shown) {
            Find<QPushButton>(&shown, "CancelBtn")->click();
            return shown.result();
        };
        QVERIFY(!dialog.Execute());
        modal.Handlers.clear();
        QVERIFY(!dialog.Execute());
    }

    // Numbers past the last row (9 of 6) are dropped without error, while text that is no number
    // throws a std::exception.
    void setSelectedColumnsChecksExactlyThoseRows() {
        TSelectColumnsDlg dialog;
        Fill(dialog, 6);
        dialog.SetSelectedColumns({"2", "5", "9"});
        const std::vector<std::string> expected = {"2", "5"};
        QCOMPARE(Selected(dialog), expected);
        bool raised = false;
        try {
            dialog.SetSelectedColumns({"x"});
        } catch (const std::exception&) {
            raised = true;
        }
        QVERIFY(raised);
    }

    // Three spaces count as a blank name: OK is refused with the message checked below, and the
    // dialog stays open until Cancel.
    void scriptDialogRefusesBlankNames() {
        TCapturedMessages messages;
        TModalAnswers modal;
        TSaveSqlDlg dialog;
        dialog.SetFileName(QStringLiteral("   "));
        bool stayedOpen = false;
        modal.Handlers[QStringLiteral("SaveSqlDlg")] = [&](QDialog& shown) {
            // Showing the dialog lets isVisible tell whether OK closed it.
            shown.show();
            Find<QPushButton>(&shown, "OKBtn")->click();
            stayedOpen = shown.isVisible();
            Find<QPushButton>(&shown, "CancelBtn")->click();
            return shown.result();
        };
        QVERIFY(!dialog.Execute());
        QVERIFY(stayedOpen);
        QCOMPARE(messages.Messages, std::vector<std::string>{"Please input Sql file name."});

        // A named file with chkUnicode checked is accepted, and Unicode and FileName report what
        // the dialog held.
        dialog.SetFileName(QStringLiteral("/tmp/orders.sql"));
        modal.Handlers[QStringLiteral("SaveSqlDlg")] = [&](QDialog& shown) {
            Find<QCheckBox>(&shown, "chkUnicode")->setChecked(true);
            Find<QPushButton>(&shown, "OKBtn")->click();
            return shown.result();
        };
        QVERIFY(dialog.Execute());
        QVERIFY(dialog.Unicode());
        QCOMPARE(dialog.FileName(), QStringLiteral("/tmp/orders.sql"));
        // The flag is cleared on every showing.
        modal.Handlers.clear();
        QVERIFY(!dialog.Execute());
    }
};

TAVRIO_UI_TEST_MAIN(SelectColumnsDlgTest)
#include "SelectColumnsDlgTest.moc"
