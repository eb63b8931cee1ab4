#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/SettingsFile.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/TempFolder.h"

namespace {

// A stream over `text`, as the entry reads the file.
struct TextStream {
    // The text is copied into data because fmemopen reads the buffer in place; the copy lives as
    // long as the stream.
    explicit TextStream(const std::string& text) : data(text) {
        // fmemopen does not take an empty buffer; an empty temporary file does.
        stream = data.empty() ? std::tmpfile() : fmemopen(data.data(), data.size(), "r");
    }
    ~TextStream() { std::fclose(stream); }
    std::string data;
    std::FILE* stream;
};

// Numbers(1, 3) gives "1 2 3", with no blank at either end.
std::string Numbers(int first, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? " " : "") + std::to_string(first + i);
    return text;
}

// The record as it would stand after reading Numbers(first, 65).
ConfigRecord Counting(int first) {
    ConfigRecord c;
    int n = first;
    // The fold over the comma operator runs from left to right, so the fields take consecutive
    // values in file order, each cast to its own type. Counting(1) sets mxi to 1, Tank[0].SP1 to 2
    // and Tank[0].SP2 to 3.
    std::apply([&](auto&... f) { ((f = static_cast<std::decay_t<decltype(f)>>(n++)), ...); },
               SettingsInFileOrder(c));
    return c;
}

constexpr const char* kInitialFile =
    "0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0 0 0 0 0 0 0 0 0 0 0 0 0.0 200.0 0.0 "
    "0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 "
    "0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0";

TEST(SettingsFormat, InitialValuesMake235Characters) {
    const std::string text = FormatSettings(ConfigRecord{});
    EXPECT_EQ(text, kInitialFile);
    // 13 whole numbers of one character, 51 reals of three, the five of "200.0" and 64 blanks make
    // 13 + 153 + 5 + 64 = 235.
    EXPECT_EQ(text.size(), 235u);
}

TEST(SettingsFormat, RealsGetOneDecimalAndMemoryKeepsItsValues) {
    ConfigRecord c;
    c.Tank[0].MCREF = 0.74F;
    c.Tank[0].SP1 = 150.27;
    c.Tank[0].SP2 = -5.04;
    c.TMC = 12.25F;  // widened to double: an exact tie, rounded to even
    c.Tank[5].Ti = 1234.56F;
    const std::string text = FormatSettings(c);
    EXPECT_EQ(text.substr(0, 18), "0 150.3 -5.0 0.0 0");
    EXPECT_NE(text.find(" 0.7 0.0 0.0 0.0 0.0 0.0 12.2 "), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 7), " 1234.6");
    EXPECT_EQ(c.Tank[0].SP1, 150.27);
    EXPECT_EQ(c.Tank[0].MCREF, 0.74F);

    TextStream in(text);
    ConfigRecord back;
    ASSERT_TRUE(ReadSettings(in.stream, back));
    EXPECT_EQ(back.Tank[0].MCREF, 0.7F);
    EXPECT_EQ(back.Tank[0].SP1, 150.3);
    EXPECT_EQ(back.Tank[0].SP2, -5.0);
    EXPECT_EQ(FormatSettings(back), text);
}

TEST(SettingsFormat, KeepsTheDecimalPointWhateverTheOperatorsLocale) {
    testing_support::CommaLocale comma;
    if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma can be had here";
    ConfigRecord c;
    c.Tank[0].SP1 = 150.27;
    c.Tank[0].MCREF = 0.74F;
    const std::string text = FormatSettings(c);
    EXPECT_EQ(text.substr(0, 10), "0 150.3 0.");
    EXPECT_EQ(text.find(','), std::string::npos) << text;

    TextStream in("7 8.5 9.25");
    ConfigRecord back;
    ASSERT_TRUE(ReadSettings(in.stream, back));
    EXPECT_EQ(back.Tank[0].SP1, 8.5);
    EXPECT_EQ(back.Tank[0].SP2, 9.25);
}

