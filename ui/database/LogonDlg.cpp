/*
 * A logon dialog with two tabs: File opens or creates an Access file, and Server logs on with
 * host, port, database and user, testing first if asked. OK dispatches by tab to ConnectToFile or
 * ConnectToServer. Each one validates its fields, reports problems in a message box and returns
 * with the dialog still open; after success it remembers the logon in the recent list and accepts.
 * A recent list above the tabs fills either tab's fields. The constructor registers the dialog as
 * the logon-dialog service, and the destructor unregisters it only if it is still the one
 * registered.
 */
#include "ui/database/LogonDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>

#include "database/AccessConnectionString.h"
#include "database/DataOperator.h"
#include "database/postgres/PgConnection.h"
#include "platform/NameValueList.h"
#include "ui/common/Dialogs.h"
#include "ui/common/FileNameEdit.h"
#include "ui/common/Guarded.h"
#include "ui/common/HtmlHelp.h"
#include "ui/common/QtText.h"
#include "ui/common/ServerAddress.h"
#include "ui/database/DataOperatorUi.h"

namespace tavrio {

namespace {

// Shown in the Port field when the dialog is built.
constexpr const char* kDefaultPort = "5432";

// A labelled line edit of a form: both named, the label its buddy.
QLineEdit* AddField(QWidget* owner, QFormLayout& form, const char* labelName, const QString& label,
                    const char* editName) {
    auto* text = new QLabel(label, owner);
    text->setObjectName(QString::fromLatin1(labelName));
    auto* edit = new QLineEdit(owner);
    edit->setObjectName(QString::fromLatin1(editName));
    // The accessible name drops the '&' mnemonic marker from the label text.
    edit->setAccessibleName(QString(label).remove(QLatin1Char('&')));
    text->setBuddy(edit);
    form.addRow(text, edit);
    return edit;
}

}  // namespace

TLogonDlg::TLogonDlg(TDataOperator& dataOperator, QWidget* parent)
    : QDialog(parent),
      FOperator(dataOperator),
      FModeBox(new QGroupBox(this)),
      FModes(new QButtonGroup(this)),
      FFile(new TFileNameEdit(this)),
      FUser(new QLineEdit(this)),
      FPassword(new QLineEdit(this)),
      FHost(nullptr),
      FPort(nullptr),
      FDatabase(nullptr),
      FServerUser(nullptr),
      FServerPassword(nullptr),
      FRecentLabel(new QLabel(tr("Recent"), this)),
      FRecent(new QComboBox(this)) {
    setObjectName(QStringLiteral("LogonDlg"));
    setWindowTitle(tr("Open Access File - ") + QString::fromLatin1(kApplicationTitle));
    setAccessibleName(windowTitle());

    FModeBox->setObjectName(QStringLiteral("rgAccessNew"));
    FModeBox->setAccessibleName(tr("Open or create"));
    auto* openExisting = new QRadioButton(tr("Open Exist Access File"), FModeBox);
    openExisting->setObjectName(QStringLiteral("rbOpenExist"));
    auto* createNew = new QRadioButton(tr("Create New Access File"), FModeBox);
    createNew->setObjectName(QStringLiteral("rbCreateNew"));
    for (QRadioButton* button : {openExisting, createNew}) {
        button->setAccessibleName(button->text());
    }
    // The TMode values serve as the button ids that Mode and SetMode use.
    FModes->addButton(openExisting, OpenExisting);
    FModes->addButton(createNew, CreateNew);
    openExisting->setChecked(true);
    auto* modeLayout = new QHBoxLayout(FModeBox);
    modeLayout->addWidget(openExisting);
    modeLayout->addWidget(createNew);

    auto* fileLabel = new QLabel(tr("Access  file"), this);
    fileLabel->setObjectName(QStringLiteral("lblFile"));
    FFile->SetNames(QStringLiteral("edtMdbFile"), tr("Access file"));
    // Passed to the file edit as its default extension.
    FFile->SetDefaultExtension(QStringLiteral("mdb"));
    FFile->SetFilter(QStringLiteral(
        "Access file (*.mdb,*.accdb)|*.mdb;*.accdb|Access 2007 file (*.accdb)|*.accdb"));
    FFile->SetDialogCaption(tr("Access file"));
    fileLabel->setBuddy(FFile->Edit());

    auto* userLabel = new QLabel(tr("Username"), this);
    userLabel->setObjectName(QStringLiteral("lbUsername"));
    FUser->setObjectName(QStringLiteral("edUsername"));
    FUser->setAccessibleName(userLabel->text());
    userLabel->setBuddy(FUser);
    auto* passwordLabel = new QLabel(tr("Password"), this);
    passwordLabel->setObjectName(QStringLiteral("lbPassword"));
    FPassword->setObjectName(QStringLiteral("edPassword"));
    FPassword->setAccessibleName(passwordLabel->text());
    FPassword->setEchoMode(QLineEdit::Password);
    passwordLabel->setBuddy(FPassword);

    auto* fields = new QFormLayout;
    fields->addRow(fileLabel, FFile);
    fields->addRow(userLabel, FUser);
    fields->addRow(passwordLabel, FPassword);

    // The File tab: the file way as it always was.
    FKinds = new QTabWidget(this);
    FKinds->setObjectName(QStringLiteral("tabKind"));
    FKinds->setAccessibleName(tr("Database kind"));
    FKinds->tabBar()->setObjectName(QStringLiteral("tbKind"));
    FKinds->tabBar()->setAccessibleName(FKinds->accessibleName());
    auto* filePage = new QWidget(FKinds);
    filePage->setObjectName(QStringLiteral("tsFile"));
    auto* fileLayout = new QVBoxLayout(filePage);
    fileLayout->addWidget(FModeBox);
    fileLayout->addLayout(fields);
    // The File tab is added first and so has index 0; the caption lambda and Kind rely on that
    // order.
    FKinds->addTab(filePage, tr("File"));

    // The Server tab.
    auto* serverPage = new QWidget(FKinds);
    serverPage->setObjectName(QStringLiteral("tsServer"));
    auto* serverFields = new QFormLayout;
    FHost = AddField(serverPage, *serverFields, "lblHost", tr("Host"), "edHost");
    FPort = AddField(serverPage, *serverFields, "lblPort", tr("Port"), "edPort");
    FPort->setValidator(new QIntValidator(1, 65535, FPort));
    FPort->setText(QString::fromLatin1(kDefaultPort));
    FDatabase = AddField(serverPage, *serverFields, "lblDatabase", tr("Database"), "edDatabase");
    FServerUser = AddField(serverPage, *serverFields, "lblServerUser", tr("Username"),
                           "edServerUser");
    FServerPassword = AddField(serverPage, *serverFields, "lblServerPassword", tr("Password"),
                               "edServerPassword");
    FServerPassword->setEchoMode(QLineEdit::Password);
    auto* test = new QPushButton(tr("&Test"), serverPage);
    test->setObjectName(QStringLiteral("btnTest"));
    test->setAccessibleName(tr("Test"));
    test->setToolTip(tr("Connect to the server and disconnect again"));
    test->setAutoDefault(false);
    auto* testRow = new QHBoxLayout;
    testRow->addStretch(1);
    testRow->addWidget(test);
    auto* serverLayout = new QVBoxLayout(serverPage);
    serverLayout->addLayout(serverFields);
    serverLayout->addLayout(testRow);
    serverLayout->addStretch(1);
    FKinds->addTab(serverPage, tr("Server"));
    connect(test, &QPushButton::clicked, this, Guarded([this] { btnTestClick(); }));
    // The caption names what the page does: opening a file, or logging on to a server.
    connect(FKinds, &QTabWidget::currentChanged, this, [this](int index) {
        // Index 0 is the File tab, and every other index gives the logon caption.
        setWindowTitle((index == 0 ? tr("Open Access File - ") : tr("Logon - ")) +
                       QString::fromLatin1(kApplicationTitle));
        setAccessibleName(windowTitle());
    });

    // The databases used before.
    FRecentLabel->setObjectName(QStringLiteral("lblRecent"));
    FRecent->setObjectName(QStringLiteral("cbRecent"));
    FRecent->setAccessibleName(tr("Recent databases"));
    FRecent->setPlaceholderText(tr("A database used before"));
    FRecentLabel->setBuddy(FRecent);
    // activated fires only on a user's choice, not when LoadRecent resets the index, so filling
    // the list never overwrites fields.
    connect(FRecent, &QComboBox::activated, this,
            [this](int index) { RunGuarded([this, index] { ChooseRecent(index); }); });
    auto* recentRow = new QHBoxLayout;
    recentRow->addWidget(FRecentLabel);
    recentRow->addWidget(FRecent, 1);

    auto* help = new QPushButton(tr("&Help"), this);
    help->setObjectName(QStringLiteral("btnHelp"));
    help->setAutoDefault(false);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("btConnect"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btCancel"));
    cancel->setAutoDefault(false);
    for (QPushButton* button : {help, ok, cancel}) {
        button->setAccessibleName(button->text().remove(QLatin1Char('&')));
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(recentRow);
    layout->addWidget(FKinds);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // The dialog's size follows its layout, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    FFile->setMinimumWidth(320);

    connect(ok, &QPushButton::clicked, this, Guarded([this] { btConnectClick(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, Guarded([this] { btnHelpClick(); }));
    // F1 shows the topic of the tab in front.
    auto* helpKey = new QShortcut(QKeySequence::HelpContents, this);
    helpKey->setContext(Qt::WindowShortcut);
    connect(helpKey, &QShortcut::activated, this, Guarded([this] { btnHelpClick(); }));

    LoadRecent();
    // From here on LogonWithDialog shows this dialog.
    SetLogonDialogService(this);
}

TLogonDlg::~TLogonDlg() {
    // Another dialog may have been registered since, and it must be left in place.
    if (&LogonDialogService() == this) {
        SetLogonDialogService(nullptr);
    }
}

TLogonDlg::TMode TLogonDlg::Mode() const {
    // Anything other than the create button, including no checked button, counts as opening an
    // existing file.
    return FModes->checkedId() == CreateNew ? CreateNew : OpenExisting;
}

void TLogonDlg::SetMode(TMode mode) {
    FModes->button(mode)->setChecked(true);
}

TLogonDlg::TKind TLogonDlg::Kind() const {
    // The TKind values double as tab indexes, which SetKind passes straight through.
    return FKinds->currentIndex() == ServerDatabase ? ServerDatabase : FileDatabase;
}

void TLogonDlg::SetKind(TKind kind) {
    FKinds->setCurrentIndex(kind);
}

void TLogonDlg::ShowLogon() {
    if (parentWidget()) {
        // Centres the dialog on its parent's top-level window before it is shown.
        move(parentWidget()->window()->geometry().center() - rect().center());
    }
    LoadRecent();
    // Focus goes to the first field still needed: the file name, the host when it is blank,
    // otherwise the password.
    if (Kind() == FileDatabase) {
        FFile->Edit()->setFocus();
    } else if (FHost->text().trimmed().isEmpty()) {
        FHost->setFocus();
    } else {
        FServerPassword->setFocus();
    }
    ExecModal(*this);
}

void TLogonDlg::LoadRecent() {
    // Reloaded on each showing, so logons remembered since the last one appear.
    FRecentLogons = RecentLogons();
    FRecent->clear();
    for (const TRecentLogon& logon : FRecentLogons) {
        FRecent->addItem(logon.Caption());
    }
    // With no current item the placeholder text shows; the row is hidden when there is nothing to
    // offer.
    FRecent->setCurrentIndex(-1);
    FRecent->setVisible(!FRecentLogons.isEmpty());
    FRecentLabel->setVisible(!FRecentLogons.isEmpty());
}

void TLogonDlg::ChooseRecent(int index) {
    // Guards against stale indexes; FRecentLogons is the list the combo was filled from.
    if (index < 0 || index >= FRecentLogons.size()) {
        return;
    }
    const TRecentLogon& logon = FRecentLogons[index];
    if (logon.Kind == TRecentLogon::File) {
        SetKind(FileDatabase);
        SetMode(OpenExisting);
        FFile->SetFileName(logon.FileName);
        FFile->Edit()->setFocus();
    } else {
        SetKind(ServerDatabase);
        FHost->setText(logon.Host);
        FPort->setText(logon.Port);
        FDatabase->setText(logon.Database);
        FServerUser->setText(logon.User);
        // A remembered server entry holds no password, so the user always types it again.
        FServerPassword->clear();
        FServerPassword->setFocus();
    }
}

void TLogonDlg::Remember(const TRecentLogon& logon) {
    try {
        // Failures are swallowed on purpose.
        RememberLogon(logon);
    } catch (const std::exception&) {
        // The list of recent databases is a convenience: the logon itself succeeded.
    }
}

void TLogonDlg::btConnectClick() {
    if (Kind() == ServerDatabase) {
        ConnectToServer();
    } else {
        ConnectToFile();
    }
}

// Returns an empty string on any problem after showing it and focusing the field, and callers
// treat empty as "stop". An empty port passes; "70000" or "abc" is rejected.
std::string TLogonDlg::ServerAddress() {
    const QString host = FHost->text().trimmed();
    const QString port = FPort->text().trimmed();
    if (host.isEmpty()) {
        ShowMessage("Please input the server's host name.");
        FHost->setFocus();
        return {};
    }
    bool isNumber = false;
    const int portNumber = port.toInt(&isNumber);
    if (!port.isEmpty() && (!isNumber || portNumber < 1 || portNumber > 65535)) {
        ShowMessage("The port must be a number from 1 to 65535.");
        FPort->setFocus();
        return {};
    }
    if (FDatabase->text().trimmed().isEmpty()) {
        ShowMessage("Please input the database name.");
        FDatabase->setFocus();
        return {};
    }
    try {
        return ServerConninfo(ToUtf8(host), ToUtf8(port), ToUtf8(FDatabase->text()),
                              ToUtf8(FServerUser->text()));
    } catch (const std::exception& e) {
        ShowMessage(e.what());
        return {};
    }
}

void TLogonDlg::ConnectToServer() {
    const std::string address = ServerAddress();
    if (address.empty()) {
        return;
    }
    TNameValueList params;
    // The connection address travels as the "database" value with the password kept apart from it,
    // so it is never stored in the recent entry.
    params.SetValue("database", address);
    params.SetValue("password", ToUtf8(FServerPassword->text()));
    try {
        FOperator.LogonWithParams(params);
    } catch (const std::exception& e) {
        // The server's reason, naming the host and the database; never the password.
        ShowMessage(e.what());
        return;
    }
    // A logon that raises nothing but still leaves no connection also keeps the dialog open, with
    // nothing remembered.
    if (!FOperator.IsConnected()) {
        return;
    }
    // The password is cleared once it has been used, so it does not stay in the field.
    FServerPassword->clear();
    TRecentLogon logon;
    logon.Kind = TRecentLogon::Server;
    logon.Host = FHost->text().trimmed();
    logon.Port = FPort->text().trimmed();
    logon.Database = FDatabase->text();
    logon.User = FServerUser->text();
    Remember(logon);
    accept();
}

void TLogonDlg::btnTestClick() {
    const std::string address = ServerAddress();
    if (address.empty()) {
        return;
    }
    std::string where;
    try {
        // A separate connection that never touches the operator, so a test leaves the current
        // logon as it was.
        TPgConnection probe;
        probe.Open(address, ToUtf8(FServerPassword->text()));
        where = probe.Where();
        probe.Close();
    } catch (const std::exception& e) {
        ShowMessage(e.what());
        return;
    }
    ShowMessage("Connected to " + where + ".");
}

void TLogonDlg::ConnectToFile() {
    const QString fileName = FFile->FileName();
    if (fileName.trimmed().isEmpty()) {
        ShowMessage("Please input Access file name.");
        FFile->Edit()->setFocus();
        return;
    }
    const std::string file = ToUtf8(fileName);
    const std::string user = ToUtf8(FUser->text());
    const std::string password = ToUtf8(FPassword->text());

    if (Mode() == CreateNew) {
        // An existing file is never overwritten by the create mode.
        if (QFileInfo::exists(fileName)) {
            ShowMessage("File " + file + " already exists.");
            return;
        }
        if (!CreateDatabaseFile(FOperator, file, user, password)) {
            return;
        }
        // The file now exists, so a retry after a failed open below must open it rather than
        // create it again.
        SetMode(OpenExisting);
    }

    try {
        OpenConnection(OpenConnectionString(file, user, password));
    } catch (const std::exception& e) {
        ProviderNoticeService().ShowNotice(e.what());
        return;
    }
    TRecentLogon logon;
    logon.Kind = TRecentLogon::File;
    // Stored as an absolute path so the entry stays valid from any working directory.
    logon.FileName = QFileInfo(fileName).absoluteFilePath();
    Remember(logon);
    accept();
}

void TLogonDlg::OpenConnection(const std::string& connectionString) {
    // Any current connection is closed before the file is opened.
    FOperator.Logoff();
    FOperator.LogonToFile(connectionString);
}

void TLogonDlg::btnHelpClick() {
    // The topic follows the tab in front.
    ShowHtmlHelp(this, HelpPath(Kind() == ServerDatabase ? QStringLiteral("/using/server.html")
                                                         : QStringLiteral("/using/logon.html")));
}

}  // namespace tavrio
