/*
 * Turns a hyperlink label into the link to a run's reject workbook. ShowRejects takes the file
 * name and rejected row count from the loader and words the text for a run or a Check. It keeps
 * the path in FFile for the click handler. OpenRejects opens that file; when the file is gone or
 * nothing opens it, a message or a dialog says so and offers the folder or the path.
 */
#include "ui/import/RejectsLink.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include "engine/DataLoader.h"
#include "platform/UiServices.h"
#include "ui/common/Dialogs.h"
#include "ui/common/QtText.h"

namespace tavrio {

TRejectsLink::TRejectsLink(QWidget* parent) : THyperLink(parent) {
    setObjectName(QStringLiteral("lblRejects"));
    setAccessibleName(tr("Rejected rows"));
    setVisible(false);
    SetOnClick([this] { OpenRejects(); });
}

void TRejectsLink::ShowRejects(const TDataLoader& loader, bool check) {
    const QString file = ToQString(loader.GetRejectsFile());
    // An empty rejects file name means the run wrote none, so the link is hidden.
    if (file.isEmpty()) {
        setVisible(false);
        return;
    }
    const std::int32_t rows = loader.GetRejectedRows();
    const QString name = QFileInfo(file).fileName();
    QString text;
    if (check) {
        // One row gets its own wording; 12 rows after a Check read "12 rows would fail: open"
        // followed by the file's name without its folder.
        text = rows == 1 ? tr("1 row would fail: open %1").arg(name)
                         : tr("%1 rows would fail: open %2").arg(rows).arg(name);
    } else {
        text = rows == 1 ? tr("1 row failed: open %1").arg(name)
                         : tr("%1 rows failed: open %2").arg(rows).arg(name);
    }
    setText(text);
    setAccessibleName(text);
    SetURL(file);
    FFile = file;
    setVisible(true);
}

void TRejectsLink::OpenRejects() {
    const QFileInfo info(FFile);
    // The file may have been moved or deleted since the run.
    if (!info.isFile()) {
        ShowMessage(ToUtf8(tr("The reject workbook %1 is no longer there.").arg(FFile)));
        return;
    }
    if (OpenLinkQuietly(info.absoluteFilePath())) {
        return;
    }
    // NoButton leaves only the three buttons added below.
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(kApplicationTitle),
                    tr("No program on this computer opens %1, the workbook of the rows that "
                       "failed. Open its folder, or copy its path to open it in a spreadsheet "
                       "program.")
                        .arg(info.absoluteFilePath()),
                    QMessageBox::NoButton, window());
    box.setObjectName(QStringLiteral("dlgNoProgram"));
    box.setAccessibleName(tr("No program for the reject workbook"));
    QPushButton* folder = box.addButton(tr("Open Folder"), QMessageBox::ActionRole);
    folder->setObjectName(QStringLiteral("btnOpenFolder"));
    folder->setAccessibleName(folder->text());
    QPushButton* copy = box.addButton(tr("Copy Path"), QMessageBox::ActionRole);
    copy->setObjectName(QStringLiteral("btnCopyPath"));
    copy->setAccessibleName(copy->text());
    QPushButton* close = box.addButton(QMessageBox::Close);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setAccessibleName(tr("Close"));
    ExecModal(box);
    // Close, or the dialog's close box, does nothing further.
    if (box.clickedButton() == folder) {
        if (!OpenLinkQuietly(info.absolutePath())) {
            ShowMessage(
                ToUtf8(tr("The folder %1 could not be opened either.").arg(info.absolutePath())));
        }
    } else if (box.clickedButton() == copy) {
        QGuiApplication::clipboard()->setText(info.absoluteFilePath());
    }
}

}  // namespace tavrio
