#include "tools/cli/DumpOptions.h"

#include <algorithm>

namespace tavrio::cli {

const char kDumpUsage[] =
    "Usage: tavrio-cli dump [--sheet NAME | --all-sheets] [--header] [--tsv] FILE\n"
    "\n"
    "Prints the rows of a workbook sheet (.xls, .xlsx) as an import reads them: each cell's\n"
    "text as displayed, one record per row, UTF-8. Before the rows of each sheet comes the line\n"
    "  # sheet: NAME (R rows, C columns)\n"
    "where R counts every row of the sheet, the first one included.\n"
    "\n"
    "Options:\n"
    "  --sheet NAME   dump the sheet of that name (default: the first sheet); for .xlsx files\n"
    "                 the trailing \"$\" of the name may be left out\n"
    "  --all-sheets   dump every sheet in workbook order\n"
    "  --header       row 1 of each sheet holds field names: leave it out\n"
    "  --tsv          tab-separated values, lines ended by LF, with tab, LF, CR and backslash\n"
    "                 inside a cell written as \\t, \\n, \\r and \\\\ (default: CSV as in\n"
    "                 RFC 4180, records ended by CR LF, fields quoted where needed)\n"
    "  --help         show this text\n"
    "\n"
    "The file name's extension chooses the reader: \".xlsx\" exactly (lower case) reads the\n"
    "package the way the spreadsheet provider does (sheet names end in \"$\", cells in the\n"
    "provider's text form); any other name is read by the workbook reader, which shows cells\n"
    "as the spreadsheet displays them. Numbers and dates follow the regional settings of the\n"
    "locale (LC_ALL, LANG).\n"
    "\n"
    "Exit status: 0 when every cell was read; 1 when the file could not be read or a cell\n"
    "could not be read (the message, on standard error, names the file); 2 for bad arguments.\n";

TDumpOptions ParseDumpArguments(const std::vector<std::string>& args) {
    TDumpOptions options;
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
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            files.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--all-sheets") {
            options.AllSheets = true;
        } else if (arg == "--header") {
            options.Header = true;
        } else if (arg == "--tsv") {
            options.Style = TDelimitedStyle::Tsv;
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
                options.SheetName = arg.substr(8);
            }
            if (options.SheetName.empty()) {
                throw TUsageError("--sheet needs a sheet name");
            }
            sheetGiven = true;
        } else {
            throw TUsageError("unknown option '" + arg + "'");
        }
    }
    if (sheetGiven && options.AllSheets) {
        throw TUsageError("--sheet and --all-sheets exclude each other");
    }
    if (files.empty()) {
        throw TUsageError("no workbook file given");
    }
    if (files.size() > 1) {
        throw TUsageError("one workbook file at a time ('" + files[0] + "', '" + files[1] + "')");
    }
    options.FileName = files[0];
    return options;
}

}  // namespace tavrio::cli
