/*
 * Reads a select for TRecordset page by page through up to three prepared statements built around
 * it as a subquery. When the select reads one table with row numbers, it selects that number first
 * under tavrio_key. If the query plan then looks each row up by that key, a key cursor collects
 * row numbers into FKeys, and pages are read one lookup per record. Otherwise a forward cursor
 * steps full rows, and a LIMIT/OFFSET statement reads the first page and pages behind the cursor.
 * Fetched, Count and Counted track what is known of the size, and Pages caches up to CachedPages
 * pages, dropping the least recently used.
 */
#include "database/provider/RecordsetPager.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/Exception.h"
#include "platform/TextConvert.h"

namespace tavrio {
namespace {

// The name the row number is selected under, so the lookup by key can name it.
constexpr const char* KeyName = "\"tavrio_key\"";

// Maps the storage class of a field's first non-null value to its type. Text, and anything else,
// reads as WideText.
TOleDbType StorageType(int storage) {
    switch (storage) {
        case SQLITE_INTEGER:
            return TOleDbType::BigInt;
        case SQLITE_FLOAT:
            return TOleDbType::Double;
        case SQLITE_BLOB:
            return TOleDbType::Bytes;
        default:
            return TOleDbType::WideText;
    }
}

// Whether the engine reads one row of the statement by its row number directly: a search by the
// table's key, with no scan and no sorting (a select with LIMIT, or one that reads other tables
// for each row, is read by cursor instead).
bool FindsRowByKey(sqlite3* db, const std::string& sql) {
    // Column 3 of each plan row is its detail text. USING INTEGER PRIMARY KEY marks a key lookup;
    // any scan, temporary B-tree, co-routine or materialization makes the answer false.
    const std::string explain = "EXPLAIN QUERY PLAN " + sql;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, explain.c_str(), static_cast<int>(explain.size()), &raw, nullptr) !=
        SQLITE_OK) {
        // A plan that cannot be prepared gives false, so the select is read by cursor.
        sqlite3_finalize(raw);
        return false;
    }
    TStatementHandle plan(raw);
    bool byKey = false;
    bool other = false;
    while (sqlite3_step(raw) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 3));
        const std::string detail = text ? text : "";
        if (detail.find("USING INTEGER PRIMARY KEY") != std::string::npos) {
            byKey = true;
        } else if (detail.rfind("SCAN", 0) == 0 || detail.find("B-TREE") != std::string::npos ||
                   detail.find("CO-ROUTINE") != std::string::npos ||
                   detail.find("MATERIALIZE") != std::string::npos) {
            other = true;
        }
    }
    sqlite3_reset(raw);
    return byKey && !other;
}

// The offset just after the leading SELECT of a statement (blanks and comments skipped), or npos.
std::size_t AfterSelect(const std::string& sql) {
    std::size_t i = 0;
    while (i < sql.size()) {
        if (static_cast<unsigned char>(sql[i]) <= 0x20) {
            ++i;
        } else if (sql.compare(i, 2, "--") == 0) {
            // A line comment or block comment with no end returns npos.
            i = sql.find('\n', i);
            if (i == std::string::npos) {
                return i;
            }
        } else if (sql.compare(i, 2, "/*") == 0) {
            i = sql.find("*/", i + 2);
            if (i == std::string::npos) {
                return i;
            }
            i += 2;
        } else {
            break;
        }
    }
    if (i + 6 <= sql.size() && SameTextAscii(std::string_view(sql).substr(i, 6), "SELECT")) {
        return i + 6;
    }
    return std::string::npos;
}

// Keeps the select's parameter names and slots and replaces only the text, so the wrapped
// statements bind the same parameters as the select.
TTranslatedSql WithSql(const TTranslatedSql& select, std::string sql) {
    TTranslatedSql out = select;
    out.Sql = std::move(sql);
    return out;
}

}  // namespace

