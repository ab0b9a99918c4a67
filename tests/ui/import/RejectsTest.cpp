// The import form's Check and Resume, and the link to the reject workbook of a run whose rows
// failed: over a copy of examples/demo.xls and a table whose primary key refuses rows already
// there.
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "database/DataOperator.h"
#include "database/UiDatabase.h"
#include "support/UiTestSupport.h"
#include "ui/common/ExceptionLog.h"
#include "ui/common/HyperLink.h"
#include "ui/import/XlsLoadForm.h"

using namespace tavrio;
using namespace tavrio::uitest;

namespace {

const char kPeopleTable[] =
    "create table People ([ID] Long not null CONSTRAINT pk_People PRIMARY KEY, [Full Name] "
    "Text(255), Born DateTime, Salary Currency, Active YesNo, Code Text(255))";

// An Append session over a copy of demo.xls in the database's folder (a reject workbook without
// a log file is written beside the workbook).
QString WriteSession(const TUiDatabase& database) {
    const QString workbook = database.Path("demo.xls");
    QFile::copy(SourceFile("examples/demo.xls"), workbook);
    const QString file = database.Path("people.xlf");
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(QStringLiteral("[Load]\r\nDataFile=%1\r\nSheet=People\r\nHeader=-1\r\nTable=People"
                             "\r\nColumns=1|2|3|4|5|6\r\nFields=ID*3**NULL|Full Name*130**NULL|"
                             "Born*7**NULL|Salary*6**n/a|Active*11**NULL|Code*130**NULL\r\n"
                             "LoadRowsType=All\r\nLoadRows=0\r\nSkipRows=0\r\nLoadType=0\r\n")
                  .arg(workbook)
                  .toUtf8());
    return file;
}

QString Memo(TXlsLoadForm& form) {
    return Find<QPlainTextEdit>(&form, "memOutput")->toPlainText();
}

QStringList People(const TUiDatabase& database) {
    return database.Rows("select * from People order by ID");
}

}  // namespace

class RejectsTest : public QObject {
    Q_OBJECT

    // The test's data operator: its databases and forms work on it.
    TDataOperator FData;

private slots:
    void cleanup() { THyperLink::SetUrlOpener({}); }

    // Check writes nothing, says what a run would do, and links to the rows that would fail.
    void checkLeavesTheTableAsItWas() {
        TUiDatabase database(FData);
        database.Exec(kPeopleTable);
        TCapturedMessages messages;
        TXlsLoadForm form(FData);
        form.LoadSession(WriteSession(database));
        auto* link = Find<QLabel>(&form, "lblRejects");

        Find<QPushButton>(&form, "btnCheck")->click();
        QCOMPARE(form.LastOutcome(), TImportOutcome::Complete);
        QVERIFY(People(database).isEmpty());
        QVERIFY2(Memo(form).contains(QStringLiteral("Check:")), qPrintable(Memo(form)));
        QVERIFY(Find<QLabel>(&form, "lblMessage")->text().contains(QStringLiteral("Check")));
        QVERIFY(link->isHidden());

        form.PressImport();
        const QStringList imported = People(database);
        QCOMPARE(imported.size(), 5);
        // Every row is there already: all five would fail, and the table keeps its rows.
        Find<QPushButton>(&form, "btnCheck")->click();
        QCOMPARE(People(database), imported);
        QVERIFY2(Memo(form).contains(QStringLiteral("Check:")), qPrintable(Memo(form)));
        QVERIFY(!link->isHidden());
        QCOMPARE(link->text(), QStringLiteral("5 rows would fail: open demo.rejects.xlsx"));
        QVERIFY(messages.Messages.empty());
    }