struct ReadCase {
    const char* name;
    std::string text;
    ConfigRecord expected;
};

ConfigRecord Short() {
    ConfigRecord c;  // the fields the file does not reach keep their values
    c.mxi = 7;
    c.Tank[0].SP1 = 8.5;
    c.Tank[0].SP2 = 9;
    return c;
}

class SettingsRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SettingsRead, FillsTheFieldsItReaches) {
    TextStream in(GetParam().text);
    ConfigRecord c;
    ASSERT_TRUE(ReadSettings(in.stream, c));
    EXPECT_EQ(FormatSettings(c), FormatSettings(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsRead,
    ::testing::Values(ReadCase{"OneLine", Numbers(1, 65), Counting(1)},
                      ReadCase{"LineEnd", Numbers(1, 65) + "\n", Counting(1)},
                      ReadCase{"BlanksAndTabsAfter", Numbers(1, 65) + " \t \r\n\n", Counting(1)},
                      ReadCase{"OneNumberALine",
                               [] {
                                   std::string lines = Numbers(1, 65);
                                   for (char& ch : lines)
                                       if (ch == ' ') ch = '\n';
                                   return lines;
                               }(),
                               Counting(1)},
                      ReadCase{"Empty", "", ConfigRecord{}},
                      ReadCase{"OnlyBlanks", " \n\t", ConfigRecord{}},
                      ReadCase{"Short", "7 8.5 9", Short()},
                      ReadCase{"ShortWithLineEnd", "7 8.5 9\n", Short()},
                      // Passes of 65: numbers from position 66 on fill the record again.
                      ReadCase{"TwoPasses", Numbers(1, 65) + " " + Numbers(101, 65), Counting(101)},
                      ReadCase{"LastPassShort", Numbers(1, 65) + "\n7 8.5 9",
                               [] {
                                   ConfigRecord c = Counting(1);
                                   c.mxi = 7;
                                   c.Tank[0].SP1 = 8.5;
                                   c.Tank[0].SP2 = 9;
                                   return c;
                               }()}),
    [](const auto& test) { return std::string(test.param.name); });

class SettingsDamaged : public ::testing::TestWithParam<std::string> {};

TEST_P(SettingsDamaged, EndsTheReadingAndChangesNothing) {
    TextStream in(GetParam());
    ConfigRecord c = Counting(500);
    const ui::Result<void> read = ReadSettings(in.stream, c);
    ASSERT_FALSE(read);
    EXPECT_FALSE(read.error().message.empty());
    EXPECT_EQ(FormatSettings(c), FormatSettings(Counting(500)));
}

// The C conversions accept nan, inf and infinity as numbers, so these need a refusal of their own.
// Some cases turn bad only after many good numbers, one even after a full pass. The explicit
// length 6 keeps the zero byte and what follows it; without it the text would be "1 2", a short
// but valid file.
INSTANTIATE_TEST_SUITE_P(Files, SettingsDamaged,
                         ::testing::Values("x", "1 2 abc 4", "1 2 3,4",
                                           Numbers(1, 65) + " 1 2 # comment", "1 nan 3", "1 inf",
                                           Numbers(1, 64) + " -infinity",
                                           std::string("1 2\0 3", 6)));

TEST(SettingsRead, AFolderInPlaceOfTheFileIsDamage) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("qm-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::FILE* stream = std::fopen(dir.c_str(), "r");
    if (stream == nullptr) GTEST_SKIP() << "this system does not open folders as streams";
    ConfigRecord c;
    EXPECT_FALSE(ReadSettings(stream, c));
    std::fclose(stream);
}

TEST(SettingsFormats, AreTheLiteralsOfTheFile) {
    EXPECT_EQ(std::string(FMT_IN).size(), 157u);
    EXPECT_EQ(std::string(FMT_OUT).size(), 350u);
}

}  // namespace