void TRecordset::TPager::ReadRow(sqlite3_stmt* raw, bool withRowId, std::vector<TFieldInfo>& fields,
                                 TRow& row) {
    const int first = withRowId ? 1 : 0;
    // The statement now returns fewer columns than the fields plus the row number need.
    if (sqlite3_column_count(raw) < static_cast<int>(fields.size()) + first) {
        throw TException("The rows of this result no longer have the columns it was opened with.");
    }
    row.Values.clear();
    row.Values.reserve(fields.size());
    for (std::size_t c = 0; c < fields.size(); ++c) {
        const int column = static_cast<int>(c) + first;
        TFieldInfo& field = fields[c];
        // An Empty field takes the type of its first non-null value; nulls leave it Empty.
        if (field.Type == TOleDbType::Empty && sqlite3_column_type(raw, column) != SQLITE_NULL) {
            field.Type = StorageType(sqlite3_column_type(raw, column));
        }
        row.Values.push_back(ReadColumn(raw, column, field.Column));
    }
    // The row number is column 0 only when it was selected; otherwise it is 0.
    row.RowId = withRowId ? sqlite3_column_int64(raw, 0) : 0;
}

TRecordset::TPager::TPager(TConnection& connection, const TTranslatedSql& select, bool tryRowId,
                           const TRecordsetPaging& paging)
    : FConnection(connection), FPaging(paging) {
    FPaging.PageRows = std::max(1, FPaging.PageRows);
    FPaging.CachedPages = std::max(1, FPaging.CachedPages);
    // The pager's own parameters follow the select's. With 2 select parameters, the key or LIMIT
    // is ?3 and OFFSET is ?4.
    FKeyIndex = static_cast<int>(select.Slots.size()) + 1;
    const std::string key = std::to_string(FKeyIndex);
    const std::size_t after = tryRowId ? AfterSelect(select.Sql) : std::string::npos;
    if (after != std::string::npos) {
        // The row number goes in just after SELECT as the first column, so the fields start at
        // column 1.
        const std::string inner = "(\n" + select.Sql.substr(0, after) + " _rowid_ AS " + KeyName +
                                  "," + select.Sql.substr(after) + "\n)";
        const std::string byKey = "SELECT * FROM " + inner + " WHERE " + KeyName + " = ?" + key;
        try {
            FByKey = std::make_unique<TBoundStatement>(connection, WithSql(select, byKey));
            WithRowId = true;
        } catch (const TException&) {
            // A view or a table without row numbers: read by cursor, not editable.
        }
        // Key lookup is chosen only when the plan of one lookup finds the row by its key.
        // Otherwise the lookup statement is dropped and the cursor reads full rows, row number
        // first.
        ByKey = WithRowId && FindsRowByKey(connection.Impl().Handle(), byKey);
        if (ByKey) {
            // The key cursor selects only the row number column. Columns() therefore takes the
            // field layout from the lookup statement.
            FCursor = std::make_unique<TBoundStatement>(
                connection, WithSql(select, std::string("SELECT ") + KeyName + " FROM " + inner));
        } else if (WithRowId) {
            FByKey.reset();
            FCursor = std::make_unique<TBoundStatement>(connection,
                                                        WithSql(select, "SELECT * FROM " + inner));
        }
        if (WithRowId) {
            FByOffset = std::make_unique<TBoundStatement>(
                connection, WithSql(select, "SELECT * FROM " + inner + " LIMIT ?" + key +
                                                " OFFSET ?" + std::to_string(FKeyIndex + 1)));
        }
    }
    // Without row numbers, the select is wrapped as it stands.
    if (!FCursor) {
        const std::string inner = "(\n" + select.Sql + "\n)";
        FCursor = std::make_unique<TBoundStatement>(connection,
                                                    WithSql(select, "SELECT * FROM " + inner));
        FByOffset = std::make_unique<TBoundStatement>(
            connection, WithSql(select, "SELECT * FROM " + inner + " LIMIT ?" + key + " OFFSET ?" +
                                            std::to_string(FKeyIndex + 1)));
    }
    // A keyed pager counts by reading all its keys, so it needs no count statement.
    if (!ByKey) {
        FCountSql = WithSql(select, "SELECT count(*) FROM (\n" + select.Sql + "\n)");
    }
    for (auto* statement : {FCursor.get(), FByKey.get(), FByOffset.get()}) {
        if (statement) {
            statement->RunFor(this);
        }
    }
}

