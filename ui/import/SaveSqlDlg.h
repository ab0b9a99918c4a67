#pragma once

#include <QDialog>

class QCheckBox;

namespace tavrio {

class TFileNameEdit;

// The script file dialog, shown before a Save to Sql run: the script's file name and whether it
// is written as UTF-16LE. Made once by its import form, so both choices stay between runs.
class TSaveSqlDlg : public QDialog {
    Q_OBJECT

public:
    explicit TSaveSqlDlg(QWidget* parent = nullptr);

    QString FileName() const;
    void SetFileName(const QString& fileName);
    bool Unicode() const;
    // Clears the result flag and shows the dialog modally; the flag afterwards (true after an
    // accepted OK).
    bool Execute();

    // Refuses a name of blanks with "Please input Sql file name."; otherwise accepts.
    void OKBtnClick();
    void CancelBtnClick();

private:
    TFileNameEdit* FSqlFile;
    QCheckBox* FUnicode;
    bool FResult = false;
};

}  // namespace tavrio
