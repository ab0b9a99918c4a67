/*
 * Runs statements on a PostgreSQL connection of its own and holds one result for the grid through
 * a single named scrollable cursor. Open declares the cursor WITH HOLD inside a transaction it
 * begins itself when none is open, and reads the first page. Count commits that transaction and
 * moves to the cursor's end to learn the row count. Row serves rows from a cache of pages, reading
 * a missing page by moving the cursor and evicting the least recently used page. ReadEditTable
 * decides whether the result comes from one table with its primary key in the select; EditRefusal
 * and Update rely on that to write cells back by key, and FEdited keeps the written values so
 * re-read pages show them.
 */
#include "ui/query/ServerQuery.h"

#include <cctype>

#include "database/postgres/PgStatements.h"
#include "platform/Exception.h"

namespace tavrio {
namespace {

// The cursor's name: each window has a connection of its own, so one name serves.
const std::string CursorName = "tavrio_grid";

// Whether a statement is a SHOW, which a cursor cannot be declared for.
bool IsShow(const std::string& statement) {
    // Skips leading whitespace, then matches show without regard to case and requires the word to
    // end there. Example: "  Show all" matches, while "showcase" and "SHOW_x" do not.
    std::size_t at = 0;
    while (at < statement.size() && std::isspace(static_cast<unsigned char>(statement[at]))) {
        ++at;
    }
    // Fewer than four characters left cannot hold the word.
    if (statement.size() - at < 4) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        if (std::tolower(static_cast<unsigned char>(statement[at + i])) != "show"[i]) {
            return false;
        }
    }
    return at + 4 == statement.size() ||
           !(std::isalnum(static_cast<unsigned char>(statement[at + 4])) || statement[at + 4] == '_');
}

// A NULL field stays an empty optional, so NULL and an empty string remain distinct.
TServerRow ReadRow(const TPgRowStream& rows, std::size_t columns) {
    TServerRow row(columns);
    for (std::size_t column = 0; column < columns; ++column) {
        if (!rows.IsNull(static_cast<int>(column))) {
            row[column] = std::string(rows.Value(static_cast<int>(column)));
        }
    }
    return row;
}

}  // namespace

TServerQuery::TServerQuery() = default;

TServerQuery::~TServerQuery() = default;

void TServerQuery::Connect(const TPgConnection& like) {
    // The connection is opened once and reused by later calls; the mutex is shared with Cancel.
    std::lock_guard lock(FOpenMutex);
    if (!FConnection.IsOpen()) {
        FConnection.OpenLike(like);
    }
}

bool TServerQuery::Cancel() {
    // With try_to_lock, Cancel does not wait while Connect holds the mutex: it returns false, as
    // the connection is still being opened.
    std::unique_lock lock(FOpenMutex, std::try_to_lock);
    if (!lock.owns_lock() || !FConnection.IsOpen()) {
        return false;
    }
    // This is set before cancelling, so FailureMessage words the error that follows as a
    // cancellation.
    FCancelled = true;
    return FConnection.Cancel();
}

std::string TServerQuery::FailureMessage(const std::exception& failure) const {
    return FCancelled ? std::string("The statement was cancelled.") : std::string(failure.what());
}

std::int64_t TServerQuery::Execute(const std::string& statement) {
    if (!ReturnsPgRows(statement)) {
        return FConnection.Execute(statement);
    }
    // Rows read one at a time and counted: a large select in a script holds none of them.
    TPgRowStream rows(FConnection, statement);
    std::int64_t count = 0;
    while (rows.Next()) {
        ++count;
    }
    return count;
}

