// The real program started for a user on an X display (a virtual one), with Qt's own options on
// its command line: it shows its logon dialog, as without them.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include "support/UiTestSupport.h"

namespace {

// A virtual X server on a display of its own, stopped at the end.
class TVirtualDisplay {
public:
    TVirtualDisplay() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            return;
        }
        for (int attempt = 0; attempt < 20 && FName.isEmpty(); ++attempt) {
            const int number =
                100 + static_cast<int>((QCoreApplication::applicationPid() + attempt * 7) % 800);
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
            if (QFile::exists(socket) ||
                QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))) {
                continue;
            }
            FServer.start(xvfb, {QStringLiteral(":%1").arg(number), QStringLiteral("-screen"),
                                 QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                 QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!FServer.waitForStarted(10000)) {
                continue;
            }
            // Ready when its socket is there; gone at once when the display was taken.
            for (int wait = 0; wait < 300 && FServer.state() == QProcess::Running; ++wait) {
                if (QFile::exists(socket)) {
                    FName = QStringLiteral(":%1").arg(number);
                    break;
                }
                FServer.waitForFinished(100);
            }
            if (FName.isEmpty()) {
                FServer.kill();
                FServer.waitForFinished();
            }
        }
    }
    ~TVirtualDisplay() {
        FServer.terminate();
        if (!FServer.waitForFinished(10000)) {
            FServer.kill();
            FServer.waitForFinished();
        }
    }
    QString Name() const { return FName; }

private:
    QProcess FServer;
    QString FName;
};

// The names of the display's windows (xwininfo's tree).
QString WindowTree(const QString& display) {
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-display"), display,
                                            QStringLiteral("-root"), QStringLiteral("-tree")});
    info.waitForFinished(10000);
    return QString::fromLocal8Bit(info.readAllStandardOutput());
}

}  // namespace

class ProgramWindowTest : public QObject {
    Q_OBJECT

private slots:
    void qtOptionsShowTheLogonDialog_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("-style Fusion") << QStringList{"-style", "Fusion"};
        QTest::newRow("-reverse") << QStringList{"-reverse"};
        QTest::newRow("-stylesheet FILE") << QStringList{"-stylesheet", "plain.qss"};
    }

    void qtOptionsShowTheLogonDialog() {
        QFETCH(QStringList, options);
        if (QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty()) {
            QSKIP("xwininfo is not installed");
        }
        TVirtualDisplay display;
        if (display.Name().isEmpty()) {
            QSKIP("no virtual X server could start");
        }
        QTemporaryDir home;
        QFile sheet(home.filePath(QStringLiteral("plain.qss")));
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        sheet.write("QDialog { background: white; }\n");
        sheet.close();

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME", "SESSION_MANAGER"}) {
            environment.remove(QString::fromLatin1(name));
        }
        environment.insert(QStringLiteral("DISPLAY"), display.Name());
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("0"));
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(home.path());
        program.start(QStringLiteral(TAVRIO_PROGRAM), options);
        QVERIFY(program.waitForStarted(10000));

        // The dialog is there once the display lists a window with its caption; a program that
        // took the options for an unattended run shows nothing (and ends, or never does).
        bool shown = false;
        for (int wait = 0; wait < 600 && !shown && program.state() == QProcess::Running; ++wait) {
            shown =
                WindowTree(display.Name()).contains(QStringLiteral("Open Access File - Tavrio"));
            if (!shown) {
                program.waitForFinished(100);
            }
        }
        const bool running = program.state() == QProcess::Running;
        program.kill();
        program.waitForFinished();
        QVERIFY2(shown, qPrintable(QString::fromLocal8Bit(program.readAllStandardError())));
        QVERIFY(running);
    }
};

TAVRIO_UI_TEST_MAIN(ProgramWindowTest)
#include "ProgramWindowTest.moc"
