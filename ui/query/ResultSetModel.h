#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <map>
#include <string>

#include "database/provider/Recordset.h"

namespace tavrio {

class TConnection;
class TException;
class TServerQuery;

// The grid's view of the query window's result set. Rows are read from the result set as they
// are shown, a page at a time, so a result of any size opens at once and memory stays bounded
// by the result set's page cache. A large result opens with the rows of its first page; counting
// the rest is the model's one fetchMore step (canFetchMore until then), which the window runs
// once the first page is shown. A count that fails (cancelled) closes the result and reports
// the message through errorRaised.
//
// Editing follows the record navigator's states: changed cells of one row are kept as the row's
// pending values until Post writes them in one statement (through the provider, with its type
// conversion); Cancel drops them. BeginInsert adds an empty row that Post inserts. A failed Post
// or Delete leaves the database row unchanged, drops the pending values and reports the
// provider's message through errorRaised. On a read-only database an edit, an insert or a
// delete is refused before it starts (the connection's RequireWritable message through
// errorRaised): no pending value is kept and the grid stays as it was.
//
// On a PostgreSQL server the model shows the result a TServerQuery has open (its cursor's pages,
// counted by fetchMore on a worker thread). Edits are the same, written by the table's primary key
// (TServerQuery::Update, also on a worker thread); an empty cell is written as NULL. An edit the
// query refuses (no primary key, an expression's column) is refused at setData. Rows are added
// and deleted on a server with INSERT and DELETE statements: BeginInsert and DeleteRow refuse.
class TResultSetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TResultSetModel(QObject* parent = nullptr);

    // Opens the statement (errors raise, the model is then empty) / closes it.
    void Open(TConnection& connection, const std::string& sql);
    // Shows the result `query` has just opened; the query must outlive the model's use of it
    // (until Close or the next Open).
    void OpenServer(TServerQuery& query);
    void Close();
    bool IsOpen() const;
    bool CanEdit() const;
    // Whether every row of the result is in the model (the result set was counted).
    bool IsCounted() const;
    // The rows of a counted result.
    std::int64_t CountedRecords();
    TRecordset& Recordset() { return FSet; }
    // The server result shown, nullptr for a file's.
    TServerQuery* ServerQuery() const { return FServer; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    // Counts the result set and adds its remaining rows.
    void fetchMore(const QModelIndex& parent) override;

    // Whether a row has values not yet written (or is being inserted).
    bool IsModified() const { return FPendingRow >= 0; }
    bool IsInserting() const { return FInserting; }
    int PendingRow() const { return FPendingRow; }
    // Adds the empty row to insert, at the end; its number.
    int BeginInsert();
    // Writes the pending row; false (after errorRaised) when the provider refused it, the row
    // still pending.
    bool Post();
    void Cancel();
    // Deletes a row in the database; false (after errorRaised) when refused.
    bool DeleteRow(int row);

signals:
    void errorRaised(const QString& message);
    void stateChanged();
    // Around fetchMore's count, which runs a statement over the whole result, and on a server
    // around an edit written: Break Execute cancels what runs in between.
    void countStarted();
    void countFinished();

private:
    int Selected() const;
    void Fail(const QString& message);
    // Whether the result's database can be written; when not, says so (errorRaised).
    bool Writable();
    // Counts the result's rows with `count` and shows them; a failure closes the result and is
    // shown as `failure` words it.
    void CountRows(const std::function<std::int64_t()>& count,
                   const std::function<std::string(const TException&)>& failure);
    bool PostServer();

    TServerQuery* FServer = nullptr;  // of the open server result

    TRecordset FSet;
    TConnection* FConnection = nullptr;  // of the open result
    int FRows = 0;
    bool FCounting = false;  // in Open or fetchMore, which let the user interface run
    int FPendingRow = -1;
    bool FInserting = false;
    std::map<int, QString> FPending;  // by column
};

}  // namespace tavrio
