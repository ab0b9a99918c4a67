/*
 * Runs the registered screenshots against a demo Access database built in a home folder of the
 * run's own. RegisterShot appends each shot to a static list that main walks in order, passing
 * every shot one shared TShotContext that holds the output folder, the Documents folder and the
 * database path. Before each shot the modal runner is reset to reject at once, and after it every
 * visible top-level window except the notice and logon dialogs is closed. Each saved file's path
 * is printed to stdout, and a failed shot makes the exit code 1.
 */
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

#include "database/DataOperator.h"
#include "ui/common/Application.h"
#include "ui/common/Dialogs.h"
#include "ui/common/QtServices.h"
#include "ui/common/QtText.h"
#include "ui/database/LogonDlg.h"
#include "ui/database/ProviderNoticeDlg.h"
#include "ui/screenshots/Screenshots.h"
#include "ui/shell/WindowClasses.h"

namespace tavrio::shots {

namespace {

// A function-local static, so registrations made during static initialization in other translation
// units find the list constructed, whatever order those units initialize in.
std::vector<std::pair<const char*, TShot>>& Shots() {
    static std::vector<std::pair<const char*, TShot>> shots;
    return shots;
}

}  // namespace

int RegisterShot(const char* name, TShot shot) {
    Shots().emplace_back(name, std::move(shot));
    // The returned count is the list's new size: the third registration returns 3.
    return static_cast<int>(Shots().size());
}

void TShotContext::Settle(int ms) const {
    QElapsedTimer timer;
    timer.start();
    // Pumps events in slices of at most 20 ms until ms have passed, so pending paints and timers
    // run before a grab.
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

void TShotContext::Save(QWidget* widget, const QString& name) const {
    Settle();
    const QString file = QDir(OutDir).filePath(name);
    // Grabs the whole top-level window holding the widget. Printing the path lets the calling
    // script collect the files.
    widget->window()->grab().save(file);
    std::printf("%s\n", qPrintable(file));
    std::fflush(stdout);
}

void TShotContext::SaveScreen(const QRect& area, const QString& name) const {
    Settle();
    const QString file = QDir(OutDir).filePath(name);
    // Grabs from the screen instead of a widget, so separate popups such as a completion list
    // appear too. The area is in screen coordinates.
    QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(file);
    std::printf("%s\n", qPrintable(file));
    std::fflush(stdout);
}

void WhileShown(const std::function<void(QDialog&)>& then) {
    // Shows the dialog non-modally for then to shoot, hides it and answers Rejected, so the code
    // that opened it carries on. The runner stays installed until the next SetModalRunner, which
    // main makes before each shot.
    SetModalRunner([then](QDialog& dialog) {
        dialog.show();
        then(dialog);
        dialog.hide();
        return static_cast<int>(QDialog::Rejected);
    });
}

QString TShotContext::Document(const QString& name) const {
    return QDir(WorkFolder).filePath(name);
}

QString TShotContext::Source(const QString& relative) {
    // TAVRIO_SOURCE_DIR is a compile-time string, so examples are read from the source tree.
    return QDir(QStringLiteral(TAVRIO_SOURCE_DIR)).filePath(relative);
}

}  // namespace tavrio::shots

// tavrio-screenshots OUTDIR [SHOT...]: runs every shot (or the named ones) and saves its PNGs.
int main(int argc, char** argv) {
    using namespace tavrio;
    TApplication application(argc, argv);
    application.setWindowIcon(QIcon(QStringLiteral(":/tavrio/tavrio.svg")));
    InstallQtServices();
    // Drops the program name: the first remaining argument is the output folder, and any others
    // name the shots to run.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: tavrio-screenshots OUTDIR [SHOT...]\n");
        return 2;
    }
    TDataOperator data;
    shots::TShotContext context(data);
    context.OutDir = QDir(arguments.takeFirst()).absolutePath();
    QDir().mkpath(context.OutDir);
    // A home of the run's own: file dialogs and boxes show its Documents folder. The script
    // names one at the same path each run (TAVRIO_SHOT_HOME), so a shot changes only when its
    // window does; without it a temporary folder serves.
    QTemporaryDir temporaryHome(QDir(QDir::tempPath()).filePath(QStringLiteral("home-XXXXXX")));
    const QString fixedHome = qEnvironmentVariable("TAVRIO_SHOT_HOME");
    const QString home = fixedHome.isEmpty() ? temporaryHome.path() : fixedHome;
    qputenv("HOME", QFile::encodeName(home));
    // The settings too (recent logons, the load option, window sizes): never the user's own.
    qunsetenv("XDG_CONFIG_HOME");
    QDir(home).mkpath(QStringLiteral("Documents"));
    context.WorkFolder = QDir(home).filePath(QStringLiteral("Documents"));
    // QFile::copy leaves an existing target untouched, so with a fixed home kept from an earlier
    // run the copies already there stay.
    for (const char* demo : {"demo.xls", "demo.xlsx", "demo.xlf", "demo-xlsx.xlf"}) {
        const QString name = QString::fromLatin1(demo);
        QFile::copy(shots::TShotContext::Source(QStringLiteral("examples/") + name),
                    context.Document(name));
    }
    // Relative paths used by the shots resolve in Documents.
    QDir::setCurrent(context.WorkFolder);
    context.Database = context.Document(QStringLiteral("demo.mdb"));

    // These two live for the whole run, and the closing loop below skips them by address.
    TProviderNoticeDlg notice;
    TLogonDlg logon(data);
    RegisterWindowClasses();
    try {
        // Any failure while building the demo database ends the program with exit code 1 before
        // any shot runs.
        data.CreateMdbFile(ToUtf8(context.Database), "", "");
        TNameValueList params;
        params.SetValue("database", ToUtf8(context.Database));
        data.LogonWithParams(params);
        data.ExecuteSql(
            "create table [People] ([ID] Long not null CONSTRAINT pk_People PRIMARY KEY, "
            "[Full Name] Text(50), [Born] DateTime, [Salary] Currency, [Active] YesNo, "
            "[Code] Text(10))");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "demo database: %s\n", e.what());
        return 1;
    }

    // No shot waits on a modal dialog: one that is not the shot's subject is answered at once.
    const auto answerAtOnce = [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
    int failures = 0;
    // With names given, only the listed shots run, still in registration order. A name matching no
    // shot runs nothing.
    for (const auto& [name, shot] : shots::Shots()) {
        if (!arguments.isEmpty() && !arguments.contains(QString::fromLatin1(name))) {
            continue;
        }
        // Reset before every shot, because WhileShown replaces the runner for the rest of the shot
        // that calls it.
        SetModalRunner(answerAtOnce);
        try {
            // A std::exception from a shot is reported and counted, and the next shot still runs.
            shot(context);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", name, e.what());
            ++failures;
        }
        // Closes whatever a shot left visible, so the next shot starts without stray windows.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window != &notice && window != &logon) {
                window->close();
            }
        }
    }
    data.Logoff();
    return failures == 0 ? 0 : 1;
}
