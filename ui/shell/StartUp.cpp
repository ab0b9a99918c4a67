#include "ui/shell/StartUp.h"

#include <QIcon>

#include "database/DataOperator.h"
#include "ui/common/Application.h"
#include "ui/common/QtServices.h"
#include "ui/database/LogonDlg.h"
#include "ui/database/ProviderNoticeDlg.h"
#include "ui/shell/BatchStyle.h"
#include "ui/shell/RuntimeFolder.h"
#include "ui/shell/CommandLine.h"
#include "ui/shell/Display.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/WindowClasses.h"

namespace tavrio {

int RunProgram(int argc, char** argv) {
    // The window platform is fixed when the application object is made: an unattended run
    // needs no display, and without one an interactive start ends with a word on stderr
    // instead of the toolkit's abort.
    if (const auto exitCode = ChooseWindowPlatform(argc)) {
        return *exitCode;
    }
    // Outlives the application object, which may keep files in it until its end.
    const TPrivateRuntimeFolder runtimeFolder;

    // 1. The application and its title, the caption of every message box.
    TApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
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

    // 5. The main window; without parameters it runs Logon before it is shown.
    TMainForm mainForm(data, arguments.isEmpty());

    // 6. The unattended run, when there are parameters.
    if (const auto exitCode = RunCommandLine(data, mainForm, arguments)) {
        return *exitCode;
    }

    // 7. The message loop.
    mainForm.show();
    return application.exec();
}

}  // namespace tavrio
