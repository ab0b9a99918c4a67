#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tavrio {

// Raises TException, naming the file, unless it is a readable session file: a regular file of
// reasonable size holding a "[Load]" section (letter case ignored). Opening a workbook or any
// other file as a session is refused before anything is applied.
void CheckSessionFile(const std::string& fileName);

// Writes the keys, in order, into the "Load" section of the file (the import form's session
// writer): existing keys are replaced in place, other keys and sections stay. Raises TException
// "Unable to write to <file>"; keys written before the failure stay.
void WriteSessionKeys(const std::string& fileName,
                      const std::vector<std::pair<std::string, std::string>>& keys);

}  // namespace tavrio
