// Placeholder bodies while the engine is being written.
#include "database/provider/AccessSql.h"
#include "database/provider/Catalog.h"
#include "database/provider/Command.h"
#include "database/provider/Connection.h"
#include "database/provider/Recordset.h"
#include "database/provider/ValueConversion.h"
#include "platform/Exception.h"

namespace tavrio {

// Raises TException with a fixed message. Because it is [[noreturn]], the members below that
// declare a result can end with this call alone.
[[noreturn]] static void NotYet() {
    throw TException("not implemented yet");
}

// TImpl holds nothing here, so Impl() has none to hand out and raises.
struct TConnection::TImpl {};
TConnection::TConnection() = default;
TConnection::~TConnection() = default;
void TConnection::SetConnectionString(std::string text) {
    FConnectionString = std::move(text);
}
void TConnection::SetRegionalSettings(const TRegionalSettings& s) {
    FRegionalSettings = s;
}
// Open always raises, so a connection never opens: IsOpen stays false, and Close, CommitBatch and
// RollbackBatch have nothing to do.
void TConnection::Open() {
    NotYet();
}
void TConnection::Close() {}
bool TConnection::IsOpen() const {
    return false;
}
std::unique_ptr<TRecordset> TConnection::OpenTablesSchema() {
    NotYet();
}
std::unique_ptr<TRecordset> TConnection::OpenColumnsSchema(std::string_view) {
    NotYet();
}
// Execute, the schema readers and BeginBatch raise, whatever their argument.
std::int64_t TConnection::Execute(std::string_view) {
    NotYet();
}
void TConnection::BeginBatch() {
    NotYet();
}
void TConnection::CommitBatch() {}
void TConnection::RollbackBatch() {}
// No batch can begin, since BeginBatch raises, so InBatch and CommitBatchIfDue report false.
bool TConnection::InBatch() const {
    return false;
}
bool TConnection::CommitBatchIfDue() {
    return false;
}
TConnection::TImpl& TConnection::Impl() {
    NotYet();
}

void TCatalog::Create(std::string_view) {
    NotYet();
}

// A command keeps only its connection and text. ParameterCount is 0 and FindParameter gives -1 for
// every name; each call that would touch a parameter, prepare or run it raises.
struct TCommand::TPrepared {};
TCommand::TCommand() = default;
TCommand::TCommand(TConnection* connection) : FConnection(connection) {}
TCommand::~TCommand() = default;
void TCommand::SetConnection(TConnection* connection) {
    FConnection = connection;
}
void TCommand::SetCommandText(std::string text) {
    FText = std::move(text);
}
int TCommand::ParameterCount() const {
    return 0;
}
const std::string& TCommand::ParameterName(int) const {
    NotYet();
}
int TCommand::FindParameter(std::string_view) const {
    return -1;
}
int TCommand::ParameterIndex(std::string_view) const {
    NotYet();
}
void TCommand::SetParameterNull(int) {
    NotYet();
}
void TCommand::SetParameterText(int, std::u16string_view) {
    NotYet();
}
void TCommand::SetParameter(int, const std::optional<std::u16string>&) {
    NotYet();
}
// ClearParameters and Unprepare do nothing, as no parameters or prepared statement are kept.
void TCommand::ClearParameters() {}
void TCommand::Prepare() {
    NotYet();
}
bool TCommand::IsPrepared() const {
    return false;
}
void TCommand::Unprepare() {}
std::int64_t TCommand::Execute() {
    NotYet();
}

struct TRecordset::TEditInfo {};
// A recordset never opens: Open and OpenRows raise, RecordCount is 0 and Eof is true, so a First,
// Next and Eof loop ends at once without reading a field.
TRecordset::TRecordset() = default;
TRecordset::~TRecordset() = default;
void TRecordset::Open(TConnection&, std::string_view) {
    NotYet();
}
void TRecordset::Close() {}
std::int64_t TRecordset::RecordCount() const {
    return 0;
}
void TRecordset::MoveTo(std::int64_t) {
    NotYet();
}
void TRecordset::First() {}
void TRecordset::Next() {}
bool TRecordset::Eof() const {
    return true;
}
int TRecordset::FieldCount() const {
    return 0;
}
const std::string& TRecordset::FieldName(int) const {
    NotYet();
}
TOleDbType TRecordset::FieldType(int) const {
    NotYet();
}
// FieldIndex gives -1 for every name; with FieldCount 0, each reader of a field by index raises.
int TRecordset::FieldIndex(std::string_view) const {
    return -1;
}
TVariant TRecordset::FieldValue(int) const {
    NotYet();
}
bool TRecordset::FieldIsNull(int) const {
    NotYet();
}
std::string TRecordset::FieldText(int) const {
    NotYet();
}
std::u16string TRecordset::FieldWideText(int) const {
    NotYet();
}
std::int64_t TRecordset::FieldInteger(int) const {
    NotYet();
}
// CanEdit is false, and editing, inserting or deleting a record raises.
bool TRecordset::CanEdit() const {
    return false;
}
void TRecordset::EditField(int, const std::optional<std::u16string>&) {
    NotYet();
}
void TRecordset::InsertRecord(const std::vector<std::optional<std::u16string>>&) {
    NotYet();
}
void TRecordset::DeleteRecord() {
    NotYet();
}
void TRecordset::OpenRows(std::vector<TFieldInfo>, std::vector<std::vector<TVariant>>) {
    NotYet();
}

// Translating SQL, converting text and formatting a stored date raise.
TTranslatedSql TranslateAccessSql(std::string_view) {
    NotYet();
}
TStoredValue ConvertText(std::u16string_view, const TColumnType&, const TRegionalSettings&,
                         std::string_view) {
    NotYet();
}
// Every text is reported as no stored date, leaving the out value as it was.
bool ParseStoredDate(std::string_view, double&) {
    return false;
}
std::string FormatStoredDate(double) {
    NotYet();
}

}  // namespace tavrio
