/*
 * Builds the about window and shows it. TAboutBox lays out its labels in a sunken panel with a
 * centred OK button. TAboutBoxDialog holds the texts; each Execute builds a fresh box, fills it
 * from those strings and the running program, and shows it modally through ExecModal. While the
 * box is up, Window() returns it through a guarded pointer. A click on the link is handled by the
 * type label's text.
 */
#include "ui/shell/AboutBox.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "ui/common/Dialogs.h"
#include "ui/common/HyperLink.h"
#include "ui/shell/VersionLabel.h"

namespace tavrio {

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent),
      ProductName(new QLabel(this)),
      ProductVersion(new TVersionLabel(this)),
      Copyright(new QLabel(this)),
      HyperType(new QLabel(this)),
      HyperLink(new THyperLink(this)),
      Comments(new QLabel(this)),
      ProgramIcon(new QLabel(this)) {
    // The screenshot of the about box finds this dialog by this object name, so renaming it leaves
    // that shot with no picture.
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(tr("About"));
    setAccessibleName(windowTitle());

    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont productFont = ProductName->font();
    productFont.setBold(true);
    productFont.setPointSizeF(productFont.pointSizeF() * 1.4);
    ProductName->setFont(productFont);
    ProductVersion->setObjectName(QStringLiteral("ProductVersion"));
    Copyright->setObjectName(QStringLiteral("Copyright"));
    Copyright->setWordWrap(true);
    HyperType->setObjectName(QStringLiteral("HyperType"));
    HyperLink->setObjectName(QStringLiteral("HyperLink"));
    HyperLink->setAccessibleName(tr("Link"));
    Comments->setObjectName(QStringLiteral("Comments"));
    Comments->setWordWrap(true);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setFixedSize(48, 48);
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setAccessibleName(tr("Program icon"));
    HyperLink->SetOnClick([this] { HyperLinkClick(); });

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("ProgramPanel"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* grid = new QGridLayout(panel);
    // The icon spans rows 0 and 1 of column 0, with the name and version beside it in columns 1 to
    // 2. The notice and comments span all three columns, and only column 2 stretches, so extra
    // width goes to the right of the texts.
    grid->addWidget(ProgramIcon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(ProductName, 0, 1, 1, 2);
    grid->addWidget(ProductVersion, 1, 1, 1, 2);
    grid->addWidget(Copyright, 2, 0, 1, 3);
    grid->addWidget(HyperType, 3, 0, 1, 1);
    grid->addWidget(HyperLink, 3, 1, 1, 2);
    grid->addWidget(Comments, 4, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    // Keeps at least 40 pixels for the notice's row, so a short or empty notice still leaves a gap
    // between the version and the link.
    grid->setRowMinimumHeight(2, 40);

    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    ok->setAccessibleName(ok->text());
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    // Equal stretches on both sides keep OK centred however wide the dialog grows.
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(buttons);
    setMinimumWidth(360);
}

void TAboutBox::HyperLinkClick() {
    // The match is exact and case-sensitive, so the type must be exactly "Homepage:" or
    // "Support:", colon included; any other type text makes a click do nothing.
    if (HyperType->text() == QStringLiteral("Homepage:")) {
        THyperLink::OpenLink(HyperLink->text());
    } else if (HyperType->text() == QStringLiteral("Support:")) {
        THyperLink::OpenLink(QStringLiteral("mailto:") + HyperLink->text());
    }
}

bool TAboutBoxDialog::Execute(QWidget* owner) {
    // The unique_ptr deletes the box when Execute returns, and the QPointer in FWindow then reads
    // nullptr, because QPointer follows the deletion of its QObject.
    auto window = std::make_unique<TAboutBox>(owner);
    FWindow = window.get();
    window->ProductName->setText(ProductName);
    window->Copyright->setText(Copyright);
    window->Comments->setText(Comments);
    // An empty comment hides its label, so the grid gives that row no height.
    window->Comments->setVisible(!Comments.isEmpty());
    window->HyperType->setText(HyperType);
    window->HyperLink->setText(URL);
    // A screen reader hears the type and the link together, for example "Homepage: " followed by
    // the link text.
    window->HyperLink->setAccessibleName(HyperType + QLatin1Char(' ') + URL);
    // The version is read from the running executable's own file, not from a stored string.
    window->ProductVersion->SetFileName(QApplication::applicationFilePath());
    window->ProgramIcon->setPixmap(QApplication::windowIcon().pixmap(48, 48));
    // The result of ExecModal is ignored, so Execute returns true even when a batch run's modal
    // runner rejects the box at once.
    ExecModal(*window);
    return true;
}

}  // namespace tavrio
