#include "ui/import/FieldMapModel.h"

#include "engine/ImportController.h"
#include "ui/common/QtText.h"

namespace tavrio {

TFieldMapModel::TFieldMapModel(TImportController& controller, QStringList headings, QObject* parent)
    : QAbstractTableModel(parent), FController(controller), FHeadings(std::move(headings)) {}

int TFieldMapModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FController.Session().Fields.size());
}

int TFieldMapModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant TFieldMapModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole) ||
        index.row() >= rowCount()) {
        return {};
    }
    const auto row = static_cast<std::size_t>(index.row());
    const TMappedField& field = FController.Session().Fields[row];
    switch (index.column()) {
        case colExcel:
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
            FController.ChooseField(row, text);
            emit dataChanged(index, this->index(index.row(), colType));
            if (!text.empty()) {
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
    endResetModel();
}

}  // namespace tavrio
