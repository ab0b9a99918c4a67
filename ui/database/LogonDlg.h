#pragma once

#include <QDialog>
#include <string>

#include "platform/UiServices.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tavrio {

class TDataOperator;
class TFileNameEdit;

// The logon dialog: opens an existing database file, or creates a new one and opens it, on the
// data operator's connection. Made once at start-up and reused, so its fields keep what was last
// entered; it installs itself as the logon-dialog service while it exists.
class TLogonDlg : public QDialog, public TLogonDialog {
    Q_OBJECT

public:
    enum TMode { OpenExisting = 0, CreateNew = 1 };

    // `dataOperator` must outlive the dialog.
    explicit TLogonDlg(TDataOperator& dataOperator, QWidget* parent = nullptr);
    ~TLogonDlg() override;

    // Shows the dialog modally; it closes after a successful open or on Cancel.
    void ShowLogon() override;

    // OK: checks the file name, creates the file when asked, then opens it. Failures are shown
    // (message box, provider notice) and leave the dialog open.
    void btConnectClick();
    void btnHelpClick();

    TMode Mode() const;
    void SetMode(TMode mode);
    TFileNameEdit* edtMdbFile() const { return FFile; }
    QLineEdit* edUsername() const { return FUser; }
    QLineEdit* edPassword() const { return FPassword; }

protected:
    // Closes the data operator's connection, sets the open string and opens it. Raises the
    // provider's error.
    virtual void OpenConnection(const std::string& connectionString);

private:
    TDataOperator& FOperator;
    QGroupBox* FModeBox;
    QButtonGroup* FModes;
    TFileNameEdit* FFile;
    QLineEdit* FUser;
    QLineEdit* FPassword;
};

}  // namespace tavrio
