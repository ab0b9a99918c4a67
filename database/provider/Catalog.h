#pragma once

#include <string_view>

namespace tavrio {

// Creates database files.
class TCatalog {
public:
    // Creates a new empty database at the connection string's Data Source. With a User ID the
    // file records that user and a salted hash of the password, and opening it needs both; without
    // one it opens with any credentials. Raises TException naming the path when the provider is
    // unknown, the file exists or the folder cannot be written; nothing is left behind then.
    void Create(std::string_view connectionString);
};

}  // namespace tavrio
