#pragma once

#include <QWidget>

class QTableView;
class QToolButton;

namespace tavrio {

class TResultSetModel;

// The record navigator over the result grid: first, prior, next, last, insert, delete, edit,
// post, cancel, refresh. Moves the grid's current row and drives the model's editing states;
// Refresh asks the owner (refreshRequested) to open the statement again.
class TRecordNavigator : public QWidget {
    Q_OBJECT

public:
    TRecordNavigator(QTableView* grid, TResultSetModel* model, QWidget* parent = nullptr);
    // Enables the buttons for the model's state and the grid's current row.
    void UpdateButtons();

signals:
    void refreshRequested();

private:
    QToolButton* AddButton(const char* name, const QString& text, const QString& tip);
    void MoveTo(int row);

    QTableView* FGrid;
    TResultSetModel* FModel;
    QToolButton* FFirst;
    QToolButton* FPrior;
    QToolButton* FNext;
    QToolButton* FLast;
    QToolButton* FInsert;
    QToolButton* FDelete;
    QToolButton* FEdit;
    QToolButton* FPost;
    QToolButton* FCancel;
    QToolButton* FRefresh;
};

}  // namespace tavrio
