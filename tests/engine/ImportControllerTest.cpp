#include "engine/ImportController.h"

#include <gtest/gtest.h>

#include "database/DataOperator.h"
#include "input/ExcelReader.h"
#include "support/TestDatabase.h"

namespace tavrio {
namespace {

using namespace tavrio::testing;

const std::string kDemo = std::string(TAVRIO_TEST_DATA) + "/../../examples/demo.xls";

class ImportControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateAndLogon(data, dir.File("shop.mdb"));
        data.ExecuteSql(
            "create table [People] ([ID] Long, [Full Name] Text(50), [Born] DateTime, "
            "[Salary] Currency, [Active] YesNo, [Code] Text(10))");
        data.ExecuteSql("create table [Two] ([Code] Long, [ID] Text(10))");
        controller.OpenWorkbook(kDemo);
    }

    std::vector<std::string> Fields() const { return controller.Session().FieldNames(); }

    TTempDir dir;
    TDataOperator data;
    TImportController controller{data};
};

// The path every window takes: a sheet, its columns, a table mapped by position or by name,
// a field chosen by hand and a saved session laid over it.
TEST_F(ImportControllerTest, FromWorkbookToMapping) {
    EXPECT_EQ(controller.SheetNames(), (std::vector<std::string>{"People", "Notes"}));
    const TSheetSummary summary = controller.SelectSheet(false, 0);
    EXPECT_EQ(summary.RowCount, 6);
    EXPECT_TRUE(controller.Session().Header);
    EXPECT_EQ(controller.Session().Sheet, "People");
    EXPECT_EQ(controller.Session().Columns, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(controller.Session().DataFile, kDemo);

    // As many fields as columns: by position, with the table's types.
    EXPECT_EQ(controller.SetTable("", "People"), TMappingKind::ByPosition);
    EXPECT_EQ(Fields(),
              (std::vector<std::string>{"ID", "Full Name", "Born", "Salary", "Active", "Code"}));
    EXPECT_EQ(controller.Session().Fields[0].Type, "3");
    EXPECT_EQ(controller.Session().Fields[0].NullIf, "NULL");

    // Other columns: the first entries stay, the table's other fields by header name.
    controller.SetColumns({6, 1, 2});
    EXPECT_EQ(controller.ChosenColumnNames(), (std::vector<std::string>{"Code", "ID", "Full Name"}));
    EXPECT_EQ(controller.SetTable("", "Two"), TMappingKind::ByName);
    EXPECT_EQ(Fields(), (std::vector<std::string>{"CODE", "ID", ""}));
    controller.ChooseField(2, "Code");
    EXPECT_EQ(controller.Session().Fields[2].Type, "3");
    controller.ChooseField(2, "");
    EXPECT_EQ(controller.Session().Fields[2].Type, "3");

    // A name that is no table has no fields: nothing is mapped.
    EXPECT_EQ(controller.SetTable("", "Nothing"), TMappingKind::None);
    EXPECT_TRUE(controller.TableFieldNames().empty());
    EXPECT_EQ(Fields(), (std::vector<std::string>{"", "", ""}));

    controller.SetTable("", "Two");
    controller.LayFieldsOver({{"ID", "", "", "-"}, {"Code", "130", "yyyy", ""}});
    const std::vector<TMappedField>& fields = controller.Session().Fields;
    EXPECT_EQ(Fields(), (std::vector<std::string>{"ID", "Code", ""}));
    EXPECT_EQ(fields[0].Type, "3");  // the mapping's, the saved one is empty
    EXPECT_EQ(fields[0].NullIf, "-");
    EXPECT_EQ(fields[1].Type, "130");
    EXPECT_EQ(fields[1].DateFormat, "yyyy");
    EXPECT_EQ(fields[1].NullIf, "NULL");
}

TEST_F(ImportControllerTest, AllSheetsAndAWorkbookThatDoesNotOpen) {
    const TSheetSummary all = controller.SelectSheet(true, 0);
    EXPECT_EQ(controller.Session().Sheet, "All");
    EXPECT_TRUE(controller.Session().AllSheets());
    EXPECT_GT(all.RowCount, 6);
    const auto reader = controller.Reader();
    EXPECT_THROW(controller.OpenWorkbook(dir.File("missing.xls")), std::exception);
    // The workbook that was open stays open.
    EXPECT_EQ(controller.Reader(), reader);
    EXPECT_EQ(controller.Session().DataFile, kDemo);
}

}  // namespace
}  // namespace tavrio
