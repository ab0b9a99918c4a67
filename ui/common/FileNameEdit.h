#pragma once

#include <QString>
#include <QWidget>

#include "ui/common/Dialogs.h"

class QLineEdit;
class QToolButton;

namespace tavrio {

// A file-name edit with a browse button that opens a file dialog (through AskFileName, so
// tests can answer it).
class TFileNameEdit : public QWidget {
    Q_OBJECT

public:
    explicit TFileNameEdit(QWidget* parent = nullptr);

    // Names the widget and its parts: the edit `objectName` + "Edit", the button + "Browse"; the
    // accessible name is the text of the label that names the edit.
    void SetNames(const QString& objectName, const QString& accessibleName);
    QString FileName() const;
    void SetFileName(const QString& fileName);
    // The "Name|*.a;*.b" filter and the extension (without dot) given to a name typed without.
    void SetFilter(const QString& filter) { FRequest.Filter = filter; }
    void SetDefaultExtension(const QString& extension) { FRequest.DefaultExtension = extension; }
    void SetDialogKind(TFileDialogRequest::TKind kind) { FRequest.Kind = kind; }
    void SetDialogCaption(const QString& caption) { FRequest.Caption = caption; }
    QLineEdit* Edit() const { return FEdit; }
    QToolButton* BrowseButton() const { return FBrowse; }
    // Opens the dialog; a confirmed choice replaces the text and emits fileChosen.
    void Browse();

signals:
    // A file was chosen in the dialog.
    void fileChosen(const QString& fileName);
    // The user finished editing the text (Return or focus left it after a change).
    void editingFinished();

private:
    QLineEdit* FEdit;
    QToolButton* FBrowse;
    TFileDialogRequest FRequest;
};

}  // namespace tavrio
