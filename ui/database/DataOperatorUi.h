#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrio {

class TDataOperator;

// What the windows ask of the data operator where the user has to see the outcome: the operator
// itself raises, these show its errors as the program always has.

// Shows the logon dialog (the logon-dialog service) modally; whether `data` is connected
// afterwards.
bool LogonWithDialog(TDataOperator& data);

// `data`'s tables in `schema`; an error is shown in a message box and the list is empty.
std::vector<std::string> ListTables(TDataOperator& data, std::string_view schema);

// Creates an empty .accdb file when the name ends in ".accdb", else an .mdb file. A failure is
// shown (the provider notice for .accdb, a message box for .mdb) and the answer is false.
bool CreateDatabaseFile(TDataOperator& data, const std::string& fileName, const std::string& user,
                        const std::string& password);

}  // namespace tavrio
