/*
 * Runs the four-page import wizard over one import controller. The constructor builds the pages,
 * each given the wizard, and gives them all the largest size any of them needs. Start shows page
 * one centred on the owner's window, and Exec then waits in a local event loop. CloseWizardPages
 * marks every page closed, closes all but the one it is given, and emits finished once per Start.
 */
#include "ui/import/ImportWizard.h"

#include <QEventLoop>
#include <QWidget>

#include "engine/Config.h"
#include "engine/ExcelLoadConfig.h"
#include "engine/ImportController.h"
#include "input/ExcelReader.h"
#include "ui/import/OpenExcelDlg.h"
#include "ui/import/OutputDlg.h"
#include "ui/import/PreviewDlg.h"
#include "ui/import/SetTableDlg.h"

namespace tavrio {

TImportWizard::TImportWizard(TConfig& dialect, QWidget* owner)
    : FDialect(dialect),
      FController(std::make_unique<TImportController>(dialect.Operator())),
      FOwner(owner) {
    FPage1 = std::make_unique<TOpenExcelDlg>(*this);
    FPage2 = std::make_unique<TSetTableDlg>(*this);
    FPage3 = std::make_unique<TPreviewDlg>(*this);
    FPage4 = std::make_unique<TOutputDlg>(*this);
    // One size for the four pages: the largest any of them needs.
    QSize size;
    for (QDialog* page : std::initializer_list<QDialog*>{FPage1.get(), FPage2.get(), FPage3.get(),
                                                          FPage4.get()}) {
        // Both the current size and the minimum size hint count, so no page is made smaller than
        // its layout needs.
        size = size.expandedTo(page->size()).expandedTo(page->minimumSizeHint());
    }
    for (QDialog* page : std::initializer_list<QDialog*>{FPage1.get(), FPage2.get(), FPage3.get(),
                                                          FPage4.get()}) {
        page->resize(size);
    }
}

TImportWizard::~TImportWizard() = default;

TExcelLoadConfig& TImportWizard::Session() {
    return FController->Session();
}

TExcelReader& TImportWizard::Reader() {
    return *FController->Reader();
}

void TImportWizard::Start() {
    // Every page counts as open from the start, so Ended stays false until CloseWizardPages runs.
    FOpen.fill(true);
    FFinished = false;
    if (FOwner) {
        // Moves page one so that its centre lands on the centre of the owner's top-level window.
        FPage1->move(FOwner->window()->geometry().center() - FPage1->rect().center());
    }
    FPage1->show();
    FPage1->raise();
    FPage1->activateWindow();
}

void TImportWizard::Exec() {
    Start();
    QEventLoop loop;
    connect(this, &TImportWizard::finished, &loop, &QEventLoop::quit);
    // If the wizard ended before this point, finished was already emitted and would never quit the
    // loop, so the loop is not entered.
    if (!Ended()) {
        loop.exec();
    }
}

bool TImportWizard::Ended() const {
    for (const bool open : FOpen) {
        if (open) {
            return false;
        }
    }
    return true;
}

bool TImportWizard::IsRunning() const {
    return FPage4 && FPage4->IsRunning();
}

void TImportWizard::CloseWizardPages(int pageNumber) {
    QDialog* pages[] = {FPage1.get(), FPage2.get(), FPage3.get(), FPage4.get()};
    for (int i = 0; i < 4; ++i) {
        if (!FOpen[i]) {
            continue;
        }
        FOpen[i] = false;
        // The page numbered pageNumber (counting from 1) is only marked closed, not closed again;
        // any number outside 1 to 4 closes every open page.
        if (i + 1 != pageNumber) {
            pages[i]->close();
        }
    }
    // FFinished makes finished fire only once per Start, even when this is called several times.
    if (!FFinished) {
        FFinished = true;
        emit finished();
    }
}

void RunImportWizard(QWidget* owner, TConfig& dialect) {
    TImportWizard wizard(dialect, owner);
    wizard.Exec();
}

}  // namespace tavrio
