#include "ui/database/LogonDlg.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <exception>

#include "database/AccessConnectionString.h"
#include "database/DataOperator.h"
#include "ui/common/Dialogs.h"
#include "ui/common/FileNameEdit.h"
#include "ui/common/Guarded.h"
#include "ui/common/HtmlHelp.h"
#include "ui/common/QtText.h"
#include "ui/database/DataOperatorUi.h"

namespace tavrio {

TLogonDlg::TLogonDlg(TDataOperator& dataOperator, QWidget* parent)
    : QDialog(parent),
      FOperator(dataOperator),
      FModeBox(new QGroupBox(this)),
      FModes(new QButtonGroup(this)),
      FFile(new TFileNameEdit(this)),
      FUser(new QLineEdit(this)),
      FPassword(new QLineEdit(this)) {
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
    FModes->addButton(openExisting, OpenExisting);
    FModes->addButton(createNew, CreateNew);
    openExisting->setChecked(true);
    auto* modeLayout = new QHBoxLayout(FModeBox);
    modeLayout->addWidget(openExisting);
    modeLayout->addWidget(createNew);

    auto* fileLabel = new QLabel(tr("Access  file"), this);
    fileLabel->setObjectName(QStringLiteral("lblFile"));
    FFile->SetNames(QStringLiteral("edtMdbFile"), tr("Access file"));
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
    layout->addWidget(FModeBox);
    layout->addLayout(fields);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    FFile->setMinimumWidth(320);

    connect(ok, &QPushButton::clicked, this, Guarded([this] { btConnectClick(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, Guarded([this] { btnHelpClick(); }));
    AddHelpKey(*this, QStringLiteral("/using/logon.html"));

    SetLogonDialogService(this);
}

TLogonDlg::~TLogonDlg() {
    if (&LogonDialogService() == this) {
        SetLogonDialogService(nullptr);
    }
}

TLogonDlg::TMode TLogonDlg::Mode() const {
    return FModes->checkedId() == CreateNew ? CreateNew : OpenExisting;
}

void TLogonDlg::SetMode(TMode mode) {
    FModes->button(mode)->setChecked(true);
}

void TLogonDlg::ShowLogon() {
    if (parentWidget()) {
        move(parentWidget()->window()->geometry().center() - rect().center());
    }
    FFile->Edit()->setFocus();
    ExecModal(*this);
}

void TLogonDlg::btConnectClick() {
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
        if (QFileInfo::exists(fileName)) {
            ShowMessage("File " + file + " already exists.");
            return;
        }
        if (!CreateDatabaseFile(FOperator, file, user, password)) {
            return;
        }
        SetMode(OpenExisting);
    }

    try {
        OpenConnection(OpenConnectionString(file, user, password));
    } catch (const std::exception& e) {
        ProviderNoticeService().ShowNotice(e.what());
        return;
    }
    accept();
}

void TLogonDlg::OpenConnection(const std::string& connectionString) {
    FOperator.Logoff();
    FOperator.Connection().SetConnectionString(connectionString);
    FOperator.Connection().SetLoginPrompt(false);
    FOperator.Connection().Open();
}

void TLogonDlg::btnHelpClick() {
    ShowHtmlHelp(this, HelpPath(QStringLiteral("/using/logon.html")));
}

}  // namespace tavrio
