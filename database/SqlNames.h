#pragma once

#include <string>
#include <string_view>

namespace tavrio {

// The only forms in which the program puts a name into SQL text.

// "[" + name with every "]" doubled + "]": the name can never end its bracket early.
std::string BracketName(std::string_view name);

// A name the program makes up from user text (a constraint or index name): written bare when it
// is a plain identifier (a letter or "_" first, then letters, digits, "_" or non-ASCII
// characters), else bracketed as BracketName does.
std::string ObjectName(std::string_view name);

}  // namespace tavrio
