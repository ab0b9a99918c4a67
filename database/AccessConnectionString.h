#pragma once

#include <string>
#include <string_view>

namespace tavrio {

inline constexpr const char* kJetProvider = "Microsoft.Jet.OLEDB.4.0";
inline constexpr const char* kAceProvider = "Microsoft.ACE.OLEDB.12.0";

// The extension of a file name: from its last "." after the last "/", or empty.
std::string_view FileExtension(std::string_view fileName);

// The ACE provider when the extension is exactly ".accdb" (letter case significant), else Jet.
const char* ProviderForFile(std::string_view fileName);

// A value as a connection string carries it: unchanged when plain; enclosed in double quotes
// when it holds ";", "=", a quote or leading or trailing blanks (in single quotes when it holds
// a double quote but no single one; otherwise its double quotes doubled), so that every value
// reads back exactly.
std::string ConnectionStringValue(std::string_view value);

// Opening an existing file: "Provider=<provider>;Data Source=<file>;User ID=<user>;
// Jet OLEDB:Database Password=<password>;Persist Security Info=False", the user and password keys
// always present. Values pass through ConnectionStringValue, so plain ones are put in unchanged.
std::string OpenConnectionString(std::string_view fileName, std::string_view user,
                                 std::string_view password);

// Creating a new file with a given provider: "Provider=<provider>;Data Source=<file>", followed
// by ";User ID=<user>;Jet OLEDB:Database Password=<password>" only when the user is not empty.
// Values pass through ConnectionStringValue.
std::string CreateConnectionString(const char* provider, std::string_view fileName,
                                   std::string_view user, std::string_view password);

}  // namespace tavrio
