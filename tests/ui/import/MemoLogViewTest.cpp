// The log view of the import windows: lines in batches, and a flood of lines kept as its first
// and last lines.
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

#include "support/UiTestSupport.h"
#include "ui/import/MemoLogView.h"

using namespace tavrio;

class MemoLogViewTest : public QObject {
    Q_OBJECT

private slots:
    // A line after a quiet spell shows at once; the rest of a burst when the tenth of a second
    // is over (without another line) or at Finish, in order.
    void linesShowInBatches() {
        QPlainTextEdit memo;
        TMemoLogView view;
        view.SetMemo(&memo);
        view.AppendLine("Start Load");
        QCOMPARE(memo.toPlainText(), QStringLiteral("Start Load"));
        view.AppendLine("Row: 2");
        view.AppendLine("");
        QCOMPARE(memo.toPlainText(), QStringLiteral("Start Load"));
        QTRY_COMPARE_WITH_TIMEOUT(memo.toPlainText(), QStringLiteral("Start Load\nRow: 2\n"), 2000);
        view.AppendLine("End Load");
        view.Finish();
        QCOMPARE(memo.toPlainText(), QStringLiteral("Start Load\nRow: 2\n\nEnd Load"));
        QVERIFY(!memo.isUndoRedoEnabled());
        view.Clear();
        QCOMPARE(memo.toPlainText(), QString());
    }

    // Lines faster than anyone reads them: the latest while the run goes on, then the first and
    // the last lines of the run with the count of those left out.
    void aFloodKeepsItsFirstAndLastLines() {
        QPlainTextEdit memo;
        TMemoLogView view;
        view.SetMemo(&memo);
        view.AppendLine("Start Load");
        const std::size_t total = TMemoLogView::kHeadLines + TMemoLogView::kTailLines + 1000;
        for (std::size_t i = 2; i <= total; ++i) {
            view.AppendLine("line " + std::to_string(i));
        }
        view.Flush();
        QCOMPARE(static_cast<std::size_t>(memo.blockCount()), TMemoLogView::kFloodLines);
        QCOMPARE(memo.document()->lastBlock().text(), QStringLiteral("line %1").arg(total));
        view.Finish();
        const QStringList lines = memo.toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(static_cast<std::size_t>(lines.size()),
                 TMemoLogView::kHeadLines + 1 + TMemoLogView::kTailLines);
        QCOMPARE(lines.first(), QStringLiteral("Start Load"));
        QCOMPARE(lines[TMemoLogView::kHeadLines - 1],
                 QStringLiteral("line %1").arg(TMemoLogView::kHeadLines));
        QCOMPARE(
            lines[TMemoLogView::kHeadLines],
            QStringLiteral("... 1000 lines are not shown here; a log file keeps every line ..."));
        QCOMPARE(lines[TMemoLogView::kHeadLines + 1],
                 QStringLiteral("line %1").arg(TMemoLogView::kHeadLines + 1001));
        QCOMPARE(lines.last(), QStringLiteral("line %1").arg(total));
    }
};

TAVRIO_UI_TEST_MAIN(MemoLogViewTest)
#include "MemoLogViewTest.moc"
