/*
 * Checks the text form of the access codes and of the start code, mostly through tables of cases.
 * The two access codes are stored as decimal numbers with AccessCodeOffset added, control first,
 * and StoredCodes holds them with the offset still in. ReadCodes is tested on good, short and
 * damaged text, and FormatCodes by its exact text and by reading that text back. The start code is
 * plain digits without an offset.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <optional>
#include <string>

#include "app/CodeFile.h"

namespace {

// fmemopen() may refuse a size of zero, so an empty file stands in for empty text. Otherwise the
// stream reads the string's own buffer: the string must outlive it and stay unchanged until the
// caller closes it.
std::FILE* Stream(std::string& text) {
    return text.empty() ? std::tmpfile() : fmemopen(text.data(), text.size(), "r");
}

std::string Stored(int control, int calibration) {
    return std::to_string(control + AccessCodeOffset) + " " +
           std::to_string(calibration + AccessCodeOffset);
}

struct CodesCase {
    std::string text;
    std::optional<StoredCodes> read;  // empty: damaged
};

class CodesRead : public ::testing::TestWithParam<CodesCase> {};

TEST_P(CodesRead, ReadsPassByPassOrNothingWhenDamaged) {
    std::string text = GetParam().text;
    std::FILE* in = Stream(text);
    // Both values lie below the offset, so no valid stored code equals them, and one still there
    // afterwards was not written. Damaged text must leave both, even when good numbers come before
    // the damage, as in Stored(1, 2) + " x".
    StoredCodes codes{11, 22};
    const ui::Result<void> read = ReadCodes(in, codes);
    std::fclose(in);
    const StoredCodes expected = GetParam().read.value_or(StoredCodes{11, 22});
    EXPECT_EQ(read.ok(), GetParam().read.has_value()) << text;
    EXPECT_EQ(codes.control, expected.control);
    EXPECT_EQ(codes.calibration, expected.calibration);
}

constexpr int O = AccessCodeOffset;

// The range applies once the offset is taken off: "0 0" gives negative codes and 2147483647 one
// far above 99999999. 4294967296 + 5 + O cut to 32 bits would be 5 + O and pass, so the size is
// judged before narrowing. Twenty zeros before a good number are refused although its value is in
// range.
INSTANTIATE_TEST_SUITE_P(
    Files, CodesRead,
    ::testing::Values(
        CodesCase{Stored(4321, 1234), StoredCodes{4321 + O, 1234 + O}},
        CodesCase{Stored(4321, 1234) + "\n", StoredCodes{4321 + O, 1234 + O}},
        CodesCase{Stored(0, 99999999), StoredCodes{O, 99999999 + O}},
        // Passes of two: a third number is the control code again.
        CodesCase{Stored(1, 2) + " " + std::to_string(3 + O), StoredCodes{3 + O, 2 + O}},
        // Short and empty files: what is not reached keeps its value.
        CodesCase{"", StoredCodes{11, 22}}, CodesCase{"\n", StoredCodes{11, 22}},
        CodesCase{std::to_string(O), StoredCodes{O, 22}},
        // Damaged: text no conversion takes.
        CodesCase{"abc", std::nullopt}, CodesCase{Stored(1, 2) + " x", std::nullopt},
        // Damaged: a code outside 0 to 99999999, or a number that
        // does not fit, even one that would wrap into the range.
        CodesCase{"0 0", std::nullopt}, CodesCase{Stored(-1, 5), std::nullopt},
        CodesCase{Stored(5, 100000000), std::nullopt}, CodesCase{Stored(1, 2) + " 0", std::nullopt},
        CodesCase{"2147483647 2147483647", std::nullopt},
        CodesCase{"99999999999 -99999999999", std::nullopt},
        CodesCase{std::to_string(4294967296LL + 5 + O) + " " + std::to_string(O), std::nullopt},
        CodesCase{"123456789012345678901234567890 " + std::to_string(O), std::nullopt},
        CodesCase{"00000000000000000000" + std::to_string(5 + O), std::nullopt}));

struct FormatCase {
    StoredCodes codes;
    std::string text;
};

class CodesFormat : public ::testing::TestWithParam<FormatCase> {};

// A code that cannot be typed is one the file did not reach: left out, it
// stays unreached when the file is read back from the same codes.
TEST_P(CodesFormat, ControlCodeFirstNoLineEndAndReadsBackTheSame) {
    const FormatCase& c = GetParam();
    std::string text = FormatCodes(c.codes);
    EXPECT_EQ(text, c.text);
    std::FILE* in = Stream(text);
    StoredCodes back = c.codes;
    EXPECT_TRUE(ReadCodes(in, back));
    std::fclose(in);
    EXPECT_EQ(back.control, c.codes.control);
    EXPECT_EQ(back.calibration, c.codes.calibration);
}

// A stored 0 is below the offset, so {4321 + O, 0} gives one number and no blank after it. With
// {-5, INT_MIN} both are left out and the text is empty; a plain int subtraction of the offset
// from INT_MIN would overflow.
INSTANTIATE_TEST_SUITE_P(Codes, CodesFormat,
                         ::testing::Values(FormatCase{{4321 + O, 1234 + O}, Stored(4321, 1234)},
                                           FormatCase{{O, 99999999 + O}, Stored(0, 99999999)},
                                           FormatCase{{4321 + O, 0}, std::to_string(4321 + O)},
                                           FormatCase{{0, 0}, ""}, FormatCase{{-5, INT_MIN}, ""}));

// Signed overflow is undefined in C++, so the wrap has to come from these functions and not from a
// plain + or -.
TEST(CodesArithmetic, WrapsLikeThirtyTwoBitsAndRoundTrips) {
    EXPECT_EQ(WrapAdd(INT_MAX, 1), INT_MIN);
    EXPECT_EQ(WrapSub(INT_MIN, 1), INT_MAX);
    for (int code : {0, 1234, 99999999, INT_MAX, INT_MIN})
        EXPECT_EQ(WrapSub(WrapAdd(code, AccessCodeOffset), AccessCodeOffset), code);
}

// The tables rest on these bounds. The largest stored code is at most 99999999 + 9999999 =
// 109999998, which fits an int, and the smallest is at least 1000000, above the 11 and 22 used as
// untouched values.
TEST(CodesOffset, IsAPositiveSevenDigitConstant) {
    EXPECT_GE(AccessCodeOffset, 1000000);
    EXPECT_LE(AccessCodeOffset, 9999999);
}

struct StartCase {
    std::string text;
    std::optional<int> code;
};

class StartCodeText : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartCodeText, IsOneNumberOfAtMostEightDigits) {
    EXPECT_EQ(ParseStartCode(GetParam().text), GetParam().code) << GetParam().text;
}

// Leading zeros count as digits: "00000042" has eight and gives 42, while "123456789" has nine and
// is refused. Blanks and line ends are accepted around the number but not inside it, and a sign is
// refused, even a plus.
INSTANTIATE_TEST_SUITE_P(
    Files, StartCodeText,
    ::testing::Values(StartCase{"12345678", 12345678}, StartCase{"12345678\n", 12345678},
                      StartCase{"  00000042 \r\n", 42}, StartCase{"7", 7},
                      StartCase{"99999999", 99999999}, StartCase{"", std::nullopt},
                      StartCase{"\n", std::nullopt}, StartCase{"123456789", std::nullopt},
                      StartCase{"-1234", std::nullopt}, StartCase{"+1234", std::nullopt},
                      StartCase{"1234 5678", std::nullopt}, StartCase{"12ab", std::nullopt},
                      StartCase{"0x10", std::nullopt}));

}  // namespace
