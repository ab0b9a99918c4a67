#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/provider/ValueConversion.h"

namespace tavrio {

class TConnection;
struct TTranslatedSql;

// A statement that returns no rows, with named parameters.
//
// The text is the program's SQL: one statement, names in [brackets], parameters written as ":"
// and a name. Setting the text finds its parameters (one per name, in order of first appearance,
// names compared without regard to letter case) and drops any prepared form. Each parameter is
// null until given a text; values are converted to the type of the column they are bound for when
// the statement runs, and a value that does not convert fails the execution with a message naming
// the field and the value.
class TCommand {
public:
    TCommand();
    explicit TCommand(TConnection* connection);
    ~TCommand();
    TCommand(const TCommand&) = delete;
    TCommand& operator=(const TCommand&) = delete;

    // The connection must outlive the command's use of it; null unbinds.
    void SetConnection(TConnection* connection);
    TConnection* Connection() const { return FConnection; }

    // Raises TException when the text cannot be read as one statement (an unclosed quote or
    // bracket, a second statement after the first).
    void SetCommandText(std::string text);
    const std::string& CommandText() const { return FText; }

    int ParameterCount() const;
    const std::string& ParameterName(int index) const;
    // The index of a parameter, or -1.
    int FindParameter(std::string_view name) const;
    // The index of a parameter; raises TException naming it when the statement has none.
    int ParameterIndex(std::string_view name) const;
    void SetParameterNull(int index);
    void SetParameterText(int index, std::u16string_view value);
    void SetParameter(int index, const std::optional<std::u16string>& value);
    // A number cell's stored value (converted by ConvertNumber) or a date cell's serial of the
    // 1900 date system (by ConvertDateSerial) in place of a text, for the column the parameter
    // is bound for.
    void SetParameterNumber(int index, double value);
    void SetParameterDateSerial(int index, double serial);
    // The type of the column the parameter is first bound for in the prepared statement (see
    // Prepare); none when it is bound for no column or the statement is not prepared.
    std::optional<TColumnType> ParameterColumnType(int index) const;
    // Every parameter null.
    void ClearParameters();

    // Compiles the statement against the connection's schema; done by Execute when needed.
    // Raises TException with the engine's message (and the statement) when it cannot.
    void Prepare();
    bool IsPrepared() const;
    // Drops the prepared form (the text and parameter values stay).
    void Unprepare();

    // Runs the statement with the current parameter values; the rows it changed.
    std::int64_t Execute();
    std::int64_t RowsAffected() const { return FRowsAffected; }

    // A batched command runs inside the connection's batch (see TConnection).
    void SetBatched(bool batched) { FBatched = batched; }
    bool Batched() const { return FBatched; }

private:
    struct TPrepared;
    TConnection* FConnection = nullptr;
    std::string FText;
    std::unique_ptr<TTranslatedSql> FTranslated;
    std::vector<std::optional<std::u16string>> FValues;
    // Parameters given as numbers; such a parameter's text is not used.
    std::vector<std::optional<TParameterNumber>> FNumbers;
    std::unique_ptr<TPrepared> FPrepared;
    std::int64_t FRowsAffected = 0;
    bool FBatched = false;
};

}  // namespace tavrio
