// How the program reads its command line before anything else: Qt's options go to Qt, only the
// run's own name=value arguments ask for an unattended run, everything else is a file to open or
// refused with a reason.
#include <QTemporaryDir>
#include <QtTest>

#include "support/UiTestSupport.h"
#include "ui/shell/ProgramArguments.h"

using namespace tavrio;
using TKind = TProgramArguments::TKind;

// Q_DECLARE_METATYPE lets QTest::addColumn<TKind> and QFETCH carry the enum as a data column;
// without it the data table would not compile.
Q_DECLARE_METATYPE(TKind)

namespace {

// Splits a test line on single blanks and drops empty words, so "" gives no arguments at all; no
// program name is put in front, so the reader gets exactly the words of the line.
std::vector<std::string> Split(const QString& line) {
    std::vector<std::string> arguments;
    for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        arguments.push_back(word.toStdString());
    }
    return arguments;
}

// Joins words with one blank, so a result vector can be compared with a data column; an empty
// vector joins to "", matching the rows that expect nothing.
QString Joined(const std::vector<std::string>& words) {
    QStringList list;
    for (const std::string& word : words) {
        list.append(QString::fromStdString(word));
    }
    return list.join(QLatin1Char(' '));
}

}  // namespace

class ProgramArgumentsTest : public QObject {
    Q_OBJECT

private slots:
    // Each row holds a command line, the expected kind, the expected files and run arguments as
    // blank-joined text, and the words the refusal text must contain, where an empty column means
    // no refusal.
    void kinds_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<TKind>("kind");
        QTest::addColumn<QString>("files");
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("refusalNames");

