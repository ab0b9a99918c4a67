// tavrio-cli create and query.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

#include "database/AccessConnectionString.h"
#include "database/DataOperator.h"
#include "database/postgres/PgConninfo.h"
#include "database/provider/Recordset.h"
#include "database/provider/SqlScript.h"
#include "platform/Exception.h"
#include "platform/NameValueList.h"
#include "platform/TextConvert.h"
#include "platform/TextTrim.h"
#include "platform/UiServices.h"
#include "tools/cli/Commands.h"
#include "tools/cli/CsvField.h"
#include "tools/cli/FilePath.h"
#include "tools/cli/Logon.h"
#include "tools/cli/Options.h"
#include "tools/cli/Password.h"
#include "tools/cli/ServerQuery.h"

namespace tavrio::cli {

namespace {

// The text of a script as UTF-8: a UTF-16 byte order mark (either order, as a script written
// with --unicode starts) decides; without one, valid UTF-8 is taken as it is (its byte order
// mark dropped) and anything else is read in the legacy code page.
std::string DecodeScript(std::string_view bytes) {
    // Holds for the FF FE mark, which makes each later pair of bytes low byte first; FE FF makes
    // them high byte first, and text with neither mark goes whole to DecodeFileText.
    const bool little = bytes.starts_with("\xFF\xFE");
    if (!little && !bytes.starts_with("\xFE\xFF")) {
        return DecodeFileText(bytes);
    }
    // The mark is dropped before the evenness check, and the message adds its two bytes back so it
    // gives the size of the whole input: 7 bytes in all leave 5, an odd count, reported as 7
    // bytes.
    bytes.remove_prefix(2);
    if (bytes.size() % 2 != 0) {
        throw TException("The SQL text starts as UTF-16 but ends in half a character (" +
                         std::to_string(bytes.size() + 2) + " bytes).");
    }
    std::u16string text;
    text.reserve(bytes.size() / 2);
    // Each pair of bytes becomes one UTF-16 code unit: the bytes 41 00 give U+0041 in
    // little-endian order and U+4100 in big-endian order.
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        text.push_back(static_cast<char16_t>(little ? first | (second << 8)
                                                    : (first << 8) | second));
    }
    return Utf16ToUtf8(text);
}

const char kCreateHelp[] =
    "Usage: tavrio-cli create --database FILE|SERVER [--user NAME]\n"
    "\n"
    "Creates a new empty database file. With --user the database records that user and a\n"
    "salted hash of a password, and opening it needs both; the password comes from the\n"
    "environment variable TAVRIO_PASSWORD or, on a terminal, from a prompt (asked twice).\n"
    "It is never given as an argument. An existing file is never overwritten.\n"
    "\n"
    "SERVER, a PostgreSQL server's address (postgresql://USER@HOST:PORT/DATABASE), creates\n"
    "the database DATABASE on that server (connecting to its \"postgres\" database as USER,\n"
    "who needs the right to create databases). The password comes from TAVRIO_PASSWORD,\n"
    "libpq's own sources or a prompt. An existing database is never touched.\n"
    "\n"
    "Exit status: 0 created, 2 not created (the message says why).\n";

const char kQueryHelp[] =
    "Usage: tavrio-cli query --database FILE|SERVER [--user NAME] SQL\n"
    "\n"
    "Runs SQL against a database, as the query window does. A text that begins with \"select\"\n"
    "is run as one statement and its rows are printed as CSV with a header line. Any other text\n"
    "is cut into statements at the \";\" that end them (not one inside quotes, brackets or\n"
    "comments) and each is run in turn, printing \"N Affected\"; the first statement that fails\n"
    "ends the run (the ones before it stay done). SQL \"-\" reads the text from standard input;\n"
    "a text with a UTF-16 byte order mark (a Unicode script that run writes) is read as UTF-16.\n"
    "The password comes from TAVRIO_PASSWORD or, when the database asks\n"
    "for one and a terminal is attached, from a prompt. A database this user cannot write (the\n"
    "file or its folder) opens read-only: selects work, and a statement that writes fails with\n"
    "\"The database FILE is read-only.\"\n"
    "\n"
    "SERVER is a PostgreSQL server's address, postgresql://USER@HOST:PORT/DATABASE (or\n"
    "postgres://..., or libpq's \"host=... dbname=...\" form). Its SQL goes to the server as\n"
    "written, cut into statements at the semicolons that end them; a statement that returns\n"
    "rows (SELECT, WITH, VALUES, TABLE, SHOW) prints them as CSV, streamed, any other \"N\n"
    "Affected\". The password comes from TAVRIO_PASSWORD, libpq's own sources (PGPASSWORD,\n"
    "~/.pgpass, peer authentication) or, on a terminal, a prompt; messages never show it.\n"
    "\n"
    "Exit status: 0 done, 1 a statement failed (also a write to a read-only database), 2 the\n"
    "database could not be opened.\n";

// Looks at every argument, so help wins wherever it appears, and is checked before the options are
// parsed, so it works even beside arguments that would be refused.
bool WantsHelp(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            return true;
        }
    }
    return false;
}

