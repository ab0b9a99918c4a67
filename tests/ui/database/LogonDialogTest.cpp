/*
 * Drives the logon dialog without showing it: each test fills its fields, presses Connect or Test
 * through btConnectClick and btnTestClick, and then checks four things. These are what
 * TCapturedMessages caught, whether the shared data operator is connected, and the dialog's mode,
 * kind and result. File logons cover creation, refusal of unusable files and the recent-logon list
 * kept in a test-mode settings file. Server logons run against the test PostgreSQL server and are
 * skipped when it is not running. Cleanup logs the operator off and clears the settings after each
 * test, so every test starts disconnected with no recent logons.
 */
#include <unistd.h>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>

#include "database/DataOperator.h"
#include "database/postgres/PgConninfo.h"
#include "database/postgres/PgConnection.h"
#include "platform/Exception.h"
#include "support/UiPgServer.h"
#include "support/UiTestSupport.h"
#include "ui/common/FileNameEdit.h"
#include "ui/common/QtText.h"
#include "ui/common/RecentLogons.h"
#include "ui/common/ServerAddress.h"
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
    // The argument is ignored and every call throws, so a Create can make the file and still fail
    // when the dialog goes on to open it.
    void OpenConnection(const std::string&) override {
        throw TException("The database is locked by another program.");
    }
};

}  // namespace

// One fixture serves every test, so anything a test leaves behind in FData or the settings would
// reach the next one without cleanup.
class LogonDialogTest : public QObject {
    Q_OBJECT

    // The test's data operator: every dialog logs it on.
    TDataOperator FData;
    // Holds every file the tests make; rows of one data-driven test reuse the same names inside
    // it.
    QTemporaryDir FDir;

    QString Path(const char* name) const { return FDir.filePath(QString::fromLatin1(name)); }

    // The defaults leave user and password empty, so a call without them also clears whatever an
    // earlier Fill typed.
    static void Fill(TLogonDlg& dialog, const QString& file, const QString& user = {},
                     const QString& password = {}) {
        dialog.edtMdbFile()->SetFileName(file);
        dialog.edUsername()->setText(user);
        dialog.edPassword()->setText(password);
    }

    // The Server tab filled in for the test server.
    static void FillServer(TLogonDlg& dialog, const QString& user, const QString& password,
                           const QString& database = QStringLiteral("tavrio"),
                           const QString& port = QString()) {
        dialog.SetKind(TLogonDlg::ServerDatabase);
        dialog.edHost()->setText(QStringLiteral("127.0.0.1"));
        // An empty port means the test server's own port; the row for port 1 passes a port where
        // nothing listens.
        dialog.edPort()->setText(port.isEmpty() ? ToQString(uitest::UiPgServer().Port) : port);
        dialog.edDatabase()->setText(database);
        dialog.edServerUser()->setText(user);
        dialog.edServerPassword()->setText(password);
    }

    static QString ServerMissing() {
        // The skip reason carries the test server's own Error text, so a skipped run says why the
        // server is missing.
        return QStringLiteral("no test server: ") + ToQString(uitest::UiPgServer().Error);
    }

private slots:
    void initTestCase() {
        // The recent databases go to a settings file of the test's own.
        QStandardPaths::setTestModeEnabled(true);
        // Clears whatever an earlier run left in the test-mode settings, so the recent list starts
        // empty.
        QSettings().clear();
    }

    void cleanup() {
        FData.Logoff();
        // Every test may store recent logons; clearing here keeps counts such as the two entries
        // checked later independent of test order.
        QSettings().clear();
    }

    void controlsAreNamedAndLabelled() {
        TLogonDlg dialog(FData);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Open Access File - Tavrio"));
        // On the Server page the caption says what it does there.
        auto* kinds = Find<QTabWidget>(&dialog, "tabKind");
        // Index 1 is the Server page and 0 the file page; the title follows the current tab in
        // both directions.
        kinds->setCurrentIndex(1);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Logon - Tavrio"));
        kinds->setCurrentIndex(0);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Open Access File - Tavrio"));
        QCOMPARE(Find<QRadioButton>(&dialog, "rbOpenExist")->text(),
                 QStringLiteral("Open Exist Access File"));
        QVERIFY(Find<QRadioButton>(&dialog, "rbOpenExist")->isChecked());
        QCOMPARE(Find<QLineEdit>(&dialog, "edPassword")->echoMode(), QLineEdit::Password);
        // Every focusable control that is visible must carry an accessible name; the failure text
        // is the object name of the one that lacks it.
        for (QWidget* control : dialog.findChildren<QWidget*>()) {
            if (control->focusPolicy() != Qt::NoFocus && control->isVisibleTo(&dialog)) {
                QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
            }
        }
    }

