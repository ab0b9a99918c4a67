#pragma once

#include <cstdint>

namespace tavrio {

// How a run writes its rows: appended, replacing the table's rows (one transaction: the delete
// and every new row commit together), or updating the rows found by the update key. The values
// are the numbers a session file stores and the positions in the windows' load type lists.
enum class TLoadType : std::int32_t { Append = 0, Replace = 1, Update = 2 };

// The load type a stored number (or a list position) stands for: 0 Append, 1 Replace, any other
// number Update, as session files have always been read.
constexpr TLoadType LoadTypeOfNumber(std::int32_t number) {
    return number == 0 ? TLoadType::Append : number == 1 ? TLoadType::Replace : TLoadType::Update;
}

constexpr std::int32_t LoadTypeNumber(TLoadType type) {
    return static_cast<std::int32_t>(type);
}

// How a dialect with load options moves the rows to the server: in batches of the server's bulk
// copy ("Copy" in a session file), or one prepared statement per row ("Insert"). Dialects
// without load options write row by row whatever is chosen.
enum class TLoadOption : std::int32_t { Copy = 0, Insert = 1 };

}  // namespace tavrio
