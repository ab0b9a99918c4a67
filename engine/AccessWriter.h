#pragma once

#include <string>
#include <vector>

#include "database/provider/Command.h"
#include "engine/DBWriter.h"

namespace tavrio {

class TConnection;

// The database target: for "Replace" it first empties the table, then prepares the builder's row
// statement once and executes it for every row with the row's values bound as parameters (null,
// or the text trimmed of blanks and control characters, which the provider converts to the
// field's type).
//
// The row statement is prepared before the table is emptied, so a statement that cannot run
// leaves the table as it was.
//
// Commits: the row statements run batched, so the connection groups them into transactions that
// it commits at least every 100 ms and before anything else uses it; Close commits what is left
// (so does the destructor, when a run ended without Close). The delete of "Replace" runs on its
// own and is committed before the first row. A row that fails undoes only itself.
//
// Open and WriteRow never raise for a database failure: LastError then holds the statement
// (each line followed by CR LF), an empty line and the provider's message. SetValue clears it
// (a failed row's text is not the next row's) and raises TException for a field the statement
// has no parameter for.
class TAccessWriter : public TDBWriter {
public:
    TAccessWriter();
    ~TAccessWriter() override;
    TAccessWriter(const TAccessWriter&) = delete;
    TAccessWriter& operator=(const TAccessWriter&) = delete;

    // The connection must outlive the writer.
    void SetConnection(TConnection* connection);
    TCommand& Command() { return FCommand; }

    void Open() override;
    void Close() override;
    void SetValue(int index, std::u16string_view value) override;
    void WriteRow() override;

    // A statement text as its lines, each followed by CR LF.
    static std::string TextAsLines(std::string_view text);

private:
    void SetFailure(const TCommand& command, const std::exception& error);
    void CommitPending();

    TCommand FCommand;
    // The delete of "Replace", run unbatched.
    TCommand FDeleteCommand;
    // Per field: the command's parameter index, -1 when it has none, filled at Open.
    std::vector<int> FParameterOf;
    bool FPrepared = false;
};

}  // namespace tavrio
