#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "database/postgres/PgConnection.h"
#include "database/postgres/PgRowStream.h"

namespace tavrio {

// A row of a server result in PostgreSQL's text form; nullopt is NULL.
using TServerRow = std::vector<std::optional<std::string>>;

// The query window's work on a PostgreSQL server, without widgets.
//
// It has a connection of its own, opened like the data operator's on first use: the operator's
// stays free for the other windows while a statement or a result is open here, a Cancel stops
// only this window's statement, and the transaction that reads a result never takes in an
// import's statements.
//
// The grid's result is a server-side cursor, DECLARE … SCROLL CURSOR WITH HOLD, declared in a
// transaction of its own (in the user's when a script here has left one open). Open reads the
// first page at once. Count commits that transaction: the server then runs the select to its end
// and keeps the rows for the cursor (in its memory up to work_mem, beyond that in a temporary
// file), and MOVE ALL counts them. From then on no transaction or lock is held while the result
// shows, and any page is read with MOVE ABSOLUTE and FETCH. At most MaxCachedPages pages are kept
// here, so memory stays bounded for a result of any size.
//
// Edits: a result whose columns are plain columns of one table (PQftable) can be edited; rows are
// written by the table's primary key, whose columns must be in the result, with every value a
// parameter. Rows read once keep what an edit wrote (the cursor shows the rows as they were).
//
// Threads: one thread at a time uses it. The window runs the calls that may take long (Execute,
// Open, Count, Update) on a worker thread, holding a TBusy on its own thread around the worker;
// while busy, Row answers only from the cache. Cancel may be called from any thread.
class TServerQuery {
public:
    static constexpr int PageSize = 256;
    static constexpr int MaxCachedPages = 32;

    TServerQuery();
    ~TServerQuery();
    TServerQuery(const TServerQuery&) = delete;
    TServerQuery& operator=(const TServerQuery&) = delete;

    // Marks the query busy for as long as it lives (see above).
    class TBusy {
    public:
        explicit TBusy(TServerQuery& query) : FQuery(query) {
            FQuery.FCancelled = false;
            FQuery.FBusy = true;
        }
        ~TBusy() { FQuery.FBusy = false; }
        TBusy(const TBusy&) = delete;
        TBusy& operator=(const TBusy&) = delete;

    private:
        TServerQuery& FQuery;
    };
    bool Busy() const { return FBusy; }

    // Connects like `like` (the data operator's connection) when not connected; raises with the
    // server's reason. The calls below need the connection.
    void Connect(const TPgConnection& like);

    // Runs one statement as written; the rows it affected (a select: the rows it returned).
    // Errors raise with the server's reason.
    std::int64_t Execute(const std::string& statement);
    // Asks the server to stop the statement running here; false when none could be asked.
    bool Cancel();
    // The message for a failure of the work done under the last TBusy: "The statement was
    // cancelled." after a Cancel, as on a file, else the failure's own.
    std::string FailureMessage(const std::exception& failure) const;

    // Opens a row-returning statement as the grid's result (closing the one before) and reads
    // its first page; a failure raises and leaves no result open. A SHOW statement (which cannot
    // be a cursor's) is read whole, up to PageSize * MaxCachedPages rows.
    void Open(const std::string& select);
    // Closes the result; what fails closing it is let go (the cursor ends with the connection).
    void Close();
    bool IsOpen() const { return FOpen; }
    const std::vector<TPgColumn>& Columns() const { return FColumns; }
    bool IsCounted() const { return FCounted; }
    // The rows of the result once counted; before that, those of the first page.
    std::int64_t KnownCount() const { return FCount; }
    // Counts the result (see above). A failure (a Cancel) raises and closes the result.
    void Count();
    // Row `row` (from 0), read with its page when not cached; nullptr when it cannot be read now
    // (busy, past the end, the cursor gone).
    const TServerRow* Row(std::int64_t row);
    std::size_t CachedRows() const;

    // Whether the result's columns are columns of one table.
    bool CanEdit() const { return FEditTable != 0; }
    // Why a column of the result cannot be changed from the grid ("" when it can): the table has
    // no primary key, a key column is not in the result, the column is an expression, or the
    // result is still being counted.
    std::string EditRefusal(int column) const;
    // Writes the changed columns (nullopt: NULL) of a row by its primary key and keeps what the
    // server stored as the row's values. Raises with the server's reason, or when the row is no
    // longer in the table; nothing is written then.
    void Update(std::int64_t row, const std::vector<std::pair<int, std::optional<std::string>>>& values);

private:
    struct TPage {
        std::vector<TServerRow> Rows;
        std::uint64_t Used = 0;
    };

    // Reads the table the result's columns come from, its name and primary key.
    void ReadEditTable();
    void ReadPage(std::int64_t index);
    void DropResult();

    TPgConnection FConnection;
    std::mutex FOpenMutex;  // held while connecting, when Cancel must not touch the connection
    std::atomic<bool> FBusy = false;
    std::atomic<bool> FCancelled = false;

    bool FOpen = false;
    bool FCursor = false;        // the cursor is declared
    bool FOwnTransaction = false;  // the cursor's transaction is ours and still open
    bool FCounted = false;
    std::int64_t FCount = 0;
    std::vector<TPgColumn> FColumns;
    std::map<std::int64_t, TPage> FPages;
    std::uint64_t FUseClock = 0;
    // What edits wrote, by row and column: laid over pages read again.
    std::map<std::int64_t, std::map<int, std::optional<std::string>>> FEdited;

    std::uint32_t FEditTable = 0;  // the one table of the result's columns, else 0
    std::string FTableName;        // "schema"."table", quoted
    std::vector<std::string> FColumnNames;  // the table's name of each result column, "" if none
    std::vector<int> FKeyColumns;           // result columns of the primary key, in key order
    std::string FKeyRefusal;                // why rows cannot be written, "" when they can
};

}  // namespace tavrio
