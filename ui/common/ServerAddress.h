#pragma once

#include <string>
#include <string_view>

namespace tavrio {

// A libpq keyword string ("host='db1' port='5432' dbname='sales' user='ann'") for the data
// operator's "database" parameter, from the logon dialog's server fields. Every value is put in
// single quotes with "\" and "'" escaped by a backslash, so no value (blanks, quotes, "=", a
// whole second address) can set or change another keyword. Empty values are left out, leaving
// them to libpq's defaults. A value holding a NUL character raises TException naming the field:
// libpq would cut the text there.
std::string ServerConninfo(std::string_view host, std::string_view port,
                           std::string_view database, std::string_view user);

// A connection value quoted for a libpq keyword string, as above.
std::string QuoteConninfoValue(std::string_view value);

}  // namespace tavrio
