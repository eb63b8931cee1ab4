#include "app/CodeFile.h"

#include <cctype>

#include "app/NumberPasses.h"

std::optional<std::string> ReadCodes(std::FILE* stream, StoredCodes& codes) {
    StoredCodes read = codes;
    int reached = 0;
    auto fault = ReadPasses(
        stream, 2, [&] { return std::fscanf(stream, "%d%d", &read.control, &read.calibration); },
        reached);
    if (fault) return fault;
    // A short or empty file is no fault: a code it does not reach keeps its
    // value, which no operator can type, so its inputs simply stay locked.
    codes = read;
    return std::nullopt;
}

std::string FormatCodes(const StoredCodes& codes) {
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
