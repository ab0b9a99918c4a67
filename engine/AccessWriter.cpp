/*
 * Loads rows into a table through one prepared, batched parameter statement on a TConnection. Open
 * resets the state and prepares the row statement and, for a run held whole, holds one batch and
 * runs the delete; SetValue, SetDateSerial or SetNumber then bind each field and WriteRow
 * executes. FPending counts rows executed in batch FPendingBatch until that batch ends, when
 * SettlePending asks whether it was lost and adds them to FLost. Close commits, or rolls back a
 * held check; Abort and database faults go through KeepWhatRemains.
 */
#include "engine/AccessWriter.h"

#include "database/provider/Connection.h"
#include "engine/SqlCreator.h"
#include "platform/Exception.h"
#include "platform/StringFormat.h"
#include "platform/TextTrim.h"

namespace tavrio {

TAccessWriter::TAccessWriter() = default;

TAccessWriter::~TAccessWriter() {
    try {
        // FHolding stays set only between a successful HoldBatch in Open and Close or a rollback.
        if (FHolding) {
            // A Replace that never reached Close: the table keeps its old rows.
            if (TConnection* connection = FCommand.Connection()) {
                connection->RollbackBatch();
            }
        } else {
            CommitPending();
        }
    } catch (...) {
        // Nobody is left to tell; the rows of the open batch are lost like a crash would lose
        // them, and the database stays intact.
    }
}

void TAccessWriter::SetConnection(TConnection* connection) {
    FCommand.SetConnection(connection);
}

std::string TAccessWriter::TextAsLines(std::string_view text) {
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        out.append(text.substr(start, end - start));
        out.append("\r\n");
        // A CR directly followed by LF ends one line, not two: "a\r\n\r\nb" gives a, an empty line
        // and b, each ending in CRLF.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() &&
            text[end + 1] == '\n') {
            ++end;
        }
        start = end + 1;
    }
    return out;
}

void TAccessWriter::SetFailure(const TCommand& command, const std::exception& error) {
    LastError = TextAsLines(command.CommandText()) + "\r\n" + error.what();
}

bool TAccessWriter::IsReplace() const {
    return LoadType == TLoadType::Replace;
}

void TAccessWriter::CommitPending() {
    TConnection* connection = FCommand.Connection();
    if (connection != nullptr && connection->IsOpen() && connection->InBatch()) {
        connection->CommitBatch();
    }
}

void TAccessWriter::SettlePending() {
    if (FPending == 0) {
        return;
    }
    const TConnection* connection = FCommand.Connection();
    // A batch still open may yet commit, so its rows stay counted as pending.
    if (connection->IsOpen() && connection->InBatch() &&
        connection->BatchNumber() == FPendingBatch) {
        return;  // still open
    }
    // Once the batch has ended, its rows count as lost only if the connection reports it so;
    // either way the count restarts.
    if (connection->BatchLost(FPendingBatch)) {
        FLost += FPending;
    }
    FPending = 0;
}

void TAccessWriter::KeepWhatRemains() {
    TConnection* connection = FCommand.Connection();
    if (FHolding) {
        FHolding = false;
        // A held run is undone whole, Replace or not, so ReplaceUndone is set here.
        ReplaceUndone = true;
        try {
            connection->RollbackBatch();
        } catch (const std::exception&) {
            // the batch counts as lost already; the engine undoes it when the file is next opened
        }
    } else if (connection->IsOpen() && connection->InBatch()) {
        // Otherwise the open batch is committed, or rolled back if the commit fails.
        try {
            connection->CommitBatch();
        } catch (const std::exception&) {
            try {
                connection->RollbackBatch();
            } catch (const std::exception&) {
                // as above
            }
        }
    }
    SettlePending();
}

