/*
 * Runs a statement into a set of records with a current record, and reads, types and edits those
 * records. Open translates the statement. A select goes to a TPager that reads it in pages; any
 * other statement is stepped into FRows at once. The fields' declared types and origin tables
 * decide each field's type and whether a TEditInfo is built. Navigation goes through HasRecord,
 * which compares a record number with KnownRecordCount and asks the pager for that page only while
 * the set is uncounted. Edits change the one origin table by row number, then re-read the row, so
 * FRows, the pages and FRecNo follow the table.
 */
#include "database/provider/Recordset.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>

#include "database/provider/AccessSql.h"
#include "database/provider/Connection.h"
#include "database/provider/Engine.h"
#include "database/provider/RecordsetPager.h"
#include "platform/Exception.h"
#include "platform/TextConvert.h"

namespace tavrio {
namespace {

// Wraps a name in double quotes and doubles each quote inside it, so the name reads as one
// identifier: a"b becomes "a""b".
std::string QuoteName(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

// NaN and the infinities get fixed words. Other values use to_chars' shortest text that reads back
// the same, so 0.1 gives "0.1". If to_chars fails, the text is empty.
std::string NumberText(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, ec == std::errc() ? end : buffer);
}

}  // namespace

// Open builds this only when every field reads a column of the statement's one table; CanEdit
// checks that it exists.
struct TRecordset::TEditInfo {
    std::string Table;  // the engine's name of the table
    // The statement that reads one row by its row number: "SELECT _rowid_, cols FROM t WHERE".
    std::string RowSql;

