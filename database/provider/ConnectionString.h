#pragma once

#include <string>
#include <string_view>

namespace tavrio {

// The parts of a connection string that the engine uses. Keys are matched without regard to
// letter case; keys it does not use (Persist Security Info, Mode, ...) are ignored.
//   Provider                       Microsoft.Jet.OLEDB.4.0 or Microsoft.ACE.OLEDB.12.0
//   Data Source                    the database file
//   User ID                        the account name
//   Jet OLEDB:Database Password    the password ("Password" is read when this key is absent)
// A value may be quoted with " or ' (a doubled quote stands for one) to hold a ";".
struct TConnectionSettings {
    std::string Provider;
    std::string DataSource;
    std::string UserId;
    std::string Password;
};

// Parses a connection string. Raises TException when the provider is missing or not one of the
// two names above, or when the string has no Data Source. The password never appears in a
// message.
TConnectionSettings ParseConnectionString(std::string_view text);

// Whether a provider name selects this engine (letter case ignored).
bool IsKnownProvider(std::string_view provider);

}  // namespace tavrio