void TAccessWriter::Open() {
    LastError.clear();
    EndsRun = false;
    FPrepared = false;
    FParameterOf.clear();
    FDateSerial.clear();
    FNumber.clear();
    FPending = 0;
    FLost = 0;
    ReplaceUndone = false;
    if (Creator == nullptr) {
        LastError = "The import has no statement builder.";
        return;
    }
    TConnection* const connection = FCommand.Connection();
    if (connection == nullptr) {
        LastError = "The import has no database connection.";
        return;
    }
    // The row statement is prepared before the table is emptied: a statement that cannot run
    // (a field the table lacks) must not cost the table its rows.
    try {
        FCommand.SetBatched(true);
        FCommand.SetCommandText(Creator->GetRowSql());
        FCommand.Prepare();
    } catch (const std::exception& e) {
        SetFailure(FCommand, e);
        return;
    }
    if (HoldsWholeRun()) {
        // One transaction from the delete to the last row, committed by Close (rolled back for
        // a check).
        FDeleteCommand.SetConnection(connection);
        FDeleteCommand.SetBatched(true);
        try {
            // The delete text is built before HoldBatch, and FHolding is set only once the hold
            // succeeds, which tells the handler below whether to roll back.
            if (IsReplace()) {
                FDeleteCommand.SetCommandText(Creator->GetDeleteSql());
            }
            connection->HoldBatch();
            FHolding = true;
            if (IsReplace()) {
                FDeleteCommand.Execute();
            }
        } catch (const std::exception& e) {
            if (FHolding) {
                FHolding = false;
                try {
                    connection->RollbackBatch();
                } catch (const std::exception&) {
                    // nothing was deleted that the engine will not undo
                }
            }
            SetFailure(FDeleteCommand, e);
            return;
        }
        // The rows that follow join this held batch, the one SettlePending watches.
        FPendingBatch = connection->BatchNumber();
    }
    const std::size_t fieldCount = Creator->Fields().size();
    FParameterOf.resize(fieldCount);
    FDateSerial.assign(fieldCount, 0);
    FNumber.assign(fieldCount, 0);
    for (std::size_t i = 0; i < fieldCount; ++i) {
        // A field with no matching parameter keeps what FindParameter returns; ParameterOf raises
        // when that is negative.
        FParameterOf[i] = FCommand.FindParameter(Creator->GetParamName(static_cast<int>(i)));
        // A parameter with no known column type leaves both flags 0, so its cells go in as text.
        if (const std::optional<TColumnType> type = FCommand.ParameterColumnType(FParameterOf[i])) {
            FDateSerial[i] = type->Type == TAccessType::DateTime ? 1 : 0;
            FNumber[i] = IsNumberType(*type) ? 1 : 0;
        }
    }
    // Set last: every early return above leaves it false, so WriteRow refuses to run.
    FPrepared = true;
}

int TAccessWriter::ParameterOf(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= FParameterOf.size() ||
        FParameterOf[static_cast<std::size_t>(index)] < 0) {
        const std::string name = Creator != nullptr ? Creator->GetParamName(index) : "";
        // The field number is one-based: index 2 is reported as field 3.
        throw TException(
            Format("The statement has no parameter \"%s\" for field %d", name.c_str(), index + 1));
    }
    return FParameterOf[static_cast<std::size_t>(index)];
}

void TAccessWriter::SetValue(int index, std::u16string_view value) {
    // The failure of the previous row is not this value's.
    LastError.clear();
    const int parameter = ParameterOf(index);
    // Null text, or a blank cell outside text fields, binds null; anything else binds the trimmed
    // text.
    if (Creator->HasValue(index, value)) {
        FCommand.SetParameterText(parameter, Trimmed(value));
    } else {
        FCommand.SetParameterNull(parameter);
    }
}

bool TAccessWriter::WantsDateSerial(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < FDateSerial.size() &&
           FDateSerial[static_cast<std::size_t>(index)] != 0;
}

void TAccessWriter::SetDateSerial(int index, double serial) {
    LastError.clear();
    FCommand.SetParameterDateSerial(ParameterOf(index), serial);
}

bool TAccessWriter::WantsNumber(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < FNumber.size() &&
           FNumber[static_cast<std::size_t>(index)] != 0;
}

void TAccessWriter::SetNumber(int index, double value) {
    LastError.clear();
    FCommand.SetParameterNumber(ParameterOf(index), value);
}

void TAccessWriter::WriteRow() {
    LastError.clear();
    EndsRun = false;
    if (!FPrepared) {
        LastError = "The import target is not open.";
        return;
    }
    // Settling first counts the rows of a batch that ended since the last row.
    SettlePending();
    try {
        FCommand.Execute();
        ++FPending;
        // Execute may have closed a batch, so the number is read after it and settled at once.
        FPendingBatch = FCommand.Connection()->BatchNumber();
        SettlePending();
    } catch (const TDatabaseFault& e) {
        SetFailure(FCommand, e);
        EndsRun = true;
        FPrepared = false;
        KeepWhatRemains();
    } catch (const std::exception& e) {
        SetFailure(FCommand, e);
    }
}

void TAccessWriter::Close() {
    LastError.clear();
    FPrepared = false;
    try {
        // A check rolls the held run back; its rows were never meant to stay, so they are not
        // counted lost.
        if (FHolding && CheckOnly) {
            FHolding = false;
            FCommand.Connection()->RollbackBatch();
            FPending = 0;
        } else if (FHolding) {
            FHolding = false;
            FCommand.Connection()->CommitHeldBatch();
        } else {
            CommitPending();
        }
    } catch (const std::exception& e) {
        LastError = Format("The last rows could not be committed: %s", e.what());
        // On a failed commit the open work is settled as after a fault, and a Replace counts as
        // undone.
        KeepWhatRemains();
        if (IsReplace()) {
            ReplaceUndone = true;
        }
    }
    // SettlePending reads the connection, which Close may be called without.
    if (FCommand.Connection() != nullptr) {
        SettlePending();
    }
}

void TAccessWriter::Abort() {
    // Only a held run that is not a check is rolled back here; anything else ends as Close ends
    // it.
    if (!FHolding || CheckOnly) {
        Close();
        return;
    }
    LastError.clear();
    FPrepared = false;
    KeepWhatRemains();
}

}  // namespace tavrio
