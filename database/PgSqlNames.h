#pragma once

#include <string>
#include <string_view>

namespace tavrio {

// The only forms in which the PostgreSQL dialect puts a name into SQL text (UTF-8).

// '"' + name with every '"' doubled + '"': the name can never end its quotes early, and its
// letter case is kept. Raises TException for an empty name or one holding a NUL character,
// which the server cannot take as an identifier.
std::string PgQuoteName(std::string_view name);

// PgQuoteName(schema) + "." + PgQuoteName(table), or the quoted table alone when the schema is
// empty.
std::string PgQualifiedName(std::string_view schema, std::string_view table);

// A name or value as a message shows it: QuotedValue, with a NUL character written \0 so that the
// message is not cut short there.
std::string PgShownValue(std::string_view value);

}  // namespace tavrio
