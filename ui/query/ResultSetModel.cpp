/*
 * Backs the query grid with either a local recordset (FSet, reached through a TConnection) or a
 * server result (TServerQuery), and every read, count and write switches on whether FServer is
 * set. Open, OpenServer and Close reset the model and decide which source is live. The row count
 * starts at what the source already knows and grows once fetchMore counts the rest, with FCounting
 * blocking a nested fetch while that runs. Edits collect in FPending for a single row
 * (FPendingRow) until Post writes them or Cancel drops them, and BeginInsert appends an extra row
 * tracked by FInserting. Refusals and failures go out through Fail as errorRaised, and
 * stateChanged follows each change of mode so the navigator can refresh.
 */
#include "ui/query/ResultSetModel.h"

#include <algorithm>
#include <cstdint>

#include "database/provider/Connection.h"
#include "platform/Exception.h"
#include "ui/common/QtText.h"
#include "ui/query/OffThread.h"
#include "ui/query/ServerQuery.h"

namespace tavrio {
namespace {

// A grid holds fewer than 2^31 rows: larger results show their first ones.
int ShownRows(std::int64_t records) {
    // The clamp is INT32_MAX - 1, so rowCount can still add the inserting row without leaving int
    // range. Example: 5,000,000,000 records show as 2,147,483,646 rows, while 120 records show as
    // 120.
    return static_cast<int>(std::min<std::int64_t>(records, INT32_MAX - 1));
}

// BeginInsert and DeleteRow show this whenever the open result is a server one.
const QString ServerRowsRefusal = QStringLiteral(
    "Rows are added and deleted on a server with INSERT and DELETE statements.");
// setData and PostServer show this while the server query is busy, so no edit is sent while
// another statement holds the query.
const QString ServerBusyRefusal = QStringLiteral(
    "A statement is still running on the result: change the rows once it has ended.");

}  // namespace

TResultSetModel::TResultSetModel(QObject* parent) : QAbstractTableModel(parent) {}

// The reset comes first and drops any pending edit and any server result; FSet.Open then replaces
// whatever the recordset held.
void TResultSetModel::Open(TConnection& connection, const std::string& sql) {
    beginResetModel();
    FPending.clear();
    FPendingRow = -1;
    FInserting = false;
    FServer = nullptr;
    FConnection = &connection;
    try {
        FCounting = true;  // no fetchMore while the first page is read
        FSet.Open(connection, sql);
        FCounting = false;
        // Before counting, only the records the set already knows are shown; fetchMore adds the
        // rest.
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

// Only the recordset is closed here, because the caller keeps the query. FConnection is cleared,
// so Writable does no read-only check for a server result.
void TResultSetModel::OpenServer(TServerQuery& query) {
    beginResetModel();
    FSet.Close();
    FPending.clear();
    FPendingRow = -1;
    FInserting = false;
    FConnection = nullptr;
    FServer = &query;
    FRows = ShownRows(query.KnownCount());
    endResetModel();
    emit stateChanged();
}

void TResultSetModel::Close() {
    beginResetModel();
    FSet.Close();
    // A busy query is not closed, because a statement is still running on it; the model only
    // forgets it.
    if (FServer != nullptr && !FServer->Busy()) {
        FServer->Close();
    }
    FServer = nullptr;
    FConnection = nullptr;
    FRows = 0;
    FPending.clear();
    FPendingRow = -1;
    FInserting = false;
    endResetModel();
    emit stateChanged();
}

bool TResultSetModel::IsOpen() const {
    // Each state query asks only the live source: the server query when FServer is set, otherwise
    // the recordset.
    return FServer != nullptr ? FServer->IsOpen() : FSet.IsOpen();
}

bool TResultSetModel::CanEdit() const {
    return FServer != nullptr ? FServer->IsOpen() && FServer->CanEdit() : FSet.CanEdit();
}

bool TResultSetModel::IsCounted() const {
    if (FServer != nullptr) {
        // A closed result counts as counted, which keeps canFetchMore false for it.
        return !FServer->IsOpen() || FServer->IsCounted();
    }
    return !FSet.IsOpen() || FSet.IsCounted();
}

std::int64_t TResultSetModel::CountedRecords() {
    return FServer != nullptr ? FServer->KnownCount() : FSet.RecordCount();
}

int TResultSetModel::Selected() const {
    // Returns zero when the result is closed, so a stale FRows never produces rows.
    return IsOpen() ? FRows : 0;
}

bool TResultSetModel::canFetchMore(const QModelIndex& parent) const {
    // FCounting stops the view from calling fetchMore again while a count, which lets the
    // interface run, is still in progress.
    return !parent.isValid() && !FCounting && IsOpen() && !IsCounted();
}

void TResultSetModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) {
        return;
    }
    if (FServer != nullptr) {
        TServerQuery& query = *FServer;
        // The server count runs through RunOffThread while a TBusy guard on the query is held for
        // the length of the lambda; then the model reads the count the query now knows.
        CountRows(
            [&query] {
                const TServerQuery::TBusy busy(query);
                RunOffThread([&query] { query.Count(); });
                return query.KnownCount();
            },
            [&query](const TException& e) { return query.FailureMessage(e); });
        return;
    }
    // A local set counts itself, and its failure message is the exception's own text.
    CountRows([this] { return FSet.RecordCount(); },
              [](const TException& e) { return std::string(e.what()); });
}

void TResultSetModel::CountRows(const std::function<std::int64_t()>& count,
                                const std::function<std::string(const TException&)>& failure) {
    // countStarted and countFinished are sent on both the success and the failure path, so the
    // window can offer cancelling for exactly the length of the count.
    emit countStarted();
    std::int64_t records = 0;
    try {
        FCounting = true;
        records = count();
        FCounting = false;
    } catch (const TException& e) {
        FCounting = false;
        // A failed count closes the result before reporting, so the grid never keeps a partly
        // counted set.
        Close();
        emit countFinished();
        Fail(ToQString(failure(e)));
        return;
    }
    // An inserted row is only begun on a counted set, so the new rows go before nothing.
    const int rows = ShownRows(records);
    // Rows are only ever added here. Example: FRows 200 and a count of 5000 insert rows 200 to
    // 4999, while a count of 150 leaves the grid as it is.
    if (rows > FRows) {
        beginInsertRows(QModelIndex(), FRows, rows - 1);
        FRows = rows;
        endInsertRows();
    }
    emit countFinished();
    emit stateChanged();
}

int TResultSetModel::rowCount(const QModelIndex& parent) const {
    // While inserting, the extra row sits one past the selected rows, so rowCount is Selected() +
    // 1.
    return parent.isValid() ? 0 : Selected() + (FInserting ? 1 : 0);
}

int TResultSetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !IsOpen()) {
        return 0;
    }
    return FServer != nullptr ? static_cast<int>(FServer->Columns().size()) : FSet.FieldCount();
}