void TServerQuery::Open(const std::string& select) {
    // Close first discards any previous result, cursor and own transaction.
    Close();
    try {
        // A SHOW result is read into the cache up to PageSize * MaxCachedPages rows and marked
        // counted. There is no cursor, so Row never reads more pages, and rows past the limit are
        // neither kept nor counted.
        if (IsShow(select)) {
            TPgRowStream rows(FConnection, select);
            FColumns = rows.Columns();
            const std::int64_t limit = std::int64_t{PageSize} * MaxCachedPages;
            while (FCount < limit && rows.Next()) {
                // Rows fill pages in order: row FCount goes to page FCount / PageSize.
                TPage& page = FPages[FCount / PageSize];
                page.Rows.push_back(ReadRow(rows, FColumns.size()));
                ++FCount;
            }
            rows.Close();
            FCounted = true;
            FOpen = true;
            return;
        }
        // A cursor left by a result of a transaction that was rolled back since is gone;
        // one left otherwise goes now.
        if (FConnection.QueryValue("SELECT 1 FROM pg_catalog.pg_cursors WHERE name = '" +
                                   CursorName + "'")) {
            FConnection.Execute("CLOSE " + CursorName);
        }
        // A transaction is begun only when none is open. It is remembered so that Count and
        // DropResult end only this transaction and never one the user has open.
        FOwnTransaction = !FConnection.InTransaction();
        if (FOwnTransaction) {
            FConnection.Begin();
        }
        // WITH HOLD lets the cursor outlive the transaction once that transaction commits.
        FConnection.Execute("DECLARE " + CursorName + " SCROLL CURSOR WITH HOLD FOR " + select);
        FCursor = true;
        TPgRowStream rows(FConnection, "FETCH FORWARD " + std::to_string(PageSize) + " FROM " +
                                           CursorName);
        FColumns = rows.Columns();
        TPage& page = FPages[0];
        while (rows.Next()) {
            page.Rows.push_back(ReadRow(rows, FColumns.size()));
        }
        FCount = static_cast<std::int64_t>(page.Rows.size());
        // This needs the columns just read, so it runs after the first fetch.
        ReadEditTable();
        FOpen = true;
        // A full first page means more rows may follow, so counting waits for Count; a short page
        // is the whole result.
        if (FCount < PageSize) {
            // All rows are in: the transaction ends now rather than with a count.
            if (FOwnTransaction) {
                FConnection.Commit();
                FOwnTransaction = false;
            }
            FCounted = true;
        }
    } catch (...) {
        // Before rethrowing, the failure leaves no half-open result, cursor or own transaction
        // behind.
        DropResult();
        throw;
    }
}

void TServerQuery::Close() {
    // Nothing is run when there is no result, cursor or own transaction, so repeated calls send no
    // statement.
    if (FOpen || FCursor || FOwnTransaction) {
        DropResult();
    }
}

void TServerQuery::DropResult() {
    FOpen = false;
    FCounted = false;
    FCount = 0;
    FColumns.clear();
    FPages.clear();
    FEdited.clear();
    FEditTable = 0;
    FTableName.clear();
    FColumnNames.clear();
    FKeyColumns.clear();
    FKeyRefusal.clear();
    // The flags are copied and then cleared before any statement, so the object reads as closed
    // even if the cleanup fails or the connection is gone.
    const bool own = FOwnTransaction;
    const bool cursor = FCursor;
    FOwnTransaction = false;
    FCursor = false;
    if (!FConnection.IsOpen()) {
        return;
    }
    try {
        // Rolling back the query's own transaction removes the cursor. Otherwise the cursor is
        // closed only when the transaction can still run statements and the cursor still exists.
        if (own && FConnection.InTransaction()) {
            FConnection.Rollback();  // the cursor goes with it
        } else if (cursor && !FConnection.TransactionFailed()) {
            if (FConnection.QueryValue("SELECT 1 FROM pg_catalog.pg_cursors WHERE name = '" +
                                       CursorName + "'")) {
                FConnection.Execute("CLOSE " + CursorName);
            }
        }
    } catch (const TException&) {
        // A lost connection: the next statement says so.
    }
}

