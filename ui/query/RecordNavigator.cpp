/*
 * A row of tool buttons that moves through, edits and refreshes a result set shown in a QTableView
 * over a TResultSetModel. Each button's handler is wrapped by Guarded. Movement goes through
 * MoveTo, which ignores rows out of range and posts a pending edit before leaving its row; a
 * failed post keeps the grid where it is. UpdateButtons recomputes which buttons are enabled from
 * the model's state. It runs after each move and whenever the model signals stateChanged or a
 * reset. Refresh only emits refreshRequested.
 */
#include "ui/query/RecordNavigator.h"

#include <QHBoxLayout>
#include <QTableView>
#include <QToolButton>

#include "ui/common/Guarded.h"
#include "ui/query/ResultSetModel.h"

namespace tavrio {

TRecordNavigator::TRecordNavigator(QTableView* grid, TResultSetModel* model, QWidget* parent)
    : QWidget(parent), FGrid(grid), FModel(model) {
    setObjectName(QStringLiteral("dbnRecords"));
    setAccessibleName(tr("Record navigator"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    FFirst = AddButton("nbFirst", QStringLiteral("|◀"), tr("First record"));
    FPrior = AddButton("nbPrior", QStringLiteral("◀"), tr("Prior record"));
    FNext = AddButton("nbNext", QStringLiteral("▶"), tr("Next record"));
    FLast = AddButton("nbLast", QStringLiteral("▶|"), tr("Last record"));
    FInsert = AddButton("nbInsert", QStringLiteral("+"), tr("Insert record"));
    FDelete = AddButton("nbDelete", QStringLiteral("−"), tr("Delete record"));
    FEdit = AddButton("nbEdit", QStringLiteral("▲"), tr("Edit record"));
    FPost = AddButton("nbPost", QStringLiteral("✓"), tr("Post edit"));
    FCancel = AddButton("nbCancel", QStringLiteral("✗"), tr("Cancel edit"));
    FRefresh = AddButton("nbRefresh", QStringLiteral("↻"), tr("Refresh data"));
    layout->addStretch();

    // The grid's current row, or -1 when there is none. From -1, Prior gives max(0, -2) = 0 and
    // Next gives 0, so both land on the first row.
    auto current = [this] { return FGrid->currentIndex().isValid() ? FGrid->currentIndex().row() : -1; };
    connect(FFirst, &QToolButton::clicked, this, Guarded([this] { MoveTo(0); }));
    connect(FPrior, &QToolButton::clicked, this,
            Guarded([this, current] { MoveTo(std::max(0, current() - 1)); }));
    connect(FNext, &QToolButton::clicked, this,
            Guarded([this, current] { MoveTo(current() + 1); }));
    connect(FLast, &QToolButton::clicked, this, Guarded([this] {
                FModel->fetchMore(QModelIndex());  // the last row once the result is counted
                MoveTo(FModel->rowCount() - 1);
            }));
    connect(FInsert, &QToolButton::clicked, this, Guarded([this] {
                // A negative row from BeginInsert means no row was added, and nothing moves.
                const int row = FModel->BeginInsert();
                if (row >= 0) {
                    MoveTo(row);
                    FGrid->edit(FModel->index(row, 0));
                }
            }));
    connect(FDelete, &QToolButton::clicked, this, Guarded([this, current] {
                if (current() >= 0) {
                    FModel->DeleteRow(current());
                }
            }));
    connect(FEdit, &QToolButton::clicked, this, Guarded([this] {
                if (FGrid->currentIndex().isValid()) {
                    FGrid->edit(FGrid->currentIndex());
                }
            }));
    connect(FPost, &QToolButton::clicked, this, Guarded([this] {
                FGrid->setFocus();  // a cell being edited is committed first
                FModel->Post();
            }));
    connect(FCancel, &QToolButton::clicked, this, Guarded([this] {
                FGrid->setFocus();
                FModel->Cancel();
            }));
    connect(FRefresh, &QToolButton::clicked, this, &TRecordNavigator::refreshRequested);
    connect(FModel, &TResultSetModel::stateChanged, this, &TRecordNavigator::UpdateButtons);
    connect(FModel, &QAbstractItemModel::modelReset, this, &TRecordNavigator::UpdateButtons);
    UpdateButtons();
}

QToolButton* TRecordNavigator::AddButton(const char* name, const QString& text,
                                         const QString& tip) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    // The buttons never take focus, so clicking one leaves the grid's current cell and editor as
    // they were.
    button->setFocusPolicy(Qt::NoFocus);
    layout()->addWidget(button);
    return button;
}

// Next on the last row asks for rowCount() and is ignored here. Leaving a modified row posts it
// first, and if the post fails, the move stops.
void TRecordNavigator::MoveTo(int row) {
    if (row < 0 || row >= FModel->rowCount()) {
        return;
    }
    if (FModel->IsModified() && row != FModel->PendingRow() && !FModel->Post()) {
        return;
    }
    // Keeps the current column, or column 0 when there is no current cell.
    const int column = std::max(0, FGrid->currentIndex().column());
    FGrid->setCurrentIndex(FModel->index(row, column));
    FGrid->scrollTo(FModel->index(row, column));
    UpdateButtons();
}

void TRecordNavigator::UpdateButtons() {
    const bool open = FModel->IsOpen();
    // Navigation needs an open result with rows. Post and Cancel depend only on whether there are
    // changes, and Insert is off while an insert is under way.
    const bool rows = open && FModel->rowCount() > 0;
    const bool editable = open && FModel->CanEdit();
    const bool modified = FModel->IsModified();
    for (QToolButton* button : {FFirst, FPrior, FNext, FLast}) {
        button->setEnabled(rows);
    }
    FInsert->setEnabled(editable && !FModel->IsInserting());
    FDelete->setEnabled(editable && rows);
    FEdit->setEnabled(editable && rows);
    FPost->setEnabled(modified);
    FCancel->setEnabled(modified);
    FRefresh->setEnabled(open);
}

}  // namespace tavrio
