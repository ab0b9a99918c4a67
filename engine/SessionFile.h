#pragma once

#include <string>

namespace tavrio {

// Raises TException, naming the file, unless it is a readable session file: a regular file of
// reasonable size holding one "[Load]" section (letter case ignored; a UTF-8 byte order mark
// before it is allowed). Opening a workbook or any other file as a session, or a file with a
// second [Load] section whose keys would go unread, is refused before anything is applied.
void CheckSessionFile(const std::string& fileName);

// Raises TException, naming the file, when the session has no Fields key: an unattended run
// does not guess the table field of each column.
void CheckSessionHasFields(const std::string& fileName);

}  // namespace tavrio
