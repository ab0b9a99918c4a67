/*
 * Exposes the import controller's session fields as a five-column editable table model. The model
 * keeps no row data of its own: every read goes to FController.Session().Fields, and every edit
 * writes there, directly or through ChooseField. Date-format proposals come from an optional
 * TDateFormatChoice and a sample callback, both set by SetDateFormats, and an optional field check
 * can refuse Field edits. Reload makes the views re-read everything after the controller changes
 * the rows itself.
 */
#include "ui/import/FieldMapModel.h"

#include "engine/ImportController.h"
#include "ui/common/QtText.h"
#include "ui/import/DateFormatChoice.h"

namespace tavrio {

namespace {

// The sample of a row; the empty text when there are fewer samples.
std::string SampleAt(const std::vector<std::string>& samples, std::size_t row) {
    return row < samples.size() ? samples[row] : std::string();
}

}  // namespace

TFieldMapModel::TFieldMapModel(TImportController& controller, QStringList headings, QObject* parent)
    : QAbstractTableModel(parent), FController(controller), FHeadings(std::move(headings)) {}

int TFieldMapModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent would be a cell, and a cell has no child rows.
    return parent.isValid() ? 0 : static_cast<int>(FController.Session().Fields.size());
}

int TFieldMapModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant TFieldMapModel::data(const QModelIndex& index, int role) const {
    // The row check stops an index past the controller's current list from reading outside Fields.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole) ||
        index.row() >= rowCount()) {
        return {};
    }
    const auto row = static_cast<std::size_t>(index.row());
    const TMappedField& field = FController.Session().Fields[row];
    switch (index.column()) {
        case colExcel:
            // The Excel column's name is asked of the controller for each row; it is not stored in
            // the field record.
            return ToQString(FController.ChosenColumnName(row));
        case colField:
            return ToQString(field.Field);
        case colType:
            return ToQString(field.Type);
        case colDateFormat:
            return ToQString(field.DateFormat);
        case colNullIf:
            return ToQString(field.NullIf);
        default:
            return {};
    }
}

QVariant TFieldMapModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < FHeadings.size()) {
        return FHeadings[section];
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TFieldMapModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == colField || index.column() == colDateFormat ||
        index.column() == colNullIf) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool TFieldMapModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.row() >= rowCount()) {
        return false;
    }
    const auto row = static_cast<std::size_t>(index.row());
    const std::string text = ToUtf8(value.toString());
    TMappedField& field = FController.Session().Fields[row];
    switch (index.column()) {
        case colField:
            // A refused name returns false, so the view keeps the old value and no signal is sent.
            if (FFieldCheck && !FFieldCheck(index.row(), value.toString())) {
                return false;
            }
            // The controller sets the field, and its type with it. The date format is then
            // proposed from this row's sample, which is empty when there are fewer samples than
            // rows.
            FController.ChooseField(row, text);
            if (FDateFormats != nullptr) {
                FDateFormats->Propose(field, SampleAt(Samples(), row));
            }
            // One signal covers Field, Type and Date Format (columns 1 to 3), since all three may
            // have changed; this branch returns early, so the single-cell signal below is not also
            // sent.
            emit dataChanged(index, this->index(index.row(), colDateFormat));
            if (!text.empty()) {
                // Clearing a Field cell does not raise fieldChosen.
                emit fieldChosen(index.row(), value.toString());
            }
            return true;
        case colDateFormat:
            field.DateFormat = text;
            break;
        case colNullIf:
            field.NullIf = text;
            break;
        default:
            return false;
    }
    emit dataChanged(index, index);
    return true;
}

void TFieldMapModel::Reload() {
    beginResetModel();
    // Nothing happens between begin and end: the rows live in the controller, so the reset only
    // tells the views to re-read the row count and every cell.
    endResetModel();
}

void TFieldMapModel::SetDateFormats(const TDateFormatChoice* formats, TSamples samples) {
    FDateFormats = formats;
    FSamples = std::move(samples);
}

std::vector<std::string> TFieldMapModel::Samples() const {
    // Without a callback there are no samples, so each proposal is made from an empty sample.
    return FSamples ? FSamples() : std::vector<std::string>();
}

void TFieldMapModel::ProposeDateFormats() {
    if (FDateFormats == nullptr || !FDateFormats->Shown()) {
        return;
    }
    // The samples are fetched once for the whole pass, not once per row.
    const std::vector<std::string> samples = Samples();
    std::vector<TMappedField>& fields = FController.Session().Fields;
    for (std::size_t row = 0; row < fields.size(); ++row) {
        // Rows with no field are skipped and keep their date format.
        if (!fields[row].Field.empty()) {
            FDateFormats->Propose(fields[row], SampleAt(samples, row));
        }
    }
    // With no rows, index(-1, ...) would be invalid, so no signal is sent; otherwise one signal
    // spans the Date Format cell of every row.
    if (!fields.empty()) {
        emit dataChanged(index(0, colDateFormat),
                         index(static_cast<int>(fields.size()) - 1, colDateFormat));
    }
}

}  // namespace tavrio
