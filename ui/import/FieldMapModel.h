#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

namespace tavrio {

class TDateFormatChoice;
class TImportController;

// The mapping rows of an import controller as a grid: one row per chosen column with the
// column's first-row text, the field it goes to, the field's type, its date format and the cell
// text that stands for NULL. The field, date format and NULLIF cells are editable; choosing a
// field brings its type from the table and, with a Date Format column, the proposed date format.
//
// Changes the controller makes itself (a new table, other columns, the automatic mapping, a
// session laid over it) reach the grid through Reload.
class TFieldMapModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum TColumn { colExcel, colField, colType, colDateFormat, colNullIf, kColumnCount };

    // `headings`: the five column headings. The controller must outlive the model.
    TFieldMapModel(TImportController& controller, QStringList headings, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The grid shows the controller's rows anew.
    void Reload();

    // The Date Format column's proposals: `samples` gives the first data cell text (UTF-8) of
    // each chosen column, in the mapping's order. The choice must outlive the model.
    using TSamples = std::function<std::vector<std::string>()>;
    void SetDateFormats(const TDateFormatChoice* formats, TSamples samples);
    // Proposes the date format of every mapped row (after an automatic mapping).
    void ProposeDateFormats();
    // Asked before a Field cell takes a name (row, name); a name it refuses leaves the cell as it
    // was. Without a check every name is taken.
    using TFieldCheck = std::function<bool(int row, const QString& name)>;
    void SetFieldCheck(TFieldCheck check) { FFieldCheck = std::move(check); }

signals:
    // The user chose a field (not an empty one) for the row.
    void fieldChosen(int row, const QString& field);

private:
    std::vector<std::string> Samples() const;

    TImportController& FController;
    QStringList FHeadings;
    const TDateFormatChoice* FDateFormats = nullptr;
    TSamples FSamples;
    TFieldCheck FFieldCheck;
};

}  // namespace tavrio
