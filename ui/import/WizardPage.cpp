/*
 * Builds the frame every wizard page shares: the step image at the left, and on the right a bevel
 * holding the page's own controls above a right-aligned button row. Closing any page goes through
 * the wizard, which closes them all.
 */
#include "ui/import/WizardPage.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/HtmlHelp.h"
#include "ui/import/ImportWizard.h"
#include "ui/import/WizardStepImage.h"

namespace tavrio {

TWizardPage::TWizardPage(TImportWizard& wizard, int pageNumber, const QString& caption)
    : QDialog(nullptr), FWizard(wizard), FPageNumber(pageNumber) {
    setWindowTitle(caption);
    setAccessibleName(caption);
    setWindowModality(Qt::ApplicationModal);
    // The user may make the wizard larger to read what it shows.
    setSizeGripEnabled(true);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new TWizardStepImage(pageNumber, this));

    auto* right = new QVBoxLayout;
    right->setContentsMargins(10, 10, 10, 10);
    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("bvlFrame"));
    bevel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    FBody = new QVBoxLayout(bevel);
    right->addWidget(bevel, 1);
    FButtons = new QHBoxLayout;
    // The stretch is added before any button, so buttons added later line up at the right.
    FButtons->addStretch(1);
    right->addLayout(FButtons);
    outer->addLayout(right, 1);
    resize(552, 370);
    AddHelpKey(*this, QStringLiteral("/using/wizard.html"));
}

QPushButton* TWizardPage::AddButton(const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(name));
    // The accessible name drops the mnemonic marker, so "&Next" reads as "Next".
    button->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    button->setAutoDefault(false);
    FButtons->addWidget(button);
    return button;
}

void TWizardPage::ShowInsteadOf(QDialog& from) {
    if (from.isVisible()) {
        // The wizard stays where it is, at the size it has.
        move(from.pos());
        resize(from.size());
    }
    // The new page is shown and activated before the old one is hidden, so one page stays visible
    // throughout.
    show();
    raise();
    activateWindow();
    from.hide();
}

void TWizardPage::closeEvent(QCloseEvent* event) {
    // While an import runs the close is refused, so neither the close box nor Escape can close
    // pages mid-run.
    if (FWizard.IsRunning()) {
        event->ignore();
        return;
    }
    event->accept();
    FWizard.CloseWizardPages(FPageNumber);
}

void TWizardPage::reject() {
    close();
}

}  // namespace tavrio
