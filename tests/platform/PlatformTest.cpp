/*
 * Tests the small platform helpers one at a time. These are integer text parsing, the
 * case-insensitive name/value list, log line formatting and appending, and regional settings built
 * from strftime formats and locale names. The last test replaces the message box service and
 * restores it. Tests that touch the environment or the file system put back what they changed.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "platform/HeadlessServices.h"
#include "platform/IntegerText.h"
#include "platform/LogLine.h"
#include "platform/NameValueList.h"
#include "platform/RegionalSettings.h"
#include "platform/UiServices.h"

namespace tavrio {
namespace {

// An optional sign applies to decimal, "$" or "0x" hex text. Eight hex digits wrap into the signed
// range ($FFFFFFFF gives -1), but decimal beyond int32 is rejected. Blanks, lone prefixes,
// trailing letters and nine hex digits give nullopt.
TEST(IntegerTextTest, DecimalAndHexadecimal) {
    struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"0", 0},
        {"-12", -12},
        {"+7", 7},
        {"$10", 16},
        {"0x1f", 31},
        {"0XFF", 255},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"true", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"12abc", std::nullopt},
        {"$123456789", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseInteger(c.text), c.value) << c.text;
    }
}

// Setting a name that differs only in case replaces the value but keeps the first spelling ("Full
// Name=7"). An empty value removes the entry, or adds nothing if the name is absent.
TEST(NameValueListTest, LookUpIgnoresCaseAndEmptyRemoves) {
    TNameValueList list;
    list.SetValue("Full Name", "130");
    list.SetValue("ID", "3");
    list.SetValue("full name", "7");
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.Line(0), "Full Name=7");
    EXPECT_EQ(list.Value("FULL NAME"), "7");
    EXPECT_EQ(list.Value("\u00c9"), "");
    list.SetValue("id", "");
    EXPECT_EQ(list.Count(), 1u);
    EXPECT_FALSE(list.Contains("ID"));
    list.SetValue("absent", "");
    EXPECT_EQ(list.Count(), 1u);
}

TEST(LogLineTest, FormatAndAppend) {
    // TZ is saved and forced to UTC so the fixed instant formats identically everywhere, then
    // restored or unset as it was.
    const char* oldTz = std::getenv("TZ");
    const std::string saved = oldTz ? oldTz : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // 2024-02-29 13:04:05.007 UTC
    const auto when =
        std::chrono::system_clock::time_point(std::chrono::milliseconds(1709211845007));
    // Milliseconds follow the seconds after a colon, and the line ends in CRLF.
    EXPECT_EQ(FormatLogLine(when, "Start Load"), "[2024-02-29 13:04:05:007] Start Load\r\n");
    // Line breaks inside the text are written unchanged.
    EXPECT_EQ(FormatLogLine(when, "a\r\nb"), "[2024-02-29 13:04:05:007] a\r\nb\r\n");
    if (oldTz) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();

    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / ("tavrio-log-" + std::to_string(::getpid()));
    fs::remove(file);
    // An empty path writes nothing; a throw here would fail the test.
    AppendLogLine("", "nothing");
    AppendLogLine(file.string(), "one");
    AppendLogLine(file.string(), "");
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each stamp is 23 characters between the brackets, and empty text still gives a stamped line.
    const std::regex lines(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\] one\r\n\[[^\]]{23}\] \r\n)");
    EXPECT_TRUE(std::regex_match(text, lines)) << text;
    fs::remove(file);
    EXPECT_ANY_THROW(AppendLogLine("/nonexistent-folder/x.log", "x"));
}

// The disk has room for part of a line only (a file size limit stands in for a full disk): the
// part is cut off again and the error names the file, so no half line is read back later.
TEST(LogLineTest, ALineWithoutRoomLeavesNoHalfLine) {
    namespace fs = std::filesystem;
    const fs::path file =
        fs::temp_directory_path() / ("tavrio-log-limit-" + std::to_string(::getpid()));
    fs::remove(file);
    AppendLogLine(file.string(), "first");
    const auto before = fs::file_size(file);
    // The file size limit is set in a forked child so it doesn't constrain the test process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ignoring SIGXFSZ turns the oversize write into an error instead of ending the child.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit leaves 10 bytes beyond the existing line, less than the new line needs.
        const rlimit limit{static_cast<rlim_t>(before + 10), static_cast<rlim_t>(before + 10)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            AppendLogLine(file.string(), "a line longer than the room that is left");
        } catch (const TLogFileError& e) {
            const bool named = std::string(e.what()).find(file.string()) != std::string::npos;
            ::_exit(named ? 0 : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error, 2: the file not named";
    // The file is back to its old size, so the partial line was removed.
    EXPECT_EQ(fs::file_size(file), before);
    fs::remove(file);
}

// Each strftime conversion maps to picture letters: %r and %I/%p give 12-hour "hh" with "tt", and
// %e gives "d". The E modifier is dropped, and literal bytes pass through unchanged.
TEST(RegionalSettingsTest, PicturesFromStrftimeFormats) {
    struct {
        const char* format;
        const char* picture;
    } cases[] = {
        {"%m/%d/%y", "MM/dd/yy"},
        {"%d.%m.%Y", "dd.MM.yyyy"},
        {"%Y-%m-%d", "yyyy-MM-dd"},
        {"%r", "hh:mm:ss tt"},
        {"%T", "HH:mm:ss"},
        {"%H:%M:%S", "HH:mm:ss"},
        {"%I:%M:%S %p", "hh:mm:ss tt"},
        {"%e %B %Y", "d MMMM yyyy"},
        {"%Ey", "yy"},
        {"%Y\xe5\xb9\xb4%m\xe6\x9c\x88%d\xe6\x97\xa5",
         "yyyy\xe5\xb9\xb4MM\xe6\x9c\x88"
         "dd\xe6\x97\xa5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TRegionalSettings::PictureFromStrftime(c.format), c.picture) << c.format;
    }
}

// "C", "POSIX" and an unknown locale name all fall back to the same en-US separators, formats and
// names.
TEST(RegionalSettingsTest, PlainLocalesGiveEnUS) {
    for (const char* name : {"C", "POSIX", "no_such_locale"}) {
        const TRegionalSettings s = TRegionalSettings::FromLocaleName(name);
        EXPECT_EQ(s.DecimalSeparator, ".") << name;
        EXPECT_EQ(s.ThousandSeparator, ",") << name;
        EXPECT_EQ(s.DateSeparator, "/") << name;
        EXPECT_EQ(s.TimeSeparator, ":") << name;
        EXPECT_EQ(s.ShortDateFormat, "M/d/yyyy") << name;
        EXPECT_EQ(s.ShortTimeFormat, "h:mm tt") << name;
        EXPECT_EQ(s.LongMonthNames[8], "September") << name;
        EXPECT_EQ(s.ShortDayNames[0], "Sun") << name;
        EXPECT_EQ(s.TimePMString, "PM") << name;
    }
}

// Records each message in place of displaying it.
class TCapturingMessageBox : public TMessageBox {
public:
    void ShowMessage(std::string_view text) override { Texts.emplace_back(text); }
    std::vector<std::string> Texts;
};

TEST(UiServicesTest, ServicesCanBeReplacedAndRestored) {
    TCapturingMessageBox box;
    SetMessageBoxService(&box);
    ShowMessage("Import finished");
    // Passing nullptr restores the headless default, which the dynamic_cast checks confirm.
    SetMessageBoxService(nullptr);
    EXPECT_EQ(box.Texts, (std::vector<std::string>{"Import finished"}));
    EXPECT_NE(dynamic_cast<THeadlessMessageBox*>(&MessageBoxService()), nullptr);
    EXPECT_NE(dynamic_cast<THeadlessMessagePump*>(&MessagePumpService()), nullptr);

    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / ("tavrio-box-" + std::to_string(::getpid()));
    fs::remove(file);
    THeadlessMessageBox headless;
    headless.SetLogFile(file.string());
    headless.ShowMessage("Please select a table.");
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Everything from the first ']' onward is compared, which skips the timestamp.
    EXPECT_EQ(text.substr(text.find(']')), "] Please select a table.\r\n");
    fs::remove(file);
}

}  // namespace
}  // namespace tavrio