void TServerQuery::Count() {
    if (!FOpen || FCounted) {
        return;
    }
    try {
        // Once committed, the held cursor stands outside any transaction, and EditRefusal stops
        // refusing edits for counting.
        if (FOwnTransaction) {
            // The server runs the select to its end here and keeps its rows for the cursor.
            FConnection.Commit();
            FOwnTransaction = false;
        }
        // Rewinding first makes the forward move cover every row, wherever earlier page reads left
        // the cursor.
        FCount = FConnection.Execute("MOVE ABSOLUTE 0 IN " + CursorName + "; MOVE FORWARD ALL IN " +
                                     CursorName);
        FCounted = true;
    } catch (...) {
        DropResult();
        throw;
    }
}

void TServerQuery::ReadPage(std::int64_t index) {
    // Example with a page size of 500: index 3 moves to absolute 1500, so the fetch returns
    // 0-based rows 1500 to 1999.
    FConnection.Execute("MOVE ABSOLUTE " + std::to_string(index * PageSize) + " IN " + CursorName);
    TPgRowStream rows(FConnection, "FETCH FORWARD " + std::to_string(PageSize) + " FROM " +
                                       CursorName);
    TPage page;
    while (rows.Next()) {
        page.Rows.push_back(ReadRow(rows, FColumns.size()));
    }
    // What edits wrote since the rows were first read.
    const std::int64_t first = index * PageSize;
    // FEdited is ordered by row, so lower_bound finds the page's first edited row and the loop
    // stops at the page's end.
    for (auto edited = FEdited.lower_bound(first);
         edited != FEdited.end() && edited->first < first + PageSize; ++edited) {
        const auto offset = static_cast<std::size_t>(edited->first - first);
        // Edits for rows the fetch no longer returns are skipped.
        if (offset < page.Rows.size()) {
            for (const auto& [column, value] : edited->second) {
                page.Rows[offset][static_cast<std::size_t>(column)] = value;
            }
        }
    }
    // Eviction runs before the new page is stored, so the cache never holds more than
    // MaxCachedPages pages; the page with the lowest Used stamp goes first.
    while (FPages.size() >= static_cast<std::size_t>(MaxCachedPages)) {
        auto oldest = FPages.begin();
        for (auto it = FPages.begin(); it != FPages.end(); ++it) {
            if (it->second.Used < oldest->second.Used) {
                oldest = it;
            }
        }
        FPages.erase(oldest);
    }
    FPages[index] = std::move(page);
}

const TServerRow* TServerQuery::Row(std::int64_t row) {
    if (!FOpen || row < 0 || row >= FCount) {
        return nullptr;
    }
    // Example with a page size of 500: row 1234 is in page 2, at offset 234.
    const std::int64_t index = row / PageSize;
    auto page = FPages.find(index);
    if (page == FPages.end()) {
        // While the query is busy, or when there is no cursor (a SHOW result), an uncached page
        // cannot be read, so the row shows empty.
        if (FBusy || !FCursor) {
            return nullptr;
        }
        try {
            ReadPage(index);
        } catch (const TException&) {
            return nullptr;  // the cursor or the connection is gone: the row shows empty
        }
        page = FPages.find(index);
    }
    // Each access stamps the page with a rising clock value, which eviction compares.
    page->second.Used = ++FUseClock;
    const auto offset = static_cast<std::size_t>(row % PageSize);
    return offset < page->second.Rows.size() ? &page->second.Rows[offset] : nullptr;
}

std::size_t TServerQuery::CachedRows() const {
    std::size_t rows = 0;
    for (const auto& [index, page] : FPages) {
        rows += page.Rows.size();
    }
    return rows;
}

