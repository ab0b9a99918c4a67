#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/provider/ColumnType.h"
#include "platform/Variant.h"

namespace tavrio {

class TConnection;

// How many rows a select's result set holds in memory: pages of PageRows records, at most
// CachedPages of them (the least recently read page is dropped first).
struct TRecordsetPaging {
    int PageRows = 256;
    int CachedPages = 32;
};

// The rows of a select (or of a schema rowset), with a current record.
//
// A select (SELECT, VALUES or WITH) is read in pages as its records are visited, so a result of
// any size opens at once and holds only the cached pages in memory; any other statement that
// returns rows, and schema rowsets, are read whole. Opening reads only the first page: a select
// is counted when a short page shows where it ends or, failing that, when RecordCount (or an
// edit) first needs the number.
//
// A select of one table is paged by row number: as its records are passed, the row number of
// each is kept (8 bytes a record), and a page is read by looking its rows up, so reaching any
// record costs only its page once the select has been passed (counting passes all of it). Other
// selects (joins, grouping, views) are read forward by a cursor; a page behind it is read again
// from the start of the select. Memory holds the cached pages and the row numbers.
//
// Between page reads a cursor may be left part-way through the select. It holds no lock that
// could stop anything else: the connection resets it before it runs any other statement, begins
// or commits a batch, or closes; reading on starts it again and steps past the records already
// passed. A page is read again from the database when it was dropped, so rows changed by others
// meanwhile may shift; a record whose row is gone reads as empty (all fields null).
//
// Records are numbered from 1. On an empty set RecNo is 0 and Eof is true. When the select reads
// one table (no join, grouping, DISTINCT or compound), the set is editable: EditField,
// UpdateRecord, InsertRecord and DeleteRecord change the table at once (values converted as for
// commands) and the set follows; an inserted record is kept after the selected ones until the set
// is opened again.
//
// Reading a record may raise TException (the connection closed, the statement cancelled).
class TRecordset {
public:
    TRecordset();
    ~TRecordset();
    TRecordset(const TRecordset&) = delete;
    TRecordset& operator=(const TRecordset&) = delete;

    // Runs one statement that returns rows. Raises TException with the engine's message when it
    // cannot, or when the statement returns no rows (it is then not run).
    void Open(TConnection& connection, std::string_view sql);
    // Applies to the next Open.
    void SetPaging(const TRecordsetPaging& paging) { FPaging = paging; }
    // The records held in memory now (for a paged select, those of the cached pages).
    std::int64_t CachedRecords() const;
    void Close();
    bool IsOpen() const { return FOpen; }

    // The number of records; counts a select not counted yet (which may raise TException).
    std::int64_t RecordCount() const;
    // Whether the number of records is known without running a count.
    bool IsCounted() const;
    // The records known to exist so far without counting: RecordCount() once counted, else the
    // records up to the last full page read.
    std::int64_t KnownRecordCount() const;
    // The current record's number; 0 on an empty set, RecordCount() + 1 past the end.
    std::int64_t RecNo() const { return FRecNo; }
    // Moves to record n (1 to RecordCount()); raises TException outside that range. Eof and Next
    // read the page ahead rather than count.
    void MoveTo(std::int64_t recordNumber);
    void First();
    void Next();
    bool Eof() const;

    int FieldCount() const;
    const std::string& FieldName(int index) const;
    TOleDbType FieldType(int index) const;
    // The index of a field by name (letter case ignored), or -1.
    int FieldIndex(std::string_view name) const;

    // The current record's field values. Raise TException for a bad index or no current record.
    // Dates are TDateTime, Yes/No fields bool, integers int64, other numbers double, texts
    // UTF-16, bytes a byte vector, nulls TNull.
    TVariant FieldValue(int index) const;
    bool FieldIsNull(int index) const;
    // As text (UTF-8): empty for null, integers in decimal, other numbers in the shortest form
    // that reads back the same ("." decimal point), dates as "YYYY-MM-DD HH:MM:SS" (date only
    // when the time is midnight), Yes/No as "True"/"False".
    std::string FieldText(int index) const;
    std::u16string FieldWideText(int index) const;
    // As an integer: integers as they are, numbers rounded, texts read as numbers; raises when
    // the value is not a number.
    std::int64_t FieldInteger(int index) const;

    bool CanEdit() const;
    // Sets one field of the current record (nullopt: null). Raises TException when the set is
    // not editable or the engine refuses the value.
    void EditField(int index, const std::optional<std::u16string>& value);
    // Sets several fields of the current record in one statement: all are written or none.
    void UpdateRecord(const std::vector<std::pair<int, std::optional<std::u16string>>>& values);
    // Appends a record with one value per field (missing and nullopt values are left out, so
    // defaults and counters apply) and makes it current.
    void InsertRecord(const std::vector<std::optional<std::u16string>>& values);
    // Deletes the current record; the next one becomes current.
    void DeleteRecord();

    // Builds a set from rows in memory (schema rowsets). Not editable.
    struct TFieldInfo {
        std::string Name;
        TOleDbType Type = TOleDbType::WideText;
        TColumnType Column;        // the column's type when the field reads a table column
        std::string OriginColumn;  // that column's name
    };
    void OpenRows(std::vector<TFieldInfo> fields, std::vector<std::vector<TVariant>> rows);

private:
    struct TRow {
        std::vector<TVariant> Values;
        std::int64_t RowId = 0;  // when editable
    };
    struct TPager;
    struct TEditInfo;

    const std::vector<TVariant>& CurrentRow() const;
    TRow& CurrentRecord() const;
    // Whether record n exists, reading its page when the set is not counted yet.
    bool HasRecord(std::int64_t recordNumber) const;
    std::vector<TRow>& PageRows(std::int64_t index) const;
    void RequireRows() const;
    void CheckField(int index) const;
    void ReadBack(TRow& row) const;

    bool FOpen = false;
    TConnection* FConnection = nullptr;
    TRecordsetPaging FPaging;
    mutable std::vector<TFieldInfo> FFields;  // untyped fields are typed by their first values
    // Read whole: every row. Paged: the rows inserted through the set, after the selected ones.
    mutable std::vector<TRow> FRows;
    std::unique_ptr<TPager> FPager;
    std::unique_ptr<TEditInfo> FEdit;
    std::int64_t FRecNo = 0;
};

}  // namespace tavrio