// Releases the connection's held cursor only when this pager holds it.
TRecordset::TPager::~TPager() {
    if (FConnection.Impl().CursorHeldBy(this)) {
        FConnection.Impl().ReleaseCursor();
    }
}

// Open reads column names and types from this statement. When key lookup is used, that is the
// lookup statement, since the key cursor has only the row number column.
sqlite3_stmt* TRecordset::TPager::Columns() const {
    return ByKey ? FByKey->Statement() : FCursor->Statement();
}

bool TRecordset::TPager::CursorLive() const {
    return FConnection.Impl().CursorHeldBy(this);
}

// Resets the cursor whether or not it was held, so the next StartCursor begins again from the
// first record.
void TRecordset::TPager::LetGoCursor() {
    if (CursorLive()) {
        FConnection.Impl().ReleaseCursor();
    }
    FCursor->Reset();
}

// An error or the end of the select releases the cursor. FCursorAt counts the rows stepped past
// since the cursor last started.
bool TRecordset::TPager::StepCursor() {
    bool row = false;
    try {
        row = FCursor->Step();
    } catch (...) {
        LetGoCursor();
        throw;
    }
    if (!row) {
        LetGoCursor();
        return false;
    }
    ++FCursorAt;
    return true;
}

// A cursor that is not held starts again from record 0 and steps past the records already read: at
// = 512 steps 512 rows first. Returns false when the select ends before reaching at.
bool TRecordset::TPager::StartCursor(std::int64_t at, std::vector<TFieldInfo>* fields) {
    if (!CursorLive()) {
        FCursor->Reset();
        FCursor->Bind({});
        FConnection.Impl().HoldCursor(FCursor->Statement(), this);
        FCursorAt = 0;
        FCursorStarted = true;
    }
    while (FCursorAt < at) {
        if (!StepCursor()) {
            FFirstPageUnchecked = false;
            return false;
        }
        if (fields) {
            CheckFirstPage(*fields);
        }
    }
    return true;
}

void TRecordset::TPager::CheckFirstPage(std::vector<TFieldInfo>& fields) {
    if (!FFirstPageUnchecked) {
        return;
    }
    // Records that sort alike may come in another order than the first page's: that page is
    // then read again.
    const auto first = Pages.find(0);
    const auto at = static_cast<std::size_t>(FCursorAt - 1);
    // When the first page is no longer cached, or the cursor is past its rows, there is nothing
    // left to compare.
    if (first == Pages.end() || at >= first->second.Rows.size()) {
        FFirstPageUnchecked = false;
        return;
    }
    TRow row;
    ReadRow(FCursor->Statement(), WithRowId, fields, row);
    if (row.Values != first->second.Rows[at].Values || row.RowId != first->second.Rows[at].RowId) {
        Pages.erase(first);
        FFirstPageUnchecked = false;
    }
}

void TRecordset::TPager::Ended(std::int64_t count) {
    // Only the first end found sets the count; later calls change nothing. A count of 995 after
    // 1000 rows were fetched keeps 1000.
    if (!Counted) {
        // Rows shown as read stay records even when others deleted them meanwhile.
        Count = std::max(count, Fetched);
        Counted = true;
    }
}

