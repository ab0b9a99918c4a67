/*
 * Builds a line edit with a browse button beside it. The button sends a copy of the stored
 * file-dialog request to AskFileName, with the edit's trimmed text as the initial file, and a
 * chosen name is written back into the edit. The edit's editingFinished signal is passed on as the
 * widget's own.
 */
#include "ui/common/FileNameEdit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace tavrio {

TFileNameEdit::TFileNameEdit(QWidget* parent)
    : QWidget(parent), FEdit(new QLineEdit(this)), FBrowse(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(FEdit, 1);
    layout->addWidget(FBrowse);
    FBrowse->setText(QStringLiteral("..."));
    FBrowse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    FBrowse->setToolTip(tr("Browse"));
    FBrowse->setAccessibleName(tr("Browse"));
    // Reached by Tab but not by a click, so clicking the button leaves focus in the edit.
    FBrowse->setFocusPolicy(Qt::TabFocus);
    // Focus given to the widget, for example through a label's buddy, goes to the edit.
    setFocusProxy(FEdit);
    connect(FBrowse, &QToolButton::clicked, this, &TFileNameEdit::Browse);
    connect(FEdit, &QLineEdit::editingFinished, this, &TFileNameEdit::editingFinished);
}

QString TFileNameEdit::FileName() const {
    return FEdit->text();
}

void TFileNameEdit::SetFileName(const QString& fileName) {
    FEdit->setText(fileName);
}

void TFileNameEdit::Browse() {
    // A copy, so the initial file never sticks to the stored request.
    TFileDialogRequest request = FRequest;
    request.InitialFile = FEdit->text().trimmed();
    // The dialog is parented to the top-level window rather than to this small widget.
    const auto chosen = AskFileName(window(), request);
    if (!chosen) {
        return;
    }
    FEdit->setText(*chosen);
    // setText emits no editingFinished, so listeners learn of a browsed choice through fileChosen.
    emit fileChosen(*chosen);
}

void TFileNameEdit::SetNames(const QString& name, const QString& accessibleName) {
    setObjectName(name);
    FEdit->setObjectName(name + QStringLiteral("Edit"));
    FBrowse->setObjectName(name + QStringLiteral("Browse"));
    setAccessibleName(accessibleName);
    FEdit->setAccessibleName(accessibleName);
    FBrowse->setAccessibleName(accessibleName + QStringLiteral(": browse"));
}

}  // namespace tavrio