        QTest::newRow("nothing") << "" << TKind::Interactive << ""
                                 << ""
                                 << "";
        QTest::newRow("style") << "-style Fusion" << TKind::Interactive << ""
                               << ""
                               << "";
        QTest::newRow("style=") << "-style=Fusion -reverse" << TKind::Interactive << ""
                                << ""
                                << "";
        QTest::newRow("two dashes") << "--style Fusion --reverse" << TKind::Interactive << ""
                                    << ""
                                    << "";
        QTest::newRow("stylesheet and file")
            << "-stylesheet my.qss /tmp/orders.xlsx" << TKind::Interactive << "/tmp/orders.xlsx"
            << ""
            << "";
        QTest::newRow("platform") << "-platform offscreen book.xls" << TKind::Interactive
                                  << "book.xls"
                                  << ""
                                  << "";
        // The name=value words become the run while Qt's -style Fusion is left out of it, so
        // RunArguments joins to "DATABASE=a.mdb session=s.xlf"; the upper-case name is accepted
        // too.
        QTest::newRow("run") << "DATABASE=a.mdb session=s.xlf -style Fusion" << TKind::Unattended
                             << ""
                             << "DATABASE=a.mdb session=s.xlf"
                             << "";
        QTest::newRow("help") << "--help" << TKind::Help << ""
                              << ""
                              << "";
        // Asking for help keeps the file, so Files still joins to "book.xls".
        QTest::newRow("-h") << "-h book.xls" << TKind::Help << "book.xls"
                            << ""
                            << "";
        // help=1 counts as help, yet it is still kept among the run arguments.
        QTest::newRow("help=1") << "help=1" << TKind::Help << ""
                                << "help=1"
                                << "";
        QTest::newRow("version") << "--version -style Fusion" << TKind::Version << ""
                                 << ""
                                 << "";
        // A misspelt name is refused, and the refusal text names both it and the nearest known
        // name ("chek" and "check"); "colour" has no near name, so only the word itself is
        // expected.
        QTest::newRow("chek") << "database=a.mdb chek=1" << TKind::Refused << ""
                              << ""
                              << "chek check";
        QTest::newRow("resum") << "resum=1 database=a.mdb" << TKind::Refused << ""
                               << ""
                               << "resum resume";
        QTest::newRow("sesion") << "sesion=s.xlf" << TKind::Refused << ""
                                << ""
                                << "sesion session";
        QTest::newRow("colour") << "colour=blue" << TKind::Refused << ""
                                << ""
                                << "colour";
        QTest::newRow("unknown option") << "-x" << TKind::Refused << ""
                                        << ""
                                        << "-x";
        // A file beside a run argument is refused by naming the file, and Files stays empty.
        QTest::newRow("file and run") << "database=a.mdb book.xls" << TKind::Refused << ""
                                      << ""
                                      << "book.xls";
    }

    void kinds() {
        QFETCH(QString, line);
        QFETCH(TKind, kind);
        QFETCH(QString, files);
        QFETCH(QString, run);
        QFETCH(QString, refusalNames);
        const TProgramArguments arguments = ReadProgramArguments(Split(line));
        QCOMPARE(arguments.Kind, kind);
        QCOMPARE(Joined(arguments.Files), files);
        QCOMPARE(Joined(arguments.RunArguments), run);
        const QString refusal = QString::fromStdString(arguments.Refusal);
        // Only the emptiness of the two is compared, then each expected word must occur somewhere
        // in the text, so the wording around the names can change freely; a failure prints the
        // refusal.
        QCOMPARE(refusal.isEmpty(), refusalNames.isEmpty());
        for (const QString& name : refusalNames.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            QVERIFY2(refusal.contains(name), qPrintable(refusal));
        }
    }

    // A file whose own name holds "=" is a file, not a name=value argument.
    void aFileNamedWithAnEqualsSign() {
        // The file is created and its folder made current before reading, so the relative name
        // "q=1.xlsx" refers to a file that exists.
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("q=1.xlsx"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.close();
        QVERIFY(QDir::setCurrent(folder.path()));
        const TProgramArguments arguments = ReadProgramArguments({"q=1.xlsx"});
        QCOMPARE(arguments.Kind, TKind::Interactive);
        QCOMPARE(Joined(arguments.Files), QStringLiteral("q=1.xlsx"));
    }

    void nearestNames() {
        const std::vector<std::string>& known = RunArgumentNames();
        // Matching ignores case, so "LOGFILE" gives "logfile"; "rejcts", one letter short, gives
        // "rejects"; "log" and "zzzzzzzz" are too far from every name and give "", which means no
        // suggestion.
        QCOMPARE(NearestName("LOGFILE", known), std::string("logfile"));
        QCOMPARE(NearestName("log", known), std::string());
        QCOMPARE(NearestName("rejcts", known), std::string("rejects"));
        QCOMPARE(NearestName("zzzzzzzz", known), std::string());
    }

    // Every option of the help is on a line of its own that starts with two blanks and the
    // option; Qt's options are mentioned.
    void helpListsEachOptionOnItsLine() {
        // An option line starts with exactly two blanks, since three or more blanks mark continued
        // text, and its first word is taken; QCOMPARE also checks the order in which the options
        // appear.
        const QStringList lines = QString::fromLatin1(ProgramHelpText()).split(QLatin1Char('\n'));
        QStringList options;
        for (const QString& line : lines) {
            if (line.startsWith(QStringLiteral("  ")) && !line.startsWith(QStringLiteral("   "))) {
                options.append(line.mid(2).section(QLatin1Char(' '), 0, 0));
            }
        }
        QCOMPARE(options,
                 (QStringList{"FILE", "--help", "-h", "--version", "database=FILE", "username=NAME",
                              "password=TEXT", "session=FILE", "logfile=FILE", "data=FILE",
                              "rejects=FILE", "check=1", "resume=1", "help=1"}));
        // Qt's own options must be shown by the example "-style Fusion".
        QVERIFY(QString::fromLatin1(ProgramHelpText()).contains(QStringLiteral("-style Fusion")));
    }
};

// The macro supplies main() with the offscreen platform and a settings folder that belongs to this
// test program alone.
TAVRIO_UI_TEST_MAIN(ProgramArgumentsTest)
#include "ProgramArgumentsTest.moc"
