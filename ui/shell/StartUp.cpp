#include "ui/shell/StartUp.h"

#include <QIcon>
#include <cstdio>
#include <string>
#include <vector>

#include "database/DataOperator.h"
#include "ui/common/Application.h"
#include "ui/common/QtServices.h"
#include "ui/common/QtText.h"
#include "ui/database/LogonDlg.h"
#include "ui/database/ProviderNoticeDlg.h"
#include "ui/shell/BatchStyle.h"
#include "ui/shell/CommandLine.h"
#include "ui/shell/Display.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/ProgramArguments.h"
#include "ui/shell/RuntimeFolder.h"
#include "ui/shell/VersionLabel.h"
#include "ui/shell/WindowClasses.h"

namespace tavrio {

int RunProgram(int argc, char** argv) {
    // What the command line asks is read before anything else: the help, the version and a
    // refusal need neither a display nor the window library.
    const TProgramArguments request =
        ReadProgramArguments(std::vector<std::string>(argv + 1, argv + argc));
    using TKind = TProgramArguments::TKind;
    switch (request.Kind) {
        case TKind::Help:
            std::fputs(ProgramHelpText(), stdout);
            return 0;
        case TKind::Version:
            std::printf("tavrio %s\n", ToUtf8(ProgramVersionText()).c_str());
            return 0;
        case TKind::Refused:
            std::fprintf(stderr, "%s\n%s", request.Refusal.c_str(), ProgramUsageLine());
            return 2;
        case TKind::Interactive:
        case TKind::Unattended:
            break;
    }
    const bool unattended = request.Kind == TKind::Unattended;
    // The window platform is fixed when the application object is made: an unattended run
    // needs no display, and without one an interactive start ends with a word on stderr
    // instead of the toolkit's abort.
    if (unattended || !request.PlatformGiven) {
        if (const auto exitCode = ChooseWindowPlatform(unattended)) {
            return *exitCode;
        }
    }
    // Outlives the application object, which may keep files in it until its end.
    const TPrivateRuntimeFolder runtimeFolder;

    // 1. The application and its title, the caption of every message box. It takes Qt's own
    // options (-style, -reverse, ...) out of the command line.
    TApplication application(argc, argv);
    if (!unattended) {
        application.setWindowIcon(QIcon(QStringLiteral(":/tavrio/tavrio.svg")));
    } else {
        // An unattended run shows no window: its icons are never painted.
        QApplication::setStyle(new TBatchStyle);
    }
    InstallQtServices();

    // 2. The provider notice, 3. the data operator, 4. the logon dialog. The data operator is
    // the program's only one: everything below works on it, and it is destroyed after them.
    TProviderNoticeDlg notice;
    TDataOperator data;
    TLogonDlg logon(data);
    RegisterWindowClasses();

    // 5. The main window; started for the user it runs Logon before it is shown.
    TMainForm mainForm(data, !unattended);

    // 6. The unattended run, when there are name=value arguments.
    if (unattended) {
        QStringList arguments;
        for (const std::string& argument : request.RunArguments) {
            arguments.append(QString::fromLocal8Bit(argument));
        }
        if (const auto exitCode = RunCommandLine(data, mainForm, arguments)) {
            return *exitCode;
        }
        return 2;
    }

    // 7. The message loop; the files of the command line open once the window is shown.
    QStringList files;
    for (const std::string& file : request.Files) {
        files.append(QString::fromLocal8Bit(file));
    }
    mainForm.OpenWhenShown(files);
    mainForm.show();
    return application.exec();
}

}  // namespace tavrio