    // RowSql with its one parameter, the row number.
    TTranslatedSql RowReadSql() const {
        TTranslatedSql read;
        read.Kind = TStatementKind::Select;
        read.Sql = RowSql;
        // ReadBack binds the one parameter as the row number's decimal text.
        read.ParameterNames = {"row"};
        read.Slots.resize(1);
        read.Slots[0].Parameter = 0;
        return read;
    }
};

TRecordset::TRecordset() = default;
TRecordset::~TRecordset() = default;

void TRecordset::Open(TConnection& connection, std::string_view sql) {
    // Closing first means a failure below leaves the set closed, not half replaced by the new
    // statement.
    Close();
    const TTranslatedSql translated = TranslateAccessSql(sql);
    connection.Impl().Handle();
    const bool paged = translated.Kind == TStatementKind::Select;
    if (paged) {
        connection.CommitBatch();
    } else {
        connection.CommitBatchForWrite();
    }
    // A select is read in pages; any other statement whole. A select of one table is read
    // with its row numbers, so it can be edited.
    std::unique_ptr<TPager> pager;
    std::unique_ptr<TBoundStatement> statement;
    bool withRowId = false;
    sqlite3_stmt* raw = nullptr;
    if (paged) {
        pager =
            std::make_unique<TPager>(connection, translated, translated.SingleTableSelect, FPaging);
        withRowId = pager->WithRowId;
        raw = pager->Columns();
    } else {
        statement = std::make_unique<TBoundStatement>(connection, translated);
        raw = statement->Statement();
    }
    // With row numbers, column 0 is _rowid_ and fields start at column 1, so three columns give
    // two fields.
    const int first = withRowId ? 1 : 0;
    const int columnCount = sqlite3_column_count(raw);
    // The statement is only prepared at this point, so raising here leaves it unrun.
    if (columnCount - first <= 0) {
        throw TException("The statement returns no rows; run it as a command.");
    }
    std::vector<TFieldInfo> fields;
    std::string originTable;
    bool editable = withRowId;
    for (int c = first; c < columnCount; ++c) {
        TFieldInfo field;
        const char* name = sqlite3_column_name(raw, c);
        field.Name = name ? name : "";
        const char* declared = sqlite3_column_decltype(raw, c);
        const char* origin = sqlite3_column_origin_name(raw, c);
        const char* table = sqlite3_column_table_name(raw, c);
        // A column with no declared type gets Empty here. ReadRow types it from its first non-null
        // value, and after the first page any field still Empty becomes WideText.
        if (declared) {
            field.Column = ParseColumnType(declared);
            field.Type = field.Column.OleDbType();
        } else {
            field.Type = TOleDbType::Empty;  // decided by the first page's values
        }
        // Editing needs every field to come from a column of one and the same table, compared
        // without letter case. An expression field or a second table turns it off.
        if (origin && table) {
            field.OriginColumn = origin;
            if (originTable.empty()) {
                originTable = table;
            } else if (!SameTextAscii(originTable, table)) {
                editable = false;
            }
        } else {
            editable = false;
        }
        fields.push_back(std::move(field));
    }
    // The origin table must also match translated.Table.
    if (editable && (originTable.empty() || !SameTextAscii(originTable, translated.Table))) {
        editable = false;
    }

    std::vector<TRow> rows;
    // Non-select statements are stepped to their end now. withRowId stays false for them, so their
    // rows carry no row number.
    if (!paged) {
        statement->Bind({});
        while (statement->Step()) {
            TRow row;
            TPager::ReadRow(raw, withRowId, fields, row);
            rows.push_back(std::move(row));
        }
        statement->Reset();
    }
    if (editable) {
        auto edit = std::make_unique<TEditInfo>();
        edit->Table = originTable;
        std::string columns;
        for (const TFieldInfo& field : fields) {
            columns += ", " + QuoteName(field.OriginColumn);
        }
        // The read-back statement selects _rowid_ in column 0, then each field's origin column in
        // field order, so ReadBack reads field c from column c + 1.
        edit->RowSql =
            "SELECT _rowid_" + columns + " FROM " + QuoteName(originTable) + " WHERE _rowid_ = ?1";
        FEdit = std::move(edit);
    }
    // The members are set only after every step above that can raise.
    FConnection = &connection;
    FFields = std::move(fields);
    FRows = std::move(rows);
    FPager = std::move(pager);
    try {
        // The first page, which also gives the untyped fields their types. The set counts as
        // open once it is read: the user interface may run meanwhile (Break Execute).
        FRecNo = HasRecord(1) ? 1 : 0;
    } catch (...) {
        // A failed first read closes the set again, so it is never left half open.
        Close();
        throw;
    }
    FOpen = true;
    // A field still Empty had only nulls in the first page, or there were no rows. Later pages
    // never retype it, since ReadRow only types Empty fields.
    for (TFieldInfo& field : FFields) {
        if (field.Type == TOleDbType::Empty) {
            field.Type = TOleDbType::WideText;
        }
    }
}

// Each row gets RowId 0, and FEdit and FPager stay reset by Close. The set is therefore never
// editable, and record n is simply FRows[n - 1].
void TRecordset::OpenRows(std::vector<TFieldInfo> fields, std::vector<std::vector<TVariant>> rows) {
    Close();
    FFields = std::move(fields);
    FRows.reserve(rows.size());
    for (auto& values : rows) {
        FRows.push_back(TRow{std::move(values), 0});
    }
    FOpen = true;
    FRecNo = FRows.empty() ? 0 : 1;
}

void TRecordset::Close() {
    FOpen = false;
    FConnection = nullptr;
    FFields.clear();
    FRows.clear();
    // Resetting the pager runs its destructor, which lets go of a cursor it still holds on the
    // connection.
    FPager.reset();
    FEdit.reset();
    FRecNo = 0;
}

void TRecordset::RequireRows() const {
    // A closed connection, or a pager built under an earlier generation of the connection's
    // handle, can read no further pages.
    if (!FConnection || !FConnection->IsOpen() ||
        FPager->Generation() != FConnection->Impl().Generation) {
        throw TException(
            "The rows of this result can no longer be read: the connection was closed.");
    }
    // What the database writer wrote is read too; committing lets go of the held cursor, so
    // only an open batch is committed.
    if (FConnection->InBatch() && !FConnection->BatchHeld()) {
        FConnection->CommitBatch();
    }
}

std::int64_t TRecordset::RecordCount() const {
    // The pager counts once. After that, and for rows read whole, the number comes from
    // KnownRecordCount.
    if (FPager && !FPager->Counted) {
        RequireRows();
        FPager->CountAll();
    }
    return KnownRecordCount();
}

bool TRecordset::IsCounted() const {
    return !FPager || FPager->Counted;
}

// A paged set adds the rows inserted through it after the selected ones, so 1000 counted rows and
// 2 inserts give 1002. Before counting, Fetched counts only the records known from full pages.
std::int64_t TRecordset::KnownRecordCount() const {
    const std::int64_t selected = FPager ? (FPager->Counted ? FPager->Count : FPager->Fetched) : 0;
    return selected + static_cast<std::int64_t>(FRows.size());
}

// A record beyond the known count of an uncounted set reads the page it falls on. That read either
// raises Fetched or ends the count, and the number is then checked again.
bool TRecordset::HasRecord(std::int64_t recordNumber) const {
    if (recordNumber < 1) {
        return false;
    }
    if (recordNumber <= KnownRecordCount()) {
        return true;
    }
    if (IsCounted()) {
        return false;
    }
    // With 256-row pages, record 300 reads page (300 - 1) / 256 = 1, which holds records 257 to
    // 512. A page size below 1 is taken as 1, as the pager does.
    PageRows((recordNumber - 1) / std::max(1, FPaging.PageRows));
    return recordNumber <= KnownRecordCount();
}

std::int64_t TRecordset::CachedRecords() const {
    std::int64_t count = static_cast<std::int64_t>(FRows.size());
    if (FPager) {
        for (const auto& [index, page] : FPager->Pages) {
            count += static_cast<std::int64_t>(page.Rows.size());
        }
    }
    return count;
}

void TRecordset::MoveTo(std::int64_t recordNumber) {
    // Building the message counts the set, which may run a full count.
    if (!HasRecord(recordNumber)) {
        throw TException("There is no record number " + std::to_string(recordNumber) +
                         " (the set has " + std::to_string(RecordCount()) + " records).");
    }
    FRecNo = recordNumber;
}

void TRecordset::First() {
    FRecNo = HasRecord(1) ? 1 : 0;
}

void TRecordset::Next() {
    // At RecNo 0 the test is on record 1. At the last record FRecNo becomes RecordCount() + 1 and
    // Eof holds. Past the end, HasRecord fails and FRecNo stays where it is.
    if (HasRecord(std::max<std::int64_t>(FRecNo, 1))) {
        ++FRecNo;
    }
}

bool TRecordset::Eof() const {
    // True at 0 and at RecordCount() + 1. On an uncounted set it may read the page ahead.
    return !HasRecord(FRecNo);
}

int TRecordset::FieldCount() const {
    return static_cast<int>(FFields.size());
}

void TRecordset::CheckField(int index) const {
    if (index < 0 || index >= FieldCount()) {
        throw TException("The result has no field number " + std::to_string(index) + ".");
    }
}

const std::string& TRecordset::FieldName(int index) const {
    CheckField(index);
    return FFields[static_cast<std::size_t>(index)].Name;
}

TOleDbType TRecordset::FieldType(int index) const {
    CheckField(index);
    return FFields[static_cast<std::size_t>(index)].Type;
}

int TRecordset::FieldIndex(std::string_view name) const {
    // When two fields share a name, the first one wins.
    for (int i = 0; i < FieldCount(); ++i) {
        if (SameTextAscii(FFields[static_cast<std::size_t>(i)].Name, name)) {
            return i;
        }
    }
    return -1;
}

// Records are numbered through the selected rows first and then through FRows, which holds inserts
// only once counted: with Count 1000, record 1001 is FRows[0]. A paged set with inserts is always
// counted, since InsertRecord counts first.
TRecordset::TRow& TRecordset::CurrentRecord() const {
    if (!HasRecord(FRecNo)) {
        throw TException("There is no current record.");
    }
    if (!FPager) {
        return FRows[static_cast<std::size_t>(FRecNo - 1)];
    }
    if (FPager->Counted && FRecNo > FPager->Count) {
        return FRows[static_cast<std::size_t>(FRecNo - FPager->Count - 1)];
    }
    // With 256-row pages, record 300 is row (300 - 1) % 256 = 43 of page 1.
    const std::int64_t pageRows = std::max(1, FPaging.PageRows);
    std::vector<TRow>& rows = PageRows((FRecNo - 1) / pageRows);
    const auto at = static_cast<std::size_t>((FRecNo - 1) % pageRows);
    if (at >= rows.size()) {
        // Rows deleted by others since the set was counted: the record reads as empty.
        rows.resize(at + 1, TRow{std::vector<TVariant>(FFields.size(), TNull{}), 0});
    }
    return rows[at];
}

std::vector<TRecordset::TRow>& TRecordset::PageRows(std::int64_t index) const {
    // Only an uncached page needs the connection checked. A cached page is returned even after the
    // connection closed.
    if (FPager->Pages.find(index) == FPager->Pages.end()) {
        RequireRows();
    }
    return FPager->Page(index, FFields);
}

const std::vector<TVariant>& TRecordset::CurrentRow() const {
    return CurrentRecord().Values;
}

TVariant TRecordset::FieldValue(int index) const {
    CheckField(index);
    return CurrentRow()[static_cast<std::size_t>(index)];
}

bool TRecordset::FieldIsNull(int index) const {
    return IsNull(FieldValue(index));
}

std::string TRecordset::FieldText(int index) const {
    const TVariant value = FieldValue(index);
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, TNull>) {
                return "";
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? "True" : "False";
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return std::to_string(v);
            } else if constexpr (std::is_same_v<T, double>) {
                return NumberText(v);
            } else if constexpr (std::is_same_v<T, std::u16string>) {
                return Utf16ToUtf8(v);
            } else if constexpr (std::is_same_v<T, TDateTime>) {
                // A 19-character text whose time part is 00:00:00 keeps only its first 10
                // characters, the date.
                std::string text = FormatStoredDate(v.Days);
                if (text.size() == 19 && text.compare(11, 8, "00:00:00") == 0) {
                    text.resize(10);
                }
                return text;
            } else {
                // Each byte becomes two upper-case hex digits, so bytes 0x0A and 0xFF give "0AFF".
                std::string hex;
                static constexpr char digits[] = "0123456789ABCDEF";
                for (std::uint8_t byte : v) {
                    hex += digits[byte >> 4];
                    hex += digits[byte & 15];
                }
                return hex;
            }
        },
        value);
}

