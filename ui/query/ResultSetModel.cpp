#include "ui/query/ResultSetModel.h"

#include <algorithm>
#include <cstdint>

#include "database/provider/Connection.h"
#include "platform/Exception.h"
#include "ui/common/QtText.h"

namespace tavrio {
namespace {

// A grid holds fewer than 2^31 rows: larger results show their first ones.
int ShownRows(std::int64_t records) {
    return static_cast<int>(std::min<std::int64_t>(records, INT32_MAX - 1));
}

}  // namespace

TResultSetModel::TResultSetModel(QObject* parent) : QAbstractTableModel(parent) {}

void TResultSetModel::Open(TConnection& connection, const std::string& sql) {
    beginResetModel();
    FPending.clear();
    FPendingRow = -1;
    FInserting = false;
    FConnection = &connection;
    try {
        FCounting = true;  // no fetchMore while the first page is read
        FSet.Open(connection, sql);
        FCounting = false;
        FRows = ShownRows(FSet.KnownRecordCount());
    } catch (...) {
        FCounting = false;
        FSet.Close();
        FRows = 0;
        endResetModel();
        emit stateChanged();
        throw;
    }
    endResetModel();
    emit stateChanged();
}

void TResultSetModel::Close() {
    beginResetModel();
    FSet.Close();
    FConnection = nullptr;
    FRows = 0;
    FPending.clear();
    FPendingRow = -1;
    FInserting = false;
    endResetModel();
    emit stateChanged();
}

int TResultSetModel::Selected() const {
    return FSet.IsOpen() ? FRows : 0;
}

bool TResultSetModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !FCounting && FSet.IsOpen() && !FSet.IsCounted();
}

void TResultSetModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) {
        return;
    }
    emit countStarted();
    std::int64_t count = 0;
    try {
        FCounting = true;
        count = FSet.RecordCount();
        FCounting = false;
    } catch (const TException& e) {
        FCounting = false;
        Close();
        emit countFinished();
        Fail(ToQString(std::string_view(e.what())));
        return;
    }
    // An inserted row is only begun on a counted set, so the new rows go before nothing.
    const int rows = ShownRows(count);
    if (rows > FRows) {
        beginInsertRows(QModelIndex(), FRows, rows - 1);
        FRows = rows;
        endInsertRows();
    }
    emit countFinished();
    emit stateChanged();
}

int TResultSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Selected() + (FInserting ? 1 : 0);
}

int TResultSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !FSet.IsOpen() ? 0 : FSet.FieldCount();
}

QVariant TResultSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    if (index.row() == FPendingRow) {
        const auto pending = FPending.find(index.column());
        if (pending != FPending.end()) {
            return pending->second;
        }
    }
    if (index.row() >= Selected()) {
        return QString();
    }
    try {
        auto& set = const_cast<TRecordset&>(FSet);
        set.MoveTo(index.row() + 1);
        return ToQString(set.FieldWideText(index.column()));
    } catch (const TException&) {
        return {};  // the connection closed under the grid: the cell shows empty
    }
}

QVariant TResultSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Horizontal) {
        return section < columnCount() ? ToQString(FSet.FieldName(section)) : QVariant();
    }
    return section == FPendingRow ? QStringLiteral("*") : QString::number(section + 1);
}

Qt::ItemFlags TResultSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (FSet.CanEdit()) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool TResultSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !FSet.CanEdit()) {
        return false;
    }
    if (FPendingRow >= 0 && FPendingRow != index.row() && !Post()) {
        return false;
    }
    if (FPendingRow < 0 && data(index, Qt::EditRole).toString() == value.toString()) {
        return false;  // nothing changed
    }
    if (!Writable()) {
        return false;
    }
    FPendingRow = index.row();
    FPending[index.column()] = value.toString();
    emit dataChanged(index, index);
    emit headerDataChanged(Qt::Vertical, index.row(), index.row());
    emit stateChanged();
    return true;
}

int TResultSetModel::BeginInsert() {
    if (!FSet.CanEdit() || FInserting || !Writable() || (FPendingRow >= 0 && !Post())) {
        return -1;
    }
    fetchMore(QModelIndex());  // the new row goes after all the selected ones
    if (!FSet.IsOpen() || !FSet.IsCounted()) {
        return -1;
    }
    const int row = Selected();
    beginInsertRows(QModelIndex(), row, row);
    FInserting = true;
    FPendingRow = row;
    FPending.clear();
    endInsertRows();
    emit stateChanged();
    return row;
}

bool TResultSetModel::Post() {
    if (FPendingRow < 0) {
        return true;
    }
    const int row = FPendingRow;
    try {
        if (FInserting) {
            std::vector<std::optional<std::u16string>> values(
                static_cast<std::size_t>(FSet.FieldCount()));
            for (const auto& [column, text] : FPending) {
                values[static_cast<std::size_t>(column)] = ToUtf16(text);
            }
            FSet.InsertRecord(values);
            FInserting = false;  // the set now holds the row as its last record
            FRows = ShownRows(FSet.KnownRecordCount());
        } else {
            std::vector<std::pair<int, std::optional<std::u16string>>> values;
            for (const auto& [column, text] : FPending) {
                values.emplace_back(column, ToUtf16(text));
            }
            FSet.MoveTo(row + 1);
            FSet.UpdateRecord(values);
        }
    } catch (const TException& e) {
        // The row stays in edit with what the user typed: corrected, it is posted again;
        // cancelled, it shows what the database holds.
        Fail(ToQString(std::string_view(e.what())));
        return false;
    }
    FPending.clear();
    FPendingRow = -1;
    emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
    emit headerDataChanged(Qt::Vertical, row, row);
    emit stateChanged();
    return true;
}

void TResultSetModel::Cancel() {
    if (FPendingRow < 0) {
        return;
    }
    const int row = FPendingRow;
    FPending.clear();
    FPendingRow = -1;
    if (FInserting) {
        beginRemoveRows(QModelIndex(), row, row);
        FInserting = false;
        endRemoveRows();
    } else {
        emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
        emit headerDataChanged(Qt::Vertical, row, row);
    }
    emit stateChanged();
}

bool TResultSetModel::DeleteRow(int row) {
    if (FInserting && row == FPendingRow) {
        Cancel();
        return true;
    }
    if (row < 0 || row >= Selected() || !Writable()) {
        return false;
    }
    Cancel();
    fetchMore(QModelIndex());  // the rows after it are renumbered
    if (!FSet.IsOpen() || !FSet.IsCounted()) {
        return false;
    }
    try {
        FSet.MoveTo(row + 1);
        FSet.DeleteRecord();
    } catch (const TException& e) {
        Fail(ToQString(std::string_view(e.what())));
        return false;
    }
    beginRemoveRows(QModelIndex(), row, row);
    FRows = ShownRows(FSet.KnownRecordCount());
    endRemoveRows();
    emit stateChanged();
    return true;
}

bool TResultSetModel::Writable() {
    try {
        if (FConnection != nullptr) {
            FConnection->RequireWritable();
        }
        return true;
    } catch (const TException& e) {
        Fail(ToQString(std::string_view(e.what())));
        return false;
    }
}

void TResultSetModel::Fail(const QString& message) {
    emit errorRaised(message);
}

}  // namespace tavrio
