// The manual pages and the bash completion against what the programs say in --help: an option
// one of them names and another leaves out fails here.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RunCli.h"

namespace tavrio {
namespace {

namespace fs = std::filesystem;
using testing::RunCli;

// Takes the source tree to be two levels above the test data folder. The manual pages and the
// completion script are read from there.
const fs::path kSourceDir = fs::path(TAVRIO_TEST_DATA) / ".." / "..";
const std::vector<std::string> kCommands = {"dump", "create", "query", "run"};

std::string ReadSource(const fs::path& relative) {
    std::ifstream in(kSourceDir / relative, std::ios::binary);
    EXPECT_TRUE(in.good()) << relative;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The text of a man page source without its font changes and escapes.
std::string Deroff(std::string text) {
    static const std::regex escapes(R"(\\f[BIRP]|\\c|\\&)");
    text = std::regex_replace(text, escapes, "");
    static const std::regex dash(R"(\\-)");
    text = std::regex_replace(text, dash, "-");
    // \e is turned into a backslash last. A sequence such as "\efB" becomes a literal "\fB" that
    // is never stripped. Done earlier, that "\fB" would be removed as a font change.
    static const std::regex backslash(R"(\\e)");
    return std::regex_replace(text, backslash, "\\");
}

std::set<std::string> LongOptions(const std::string& text) {
    // The character class stops at '=' and at capitals, so "--sheet=NAME" gives "--sheet". The set
    // drops duplicates and sorts the names.
    static const std::regex option("--[a-z][a-z0-9-]*");
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it) {
        found.insert(it->str());
    }
    return found;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Turns a sorted set into one space-separated string, so a failed EXPECT_EQ prints both lists in
// full.
std::string Join(const std::set<std::string>& names) {
    std::string out;
    for (const std::string& name : names) {
        out += (out.empty() ? "" : " ") + name;
    }
    return out;
}

// Every --help text of tavrio-cli: the top one and each command's.
std::string CliHelp(const std::string& command) {
    // An empty command asks for the top-level help. Every help must exit 0.
    const auto r = command.empty() ? RunCli({"--help"}) : RunCli({command, "--help"});
    EXPECT_EQ(r.ExitStatus, 0) << command;
    return r.Out;
}

TEST(ManPageTest, CliPageNamesEveryCommandAndOptionOfItsHelp) {
    std::string help = CliHelp("");
    for (const std::string& command : kCommands) {
        help += CliHelp(command);
    }
    const std::string page = Deroff(ReadSource("docs/man/tavrio-cli.1"));
    // The page must name exactly the long options found in all the help texts together, no more
    // and no fewer.
    EXPECT_EQ(Join(LongOptions(page)), Join(LongOptions(help)));

    // The commands the top help lists are the page's subsections.
    std::set<std::string> listed;
    bool inCommands = false;
    // A command line has two spaces, a lower-case name, more spaces and a description. Lines with
    // another indent are not counted.
    static const std::regex commandLine("^  ([a-z]+) +\\S.*");
    for (const std::string& line : Lines(CliHelp(""))) {
        std::smatch m;
        // Only lines from "Commands:" up to the next blank line are read as the command list.
        if (line == "Commands:") {
            inCommands = true;
        } else if (line.empty()) {
            inCommands = false;
        } else if (inCommands && std::regex_match(line, m, commandLine)) {
            listed.insert(m[1]);
        }
    }
    std::set<std::string> sections;
    static const std::regex section("^\\.SS ([a-z]+)$");
    for (const std::string& line : Lines(page)) {
        std::smatch m;
        if (std::regex_match(line, m, section)) {
            sections.insert(m[1]);
        }
    }
    EXPECT_EQ(Join(sections), Join(listed));
    EXPECT_EQ(Join(listed), "create dump query run");
    for (const char* heading : {".SH EXIT STATUS", ".SH ENVIRONMENT", ".SH EXAMPLES"}) {
        EXPECT_NE(page.find(heading), std::string::npos) << heading;
    }
}

TEST(ManPageTest, CompletionOffersEveryOptionOfEachCommand) {
    const std::string completion = ReadSource("packaging/tavrio-cli.bash-completion");
    // This matches a completion case such as 'dump) options="..."' and captures the command and
    // its quoted option list.
    static const std::regex entry(R"re((\w+)\)\s*options="([^"]*)")re");
    std::set<std::string> commands;
    for (auto it = std::sregex_iterator(completion.begin(), completion.end(), entry);
         it != std::sregex_iterator(); ++it) {
        const std::string command = (*it)[1];
        commands.insert(command);
        std::set<std::string> inHelp = LongOptions(CliHelp(command));
        // --help is added because the completion offers it for each command, whether or not that
        // command's help text lists it.
        inHelp.insert("--help");
        EXPECT_EQ(Join(LongOptions((*it)[2])), Join(inHelp)) << command;
    }
    EXPECT_EQ(Join(commands), "create dump query run");
    // The top-level completion must offer the command names plus --help and --version.
    EXPECT_NE(completion.find("\"$commands --help --version\""), std::string::npos);
}

// The options of a --help or OPTIONS list: each line's first word, "name=VALUE" as "name=".
[[maybe_unused]] std::string OptionName(const std::string& word) {
    const std::size_t equals = word.find('=');
    return equals == std::string::npos ? word : word.substr(0, equals + 1);
}

TEST(ManPageTest, ProgramPageNamesEveryArgumentOfItsHelp) {
#ifndef TAVRIO_PROGRAM
    GTEST_SKIP() << "built without the program";
#else
    // The offscreen Qt platform lets the program print its help without a display. Its standard
    // error is discarded so only the help text is read.
    const std::string command = "QT_QPA_PLATFORM=offscreen '" + std::string(TAVRIO_PROGRAM) +
                                "' --help 2>/dev/null";
    std::string help;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        // The loop reads until fread returns 0, whether at end of input or on an error.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            help.append(buffer, n);
        }
        EXPECT_EQ(::pclose(pipe), 0) << "tavrio --help";
    }
    // Each argument on its own line: two spaces, then the argument.
    std::set<std::string> inHelp;
    // An argument line starts with exactly two spaces. More deeply indented description lines fail
    // the [^ ] test and are skipped.
    static const std::regex argumentLine("^  ([^ ].*)$");
    for (const std::string& line : Lines(help)) {
        std::smatch m;
        if (std::regex_match(line, m, argumentLine)) {
            const std::string rest = m[1];
            inHelp.insert(OptionName(rest.substr(0, rest.find(' '))));
        }
    }
    // The page's OPTIONS: the first word after each .TP.
    std::set<std::string> inPage;
    bool inOptions = false;
    bool tagged = false;
    static const std::regex macro("^\\.(B|I|BI|IB|BR|IR) +");
    for (const std::string& line : Lines(Deroff(ReadSource("docs/man/tavrio.1")))) {
        // Each .SH heading switches the state, so only tags under OPTIONS are gathered.
        if (line.rfind(".SH", 0) == 0) {
            inOptions = line == ".SH OPTIONS";
        } else if (inOptions && line == ".TP") {
            // The line after each .TP is its tag. tagged makes just that one line count.
            tagged = true;
        } else if (tagged) {
            tagged = false;
            // A leading font macro such as ".B" or ".BI" is removed, so the tag's first word is
            // the argument itself.
            const std::string word = std::regex_replace(line, macro, "");
            inPage.insert(OptionName(word.substr(0, word.find(' '))));
        }
    }
    EXPECT_EQ(Join(inPage), Join(inHelp));
    // These arguments must appear on the page; count on a set is 1 only when the name is there.
    for (const char* argument : {"--version", "--help", "FILE", "database="}) {
        EXPECT_EQ(inPage.count(argument), 1u) << argument;
    }
#endif
}

}  // namespace
}  // namespace tavrio