    void aMissingFileNameIsAskedFor_data() {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("empty") << QString();
        // Blanks alone count as no name, so the dialog has to trim before checking.
        QTest::newRow("spaces only") << QStringLiteral("   ");
    }
    void aMissingFileNameIsAskedFor() {
        QFETCH(QString, fileName);
        TCapturedMessages messages;
        TLogonDlg dialog(FData);
        Fill(dialog, fileName);
        // Connect is pressed through its slot, not a click, so the dialog is never shown; the
        // message box it raises is caught by TCapturedMessages.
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
        // After a successful creation the dialog switches itself to Open, so the next OK opens the
        // file instead of creating it again.
        QCOMPARE(dialog.Mode(), TLogonDlg::OpenExisting);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The password given at creation must not appear as plain bytes in the new file.
        QVERIFY(!ReadAll(file).contains("s3cret"));

        // A second creation of the same name is refused; the existing file stays.
        FData.Logoff();
        const QByteArray before = ReadAll(file);
        dialog.SetMode(TLogonDlg::CreateNew);
        dialog.btConnectClick();
        // The refusal names the file as given, and the bytes are compared to prove the existing
        // file was not overwritten.
        QCOMPARE(messages.Messages.back(), "File " + ToUtf8(file) + " already exists.");
        QCOMPARE(ReadAll(file), before);

        // The dialog keeps its fields: the next OK opens with them; a wrong password is refused
        // with the same words as a wrong user.
        dialog.SetMode(TLogonDlg::OpenExisting);
        // The user and password kept from the creation are enough to open the file.
        dialog.btConnectClick();
        QVERIFY(FData.IsConnected());
        FData.Logoff();
        dialog.edPassword()->setText(QStringLiteral("wrong"));
        dialog.btConnectClick();
        dialog.edPassword()->setText(QStringLiteral("s3cret;pw"));
        dialog.edUsername()->setText(QStringLiteral("Nobody"));
        dialog.btConnectClick();
        // One notice for each refused OK, in the order pressed.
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
        // The created file stays on disk even though the open after it threw.
        QVERIFY(QFile::exists(file));
        // Mode is Open again once the file exists, so a retry opens the file rather than hitting
        // the "already exists" refusal.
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
        // The no folder is never made, so creation fails for both extensions.
        const QString file = FDir.filePath(name);
        TCapturedMessages messages;
        TLogonDlg dialog(FData);
        Fill(dialog, file);
        dialog.SetMode(TLogonDlg::CreateNew);
        dialog.btConnectClick();
        const std::vector<std::string>& shown = notice ? messages.Notices : messages.Messages;
        QCOMPARE(shown.size(), std::size_t(1));
        QVERIFY2(QString::fromStdString(shown[0]).contains(file), shown[0].c_str());
        // Exactly one message across both lists: the failure is not shown twice.
        QCOMPARE(messages.Messages.size() + messages.Notices.size(), std::size_t(1));
        // Unlike the failed open above, nothing was made here, so the dialog stays in Create.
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
        // Every row uses the same name, so a file or folder left by an earlier row is removed
        // first.
        QDir(file).removeRecursively();
        if (kind == QStringLiteral("text")) {
            QFile text(file);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("ID;Name\r\n1;Ann\r\n");
        } else if (kind == QStringLiteral("folder")) {
            QVERIFY(QDir().mkpath(file));
        } else if (kind == QStringLiteral("unreadable")) {
            // Root ignores file permissions, so this row would open the file and prove nothing.
            if (::geteuid() == 0) {
                QSKIP("root reads every file");
            }
            // Any messages from making the file go to this capture and not to the one checked
            // below.
            TCapturedMessages quiet;
            FData.CreateMdbFile(ToUtf8(file), "", "");
            // Owner may write but not read: the file exists but cannot be opened.
            QFile(file).setPermissions(QFileDevice::WriteOwner);
        } else if (kind == QStringLiteral("damaged")) {
            TCapturedMessages quiet;
            FData.CreateMdbFile(ToUtf8(file), "", "");
            QFile db(file);
            QVERIFY(db.open(QIODevice::ReadWrite));
            // Overwrites bytes from offset 16 of a freshly made database, so the file keeps the
            // name but no longer opens as a database.
            db.seek(16);
            db.write("\xff\xff\x07\x07garbage in the header");
        }
        // The folder and missing rows have no contents to compare and record an empty array.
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
            // Read permission is given back first, so the unreadable row can be compared as well.
            QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QCOMPARE(ReadAll(file), before);
        }
        // A refused open must leave no -wal side file beside the database.
        QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
        // Only the missing row ends with no file: the refused open did not create one.
        QCOMPARE(QFile::exists(file), kind != QStringLiteral("missing"));
    }

    // A value with blanks, quotes, backslashes or a whole second address stays the value of its
    // own keyword: libpq reads back exactly what was typed, and no other keyword.
    void serverFieldsBecomeOneQuotedKeywordString_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "db1" << "sales" << "ann"
                               << "host='db1' port='5432' dbname='sales' user='ann'";
        // Every value is wrapped in single quotes, and a quote inside a value is escaped with a
        // backslash.
        QTest::newRow("blanks and quotes")
            << "db1" << "my 'big' db" << "o'neil"
            << "host='db1' port='5432' dbname='my \\'big\\' db' user='o\\'neil'";
        // A trailing backslash is doubled, so it cannot escape the closing quote.
        QTest::newRow("backslash at the end")
            << "db1" << "sales\\" << "ann"
            << "host='db1' port='5432' dbname='sales\\\\' user='ann'";
        // The quote inside the database name is escaped, so the host, password and dbname text
        // after it stays part of the one dbname value.
        QTest::newRow("a second address")
            << "db1" << "x' host=evil password=p dbname='y" << "ann"
            << "host='db1' port='5432' dbname='x\\' host=evil password=p dbname=\\'y' "
               "user='ann'";
        // An empty user leaves the user keyword out entirely.
        QTest::newRow("no user") << "db1" << "sales" << ""
                                 << "host='db1' port='5432' dbname='sales'";
    }
    void serverFieldsBecomeOneQuotedKeywordString() {
        QFETCH(QString, host);
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, expected);
        const std::string conninfo =
            ServerConninfo(ToUtf8(host), "5432", ToUtf8(database), ToUtf8(user));
        QCOMPARE(ToQString(conninfo), expected);
        QVERIFY(IsServerDatabase(conninfo));
        QCOMPARE(ToQString(PgConninfoValue(conninfo, "host")), host);
        QCOMPARE(ToQString(PgConninfoValue(conninfo, "dbname")), database);
        QCOMPARE(ToQString(PgConninfoValue(conninfo, "user")), user);
        // No password keyword is written; the "no user" row shows PgConninfoValue returns an empty
        // string for an absent keyword.
        QCOMPARE(PgConninfoValue(conninfo, "password"), std::string());
    }

    void serverFieldsAreCheckedBeforeConnecting() {
        TCapturedMessages messages;
        TLogonDlg dialog(FData);
        QVERIFY(Find<QTabWidget>(&dialog, "tabKind"));
        dialog.SetKind(TLogonDlg::ServerDatabase);
        // The Server page starts with 5432 in the port box.
        QCOMPARE(dialog.edPort()->text(), QStringLiteral("5432"));
        QCOMPARE(dialog.edServerPassword()->echoMode(), QLineEdit::Password);
        // Three presses, three messages: an empty host, then port 70000 above 65535, then a blank
        // database on Test; each stops before any connection.
        dialog.btConnectClick();
        dialog.edHost()->setText(QStringLiteral("db1"));
        dialog.edPort()->setText(QStringLiteral("70000"));
        dialog.btConnectClick();
        dialog.edPort()->setText(QStringLiteral("5432"));
        dialog.edDatabase()->setText(QStringLiteral("  "));
        dialog.btnTestClick();
        QCOMPARE(messages.Messages,
                 (std::vector<std::string>{"Please input the server's host name.",
                                           "The port must be a number from 1 to 65535.",
                                           "Please input the database name."}));
        QVERIFY(!FData.IsConnected());
        for (QWidget* control : dialog.findChildren<QWidget*>()) {
            if (control->focusPolicy() != Qt::NoFocus && control->isVisibleTo(&dialog)) {
                QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
            }
        }
    }

    // The server's refusal is shown with the host and the database and never the password; the
    // dialog stays open with every field as typed. Then a right password logs on, and the dialog
    // forgets it.
    void aServerLogonAndItsRefusals_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("said");
        QTest::newRow("wrong password") << "tavrio_login" << "not-the-pw-42" << "tavrio" << ""
                                        << "password";
        // said is a word the refusal must contain: password, the unknown database's name, or the
        // host when nothing listens.
        QTest::newRow("unknown database") << "tavrio" << "" << "no_such_db" << "" << "no_such_db";
        QTest::newRow("nothing at port 1") << "tavrio" << "" << "tavrio" << "1" << "127.0.0.1";
    }
    void aServerLogonAndItsRefusals() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, database);
        QFETCH(QString, port);
        QFETCH(QString, said);
        // Server tests skip rather than fail when the test server is not running.
        if (!uitest::UiPgServer().Running()) {
            QSKIP(qPrintable(ServerMissing()));
        }
        TCapturedMessages messages;
        TLogonDlg dialog(FData);
        FillServer(dialog, user, password, database, port);
        dialog.btConnectClick();
        QCOMPARE(messages.Messages.size(), std::size_t(1));
        const QString shown = ToQString(messages.Messages[0]);
        // The refusal must name the host and the database and contain said in any letter case.
        QVERIFY2(shown.contains(QStringLiteral("127.0.0.1")) && shown.contains(database) &&
                     shown.contains(said, Qt::CaseInsensitive),
                 qPrintable(shown));
        // A row with no password has nothing to leak, so only non-empty passwords are searched
        // for.
        QVERIFY2(password.isEmpty() || !shown.contains(password), qPrintable(shown));
        QVERIFY(!FData.IsConnected());
        QVERIFY(dialog.result() != QDialog::Accepted);
        QCOMPARE(dialog.Kind(), TLogonDlg::ServerDatabase);
        // The fields stay as typed, so the user can correct one and press OK again.
        QCOMPARE(dialog.edServerUser()->text(), user);
        QCOMPARE(dialog.edServerPassword()->text(), password);
        QCOMPARE(dialog.edDatabase()->text(), database);

        // Corrected, the same dialog logs on.
        const auto& server = uitest::UiPgServer();
        // The defaults give the tavrio database on the test server's port.
        FillServer(dialog, QStringLiteral("tavrio_login"), ToQString(server.LoginPassword));
        dialog.btConnectClick();
        // Still one message: a successful logon adds none.
        QCOMPARE(messages.Messages.size(), std::size_t(1));
        QVERIFY(FData.IsConnected() && FData.IsServer());
        QCOMPARE(FData.Server().Database(), std::string("tavrio"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // After the logon the password box is emptied, while the user name stays.
        QVERIFY(dialog.edServerPassword()->text().isEmpty());
        QCOMPARE(dialog.edServerUser()->text(), QStringLiteral("tavrio_login"));
    }

    // Test connects on a connection of its own: the operator stays as it was.
    void testSaysWhetherTheServerAnswers() {
        if (!uitest::UiPgServer().Running()) {
            QSKIP(qPrintable(ServerMissing()));
        }
        const auto& server = uitest::UiPgServer();
        TCapturedMessages messages;
        TLogonDlg dialog(FData);
        FillServer(dialog, QStringLiteral("tavrio_login"), ToQString(server.LoginPassword));
        // Right password first, then a wrong one; each Test adds one message and neither logs the
        // operator on.
        dialog.btnTestClick();
        FillServer(dialog, QStringLiteral("tavrio_login"), QStringLiteral("wrong-pw-7"));
        dialog.btnTestClick();
        QCOMPARE(messages.Messages.size(), std::size_t(2));
        QCOMPARE(messages.Messages[0],
                 "Connected to the database \"tavrio\" on 127.0.0.1:" + server.Port + ".");
        QVERIFY2(messages.Messages[1].find("127.0.0.1") != std::string::npos &&
                     messages.Messages[1].find("wrong-pw-7") == std::string::npos,
                 messages.Messages[1].c_str());
        QVERIFY(!FData.IsConnected());
        QVERIFY(dialog.result() != QDialog::Accepted);
        // Test leaves the password box as typed, unlike a successful Connect.
        QCOMPARE(dialog.edServerPassword()->text(), QStringLiteral("wrong-pw-7"));
    }

    // Files and servers logged on to are offered again, the latest first, at most eight, and the
    // settings file never holds a password. A file after a server is a file logon.
    void recentDatabasesAreOfferedWithoutPasswords() {
        if (!uitest::UiPgServer().Running()) {
            QSKIP(qPrintable(ServerMissing()));
        }
        const auto& server = uitest::UiPgServer();
        TCapturedMessages messages;
        const QString file = Path("recent.mdb");
        {
            TLogonDlg dialog(FData);
            // With no recent logons stored, the recent box is hidden.
            QVERIFY(!Find<QComboBox>(&dialog, "cbRecent")->isVisibleTo(&dialog));
            Fill(dialog, file);
            dialog.SetMode(TLogonDlg::CreateNew);
            // Creating the file also logs on, and so enters it in the recent list.
            dialog.btConnectClick();
            QVERIFY(FData.IsConnected() && !FData.IsServer());
            FillServer(dialog, QStringLiteral("tavrio_login"), ToQString(server.LoginPassword));
            dialog.btConnectClick();
            QVERIFY(FData.IsConnected() && FData.IsServer());
            // Back to the file: the server is left behind.
            dialog.SetKind(TLogonDlg::FileDatabase);
            // The file fields from before are still filled, so this reopens recent.mdb.
            dialog.btConnectClick();
            QVERIFY(FData.IsConnected());
            QVERIFY(!FData.IsServer());
            QVERIFY(messages.Messages.empty() && messages.Notices.empty());
        }
        // The settings are written to disk before the raw file is searched.
        QSettings().sync();
        const QByteArray settings = ReadAll(QSettings().fileName());
        QVERIFY(settings.contains("tavrio_login"));
        QVERIFY(!settings.contains(QByteArray::fromStdString(server.LoginPassword)));
        // Not even the word password appears, so no key for one is stored.
        QVERIFY(!settings.toLower().contains("password"));

        TLogonDlg dialog(FData);
        auto* recent = Find<QComboBox>(&dialog, "cbRecent");
        QVERIFY(recent->isVisibleTo(&dialog));
        // Three logons give two entries: the second logon to recent.mdb moves the file to the
        // front instead of adding it again.
        QCOMPARE(recent->count(), 2);
        QCOMPARE(recent->itemText(0), QFileInfo(file).absoluteFilePath());
        // A server entry is shown as user@host:port/database.
        QCOMPARE(recent->itemText(1),
                 QStringLiteral("tavrio_login@127.0.0.1:%1/tavrio").arg(ToQString(server.Port)));
        // Choosing an entry switches to its page and fills its fields; the password stays empty.
        dialog.ChooseRecent(1);
        QCOMPARE(dialog.Kind(), TLogonDlg::ServerDatabase);
        QCOMPARE(dialog.edHost()->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(dialog.edPort()->text(), ToQString(server.Port));
        QCOMPARE(dialog.edDatabase()->text(), QStringLiteral("tavrio"));
        QCOMPARE(dialog.edServerUser()->text(), QStringLiteral("tavrio_login"));
        QVERIFY(dialog.edServerPassword()->text().isEmpty());
        dialog.ChooseRecent(0);
        QCOMPARE(dialog.Kind(), TLogonDlg::FileDatabase);
        QCOMPARE(dialog.edtMdbFile()->FileName(), QFileInfo(file).absoluteFilePath());

        // Ten more: the eight latest stay.
        for (int i = 0; i < 10; ++i) {
            TRecentLogon logon;
            logon.FileName = Path("many") + QString::number(i) + QStringLiteral(".mdb");
            // Ten file logons on top of the two: many9 down to many2 is eight entries, so many0,
            // many1 and the two earlier logons are dropped.
            RememberLogon(logon);
        }
        const QList<TRecentLogon> kept = RecentLogons();
        QCOMPARE(kept.size(), kMaxRecentLogons);
        QVERIFY(kept.front().FileName.endsWith(QStringLiteral("many9.mdb")));
        QVERIFY(kept.back().FileName.endsWith(QStringLiteral("many2.mdb")));
    }

    // A settings file damaged by hand gives a shorter list, never an error.
    void aDamagedRecentListIsReadAsFarAsItMakesSense() {
        {
            QSettings settings;
            // The stored size is far beyond the entries present; reading must not trust it and
            // must not fail on it.
            settings.setValue(QStringLiteral("RecentLogons/size"), 2000000000);
            // Entry 1 is a server with no address and is dropped; entry 2 is a complete file entry
            // and is the one kept.
            settings.setValue(QStringLiteral("RecentLogons/1/Kind"), QStringLiteral("Server"));
            settings.setValue(QStringLiteral("RecentLogons/2/Kind"), QStringLiteral("File"));
            settings.setValue(QStringLiteral("RecentLogons/2/File"), QStringLiteral("/d/a.mdb"));
        }
        const QList<TRecentLogon> list = RecentLogons();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].FileName, QStringLiteral("/d/a.mdb"));
    }

    void logonShowsTheDialogAndCancelLeavesTheConnectionClosed() {
        // TModalAnswers records the name of each modal dialog shown and answers it, here so that
        // the logon is cancelled.
        TModalAnswers answers;
        TLogonDlg dialog(FData);
        // A cancelled logon returns false, and the dialog was shown exactly once.
        QVERIFY(!LogonWithDialog(FData));
        QCOMPARE(answers.Shown, QStringList{QStringLiteral("LogonDlg")});
    }
};

TAVRIO_UI_TEST_MAIN(LogonDialogTest)
#include "LogonDialogTest.moc"
