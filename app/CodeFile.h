#pragma once

// The files of the three codes: the access-code file "Qmsys.txt" (the control
// code and the calibration code, each stored with AccessCodeOffset added) and
// the installation's start-code file "Qmstart.txt".

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "ui/Result.h"

inline constexpr const char* kAccessCodeFile = "Qmsys.txt";
inline constexpr const char* kStartCodeFile = "Qmstart.txt";
// The most each file may hold: far more than two codes take, and the start
// code's room for one number amid white space.
inline constexpr std::size_t kAccessCodeFileLimit = 4096;
inline constexpr std::size_t kStartCodeFileLimit = 63;

// Added to each code in the access-code file. It only keeps the codes from
// being read at a glance; the file's owner-only mode is what protects them.
// Every installation's file is written with this one value.
inline constexpr int AccessCodeOffset = 1111111;

// Shown in a code field once its code has been taken.
inline constexpr int kCodeMask = 99999999;

// The largest code the code fields take.
inline constexpr int kMaxCode = 99999999;

// Signed 32-bit arithmetic that wraps instead of overflowing, so that any
// number read back from the file gives a defined code.
inline int WrapAdd(int a, int b) {
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline int WrapSub(int a, int b) {
    return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// The two numbers of the access-code file, as stored (offset still added).
struct StoredCodes {
    int control = 0;
    int calibration = 0;
};

// Reads `stream` pass by pass with "%d%d", control code first; more numbers
// are read again from the first; a code the file does not reach keeps its
// value. The file is damaged when a text is not a number, a number does not
// fit, a code (its number less the offset) is outside 0 to kMaxCode, or the
// stream cannot be read; then `codes` is left as it was and the error says why.
ui::Result<void> ReadCodes(std::FILE* stream, StoredCodes& codes);

// The text of the access-code file: "%d %d" of the two stored numbers. A code
// outside 0 to kMaxCode (one the file did not reach) is left out with what
// follows it, so that the text reads back the same.
std::string FormatCodes(const StoredCodes& codes);

// The start code from the text of the start-code file: one decimal number of
// at most eight digits, with nothing but white space around it.
std::optional<int> ParseStartCode(const std::string& text);
