// The query window: a result grid, and the field completion list open.
#include <Qsci/qsciscintilla.h>

#include "database/DataOperator.h"
#include "ui/query/SqlForm.h"
#include "ui/screenshots/Screenshots.h"

using namespace tavrio;

TAVRIO_SCREENSHOT(QueryWindow) {
    // A few orders of its own, so the grid has rows whatever the demo table holds.
    TConnection& connection = context.Data.Connection();
    // Counter fills OrderID on insert, which is why the inserted rows list no ID.
    connection.Execute(
        "create table [Orders] ([OrderID] Counter primary key, [Customer] Text(40), [City] "
        "Text(30), [Amount] Currency, [Placed] Date, [Paid] YesNo)");
    connection.Execute(
        "insert into [Orders] ([Customer], [City], [Amount], [Placed], [Paid]) values "
        "('Maria Anders', 'Berlin', 814.5, '2024-03-04', True), "
        "('Ana Trujillo', 'México D.F.', 88.8, '2024-03-05', False), "
        "('Thomas Hardy', 'London', 479.75, '2024-03-07', True), "
        "('Christina Berglund', 'Luleå', 1940.85, '2024-03-08', True), "
        "('Hanna Moos', 'Mannheim', 620, '2024-03-11', False), "
        "('Frédérique Citeaux', 'Strasbourg', 2490.5, '2024-03-12', True)");
    TSqlForm form(context.Data);
    form.resize(870, 569);
    form.show();
    // The text begins with select, so RunSql opens it as a result set in the grid instead of
    // running it as a script.
    form.SetSqlText(
        QStringLiteral("select [Customer] & ' (' & [City] & ')' as Who, *\nfrom Orders\nwhere "
                       "Year([Placed]) = 2024 and [Customer] like '*a*'"));
    form.RunSql();
    // Gives the grid time to fill and paint before the grab.
    context.Settle(300);
    context.Save(&form, QStringLiteral("query-window.png"));
}

TAVRIO_SCREENSHOT(QueryCompletion) {
    TSqlForm form(context.Data);
    form.resize(870, 569);
    form.show();
    auto* editor = form.findChild<QsciScintilla*>(QStringLiteral("SqlEditor"));
    // The text ends with "p." after the alias p of People, so the field list offers People's
    // fields.
    form.SetSqlText(QStringLiteral("select * from People p where p."));
    editor->setFocus();
    // The text is one line, so this puts the caret at its end, where the list opens.
    editor->setCursorPosition(0, static_cast<int>(editor->text().size()));
    context.Settle(200);
    form.FieldCompletionExecute();
    context.Settle(300);
    // SaveScreen rather than Save, because the completion list is a popup of its own that a grab
    // of the form's window would leave out.
    context.SaveScreen(form.frameGeometry(), QStringLiteral("query-completion.png"));
}
