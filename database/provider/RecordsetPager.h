#pragma once

// The pages of a paged select (see TRecordset). Private to the provider.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "database/provider/Engine.h"
#include "database/provider/Recordset.h"

namespace tavrio {

// Reads the pages of one select. Two ways, chosen when the select is opened:
//
// By key: a select of one table whose rows have row numbers, when the engine finds a row of it by
// its row number directly. A cursor over the select's row numbers alone, stepped forward, records
// the row number of every record in order (Keys: 8 bytes a record); a page, new or dropped, is
// read by looking its rows up by those numbers. Reaching a far record steps the cursor only.
// Counting reads the rest of the row numbers, after which no cursor is needed any more.
//
// By cursor: any other select, or one whose row the engine cannot find by its row number (a
// LIMIT, a subquery). A cursor over the whole select, stepped forward, gives the pages ahead of
// it; a page behind it is read with LIMIT and OFFSET. Counting runs count(*).
//
// Either way the first page is read with LIMIT alone, before the cursor (which may have to sort
// the whole select) starts; once it runs, its first records are compared with that page.
//
// The cursor is held on the connection between reads (TImpl::HoldCursor), which resets it before
// anything else runs there; it is then started again and stepped past the records already
// passed. A select changed by others meanwhile may shift; a record whose row is gone or no longer
// selected reads as empty (all null, no row number).
struct TRecordset::TPager {
    // Prepares the statements; raises TException with the engine's message. tryRowId: read the
    // row numbers (a select of one table), when the table has them.
    TPager(TConnection& connection, const TTranslatedSql& select, bool tryRowId,
           const TRecordsetPaging& paging);
    ~TPager();
    TPager(const TPager&) = delete;
    TPager& operator=(const TPager&) = delete;

    // The statement whose columns are the set's fields (after the row number when WithRowId).
    sqlite3_stmt* Columns() const;
    std::uint64_t Generation() const { return FCursor->Generation(); }

    // Page `index` (from 0), read when not cached; short or empty past the end. Untyped fields
    // take the type of their first value. Raises TException from the engine.
    std::vector<TRow>& Page(std::int64_t index, std::vector<TFieldInfo>& fields);
    // Counts the selected records (Count, Counted).
    void CountAll();
    // The selected record n (from 1) was deleted through the set: the records after it move up.
    void Deleted(std::int64_t recordNumber);

    bool WithRowId = false;  // rows read with their row number first
    bool ByKey = false;
    bool Counted = false;
    std::int64_t Count = 0;    // the selected records, once Counted
    std::int64_t Fetched = 0;  // before that, the records known to exist
    struct TPage {
        std::vector<TRow> Rows;
        std::uint64_t Used = 0;
    };
    std::map<std::int64_t, TPage> Pages;

    // Reads the current row of a statement (the row number first when withRowId).
    static void ReadRow(sqlite3_stmt* raw, bool withRowId, std::vector<TFieldInfo>& fields,
                        TRow& row);

private:
    bool CursorLive() const;
    // Starts the cursor (again) when it is not held, stepped past `at` records; false when the
    // select ended first. With fields, the records passed are compared with the first page.
    bool StartCursor(std::int64_t at, std::vector<TFieldInfo>* fields);
    // The cursor's record differs from the first page's read with LIMIT: that page is dropped.
    void CheckFirstPage(std::vector<TFieldInfo>& fields);
    // Steps the cursor once; false (and the cursor let go) at the end.
    bool StepCursor();
    void LetGoCursor();
    // By key: records row numbers until `wanted` are known or the select ends.
    void ReadKeys(std::int64_t wanted);
    void ReadPageByKey(std::int64_t first, std::vector<TRow>& rows,
                       std::vector<TFieldInfo>& fields);
    void ReadPageByCursor(std::int64_t first, std::vector<TRow>& rows,
                          std::vector<TFieldInfo>& fields);
    void ReadPageByOffset(std::int64_t first, std::vector<TRow>& rows,
                          std::vector<TFieldInfo>& fields);
    void Ended(std::int64_t count);

    TConnection& FConnection;
    TRecordsetPaging FPaging;
    int FKeyIndex = 0;  // the bind index after the select's own slots
    // By key: the row numbers in order. By cursor: the select's rows.
    std::unique_ptr<TBoundStatement> FCursor;
    std::int64_t FCursorAt = 0;                  // records the held cursor has passed
    std::unique_ptr<TBoundStatement> FByKey;     // one row by its row number
    std::unique_ptr<TBoundStatement> FByOffset;  // LIMIT ?n OFFSET ?n+1
    TTranslatedSql FCountSql;
    std::vector<std::int64_t> FKeys;
    bool FKeysComplete = false;
    // The first page was read with LIMIT before the cursor ran; not yet compared with it.
    bool FFirstPageUnchecked = false;
    bool FCursorStarted = false;
    std::uint64_t FClock = 0;
};

}  // namespace tavrio
