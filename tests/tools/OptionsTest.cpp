/*
 * Tests for the command-line option parser. NearestName picks the candidate a mistyped name was
 * most likely meant to be, or returns nothing. TOptions sorts arguments into named values and
 * positional texts, and raises TUsageError with a message that names the option. The tests call
 * the parser directly, without starting the tool.
 */
#include "tools/cli/Options.h"

#include <gtest/gtest.h>

namespace tavrio::cli {
namespace {

TEST(OptionsTest, NearestNameIsALikelySlipOrNone) {
    // Candidates as the run command lists them. The cases mark the edge of a likely slip: one
    // dropped, added, swapped or differently cased letter is matched, while "--d" (three letters
    // short of "--data") and a bare "--" are not.
    const std::vector<std::string> run = {"--database", "--user",   "--session", "--log",
                                          "--sql",      "--data",   "--rejects", "--check",
                                          "--resume",   "--unicode"};
    struct {
        const char* given;
        const char* nearest;
    } cases[] = {
        {"--sesion", "--session"},
        {"--sessoin", "--session"},
        {"--databse", "--database"},
        {"--reject", "--rejects"},
        {"--chek", "--check"},
        {"--Log", "--log"},
        {"--sq", "--sql"},
        {"--zzz", ""},
        {"--verbose", ""},
        {"--", ""},
        {"--d", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NearestName(c.given, run), c.nearest) << c.given;
    }
    // Bare words are matched the same way, so subcommands get suggestions too: "rum" is one letter
    // from "run", and "import" is near none.
    EXPECT_EQ(NearestName("qeury", {"dump", "create", "query", "run"}), "query");
    EXPECT_EQ(NearestName("rum", {"dump", "create", "query", "run"}), "run");
    EXPECT_EQ(NearestName("import", {"dump", "create", "query", "run"}), "");
}

TEST(OptionsTest, ArgumentErrorsNameTheOption) {
    auto message = [](const std::vector<std::string>& args) -> std::string {
        try {
            const TOptions options(args, {"database", "session"}, {"check"});
            options.Required("session");
            options.Required("database");
        } catch (const TUsageError& e) {
            return e.what();
        }
        return "accepted";
    };
    EXPECT_EQ(message({"--database", "d"}), "--session is missing");
    EXPECT_EQ(message({"--session", "s"}), "--database is missing");
    // An empty value after "=" counts as no value, so the option is reported missing rather than
    // accepted as empty.
    EXPECT_EQ(message({"--session=", "--database", "d"}), "--session is missing");
    EXPECT_EQ(message({"--sesion", "s"}), "unknown option '--sesion' (did you mean --session?)");
    // Only the part before "=" is named in the message and matched against the known names.
    EXPECT_EQ(message({"--chek=1"}), "unknown option '--chek' (did you mean --check?)");
    EXPECT_EQ(message({"--session"}), "option --session needs a value");
    EXPECT_EQ(message({"--session", "s", "--database", "d"}), "accepted");
    // An unknown --password is refused with a message that points to TAVRIO_PASSWORD, and the
    // value given after it must never be echoed back.
    EXPECT_NE(message({"--password", "p"}).find("TAVRIO_PASSWORD"), std::string::npos);
    EXPECT_EQ(message({"--password", "secret"}).find("secret"), std::string::npos);
}

TEST(OptionsTest, ATextThatStartsWithACommentIsNoOption) {
    // Each text begins with "--" but has a line break, tab or space before any "=", and stays
    // positional. The space in "--session=my file.xlf" comes after "=" and belongs to the value.
    const std::vector<std::string> sql = {"-- note\nselect 1", "--\tx", "--a b=c"};
    for (const std::string& text : sql) {
        const TOptions options({"--database", "d", text, "--session=my file.xlf"},
                               {"database", "session"}, {});
        EXPECT_EQ(options.Positional(), std::vector<std::string>{text});
        EXPECT_EQ(options.Value("session"), "my file.xlf");
    }
}

}  // namespace
}  // namespace tavrio::cli
