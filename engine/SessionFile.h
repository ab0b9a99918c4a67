#pragma once

#include <string>

namespace tavrio {

// Raises TException, naming the file, unless it is a readable session file: a regular file of
// reasonable size holding a "[Load]" section (letter case ignored). Opening a workbook or any
// other file as a session is refused before anything is applied.
void CheckSessionFile(const std::string& fileName);

}  // namespace tavrio
