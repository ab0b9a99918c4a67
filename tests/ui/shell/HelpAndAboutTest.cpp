/*
 * Checks the help window and its topics, the version caption, the about box and the opening of
 * links in the running UI. initTestCase points the exception log at a file in FDir. It also
 * replaces THyperLink's opener with a lambda that records each link in FOpened and reports failure
 * for links starting with nohandler:. init clears both before every slot. Help is read from the
 * source tree's help folder given to SetHelpSearchFolders, and slots find the shown THelpWindow
 * among the application's top-level windows. Modal dialogs are answered by TModalAnswers handlers,
 * and messages are collected by TCapturedMessages.
 */
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTreeWidget>

#include "database/DataOperator.h"
#include "engine/Config.h"
#include "support/UiTestSupport.h"
#include "ui/common/ExceptionLog.h"
#include "ui/common/HelpWindow.h"
#include "ui/common/HtmlHelp.h"
#include "ui/common/HyperLink.h"
#include "ui/common/QtText.h"
#include "ui/database/LogonDlg.h"
#include "ui/database/ProviderNoticeDlg.h"
#include "ui/database/UiDatabase.h"
#include "ui/import/ImportWizard.h"
#include "ui/import/OutputDlg.h"
#include "ui/import/PreviewDlg.h"
#include "ui/import/XlsLoadForm.h"
#include "ui/query/SqlForm.h"
#include "ui/shell/AboutBox.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/VersionLabel.h"

using namespace tavrio;
using namespace tavrio::uitest;

class HelpAndAboutTest : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // Links handed to the replaced opener, in the order of the calls.
    QStringList FOpened;

    // The exception log's path, set in initTestCase and deleted before each slot.
    QString LogFile() const { return FDir.filePath(QStringLiteral("exception.log")); }