std::u16string TRecordset::FieldWideText(int index) const {
    const TVariant value = FieldValue(index);
    // Text is returned as stored, with no round trip through UTF-8. Other types go through
    // FieldText.
    if (const auto* text = std::get_if<std::u16string>(&value)) {
        return *text;
    }
    return Utf8ToUtf16(FieldText(index));
}

std::int64_t TRecordset::FieldInteger(int index) const {
    const TVariant value = FieldValue(index);
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        return *integer;
    }
    if (const auto* flag = std::get_if<bool>(&value)) {
        // True reads as -1 and False as 0.
        return *flag ? -1 : 0;
    }
    double number = 0;
    bool isNumber = false;
    if (const auto* d = std::get_if<double>(&value)) {
        number = *d;
        isNumber = true;
    } else if (const auto* date = std::get_if<TDateTime>(&value)) {
        // A date gives its day number, rounded below.
        number = date->Days;
        isNumber = true;
    } else if (const auto* text = std::get_if<std::u16string>(&value)) {
        // Text is tried first as a whole integer, then as a number. Either parse must use up the
        // whole text, so "12abc" fails, "42" returns 42 and "2.6" rounds to 3.
        const std::string utf8 = Utf16ToUtf8(*text);
        std::int64_t parsed = 0;
        auto [end, ec] = std::from_chars(utf8.data(), utf8.data() + utf8.size(), parsed);
        if (ec == std::errc() && end == utf8.data() + utf8.size()) {
            return parsed;
        }
        auto [dend, dec] = std::from_chars(utf8.data(), utf8.data() + utf8.size(), number);
        isNumber = dec == std::errc() && dend == utf8.data() + utf8.size();
    }
    // Past 9.2e18 the rounded value could leave the int64 range (about 9.22e18), so such values
    // raise like non-numbers.
    if (!isNumber || !std::isfinite(number) || std::fabs(number) >= 9.2e18) {
        throw TException("The field \"" + FieldName(index) + "\" does not hold a whole number (\"" +
                         FieldText(index) + "\").");
    }
    return static_cast<std::int64_t>(std::nearbyint(number));
}

