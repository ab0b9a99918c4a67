/*
 * Holds the dump command's usage text and turns its arguments into TDumpOptions in one pass from
 * left to right. Flags set fields, and "--sheet" takes its value from the next argument or from
 * after "=". Every argument that does not start with "-", every "-" or empty argument, and every
 * argument after "--" is collected as a file name. The checks that need the whole list, --sheet
 * against --all-sheets and exactly one file, run after the pass, so the order of the arguments
 * does not matter to them.
 */
#include "tools/cli/DumpOptions.h"

#include <algorithm>

namespace tavrio::cli {

const char kDumpUsage[] =
    "Usage: tavrio-cli dump [--sheet NAME | --all-sheets] [--skip-header] [--sheet-line]\n"
    "                       [--tsv] [--crlf] FILE|-\n"
    "\n"
    "The file's name chooses how cells are shown: a name ending in \".xlsx\" (lower case)\n"
    "shows them in the spreadsheet provider's text form (sheet names end in \"$\"); every\n"
    "other name (.xls, .XLSX, .xlsm, ...) shows them as the spreadsheet displays them. An\n"
    "import reads a workbook the same way.\n"
    "\n"
    "Prints the rows of a workbook sheet as CSV or TSV, UTF-8, one record per row, each\n"
    "cell's text in column order. FILE \"-\" reads the workbook from standard input (a zip\n"
    "package is read as an \".xlsx\" name would be, anything else as an \".xls\"). Numbers and\n"
    "dates follow the regional settings of the locale (LC_ALL, LANG).\n"
    "\n"
    "Options:\n"
    "  --sheet NAME   dump the sheet of that name (default: the first sheet); for \".xlsx\"\n"
    "                 names the trailing \"$\" of the sheet's name may be left out\n"
    "  --all-sheets   dump every sheet in workbook order, each after the line\n"
    "                   # sheet: NAME (R rows, C columns)\n"
    "                 where R counts every row of the sheet, the first one included\n"
    "  --sheet-line   write that line before the rows of a single sheet too\n"
    "  --skip-header  leave out row 1 of each sheet (the field names)\n"
    "  --tsv          tab-separated values, with tab, LF, CR and backslash inside a cell\n"
    "                 written as \\t, \\n, \\r and \\\\ (default: CSV as in RFC 4180, fields\n"
    "                 quoted where needed)\n"
    "  --crlf         end records with CR LF (default: LF)\n"
    "  --help         show this text\n"
    "\n"
    "Exit status: 0 when every cell was read; 1 when the file could not be read or a cell\n"
    "could not be read (the message, on standard error, names the file); 2 for bad arguments.\n";

namespace {

// The option names that UnknownOption is given when an argument is not recognised.
const std::vector<std::string> kDumpOptionNames = {"--sheet",       "--all-sheets", "--sheet-line",
                                                   "--skip-header", "--tsv",        "--crlf",
                                                   "--help"};

}  // namespace

TDumpOptions ParseDumpArguments(const std::vector<std::string>& args) {
    TDumpOptions options;
    // Help is looked for in every argument, those after "--" included, so "dump --bogus --help"
    // prints the usage instead of an error.
    if (std::find(args.begin(), args.end(), "--help") != args.end() ||
        std::find(args.begin(), args.end(), "-h") != args.end()) {
        options.Help = true;
        return options;
    }
    std::vector<std::string> files;
    bool sheetGiven = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // After "--", every argument counts as a file name, so "-- --tsv" names a workbook called
        // "--tsv".
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            files.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--all-sheets") {
            options.AllSheets = true;
        } else if (arg == "--skip-header") {
            options.SkipHeader = true;
        } else if (arg == "--sheet-line") {
            options.SheetLine = true;
        } else if (arg == "--tsv") {
            options.Style = TDelimitedStyle::Tsv;
        } else if (arg == "--crlf") {
            options.Crlf = true;
        } else if (arg == "--sheet" || arg.rfind("--sheet=", 0) == 0) {
            if (sheetGiven) {
                throw TUsageError("--sheet is given twice");
            }
            if (arg == "--sheet") {
                if (i + 1 >= args.size()) {
                    throw TUsageError("--sheet needs a sheet name");
                }
                options.SheetName = args[++i];
            } else {
                // 8 is the length of "--sheet=", so "--sheet=Data" gives "Data".
                options.SheetName = arg.substr(8);
            }
            // An empty value, such as "--sheet=" or "--sheet ''", gets the same error as a missing
            // one.
            if (options.SheetName.empty()) {
                throw TUsageError("--sheet needs a sheet name");
            }
            sheetGiven = true;
        } else {
            // Only the part before '=' is named, so "--tsvx=1" is reported as "--tsvx".
            throw TUsageError(UnknownOption(arg.substr(0, arg.find('=')), kDumpOptionNames));
        }
    }
    if (sheetGiven && options.AllSheets) {
        throw TUsageError("--sheet and --all-sheets exclude each other");
    }
    if (files.empty()) {
        throw TUsageError("FILE is missing (a workbook, or - for standard input)");
    }
    if (files.size() > 1) {
        // The first two names are shown, so the user sees which words were taken as files.
        throw TUsageError("one workbook file at a time ('" + files[0] + "', '" + files[1] + "')");
    }
    options.FileName = files[0];
    return options;
}

}  // namespace tavrio::cli