// Writes a header record of field names, then one record per row with each field's text, in the
// recordset's field order; the field count is read once, after opening. An error from opening or
// reading leaves the records already written and reaches QueryCommand, which turns it into status
// 1.
void PrintResult(TConnection& connection, const std::string& statement) {
    TRecordset rows;
    rows.Open(connection, statement);
    TCsvOutput out;
    const int fields = rows.FieldCount();
    for (int i = 0; i < fields; ++i) {
        out.Field(rows.FieldName(i));
    }
    out.EndRow();
    for (rows.First(); !rows.Eof(); rows.Next()) {
        for (int i = 0; i < fields; ++i) {
            out.Field(rows.FieldText(i));
        }
        out.EndRow();
    }
    out.Flush();
}

}  // namespace

int CreateCommand(const std::vector<std::string>& args) {
    if (WantsHelp(args)) {
        std::fputs(kCreateHelp, stdout);
        return 0;
    }
    const TOptions options(args, {"database", "user"}, {});
    const std::string file = options.Required("database");
    // create takes no positional arguments; the first extra one is named in the usage error.
    if (!options.Positional().empty()) {
        throw TUsageError("unexpected argument '" + options.Positional()[0] + "'");
    }
    // Installed before any password lookup, prompt or message below.
    InstallCommandLineServices();
    const std::string user = options.Value("user");
    // For a server the user has to come from the address itself, so --user is refused with status
    // 2 before any connection is tried.
    if (IsServerDatabase(file)) {
        if (!user.empty()) {
            std::fputs("tavrio-cli: give the user in the server's address "
                       "(postgresql://USER@HOST:PORT/DATABASE), not with --user\n",
                       stderr);
            return 2;
        }
        try {
            TDataOperator data;
            // WithPassword is given the address with its password redacted; the full address
            // reaches only CreateServerDatabase.
            WithPassword(RedactedConninfo(file), true, [&](const std::string& password) {
                data.CreateServerDatabase(file, password);
            });
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tavrio-cli: %s\n", e.what());
            return 2;
        }
        return 0;
    }
    // A file database without --user gets an empty password. With --user, TAVRIO_PASSWORD wins,
    // and only without it is the user asked, twice.
    std::string password;
    if (!user.empty()) {
        if (const auto fromEnvironment = PasswordFromEnvironment()) {
            password = *fromEnvironment;
        } else {
            const auto first = PromptPassword("Password for " + user + ": ");
            // An empty answer here means no password could be asked for, so nothing is created.
            if (!first) {
                std::fputs(
                    "tavrio-cli: a database with a user needs a password: set "
                    "TAVRIO_PASSWORD or run on a terminal to be asked\n",
                    stderr);
                return 2;
            }
            const auto again = PromptPassword("Password again: ");
            // A second prompt that fails or differs from the first stops the command before any
            // file is made.
            if (!again || *again != *first) {
                std::fputs("tavrio-cli: the passwords differ; nothing was created\n", stderr);
                return 2;
            }
            password = *first;
        }
    }
    TDataOperator data;
    // Only a name whose extension is ".accdb" makes an ACCDB file; every other name, whatever its
    // extension, is created as an MDB file.
    const bool accdb = FileExtension(file) == ".accdb";
    try {
        if (accdb) {
            data.CreateAccdbFile(file, user, password);
        } else {
            data.CreateMdbFile(file, user, password);
        }
    } catch (const std::exception& e) {
        // Told as the logon dialog tells it: the provider notice for .accdb, else a message.
        if (accdb) {
            ProviderNoticeService().ShowNotice(e.what());
        } else {
            ShowMessage(e.what());
        }
        return 2;
    }
    return 0;
}

