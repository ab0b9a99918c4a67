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
      VersionLabel1(new TVersionLabel(this)),
      Copyright(new QLabel(this)),
      HyperType(new QLabel(this)),
      HyperLink1(new THyperLink(this)),
      Comments(new QLabel(this)),
      ProgramIcon(new QLabel(this)) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(tr("About"));
    setAccessibleName(windowTitle());

    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont productFont = ProductName->font();
    productFont.setBold(true);
    productFont.setPointSizeF(productFont.pointSizeF() * 1.4);
    ProductName->setFont(productFont);
    VersionLabel1->setObjectName(QStringLiteral("VersionLabel1"));
    Copyright->setObjectName(QStringLiteral("Copyright"));
    Copyright->setWordWrap(true);
    HyperType->setObjectName(QStringLiteral("HyperType"));
    HyperLink1->setObjectName(QStringLiteral("HyperLink1"));
    HyperLink1->setAccessibleName(tr("Link"));
    Comments->setObjectName(QStringLiteral("Comments"));
    Comments->setWordWrap(true);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setFixedSize(48, 48);
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setAccessibleName(tr("Program icon"));
    HyperLink1->SetOnClick([this] { HyperLink1Click(); });

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* grid = new QGridLayout(panel);
    grid->addWidget(ProgramIcon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(ProductName, 0, 1, 1, 2);
    grid->addWidget(VersionLabel1, 1, 1, 1, 2);
    grid->addWidget(Copyright, 2, 0, 1, 3);
    grid->addWidget(HyperType, 3, 0, 1, 1);
    grid->addWidget(HyperLink1, 3, 1, 1, 2);
    grid->addWidget(Comments, 4, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    grid->setRowMinimumHeight(2, 40);

    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    ok->setAccessibleName(ok->text());
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(buttons);
    setMinimumWidth(360);
}

void TAboutBox::HyperLink1Click() {
    if (HyperType->text() == QStringLiteral("Homepage:")) {
        THyperLink::OpenLink(HyperLink1->text());
    } else if (HyperType->text() == QStringLiteral("Support:")) {
        THyperLink::OpenLink(QStringLiteral("mailto:") + HyperLink1->text());
    }
}

bool TAboutBoxDialog::Execute(QWidget* owner) {
    auto window = std::make_unique<TAboutBox>(owner);
    FWindow = window.get();
    window->ProductName->setText(ProductName);
    window->Copyright->setText(Copyright);
    window->Comments->setText(Comments);
    window->Comments->setVisible(!Comments.isEmpty());
    window->HyperType->setText(HyperType);
    window->HyperLink1->setText(URL);
    window->HyperLink1->setAccessibleName(HyperType + QLatin1Char(' ') + URL);
    window->VersionLabel1->SetFileName(QApplication::applicationFilePath());
    window->ProgramIcon->setPixmap(QApplication::windowIcon().pixmap(48, 48));
    ExecModal(*window);
    return true;
}

}  // namespace tavrio
