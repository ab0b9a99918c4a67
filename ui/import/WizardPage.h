#pragma once

#include <QDialog>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace tavrio {

class TImportWizard;

// What the four wizard pages share: the step list on the left, the framed area of the page's
// own controls, the row of buttons under it, and closing (its close box or Cancel/Close), which
// asks the wizard to close every page. Pages are application-modal top-level windows with no
// owner; the wizard owns them.
class TWizardPage : public QDialog {
    Q_OBJECT

public:
    TWizardPage(TImportWizard& wizard, int pageNumber, const QString& caption);

    // Shows this page in front and hides `from` (another page).
    void ShowInsteadOf(QDialog& from);

protected:
    // The page's controls go into this layout, inside the bevel.
    QVBoxLayout* Body() const { return FBody; }
    // A button of the row under the bevel, in the order added, right-aligned.
    QPushButton* AddButton(const char* name, const QString& caption);
    // FormClose: the wizard closes the other pages. Refused while a run is in progress.
    void closeEvent(QCloseEvent* event) override;
    // Escape closes the page like its close box.
    void reject() override;

    TImportWizard& FWizard;

private:
    int FPageNumber;
    QVBoxLayout* FBody;
    QHBoxLayout* FButtons;
};

}  // namespace tavrio
