// The program's frame: logon dialog, main window with the start-a-task dialog, about box, help.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "ui/common/Dialogs.h"
#include "ui/common/FileNameEdit.h"
#include "ui/common/HtmlHelp.h"
#include "ui/common/QtText.h"
#include "ui/database/LogonDlg.h"
#include "ui/database/ProviderNoticeDlg.h"
#include "ui/screenshots/Screenshots.h"
#include "ui/shell/AboutBox.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/StartTaskDlg.h"

using namespace tavrio;
using tavrio::shots::WhileShown;

// The logon dialog on the run's own data operator, with the demo database in the file box and a
// sample user and password typed in. It is shown without exec, so Save grabs it at once.
TAVRIO_SCREENSHOT(LogonDialog) {
    TLogonDlg dialog(context.Data);
    dialog.edtMdbFile()->SetFileName(context.Database);
    dialog.edUsername()->setText(QStringLiteral("admin"));
    dialog.edPassword()->setText(QStringLiteral("secret"));
    dialog.show();
    context.Save(&dialog, QStringLiteral("logon-dialog.png"));
}

TAVRIO_SCREENSHOT(ProviderNotice) {
    TProviderNoticeDlg notice;
    notice.lblMessage()->setText(QStringLiteral(
        "The file \"/home/user/orders.accdb\" is in the original Access format, which this "
        "program cannot open."));
    // adjustSize lets the notice fit its longer sample message before it is grabbed.
    notice.adjustSize();
    notice.show();
    context.Save(&notice, QStringLiteral("provider-notice.png"));
}

// Takes two pictures: the main window alone, then the main window with the start-a-task dialog
// over it.
TAVRIO_SCREENSHOT(MainWindow) {
    TMainForm mainForm(context.Data, false);
    mainForm.SetLoggedOnActions();
    mainForm.show();
    context.Save(&mainForm, QStringLiteral("main-window.png"));

    TStartTaskDlg start({}, &mainForm);
    start.show();
    // Puts the dialog's centre on the main window's centre. For example, a window centred at
    // (500,400) and a 300×200 dialog, whose rect centre is (149,99), give a top-left of (351,301).
    start.move(mainForm.geometry().center() - start.rect().center());
    context.Settle(300);
    // The dialog is a window of its own, so the screen area under the main window's frame is saved
    // instead of the main window widget. The 300 ms settle lets the dialog paint at its new place.
    context.SaveScreen(mainForm.frameGeometry(), QStringLiteral("main-window-start-task.png"));
}

TAVRIO_SCREENSHOT(AboutBox) {
    TMainForm mainForm(context.Data, false);
    mainForm.show();
    // This must be set before trigger: the About action shows the box modally, and only the
    // handler saves it and lets it close, so trigger returns.
    WhileShown([&](QDialog& dialog) {
        if (dialog.objectName() == QStringLiteral("AboutBox")) {
            context.Save(&dialog, QStringLiteral("about-box.png"));
        }
    });
    mainForm.Actions().About->trigger();
}

TAVRIO_SCREENSHOT(HelpWindow) {
    // Help pages are looked up in the repository's help folder, so the page comes from the source
    // tree.
    SetHelpSearchFolders({shots::TShotContext::Source(QStringLiteral("help"))});
    ShowHtmlHelp(nullptr, HelpPath(QStringLiteral("/using/logon.html")));
    // The help window is found by object name among the top-level windows; if there is none,
    // nothing is saved.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QStringLiteral("HelpWindow")) {
            context.Save(window, QStringLiteral("help-window.png"));
        }
    }
}