bool TRecordset::CanEdit() const {
    return FOpen && FEdit != nullptr && FConnection != nullptr;
}

namespace {

void RequireEditable(bool editable) {
    if (!editable) {
        throw TException(
            "This result cannot be edited: only the rows of a select from one table can.");
    }
}

}  // namespace

// The row keeps its old values when the lookup finds no row.
void TRecordset::ReadBack(TRow& row) const {
    // The engine may have changed more than the fields written (triggers, counters).
    TBoundStatement reader(*FConnection, FEdit->RowReadSql());
    reader.Bind({Utf8ToUtf16(std::to_string(row.RowId))});
    if (reader.Step()) {
        row.Values.resize(FFields.size());
        for (std::size_t c = 0; c < FFields.size(); ++c) {
            // Column c + 1, because column 0 of RowSql is _rowid_.
            row.Values[c] =
                ReadColumn(reader.Statement(), static_cast<int>(c) + 1, FFields[c].Column);
        }
    }
    reader.Reset();
}

void TRecordset::EditField(int index, const std::optional<std::u16string>& value) {
    UpdateRecord({{index, value}});
}

void TRecordset::UpdateRecord(
    const std::vector<std::pair<int, std::optional<std::u16string>>>& values) {
    // Every index is checked and the current record found before anything is written. A bad index
    // or a missing current record therefore raises with nothing changed, and an empty list then
    // does nothing.
    RequireEditable(CanEdit());
    for (const auto& [index, value] : values) {
        CheckField(index);
    }
    TRow& row = CurrentRecord();
    if (values.empty()) {
        return;
    }
    TTranslatedSql update;
    update.Kind = TStatementKind::Update;
    update.ValuesConverted = true;
    update.Table = FEdit->Table;
    std::vector<std::optional<std::u16string>> bound;
    std::string assignments;
    for (const auto& [index, value] : values) {
        const std::string& column = FFields[static_cast<std::size_t>(index)].OriginColumn;
        TTranslatedSql::TSlot slot;
        slot.Parameter = static_cast<int>(bound.size());
        slot.Column = column;
        update.Slots.push_back(slot);
        update.ParameterNames.push_back(column);
        bound.push_back(value);
        // Parameters are numbered from 1 in list order, and the row number takes the last one: two
        // fields give SET "a" = ?1, "b" = ?2 WHERE _rowid_ = ?3.
        assignments += (assignments.empty() ? "" : ", ") + QuoteName(column) + " = ?" +
                       std::to_string(bound.size());
    }
    TTranslatedSql::TSlot rowSlot;
    rowSlot.Parameter = static_cast<int>(bound.size());
    update.Slots.push_back(rowSlot);
    update.ParameterNames.push_back("row");
    bound.push_back(Utf8ToUtf16(std::to_string(row.RowId)));
    update.Sql = "UPDATE " + QuoteName(FEdit->Table) + " SET " + assignments +
                 " WHERE _rowid_ = ?" + std::to_string(bound.size());
    FConnection->CommitBatchForWrite();
    TBoundStatement statement(*FConnection, update);
    statement.Bind(bound);
    statement.Step();
    statement.Reset();
    // Re-reading makes the cached record show what the table now holds.
    ReadBack(row);
}

