/*
 * Provides the column chooser: a three-column grid with one row per sheet column, whose Load cell
 * carries a check box. An owner fills it with ClearColumns and AddColumn, and each new row starts
 * checked. The choice is read and written as 1-based numbers, either as decimal text or as
 * integers; row N - 1 stands for column N. Execute runs the dialog modally and returns FResult,
 * which OK and Cancel set but which is never reset between runs.
 */
#include "ui/import/SelectColumnsDlg.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/Exception.h"
#include "platform/IntegerText.h"
#include "ui/common/Buttons.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Guarded.h"

namespace tavrio {

// ColumnCaption(3) gives "Column 3".
std::string ColumnCaption(std::int32_t column) {
    return "Column " + std::to_string(column);
}

TSelectColumnsDlg::TSelectColumnsDlg(QWidget* parent)
    : QDialog(parent), FGrid(new QTableWidget(0, 3, this)) {
    setObjectName(QStringLiteral("SelectColumnsDlg"));
    setWindowTitle(tr("Select Columns"));
    setAccessibleName(windowTitle());

    FGrid->setObjectName(QStringLiteral("grdColumns"));
    FGrid->setAccessibleName(tr("Columns"));
    FGrid->setHorizontalHeaderLabels({tr("Load"), tr("Column"), tr("Data")});
    // No cell text can be edited; the check boxes still toggle because their items are
    // user-checkable.
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->verticalHeader()->hide();
    FGrid->verticalHeader()->setDefaultSectionSize(FGrid->fontMetrics().height() + 6);
    FGrid->setColumnWidth(0, 44);
    FGrid->setColumnWidth(1, 97);
    FGrid->horizontalHeader()->setStretchLastSection(true);
    // A click anywhere in a row's Load cell toggles it, also off the box itself.
    connect(FGrid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        // A click in the Column or Data cell toggles that row's Load check; clicks in column 0 are
        // left to the check box itself.
        if (column != 0) {
            SetChecked(row, !IsChecked(row));
        }
    });

    QPushButton* selectAll = Button(tr("Select All"), "btnSelectAll", this);
    QPushButton* unselectAll = Button(tr("De-select All"), "btnUnselectAll", this);
    QPushButton* ok = Button(tr("OK"), "OKBtn", this);
    QPushButton* cancel = Button(tr("Cancel"), "CancelBtn", this);
    ok->setDefault(true);
    connect(selectAll, &QPushButton::clicked, this, Guarded([this] { btnSelectAllClick(); }));
    connect(unselectAll, &QPushButton::clicked, this, Guarded([this] { btnUnselectAllClick(); }));
    connect(ok, &QPushButton::clicked, this, Guarded([this] { OKBtnClick(); }));
    connect(cancel, &QPushButton::clicked, this, Guarded([this] { CancelBtnClick(); }));

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("bvlFrame"));
    bevel->setFrameShape(QFrame::StyledPanel);
    auto* selection = new QHBoxLayout;
    selection->addWidget(selectAll);
    selection->addWidget(unselectAll);
    selection->addStretch(1);
    auto* inner = new QVBoxLayout(bevel);
    inner->addWidget(FGrid, 1);
    inner->addLayout(selection);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bevel, 1);
    layout->addLayout(buttons);
    resize(310, 320);
}

void TSelectColumnsDlg::ClearColumns() {
    // Removing every row also deletes their items, so the next AddColumn starts again at row 0.
    FGrid->setRowCount(0);
}

void TSelectColumnsDlg::AddColumn(const QString& caption, const QString& columnName) {
    const int row = FGrid->rowCount();
    FGrid->insertRow(row);
    auto* load = new QTableWidgetItem;
    // Not editable, so the Load cell holds only its check state.
    load->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    load->setCheckState(Qt::Checked);
    FGrid->setItem(row, 0, load);
    FGrid->setItem(row, 1, new QTableWidgetItem(caption));
    FGrid->setItem(row, 2, new QTableWidgetItem(columnName));
}

bool TSelectColumnsDlg::IsChecked(int row) const {
    const QTableWidgetItem* item = FGrid->item(row, 0);
    return item != nullptr && item->checkState() == Qt::Checked;
}

void TSelectColumnsDlg::SetChecked(int row, bool checked) {
    if (QTableWidgetItem* item = FGrid->item(row, 0)) {
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

void TSelectColumnsDlg::GetSelectedColumns(std::vector<std::string>& columns) const {
    // Cleared first, so the result holds this call's rows only.
    columns.clear();
    // Row N lists sheet column N + 1.
    for (int row = 0; row < FGrid->rowCount(); ++row) {
        if (IsChecked(row)) {
            // Rows 0 and 2 checked give {"1", "3"}.
            columns.push_back(std::to_string(row + 1));
        }
    }
}

std::vector<std::int32_t> TSelectColumnsDlg::SelectedColumns() const {
    std::vector<std::int32_t> columns;
    for (int row = 0; row < FGrid->rowCount(); ++row) {
        if (IsChecked(row)) {
            columns.push_back(row + 1);
        }
    }
    return columns;
}

void TSelectColumnsDlg::SetSelectedColumns(const std::vector<std::int32_t>& columns) {
    // Every row is unchecked first, so numbers not listed end unchecked; numbers outside 1 to the
    // row count are skipped, and a number given twice is harmless.
    CheckAll(false);
    for (const std::int32_t number : columns) {
        if (number >= 1 && number <= FGrid->rowCount()) {
            SetChecked(number - 1, true);
        }
    }
}

void TSelectColumnsDlg::SetSelectedColumns(const std::vector<std::string>& columns) {
    CheckAll(false);
    for (const std::string& entry : columns) {
        const std::optional<std::int32_t> number = ParseInteger(entry);
        if (!number) {
            // Rows named before the bad entry are already checked when this throws: {"2", "x"}
            // leaves row 1 checked and every other row unchecked.
            throw TException("'" + entry + "' is not a valid integer value");
        }
        if (*number >= 1 && *number <= FGrid->rowCount()) {
            SetChecked(*number - 1, true);
        }
    }
}

void TSelectColumnsDlg::CheckAll(bool checked) {
    for (int row = 0; row < FGrid->rowCount(); ++row) {
        SetChecked(row, checked);
    }
}

bool TSelectColumnsDlg::Execute() {
    // FResult is not reset here, so closing by the close box returns what the last OK or Cancel
    // left, and false before either.
    ExecModal(*this);
    return FResult;
}

void TSelectColumnsDlg::OKBtnClick() {
    FResult = true;
    accept();
}

void TSelectColumnsDlg::CancelBtnClick() {
    FResult = false;
    reject();
}

void TSelectColumnsDlg::btnSelectAllClick() {
    CheckAll(true);
}

void TSelectColumnsDlg::btnUnselectAllClick() {
    CheckAll(false);
}

}  // namespace tavrio
