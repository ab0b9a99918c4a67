#include <unistd.h>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "database/DataOperator.h"
#include "platform/Exception.h"
#include "support/UiTestSupport.h"
#include "ui/common/FileNameEdit.h"
#include "ui/common/QtText.h"
#include "ui/database/DataOperatorUi.h"
#include "ui/database/LogonDlg.h"

using namespace tavrio;
using namespace tavrio::uitest;

namespace {

// A logon dialog whose open fails after the file was made.
class TFailingOpenDialog : public TLogonDlg {
public:
    using TLogonDlg::TLogonDlg;

protected:
    void OpenConnection(const std::string&) override {
        throw TException("The database is locked by another program.");
    }
};

}  // namespace

class LogonDialogTest : public QObject {
    Q_OBJECT

    // The test's data operator: every dialog logs it on.
    TDataOperator FData;
    QTemporaryDir FDir;

    QString Path(const char* name) const { return FDir.filePath(QString::fromLatin1(name)); }

    static void Fill(TLogonDlg& dialog, const QString& file, const QString& user = {},
                     const QString& password = {}) {
        dialog.edtMdbFile()->SetFileName(file);
        dialog.edUsername()->setText(user);
        dialog.edPassword()->setText(password);
    }

private slots:
    void cleanup() { FData.Logoff(); }

    void controlsAreNamedAndLabelled() {
        TLogonDlg dialog(FData);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Open Access File - Tavrio"));
        QCOMPARE(Find<QRadioButton>(&dialog, "rbOpenExist")->text(),
                 QStringLiteral("Open Exist Access File"));
        QVERIFY(Find<QRadioButton>(&dialog, "rbOpenExist")->isChecked());
        QCOMPARE(Find<QLineEdit>(&dialog, "edPassword")->echoMode(), QLineEdit::Password);
        for (QWidget* control : dialog.findChildren<QWidget*>()) {
            if (control->focusPolicy() != Qt::NoFocus && control->isVisibleTo(&dialog)) {
                QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
            }
        }
    }

    void aMissingFileNameIsAskedFor_data() {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces only") << QStringLiteral("   ");
    }
    void aMissingFileNameIsAskedFor() {
        QFETCH(QString, fileName);
        TCapturedMessages messages;
        TLogonDlg dialog(FData);
        Fill(dialog, fileName);
        dialog.btConnectClick();
        QCOMPARE(messages.Messages, std::vector<std::string>{"Please input Access file name."});
        QVERIFY(!FData.IsConnected());
    }

    void createsANewDatabaseAndOpensIt() {
        TCapturedMessages messages;
        TLogonDlg dialog(FData);
        const QString file = Path("new.mdb");
        Fill(dialog, file, QStringLiteral("Admin"), QStringLiteral("s3cret;pw"));
        dialog.SetMode(TLogonDlg::CreateNew);
        dialog.btConnectClick();
        QVERIFY(messages.Messages.empty() && messages.Notices.empty());
        QVERIFY(FData.IsConnected());
        QCOMPARE(dialog.Mode(), TLogonDlg::OpenExisting);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!ReadAll(file).contains("s3cret"));

        // A second creation of the same name is refused; the existing file stays.
        FData.Logoff();
        const QByteArray before = ReadAll(file);
        dialog.SetMode(TLogonDlg::CreateNew);
        dialog.btConnectClick();
        QCOMPARE(messages.Messages.back(), "File " + ToUtf8(file) + " already exists.");
        QCOMPARE(ReadAll(file), before);

