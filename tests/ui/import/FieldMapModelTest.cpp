// The mapping grid of the import form and the wizard: the controller's rows as cells, and a
// field chosen in a cell bringing its type.
#include <QSignalSpy>
#include <QTest>

#include "engine/ImportController.h"
#include "support/UiTestSupport.h"
#include "ui/database/UiDatabase.h"
#include "ui/import/FieldMapModel.h"

using namespace tavrio;

class FieldMapModelTest : public QObject {
    Q_OBJECT

private slots:
    // A table T with a Long Code and a Text Name field backs the controller, which reads sheet 0
    // of demo.xls and takes workbook columns 2 then 1, so model row 0 stands for column 2 and row
    // 1 for column 1.
    void cellsAndEdits() {
        TDataOperator data;
        uitest::TUiDatabase database(data);
        database.Exec("create table [T] ([Code] Long, [Name] Text(10))");
        TImportController controller(data);
        controller.OpenWorkbook(ToUtf8(uitest::SourceFile("examples/demo.xls")));
        controller.SelectSheet(false, 0);
        controller.SetColumns({2, 1});
        controller.SetTable("", "T");
        // The model has as many columns as headings given, five here, and headerData returns them
        // by position.
        TFieldMapModel model(controller, {"Excel", "Field", "Type", "Format", "NULLIF"}, nullptr);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 5);
        QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Field");
        QCOMPARE(model.index(0, TFieldMapModel::colExcel).data().toString(), "Full Name");
        QCOMPARE(model.index(1, TFieldMapModel::colField).data().toString(), "Name");
        // Excel and Type cells are read-only, while NULLIF takes edits.
        QVERIFY(!(model.flags(model.index(0, TFieldMapModel::colExcel)) & Qt::ItemIsEditable));
        QVERIFY(!(model.flags(model.index(0, TFieldMapModel::colType)) & Qt::ItemIsEditable));
        QVERIFY(model.flags(model.index(0, TFieldMapModel::colNullIf)) & Qt::ItemIsEditable);

        // The spy counts fieldChosen signals; argument 1 of each carries the chosen field's name.
        QSignalSpy chosen(&model, &TFieldMapModel::fieldChosen);
        // Choosing Code writes it into the session's first field and brings that table field's
        // type, shown as 3, into the Type cell.
        QVERIFY(model.setData(model.index(0, TFieldMapModel::colField), "Code", Qt::EditRole));
        QCOMPARE(model.index(0, TFieldMapModel::colType).data().toString(), "3");
        QCOMPARE(controller.Session().Fields[0].Field, std::string("Code"));
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(1).toString(), "Code");
        // An emptied field keeps its type and names no column heading.
        QVERIFY(model.setData(model.index(0, TFieldMapModel::colField), "", Qt::EditRole));
        QCOMPARE(model.index(0, TFieldMapModel::colType).data().toString(), "3");
        // Clearing the field raises no further fieldChosen, so the count stays at one.
        QCOMPARE(chosen.count(), 1);
        QVERIFY(model.setData(model.index(1, TFieldMapModel::colNullIf), "n/a", Qt::EditRole));
        QCOMPARE(controller.Session().Fields[1].NullIf, std::string("n/a"));
        // An edit to a Type cell is refused, as its flags said.
        QVERIFY(!model.setData(model.index(1, TFieldMapModel::colType), "7", Qt::EditRole));
    }
};

TAVRIO_UI_TEST_MAIN(FieldMapModelTest)
#include "FieldMapModelTest.moc"