private slots:
    // Opened from the small logon dialog, the help window has a readable size of its own (it was
    // a share of the dialog's, 350 x 235), and keeps the size the user gives it for the topics
    // that follow and for the next run.
    void helpWindowOpensReadableAndKeepsItsSize() {
        // Test mode sends QStandardPaths to test locations. Removing the Windows group clears any
        // help-window geometry saved by an earlier run.
        QStandardPaths::setTestModeEnabled(true);
        QSettings().remove(QStringLiteral("Windows"));
        SetHelpSearchFolders({SourceFile("help")});
        TDataOperator data;
        TCapturedMessages messages;
        TLogonDlg logon(data);
        // A small logon dialog: the help window opened from it must still reach the readable size.
        logon.resize(437, 294);
        // Emits activated on every F1 shortcut of the window, as pressing the key would.
        const auto pressF1 = [](QWidget& window) {
            for (QShortcut* key : window.findChildren<QShortcut*>()) {
                if (key->key() == QKeySequence(QKeySequence::HelpContents)) {
                    emit key->activated();
                }
            }
        };
        // Returns the first top-level help window, or null if none is shown.
        const auto helpWindow = [] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* window = qobject_cast<THelpWindow*>(top)) {
                    return window;
                }
            }
            return static_cast<THelpWindow*>(nullptr);
        };
        pressF1(logon);
        THelpWindow* window = helpWindow();
        QVERIFY(window != nullptr);
        // 696 x 512, cut down to the screen's available size, so the check also holds on a small
        // screen.
        const QSize readable =
            QSize(696, 512).boundedTo(QGuiApplication::primaryScreen()->availableSize());
        QVERIFY2(window->width() >= readable.width() && window->height() >= readable.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(window->width()).arg(window->height())));
        // The whole window must lie within the available screen area.
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(window->geometry()));

        window->resize(640, 480);
        window->close();
        // Closing the window writes its geometry under Windows/HelpWindow/geometry.
        QVERIFY(!QSettings().value(QStringLiteral("Windows/HelpWindow/geometry")).isNull());
        pressF1(logon);
        // Pressing F1 again reuses the same window object, which comes back at the size it was
        // closed with.
        QCOMPARE(helpWindow(), window);
        QCOMPARE(window->size(), QSize(640, 480));
        window->close();
    }

    // QtTest runs initTestCase before any other slot, including the one declared above it.
    void initTestCase() {
        SetExceptionLogPath(ToUtf8(LogFile()));
        // Returns false for links starting with nohandler:, so OpenLink's failure path can be
        // tested.
        THyperLink::SetUrlOpener([this](const QString& link) {
            FOpened.append(link);
            return !link.startsWith(QStringLiteral("nohandler:"));
        });
    }
    void init() {
        FOpened.clear();
        QFile::remove(LogFile());
    }

    void versionCaptions_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("caption");
        // The caption takes the four dot-separated fields in order; each missing or empty field is
        // shown as x.
        QTest::newRow("2.4.1.107") << "2.4.1.107"
                                   << "Version 2.4 (Release 1 Build 107)";
        QTest::newRow("1.6.1.35") << "1.6.1.35"
                                  << "Version 1.6 (Release 1 Build 35)";
        QTest::newRow("10.12.3.4") << "10.12.3.4"
                                   << "Version 10.12 (Release 3 Build 4)";
        // A single field fills the last place, the build: "5" gives Build 5 and x everywhere else.
        QTest::newRow("no dots") << "5"
                                 << "Version x.x (Release x Build 5)";
        QTest::newRow("no resource") << "x.x.x.x"
                                     << "Version x.x (Release x Build x)";
        // "1..2." splits into 1, empty, 2, empty, so the minor number and the build show x.
        QTest::newRow("empty parts") << "1..2."
                                     << "Version 1.x (Release 2 Build x)";
    }
    void versionCaptions() {
        QFETCH(QString, version);
        QFETCH(QString, caption);
        QCOMPARE(FormatVersionCaption(QString::fromLatin1(kDefaultVersionMask), version), caption);
    }

    void theVersionLabelShowsTheBuildsVersion() {
        // The build's version must have four fields for the label's default text.
        const QStringList parts = ProgramVersionText().split(QLatin1Char('.'));
        QCOMPARE(parts.size(), 4);
        TVersionLabel label;
        QCOMPARE(label.text(), QStringLiteral("Version %1.%2 (Release %3 Build %4)")
                                   .arg(parts[0], parts[1], parts[2], parts[3]));
        // A mask with %s places changes the text at once: fields a.b.c.d give a.b.c-d.
        label.SetMask(QStringLiteral("%s.%s.%s-%s"));
        QCOMPARE(label.text(), parts.mid(0, 3).join(QLatin1Char('.')) + "-" + parts[3]);
    }

    // The HyperType text decides what a click opens. Support: adds mailto: in front, Homepage:
    // opens the text as it is, and Other: opens nothing, so only two links are recorded.
    void theAboutLinkOpensMailOrPage() {
        TAboutBox box;
        box.HyperLink->setText(QStringLiteral("help@example.org"));
        box.HyperType->setText(QStringLiteral("Support:"));
        box.HyperLinkClick();
        box.HyperType->setText(QStringLiteral("Homepage:"));
        box.HyperLink->setText(QStringLiteral("https://example.org/tavrio"));
        box.HyperLinkClick();
        box.HyperType->setText(QStringLiteral("Other:"));
        box.HyperLinkClick();
        QCOMPARE(FOpened, (QStringList{"mailto:help@example.org", "https://example.org/tavrio"}));
    }

    void theAboutBoxShowsItsTexts() {
        TModalAnswers answers;
        TAboutBoxDialog about;
        about.ProductName = QStringLiteral("Tavrio");
        about.Copyright = QStringLiteral("Copyright 2026");
        about.HyperType = QStringLiteral("Support:");
        about.URL = QStringLiteral("support@example.org");
        QString shownProduct;
        QString shownLink;
        // The handler plays the user: it reads the labels while the dialog is shown and then
        // accepts it.
        answers.Handlers[QStringLiteral("AboutBox")] = [&](QDialog& dialog) {
            shownProduct = Find<QLabel>(&dialog, "ProductName")->text();
            shownLink = Find<QLabel>(&dialog, "HyperLink")->text();
            return int(QDialog::Accepted);
        };
        // Execute returns true when the dialog is accepted.
        QVERIFY(about.Execute());
        QCOMPARE(shownProduct, QStringLiteral("Tavrio"));
        QCOMPARE(shownLink, QStringLiteral("support@example.org"));
        // After Execute the about object holds no window.
        QVERIFY(!about.Window());
    }

    void linkFailuresAreNamed() {
        TCapturedMessages messages;
        // A missing file and a link that no handler takes both return false. Each gives its own
        // message, in that order.
        QVERIFY(!THyperLink::OpenLink(FDir.filePath(QStringLiteral("missing.pdf"))));
        QVERIFY(!THyperLink::OpenLink(QStringLiteral("nohandler:x")));
        QCOMPARE(messages.Messages,
                 (std::vector<std::string>{
                     "The specified file was not found.",
                     "There is no application associated with the given filename extension."}));

        THyperLink link;
        link.SetURL(QStringLiteral("https://example.org"));
        // A click hands the URL to the opener and marks the link as visited.
        QTest::mouseClick(&link, Qt::LeftButton);
        QCOMPARE(FOpened.last(), QStringLiteral("https://example.org"));
        QVERIFY(link.Visited());
    }

    // Every press of Help without the help folder: one line in exception.log, nothing shown;
    // once the folder is there, it is found once and the topic shows.
    void helpIsFoundOnceAndItsAbsenceIsLogged() {
        TCapturedMessages messages;
        TDataOperator data;
        TLogonDlg dialog(data);
        dialog.show();
        auto* help = Find<QPushButton>(&dialog, "btnHelp");

        // A folder that does not exist, so help cannot be found.
        SetHelpSearchFolders({FDir.filePath(QStringLiteral("nowhere"))});
        QTest::mouseClick(help, Qt::LeftButton);
        QTest::mouseClick(help, Qt::LeftButton);
        // Splitting two log lines at '\n' leaves three parts; the last is empty, after the final
        // newline.
        const QList<QByteArray> lines = ReadAll(LogFile()).split('\n');
        QCOMPARE(lines.size(), 3);
        for (int i = 0; i < 2; ++i) {
            // Each line ends in '\r' because the log writes CR LF line ends. The text up to "]" is
            // not checked.
            QVERIFY2(lines[i].endsWith("] HHCtrl.OCX not installed! HTMLHELP cannot displayed!\r"),
                     lines[i].constData());
        }
        // Nothing is shown to the user when the help folder is missing.
        QVERIFY(messages.Messages.empty());

        const int loads = HelpLoadCount();
        SetHelpSearchFolders({SourceFile("help")});
        QTest::mouseClick(help, Qt::LeftButton);
        QTest::mouseClick(help, Qt::LeftButton);
        // Two presses but only one load: the help found is kept for the next press.
        QCOMPARE(HelpLoadCount(), loads + 1);
        // This time the window is found by object name and then cast.
        auto* window = qobject_cast<THelpWindow*>([] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->objectName() == QStringLiteral("HelpWindow")) {
                    return top;
                }
            }
            return static_cast<QWidget*>(nullptr);
        }());
        QVERIFY(window);
        QCOMPARE(window->CurrentTopic(), QStringLiteral("using/logon.html"));
        QVERIFY(window->Browser()->toPlainText().contains(QStringLiteral("Logging on")));
        // The contents mark the topic shown as the reader moves.
        auto* contents = window->findChild<QTreeWidget*>(QStringLiteral("tvContents"));
        // Returns the current item's text only while that item is also selected, otherwise an
        // empty string.
        auto marked = [contents] {
            QTreeWidgetItem* item = contents->currentItem();
            return item && item->isSelected() ? item->text(0) : QString();
        };
        QCOMPARE(marked(), QStringLiteral("Logging on to a database"));
        // Home shows the index topic and moves the mark to its entry. Back returns to the logon
        // topic and its entry.
        window->findChild<QAction*>(QStringLiteral("actHome"))->trigger();
        QCOMPARE(window->CurrentTopic(), QStringLiteral("index.html"));
        QCOMPARE(marked(), QStringLiteral("Tavrio Help"));
        window->findChild<QAction*>(QStringLiteral("actBack"))->trigger();
        QCOMPARE(window->CurrentTopic(), QStringLiteral("using/logon.html"));
        QCOMPARE(marked(), QStringLiteral("Logging on to a database"));
    }

    // F1 shows the topic of the window it is pressed in; Escape closes the help window.
    void f1ShowsTheActiveWindowsTopic() {
        SetHelpSearchFolders({SourceFile("help")});
        TDataOperator data;
        uitest::TUiDatabase database(data);
        TCapturedMessages messages;
        uitest::TModalAnswers answers;
        const auto helpWindow = [] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* window = qobject_cast<THelpWindow*>(top)) {
                    return window;
                }
            }
            return static_cast<THelpWindow*>(nullptr);
        };
        const auto pressF1 = [](QWidget& window) {
            for (QShortcut* key : window.findChildren<QShortcut*>()) {
                if (key->key() == QKeySequence(QKeySequence::HelpContents)) {
                    emit key->activated();
                    return true;
                }
            }
            return false;
        };
        TLogonDlg logon(data);
        // This pressF1 returns whether the window had an F1 shortcut, so a window without one
        // fails the test.
        QVERIFY(pressF1(logon));
        QCOMPARE(helpWindow()->CurrentTopic(), QStringLiteral("using/logon.html"));

        TMainForm main(data, false);
        main.Actions().Content->trigger();
        // With no child window open, the Content action shows the index topic.
        QCOMPARE(helpWindow()->CurrentTopic(), QStringLiteral("index.html"));
        QCOMPARE(main.Actions().Content->shortcut(), QKeySequence(QKeySequence::HelpContents));
        main.show();
        // The topic follows the active child: the import topic first, then the query topic once
        // the query window opens over it.
        main.OpenChildWindow([&data] { return new TXlsLoadForm(data); }, QStringLiteral("Import"))
            ->show();
        main.Actions().Content->trigger();
        QCOMPARE(helpWindow()->CurrentTopic(), QStringLiteral("using/import.html"));
        main.OpenChildWindow([&data] { return new TSqlForm(data); }, QStringLiteral("Query"))
            ->show();
        main.Actions().Content->trigger();
        QCOMPARE(helpWindow()->CurrentTopic(), QStringLiteral("using/query.html"));

        TConfig dialect(data);
        TImportWizard wizard(dialect);
        // F1 on the wizard's third page gives the wizard topic.
        QVERIFY(pressF1(wizard.Page3()));
        QCOMPARE(helpWindow()->CurrentTopic(), QStringLiteral("using/wizard.html"));

        THelpWindow* window = helpWindow();
        QVERIFY(window->isVisible());
        // Escape is one of the help window's shortcuts. Emitting it hides the window, and the
        // pointer is still used to check that.
        for (QShortcut* key : window->findChildren<QShortcut*>()) {
            if (key->key() == QKeySequence(Qt::Key_Escape)) {
                emit key->activated();
            }
        }
        QVERIFY(!window->isVisible());
    }

    // The notice for a file that does not open: the error (also the message label's accessible
    // description), what it means on this platform, focus on OK, and a link to the help topic on
    // file formats.
    void theFileNoticeSaysWhatIsTrueHere() {
        SetHelpSearchFolders({SourceFile("help")});
        TProviderNoticeDlg notice;
        TModalAnswers answers;
        QWidget* focused = nullptr;
        // Records which widget has focus while the dialog is shown, then accepts the dialog.
        answers.Handlers[QStringLiteral("ProviderNoticeDlg")] = [&focused](QDialog& dialog) {
            focused = dialog.focusWidget();
            return static_cast<int>(QDialog::Accepted);
        };
        const std::string error =
            "The file /data/book.xlsx is damaged: its workbook part is missing";
        // The notice goes through the service, yet its texts are read from notice below, so the
        // service shows this dialog object.
        ProviderNoticeService().ShowNotice(error);
        QCOMPARE(answers.Shown, QStringList{QStringLiteral("ProviderNoticeDlg")});
        QCOMPARE(notice.windowTitle(), QStringLiteral("Message"));
        QCOMPARE(notice.lblMessage()->text(), ToQString(error));
        QCOMPARE(notice.lblMessage()->accessibleDescription(), ToQString(error));
        QVERIFY(focused != nullptr);
        QCOMPARE(focused->objectName(), QStringLiteral("btnOK"));
        const QString hint = Find<QLabel>(&notice, "lblHint")->text();
        // The hint must speak of the built-in reader and must not mention the other program.
        QVERIFY2(hint.contains(QStringLiteral("built-in reader")) && !hint.contains("Office"),
                 qPrintable(hint));
        auto* link = Find<THyperLink>(&notice, "lnkFileFormats");
        QTest::mouseClick(link, Qt::LeftButton);
        THelpWindow* window = nullptr;
        // Keeps the last help window found among the top-level windows.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* help = qobject_cast<THelpWindow*>(top)) {
                window = help;
            }
        }
        QVERIFY(window);
        QCOMPARE(window->CurrentTopic(), QStringLiteral("using/file-formats.html"));
    }

    // The server's topics: Help on the logon dialog's Server tab shows the server logon; both
    // topics are in the contents page and lead back to it and to each other.
    void theServerTopicsAreShownAndLinked() {
        SetHelpSearchFolders({SourceFile("help")});
        TDataOperator data;
        TLogonDlg logon(data);
        // Switching the dialog to the server kind changes which topic Help shows.
        logon.SetKind(TLogonDlg::ServerDatabase);
        QTest::mouseClick(Find<QPushButton>(&logon, "btnHelp"), Qt::LeftButton);
        THelpWindow* window = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* help = qobject_cast<THelpWindow*>(top)) {
                window = help;
            }
        }
        QVERIFY(window);
        QCOMPARE(window->CurrentTopic(), QStringLiteral("using/server.html"));

        const QByteArray index = ReadAll(SourceFile("help/index.html"));
        // For each server topic: its file, the page it must link to, and its title.
        const struct {
            const char* File;
            const char* Link;
            const char* Title;
        } topics[] = {{"help/using/server.html", "load-options.html", "Logging on to a server"},
                      {"help/using/load-options.html", "server.html", "Load options"}};
        for (const auto& topic : topics) {
            const QByteArray page = ReadAll(SourceFile(topic.File));
            QVERIFY2(page.contains(QByteArray("<title>") + topic.Title + "</title>"), topic.File);
            QVERIFY2(page.contains("href=\"../index.html\""), topic.File);
            QVERIFY2(page.contains(QByteArray("href=\"") + topic.Link + "\""), topic.File);
            // topic.File + 5 skips "help/", because index.html links relative to its own folder:
            // "help/using/server.html" becomes "using/server.html".
            QVERIFY2(index.contains(QByteArray("href=\"") + (topic.File + 5) + "\""), topic.File);
        }
    }

    void aHelpFolderWithoutItsIndexIsNotLoaded() {
        // The folder exists but holds no index.html.
        QVERIFY(QDir(FDir.path()).mkpath(QStringLiteral("empty-help")));
        SetHelpSearchFolders({FDir.filePath(QStringLiteral("empty-help"))});
        // Without its index the help folder is not loaded, and ShowHtmlHelp throws.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 ShowHtmlHelp(nullptr, HelpPath(QStringLiteral("/index.html"))));
    }
};

// Defines main for this test class.
TAVRIO_UI_TEST_MAIN(HelpAndAboutTest)
#include "HelpAndAboutTest.moc"