void TServerQuery::ReadEditTable() {
    // Finds the one table that all table-backed columns share. Expression columns (TableOid 0) are
    // ignored, and a second table leaves FEditTable at 0, so the result cannot be edited.
    std::uint32_t table = 0;
    for (const TPgColumn& column : FColumns) {
        if (column.TableOid == 0) {
            continue;
        }
        if (table != 0 && column.TableOid != table) {
            return;  // columns of several tables
        }
        table = column.TableOid;
    }
    if (table == 0) {
        return;
    }
    const std::string oid = std::to_string(table);
    const char* params[] = {oid.c_str()};
    {
        TPgRowStream names(FConnection,
                           "SELECT n.nspname, c.relname FROM pg_catalog.pg_class c JOIN "
                           "pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE c.oid = $1",
                           params);
        if (!names.Next()) {
            return;
        }
        // Schema and table are quoted separately, so the name can be used as it stands in UPDATE.
        FTableName = PgQuoteIdentifier(names.Value(0)) + "." + PgQuoteIdentifier(names.Value(1));
        names.Close();
    }
    std::map<int, std::string> attributes;
    {
        TPgRowStream columns(FConnection,
                             "SELECT attnum, attname FROM pg_catalog.pg_attribute WHERE attrelid "
                             "= $1 AND attnum > 0 AND NOT attisdropped",
                             params);
        while (columns.Next()) {
            attributes[std::stoi(std::string(columns.Value(0)))] = std::string(columns.Value(1));
        }
    }
    // Names line up with FColumns. A column from an expression, or one not found in pg_attribute,
    // keeps an empty name, which EditRefusal refuses.
    FColumnNames.assign(FColumns.size(), std::string());
    for (std::size_t c = 0; c < FColumns.size(); ++c) {
        if (FColumns[c].TableOid == table) {
            const auto name = attributes.find(FColumns[c].TableColumn);
            if (name != attributes.end()) {
                FColumnNames[c] = name->second;
            }
        }
    }
    std::vector<int> key;
    {
        // WITH ORDINALITY keeps the key columns in the index's order.
        TPgRowStream keys(FConnection,
                          "SELECT k.attnum FROM pg_catalog.pg_index i, "
                          "unnest(i.indkey::int2[]) WITH ORDINALITY AS k(attnum, n) "
                          "WHERE i.indrelid = $1 AND i.indisprimary ORDER BY k.n",
                          params);
        while (keys.Next()) {
            key.push_back(std::stoi(std::string(keys.Value(0))));
        }
    }
    // This is set before the key checks, so a table without a key gives FKeyRefusal's message
    // rather than the not-one-table message.
    FEditTable = table;
    if (key.empty()) {
        FKeyRefusal = "The table " + FTableName +
                      " has no primary key: its rows cannot be changed from the grid.";
        return;
    }
    // Every key column must be in the select, because its value locates the row; if one is
    // missing, any partial key is cleared.
    for (const int attnum : key) {
        int found = -1;
        for (std::size_t c = 0; c < FColumns.size() && found < 0; ++c) {
            if (FColumns[c].TableOid == table && FColumns[c].TableColumn == attnum) {
                found = static_cast<int>(c);
            }
        }
        if (found < 0) {
            FKeyRefusal = "The primary key column " + PgQuoteIdentifier(attributes[attnum]) +
                          " of " + FTableName +
                          " is not in the select: its rows cannot be changed from the grid.";
            FKeyColumns.clear();
            return;
        }
        FKeyColumns.push_back(found);
    }
}

std::string TServerQuery::EditRefusal(int column) const {
    // The checks run in this order: one table, a primary key, a column of that table, then a
    // finished count. An empty string means the edit is allowed.
    if (!FOpen || FEditTable == 0) {
        return "The result is not of one table: its rows cannot be changed from the grid.";
    }
    if (!FKeyRefusal.empty()) {
        return FKeyRefusal;
    }
    if (column < 0 || static_cast<std::size_t>(column) >= FColumnNames.size() ||
        FColumnNames[static_cast<std::size_t>(column)].empty()) {
        const std::string name =
            column >= 0 && static_cast<std::size_t>(column) < FColumns.size()
                ? FColumns[static_cast<std::size_t>(column)].Name
                : std::string();
        return "The column " + PgQuoteIdentifier(name) + " is not a column of " + FTableName +
               ": it cannot be changed from the grid.";
    }
    // Edits are refused until Count has committed the transaction that holds the cursor.
    if (FOwnTransaction) {
        return "The rows are still being counted: change them once the count is shown.";
    }
    return {};
}

