/*
 * Holds one statement's text, its translation and its parameter values, and runs it on a
 * connection. SetCommandText translates at once and sizes one text slot and one number slot per
 * parameter. Prepare builds a bound statement, and Execute prepares again whenever the connection
 * was closed or its generation changed. Execute settles the connection's batch by statement kind,
 * binds, steps to the end, runs any follow-up statements under one savepoint, and reports the rows
 * changed.
 */
#include "database/provider/Command.h"

#include "database/provider/Connection.h"
#include "database/provider/Engine.h"
#include "platform/Exception.h"

namespace tavrio {

// Kept behind a pointer so TBoundStatement stays out of the header.
struct TCommand::TPrepared {
    std::unique_ptr<TBoundStatement> Statement;
};

TCommand::TCommand() = default;

TCommand::TCommand(TConnection* connection) : FConnection(connection) {}

TCommand::~TCommand() = default;

void TCommand::SetConnection(TConnection* connection) {
    // A prepared statement belongs to the connection it was built on, so it is dropped only when
    // the connection actually changes.
    if (connection != FConnection) {
        FPrepared.reset();
    }
    FConnection = connection;
}

void TCommand::SetCommandText(std::string text) {
    // Everything is cleared before translating, so if TranslateAccessSql throws, the command keeps
    // the new text but has no translation and reports no parameters.
    FPrepared.reset();
    FTranslated.reset();
    FValues.clear();
    FNumbers.clear();
    FText = std::move(text);
    FTranslated = std::make_unique<TTranslatedSql>(TranslateAccessSql(FText));
    // One slot of each kind per parameter, in the translation's order of names.
    FValues.resize(FTranslated->ParameterNames.size());
    FNumbers.resize(FTranslated->ParameterNames.size());
}

int TCommand::ParameterCount() const {
    return FTranslated ? static_cast<int>(FTranslated->ParameterNames.size()) : 0;
}

const std::string& TCommand::ParameterName(int index) const {
    // The setters call this for its range check alone and ignore the name.
    if (index < 0 || index >= ParameterCount()) {
        throw TException("The statement has no parameter number " + std::to_string(index) + ".");
    }
    return FTranslated->ParameterNames[static_cast<std::size_t>(index)];
}

int TCommand::FindParameter(std::string_view name) const {
    for (int i = 0; i < ParameterCount(); ++i) {
        // Letter case is ignored, and the first matching name wins when a name appears more than
        // once.
        if (SameTextAscii(FTranslated->ParameterNames[static_cast<std::size_t>(i)], name)) {
            return i;
        }
    }
    return -1;
}

int TCommand::ParameterIndex(std::string_view name) const {
    const int index = FindParameter(name);
    if (index < 0) {
        throw TException("The statement has no parameter \"" + std::string(name) + "\".");
    }
    return index;
}

void TCommand::SetParameterNull(int index) {
    ParameterName(index);
    // Both the text slot and the number slot are cleared.
    FValues[static_cast<std::size_t>(index)].reset();
    FNumbers[static_cast<std::size_t>(index)].reset();
}

void TCommand::SetParameterNumber(int index, double value) {
    ParameterName(index);
    // Only the number slot is set; the text slot is left as it was.
    FNumbers[static_cast<std::size_t>(index)] = TParameterNumber{value, false};
}

void TCommand::SetParameterDateSerial(int index, double serial) {
    ParameterName(index);
    // The flag set to true marks the number as a date serial rather than a plain number.
    FNumbers[static_cast<std::size_t>(index)] = TParameterNumber{serial, true};
}

std::optional<TColumnType> TCommand::ParameterColumnType(int index) const {
    // Gives nullopt before Prepare or for an index out of range instead of raising.
    if (!FPrepared || index < 0 || index >= ParameterCount()) {
        return std::nullopt;
    }
    return FPrepared->Statement->ParameterColumnType(index);
}

void TCommand::SetParameterText(int index, std::u16string_view value) {
    ParameterName(index);
    FNumbers[static_cast<std::size_t>(index)].reset();
    auto& slot = FValues[static_cast<std::size_t>(index)];
    // An existing slot is assigned in place, so its string keeps its storage.
    if (slot) {
        slot->assign(value);
    } else {
        slot.emplace(value);
    }
}

void TCommand::SetParameter(int index, const std::optional<std::u16string>& value) {
    if (value) {
        SetParameterText(index, *value);
    } else {
        SetParameterNull(index);
    }
}

void TCommand::ClearParameters() {
    // The slots stay as many as the parameters; only their values are emptied.
    for (auto& value : FValues) {
        value.reset();
    }
    for (auto& number : FNumbers) {
        number.reset();
    }
}

void TCommand::Prepare() {
    if (!FConnection) {
        throw TException("The command has no connection.");
    }
    if (!FTranslated) {
        throw TException("The command has no statement.");
    }
    // An unbatched command calls CommitBatch before it prepares.
    if (!FBatched) {
        FConnection->CommitBatch();
    }
    // The old statement is dropped first, so a failing constructor leaves the command unprepared.
    FPrepared.reset();
    auto prepared = std::make_unique<TPrepared>();
    prepared->Statement = std::make_unique<TBoundStatement>(*FConnection, *FTranslated);
    FPrepared = std::move(prepared);
}

bool TCommand::IsPrepared() const {
    // False once the connection has closed or its Generation differs from the one the statement
    // was built under.
    return FPrepared && FConnection && FConnection->IsOpen() &&
           FPrepared->Statement->Generation() == FConnection->Impl().Generation;
}

void TCommand::Unprepare() {
    FPrepared.reset();
}

std::int64_t TCommand::Execute() {
    if (!FConnection) {
        throw TException("The command has no connection.");
    }
    if (!IsPrepared()) {
        Prepare();
    }
    TConnection::TImpl& impl = FConnection->Impl();
    // Batched commands begin or continue a batch; unbatched reads call CommitBatch, and unbatched
    // writes call CommitBatchForWrite.
    if (FBatched) {
        FConnection->BeginBatch();
    } else if (FTranslated->Kind == TStatementKind::Select) {
        FConnection->CommitBatch();
    } else {
        FConnection->CommitBatchForWrite();
    }
    TBoundStatement& statement = *FPrepared->Statement;
    // Reset before running, so a failure leaves 0.
    FRowsAffected = 0;
    const bool followUp = !FTranslated->FollowUp.empty();
    try {
        statement.Bind(FValues, FNumbers);
        if (followUp) {
            // The savepoint makes the main statement and its follow-ups one unit: a failure in any
            // of them rolls back all.
            impl.Exec("SAVEPOINT tavrio_statement");
        }
        try {
            // Steps until the statement reports no more rows; any rows produced are discarded.
            while (statement.Step()) {
            }
            statement.Reset();
            for (const std::string& sql : FTranslated->FollowUp) {
                impl.Exec(sql.c_str());
            }
        } catch (...) {
            if (followUp) {
                // Run with sqlite3_exec and its result ignored, so a failing rollback cannot
                // replace the exception being rethrown.
                sqlite3_exec(impl.Db, "ROLLBACK TO tavrio_statement; RELEASE tavrio_statement",
                             nullptr, nullptr, nullptr);
            }
            throw;
        }
        if (followUp) {
            impl.Exec("RELEASE tavrio_statement");
        }
    } catch (const TException& e) {
        // Autocommit back on while the batch flag is still set means the engine ended the batch's
        // transaction on its own.
        if (FBatched && impl.Batch && sqlite3_get_autocommit(impl.Db)) {
            // The engine gave up the whole transaction (I/O error, full disk): say so, since the
            // rows since the last commit are gone with it.
            impl.Batch = false;
            impl.Held = false;
            // Records which batch was lost before reporting the loss as a TDatabaseFault.
            impl.LastLostBatch = impl.BatchNumber;
            throw TDatabaseFault(std::string(e.what()) +
                                 " The rows written since the last commit were undone.");
        }
        throw;
    }
    switch (FTranslated->Kind) {
        case TStatementKind::Insert:
        case TStatementKind::Update:
        case TStatementKind::Delete:
            // The engine's count for the most recent insert, update or delete completed on the
            // connection.
            FRowsAffected = sqlite3_changes64(impl.Db);
            break;
        case TStatementKind::Select:
            break;
        default:
            // Every kind other than insert, update, delete and select calls CheckSchema(true).
            impl.CheckSchema(true);
            break;
    }
    if (FBatched) {
        // Only batched commands, and only after success, call CommitBatchIfDue.
        FConnection->CommitBatchIfDue();
    }
    return FRowsAffected;
}

}  // namespace tavrio