void TRecordset::InsertRecord(const std::vector<std::optional<std::u16string>>& values) {
    RequireEditable(CanEdit());
    RecordCount();  // the inserted record is numbered after the selected ones
    TTranslatedSql insert;
    insert.Kind = TStatementKind::Insert;
    insert.ValuesConverted = true;
    insert.Table = FEdit->Table;
    std::string columns;
    std::string slots;
    std::vector<std::optional<std::u16string>> bound;
    // Values beyond the field count are ignored. Fields beyond the values, and nullopt values, are
    // left out.
    for (std::size_t c = 0; c < FFields.size() && c < values.size(); ++c) {
        if (!values[c]) {
            continue;
        }
        // A field read twice in the select is written once.
        bool seen = false;
        for (const auto& slot : insert.Slots) {
            seen = seen || SameTextAscii(slot.Column, FFields[c].OriginColumn);
        }
        if (seen) {
            continue;
        }
        TTranslatedSql::TSlot slot;
        slot.Parameter = static_cast<int>(bound.size());
        slot.Column = FFields[c].OriginColumn;
        insert.Slots.push_back(slot);
        insert.ParameterNames.push_back(slot.Column);
        bound.push_back(values[c]);
        columns += (columns.empty() ? "" : ", ") + QuoteName(slot.Column);
        // Two written values give ("a", "b") VALUES (?1, ?2).
        slots += (slots.empty() ? "?" : ", ?") + std::to_string(bound.size());
    }
    // With nothing to write, DEFAULT VALUES lets every column take its default.
    insert.Sql = "INSERT INTO " + QuoteName(FEdit->Table) +
                 (bound.empty() ? std::string(" DEFAULT VALUES")
                                : " (" + columns + ") VALUES (" + slots + ")");
    FConnection->CommitBatchForWrite();
    TBoundStatement statement(*FConnection, insert);
    statement.Bind(bound);
    statement.Step();
    statement.Reset();
    TRow row;
    // The new row's number is the connection's last inserted row number.
    row.RowId = sqlite3_last_insert_rowid(FConnection->Impl().Db);
    row.Values.assign(FFields.size(), TNull{});
    ReadBack(row);
    // The record follows the selected ones and becomes current: with 10 selected and none inserted
    // before, it is record 11.
    FRows.push_back(std::move(row));
    FRecNo = RecordCount();
}

