/*
 * Builds the wizard's third page: a grid of the rows to import, headed by the session's mapped
 * field names, with the run options below it. FillPreview refills the update key list, the spin
 * box limits and the grid from the wizard's controller and session each time page 2 moves on to
 * this page. Import and Check both go through StartRun. It puts the chosen options on a copy of
 * the session and validates the copy for the run. Only then does it store the copy, show page 4
 * and run there with the check flag. Back returns to page 2 and leaves the session as it is.
 */
#include "ui/import/PreviewDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include "engine/ExcelLoadConfig.h"
#include "engine/ImportController.h"
#include "engine/SessionChecks.h"
#include "engine/SheetPreview.h"
#include "input/ExcelReader.h"
#include "platform/UiServices.h"
#include "ui/common/Guarded.h"
#include "ui/common/QtText.h"
#include "ui/import/ImportWizard.h"
#include "ui/import/LoadTypeBox.h"
#include "ui/import/OutputDlg.h"
#include "ui/import/SetTableDlg.h"
#include "ui/import/WizardGrid.h"

namespace tavrio {

TPreviewDlg::TPreviewDlg(TImportWizard& wizard) : TWizardPage(wizard, 3, tr("Preview")) {
    setObjectName(QStringLiteral("PreviewDlg"));
    auto* lblPreview = new QLabel(tr("Preview"), this);
    Body()->addWidget(lblPreview);
    PreviewGrid = NewWizardGrid(this, "PreviewGrid", lblPreview->text());
    lblPreview->setBuddy(PreviewGrid);
    Body()->addWidget(PreviewGrid, 1);

    auto* options = new QGridLayout;
    Body()->addLayout(options);
    auto* lblLoadType = new QLabel(tr("Load Type "), this);
    cbbLoadType = new QComboBox(this);
    cbbLoadType->setObjectName(QStringLiteral("cbbLoadType"));
    // Editable so a load type can be typed; NoInsert keeps typed text out of the list.
    cbbLoadType->setEditable(true);
    cbbLoadType->setInsertPolicy(QComboBox::NoInsert);
    FillLoadTypes(*cbbLoadType);
    cbbLoadType->setAccessibleName(tr("Load Type"));
    lblLoadType->setBuddy(cbbLoadType);
    lblUpdateKey = new QLabel(tr("Update Key"), this);
    lblUpdateKey->setObjectName(QStringLiteral("lblUpdateKey"));
    cbbUpdateKey = new QComboBox(this);
    cbbUpdateKey->setObjectName(QStringLiteral("cbbUpdateKey"));
    cbbUpdateKey->setEditable(true);
    cbbUpdateKey->setInsertPolicy(QComboBox::NoInsert);
    cbbUpdateKey->setAccessibleName(lblUpdateKey->text());
    cbbUpdateKey->setMinimumContentsLength(12);
    lblUpdateKey->setBuddy(cbbUpdateKey);
    // Both stay hidden until cbbLoadTypeChange sees the Update load type.
    lblUpdateKey->hide();
    cbbUpdateKey->hide();
    options->addWidget(lblLoadType, 0, 0);
    options->addWidget(cbbLoadType, 0, 1);
    options->addWidget(lblUpdateKey, 0, 2);
    options->addWidget(cbbUpdateKey, 0, 3);

    auto* lblLoadRows = new QLabel(tr("Load Rows "), this);
    cbbLoadRows = new QComboBox(this);
    cbbLoadRows->setObjectName(QStringLiteral("cbbLoadRows"));
    // StartRun reads index 1 as a partial load, so these two items must keep this order.
    cbbLoadRows->addItems({tr("All"), tr("Part")});
    cbbLoadRows->setAccessibleName(tr("Load Rows"));
    lblLoadRows->setBuddy(cbbLoadRows);
    edtLoadRows = new QSpinBox(this);
    edtLoadRows->setObjectName(QStringLiteral("edtLoadRows"));
    edtLoadRows->setAccessibleName(tr("Rows to load"));
    // Hidden while All is chosen; cbbLoadRowsChange shows it for Part.
    edtLoadRows->hide();
    options->addWidget(lblLoadRows, 1, 0);
    options->addWidget(cbbLoadRows, 1, 1);
    options->addWidget(edtLoadRows, 1, 2);

    auto* lblSkipRows = new QLabel(tr("Skip Rows"), this);
    edtSkipRows = new QSpinBox(this);
    edtSkipRows->setObjectName(QStringLiteral("edtSkipRows"));
    edtSkipRows->setAccessibleName(lblSkipRows->text());
    lblSkipRows->setBuddy(edtSkipRows);
    options->addWidget(lblSkipRows, 2, 0);
    options->addWidget(edtSkipRows, 2, 1);
    // The empty column 4 takes the spare width, which keeps the controls packed at the left.
    options->setColumnStretch(4, 1);

    btnBack = AddButton("btnBack", tr("Back"));
    btnImport = AddButton("btnImport", tr("Import"));
    btnImport->setDefault(true);
    btnCheck = AddButton("btnCheck", tr("Check"));
    btnCheck->setToolTip(tr("Run the import and roll it back: report the rows that would fail"));
    btnCheck->setAccessibleDescription(btnCheck->toolTip());
    btnCancel = AddButton("btnCancel", tr("Cancel"));

    connect(cbbLoadRows, &QComboBox::currentIndexChanged, this,
            Guarded([this] { cbbLoadRowsChange(); }));
    connect(cbbLoadType, &QComboBox::currentTextChanged, this,
            Guarded([this] { cbbLoadTypeChange(); }));
    connect(btnBack, &QPushButton::clicked, this, Guarded([this] { btnBackClick(); }));
    connect(btnImport, &QPushButton::clicked, this, Guarded([this] { btnImportClick(); }));
    connect(btnCheck, &QPushButton::clicked, this, Guarded([this] { btnCheckClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &TPreviewDlg::close);
}

void TPreviewDlg::FillPreview() {
    const TImportController& controller = FWizard.Controller();
    const TExcelLoadConfig& session = controller.Session();
    {
        // The key is kept by its text across refills; if that field is no longer in the session,
        // findText gives -1 and the box is left with no item chosen.
        const QString key = cbbUpdateKey->currentText();
        cbbUpdateKey->clear();
        cbbUpdateKey->addItems(ToQStringList(session.FieldNames()));
        cbbUpdateKey->setCurrentIndex(cbbUpdateKey->findText(key));
    }
    // Without a workbook both limits drop to 0 and no preview is read; a sheet of 250 rows allows
    // at most 250 rows to load and 250 to skip.
    const std::int32_t rows = controller.HasWorkbook() ? controller.Reader()->GetRowCount() : 0;
    edtLoadRows->setMaximum(rows);
    edtSkipRows->setMaximum(rows);
    std::vector<std::u16string> headings;
    for (const TMappedField& field : session.Fields) {
        headings.push_back(ToUtf16(ToQString(field.Field)));
    }
    // An empty preview when there are no rows, so the grid is cleared to its headings only.
    TSheetPreview preview;
    if (rows > 0) {
        preview = controller.Preview();
    }
    FillWizardGrid(*PreviewGrid, preview.Rows, headings);
}

void TPreviewDlg::cbbLoadRowsChange() {
    edtLoadRows->setVisible(cbbLoadRows->currentText() == QStringLiteral("Part"));
}

void TPreviewDlg::cbbLoadTypeChange() {
    const bool update = ChosenLoadType(*cbbLoadType) == TLoadType::Update;
    lblUpdateKey->setVisible(update);
    cbbUpdateKey->setVisible(update);
}

void TPreviewDlg::btnBackClick() {
    FWizard.Page2().ShowInsteadOf(*this);
}

void TPreviewDlg::btnImportClick() {
    StartRun(false);
}

void TPreviewDlg::btnCheckClick() {
    StartRun(true);
}

void TPreviewDlg::StartRun(bool check) {
    TExcelLoadConfig options = FWizard.Session();
    // The options go onto a copy, so a set that fails validation leaves the wizard's session
    // untouched.
    options.LoadType = ChosenLoadType(*cbbLoadType);
    options.UpdateKey = ToUtf8(cbbUpdateKey->currentText());
    options.SkipRows = edtSkipRows->value();
    options.LoadPart = cbbLoadRows->currentIndex() == 1;
    // With All chosen the count is 0 whatever the spin box holds; Part with 100 gives LoadPart
    // true and LoadRows 100.
    options.LoadRows = options.LoadPart ? edtLoadRows->value() : 0;
    if (const auto problem = ValidateSession(options, spRunOptions)) {
        ShowMessage(problem->Message);
        // Focus goes to the update key box for every problem reported here.
        cbbUpdateKey->setFocus();
        return;
    }
    FWizard.Session() = std::move(options);
    TOutputDlg& output = FWizard.Page4();
    // The output page is shown before Run is called, so the run starts on the page now in front.
    output.ShowInsteadOf(*this);
    output.Run(check);
}

}  // namespace tavrio