    // A run with failed rows shows the link; it opens the reject workbook through the
    // replaceable opener, and hides as the next run starts.
    void failedRowsLinkToTheRejectWorkbook() {
        TUiDatabase database(FData);
        database.Exec(kPeopleTable);
        TCapturedMessages messages;
        TXlsLoadForm form(FData);
        form.LoadSession(WriteSession(database));
        form.SetLogFileName(database.Path("people.log"));
        form.PressImport();
        form.PressImport();
        QCOMPARE(form.LastOutcome(), TImportOutcome::Incomplete);
        auto* link = Find<THyperLink>(&form, "lblRejects");
        QVERIFY(!link->isHidden());
        QCOMPARE(link->text(), QStringLiteral("5 rows failed: open people.rejects.xlsx"));
        QCOMPARE(link->accessibleName(), link->text());
        const QString rejects = link->URL();
        QCOMPARE(rejects, database.Path("people.rejects.xlsx"));
        QVERIFY(QFileInfo::exists(rejects));

        QStringList opened;
        THyperLink::SetUrlOpener([&](const QString& url) {
            opened << url;
            return true;
        });
        QTest::keyClick(link, Qt::Key_Return);
        QCOMPARE(opened, QStringList{QUrl::fromLocalFile(rejects).toString()});
        QVERIFY(messages.Messages.empty());

        // No program opens .xlsx: the box names the file and offers its folder or its path.
        opened.clear();
        THyperLink::SetUrlOpener([&](const QString& url) {
            opened << url;
            return !url.endsWith(QStringLiteral(".xlsx"));
        });
        uitest::TModalAnswers answers;
        QString boxText;
        const auto press = [&boxText](const char* button) {
            return [&boxText, button](QDialog& dialog) {
                boxText = static_cast<QMessageBox&>(dialog).text();
                dialog.findChild<QPushButton*>(QString::fromLatin1(button))->click();
                return dialog.result();
            };
        };
        answers.Handlers[QStringLiteral("dlgNoProgram")] = press("btnOpenFolder");
        QTest::keyClick(link, Qt::Key_Return);
        QVERIFY2(boxText.contains(rejects), qPrintable(boxText));
        QCOMPARE(opened,
                 (QStringList{QUrl::fromLocalFile(rejects).toString(),
                              QUrl::fromLocalFile(QFileInfo(rejects).absolutePath()).toString()}));
        answers.Handlers[QStringLiteral("dlgNoProgram")] = press("btnCopyPath");
        QTest::keyClick(link, Qt::Key_Return);
        QCOMPARE(QGuiApplication::clipboard()->text(), rejects);
        QVERIFY(messages.Messages.empty());

        bool hiddenDuringRun = false;
        QTimer::singleShot(0, &form, [&] { hiddenDuringRun = link->isHidden(); });
        database.Exec("delete from People");
        form.PressImport();
        QVERIFY(hiddenDuringRun);
        QCOMPARE(form.LastOutcome(), TImportOutcome::Complete);
        QVERIFY(link->isHidden());
    }

    // Resume needs the log file the earlier run wrote; a log of another run is refused before
    // any row, in the log, and the table is left alone.
    void resumeNeedsItsLogFile() {
        TUiDatabase database(FData);
        database.Exec(kPeopleTable);
        TCapturedMessages messages;
        QTemporaryDir folder;
        SetExceptionLogPath(ToUtf8(folder.filePath(QStringLiteral("exception.log"))));
        TXlsLoadForm form(FData);
        form.LoadSession(WriteSession(database));
        auto* resume = Find<QPushButton>(&form, "btnResume");
        QVERIFY(!resume->isEnabled());
        const QString log = database.Path("other.log");
        QFile other(log);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("Start Load\nEnd Load\n");
        other.close();
        form.SetLogFileName(log);
        QVERIFY(resume->isEnabled());

        resume->click();
        SetExceptionLogPath({});
        QCOMPARE(form.LastOutcome(), TImportOutcome::Failed);
        QVERIFY(People(database).isEmpty());
        QVERIFY(Memo(form).contains(log) || Memo(form).contains(QStringLiteral("other.log")));
        QVERIFY(resume->isEnabled());

        form.SetLogFileName(QString());
        QVERIFY(!resume->isEnabled());
    }
};

TAVRIO_UI_TEST_MAIN(RejectsTest)
#include "RejectsTest.moc"
