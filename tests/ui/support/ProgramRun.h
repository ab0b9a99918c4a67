#pragma once

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The built programs started by the widget tests, each run waited for (at most a minute).
namespace tavrio::uitest {

struct TProgramRun {
    int ExitCode = -1;  // -1 when the program crashed or was killed
    bool Finished = false;
    QString Out;
    QString Err;
};

// Runs a program without a display, as cron or ssh starts it: DISPLAY, WAYLAND_DISPLAY,
// QT_QPA_PLATFORM and XDG_RUNTIME_DIR are removed from its environment, so the program must
// choose its platform and cope without a runtime folder itself; TAVRIO_PASSWORD is removed too
// and reaches the program only through `extra`.
inline TProgramRun Start(const QString& program, const QStringList& arguments,
                         const QString& folder = QString(),
                         const QMap<QString, QString>& extra = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR", "TAVRIO_PASSWORD"}) {
        environment.remove(QString::fromLatin1(name));
    }
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        environment.insert(it.key(), it.value());
    }
    process.setProcessEnvironment(environment);
    if (!folder.isEmpty()) {
        process.setWorkingDirectory(folder);
    }
    process.start(program, arguments);
    TProgramRun run;
    run.Finished = process.waitForFinished(60000);
    if (!run.Finished) {
        process.kill();
        process.waitForFinished();
    }
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// tavrio-cli with these arguments.
inline TProgramRun Cli(const QStringList& arguments) {
    return Start(QStringLiteral(TAVRIO_CLI), arguments);
}

}  // namespace tavrio::uitest
