/*
 * Builds a small modal dialog holding a save-file name edit and a Unicode check box; its owner
 * reads FileName and Unicode after Execute returns true. Execute clears FResult before showing the
 * dialog, and only OKBtnClick sets it, so Cancel and the close box both give false.
 */
#include "ui/import/SaveSqlDlg.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/UiServices.h"
#include "ui/common/Dialogs.h"
#include "ui/common/FileNameEdit.h"
#include "ui/common/Guarded.h"

namespace tavrio {

TSaveSqlDlg::TSaveSqlDlg(QWidget* parent)
    : QDialog(parent), FSqlFile(new TFileNameEdit(this)), FUnicode(new QCheckBox(this)) {
    setObjectName(QStringLiteral("SaveSqlDlg"));
    setWindowTitle(tr("Save To Sql File"));
    setAccessibleName(windowTitle());

    auto* label = new QLabel(tr("Sql File"), this);
    label->setObjectName(QStringLiteral("lblSqlFile"));
    FSqlFile->SetNames(QStringLiteral("edtSqlFile"), label->text());
    FSqlFile->SetDialogKind(TFileDialogRequest::TKind::Save);
    FSqlFile->SetDialogCaption(tr("Sql File"));
    FSqlFile->SetDefaultExtension(QStringLiteral("sql"));
    FSqlFile->SetFilter(QStringLiteral("Sql files (*.sql)|*.sql"));
    FSqlFile->setMinimumWidth(260);
    label->setBuddy(FSqlFile->Edit());

    FUnicode->setObjectName(QStringLiteral("chkUnicode"));
    FUnicode->setText(tr("Use Unicode Encode"));
    FUnicode->setAccessibleName(FUnicode->text());

    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setAccessibleName(ok->text());
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    cancel->setAccessibleName(cancel->text());
    // Enter stays with OK, the default button.
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, Guarded([this] { OKBtnClick(); }));
    connect(cancel, &QPushButton::clicked, this, Guarded([this] { CancelBtnClick(); }));

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("bvlFrame"));
    bevel->setFrameShape(QFrame::StyledPanel);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(label);
    fileRow->addWidget(FSqlFile, 1);
    auto* inner = new QVBoxLayout(bevel);
    inner->addLayout(fileRow);
    inner->addWidget(FUnicode);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bevel);
    layout->addLayout(buttons);
    // The height is fixed at what the contents need; only the width can change.
    setFixedHeight(sizeHint().height());
}

QString TSaveSqlDlg::FileName() const {
    return FSqlFile->FileName();
}

void TSaveSqlDlg::SetFileName(const QString& fileName) {
    FSqlFile->SetFileName(fileName);
}

bool TSaveSqlDlg::Unicode() const {
    return FUnicode->isChecked();
}

bool TSaveSqlDlg::Execute() {
    // Without this reset, closing by the close box after an earlier OK would still return true.
    FResult = false;
    ExecModal(*this);
    return FResult;
}

void TSaveSqlDlg::OKBtnClick() {
    // A name of blanks such as "   " trims to empty: the message is shown and the dialog stays
    // open with the name edit focused.
    if (FSqlFile->FileName().trimmed().isEmpty()) {
        ShowMessage("Please input Sql file name.");
        FSqlFile->Edit()->setFocus();
        return;
    }
    FResult = true;
    accept();
}

void TSaveSqlDlg::CancelBtnClick() {
    FResult = false;
    reject();
}

}  // namespace tavrio