void TRecordset::DeleteRecord() {
    RequireEditable(CanEdit());
    RecordCount();  // the records after it are renumbered
    const std::int64_t rowId = CurrentRecord().RowId;
    TTranslatedSql remove;
    remove.Kind = TStatementKind::Delete;
    remove.Table = FEdit->Table;
    remove.Sql = "DELETE FROM " + QuoteName(FEdit->Table) + " WHERE _rowid_ = ?1";
    remove.ParameterNames = {"row"};
    remove.Slots.resize(1);
    remove.Slots[0].Parameter = 0;
    FConnection->CommitBatchForWrite();
    TBoundStatement statement(*FConnection, remove);
    statement.Bind({Utf8ToUtf16(std::to_string(rowId))});
    statement.Step();
    statement.Reset();
    // Numbers above the selected count point into FRows: with Count 10, record 12 is FRows[1].
    const std::int64_t selected = FPager ? FPager->Count : 0;
    if (FRecNo > selected) {
        FRows.erase(FRows.begin() + static_cast<std::ptrdiff_t>(FRecNo - selected - 1));
    } else {
        // The following records move up one place: the pages are read again.
        FPager->Deleted(FRecNo);
    }
    // The same number now names the record that followed. Past the new end it moves back to the
    // last: deleting record 10 of 10 leaves RecNo 9, and an emptied set gets 0.
    if (RecordCount() == 0) {
        FRecNo = 0;
    } else if (FRecNo > RecordCount()) {
        FRecNo = RecordCount();
    }
}

}  // namespace tavrio
