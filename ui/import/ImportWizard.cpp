#include "ui/import/ImportWizard.h"

#include <QEventLoop>
#include <QWidget>

#include "engine/AccessWriter.h"
#include "engine/Config.h"
#include "engine/ExcelLoadConfig.h"
#include "engine/SqlCreator.h"
#include "input/ExcelReader.h"
#include "ui/import/OpenExcelDlg.h"
#include "ui/import/OutputDlg.h"
#include "ui/import/PreviewDlg.h"
#include "ui/import/SetTableDlg.h"

namespace tavrio {

TImportWizard::TImportWizard(TConfig& dialect, QWidget* owner)
    : FData(dialect.Operator()),
      FSession(std::make_unique<TExcelLoadConfig>()),
      FReader(std::make_unique<TExcelReader>()),
      FCreator(dialect.CreateSqlCreator()),
      FWriter(dialect.CreateDataWriter()),
      FOwner(owner) {
    FWriter->SetCreator(FCreator.get());
    FPage1 = std::make_unique<TOpenExcelDlg>(*this);
    FPage2 = std::make_unique<TSetTableDlg>(*this);
    FPage3 = std::make_unique<TPreviewDlg>(*this);
    FPage4 = std::make_unique<TOutputDlg>(*this);
}

TImportWizard::~TImportWizard() = default;

void TImportWizard::Start() {
    FOpen.fill(true);
    FFinished = false;
    if (FOwner) {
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
        if (i + 1 != pageNumber) {
            pages[i]->close();
        }
    }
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
