/*
 * Builds the start-a-task dialog: three links in a sunken box on a cream background, each bound to
 * one of the commands it is given. A click goes through Run, which closes the dialog before the
 * command runs.
 */
#include "ui/shell/StartTaskDlg.h"

#include <QFrame>
#include <QVBoxLayout>

#include "ui/common/HyperLink.h"

namespace tavrio {

TStartTaskDlg::TStartTaskDlg(TCommands commands, QWidget* parent)
    : QDialog(parent),
      lnkWizard(new THyperLink(this)),
      lnkImport(new THyperLink(this)),
      lnkSession(new THyperLink(this)) {
    setObjectName(QStringLiteral("StartTaskDlg"));
    setWindowTitle(tr("Start a task - Tavrio"));
    setAccessibleName(windowTitle());
    setAutoFillBackground(true);
    QPalette cream = palette();
    cream.setColor(QPalette::Window, QColor(255, 251, 240));
    setPalette(cream);

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("bvlFrame"));
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    auto* links = new QVBoxLayout(bevel);
    links->setContentsMargins(24, 16, 24, 16);
    links->setSpacing(14);

    // One row per link. The commands are moved out of `commands` into the rows, and each click
    // handler then keeps its own copy.
    const struct {
        THyperLink* Link;
        const char* Name;
        QString Caption;
        std::function<void()> Command;
    } items[] = {
        {lnkWizard, "lnkWizard", tr("Open Import Wizard"), std::move(commands.Wizard)},
        {lnkImport, "lnkImport", tr("New Import Form"), std::move(commands.ImportExcel)},
        {lnkSession, "lnkSession", tr("Open a Saved Session"), std::move(commands.OpenSession)},
    };
    for (const auto& item : items) {
        item.Link->setObjectName(QString::fromLatin1(item.Name));
        item.Link->setText(item.Caption);
        item.Link->setAccessibleName(item.Caption);
        QFont linkFont = item.Link->font();
        linkFont.setPixelSize(13);
        item.Link->setFont(linkFont);
        // The lambda copies the command, so it does not depend on `items`, which ends with the
        // constructor.
        item.Link->SetOnClick([this, command = item.Command] { Run(command); });
        links->addWidget(item.Link);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(bevel);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TStartTaskDlg::Run(const std::function<void()>& command) {
    // The dialog is accepted first, so it is already closed when the command runs; an empty
    // command only closes it.
    accept();
    if (command) {
        command();
    }
}

}  // namespace tavrio