QVariant TResultSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    // Pending values take the place of stored ones, so an edited or inserted cell shows what was
    // typed until Post or Cancel.
    if (index.row() == FPendingRow) {
        const auto pending = FPending.find(index.column());
        if (pending != FPending.end()) {
            return pending->second;
        }
    }
    // Only the inserting row lies past Selected, and its columns that have not been typed show
    // empty.
    if (index.row() >= Selected()) {
        return QString();
    }
    if (FServer != nullptr) {
        // A row that cannot be read now (a statement runs on the result) shows empty.
        const TServerRow* row = FServer->Row(index.row());
        if (row == nullptr || static_cast<std::size_t>(index.column()) >= row->size() ||
            !(*row)[static_cast<std::size_t>(index.column())]) {
            return QString();
        }
        const std::string& text = *(*row)[static_cast<std::size_t>(index.column())];
        // A boolean reads as a word, as it is written in a statement (the server sends t / f).
        constexpr std::uint32_t kBoolOid = 16;
        if (FServer->Columns()[static_cast<std::size_t>(index.column())].TypeOid == kBoolOid &&
            role == Qt::DisplayRole) {
            if (text == "t") {
                return QStringLiteral("true");
            }
            if (text == "f") {
                return QStringLiteral("false");
            }
        }
        return QString::fromStdString(text);
    }
    try {
        // The recordset's position changes as cells are read, which is why the const model casts
        // const away. Positions are 1-based, hence row + 1.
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
        if (section >= columnCount()) {
            return {};
        }
        return FServer != nullptr
                   ? QString::fromStdString(FServer->Columns()[static_cast<std::size_t>(section)].Name)
                   : ToQString(FSet.FieldName(section));
    }
    // The pending row's header reads *, and the other rows show 1-based numbers.
    return section == FPendingRow ? QStringLiteral("*") : QString::number(section + 1);
}

