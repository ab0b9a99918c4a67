// Timed command for the program's start: `bench_ui_startup startup` goes through start-up as the
// program does (notice, data operator, logon dialog cancelled, main window) and prints, when the
// main window is on screen, the wall-clock time in nanoseconds since the epoch (the calling
// script subtracts its own start time, so loading the program counts). `bench_ui_startup logon
// FILE` prints the milliseconds the logon dialog's OK takes to open FILE. Run by
// bench/ui_startup.sh.
#include <QDialog>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "database/DataOperator.h"
#include "ui/common/Application.h"
#include "ui/common/Dialogs.h"
#include "ui/common/FileNameEdit.h"
#include "ui/common/QtServices.h"
#include "ui/database/LogonDlg.h"
#include "ui/database/ProviderNoticeDlg.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/WindowClasses.h"

using namespace tavrio;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_ui_startup startup | logon FILE\n");
        return 2;
    }
    const bool logonMode = std::strcmp(argv[1], "logon") == 0;
    TApplication application(argc, argv);
    InstallQtServices();
    TProviderNoticeDlg notice;
    TDataOperator data;
    TLogonDlg logon(data);
    RegisterWindowClasses();

    if (logonMode) {
        if (argc < 3) {
            return 2;
        }
        logon.edtMdbFile()->SetFileName(QString::fromLocal8Bit(argv[2]));
        const auto start = std::chrono::steady_clock::now();
        logon.btConnectClick();
        const auto took = std::chrono::steady_clock::now() - start;
        if (!data.IsConnected()) {
            std::fprintf(stderr, "logon failed\n");
            return 1;
        }
        std::printf("%.3f\n", std::chrono::duration<double, std::milli>(took).count());
        return 0;
    }

    SetModalRunner([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
    TMainForm mainForm(data, true);
    mainForm.show();
    while (!mainForm.windowHandle() || !mainForm.windowHandle()->isExposed()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCoreApplication::processEvents();
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::printf("%lld\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    return 0;
}
