#pragma once

#include <cstdint>

#include <QDialog>
#include <string>
#include <vector>

class QPushButton;
class QTableWidget;

namespace tavrio {

// The caption of sheet column N in a column chooser: "Column N" (the chooser shows the column's
// name beside it).
std::string ColumnCaption(std::int32_t column);

// The column chooser: one row per sheet column (row N describes column N) with a Load check
// box, its caption "Column N" and the column's name. Made once by its owner and reused; between
// uses it keeps its rows and check marks.
class TSelectColumnsDlg : public QDialog {
    Q_OBJECT

public:
    explicit TSelectColumnsDlg(QWidget* parent = nullptr);

    void ClearColumns();
    // Appends a checked row.
    void AddColumn(const QString& caption, const QString& columnName);
    // The numbers of the checked rows, as decimal text, in row order.
    void GetSelectedColumns(std::vector<std::string>& columns) const;
    // Checks exactly the rows that the entries number (1-based); an entry beyond the rows checks
    // nothing. Raises TException for an entry that is not an integer.
    void SetSelectedColumns(const std::vector<std::string>& columns);
    // The same with column numbers.
    std::vector<std::int32_t> SelectedColumns() const;
    void SetSelectedColumns(const std::vector<std::int32_t>& columns);
    // Shows the dialog modally; the result flag afterwards: true after OK, false after Cancel,
    // unchanged when closed by the close box.
    bool Execute();
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);

    void OKBtnClick();
    void CancelBtnClick();
    void btnSelectAllClick();
    void btnUnselectAllClick();

private:
    void CheckAll(bool checked);

    QTableWidget* FGrid;
    bool FResult = false;
};

}  // namespace tavrio
