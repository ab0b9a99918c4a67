/*
 * Shows modal dialogs and file dialogs through replaceable runners held in function-local statics.
 * When a runner is set, it answers in place of the dialog; when it is empty, the real QDialog or
 * QFileDialog runs. ToQtFileFilter turns the program's pipe-separated filters into the form the Qt
 * file dialog takes.
 */
#include "ui/common/Dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>

namespace tavrio {

namespace {

TModalRunner& ModalRunner() {
    static TModalRunner runner;
    return runner;
}

TFileDialogRunner& FileDialogRunner() {
    static TFileDialogRunner runner;
    return runner;
}

}  // namespace

int ExecModal(QDialog& dialog) {
    if (ModalRunner()) {
        return ModalRunner()(dialog);
    }
    return dialog.exec();
}

void SetModalRunner(TModalRunner runner) {
    ModalRunner() = std::move(runner);
}

QString ToQtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    // Walks description and patterns in pairs; a trailing description without patterns is dropped.
    // For "Text|*.txt;*.csv" the patterns become "*.txt *.csv" and the entry becomes "Text (*.txt
    // *.csv)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString& name = parts[i];
        // A description holding both '(' and '*' is cut before its '(' so the patterns are not
        // shown twice: "Name (*.a)" with "*.a;*.b" gives "Name (*.a *.b)".
        result.append(
            name.contains(QLatin1Char('(')) && name.contains(QLatin1Char('*'))
                ? QStringLiteral("%1 (%2)").arg(name.left(name.indexOf('(')).trimmed(), patterns)
                : QStringLiteral("%1 (%2)").arg(name, patterns));
    }
    return result.join(QStringLiteral(";;"));
}

std::optional<QString> AskFileName(QWidget* parent, const TFileDialogRequest& request) {
    if (FileDialogRunner()) {
        return FileDialogRunner()(request);
    }
    QFileDialog dialog(parent, request.Caption);
    // Open accepts only existing files; Save accepts any name, so a new file can be given.
    dialog.setAcceptMode(request.Kind == TFileDialogRequest::TKind::Open ? QFileDialog::AcceptOpen
                                                                         : QFileDialog::AcceptSave);
    dialog.setFileMode(request.Kind == TFileDialogRequest::TKind::Open ? QFileDialog::ExistingFile
                                                                       : QFileDialog::AnyFile);
    dialog.setNameFilter(ToQtFileFilter(request.Filter));
    dialog.setDefaultSuffix(request.DefaultExtension);
    // The initial file sets both the folder opened and the name preselected; a relative name
    // resolves against the current directory.
    if (!request.InitialFile.isEmpty()) {
        const QFileInfo initial(request.InitialFile);
        dialog.setDirectory(initial.absolutePath());
        dialog.selectFile(initial.fileName());
    }
    // A dialog accepted with no file selected counts as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

void SetFileDialogRunner(TFileDialogRunner runner) {
    FileDialogRunner() = std::move(runner);
}

}  // namespace tavrio
