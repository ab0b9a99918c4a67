/*
 * Checks that ValidateSession returns the first problem among the parts a caller names, as a
 * message, a place and a field index, or nothing once the session is complete. It also checks that
 * CheckUpdateKey throws unless the key of an Update load matches a mapped field, letter case
 * aside.
 */
#include "engine/SessionChecks.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/ExcelLoadConfig.h"
#include "platform/Exception.h"

namespace tavrio {
namespace {

// The checks every window and the unattended runs make, each part on its own and in the order a
// run checks them all.
TEST(SessionChecksTest, FirstProblemOfThePartsChecked) {
    using TPlace = TSessionProblem::TPlace;
    // An example workbook outside the test data folder; it has to open, or the cases using it
    // would stop at the data file check instead of reaching the table, key and field checks.
    const std::string workbook = std::string(TAVRIO_TEST_DATA) + "/../../examples/demo.xls";
    const std::string folder = std::string(TAVRIO_TEST_DATA);
    TExcelLoadConfig session;
    // The second field is empty, which the last two cases report as field #2 at index 1.
    session.Fields = {{"A", "3", "", "NULL"}, {}};
    session.LoadType = TLoadType::Update;
    struct {
        std::string dataFile, table, key;
        unsigned parts;
        std::string message;
        TPlace place;
        int fieldIndex;
    } cases[] = {
        {"", "", "", spSource, "select data file", TPlace::DataFile, 0},
        {"/nowhere/book.xls", "", "", spSource, "Can not open file /nowhere/book.xls",
         TPlace::DataFile, 0},
        {folder, "", "", spSource, "Can not open file " + folder, TPlace::DataFile, 0},
        {workbook, "", "", spAllParts, "select table name", TPlace::Table, 0},
        {workbook, "T", "", spAllParts, "select update key", TPlace::UpdateKey, 0},
        {workbook, "T", "", spMapping, "please config field #2", TPlace::Field, 1},
        {workbook, "T", "ID", spAllParts, "please config field #2", TPlace::Field, 1},
    };
    // Only the data file, table and key change from case to case; the fields and the Update load
    // type carry over.
    for (const auto& c : cases) {
        session.DataFile = c.dataFile;
        session.Table = c.table;
        session.UpdateKey = c.key;
        const auto problem = ValidateSession(session, c.parts);
        ASSERT_TRUE(problem) << c.message;
        EXPECT_EQ(problem->Message, c.message);
        EXPECT_EQ(problem->Place, c.place) << c.message;
        EXPECT_EQ(problem->FieldIndex, c.fieldIndex) << c.message;
    }
    // Without the empty field, the last case's session passes with the default parts, key ID
    // included: ValidateSession does not require the key to be a mapped field.
    session.Fields.pop_back();
    EXPECT_FALSE(ValidateSession(session));
    session.LoadType = TLoadType::Append;
    session.UpdateKey.clear();
    EXPECT_FALSE(ValidateSession(session));
    EXPECT_FALSE(ValidateSession(session, spRunOptions));
}

// The key matches a mapped field in any letter case; an Append load needs no key, but an Update
// load throws on an unmapped or empty key.
TEST(SessionChecksTest, AnUpdateKeyMustBeAMappedField) {
    EXPECT_NO_THROW(CheckUpdateKey("T", {"ID", "Name"}, TLoadType::Update, "id"));
    EXPECT_NO_THROW(CheckUpdateKey("T", {"Name"}, TLoadType::Append, "ID"));
    EXPECT_THROW(CheckUpdateKey("T", {"Name"}, TLoadType::Update, "ID"), TException);
    EXPECT_THROW(CheckUpdateKey("T", {"Name"}, TLoadType::Update, ""), TException);
}

}  // namespace
}  // namespace tavrio