// Steps the key cursor until FKeys holds the wanted number of row numbers or the select ends. The
// cursor resumes at FKeys.size(), so while it stays held each key is stepped once.
void TRecordset::TPager::ReadKeys(std::int64_t wanted) {
    const auto known = [this] { return static_cast<std::int64_t>(FKeys.size()); };
    if (FKeysComplete || known() >= wanted) {
        return;
    }
    bool more = StartCursor(known(), nullptr);
    while (more && known() < wanted) {
        more = StepCursor();
        if (more) {
            FKeys.push_back(sqlite3_column_int64(FCursor->Statement(), 0));
        }
    }
    if (FFirstPageUnchecked && (!more || known() >= FPaging.PageRows)) {
        // Records that sort alike may come in another order than the first page's: that page
        // is then read again by its row numbers.
        FFirstPageUnchecked = false;
        const auto first = Pages.find(0);
        if (first != Pages.end()) {
            const std::vector<TRow>& rows = first->second.Rows;
            bool same = rows.size() <= FKeys.size();
            for (std::size_t r = 0; same && r < rows.size(); ++r) {
                same = rows[r].RowId == FKeys[r];
            }
            if (!same) {
                Pages.erase(first);
            }
        }
    }
    if (!more) {
        FKeysComplete = true;
        FKeys.shrink_to_fit();
        Ended(known());
    } else if (!Counted) {
        // Until the end, the keys read so far are records known to exist.
        Fetched = std::max(Fetched, known());
    }
}

// first is the page's first record offset: page 2 of 256-row pages looks up keys 512 to 767, fewer
// if FKeys ends sooner.
void TRecordset::TPager::ReadPageByKey(std::int64_t first, std::vector<TRow>& rows,
                                       std::vector<TFieldInfo>& fields) {
    ReadKeys(first + FPaging.PageRows);
    const auto last =
        std::min<std::int64_t>(first + FPaging.PageRows, static_cast<std::int64_t>(FKeys.size()));
    TBoundStatement& lookup = *FByKey;
    sqlite3_stmt* raw = lookup.Statement();
    for (std::int64_t k = first; k < last; ++k) {
        lookup.Bind({});
        // The row number is bound at FKeyIndex, after the select's own parameters.
        sqlite3_bind_int64(raw, FKeyIndex, FKeys[static_cast<std::size_t>(k)]);
        TRow row;
        try {
            if (lookup.Step()) {
                ReadRow(raw, true, fields, row);
            } else {
                row.Values.assign(fields.size(), TNull{});  // gone, or no longer selected
            }
        } catch (...) {
            lookup.Reset();
            throw;
        }
        lookup.Reset();
        rows.push_back(std::move(row));
    }
}

void TRecordset::TPager::ReadPageByCursor(std::int64_t first, std::vector<TRow>& rows,
                                          std::vector<TFieldInfo>& fields) {
    // Moves the cursor to the page's first record, then reads up to one page of rows. A select
    // that ends on the way leaves the page short or empty.
    if (!StartCursor(first, &fields)) {
        return;
    }
    while (static_cast<std::int64_t>(rows.size()) < FPaging.PageRows && StepCursor()) {
        CheckFirstPage(fields);
        TRow row;
        ReadRow(FCursor->Statement(), WithRowId, fields, row);
        rows.push_back(std::move(row));
    }
}

void TRecordset::TPager::ReadPageByOffset(std::int64_t first, std::vector<TRow>& rows,
                                          std::vector<TFieldInfo>& fields) {
    TBoundStatement& statement = *FByOffset;
    sqlite3_stmt* raw = statement.Statement();
    statement.Bind({});
    // LIMIT takes the page size and OFFSET the first record, so page 3 of 256-row pages binds 256
    // and 768.
    sqlite3_bind_int64(raw, FKeyIndex, FPaging.PageRows);
    sqlite3_bind_int64(raw, FKeyIndex + 1, first);
    try {
        while (statement.Step()) {
            TRow row;
            ReadRow(raw, WithRowId, fields, row);
            rows.push_back(std::move(row));
        }
    } catch (...) {
        statement.Reset();
        throw;
    }
    statement.Reset();
}

