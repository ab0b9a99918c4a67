#pragma once

#include <string>
#include <string_view>

namespace tavrio {

// Whether a database name opens a server rather than a file: a libpq URI ("postgresql://…",
// "postgres://…") or a libpq keyword string ("host=db1 dbname=sales"), in which every word is a
// key=value pair of a keyword libpq knows. Anything else names a file.
bool IsServerDatabase(std::string_view text);

// The connection text with every password taken out, fit to show or log: in a URI the
// ":password" of the user part and the password and sslpassword parameters; in a keyword string
// the password and sslpassword pairs. Other text comes back unchanged, so a file name stays as
// it was.
std::string RedactedConninfo(std::string_view text);

// The value of one keyword of a connection text as libpq reads it ("dbname", "user", ...); empty
// when it has none or the text does not parse.
std::string PgConninfoValue(const std::string& conninfo, std::string_view keyword);

}  // namespace tavrio
