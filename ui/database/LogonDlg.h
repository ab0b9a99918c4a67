#pragma once

#include <QDialog>
#include <string>

#include "platform/UiServices.h"
#include "ui/common/RecentLogons.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace tavrio {

class TDataOperator;
class TFileNameEdit;

// The logon dialog: opens an existing database file, or creates a new one and opens it, on the
// data operator's connection; or, on its Server tab, logs on to a PostgreSQL server (host, port,
// database, user and a password that is used for the logon and kept nowhere else). The databases
// of the last successful logons are offered again (RecentLogons, never with a password). Made
// once at start-up and reused, so its fields keep what was last entered (the server's password
// only until it has logged on); it installs itself as the logon-dialog service while it exists.
class TLogonDlg : public QDialog, public TLogonDialog {
    Q_OBJECT

public:
    enum TMode { OpenExisting = 0, CreateNew = 1 };
    // The tabs: a database file, or a server.
    enum TKind { FileDatabase = 0, ServerDatabase = 1 };

    // `dataOperator` must outlive the dialog.
    explicit TLogonDlg(TDataOperator& dataOperator, QWidget* parent = nullptr);
    ~TLogonDlg() override;

    // Shows the dialog modally; it closes after a successful open or on Cancel.
    void ShowLogon() override;

    // OK: on the File tab checks the file name, creates the file when asked, then opens it;
    // failures are shown (message box, provider notice). On the Server tab checks the fields and
    // logs on to the server; its refusal (wrong password, unknown database, no server there) is
    // shown in a message box. Either way a failure leaves the dialog open with its fields.
    void btConnectClick();
    // Test: connects to the server of the Server tab on a connection of its own, disconnects,
    // and says in a message box whether it worked. The data operator is not touched.
    void btnTestClick();
    void btnHelpClick();

    TMode Mode() const;
    void SetMode(TMode mode);
    TKind Kind() const;
    void SetKind(TKind kind);
    TFileNameEdit* edtMdbFile() const { return FFile; }
    QLineEdit* edUsername() const { return FUser; }
    QLineEdit* edPassword() const { return FPassword; }
    QLineEdit* edHost() const { return FHost; }
    QLineEdit* edPort() const { return FPort; }
    QLineEdit* edDatabase() const { return FDatabase; }
    QLineEdit* edServerUser() const { return FServerUser; }
    QLineEdit* edServerPassword() const { return FServerPassword; }
    // The databases used before (cbRecent), the latest first; choosing one fills the fields.
    QComboBox* cbRecent() const { return FRecent; }
    void ChooseRecent(int index);
    // The libpq keyword string of the Server tab's fields (ServerConninfo); empty after telling
    // the user what is missing or wrong, with the focus on that field.
    std::string ServerAddress();

protected:
    // Closes the data operator's connection, sets the open string and opens it. Raises the
    // provider's error.
    virtual void OpenConnection(const std::string& connectionString);

private:
    void ConnectToFile();
    void ConnectToServer();
    // Refills cbRecent from the settings; hidden while there is nothing to offer.
    void LoadRecent();
    void Remember(const TRecentLogon& logon);

    TDataOperator& FOperator;
    QTabWidget* FKinds;
    QGroupBox* FModeBox;
    QButtonGroup* FModes;
    TFileNameEdit* FFile;
    QLineEdit* FUser;
    QLineEdit* FPassword;
    QLineEdit* FHost;
    QLineEdit* FPort;
    QLineEdit* FDatabase;
    QLineEdit* FServerUser;
    QLineEdit* FServerPassword;
    QLabel* FRecentLabel;
    QComboBox* FRecent;
    QList<TRecentLogon> FRecentLogons;
};

}  // namespace tavrio