std::vector<TRecordset::TRow>& TRecordset::TPager::Page(std::int64_t index,
                                                        std::vector<TFieldInfo>& fields) {
    auto found = Pages.find(index);
    if (found == Pages.end()) {
        const std::int64_t first = index * FPaging.PageRows;
        TPage page;
        page.Rows.reserve(static_cast<std::size_t>(FPaging.PageRows));
        if (ByKey && index == 0 && FKeys.empty() && !FKeysComplete) {
            // The first page alone: a sorted select need not be sorted whole for it. Its row
            // numbers are checked against the cursor's once that runs (ReadKeys).
            ReadPageByOffset(0, page.Rows, fields);
            FFirstPageUnchecked = true;
            // A short first page is the whole select. Its row numbers become every key and the set
            // is counted: 40 rows with 256-row pages give Count 40.
            if (static_cast<std::int64_t>(page.Rows.size()) < FPaging.PageRows) {
                FKeys.reserve(page.Rows.size());
                for (const TRow& row : page.Rows) {
                    FKeys.push_back(row.RowId);
                }
                FKeysComplete = true;
                FFirstPageUnchecked = false;
                Ended(static_cast<std::int64_t>(FKeys.size()));
            } else {
                // A full first page shows that at least PageRows records exist.
                Fetched = std::max<std::int64_t>(Fetched, FPaging.PageRows);
            }
        } else if (ByKey) {
            ReadPageByKey(first, page.Rows, fields);
        } else {
            // A page behind the held cursor is read on its own; one ahead steps the cursor. The
            // first page is read alone until the cursor is needed: a sorted select need not be
            // sorted whole for it.
            if ((CursorLive() && FCursorAt > first) || (index == 0 && !FCursorStarted)) {
                FFirstPageUnchecked = FFirstPageUnchecked || !FCursorStarted;
                ReadPageByOffset(first, page.Rows, fields);
            } else {
                ReadPageByCursor(first, page.Rows, fields);
            }
            const auto read = static_cast<std::int64_t>(page.Rows.size());
            // A full page shows that every record up to its end exists, so a full page 1 of 256
            // rows gives Fetched 512.
            if (read == FPaging.PageRows) {
                Fetched = std::max(Fetched, first + read);
            } else if (read > 0 || first <= Fetched) {
                // A short page ends the select (an empty one only right after the known rows).
                Ended(first + read);
            }
        }
        // Before the new page is added, the page with the smallest Used stamp is dropped until
        // there is room, keeping at most CachedPages.
        while (!Pages.empty() && Pages.size() >= static_cast<std::size_t>(FPaging.CachedPages)) {
            auto oldest = Pages.begin();
            for (auto p = Pages.begin(); p != Pages.end(); ++p) {
                if (p->second.Used < oldest->second.Used) {
                    oldest = p;
                }
            }
            Pages.erase(oldest);
        }
        found = Pages.emplace(index, std::move(page)).first;
    }
    // Every access stamps the page with a rising clock, which the dropping above compares.
    found->second.Used = ++FClock;
    return found->second.Rows;
}

void TRecordset::TPager::CountAll() {
    if (Counted) {
        return;
    }
    if (ByKey) {
        // Reading keys without limit steps the key cursor to the end, which calls Ended with the
        // key count.
        ReadKeys(std::numeric_limits<std::int64_t>::max());
        return;
    }
    // Other pagers run count(*) over the select, tied to this pager as the other statements are.
    TBoundStatement counter(FConnection, FCountSql);
    counter.RunFor(this);
    counter.Bind({});
    std::int64_t count = 0;
    try {
        count = counter.Step() ? sqlite3_column_int64(counter.Statement(), 0) : 0;
    } catch (...) {
        counter.Reset();
        throw;
    }
    counter.Reset();
    Ended(count);
}

// Removes the deleted record's key, so later records move up one place. It then lowers the count
// by one and drops every cached page, because each page's records have shifted.
void TRecordset::TPager::Deleted(std::int64_t recordNumber) {
    if (ByKey && recordNumber >= 1 && recordNumber <= static_cast<std::int64_t>(FKeys.size())) {
        FKeys.erase(FKeys.begin() + static_cast<std::ptrdiff_t>(recordNumber - 1));
    }
    if (Counted && Count > 0) {
        --Count;
        // Fetched may not exceed the lowered count.
        Fetched = std::min(Fetched, Count);
    }
    Pages.clear();
}

}  // namespace tavrio
