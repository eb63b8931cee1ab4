/*
 * Checks how scenario scripts are read: ParseScript splits a text into steps with their line
 * number, words and error, and ParseNumber accepts a number only if the whole word is one.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/scenario/Script.h"

namespace {

using scenario::ParseNumber;
using scenario::ParseScript;

TEST(ScenarioScript, ReadsWordsTextsAndEscapes) {
    const auto steps = ParseScript(
        "# a comment\n\n  commit  MAINPANEL_SWITCH_T1 1\n"
        "expect X \"a \\\"b\\\"\\t\\\\ \\xB0F\\n\"\r\nfile q.txt \"\"\n");
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].line, 3);
    ASSERT_EQ(steps[0].words.size(), 3u);
    EXPECT_EQ(steps[0].words[1].text, "MAINPANEL_SWITCH_T1");
    EXPECT_FALSE(steps[0].words[2].quoted);
    EXPECT_EQ(steps[1].words[2].text,
              "a \"b\"\t\\ \xB0"
              "F\n");
    EXPECT_TRUE(steps[1].words[2].quoted);
    EXPECT_EQ(steps[2].line, 5);
    EXPECT_EQ(steps[2].words[2].text, "");
}

TEST(ScenarioScript, TextsTakeEveryEscapeOfC) {
    struct Case {
        const char* written;
        std::string text;
    };
    // An octal escape takes at most three digits, so \\2608 is byte B0 and an 8. A hex escape
    // stops after two. The expected texts are split because the compiler would read the next
    // character as another hex digit.
    const Case cases[] = {
        {R"("\a\b\f\v\r")", "\a\b\f\v\r"},
        {R"("\'\?")", "'?"},
        {R"("\0")", std::string(1, '\0')},
        {R"("\012x")", "\nx"},
        {R"("\2608")",
         "\xB0"
         "8"},
        {R"("\377")", "\xFF"},
        {R"("\x41\xb0F")",
         "A\xB0"
         "F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const auto steps = ParseScript(std::string("expect X ") + c.written + "\n");
        ASSERT_EQ(steps.size(), 1u);
        ASSERT_EQ(steps[0].error, "");
        EXPECT_EQ(steps[0].words[2].text, c.text);
    }
    // Octal 400 is 256, one more than a byte can hold.
    EXPECT_EQ(ParseScript("expect X \"\\400\"\n")[0].error, "octal escape above \\377");
}

// An error stays with its own step, and the lines after it are still parsed.
TEST(ScenarioScript, AMalformedLineIsReportedWithItsLine) {
    const auto steps = ParseScript("start\nexpect X \"open\nexpect Y \"\\q\"\nexpect Z \"a\"b\n");
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_TRUE(steps[0].error.empty());
    EXPECT_EQ(steps[1].line, 2);
    EXPECT_EQ(steps[1].error, "text without its closing quote");
    EXPECT_EQ(steps[2].error, "unknown escape \\q");
    EXPECT_EQ(steps[3].error, "text followed by other characters");
}

TEST(ScenarioScript, NumbersAreWrittenAsCWritesThem) {
    EXPECT_EQ(ParseNumber("150"), 150.0);
    EXPECT_EQ(ParseNumber("-5.04"), -5.04);
    EXPECT_EQ(ParseNumber("1e-3"), 1e-3);
    EXPECT_FALSE(ParseNumber("12abc"));
    EXPECT_FALSE(ParseNumber(""));
    EXPECT_FALSE(ParseNumber("0x10"));
}

}  // namespace
