#include "app/CodeFile.h"

#include <cctype>

#include "core/NumberPasses.h"

namespace {

bool InRange(long long stored) {
    return stored - AccessCodeOffset >= 0 && stored - AccessCodeOffset <= kMaxCode;
}

// One number as "%d" reads it, taken only when its code is one the code fields
// can hold; else `bad` says why the file is damaged. Eighteen characters never
// overflow, and a digit after them means the number goes on.
bool ReadCode(std::FILE* stream, int& stored, std::optional<std::string>& bad) {
    long long value = 0;
    if (std::fscanf(stream, "%18lld", &value) != 1) return false;
    const int next = std::getc(stream);
    if (next != EOF) std::ungetc(next, stream);
    if (std::isdigit(next) != 0)
        bad = "a number that does not fit at offset " + std::to_string(std::ftell(stream));
    else if (!InRange(value))
        bad = "a code outside 0 to " + std::to_string(kMaxCode) + " at offset " +
              std::to_string(std::ftell(stream));
    if (bad) return false;
    stored = static_cast<int>(value);
    return true;
}

}  // namespace

ui::Result<void> ReadCodes(std::FILE* stream, StoredCodes& codes) {
    StoredCodes read = codes;
    int reached = 0;
    std::optional<std::string> bad;
    auto fault = ReadPasses(
        stream, 2,
        [&] {
            if (!ReadCode(stream, read.control, bad)) return 0;
            return ReadCode(stream, read.calibration, bad) ? 2 : 1;
        },
        reached);
    if (bad) return ui::Error{*bad};
    if (fault) return ui::Error{*fault};
    // A short or empty file is no fault: a code it does not reach keeps its
    // value, which no operator can type, so its inputs simply stay locked.
    codes = read;
    return {};
}

std::string FormatCodes(const StoredCodes& codes) {
    // A code no operator can type is one the file did not reach: it is left
    // out, with what follows it, so that the file reads back the same.
    if (!InRange(codes.control)) return {};
    if (!InRange(codes.calibration)) return std::to_string(codes.control);
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%d %d", codes.control, codes.calibration);
    return std::string(text, static_cast<std::size_t>(n));
}

std::optional<int> ParseStartCode(const std::string& text) {
    std::size_t i = 0;
    auto blank = [&] {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    };
    blank();
    const std::size_t first = i;
    int value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        if (i - first == 8) return std::nullopt;
        value = value * 10 + (text[i] - '0');
        ++i;
    }
    if (i == first) return std::nullopt;
    blank();
    if (i != text.size()) return std::nullopt;
    return value;
}