Qt::ItemFlags TResultSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (CanEdit()) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool TResultSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // The checks run in this order: server refusal, posting a different pending row, an unchanged
    // value, then writability. So moving to another row first writes the previous row.
    if (!index.isValid() || role != Qt::EditRole || !CanEdit()) {
        return false;
    }
    if (FServer != nullptr) {
        const QString refusal = FServer->Busy()
                                    ? ServerBusyRefusal
                                    : ToQString(FServer->EditRefusal(index.column()));
        if (!refusal.isEmpty()) {
            Fail(refusal);
            return false;
        }
    }
    // If the previous row's Post fails, the new edit is refused and the previous row stays
    // pending.
    if (FPendingRow >= 0 && FPendingRow != index.row() && !Post()) {
        return false;
    }
    // The comparison is made only when no row is pending. Inside a pending row any value is kept,
    // even one equal to the stored text.
    if (FPendingRow < 0 && data(index, Qt::EditRole).toString() == value.toString()) {
        return false;  // nothing changed
    }
    if (!Writable()) {
        return false;
    }
    FPendingRow = index.row();
    // Edits are kept in one map for the row, so a second edit of the same column replaces the
    // first.
    FPending[index.column()] = value.toString();
    emit dataChanged(index, index);
    emit headerDataChanged(Qt::Vertical, index.row(), index.row());
    emit stateChanged();
    return true;
}

int TResultSetModel::BeginInsert() {
    if (FServer != nullptr) {
        Fail(ServerRowsRefusal);
        return -1;
    }
    // Refused when a row is already being inserted, when the database is read-only, or when a
    // pending edit cannot be posted.
    if (!FSet.CanEdit() || FInserting || !Writable() || (FPendingRow >= 0 && !Post())) {
        return -1;
    }
    fetchMore(QModelIndex());  // the new row goes after all the selected ones
    // If the count failed, which closes the result, or did not finish counting, no row is added.
    if (!FSet.IsOpen() || !FSet.IsCounted()) {
        return -1;
    }
    // Example: with 120 counted rows the new row gets index 120, and its header shows *.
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
    if (FServer != nullptr) {
        return PostServer();
    }
    const int row = FPendingRow;
    try {
        // An insert sends one value per field, and fields never typed stay empty optionals; an
        // update sends only the changed columns, each with its index.
        if (FInserting) {
            std::vector<std::optional<std::u16string>> values(
                static_cast<std::size_t>(FSet.FieldCount()));
            for (const auto& [column, text] : FPending) {
                values[static_cast<std::size_t>(column)] = ToUtf16(text);
            }
            FSet.InsertRecord(values);
            FInserting = false;  // the set now holds the row as its last record
            // FRows is read back from the set, so the new record is now a selected row rather than
            // the inserting row.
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
    // std::max keeps the column range valid even when no columns are known.
    emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
    emit headerDataChanged(Qt::Vertical, row, row);
    emit stateChanged();
    return true;
}

bool TResultSetModel::PostServer() {
    TServerQuery& query = *FServer;
    if (query.Busy()) {
        Fail(ServerBusyRefusal);
        return false;
    }
    const int row = FPendingRow;
    std::vector<std::pair<int, std::optional<std::string>>> values;
    for (const auto& [column, text] : FPending) {
        // An empty cell becomes nullopt, which is written as NULL.
        values.emplace_back(column, text.isEmpty() ? std::nullopt
                                                   : std::optional<std::string>(ToUtf8(text)));
    }
    // The write is bracketed by countStarted and countFinished, so it can be cancelled the same
    // way as a count.
    emit countStarted();
    try {
        const TServerQuery::TBusy busy(query);
        RunOffThread([&] { query.Update(row, values); });
    } catch (const TException& e) {
        emit countFinished();
        Fail(ToQString(query.FailureMessage(e)));
        return false;
    }
    emit countFinished();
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
    // Cancelling an insert removes the extra row; cancelling an edit only repaints the row from
    // its source.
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
    // Deleting the row being inserted only cancels it, and nothing reaches the database.
    if (FInserting && row == FPendingRow) {
        Cancel();
        return true;
    }
    if (FServer != nullptr) {
        Fail(ServerRowsRefusal);
        return false;
    }
    if (row < 0 || row >= Selected() || !Writable()) {
        return false;
    }
    // Any pending edit is dropped, not posted, before the delete.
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
    // The row leaves the view only after the database delete has succeeded, and FRows is then
    // re-read from the set.
    beginRemoveRows(QModelIndex(), row, row);
    FRows = ShownRows(FSet.KnownRecordCount());
    endRemoveRows();
    emit stateChanged();
    return true;
}

bool TResultSetModel::Writable() {
    try {
        // With no connection, as for a server result or a closed model, there is nothing to check
        // and writing is allowed.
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
