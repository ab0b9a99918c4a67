#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "database/postgres/PgConnection.h"

struct pg_result;

namespace tavrio {

// A column of a query's rows: its name, its type's OID and pg_type name (empty for a type
// outside PgBuiltinTypeName's table; TPgConnection::TypeName finds it once the stream ends).
// A column that is a plain column of a table (or view) names it: the table's OID and the
// column's number in it; both are 0 for any other column (an expression, a constant).
struct TPgColumn {
    std::string Name;
    std::uint32_t TypeOid = 0;
    std::string TypeName;
    std::uint32_t TableOid = 0;
    int TableColumn = 0;
};

// The rows of a query, read one at a time as the server sends them (libpq's single-row mode),
// so a select of millions of rows never holds more than one in memory.
//
// The constructor sends the query and waits for its first row (or its end), so Columns is known
// at once; a query the server refuses raises TException there. When SQL holds several statements
// the rows are those of the first one; the others run and their rows are discarded.
// While the stream is open the connection takes no other statement. Destroying or closing a
// stream before its last row asks the server to stop the query and discards what still comes.
// The connection must outlive the stream.
class TPgRowStream {
public:
    TPgRowStream(TPgConnection& connection, const std::string& sql, TPgParams params = {});
    // The rows of a statement prepared with TPgConnection::Prepare.
    static TPgRowStream Prepared(TPgConnection& connection, const std::string& name,
                                 TPgParams params);
    ~TPgRowStream();
    TPgRowStream(TPgRowStream&& other) noexcept;
    TPgRowStream& operator=(TPgRowStream&&) = delete;
    TPgRowStream(const TPgRowStream&) = delete;
    TPgRowStream& operator=(const TPgRowStream&) = delete;

    const std::vector<TPgColumn>& Columns() const { return FColumns; }
    // Moves to the next row; false after the last one. A failure part-way (the query cancelled,
    // a division by zero in row 500) raises TException and ends the stream.
    bool Next();
    // The current row's values in PostgreSQL's text form; valid until the next call to Next.
    bool IsNull(int column) const;
    std::string_view Value(int column) const;
    // Ends the stream early (see above); nothing happens once it has ended.
    void Close();

private:
    struct TResultDeleter {
        void operator()(pg_result* result) const;
    };
    using TResultPtr = std::unique_ptr<pg_result, TResultDeleter>;

    TPgRowStream(TPgConnection& connection, const std::string& text, TPgParams params,
                 bool prepared);
    // Reads the next result of the query: a row, or the end (then the rest is drained).
    TResultPtr Fetch();
    // Reads what is left of the query's results; raises the first failure among them.
    void Drain();
    void Finish();
    void CheckColumn(int column) const;

    TPgConnection* FConnection;
    std::vector<TPgColumn> FColumns;
    TResultPtr FRow;
    TResultPtr FPending;
    bool FEnded = false;
};

}  // namespace tavrio