void TServerQuery::Update(std::int64_t row,
                          const std::vector<std::pair<int, std::optional<std::string>>>& values) {
    if (values.empty()) {
        return;
    }
    // Every column is checked before any statement, so one refused column means nothing is
    // written.
    for (const auto& [column, value] : values) {
        if (const std::string refusal = EditRefusal(column); !refusal.empty()) {
            throw TException(refusal);
        }
    }
    // The key's values as the row was read (or last written): copied, as reading a page may
    // drop the one they are in.
    const std::int64_t index = row / PageSize;
    auto page = FPages.find(index);
    if (page == FPages.end()) {
        ReadPage(index);
        page = FPages.find(index);
    }
    const auto offset = static_cast<std::size_t>(row % PageSize);
    // A row beyond the rows the page holds is refused before any statement runs.
    if (row < 0 || offset >= page->second.Rows.size()) {
        throw TException("Row " + std::to_string(row + 1) + " is not in the result.");
    }
    const TServerRow current = page->second.Rows[offset];

    // Parameters are numbered in the order they are pushed: SET values first, then key values.
    // Example: editing name and city with a key id gives UPDATE t SET "name" = $1, "city" = $2
    // WHERE "id" = $3 RETURNING "name", "city".
    std::vector<std::optional<std::string>> texts;
    std::string sql = "UPDATE " + FTableName + " SET ";
    std::string returning;
    for (const auto& [column, value] : values) {
        const std::string name = PgQuoteIdentifier(FColumnNames[static_cast<std::size_t>(column)]);
        texts.push_back(value);
        sql += (texts.size() > 1 ? ", " : "") + name + " = $" + std::to_string(texts.size());
        returning += (returning.empty() ? "" : ", ") + name;
    }
    // Key values are those last read or written, so a row whose key changed on the server since
    // then matches nothing.
    for (std::size_t k = 0; k < FKeyColumns.size(); ++k) {
        const auto column = static_cast<std::size_t>(FKeyColumns[k]);
        texts.push_back(current[column]);
        sql += (k == 0 ? " WHERE " : " AND ") + PgQuoteIdentifier(FColumnNames[column]) + " = $" +
               std::to_string(texts.size());
    }
    // RETURNING yields the values as the server stored them after its type conversion, and those
    // are what the cache keeps.
    sql += " RETURNING " + returning;
    std::vector<const char*> params;
    for (const auto& text : texts) {
        // A null pointer passes SQL NULL for an empty optional.
        params.push_back(text ? text->c_str() : nullptr);
    }
    TPgRowStream written(FConnection, sql, params);
    if (!written.Next()) {
        throw TException("Row " + std::to_string(row + 1) + " is no longer in " + FTableName +
                         " (changed or deleted since it was read): nothing was written.");
    }
    // Written values also go into FEdited, so a page that is evicted and read again from the
    // cursor still shows them.
    std::map<int, std::optional<std::string>>& edited = FEdited[row];
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int column = values[i].first;
        std::optional<std::string> stored;
        if (!written.IsNull(static_cast<int>(i))) {
            stored = std::string(written.Value(static_cast<int>(i)));
        }
        edited[column] = stored;
        page = FPages.find(index);
        if (page != FPages.end() && offset < page->second.Rows.size()) {
            page->second.Rows[offset][static_cast<std::size_t>(column)] = stored;
        }
    }
    written.Close();
}

}  // namespace tavrio