int QueryCommand(const std::vector<std::string>& args) {
    if (WantsHelp(args)) {
        std::fputs(kQueryHelp, stdout);
        return 0;
    }
    const TOptions options(args, {"database", "user"}, {});
    const std::string file = options.Required("database");
    // Exactly one SQL text is taken; with two, both are quoted in the message, since an unquoted
    // text split by the shell arrives as several arguments.
    if (options.Positional().empty()) {
        throw TUsageError("SQL is missing (a text, or - for standard input)");
    }
    if (options.Positional().size() > 1) {
        throw TUsageError("one SQL text at a time (quote it: '" + options.Positional()[0] +
                          "', '" + options.Positional()[1] + "')");
    }
    std::string sql = options.Positional()[0];
    // "-" is replaced by all of standard input, read byte for byte, so a UTF-16 script keeps its
    // byte order mark for DecodeScript.
    if (sql == "-") {
        sql.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    }
    // Text given on the command line is decoded too; a decoding error gives status 2 before any
    // database is opened.
    try {
        sql = DecodeScript(sql);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavrio-cli: %s\n", e.what());
        return 2;
    }
    InstallCommandLineServices();
    TDataOperator data;
    try {
        // A logon failure gives status 2. For a file database MissingFileNote adds a line with the
        // resolved path when nothing exists at the given name; server addresses get no such note.
        LogonDatabase(data, file, options.Value("user"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavrio-cli: %s\n", e.what());
        if (const std::string note = IsServerDatabase(file) ? std::string()
                                                             : MissingFileNote("--database", file);
            !note.empty()) {
            std::fprintf(stderr, "tavrio-cli: %s\n", note.c_str());
        }
        return 2;
    }
    // A server database takes its whole text to QueryServer, whose result is the exit status; the
    // select test and the splitting below are used only for file databases.
    if (data.IsServer()) {
        return QueryServer(data.Server(), sql);
    }

    // Only the first six characters of the trimmed text decide, compared after ASCII lower-casing:
    // "SELECT *" and "select*" go to PrintResult, while a text that opens with a comment or a
    // bracket goes to the statement loop.
    const std::string trimmed(Trimmed(sql));
    if (LowerCaseAscii(trimmed.substr(0, 6)) == "select") {
        std::string statement = trimmed;
        // One trailing semicolon is dropped. Trailing spaces were trimmed first, so "select 1; "
        // is opened as "select 1".
        if (!statement.empty() && statement.back() == ';') {
            statement.pop_back();
        }
        try {
            PrintResult(data.Connection(), statement);
        } catch (const std::exception& e) {
            // Standard output is flushed before the message, so rows already printed come out
            // before the error when both streams go to the same place.
            std::fflush(stdout);
            std::fprintf(stderr, "tavrio-cli: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    // Statements run in order, each printing its own count. The first failure returns 1 and leaves
    // the earlier statements done. A split that yields no statements prints nothing and gives
    // status 0.
    for (const std::string& statement : SplitSqlScript(sql)) {
        try {
            const std::int64_t affected = data.ExecuteSql(statement);
            std::printf("%lld Affected\n", static_cast<long long>(affected));
        } catch (const std::exception& e) {
            std::fflush(stdout);
            std::fprintf(stderr, "tavrio-cli: %s\n", e.what());
            return 1;
        }
    }
    return 0;
}

}  // namespace tavrio::cli