        // The dialog keeps its fields: the next OK opens with them; a wrong password is refused
        // with the same words as a wrong user.
        dialog.SetMode(TLogonDlg::OpenExisting);
        dialog.btConnectClick();
        QVERIFY(FData.IsConnected());
        FData.Logoff();
        dialog.edPassword()->setText(QStringLiteral("wrong"));
        dialog.btConnectClick();
        dialog.edPassword()->setText(QStringLiteral("s3cret;pw"));
        dialog.edUsername()->setText(QStringLiteral("Nobody"));
        dialog.btConnectClick();
        QCOMPARE(messages.Notices,
                 (std::vector<std::string>{"Not a valid account name or password.",
                                           "Not a valid account name or password."}));
        QVERIFY(!FData.IsConnected());
    }

    void aCreatedFileThatCannotBeOpenedStaysWithTheModeSwitched() {
        TCapturedMessages messages;
        TFailingOpenDialog dialog(FData);
        const QString file = Path("made.mdb");
        Fill(dialog, file);
        dialog.SetMode(TLogonDlg::CreateNew);
        dialog.btConnectClick();
        QVERIFY(QFile::exists(file));
        QCOMPARE(dialog.Mode(), TLogonDlg::OpenExisting);
        QCOMPARE(messages.Notices,
                 std::vector<std::string>{"The database is locked by another program."});
        QVERIFY(dialog.result() != QDialog::Accepted);
    }

    // A file that cannot be made is told as its extension says (the provider notice for .accdb,
    // a message box otherwise); the dialog stays open in its Create mode.
    void aFileThatCannotBeMadeIsShown_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("notice");
        QTest::newRow("mdb") << QStringLiteral("no/such.mdb") << false;
        QTest::newRow("accdb") << QStringLiteral("no/such.accdb") << true;
    }
    void aFileThatCannotBeMadeIsShown() {
        QFETCH(QString, name);
        QFETCH(bool, notice);
        const QString file = FDir.filePath(name);
        TCapturedMessages messages;
        TLogonDlg dialog(FData);
        Fill(dialog, file);
        dialog.SetMode(TLogonDlg::CreateNew);
        dialog.btConnectClick();
        const std::vector<std::string>& shown = notice ? messages.Notices : messages.Messages;
        QCOMPARE(shown.size(), std::size_t(1));
        QVERIFY2(QString::fromStdString(shown[0]).contains(file), shown[0].c_str());
        QCOMPARE(messages.Messages.size() + messages.Notices.size(), std::size_t(1));
        QCOMPARE(dialog.Mode(), TLogonDlg::CreateNew);
        QVERIFY(dialog.result() != QDialog::Accepted);
        QVERIFY(!FData.IsConnected());
    }

    // Whatever is wrong with the file: the notice names it, the file is left as it was and the
    // program stays logged off.
    void badFilesAreRefusedAndLeftAlone_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text file") << QStringLiteral("text");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("no read permission") << QStringLiteral("unreadable");
        QTest::newRow("damaged database") << QStringLiteral("damaged");
        QTest::newRow("missing") << QStringLiteral("missing");
    }
    void badFilesAreRefusedAndLeftAlone() {
        QFETCH(QString, kind);
        const QString file = Path("bad.mdb");
        QFile::remove(file);
        QDir(file).removeRecursively();
        if (kind == QStringLiteral("text")) {
            QFile text(file);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("ID;Name\r\n1;Ann\r\n");
        } else if (kind == QStringLiteral("folder")) {
            QVERIFY(QDir().mkpath(file));
        } else if (kind == QStringLiteral("unreadable")) {
            if (::geteuid() == 0) {
                QSKIP("root reads every file");
            }
            TCapturedMessages quiet;
            FData.CreateMdbFile(ToUtf8(file), "", "");
            QFile(file).setPermissions(QFileDevice::WriteOwner);
        } else if (kind == QStringLiteral("damaged")) {
            TCapturedMessages quiet;
            FData.CreateMdbFile(ToUtf8(file), "", "");
            QFile db(file);
            QVERIFY(db.open(QIODevice::ReadWrite));
            db.seek(16);
            db.write("\xff\xff\x07\x07garbage in the header");
        }
        const QByteArray before = QFileInfo(file).isFile() ? ReadAll(file) : QByteArray();

        TCapturedMessages messages;
        TLogonDlg dialog(FData);
        Fill(dialog, file);
        dialog.btConnectClick();
        QCOMPARE(messages.Notices.size(), std::size_t(1));
        QVERIFY2(QString::fromStdString(messages.Notices[0]).contains(file),
                 messages.Notices[0].c_str());
        QVERIFY(!FData.IsConnected());
        QVERIFY(dialog.result() != QDialog::Accepted);
        if (QFileInfo(file).isFile()) {
            QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QCOMPARE(ReadAll(file), before);
        }
        QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
        QCOMPARE(QFile::exists(file), kind != QStringLiteral("missing"));
    }

    void logonShowsTheDialogAndCancelLeavesTheConnectionClosed() {
        TModalAnswers answers;
        TLogonDlg dialog(FData);
        QVERIFY(!LogonWithDialog(FData));
        QCOMPARE(answers.Shown, QStringList{QStringLiteral("LogonDlg")});
    }
};

TAVRIO_UI_TEST_MAIN(LogonDialogTest)
#include "LogonDialogTest.moc"
